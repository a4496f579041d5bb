#pragma once
// The choosers of the clinical windows: a patient among many, typed by the beginning of the name
// (PatientChooser), and one row of a short list by name (CodeChooser: specialists, plans,
// templates). Both hold the chosen row's code and can be bound to a code column of a table.
#include "clinical/document_lookups.h"

#include <QComboBox>
#include <QLineEdit>
#include <functional>

class QCompleter;
class QStringListModel;

namespace quelvara {

class FieldBinding;
class TDmDados;

// A patient by name: each key typed asks the server for the first names that begin with the text
// (a bound prefix on the name's index, a few dozen rows) and offers them under the box; choosing
// one makes its code the box's value. Leaving the box with a whole name typed chooses it; with
// an empty box chooses none; otherwise the box shows the chosen patient again.
class PatientChooser : public QLineEdit {
    Q_OBJECT
public:
    PatientChooser(TDmDados &dados, QWidget *parent = nullptr);

    qlonglong code() const { return m_code; }
    // Shows the patient with that code (0: none), without a signal.
    void setCode(qlonglong code);
    // Chooses as the person does: shows the patient and emits chosen().
    void choose(qlonglong code);
    // The names offered for the text typed so far.
    QStringList offered() const;
    // Shows the patient of the code column's current value; choosing writes the column.
    void bind(FieldBinding &binding, const QString &field);

    static constexpr int OfferedRows = 30;

Q_SIGNALS:
    void chosen(qlonglong code);

protected:
    void focusOutEvent(QFocusEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void offer(const QString &text);
    void settle();

    TDmDados &m_dados;
    QStringListModel *m_model;
    QCompleter *m_completer;
    QList<qlonglong> m_offeredCodes;
    qlonglong m_code = 0;
    QString m_name;
};

// One row of a short list, shown by name, holding its code.
class CodeChooser : public QComboBox {
    Q_OBJECT
public:
    explicit CodeChooser(QWidget *parent = nullptr);

    // The rows offered; the chosen code stays chosen when it is among them.
    void setChoices(const QList<NamedCode> &choices);
    qlonglong code() const;
    // Shows the row with that code, without a signal; a code that is not offered is shown by the
    // name nameOf gives (a specialist who is no longer one, a deleted plan shows empty).
    void setCode(qlonglong code);
    std::function<QString(qlonglong)> nameOf;
    void bind(FieldBinding &binding, const QString &field);

Q_SIGNALS:
    void chosen(qlonglong code);

private:
    bool m_settingCode = false;
};

} // namespace quelvara
