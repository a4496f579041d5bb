#include "widgets/dialog_service.h"

#include "widgets/desktop_notice.h"
#include "widgets/password_prompt.h"

#include <QFileDialog>
#include <QFontDialog>
#include <QInputDialog>
#include <QMessageBox>

namespace quelvara {

namespace {
QString title()
{
    return QString::fromUtf8(ApplicationTitle);
}
} // namespace

void QtDialogService::message(const QString &text)
{
    QMessageBox::information(m_parent, title(), text);
}

void QtDialogService::information(const QString &caption, const QString &text)
{
    QMessageBox::information(m_parent, caption, text);
}

void QtDialogService::warning(const QString &caption, const QString &text)
{
    QMessageBox::warning(m_parent, caption, text);
}

void QtDialogService::error(const QString &caption, const QString &text)
{
    QMessageBox::critical(m_parent, caption, text);
}

bool QtDialogService::question(const QString &text, const QString &caption)
{
    return QMessageBox::question(m_parent, caption.isEmpty() ? title() : caption, text, QMessageBox::Yes | QMessageBox::No,
                                 QMessageBox::No) == QMessageBox::Yes;
}

std::optional<QString> QtDialogService::input(const QString &caption, const QString &prompt, const QString &initial,
                                              bool password)
{
    if (password) {
        TPasswordPrompt dialog(caption, prompt, m_parent);
        if (dialog.exec() != QDialog::Accepted)
            return std::nullopt;
        return dialog.box()->text();
    }
    bool ok = false;
    const QString text = QInputDialog::getText(m_parent, caption, prompt, QLineEdit::Normal, initial, &ok);
    if (!ok)
        return std::nullopt;
    return text;
}

QString QtDialogService::openFileName(const QString &caption, const QString &folder, const QString &filter)
{
    return QFileDialog::getOpenFileName(m_parent, caption, folder, filter);
}

QString QtDialogService::saveFileName(const QString &caption, const QString &suggested, const QString &filter)
{
    return QFileDialog::getSaveFileName(m_parent, caption, suggested, filter);
}

QString QtDialogService::folder(const QString &caption, const QString &start)
{
    return QFileDialog::getExistingDirectory(m_parent, caption, start);
}

std::optional<QFont> QtDialogService::font(const QFont &initial)
{
    bool ok = false;
    const QFont chosen = QFontDialog::getFont(&ok, initial, m_parent);
    if (!ok)
        return std::nullopt;
    return chosen;
}

void QtDialogService::notice(const QString &text)
{
    DesktopNotice::show(text);
}

} // namespace quelvara
