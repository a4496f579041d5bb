/*
 * Builds the password dialog in code and runs it modally through ask in one call. The box is also
 * reachable through box().
 */
#include "widgets/password_prompt.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace quelvara {

TPasswordPrompt::TPasswordPrompt(const QString &caption, const QString &prompt, QWidget *parent)
    : QDialog(parent)
    , m_box(new QLineEdit(this))
{
    setObjectName(QStringLiteral("TPasswordPrompt"));
    setWindowTitle(caption);
    m_box->setEchoMode(QLineEdit::Password);
    // Code point 42 is the character the box shows in place of each one typed.
    m_box->setStyleSheet(QStringLiteral("lineedit-password-character: 42;"));
    m_box->setMaxLength(255);
    auto *ok = new QPushButton(QStringLiteral("ok"), this);
    auto *cancel = new QPushButton(QStringLiteral("cancel"), this);
    // As the default button, ok is pressed by Enter in the box; Escape rejects through QDialog.
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(prompt, this));
    layout->addWidget(m_box);
    layout->addLayout(buttons);
    setMinimumWidth(300);
    // adjustSize runs first so that rect() has the final size the centring uses.
    adjustSize();
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

QString TPasswordPrompt::ask(const QString &caption, const QString &prompt, QWidget *parent)
{
    TPasswordPrompt dialog(caption, prompt, parent);
    // Both cancel and ok on an empty box return an empty text.
    return dialog.exec() == QDialog::Accepted ? dialog.box()->text() : QString();
}

} // namespace quelvara
