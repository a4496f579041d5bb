/*
 * Shows three tables on tabs: TblConfig, TblConfiguracoes and TblImpresso, each through its own
 * FieldBinding. Showing the dialog refreshes each table, puts its row in edit and reloads the
 * boxes. Hiding it checks the width and then posts the three rows, cancelling any row whose post
 * fails. The stationery width goes through checkStationeryWidth each time its box loses focus
 * while the dialog is visible, and once more on hide. The single attendance radio button has a
 * custom reader, and it writes SimpleAttendance only when a click leaves it checked.
 */
#include "system/frm_config_administrativa.h"

#include "data/dm_dados.h"
#include "system/frm_duvidas.h"
#include "widgets/dialog_service.h"
#include "widgets/field_binding.h"

#include <QCheckBox>
#include <QEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QStyle>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace quelvara {

// Only widths strictly between 0 and 148 are raised: 100 gives {148, message}, while 0, 148, 210
// and negative widths come back unchanged with an empty message, which callers read as "nothing to
// do".
StationeryWidth checkStationeryWidth(double width)
{
    if (width > 0 && width < 148)
        return {148, QStringLiteral("largura mínima da folha precisa ser 148mm")};
    return {width, {}};
}

TFrmConfigAdministrativa::TFrmConfigAdministrativa(TDmDados &dados, DialogService &dialogs, QWidget *parent)
    : QDialog(parent)
    , m_dados(dados)
    , m_dialogs(dialogs)
    , m_config(new FieldBinding(dados.TblConfig(), this))
    , m_settings(new FieldBinding(dados.TblConfiguracoes(), this))
    , m_stationery(new FieldBinding(dados.TblImpresso(), this))
    , m_tabs(new QTabWidget(this))
{
    setObjectName(QStringLiteral("TFrmConfigAdministrativa"));
    setWindowTitle(QStringLiteral("Configurações Administrativas"));

    // Each box is named "Ed" plus its field, so edit() can find it later. With decimals the
    // validator takes up to six digits, then an optional comma and up to four more (for example
    // "210,5"). Without decimals it takes integers from 0 to 99999.
    const auto numberBox = [this](QWidget *page, FieldBinding *binding, const QString &field, bool decimals) {
        auto *box = new QLineEdit(page);
        box->setObjectName(QStringLiteral("Ed") + field);
        box->setMaximumWidth(90);
        if (decimals)
            box->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,6}(,\\d{0,4})?")), box));
        else
            box->setValidator(new QIntValidator(0, 99999, box));
        binding->bind(box, field);
        return box;
    };
    // Builds a tab page from a sentence with a number box in the middle. The box is always bound
    // to m_config (TblConfig) and never takes decimals. The lambda captures numberBox by
    // reference, so it must only be called inside this constructor.
    const auto sentence = [&](const QString &before, const QString &field, const QString &after) {
        auto *page = new QWidget(m_tabs);
        auto *line = new QHBoxLayout;
        line->addWidget(new QLabel(before, page));
        line->addWidget(numberBox(page, m_config, field, false));
        line->addWidget(new QLabel(after, page));
        line->addStretch();
        auto *note = new QLabel(QStringLiteral("Se habilitado o gerenciamento automático"), page);
        QFont italic = note->font();
        italic.setItalic(true);
        note->setFont(italic);
        auto *layout = new QVBoxLayout(page);
        layout->addLayout(line);
        layout->addWidget(note);
        layout->addStretch();
        return page;
    };

    // "Gerenciamento Automático"
    auto *management = new QWidget(m_tabs);
    // Bound to ManipulaInativos of TblConfiguracoes, so ticking it writes into that row, which
    // showEvent has put in edit.
    m_management = new QCheckBox(QStringLiteral("Permitir que o Quelvara Pro gerencie os pacientes inativos"), management);
    m_management->setObjectName(QStringLiteral("CkManipulaInativos"));
    m_settings->bind(m_management, QStringLiteral("ManipulaInativos"));
    auto *secondLine = new QLabel(QStringLiteral("e os pacientes com pendências"), management);
    // The label is indented by the indicator width plus the label spacing, so its text lines up
    // under the checkbox's own text and reads as the second line of that caption.
    secondLine->setIndent(style()->pixelMetric(QStyle::PM_IndicatorWidth) +
                          style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing));
    secondLine->setBuddy(m_management);
    auto *managementLayout = new QVBoxLayout(management);
    managementLayout->setSpacing(0);
    managementLayout->addWidget(m_management);
    managementLayout->addWidget(secondLine);
    managementLayout->addStretch();
    m_tabs->addTab(management, QStringLiteral("Gerenciamento Automático"));

    // "Pacientes Inativos", "Pacientes com Pendências"
    m_tabs->addTab(sentence(QStringLiteral("Considerar o paciente como inativo após"), QStringLiteral("Inativos"),
                            QStringLiteral("dias sem agendar consulta.")),
                   QStringLiteral("Pacientes Inativos"));
    m_tabs->addTab(sentence(QStringLiteral("Considerar o paciente com pendências após"), QStringLiteral("Pendentes"),
                            QStringLiteral("dias de atraso em seu pagamento.")),
                   QStringLiteral("Pacientes com Pendências"));

    // "Impresso Próprio"
    auto *stationery = new QWidget(m_tabs);
    auto *form = new QFormLayout(stationery);
    const QList<QPair<QString, QString>> sizes{{QStringLiteral("Largura Folha em MM"), QStringLiteral("Largura")},
                                               {QStringLiteral("Altura da Folha em MM"), QStringLiteral("Altura")},
                                               {QStringLiteral("Margem Superior em MM"), QStringLiteral("MargemSuperior")},
                                               {QStringLiteral("Margem Inferior em MM"), QStringLiteral("MargemInferior")},
                                               {QStringLiteral("Margem Direita em MM"), QStringLiteral("MargemDireita")},
                                               {QStringLiteral("Margem Esquerda em MM"), QStringLiteral("MargemEsquerda")}};
    // Six decimal boxes, all bound to TblImpresso, in the order of the list.
    for (const auto &[caption, field] : sizes)
        form->addRow(new QLabel(caption, stationery), numberBox(stationery, m_stationery, field, true));
    // numberBox does not return the box to this loop, so the width box is found again by its name
    // "EdLargura". The event filter then catches it losing focus.
    m_width = edit(QStringLiteral("Largura"));
    m_width->installEventFilter(this);
    m_tabs->addTab(stationery, QStringLiteral("Impresso Próprio"));

    // "Presença em Consultas"
    auto *attendance = new QWidget(m_tabs);
    auto *validation = new QGroupBox(QStringLiteral("Escolha como o sistema validará Consultas/Sessões"), attendance);
    auto *ways = new QGroupBox(QStringLiteral("Formas de presença"), validation);
    m_simple = new QRadioButton(QStringLiteral("Presença Simples"), ways);
    m_simple->setObjectName(QStringLiteral("RbPresencaSimples"));
    // bindCustom hands back a writer for the field. It is copied into the click handler below, so
    // the stored value changes only through that handler.
    const auto writeAttendance = m_settings->bindCustom(m_simple, QStringLiteral("AcaoPaciente"), [this](const QVariant &value) {
        // A single option: let it show unticked when another (or no) way is stored.
        m_simple->setAutoExclusive(false);
        m_simple->setChecked(value.toString() == QLatin1String(SimpleAttendance));
        m_simple->setAutoExclusive(true);
    });
    // Only a click that leaves the button checked writes; a click on an already checked radio
    // writes the same value again.
    connect(m_simple, &QRadioButton::clicked, this, [writeAttendance](bool checked) {
        if (checked)
            writeAttendance(QString::fromLatin1(SimpleAttendance));
    });
    auto *waysLayout = new QVBoxLayout(ways);
    waysLayout->addWidget(m_simple);
    m_help = new QToolButton(validation);
    m_help->setObjectName(QStringLiteral("BtDuvidas"));
    m_help->setIcon(style()->standardIcon(QStyle::SP_MessageBoxQuestion));
    m_help->setIconSize(QSize(32, 32));
    m_help->setAutoRaise(true);
    m_help->setToolTip(QStringLiteral("presença em consultas."));
    auto *validationLayout = new QHBoxLayout(validation);
    validationLayout->addWidget(ways, 1);
    validationLayout->addWidget(m_help, 0, Qt::AlignTop);
    auto *attendanceLayout = new QVBoxLayout(attendance);
    attendanceLayout->addWidget(validation);
    attendanceLayout->addStretch();
    m_tabs->addTab(attendance, QStringLiteral("Presença em Consultas"));

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_tabs);
    resize(900, 300);

    connect(m_help, &QToolButton::clicked, this, &TFrmConfigAdministrativa::duvidas);
}

// Returns nullptr when no box carries the name "Ed" plus field.
QLineEdit *TFrmConfigAdministrativa::edit(const QString &field) const
{
    return findChild<QLineEdit *>(QStringLiteral("Ed") + field);
}

// Each table is refreshed before edit(), so the row put in edit holds the stored values. The
// binding is refreshed last, so the boxes show that row.
void TFrmConfigAdministrativa::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    for (auto [table, binding] : {std::pair{&m_dados.TblConfig(), m_config}, std::pair{&m_dados.TblConfiguracoes(), m_settings},
                                  std::pair{&m_dados.TblImpresso(), m_stationery}}) {
        table->refresh();
        table->edit();
        binding->refresh();
    }
}

void TFrmConfigAdministrativa::hideEvent(QHideEvent *event)
{
    // The width must be corrected before the posts that follow; otherwise a width such as 100
    // would be saved. The rows are posted in the order TblConfig, TblConfiguracoes, TblImpresso,
    // and a failed post is cancelled, which throws away that tab's edits silently.
    larguraSaida(); // closing leaves the width box too
    // The three rows are saved, in this order; a failure is let go (and the row given back).
    for (TableObject *table : {&m_dados.TblConfig(), &m_dados.TblConfiguracoes(), &m_dados.TblImpresso()})
        if (!table->post())
            table->cancel();
    QDialog::hideEvent(event);
}

bool TFrmConfigAdministrativa::eventFilter(QObject *watched, QEvent *event)
{
    // The check runs only while the dialog is visible; when it is closing, hideEvent makes its own
    // call. The event is still passed on to QDialog.
    if (watched == m_width && event->type() == QEvent::FocusOut && isVisible())
        larguraSaida();
    return QDialog::eventFilter(watched, event);
}

// Reads the width from the row, not from the box text; the binding keeps the row up to date. For
// 120 the row is set to 148 and the message is shown; for 0 or 200 nothing happens.
void TFrmConfigAdministrativa::larguraSaida()
{
    TableObject &stationery = m_dados.TblImpresso();
    const StationeryWidth checked = checkStationeryWidth(stationery.value(QStringLiteral("Largura")).toDouble());
    if (checked.message.isEmpty())
        return;
    // Set before the message box takes the focus (which leaves the box again).
    if (stationery.edit())
        stationery.setValue(QStringLiteral("Largura"), checked.width);
    // Shown after the value is written: the message box takes the focus, which fires another
    // FocusOut, and that second check then finds 148 and returns at once.
    m_dialogs.message(checked.message);
}

// A modal help window whose title matches the tooltip of the help button.
void TFrmConfigAdministrativa::duvidas()
{
    TFrmDuvidas help(
        QStringLiteral("presença em consultas."),
        QStringLiteral(
            "presença simples: seleciona-se o dia que deseja marcar a presença. ao clicar em ok, a presença é dada.\n\n"),
        this);
    help.exec();
}

} // namespace quelvara
