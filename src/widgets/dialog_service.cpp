#include "widgets/dialog_service.h"

#include "widgets/desktop_notice.h"
#include "widgets/password_prompt.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFontDialog>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <QVBoxLayout>

namespace quelvara {

namespace {
QString title()
{
    return QString::fromUtf8(ApplicationTitle);
}
} // namespace

std::unique_ptr<QDialog> QtDialogService::messageBox(QWidget *parent, QMessageBox::Icon icon, const QString &caption,
                                                     const QString &text)
{
    const QStringList lines = text.split(QLatin1Char('\n'));
    const QScreen *screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
    const int available = screen ? screen->availableGeometry().height() : 768;
    const int lineHeight = QFontMetrics(QApplication::font()).lineSpacing();
    if (lines.size() < 3 || lines.size() * lineHeight < available / 2)
        return std::make_unique<QMessageBox>(icon, caption, text, QMessageBox::Ok, parent);

    auto dialog = std::make_unique<QDialog>(parent);
    dialog->setWindowTitle(caption);
    auto *iconLabel = new QLabel(dialog.get());
    const QStyle::StandardPixmap pixmap = icon == QMessageBox::Critical  ? QStyle::SP_MessageBoxCritical
                                          : icon == QMessageBox::Warning ? QStyle::SP_MessageBoxWarning
                                                                         : QStyle::SP_MessageBoxInformation;
    const int iconSize = dialog->style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, dialog.get());
    iconLabel->setPixmap(dialog->style()->standardIcon(pixmap, nullptr, dialog.get()).pixmap(iconSize, iconSize));
    auto *list = new QLabel(lines.mid(0, lines.size() - 1).join(QLatin1Char('\n')));
    list->setTextFormat(Qt::PlainText);
    list->setTextInteractionFlags(Qt::TextSelectableByMouse);
    list->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    auto *scroll = new QScrollArea(dialog.get());
    scroll->setObjectName(QStringLiteral("ListaDaMensagem"));
    scroll->setWidget(list);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setMinimumWidth(list->sizeHint().width() + 24);
    scroll->setFixedHeight(qMin(list->sizeHint().height() + 4, available / 2));
    auto *last = new QLabel(lines.last(), dialog.get());
    last->setTextFormat(Qt::PlainText);
    last->setObjectName(QStringLiteral("FimDaMensagem"));
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok, dialog.get());
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog.get(), &QDialog::accept);

    auto *texts = new QVBoxLayout;
    texts->addWidget(scroll);
    texts->addWidget(last);
    auto *row = new QHBoxLayout;
    row->addWidget(iconLabel, 0, Qt::AlignTop);
    row->addLayout(texts, 1);
    auto *layout = new QVBoxLayout(dialog.get());
    layout->addLayout(row);
    layout->addWidget(buttons);
    return dialog;
}

void QtDialogService::show(QMessageBox::Icon icon, const QString &caption, const QString &text)
{
    messageBox(m_parent, icon, caption, text)->exec();
}

void QtDialogService::message(const QString &text)
{
    show(QMessageBox::Information, title(), text);
}

void QtDialogService::information(const QString &caption, const QString &text)
{
    show(QMessageBox::Information, caption, text);
}

void QtDialogService::warning(const QString &caption, const QString &text)
{
    show(QMessageBox::Warning, caption, text);
}

void QtDialogService::error(const QString &caption, const QString &text)
{
    show(QMessageBox::Critical, caption, text);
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
