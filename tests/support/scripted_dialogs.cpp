/*
 * Stands in for every dialog: each call appends a Shown entry with its kind, caption and text, and
 * the calls that answer take the next value from their queue in order. An empty queue gives
 * question false, input nullopt, the file dialogs an empty string, font the initial font and color
 * nullopt.
 */
#include "scripted_dialogs.h"

namespace quelvara::test {

QStringList ScriptedDialogs::messages() const
{
    // Every kind except notice, question and input counts, so file, folder, font and color entries
    // each add an empty text.
    QStringList out;
    for (const Shown &s : shown)
        if (s.kind != QLatin1String("notice") && s.kind != QLatin1String("question") && s.kind != QLatin1String("input"))
            out << s.text;
    return out;
}

QStringList ScriptedDialogs::questions() const
{
    QStringList out;
    for (const Shown &s : shown)
        if (s.kind == QLatin1String("question"))
            out << s.text;
    return out;
}

QStringList ScriptedDialogs::notices() const
{
    QStringList out;
    for (const Shown &s : shown)
        if (s.kind == QLatin1String("notice"))
            out << s.text;
    return out;
}

void ScriptedDialogs::message(const QString &text)
{
    // message() has no caption parameter, so the caption recorded is ApplicationTitle read as
    // UTF-8.
    shown.append({QStringLiteral("message"), QString::fromUtf8(ApplicationTitle), text});
}
void ScriptedDialogs::information(const QString &caption, const QString &text)
{
    shown.append({QStringLiteral("information"), caption, text});
}
void ScriptedDialogs::warning(const QString &caption, const QString &text)
{
    shown.append({QStringLiteral("warning"), caption, text});
}
void ScriptedDialogs::error(const QString &caption, const QString &text)
{
    shown.append({QStringLiteral("error"), caption, text});
}

bool ScriptedDialogs::question(const QString &text, DefaultAnswer defaultAnswer, const QString &caption)
{
    shown.append({QStringLiteral("question"), caption, text, defaultAnswer});
    // Each scripted answer is used once; an unscripted question is still recorded and answered
    // false.
    return answers.isEmpty() ? false : answers.dequeue();
}

std::optional<QString> ScriptedDialogs::input(const QString &caption, const QString &prompt, const QString &, bool)
{
    shown.append({QStringLiteral("input"), caption, prompt});
    return inputs.isEmpty() ? std::nullopt : inputs.dequeue();
}

QString ScriptedDialogs::openFileName(const QString &caption, const QString &, const QString &)
{
    shown.append({QStringLiteral("open-file"), caption, {}});
    // openFileName, saveFileName and folder share one queue, so the scripted names must follow the
    // order of those calls taken together.
    return files.isEmpty() ? QString() : files.dequeue();
}

QString ScriptedDialogs::saveFileName(const QString &caption, const QString &, const QString &)
{
    shown.append({QStringLiteral("save-file"), caption, {}});
    return files.isEmpty() ? QString() : files.dequeue();
}

QString ScriptedDialogs::folder(const QString &caption, const QString &)
{
    shown.append({QStringLiteral("folder"), caption, {}});
    return files.isEmpty() ? QString() : files.dequeue();
}

std::optional<QFont> ScriptedDialogs::font(const QFont &initial)
{
    shown.append({QStringLiteral("font"), {}, {}});
    // When no font is scripted, the initial one is returned rather than nothing, so the caller
    // sees a choice, not a cancel.
    return fonts.isEmpty() ? initial : fonts.dequeue();
}

std::optional<QColor> ScriptedDialogs::color(const QColor &)
{
    shown.append({QStringLiteral("color"), {}, {}});
    return colors.isEmpty() ? std::nullopt : colors.dequeue();
}

void ScriptedDialogs::notice(const QString &text)
{
    shown.append({QStringLiteral("notice"), {}, text});
}

} // namespace quelvara::test
