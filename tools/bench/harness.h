#pragma once
// Times an operation of the program against the bare SQL it sends: warm-up runs, then
// repetitions of each, medians compared.
#include "sql_replay.h"

#include <QList>
#include <QString>
#include <functional>

namespace quelvara::bench {

struct Operation {
    QString name;
    QString size;                  // what the database held ("vazio", "N=1", ...)
    std::function<void()> prepare; // before every run, not timed
    // One run; record, when set, receives every statement the program sends.
    std::function<void(const std::function<void(const QString &, const QVariantList &)> *record)> run;
    bool replayConnects = false; // the operation includes connecting to the server
    int repetitions = 9;
    int warmUps = 2; // runs of each before the timed ones (the first run of the program records)
    // The bare SQL of the same work when it is not what the program sends (a campaign against
    // one INSERT … SELECT of its rows); empty: the statements the program sent.
    QList<Statement> bare = {};
};

struct Measurement {
    QString operation;
    QString size;
    double programMs = 0;
    double sqlMs = 0;
    int statements = 0;
    QString error;
    double ratio() const { return sqlMs > 0 ? programMs / sqlMs : 0; }
};

double median(QList<double> values);

Measurement measure(const Operation &operation, const ConnectionSettings &replayConnection);

} // namespace quelvara::bench
