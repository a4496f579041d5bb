/*
 * Times one operation of the program and the bare SQL behind it, and reports the median of each.
 * The first warm-up run of the program records every statement it sends. A separate SqlReplay
 * connection then replays those statements, or the operation's own bare list when it has one. The
 * replay has its own warm-ups, and then the timed runs alternate between the program and the
 * replay.
 */
#include "harness.h"

#include <QElapsedTimer>

#include <algorithm>

namespace quelvara::bench {

// The list is taken by value, so sorting leaves the caller's list alone. An empty list gives 0,
// and an even count averages the two middle values: 3, 5, 8, 10 gives (5 + 8) / 2 = 6.5.
double median(QList<double> values)
{
    if (values.isEmpty())
        return 0;
    std::sort(values.begin(), values.end());
    const qsizetype middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

Measurement measure(const Operation &operation, const ConnectionSettings &replayConnection)
{
    Measurement m;
    m.operation = operation.name;
    m.size = operation.size;
    QList<Statement> recorded;
    const std::function<void(const QString &, const QVariantList &)> record = [&recorded](const QString &sql,
                                                                                          const QVariantList &binds) {
        recorded.append({sql, binds});
    };
    const auto once = [&](bool recording) {
        if (operation.prepare)
            operation.prepare();
        QElapsedTimer timer;
        timer.start();
        operation.run(recording ? &record : nullptr);
        // Nanoseconds divided by 1e6 give milliseconds with fractions; prepare runs before the
        // timer starts, so it is not counted.
        return double(timer.nsecsElapsed()) / 1e6;
    };

    once(true); // warm-up, recording what is sent
    // The count starts at 1 because the recording run above is the first warm-up: with warmUps of
    // 2, the program runs twice in all before timing.
    for (int i = 1; i < operation.warmUps; ++i)
        once(false);
    m.statements = int(recorded.size());

    SqlReplay replay(replayConnection);
    // When the operation itself includes connecting, the replay connects and disconnects inside
    // each run instead of once here.
    if (!operation.replayConnects && !replay.connect()) {
        m.error = replay.error();
        return m;
    }
    const auto replayOnce = [&]() -> double {
        if (operation.prepare)
            operation.prepare();
        QElapsedTimer timer;
        timer.start();
        bool ok = true;
        if (operation.replayConnects)
            ok = replay.connect();
        // An empty bare list falls back to the recorded statements. When connecting fails, nothing
        // is run, yet the elapsed time is still returned and counted.
        ok = ok && replay.run(operation.bare.isEmpty() ? recorded : operation.bare);
        if (operation.replayConnects)
            replay.disconnect();
        const double ms = double(timer.nsecsElapsed()) / 1e6;
        // Each failing run overwrites m.error, so the last failure's message is the one reported.
        if (!ok)
            m.error = replay.error();
        return ms;
    };
    // qMax gives the replay at least one warm-up, even when warmUps is 0.
    for (int i = 0; i < qMax(1, operation.warmUps); ++i)
        replayOnce();
    // The program's runs and the bare SQL's alternate, so that both meet the same load of the
    // machine.
    QList<double> program, sql;
    for (int i = 0; i < operation.repetitions; ++i) {
        program << once(false);
        sql << replayOnce();
    }
    m.programMs = median(program);
    m.sqlMs = median(sql);
    return m;
}

} // namespace quelvara::bench
