#pragma once
// The entry box for amounts, counts and codes: a fixed-point value shown with 0 or 2 decimals and
// "," as decimal separator; an amount reads with its thousands grouped ("1.234,50") and is typed
// into without them ("1234,50": the box shows that while it has the focus). Amounts are typed as
// people write them ("1.234,56", or "12.5"); leaving the box reads the text back into the value and
// shows it again; an empty box holds 0. A refused key (a second comma, a comma in a count) or a text
// that is no amount is told at the box: its text turns red and a note under it says why, and the
// value stays what it was. The rules are CurrencyEditModel's (domain); this is the widget around
// them, its field binding and its grid editor.
//
//   auto *valor = new CurrencyEdit(this);
//   bindCurrency(*binding, valor, "Valor");                 // a money field of the current row
//   grid->setItemDelegateForColumn(1, new CurrencyDelegate(grid)); // a money column of a grid
#include "domain/currency_edit_model.h"

#include <QLineEdit>
#include <QStyledItemDelegate>

namespace quelvara {

class FieldBinding;

class CurrencyEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit CurrencyEdit(QWidget *parent = nullptr, int decimals = 2);

    int decimals() const { return m_model.decimals(); }
    void setDecimals(int decimals);

    // The value as the box holds it now: the text read back when the user typed since the box
    // was last left, else the value last set or read back.
    Money value() const;
    // Set by the program: kept as given, shown rounded.
    void setValue(Money value);

    // What leaving the box does (the text read back into the value and shown again, so a value of
    // four decimals becomes the two shown), without leaving it; the value.
    Money commit();
    // The user changed the text since the program last set the value.
    bool changedByUser() const { return m_changed; }
    // What is wrong with the last key or the text left in the box; empty when nothing is.
    QString problem() const;

Q_SIGNALS:
    // The user changed the value: while typing, and on leaving a box typed into. (Passing through
    // a box without typing does not count, so a bound row is not put in edit by a mere Tab.)
    void valueEdited(quelvara::Money value);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void apply(CurrencyEditModel::KeyResult result);
    void tell(const QString &problem);
    void keepPastingToTyping();
    // The value's text as it is shown now: plain while the box has the focus, grouped otherwise.
    QString shownText() const;

    CurrencyEditModel m_model;
    bool m_typed = false;   // the text was typed since it was last read back
    bool m_changed = false; // the user changed the text since the program set the value
    bool m_told = false;    // the box shows a problem
};

// Binds the box to a money (DOUBLE) field of a table object's current row: the field is written
// as the user types and when the box is left; an empty field shows 0.
void bindCurrency(FieldBinding &binding, CurrencyEdit *edit, const QString &field);

// Money in a grid: two decimals and the thousands grouped ("1.234,50"); empty for NULL.
QString currencyText(const QVariant &value);

// Edits a money column of a grid with a CurrencyEdit.
class CurrencyDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit CurrencyDelegate(QObject *parent = nullptr, int decimals = 2);

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;

private:
    int m_decimals;
};

} // namespace quelvara
