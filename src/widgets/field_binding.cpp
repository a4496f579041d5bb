#include "widgets/field_binding.h"

#include "data/schema/catalog.h"
#include "data/table_object.h"
#include "domain/formats.h"
#include "widgets/window_rules.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSpinBox>

namespace quelvara {

FieldBinding::FieldBinding(TableObject &table, QObject *parent)
    : QObject(parent)
    , m_table(table)
{
    // The window's own show handling (its filters) comes first; then its boxes show the row.
    if (auto *window = qobject_cast<QWidget *>(parent))
        window->installEventFilter(this);
    connect(&table, &TableObject::currentChanged, this, &FieldBinding::refresh);
    connect(&table, &TableObject::rowsReset, this, &FieldBinding::refresh);
    connect(&table, &TableObject::stateChanged, this, [this](TableObject::State state) {
        // A new row starts with its check boxes unticked, stored as 0 rather than NULL.
        if (state == TableObject::State::Insert)
            for (const Binding &b : std::as_const(m_bindings))
                if (b.zeroWhenNew && m_table.value(b.field).isNull())
                    m_table.setValue(b.field, 0);
        refresh();
    });
    connect(&table, &TableObject::rowChanged, this, [this](int row) {
        if (row == m_table.currentIndex())
            refresh();
    });
}

void FieldBinding::add(QWidget *widget, const QString &field, Show show, bool zeroWhenNew)
{
    m_bindings.append({widget, field, std::move(show), zeroWhenNew});
    m_showing = true;
    m_bindings.last().show(m_table.hasCurrentRow() || m_table.isEditing() ? m_table.value(field) : QVariant());
    m_showing = false;
}

void FieldBinding::refresh()
{
    m_showing = true;
    const bool hasRow = m_table.hasCurrentRow() || m_table.isEditing();
    for (const Binding &b : std::as_const(m_bindings))
        if (b.widget && b.field != m_writing) // the control being typed into keeps the text as typed ("10," stays)
            b.show(hasRow ? m_table.value(b.field) : QVariant());
    m_showing = false;
}

bool FieldBinding::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::ShowToParent && watched == parent() && m_table.isOpen() && !m_table.isEditing()) {
        m_table.isEmpty(); // reads the first rows when none were read yet
        refresh();
    }
    return QObject::eventFilter(watched, event);
}

QList<QPair<QWidget *, QString>> FieldBinding::boundFields() const
{
    QList<QPair<QWidget *, QString>> fields;
    for (const Binding &b : m_bindings)
        if (b.widget)
            fields.append({b.widget.data(), b.field});
    return fields;
}

bool FieldBinding::write(const QString &field, const QVariant &value)
{
    if (m_showing)
        return true;
    m_writing = field;
    const bool written = (m_table.isEditing() || m_table.edit()) && m_table.setValue(field, value);
    m_writing.clear();
    if (!written)
        refresh();
    return written;
}

void FieldBinding::startEditing(const QString &field)
{
    if (m_showing || m_table.isEditing())
        return;
    m_writing = field; // the box keeps what is being typed
    m_table.edit();
    m_writing.clear();
}

void FieldBinding::bind(QLineEdit *edit, const QString &field)
{
    // Display-only fields and the server-numbered key are shown, never typed.
    const int f = m_table.fieldIndex(field);
    if (f < 0 || m_table.isDisplayField(f) || field.compare(m_table.keyColumn(), Qt::CaseInsensitive) == 0)
        makeReadOnly(edit);
    // A box takes no more characters than its column holds (unless the window set a shorter limit).
    const schema::Column *column = m_table.declaration().table ? m_table.declaration().table->column(field) : nullptr;
    if (const int length = column ? column->textLength() : 0; length > 0 && edit->inputMask().isEmpty())
        edit->setMaxLength(qMin(edit->maxLength(), length));
    add(edit, field, [edit](const QVariant &v) {
        const QString text = plainText(v, TimeForm::HoursMinutes);
        if (edit->text() != text)
            edit->setText(text);
    });
    connect(edit, &QLineEdit::textEdited, this, [this, edit, field](const QString &text) {
        const int type = m_table.fieldType(field);
        // Dates and times are written once the text is a whole date or time; a blank mask empties them.
        bool anyDigit = false;
        for (const QChar c : text)
            anyDigit = anyDigit || c.isDigit();
        if (type == QMetaType::QDate) {
            if (!anyDigit)
                write(field, QVariant(QMetaType(QMetaType::QDate)));
            else if (const QDate d = dateFromText(text); d.isValid())
                write(field, d);
            else
                startEditing(field); // not a whole date yet: the row is being edited all the same
            return;
        }
        if (type == QMetaType::QTime) {
            if (!anyDigit)
                write(field, QVariant(QMetaType(QMetaType::QTime)));
            else if (const QTime t = timeFromText(text); t.isValid())
                write(field, t);
            else
                startEditing(field);
            return;
        }
        if (type == QMetaType::Double || type == QMetaType::Int || type == QMetaType::LongLong) {
            if (text.trimmed().isEmpty()) {
                write(field, QVariant(QMetaType(type)));
                return;
            }
            bool ok = false;
            const double number = QString(text).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
            if (ok)
                write(field, number);
            else
                startEditing(field);
            return;
        }
        // A masked box with nothing typed into it holds an empty text, not the mask's literals.
        if (!edit->inputMask().isEmpty() &&
            std::none_of(text.begin(), text.end(), [](QChar c) { return c.isLetterOrNumber(); })) {
            write(field, QString());
            return;
        }
        write(field, text);
    });
}

void FieldBinding::bind(QCheckBox *box, const QString &field)
{
    add(
        box, field, [box](const QVariant &v) { box->setChecked(v.toInt() == 1); }, true);
    connect(box, &QCheckBox::clicked, this, [this, field](bool checked) { write(field, checked ? 1 : 0); });
}

void FieldBinding::bind(QComboBox *combo, const QString &field)
{
    add(combo, field, [combo](const QVariant &v) {
        const QString text = v.toString();
        const int i = combo->findText(text);
        if (i >= 0)
            combo->setCurrentIndex(i);
        else if (combo->isEditable())
            combo->setEditText(text);
        else
            combo->setCurrentIndex(-1);
    });
    connect(combo, &QComboBox::textActivated, this, [this, field, combo](const QString &text) {
        // A typed-in box whose text differs from an entry only by case ("aguardando chegada")
        // keeps it: opening its list makes Qt pick that entry, and nobody chose anything.
        const QString stored = m_table.value(field).toString();
        if (combo->isEditable() && text != stored && text.compare(stored, Qt::CaseInsensitive) == 0) {
            combo->setCurrentIndex(combo->findText(stored));
            combo->setEditText(stored);
            return;
        }
        write(field, text);
    });
    if (combo->isEditable())
        connect(combo->lineEdit(), &QLineEdit::textEdited, this, [this, field](const QString &text) { write(field, text); });
}

void FieldBinding::bind(QPlainTextEdit *edit, const QString &field)
{
    add(edit, field, [edit](const QVariant &v) {
        if (edit->toPlainText() != v.toString())
            edit->setPlainText(v.toString());
    });
    connect(edit, &QPlainTextEdit::textChanged, this, [this, edit, field] {
        if (!m_showing && m_table.value(field).toString() != edit->toPlainText())
            write(field, edit->toPlainText());
    });
}

void FieldBinding::bind(QSpinBox *box, const QString &field)
{
    add(box, field, [box](const QVariant &v) { box->setValue(v.toInt()); });
    connect(box, &QSpinBox::valueChanged, this, [this, field](int value) { write(field, value); });
}

void FieldBinding::bind(QDoubleSpinBox *box, const QString &field)
{
    add(box, field, [box](const QVariant &v) { box->setValue(v.toDouble()); });
    connect(box, &QDoubleSpinBox::valueChanged, this, [this, field](double value) { write(field, value); });
}

void FieldBinding::bind(QDateEdit *edit, const QString &field)
{
    add(edit, field, [edit](const QVariant &v) { edit->setDate(v.toDate().isValid() ? v.toDate() : edit->minimumDate()); });
    connect(edit, &QDateEdit::userDateChanged, this, [this, field](const QDate &d) { write(field, d); });
}

std::function<void(const QVariant &)> FieldBinding::bindCustom(QWidget *widget, const QString &field, Show show)
{
    add(widget, field, std::move(show));
    return [this, field](const QVariant &value) { write(field, value); };
}

} // namespace quelvara
