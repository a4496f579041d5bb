#pragma once
// Binds edit controls to fields of a table object's current row, by field name: the controls
// show the current row, and typing into one puts the row in edit (through the table's hooks)
// and writes the field. Values show as plainText() gives them, times as hh:mm. Display-only
// fields and the key are read-only (makeReadOnly). When the binding belongs to a window, the
// window shows the table's current row each time it opens: a table whose rows were not read yet
// reads them then, so that the boxes never stand empty over a row that typing would change.
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QDoubleSpinBox;
class QLineEdit;
class QPlainTextEdit;
class QSpinBox;
class QWidget;

namespace quelvara {

class TableObject;

class FieldBinding : public QObject {
    Q_OBJECT
public:
    explicit FieldBinding(TableObject &table, QObject *parent = nullptr);

    void bind(QLineEdit *edit, const QString &field);
    void bind(QCheckBox *box, const QString &field);   // 1 = ticked, 0 = not (a new row starts at 0)
    void bind(QComboBox *combo, const QString &field); // the combo's text is the value
    void bind(QPlainTextEdit *edit, const QString &field);
    void bind(QSpinBox *box, const QString &field);
    void bind(QDoubleSpinBox *box, const QString &field);
    void bind(QDateEdit *edit, const QString &field);
    // Any other control: show(value) fills it; the control calls changed(value) when edited.
    using Show = std::function<void(const QVariant &)>;
    std::function<void(const QVariant &)> bindCustom(QWidget *widget, const QString &field, Show show);

    // Shows the current row again in every bound control.
    void refresh();
    TableObject &table() const { return m_table; }
    // The bound controls with their fields, in the order they were bound.
    QList<QPair<QWidget *, QString>> boundFields() const;
    // Writes a value typed by the user: puts the row in edit first. False when the row cannot
    // be edited (a hook refused) — the control is then shown the row's value again.
    bool write(const QString &field, const QVariant &value);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Binding {
        QPointer<QWidget> widget;
        QString field;
        Show show;
        bool zeroWhenNew = false; // check boxes: a new row holds 0, not NULL
    };
    void add(QWidget *widget, const QString &field, Show show, bool zeroWhenNew = false);
    // Typing that gives no value yet (half a date) still puts the row in edit.
    void startEditing(const QString &field);

    TableObject &m_table;
    QList<Binding> m_bindings;
    bool m_showing = false;
    QString m_writing; // the field being written from its control
};

} // namespace quelvara
