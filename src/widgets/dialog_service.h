#pragma once
// Everything that talks to a person goes through one service: message boxes, Yes/No questions,
// input boxes, file, folder and font dialogs, and the short desktop notice. Windows and rules
// call the service; the program uses QtDialogService, tests a scripted one.
#include "data/user_messages.h"

#include <QColor>
#include <QFont>
#include <QMessageBox>
#include <QString>
#include <memory>
#include <optional>

class QCoreApplication;
class QDialog;
class QWidget;

namespace quelvara {

// The button of a Yes/No question that Enter presses. Every question names it: "Sim" where the
// answer only adds, opens or shows something, "Não" where it deletes, overwrites, sends, pays or
// restores, so that a hurried Enter never does what cannot be undone.
enum class DefaultAnswer { Yes, No };

class DialogService : public UserMessages {
public:
    // message(text): a plain message box with the program's title as caption (OK button).
    virtual void information(const QString &caption, const QString &text) = 0;
    virtual void warning(const QString &caption, const QString &text) = 0;
    virtual void error(const QString &caption, const QString &text) = 0;
    // Yes/No question, Enter pressing the default answer; true for Yes.
    virtual bool question(const QString &text, DefaultAnswer defaultAnswer, const QString &caption = {}) = 0;
    // Input box; nothing when cancelled. password: typed characters are masked.
    virtual std::optional<QString> input(const QString &caption, const QString &prompt, const QString &initial = {},
                                         bool password = false) = 0;
    // File dialogs; empty when cancelled.
    virtual QString openFileName(const QString &caption, const QString &folder, const QString &filter) = 0;
    virtual QString saveFileName(const QString &caption, const QString &suggested, const QString &filter) = 0;
    virtual QString folder(const QString &caption, const QString &start) = 0;
    virtual std::optional<QFont> font(const QFont &initial) = 0;
    // A colour (of text); nothing when cancelled. A service that cannot ask keeps the colour.
    virtual std::optional<QColor> color(const QColor &) { return std::nullopt; }
    // A short self-closing notice on the desktop (e.g. "Registro Salvo").
    virtual void notice(const QString &text) = 0;
};

// The real dialogs, their buttons and labels in Portuguese. parent is used for centring; may be
// null.
class QtDialogService : public DialogService {
public:
    explicit QtDialogService(QWidget *parent = nullptr)
        : m_parent(parent)
    {
    }
    void setParent(QWidget *parent) { m_parent = parent; }

    void message(const QString &text) override;
    void information(const QString &caption, const QString &text) override;
    void warning(const QString &caption, const QString &text) override;
    void error(const QString &caption, const QString &text) override;
    bool question(const QString &text, DefaultAnswer defaultAnswer, const QString &caption = {}) override;
    std::optional<QString> input(const QString &caption, const QString &prompt, const QString &initial = {},
                                 bool password = false) override;
    QString openFileName(const QString &caption, const QString &folder, const QString &filter) override;
    QString saveFileName(const QString &caption, const QString &suggested, const QString &filter) override;
    QString folder(const QString &caption, const QString &start) override;
    std::optional<QFont> font(const QFont &initial) override;
    std::optional<QColor> color(const QColor &initial) override;
    void notice(const QString &text) override;

    // The box every message is shown in. It always fits the screen: a text of many lines (the
    // tables that did not open at start-up) scrolls inside it above its last line, which stays in
    // view with the OK button.
    static std::unique_ptr<QDialog> messageBox(QWidget *parent, QMessageBox::Icon icon, const QString &caption,
                                               const QString &text);

private:
    void show(QMessageBox::Icon icon, const QString &caption, const QString &text);
    QWidget *m_parent;
};

// Qt's own texts (standard buttons, file and font dialogs, context menus of text boxes) in
// Brazilian Portuguese: installs qtbase_pt_BR.qm from Qt's translations folder (Debian package
// qt6-translations-l10n). False when it is missing; QtDialogService's boxes read in Portuguese
// either way.
bool installQtTranslations(QCoreApplication &app);

// The caption of message boxes that name none.
inline constexpr auto ApplicationTitle = "Quelvara Profissional";

} // namespace quelvara
