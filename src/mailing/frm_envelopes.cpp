/*
 * Builds the envelope mail-merge window: the inherited patient filter, two millimetre boxes for
 * the envelope's width and height, and buttons for campaign, preview and print. Preview and print
 * both check the sizes first, then run the selection and render one envelope page per row of
 * SqlCartas. Preview orders the patients by name; print keeps the stored order.
 */
#include "mailing/frm_envelopes.h"

#include "data/dm_dados.h"
#include "mailing/mailing_reports.h"
#include "reports/data_rows.h"
#include "widgets/dialog_service.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace quelvara {

namespace {

// This is the validator's upper bound in millimetres. The lower limit that matters, above 20, is
// checked only when envelopeSize reads the boxes.
constexpr int LargestEnvelopeMm = 1000;

QLineEdit *sizeBox(QWidget *parent, const QString &objectName, int initial)
{
    auto *box = new QLineEdit(QString::number(initial), parent);
    box->setObjectName(objectName);
    // The validator still lets intermediate text such as an empty box through, so envelopeSize
    // parses and checks the value again.
    box->setValidator(new QIntValidator(0, LargestEnvelopeMm, box));
    // The box is wide enough for five digits, plus 16 pixels for the frame and padding.
    box->setMaximumWidth(box->fontMetrics().horizontalAdvance(QStringLiteral("00000")) + 16);
    return box;
}

} // namespace

TFrmEnvelopes::TFrmEnvelopes(TDmDados &dados, DialogService &dialogs, QWidget *parent)
    : MailMergeWindow(dados, dialogs, SelectionBase::EveryPatient, envelopeColumns(), parent)
{
    setObjectName(QStringLiteral("TFrmEnvelopes"));
    setWindowTitle(QStringLiteral("Envelopes"));

    auto *envelope = new QGroupBox(QStringLiteral("Configurações do Envelope"), this);
    auto *sizes = new QHBoxLayout(envelope);
    // A C5 envelope (229 × 162 mm) to start with.
    sizes->addWidget(new QLabel(QStringLiteral("Largura do Envelope"), envelope));
    m_largura = sizeBox(envelope, QStringLiteral("EdLargura"), 229);
    sizes->addWidget(m_largura);
    sizes->addWidget(new QLabel(QStringLiteral("mm"), envelope));
    sizes->addSpacing(24);
    sizes->addWidget(new QLabel(QStringLiteral("Altura do Envelope"), envelope));
    m_altura = sizeBox(envelope, QStringLiteral("EdAltura"), 162);
    sizes->addWidget(m_altura);
    sizes->addWidget(new QLabel(QStringLiteral("mm"), envelope));
    sizes->addStretch();

    auto *buttons = new QHBoxLayout;
    QPushButton *campanha = newButton(QStringLiteral("Criar campanha"), QStringLiteral("BtCriarCampanha"));
    QPushButton *visualizar = newButton(QStringLiteral("Visualizar"), QStringLiteral("BtVisualizar"));
    QPushButton *imprimir = newButton(QStringLiteral("Imprimir"), QStringLiteral("BtImprimir"));
    for (QPushButton *b : {campanha, visualizar, imprimir})
        buttons->addWidget(b);
    buttons->addStretch();
    connect(campanha, &QPushButton::clicked, this, &TFrmEnvelopes::createCampaign);
    connect(visualizar, &QPushButton::clicked, this, &TFrmEnvelopes::visualizar);
    connect(imprimir, &QPushButton::clicked, this, &TFrmEnvelopes::imprimir);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(filterBox());
    layout->addWidget(envelope);
    layout->addStretch();
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize); // a fixed border
}

std::optional<QSize> TFrmEnvelopes::envelopeSize()
{
    bool wide = false;
    bool high = false;
    // toInt fails on empty or non-numeric text. Sizes of 20 mm or less are also refused: 229 × 162
    // passes, while 229 × 15 brings up the message and gives no size.
    const int width = m_largura->text().trimmed().toInt(&wide);
    const int height = m_altura->text().trimmed().toInt(&high);
    if (wide && high && width > 20 && height > 20)
        return QSize(width, height);
    m_dialogs.message(QStringLiteral("informe a largura e a altura do envelope em milímetros (números inteiros)"));
    return std::nullopt;
}

ReportDocument TFrmEnvelopes::envelopes(const QSize &size)
{
    // The rows are shared with the document, which keeps them alive after this call returns for as
    // long as the paged report needs them.
    auto patients = std::make_shared<QueryRows>(m_dados.SqlCartas());
    return ReportDocument::paged(
        envelopeReport(ClinicData::load(m_dados.runner()), patients.get(), size.width(), size.height()), patients);
}

void TFrmEnvelopes::visualizar()
{
    const std::optional<QSize> size = envelopeSize();
    if (!size)
        return;
    // The size is checked before select, so an invalid size leaves the current selection
    // untouched.
    select(SelectionOrder::ByName);
    outputs.preview(envelopes(*size));
}

void TFrmEnvelopes::imprimir()
{
    const std::optional<QSize> size = envelopeSize();
    if (!size)
        return;
    // Printing keeps the stored order, unlike the preview, which sorts by name.
    select(SelectionOrder::AsStored);
    outputs.print(envelopes(*size));
}

} // namespace quelvara
