/*
 * Holds two report windows, the period financial report and the commissions report, and
 * printAtOnce. Each window turns its date boxes and optional filters into a PeriodChoice.
 * PeriodReports builds a ReportDocument from it, and the document is either previewed through
 * m_outputs or sent to printNow. The lists are refilled on every show. The analytic period report
 * and the commissions report read their rows from the server a page at a time, with totals also
 * supplied by the server.
 */
#include "finance/frm_periodo.h"

#include "data/dm_dados.h"
#include "domain/formats.h"
#include "finance/lookup_edit.h"
#include "finance/lookups.h"
#include "finance/money_reports.h"
#include "finance/window_support.h"
#include "reports/memory_rows.h"
#include "reports/report.h"
#include "reports/report_output.h"
#include "widgets/dialog_service.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace quelvara::finance {

namespace {

// Creates a date box masked as two digits, two digits and four digits, separated by slashes.
QLineEdit *dateBox(QWidget *parent, const QString &name)
{
    auto *box = new QLineEdit(parent);
    box->setObjectName(name);
    box->setInputMask(QStringLiteral("99/99/9999"));
    return box;
}

// A date box's date: blank (only the mask) gives an invalid date and ok; a text that is no date
// gives ok = false.
QDate boxDate(const QLineEdit *box, bool &ok)
{
    if (QString(box->text()).remove(u'/').trimmed().isEmpty())
        return {};
    const QDate date = dateFromText(box->text().trimmed());
    // ok is only ever cleared, so one flag can be passed for both boxes and stays false if either
    // holds text that is not a date.
    ok = ok && date.isValid();
    return date;
}

LookupEdit *patientBox(TDmDados &dados, QWidget *parent)
{
    // Patients are looked up by prefix, limited by the scope derived from the session. Both
    // lambdas capture dados by reference, so dados must outlive the box.
    auto *box = new LookupEdit(
        [&dados](const QString &prefix) {
            return patientsStartingWith(dados, prefix, PatientScope::forSession(dados.session(), false));
        },
        [&dados](qlonglong code) { return patientName(dados, code); }, parent);
    box->setObjectName(QStringLiteral("EdPaciente"));
    return box;
}

QPushButton *button(QWidget *parent, const QString &caption, const QString &name)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(name);
    return b;
}

// A list with its small "X" that empties it.
QHBoxLayout *withClear(QWidget *parent, QWidget *box, std::function<void()> clear, const QString &name)
{
    auto *row = new QHBoxLayout;
    row->addWidget(box, 1);
    auto *x = button(parent, QStringLiteral("X"), name);
    x->setMaximumWidth(28);
    // parent is the context object of the connection, so the lambda is dropped along with parent.
    QObject::connect(x, &QPushButton::clicked, parent, std::move(clear));
    row->addWidget(x);
    return row;
}

} // namespace

void printAtOnce(const ReportDocument &document, QWidget *)
{
    // Prints straight to a high-resolution QPrinter set up from the document by configurePrinter,
    // with no preview step.
    QPrinter printer(QPrinter::HighResolution);
    configurePrinter(printer, document);
    print(document, printer);
}

// Period report ---------------------------------------------------------------------------

TFrmFinanceiroPeriodo::TFrmFinanceiroPeriodo(TDmDados &dados, DialogService &dialogs, QWidget *parent)
    : QDialog(parent)
    , m_dados(dados)
    , m_dialogs(dialogs)
{
    setObjectName(QStringLiteral("TFrmFinanceiroPeriodo"));
    setWindowTitle(QStringLiteral("Impressão do Financeiro"));
    m_from = dateBox(this, QStringLiteral("EdDataInicial"));
    m_to = dateBox(this, QStringLiteral("EdDataFinal"));
    m_register = new QComboBox(this);
    m_register->setObjectName(QStringLiteral("CbCaixa"));
    m_paymentForm = new QComboBox(this);
    m_paymentForm->setObjectName(QStringLiteral("CbFormaPagamento"));
    // The blank first entry means "any form"; the form is passed on as the displayed text.
    m_paymentForm->addItems(
        {QString(), QStringLiteral("Cartão de Crédito"), QStringLiteral("Cheque"), QStringLiteral("Dinheiro")});
    m_specialist = new QComboBox(this);
    m_specialist->setObjectName(QStringLiteral("CbEspecialista"));
    m_patient = patientBox(dados, this);
    m_direction = new QComboBox(this);
    m_direction->setObjectName(QStringLiteral("CbMovimentacao"));
    // The item data goes into choice.direction: -1 for "Todas", 1 for "Entrada", 0 for "Saída".
    m_direction->addItem(QStringLiteral("Todas"), -1);
    m_direction->addItem(QStringLiteral("Entrada"), 1);
    m_direction->addItem(QStringLiteral("Saída"), 0);
    m_analytic = new QRadioButton(QStringLiteral("Analítico"), this);
    m_analytic->setObjectName(QStringLiteral("RbAnalitico"));
    m_analytic->setChecked(true);
    m_synthetic = new QRadioButton(QStringLiteral("Sintético"), this);
    m_synthetic->setObjectName(QStringLiteral("RbSintetico"));
    auto *kinds = new QHBoxLayout;
    kinds->addWidget(m_analytic);
    kinds->addWidget(m_synthetic);
    kinds->addStretch();
    auto *show = button(this, QStringLiteral("Visualizar"), QStringLiteral("BtVisualizar"));
    connect(show, &QPushButton::clicked, this, &TFrmFinanceiroPeriodo::visualizar);
    auto *print = button(this, QStringLiteral("Imprimir"), QStringLiteral("BtImprimir"));
    connect(print, &QPushButton::clicked, this, &TFrmFinanceiroPeriodo::imprimir);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(show);
    buttons->addWidget(print);

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Data inicial"), m_from);
    form->addRow(QStringLiteral("Data final"), m_to);
    form->addRow(QStringLiteral("Caixa"), m_register);
    form->addRow(QStringLiteral("Forma Pagamento"), m_paymentForm);
    form->addRow(QStringLiteral("Especialista"), m_specialist);
    form->addRow(QStringLiteral("Paciente"), m_patient);
    form->addRow(QStringLiteral("Movimentação"), m_direction);
    form->addRow(QString(), kinds);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    resize(480, 330);
    noButtonOnEnter(this);
}

void TFrmFinanceiroPeriodo::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    m_register->clear();
    // The register list is filled with false as the last argument, and its first entry is selected
    // whenever there is one. The specialist list below is filled with true.
    fillCodes(m_register, registers(m_dados), false);
    m_register->setCurrentIndex(m_register->count() > 0 ? 0 : -1);
    m_specialist->clear();
    fillCodes(m_specialist, specialists(m_dados), true);
}

void TFrmFinanceiroPeriodo::visualizar()
{
    run(true);
}

void TFrmFinanceiroPeriodo::imprimir()
{
    run(false);
}

void TFrmFinanceiroPeriodo::run(bool preview)
{
    const QString failure = QStringLiteral("não consigo filtrar com estas datas.  reveja o período");
    bool ok = true;
    PeriodChoice choice;
    choice.from = boxDate(m_from, ok);
    choice.to = boxDate(m_to, ok);
    // Both dates are required here: a blank box gives an invalid date with ok still true, and it
    // is refused just like a bad text.
    if (!ok || !choice.from.isValid() || !choice.to.isValid()) {
        m_dialogs.message(failure);
        return;
    }
    // An empty list has no current data, which converts to 0.
    choice.cashRegister = m_register->currentData().toLongLong();
    choice.paymentForm = m_paymentForm->currentText();
    choice.specialist = m_specialist->currentData().toLongLong();
    choice.patient = m_patient->code();
    choice.direction = m_direction->currentData().toInt();
    const PeriodReports reports(m_dados);
    const ClinicData clinic = clinicData(m_dados);
    std::optional<ReportDocument> document;
    if (m_analytic->isChecked()) {
        // The entries are printed as the server sends them, a page at a time; the totals at the
        // end are the server's sums.
        const auto rows = reports.analyticRows(choice, m_dados.session());
        const auto totals = reports.analyticTotals(choice, m_dados.session());
        // The rows and the totals are both needed; if either query fails, nothing is shown except
        // the failure message.
        if (rows && totals)
            document = ReportDocument::paged(movementReport(clinic, rows.get(), *totals), rows);
    } else if (const auto lines = reports.synthetic(choice, m_dados.session())) {
        document = syntheticReport(clinic, *lines);
    }
    // The same message covers bad dates and failed queries.
    if (!document) {
        m_dialogs.message(failure);
        return;
    }
    if (preview)
        m_outputs.preview(*document, this);
    else
        printNow(*document, this);
}

// Commissions ----------------------------------------------------------------------------

TFrmComissoes::TFrmComissoes(TDmDados &dados, DialogService &dialogs, QWidget *parent)
    : QDialog(parent)
    , m_dados(dados)
    , m_dialogs(dialogs)
{
    setObjectName(QStringLiteral("TFrmComissoes"));
    setWindowTitle(QStringLiteral("Impressão das Comissões"));
    m_from = dateBox(this, QStringLiteral("EdDataInicial"));
    m_to = dateBox(this, QStringLiteral("EdDataFinal"));
    m_specialist = new QComboBox(this);
    m_specialist->setObjectName(QStringLiteral("CbEspecialista"));
    m_patient = patientBox(dados, this);
    m_register = new QComboBox(this);
    m_register->setObjectName(QStringLiteral("CbCaixa"));
    auto *show = button(this, QStringLiteral("Visualizar"), QStringLiteral("BtVisualizar"));
    connect(show, &QPushButton::clicked, this, &TFrmComissoes::visualizar);
    auto *print = button(this, QStringLiteral("Imprimir"), QStringLiteral("BtImprimir"));
    connect(print, &QPushButton::clicked, this, &TFrmComissoes::imprimir);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(show);
    buttons->addWidget(print);
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Data inicial"), m_from);
    form->addRow(QStringLiteral("Data final"), m_to);
    // Each "X" button resets its field to "no choice": index 0 for the two lists and code 0 for
    // the patient.
    form->addRow(QStringLiteral("Especialista"),
                 withClear(
                     this, m_specialist, [this] { m_specialist->setCurrentIndex(0); }, QStringLiteral("BtLimparEspecialista")));
    form->addRow(QStringLiteral("Paciente"),
                 withClear(
                     this, m_patient, [this] { m_patient->setCode(0); }, QStringLiteral("BtLimparPaciente")));
    form->addRow(QStringLiteral("Caixa"),
                 withClear(
                     this, m_register, [this] { m_register->setCurrentIndex(0); }, QStringLiteral("BtLimparCaixa")));
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    resize(480, 260);
    noButtonOnEnter(this);
}

void TFrmComissoes::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    m_specialist->clear();
    fillCodes(m_specialist, specialists(m_dados), true);
    m_register->clear();
    // Unlike in the period report, the register list here is filled with true as the last
    // argument.
    fillCodes(m_register, registers(m_dados), true);
}

void TFrmComissoes::visualizar()
{
    run(true);
}

void TFrmComissoes::imprimir()
{
    run(false);
}

void TFrmComissoes::run(bool preview)
{
    bool ok = true;
    PeriodChoice choice;
    // Dates are optional here: blank boxes leave invalid dates with ok true and still reach
    // commissionsDocument. Only text that is no date skips the query.
    choice.from = boxDate(m_from, ok);
    choice.to = boxDate(m_to, ok);
    choice.specialist = m_specialist->currentData().toLongLong();
    choice.patient = m_patient->code();
    choice.cashRegister = m_register->currentData().toLongLong();
    // The entries are printed as the server sends them, a page at a time; the totals at the end
    // are summed by the server meanwhile.
    std::optional<ReportDocument> document;
    if (ok)
        document = PeriodReports(m_dados).commissionsDocument(clinicData(m_dados), choice);
    // On failure, after the message, an empty report is still built: no rows and value-initialised
    // totals. The preview or print below then goes ahead with it.
    if (!document) {
        m_dialogs.message(QStringLiteral("não consegui realizar a operação.  tente novamente"));
        // The shared pointer handed to paged keeps the rows alive, because commissionsReport
        // receives only the raw pointer from rows.get().
        auto rows = std::make_shared<MemoryRows>(QStringList());
        document = ReportDocument::paged(commissionsReport(clinicData(m_dados), rows.get(), [] { return CommissionTotals{}; }), rows);
    }
    if (preview)
        m_outputs.preview(*document, this);
    else
        printNow(*document, this);
}

} // namespace quelvara::finance
