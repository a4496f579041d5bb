#pragma once

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QTime>
#include <QVariant>

#include <optional>

namespace quelvara {

// One value of a record-file line (see record_line.h for how each kind is written).
class RecordValue {
public:
    enum class Kind { Null, Integer, Real, Text, Date, Time, Bool, Bytes };

    RecordValue() = default;
    static RecordValue integer(qint64 value);
    static RecordValue real(double value);         // NaN and infinities become null
    static RecordValue text(const QString &value); // always a text, '' when empty
    static RecordValue date(const QDate &value);   // an invalid date becomes null
    static RecordValue time(const QTime &value);   // an invalid time becomes null
    static RecordValue boolean(bool value);
    static RecordValue bytes(const QByteArray &value); // always bytes, X'' when empty

    // From a value read from the database (a null QVariant, that is an SQL NULL, gives null):
    // dates, times, numbers, yes/no, bytes and texts.
    static RecordValue fromVariant(const QVariant &value);

    Kind kind() const { return m_kind; }
    bool isNull() const { return m_kind == Kind::Null; }
    qint64 toInteger() const { return m_integer; }
    double toReal() const { return m_real; }
    QString toText() const { return m_text; }
    QDate toDate() const { return m_date; }
    QTime toTime() const { return m_time; }
    bool toBool() const { return m_integer != 0; }
    QByteArray toBytes() const { return m_bytes; }

    // The value as written in a record line.
    QString literal() const;

    // The kind of column a parsed value goes into; a quoted text reads as a date or time there.
    enum class Column { Integer, Real, Text, Date, Time, Bool, Bytes };
    // The value to bind for that column (null: a null QVariant of the column's type); nullopt when
    // the value does not fit the column (a text that is not 'dd.mm.yyyy' for a date, ...).
    std::optional<QVariant> bindValue(Column column) const;

    friend bool operator==(const RecordValue &a, const RecordValue &b);

private:
    Kind m_kind = Kind::Null;
    qint64 m_integer = 0;
    double m_real = 0;
    QString m_text;
    QDate m_date;
    QTime m_time;
    QByteArray m_bytes;
};

} // namespace quelvara
