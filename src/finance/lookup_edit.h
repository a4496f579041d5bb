#pragma once
// A box that chooses one row of a long list (patients, services) by the beginning of its name:
// each key typed asks the list for the first names that begin with the text and offers them
// below the box; choosing one (or typing a whole name and leaving) makes its code the box's value.
// The list is never read whole.
#include "finance/lookups.h"

#include <QLineEdit>
#include <functional>

class QCompleter;
class QStandardItemModel;

namespace quelvara::finance {

class LookupEdit : public QLineEdit {
    Q_OBJECT
public:
    using Search = std::function<QList<Choice>(const QString &prefix)>;
    using NameOf = std::function<QString(qlonglong code)>;

    LookupEdit(Search search, NameOf nameOf, QWidget *parent = nullptr);

    qlonglong code() const { return m_code; }
    // Shows the row with that code (0: none); no signal.
    void setCode(qlonglong code);
    // Chooses the row as the user does: shows it and emits chosen().
    void choose(qlonglong code);
    // The names offered for the text typed so far (what the list below the box shows).
    QStringList offered() const;

Q_SIGNALS:
    // The user chose a row (0: emptied the box).
    void chosen(qlonglong code);

protected:
    void focusOutEvent(QFocusEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void offer(const QString &text);
    void settle();

    Search m_search;
    NameOf m_nameOf;
    QStandardItemModel *m_model;
    QCompleter *m_completer;
    qlonglong m_code = 0;
    QString m_name; // the name of m_code as shown
};

} // namespace quelvara::finance
