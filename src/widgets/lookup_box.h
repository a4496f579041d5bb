#pragma once
// A box for finding one row among many as the user types: under the box, a drop-down list of the
// rows the window offers for the text typed so far (found on the server, a page at a time, more
// read as the list is scrolled down). The arrow at the box's right, or the Down key, opens the list
// for the text as it is (all rows for an empty box). Up, Down, Page Up and Page Down move in the
// list, Enter or a click chooses, Escape closes it; typing goes on in the box while it is open.
//
//   auto *box = new LookupBox(this);
//   box->setModel(new DataGridModel(names, {{"Nome", "Nome"}}, box));
//   connect(box, &LookupBox::searchRequested, this, [&](const QString &text) { names.setFilter(...); });
//   connect(box, &LookupBox::chosen, this, [&](int row) { ... names.bufferedValue(row, ...) ... });
#include <QLineEdit>

class QAbstractItemModel;
class QListView;

namespace quelvara {

class LookupBox : public QLineEdit {
    Q_OBJECT
public:
    explicit LookupBox(QWidget *parent = nullptr);

    // The rows offered; column 0 is shown. The window narrows it on searchRequested.
    void setModel(QAbstractItemModel *model);
    QAbstractItemModel *model() const;
    QListView *popup() const { return m_popup; }

    // Asks for the rows of the text as it is and shows them.
    void openList();
    void closeList();

Q_SIGNALS:
    // The window should offer the rows for this text now (the user typed, or opened the list).
    void searchRequested(const QString &text);
    // The user chose the row (of the model) with Enter or a click.
    void chosen(int row);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void showRows();
    void choose(int row);
    void placePopup();

    QListView *m_popup;
};

} // namespace quelvara
