#pragma once
// A DialogService for tests: records every message and notice, and gives the answers the test
// scripted beforehand (Yes/No, input texts, file names); an unscripted question is answered No
// and recorded, so a test sees what the window asked.
#include "widgets/dialog_service.h"

#include <QQueue>
#include <QStringList>

namespace quelvara::test {

class ScriptedDialogs : public DialogService {
public:
    struct Shown {
        QString kind; // "message", "information", "warning", "error", "question", "input", "notice", ...
        QString caption;
        QString text;
        std::optional<DefaultAnswer> defaultAnswer = {}; // of a question: the button Enter presses
    };

    QList<Shown> shown;
    QQueue<bool> answers;                  // for question()
    QQueue<std::optional<QString>> inputs; // for input()
    QQueue<QString> files;                 // for openFileName/saveFileName/folder
    QQueue<QFont> fonts;                   // for font(); none: the font given is chosen again
    QQueue<std::optional<QColor>> colors;  // for color(); none: cancelled

    // Texts of every message shown, in order (all kinds but notices and questions).
    QStringList messages() const;
    QStringList questions() const;
    QStringList notices() const;
    void clear() { shown.clear(); }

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
};

} // namespace quelvara::test
