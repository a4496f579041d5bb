#pragma once
// The password prompt: a small dialog built on demand, centred on the screen, with a caption,
// a prompt, one box that shows "*" for each character typed (at most 255), and the buttons
// "ok" (Enter) and "cancel" (Escape).
#include <QDialog>

class QLineEdit;

namespace quelvara {

class TPasswordPrompt : public QDialog {
    Q_OBJECT
public:
    TPasswordPrompt(const QString &caption, const QString &prompt, QWidget *parent = nullptr);
    QLineEdit *box() const { return m_box; }

    // The typed text when "ok" was pressed, an empty text otherwise.
    static QString ask(const QString &caption, const QString &prompt, QWidget *parent = nullptr);

private:
    QLineEdit *m_box;
};

} // namespace quelvara
