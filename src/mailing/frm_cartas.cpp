/*
 * Sets up the letters window on top of the shared mail-merge window: a rich-text editor for the
 * letter, a font button, a campaign button, and preview and print. Preview selects patients in
 * name order and print in stored order. Both then call letters, which pairs the rows in SqlCartas
 * with a copy of the editor's document.
 */
#include "mailing/frm_cartas.h"

#include "data/dm_dados.h"
#include "mailing/mailing_reports.h"
#include "reports/data_rows.h"
#include "widgets/dialog_service.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>

namespace quelvara {

TFrmCartas::TFrmCartas(TDmDados &dados, DialogService &dialogs, QWidget *parent)
    : MailMergeWindow(dados, dialogs, SelectionBase::EveryPatient, letterColumns(), parent)
{
    setObjectName(QStringLiteral("TFrmCartas"));
    setWindowTitle(QStringLiteral("Cartas"));
    auto *label = new QLabel(QStringLiteral("Conteúdo da carta"), this);
    m_editor = new QTextEdit(this);
    m_editor->setObjectName(QStringLiteral("EdCarta"));
    m_editor->setAcceptRichText(true);
    m_editor->setTabChangesFocus(true);
    // The default font of the letter's text is 16-pixel Verdana.
    QFont letterFont(QStringLiteral("Verdana"));
    letterFont.setPixelSize(16);
    m_editor->document()->setDefaultFont(letterFont);
    m_editor->setMinimumHeight(220);
    label->setBuddy(m_editor);

    auto *buttons = new QHBoxLayout;
    QPushButton *fonte = newButton(QStringLiteral("Fonte"), QStringLiteral("BtFonte"));
    QPushButton *campanha = newButton(QStringLiteral("Criar campanha"), QStringLiteral("BtCriarCampanha"));
    QPushButton *visualizar = newButton(QStringLiteral("Visualizar"), QStringLiteral("BtVisualizar"));
    QPushButton *imprimir = newButton(QStringLiteral("Imprimir"), QStringLiteral("BtImprimir"));
    for (QPushButton *b : {fonte, campanha, visualizar, imprimir})
        buttons->addWidget(b);
    buttons->addStretch();
    connect(fonte, &QPushButton::clicked, this, &TFrmCartas::fonte);
    connect(campanha, &QPushButton::clicked, this, &TFrmCartas::createCampaign);
    connect(visualizar, &QPushButton::clicked, this, &TFrmCartas::visualizar);
    connect(imprimir, &QPushButton::clicked, this, &TFrmCartas::imprimir);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(filterBox());
    layout->addWidget(label);
    layout->addWidget(m_editor, 1);
    layout->addLayout(buttons);
    resize(820, 640);
}

void TFrmCartas::fonte()
{
    const QTextCharFormat current = m_editor->currentCharFormat();
    const std::optional<QFont> font = m_dialogs.font(current.font());
    // Cancelling the font dialog changes nothing, and the colour is not asked for.
    if (!font)
        return;
    QTextCharFormat format;
    format.setFont(*font);
    // Text with no brush of its own starts the colour dialog at black.
    const QColor colour = current.foreground().style() == Qt::NoBrush ? QColor(Qt::black) : current.foreground().color();
    // Cancelling the colour dialog still applies the chosen font.
    if (const std::optional<QColor> chosen = m_dialogs.color(colour))
        format.setForeground(*chosen);
    // The merge changes only the properties set here and leaves the rest of the current format
    // alone.
    m_editor->mergeCurrentCharFormat(format);
}

ReportDocument TFrmCartas::letters()
{
    auto patients = std::make_shared<QueryRows>(m_dados.SqlCartas());
    // The report works on a copy, so later editing does not change a document that has already
    // been built.
    std::shared_ptr<const QTextDocument> text(m_editor->document()->clone());
    return ReportDocument::paged(letterReport(ClinicData::load(m_dados.runner()), patients.get(), std::move(text)), patients);
}

void TFrmCartas::visualizar()
{
    select(SelectionOrder::ByName);
    outputs.preview(letters());
}

void TFrmCartas::imprimir()
{
    select(SelectionOrder::AsStored);
    outputs.print(letters());
}

} // namespace quelvara
