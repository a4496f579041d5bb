/*
 * Dialog that reads a patient card code, scanned or typed, and acts on the card's holder.
 * lerCodigo checks the code with TCodigoBarras and draws it in m_barcode. It then looks the holder
 * up through m_card, makes that patient current and runs the action set with setAction. m_found
 * holds the code of the patient made current, and 0 after any read that did not make one current;
 * showEvent also resets it.
 */
#include "patients/frm_ler_codigo_barras_paciente.h"

#include "patients/barcode_view.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace quelvara {

// m_action starts as TAcaoNula, so lerCodigo always has an action to call.
TFrmLerCodigoBarrasPaciente::TFrmLerCodigoBarrasPaciente(TDmDados &dados, QWidget *parent)
    : QDialog(parent)
    , m_dados(dados)
    , m_card(dados)
    , m_action(std::make_unique<TAcaoNula>())
{
    setObjectName(QStringLiteral("TFrmLerCodigoBarrasPaciente"));
    setWindowTitle(QStringLiteral("FrmLerCodigoBarrasPaciente"));

    auto *group = new QGroupBox(QStringLiteral("Ler Paciente"), this);
    auto *prompt = new QLabel(QStringLiteral("Coloque o código de barras no leitor ou digite abaixo:"), group);
    prompt->setWordWrap(true);
    m_code = new QLineEdit(group);
    m_code->setObjectName(QStringLiteral("EdCodigo"));
    m_code->setMaxLength(40);
    m_read = new QPushButton(QStringLiteral("Ler Código"), group);
    m_read->setObjectName(QStringLiteral("BtLerCodigo"));
    // Enter anywhere in the window reads the code (a barcode reader ends what it types with it).
    m_read->setDefault(true);
    connect(m_read, &QPushButton::clicked, this, &TFrmLerCodigoBarrasPaciente::lerCodigo);
    m_status = new QLabel(group);
    m_status->setObjectName(QStringLiteral("LbStatus"));
    m_message = new QLabel(group);
    m_message->setObjectName(QStringLiteral("LbMensagem"));
    m_message->setWordWrap(true);
    m_name = new QLabel(group);
    m_name->setObjectName(QStringLiteral("LbPaciente"));
    QFont bold = m_name->font();
    bold.setBold(true);
    m_name->setFont(bold);
    m_barcode = new BarcodeView(group);

    auto *row = new QHBoxLayout;
    row->addWidget(m_code, 1);
    row->addWidget(m_read);
    auto *layout = new QVBoxLayout(group);
    layout->addWidget(prompt);
    layout->addLayout(row);
    layout->addWidget(m_status);
    layout->addWidget(m_message);
    layout->addWidget(m_name);
    layout->addWidget(m_barcode, 0, Qt::AlignHCenter);
    auto *outer = new QVBoxLayout(this);
    outer->addWidget(group);
    setMinimumWidth(420);
}

void TFrmLerCodigoBarrasPaciente::setAction(std::unique_ptr<TAcao> action)
{
    // Passing a null action restores TAcaoNula instead of leaving m_action empty.
    m_action = action ? std::move(action) : std::make_unique<TAcaoNula>();
}

void TFrmLerCodigoBarrasPaciente::setStatus(bool read)
{
    m_status->setText(read ? QStringLiteral("código lido.") : QStringLiteral("código ainda não lido."));
    m_status->setStyleSheet(read ? QStringLiteral("color: blue;") : QStringLiteral("color: red;"));
}

// Every show starts from an empty, unread state, with focus in the code field ready for the
// reader.
void TFrmLerCodigoBarrasPaciente::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    setStatus(false);
    m_code->clear();
    m_message->clear();
    m_name->clear();
    m_barcode->setCode({});
    m_found = 0;
    m_code->setFocus();
}

void TFrmLerCodigoBarrasPaciente::lerCodigo()
{
    // Surrounding whitespace is dropped first. The holder lookup uses this text even when parse
    // rejects it, so a name can appear beside "código inválido".
    const QString text = m_code->text().trimmed();
    TCodigoBarras code(TCodigoBarras::CardPrefixLength, TCodigoBarras::CardBodyLength);
    const bool valid = code.parse(text);
    setStatus(valid);
    // The barcode view shows whatever fullCode gives, even for an invalid code.
    m_barcode->setCode(code.fullCode());
    const std::optional<PatientCard::Holder> holder = m_card.holder(text);
    m_name->setText(holder ? holder->name : QString());
    m_found = 0;
    if (!valid) {
        m_message->setText(QStringLiteral("código inválido. "));
        return;
    }
    if (!holder) {
        m_message->setText(QStringLiteral("nenhum paciente tem este código. "));
        return;
    }
    // m_found is set only if making the patient current succeeds. The action runs with the
    // holder's code in either case, and the text it fills in becomes the message.
    if (m_card.makeCurrent(holder->code))
        m_found = holder->code;
    QString message;
    m_action->executa(holder->code, message);
    m_message->setText(message);
}

} // namespace quelvara
