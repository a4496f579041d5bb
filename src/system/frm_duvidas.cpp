/*
 * Builds a modal help box on a white background: the title becomes both the window caption and a
 * bold label, and the text becomes a word-wrapped label beneath it, with the text label taking any
 * spare height.
 */
#include "system/frm_duvidas.h"

#include <QLabel>
#include <QPalette>
#include <QVBoxLayout>

namespace quelvara {

TFrmDuvidas::TFrmDuvidas(const QString &title, const QString &text, QWidget *parent)
    : QDialog(parent)
    , m_title(new QLabel(title, this))
    , m_text(new QLabel(text, this))
{
    setObjectName(QStringLiteral("TFrmDuvidas"));
    setWindowTitle(title);
    setModal(true);
    // The palette only chooses the colours; the Window colour is painted only because
    // setAutoFillBackground(true) is set below.
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    white.setColor(QPalette::WindowText, Qt::black);
    setPalette(white);
    setAutoFillBackground(true);

    m_title->setObjectName(QStringLiteral("LbTitulo"));
    // Plain text, so a title or text that holds markup-like characters is shown exactly as typed.
    m_title->setTextFormat(Qt::PlainText);
    QFont bold = m_title->font();
    bold.setBold(true);
    m_title->setFont(bold);
    m_text->setObjectName(QStringLiteral("LbTexto"));
    m_text->setTextFormat(Qt::PlainText);
    m_text->setWordWrap(true);
    m_text->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 10, 12, 10);
    layout->addWidget(m_title);
    layout->addWidget(m_text, 1);
    setMinimumSize(360, 140);
    resize(380, 160);
}

} // namespace quelvara
