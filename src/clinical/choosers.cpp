/*
 * Two choosers bound to code columns. PatientChooser runs a prefix query on each user edit,
 * filling the completer's names and m_offeredCodes side by side so a row index maps to a code;
 * picking from the list, Enter or leaving the box settles the text into a code and emits chosen.
 * CodeChooser keeps codes as item data of a combo box, and m_settingCode keeps chosen from firing
 * while the program itself rebuilds or repositions it. bind in each class shows the column's value
 * through setCode and writes the column on chosen.
 */
#include "clinical/choosers.h"

#include "data/dm_dados.h"
#include "data/filter.h"
#include "widgets/field_binding.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QKeyEvent>
#include <QSqlQuery>
#include <QStringListModel>

namespace quelvara {

PatientChooser::PatientChooser(TDmDados &dados, QWidget *parent)
    : QLineEdit(parent)
    , m_dados(dados)
    , m_model(new QStringListModel(this))
    , m_completer(new QCompleter(m_model, this))
{
    // The server has already narrowed the names: the list shows them as they came.
    m_completer->setCompletionMode(QCompleter::UnfilteredPopupCompletion);
    m_completer->setCaseSensitivity(Qt::CaseInsensitive);
    m_completer->setMaxVisibleItems(12);
    setCompleter(m_completer);
    // textEdited fires only on the person's typing, not on setText, so showing a chosen name runs
    // no query.
    connect(this, &QLineEdit::textEdited, this, &PatientChooser::offer);
    connect(m_completer, qOverload<const QModelIndex &>(&QCompleter::activated), this, [this](const QModelIndex &index) {
        // The row indexes the model, which offer keeps parallel with m_offeredCodes.
        if (index.row() >= 0 && index.row() < m_offeredCodes.size())
            choose(m_offeredCodes[index.row()]);
    });
}

void PatientChooser::offer(const QString &text)
{
    QStringList names;
    m_offeredCodes.clear();
    // Blank text runs no query: the list empties and the popup hides.
    if (!text.trimmed().isEmpty()) {
        auto q = m_dados.runner().run(QStringLiteral("SELECT `Codigo`, `Nome` FROM `pacientes` WHERE `Nome` LIKE ? "
                                                     "ORDER BY `Nome`, `Codigo` LIMIT %1")
                                          .arg(OfferedRows),
                                      {likePattern(text, true)});
        // A failed query leaves both lists empty.
        while (q && q->next()) {
            m_offeredCodes << q->value(0).toLongLong();
            names << q->value(1).toString();
        }
    }
    m_model->setStringList(names);
    if (names.isEmpty())
        m_completer->popup()->hide();
    else
        m_completer->complete();
}

QStringList PatientChooser::offered() const
{
    return m_model->stringList();
}

void PatientChooser::setCode(qlonglong code)
{
    m_code = code;
    m_name = patientName(m_dados, code);
    if (text() != m_name)
        setText(m_name);
}

void PatientChooser::choose(qlonglong code)
{
    setCode(code);
    Q_EMIT chosen(code);
}

void PatientChooser::settle()
{
    // Unchanged text means nothing to settle and no signal.
    if (text() == m_name)
        return;
    if (text().trimmed().isEmpty()) {
        choose(0);
        return;
    }
    const QStringList names = offered();
    // The whole trimmed text must equal an offered name, ignoring case ("ana lima " matches "Ana
    // Lima"); with two patients of that name the first offered wins.
    for (int i = 0; i < names.size(); ++i)
        if (names[i].compare(text().trimmed(), Qt::CaseInsensitive) == 0) {
            choose(m_offeredCodes[i]);
            return;
        }
    setText(m_name); // not a patient: the chosen one again
}

void PatientChooser::focusOutEvent(QFocusEvent *event)
{
    // The list of names taking the focus is part of the box.
    if (!m_completer->popup()->isVisible())
        settle();
    QLineEdit::focusOutEvent(event);
}

void PatientChooser::keyPressEvent(QKeyEvent *event)
{
    // With the popup open, Enter goes to the completer to pick a name; otherwise it settles the
    // box and is accepted without reaching the base class.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && !m_completer->popup()->isVisible()) {
        settle();
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void PatientChooser::bind(FieldBinding &binding, const QString &field)
{
    const auto write = binding.bindCustom(this, field, [this](const QVariant &v) { setCode(v.toLongLong()); });
    // Code 0 is written as a null value, so choosing no patient empties the column.
    connect(this, &PatientChooser::chosen, this, [write](qlonglong code) { write(code == 0 ? QVariant() : QVariant(code)); });
}

CodeChooser::CodeChooser(QWidget *parent)
    : QComboBox(parent)
{
    setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    setMinimumContentsLength(20);
    connect(this, &QComboBox::activated, this, [this](int index) {
        // Activations caused while the program sets the code emit nothing.
        if (!m_settingCode)
            Q_EMIT chosen(itemData(index).toLongLong());
    });
}

void CodeChooser::setChoices(const QList<NamedCode> &choices)
{
    // clear() loses the current row, so its code is saved first and shown again, or added through
    // nameOf, after the new rows are in.
    const qlonglong current = code();
    m_settingCode = true;
    clear();
    for (const NamedCode &c : choices)
        addItem(c.name, c.code);
    m_settingCode = false;
    setCode(current);
}

qlonglong CodeChooser::code() const
{
    // With no current row the chooser reports 0, the same as none.
    return currentIndex() >= 0 ? currentData().toLongLong() : 0;
}

void CodeChooser::setCode(qlonglong code)
{
    m_settingCode = true;
    // Code 0 gives index −1, an empty box.
    int index = code == 0 ? -1 : findData(code);
    // A code not among the rows is added as an extra item under nameOf's name; an empty name
    // leaves the box empty.
    if (index < 0 && code != 0 && nameOf) {
        const QString name = nameOf(code);
        if (!name.isEmpty()) {
            addItem(name, code);
            index = count() - 1;
        }
    }
    setCurrentIndex(index);
    m_settingCode = false;
}

void CodeChooser::bind(FieldBinding &binding, const QString &field)
{
    const auto write = binding.bindCustom(this, field, [this](const QVariant &v) { setCode(v.toLongLong()); });
    connect(this, &CodeChooser::chosen, this, [write](qlonglong code) { write(code == 0 ? QVariant() : QVariant(code)); });
}

} // namespace quelvara
