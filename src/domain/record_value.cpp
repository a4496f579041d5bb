/*
 * Holds one typed value of a record line and converts it in three directions. fromVariant turns a
 * database value into one kind, and literal writes it in the line syntax that LineReader in
 * record_line.cpp reads back. bindValue turns a parsed value into the QVariant bound for a column
 * kind. Parsing returns dates and times as quoted texts, so bindValue reads them back from text
 * for Date and Time columns. m_kind tells which member holds the value; Bool shares m_integer with
 * Integer.
 */
#include "domain/record_value.h"

#include "domain/formats.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace quelvara {

namespace {

const QString DateFormat = QStringLiteral("dd.MM.yyyy");
const QString TimeFormat = QStringLiteral("hh:mm:ss");

QString quoted(const QString &text)
{
    QString result;
    result.reserve(text.size() + 2);
    result += u'\'';
    for (QChar c : text) {
        switch (c.unicode()) {
        case u'\'':
            result += u"''";
            break;
        case u'\\':
            result += u"\\\\";
            break;
        case u'\r':
            result += u"\\r";
            break;
        case u'\n':
            result += u"\\n";
            break;
        case 0:
            result += u"\\0";
            break;
        case 0x1A:
            result += u"\\Z";
            break;
        default:
            result += c;
        }
    }
    result += u'\'';
    return result;
}

QString realLiteral(double value)
{
    char buffer[64];
    // std::to_chars with no format gives the shortest text that reads back to the same double: 0.5
    // gives "0.5", 1e20 gives "1e+20". A whole double such as 42.0 gives "42", which reads back as
    // an Integer; bindValue accepts an Integer for a Real column for that reason.
    const auto written = std::to_chars(buffer, buffer + sizeof buffer, value);
    return QString::fromLatin1(buffer, int(written.ptr - buffer));
}

} // namespace

RecordValue RecordValue::integer(qint64 value)
{
    RecordValue v;
    v.m_kind = Kind::Integer;
    v.m_integer = value;
    return v;
}

RecordValue RecordValue::real(double value)
{
    if (!std::isfinite(value))
        return RecordValue();
    RecordValue v;
    v.m_kind = Kind::Real;
    v.m_real = value;
    return v;
}

RecordValue RecordValue::text(const QString &value)
{
    RecordValue v;
    v.m_kind = Kind::Text;
    v.m_text = value;
    return v;
}

RecordValue RecordValue::date(const QDate &value)
{
    if (!value.isValid())
        return RecordValue();
    RecordValue v;
    v.m_kind = Kind::Date;
    v.m_date = value;
    return v;
}

RecordValue RecordValue::time(const QTime &value)
{
    if (!value.isValid())
        return RecordValue();
    RecordValue v;
    v.m_kind = Kind::Time;
    v.m_time = value;
    return v;
}

RecordValue RecordValue::boolean(bool value)
{
    RecordValue v;
    v.m_kind = Kind::Bool;
    v.m_integer = value ? 1 : 0;
    return v;
}

RecordValue RecordValue::bytes(const QByteArray &value)
{
    RecordValue v;
    v.m_kind = Kind::Bytes;
    v.m_bytes = value;
    return v;
}

RecordValue RecordValue::fromVariant(const QVariant &value)
{
    if (value.isNull())
        return RecordValue();
    switch (value.typeId()) {
    case QMetaType::QDate:
        return date(value.toDate());
    case QMetaType::QTime:
        return time(value.toTime());
    case QMetaType::QDateTime:
        // A date-time has no kind of its own, so it travels as text, for example "2015-11-04
        // 08:30:00".
        return text(value.toDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")));
    case QMetaType::Bool:
        return boolean(value.toBool());
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Long:
    case QMetaType::LongLong:
        return integer(value.toLongLong());
    case QMetaType::ULong:
    case QMetaType::ULongLong:
        // Unsigned values up to the qint64 maximum stay integers; larger ones become reals and
        // lose exactness past 2^53.
        if (value.toULongLong() <= quint64(std::numeric_limits<qint64>::max()))
            return integer(value.toLongLong());
        return real(value.toDouble());
    case QMetaType::Double:
    case QMetaType::Float:
        return real(value.toDouble());
    case QMetaType::QByteArray:
        return bytes(value.toByteArray());
    default:
        return text(value.toString());
    }
}

QString RecordValue::literal() const
{
    switch (m_kind) {
    case Kind::Null:
        return QStringLiteral("null");
    case Kind::Integer:
        return QString::number(m_integer);
    case Kind::Real:
        return realLiteral(m_real);
    case Kind::Text:
        return quoted(m_text);
    case Kind::Date:
        // Dates and times are written quoted, so parseRecordLine gets them back as Text, not Date
        // or Time.
        return u'\'' + m_date.toString(DateFormat) + u'\'';
    case Kind::Time:
        return u'\'' + m_time.toString(TimeFormat) + u'\'';
    case Kind::Bool:
        return m_integer ? QStringLiteral("true") : QStringLiteral("false");
    case Kind::Bytes:
        // QByteArray::toHex writes lowercase digits; the reader accepts either case.
        return u"X'" + QString::fromLatin1(m_bytes.toHex()) + u'\'';
    }
    return QStringLiteral("null");
}

std::optional<QVariant> RecordValue::bindValue(Column column) const
{
    // The QMetaType gives a typed null QVariant for each column kind, so an SQL NULL is bound with
    // the column's type.
    static const auto typeOf = [](Column c) {
        switch (c) {
        case Column::Integer:
            return QMetaType(QMetaType::LongLong);
        case Column::Real:
            return QMetaType(QMetaType::Double);
        case Column::Text:
            return QMetaType(QMetaType::QString);
        case Column::Date:
            return QMetaType(QMetaType::QDate);
        case Column::Time:
            return QMetaType(QMetaType::QTime);
        case Column::Bool:
            return QMetaType(QMetaType::Bool);
        case Column::Bytes:
            return QMetaType(QMetaType::QByteArray);
        }
        return QMetaType(QMetaType::QString);
    };
    if (m_kind == Kind::Null)
        return QVariant(typeOf(column));

    switch (column) {
    case Column::Integer:
        // true and false are accepted here too and bind as 1 and 0.
        if (m_kind == Kind::Integer || m_kind == Kind::Bool)
            return QVariant(m_integer);
        break;
    case Column::Real:
        if (m_kind == Kind::Real)
            return QVariant(m_real);
        // Accepting an Integer lets a whole real such as 42.0, written as "42", go back into a
        // real column.
        if (m_kind == Kind::Integer)
            return QVariant(double(m_integer));
        break;
    case Column::Text:
        if (m_kind == Kind::Text)
            return QVariant(m_text);
        break;
    case Column::Date:
        if (m_kind == Kind::Date)
            return QVariant(m_date);
        if (m_kind == Kind::Text) {
            // Only the exact 'dd.MM.yyyy' form is read; '2015-11-04' is invalid here and gives
            // nullopt.
            const QDate date = QDate::fromString(m_text, DateFormat);
            if (date.isValid())
                return QVariant(date);
        }
        break;
    case Column::Time:
        if (m_kind == Kind::Time)
            return QVariant(m_time);
        if (m_kind == Kind::Text) {
            const QTime time = timeFromText(m_text);
            if (time.isValid())
                return QVariant(time);
        }
        break;
    case Column::Bool:
        // Only 0 and 1 pass for a yes/no column; 2 gives nullopt rather than true.
        if (m_kind == Kind::Bool || (m_kind == Kind::Integer && (m_integer == 0 || m_integer == 1)))
            return QVariant(m_integer != 0);
        break;
    case Column::Bytes:
        if (m_kind == Kind::Bytes)
            return QVariant(m_bytes);
        // A text in a bytes column is bound as its UTF-8 bytes.
        if (m_kind == Kind::Text)
            return QVariant(m_text.toUtf8());
        break;
    }
    return std::nullopt;
}

// Values of different kinds are never equal, so Integer 1 differs from true and a Date differs
// from its quoted text.
bool operator==(const RecordValue &a, const RecordValue &b)
{
    if (a.m_kind != b.m_kind)
        return false;
    switch (a.m_kind) {
    case RecordValue::Kind::Null:
        return true;
    case RecordValue::Kind::Integer:
    case RecordValue::Kind::Bool:
        return a.m_integer == b.m_integer;
    case RecordValue::Kind::Real:
        // Plain == is enough, since real() never stores NaN.
        return a.m_real == b.m_real;
    case RecordValue::Kind::Text:
        return a.m_text == b.m_text;
    case RecordValue::Kind::Date:
        return a.m_date == b.m_date;
    case RecordValue::Kind::Time:
        return a.m_time == b.m_time;
    case RecordValue::Kind::Bytes:
        return a.m_bytes == b.m_bytes;
    }
    return false;
}

} // namespace quelvara
