/*
 * Implements the dialog service with Qt's widgets and sets the Portuguese button and label texts
 * itself, so they read the same whether or not installQtTranslations found Qt's catalogue. Plain
 * messages (message, information, warning, error) pass through show into messageBox, which picks
 * either a standard QMessageBox or a scrolling dialog for long texts. Questions use showBox, and
 * the open, save and folder requests share chooseFile. Password input goes to TPasswordPrompt and
 * other input to QInputDialog. Each dialog is parented to m_parent, which may be null.
 */
#include "widgets/dialog_service.h"

#include "widgets/desktop_notice.h"
#include "widgets/password_prompt.h"

#include <QAbstractButton>
#include <QApplication>
#include <QColorDialog>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFontDialog>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLibraryInfo>
#include <QLocale>
#include <QMessageBox>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <QTranslator>
#include <QVBoxLayout>

namespace quelvara {

namespace {
QString title()
{
    return QString::fromUtf8(ApplicationTitle);
}

// A message box whose buttons read in Portuguese whether or not Qt's own translations are
// installed.
int showBox(QWidget *parent, QMessageBox::Icon icon, const QString &caption, const QString &text,
            QMessageBox::StandardButtons buttons, QMessageBox::StandardButton defaultButton = QMessageBox::NoButton)
{
    QMessageBox box(icon, caption, text, buttons, parent);
    // Built once. button() returns null for buttons the box does not hold, so only the buttons
    // actually present get relabelled.
    static const QList<QPair<QMessageBox::StandardButton, const char *>> captions{
        {QMessageBox::Ok, "OK"}, {QMessageBox::Yes, "Sim"}, {QMessageBox::No, "Não"}, {QMessageBox::Cancel, "Cancelar"}};
    for (const auto &[which, caption] : captions)
        if (QAbstractButton *button = box.button(which))
            button->setText(QString::fromUtf8(caption));
    // With NoButton, Qt picks the default button itself.
    if (defaultButton != QMessageBox::NoButton)
        box.setDefaultButton(defaultButton);
    // Returns the StandardButton that was pressed; question compares it with Yes.
    return box.exec();
}

// The file dialog with its labels in Portuguese; empty when cancelled.
QString chooseFile(QWidget *parent, const QString &caption, const QString &start, const QString &filter,
                   QFileDialog::AcceptMode mode, QFileDialog::FileMode fileMode)
{
    QFileDialog dialog(parent, caption, start, filter);
    dialog.setAcceptMode(mode);
    dialog.setFileMode(fileMode);
    // A folder choice shows folders only, and its file-name label reads "Pasta:".
    if (fileMode == QFileDialog::Directory)
        dialog.setOption(QFileDialog::ShowDirsOnly);
    dialog.setLabelText(QFileDialog::LookIn, QStringLiteral("Examinar:"));
    dialog.setLabelText(QFileDialog::FileName,
                        fileMode == QFileDialog::Directory ? QStringLiteral("Pasta:") : QStringLiteral("Nome do arquivo:"));
    dialog.setLabelText(QFileDialog::FileType, QStringLiteral("Arquivos do tipo:"));
    // The accept button reads "Salvar" when saving, "Escolher" for a folder and "Abrir" otherwise.
    dialog.setLabelText(QFileDialog::Accept, mode == QFileDialog::AcceptSave      ? QStringLiteral("Salvar")
                                             : fileMode == QFileDialog::Directory ? QStringLiteral("Escolher")
                                                                                  : QStringLiteral("Abrir"));
    dialog.setLabelText(QFileDialog::Reject, QStringLiteral("Cancelar"));
    // Gives an empty string on cancel or when nothing is selected; otherwise only the first
    // selected path is returned.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().first();
}
} // namespace

std::unique_ptr<QDialog> QtDialogService::messageBox(QWidget *parent, QMessageBox::Icon icon, const QString &caption,
                                                     const QString &text)
{
    const QStringList lines = text.split(QLatin1Char('\n'));
    const QScreen *screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
    // When no screen is found, 768 px is assumed as the available height.
    const int available = screen ? screen->availableGeometry().height() : 768;
    const int lineHeight = QFontMetrics(QApplication::font()).lineSpacing();
    // The plain box is used when the text has fewer than 3 lines or is shorter than half the
    // screen. For example, with 768 px available and 16 px line spacing, 23 lines take 368 < 384
    // and get the plain box. 24 lines take 384, which is not less, so they get the scrolling
    // dialog.
    if (lines.size() < 3 || lines.size() * lineHeight < available / 2) {
        auto box = std::make_unique<QMessageBox>(icon, caption, text, QMessageBox::Ok, parent);
        // Relabelled explicitly, so it does not depend on the installed translation.
        box->button(QMessageBox::Ok)->setText(QStringLiteral("OK"));
        return box;
    }

    auto dialog = std::make_unique<QDialog>(parent);
    dialog->setWindowTitle(caption);
    auto *iconLabel = new QLabel(dialog.get());
    // Question and NoIcon fall back to the information pixmap.
    const QStyle::StandardPixmap pixmap = icon == QMessageBox::Critical  ? QStyle::SP_MessageBoxCritical
                                          : icon == QMessageBox::Warning ? QStyle::SP_MessageBoxWarning
                                                                         : QStyle::SP_MessageBoxInformation;
    const int iconSize = dialog->style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, dialog.get());
    iconLabel->setPixmap(dialog->style()->standardIcon(pixmap, nullptr, dialog.get()).pixmap(iconSize, iconSize));
    // All lines but the last go into the scrolling list. setWidget below reparents the label into
    // the scroll area.
    auto *list = new QLabel(lines.mid(0, lines.size() - 1).join(QLatin1Char('\n')));
    list->setTextFormat(Qt::PlainText);
    list->setTextInteractionFlags(Qt::TextSelectableByMouse);
    list->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    auto *scroll = new QScrollArea(dialog.get());
    scroll->setObjectName(QStringLiteral("ListaDaMensagem"));
    scroll->setWidget(list);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // Wide enough for the list's longest line plus 24 px.
    scroll->setMinimumWidth(list->sizeHint().width() + 24);
    // The list's own height plus 4, capped at half the available height. For example, a 900 px
    // list on a 768 px screen gets 384 px and scrolls.
    scroll->setFixedHeight(qMin(list->sizeHint().height() + 4, available / 2));
    // The last line sits below the scroll area, so it stays visible next to the OK button however
    // long the list is.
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
    // Returned without being run; the caller owns it and calls exec.
    return dialog;
}

void QtDialogService::show(QMessageBox::Icon icon, const QString &caption, const QString &text)
{
    // The temporary dialog is destroyed as soon as exec returns.
    messageBox(m_parent, icon, caption, text)->exec();
}

bool installQtTranslations(QCoreApplication &app)
{
    // Parented to the application, so the translator outlives every window. If loading fails, it
    // is deleted at once.
    auto *translator = new QTranslator(&app);
    if (!translator->load(QLocale(QLocale::Portuguese, QLocale::Brazil), QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    // The result depends on installTranslator, not only on the file being found.
    return QCoreApplication::installTranslator(translator);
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

bool QtDialogService::question(const QString &text, DefaultAnswer defaultAnswer, const QString &caption)
{
    // An empty caption falls back to the program title. Only a Yes press gives true.
    return showBox(m_parent, QMessageBox::Question, caption.isEmpty() ? title() : caption, text,
                   QMessageBox::Yes | QMessageBox::No,
                   defaultAnswer == DefaultAnswer::Yes ? QMessageBox::Yes : QMessageBox::No) == QMessageBox::Yes;
}

std::optional<QString> QtDialogService::input(const QString &caption, const QString &prompt, const QString &initial,
                                              bool password)
{
    if (password) {
        // The initial text is not used for password input.
        TPasswordPrompt dialog(caption, prompt, m_parent);
        if (dialog.exec() != QDialog::Accepted)
            return std::nullopt;
        return dialog.box()->text();
    }
    QInputDialog dialog(m_parent);
    dialog.setWindowTitle(caption);
    dialog.setLabelText(prompt);
    dialog.setTextValue(initial);
    // Both button labels are set here, so they read in Portuguese without Qt's translations.
    dialog.setOkButtonText(QStringLiteral("OK"));
    dialog.setCancelButtonText(QStringLiteral("Cancelar"));
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.textValue();
}

QString QtDialogService::openFileName(const QString &caption, const QString &folder, const QString &filter)
{
    return chooseFile(m_parent, caption, folder, filter, QFileDialog::AcceptOpen, QFileDialog::ExistingFile);
}

QString QtDialogService::saveFileName(const QString &caption, const QString &suggested, const QString &filter)
{
    // The suggested name is passed as the dialog's starting directory or file.
    return chooseFile(m_parent, caption, suggested, filter, QFileDialog::AcceptSave, QFileDialog::AnyFile);
}

QString QtDialogService::folder(const QString &caption, const QString &start)
{
    // No filter is given, since ShowDirsOnly lists folders only.
    return chooseFile(m_parent, caption, start, {}, QFileDialog::AcceptOpen, QFileDialog::Directory);
}

std::optional<QFont> QtDialogService::font(const QFont &initial)
{
    bool ok = false;
    // ok stays false when the dialog is cancelled, and then the returned font is ignored.
    const QFont chosen = QFontDialog::getFont(&ok, initial, m_parent);
    if (!ok)
        return std::nullopt;
    return chosen;
}

std::optional<QColor> QtDialogService::color(const QColor &initial)
{
    const QColor chosen = QColorDialog::getColor(initial, m_parent, QStringLiteral("Cor"));
    // getColor returns an invalid colour when the dialog is cancelled.
    if (!chosen.isValid())
        return std::nullopt;
    return chosen;
}

void QtDialogService::notice(const QString &text)
{
    // Uses show's default delay of 300 ms.
    DesktopNotice::show(text);
}

} // namespace quelvara
