/*
 * Runs the treatments window over TblTratamentos and the service-line query SqlTratamentoServicos,
 * with m_treatments doing the work that spans rows: loading lines, adding, removing and marking
 * them done, and deleting a treatment. A FieldBinding ties the boxes to the current treatment row,
 * and the widgets collected in the gated list go to an EditGate on the same table. Most actions
 * end in carrega, which reloads the lines, refreshes the bound boxes and then the line's
 * "Finalizado" label. Actions that change lines or open the instalment window first save a
 * treatment being edited, and stop when that save fails. The instalment window is built once and
 * reused.
 */
#include "finance/frm_tratamentos.h"

#include "data/dm_dados.h"
#include "domain/clock.h"
#include "domain/formats.h"
#include "finance/amounts.h"
#include "finance/frm_carnes.h"
#include "finance/lookup_edit.h"
#include "finance/lookups.h"
#include "finance/service_picker.h"
#include "finance/window_support.h"
#include "reports/line_printing.h"
#include "widgets/currency_edit.h"
#include "widgets/data_grid_model.h"
#include "widgets/dialog_service.h"
#include "widgets/field_binding.h"
#include "widgets/record_toolbar.h"
#include "widgets/window_parts.h"
#include "widgets/window_rules.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace quelvara::finance {

namespace {

// Shown when the line to remove or mark done can no longer be found.
const QString NotFound = QStringLiteral("não consegui encontrar o registro.  tente de novo.");

} // namespace

TFrmTratamentos::TFrmTratamentos(TDmDados &dados, DialogService &dialogs, QWidget *parent)
    : QDialog(parent)
    , m_dados(dados)
    , m_dialogs(dialogs)
    , m_treatments(dados)
    , m_binding(new FieldBinding(dados.TblTratamentos(), this))
{
    setObjectName(QStringLiteral("TFrmTratamentos"));
    setWindowTitle(QStringLiteral("Controle de Tratamentos"));
    // Collects, while the panels are built, the widgets handed to the EditGate below. The code box
    // and the worked-out amount boxes are never added.
    QList<QWidget *> gated;
    QWidget *data = dataPanel(gated);
    QGroupBox *search = searchBox();
    RecordToolbar *buttons = recordButtons(this, dados.TblTratamentos(), dialogs);
    QPushButton *payments = buttons->addButton(QStringLiteral("Controle de Pagamentos / Carnês"));
    payments->setObjectName(QStringLiteral("BtCarnes"));
    connect(payments, &QPushButton::clicked, this, &TFrmTratamentos::controleDePagamentos);

    layOutRecordWindow(this, data, search, buttons, SearchColumn::Narrow);
    new EditGate(dados.TblTratamentos(), gated, this);
    resize(1050, 680);
    noButtonOnEnter(this);

    // One instalment window, a child of this one, is reused by controleDePagamentos and, through
    // it, by execOnPatient.
    m_carnes = new TFrmCarnes(dados, dialogs, this);
}

// The treatment's fields, then "Sobre o tratamento", "Finalizado" and "Serviços".
QWidget *TFrmTratamentos::dataPanel(QList<QWidget *> &gated)
{
    auto *data = new QWidget(this);
    QLineEdit *code = codeBox(data, *m_binding, 100);
    auto *patient = new LookupEdit(
        [this](const QString &prefix) {
            // Lists the patients matching the typed prefix within the scope
            // PatientScope::forSession gives for the session. The second function turns a chosen
            // code back into the name shown.
            return patientsStartingWith(m_dados, prefix, PatientScope::forSession(m_dados.session(), false));
        },
        [this](qlonglong c) { return patientName(m_dados, c); }, data);
    patient->setObjectName(QStringLiteral("EdPaciente"));
    bindLookup(*m_binding, patient, QStringLiteral("Paciente"));
    m_specialist = new QComboBox(data);
    m_specialist->setObjectName(QStringLiteral("CbEspecialista"));
    // The combo holds no entries yet: showEvent fills them on every showing.
    bindCode(*m_binding, m_specialist, QStringLiteral("Especialista"));
    QLineEdit *name = fieldEdit(data, *m_binding, QStringLiteral("Tratamento"), 200);
    gated << patient << m_specialist << name;
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Código"), code);
    form->addRow(QStringLiteral("Paciente"), patient);
    form->addRow(QStringLiteral("Especialista"), m_specialist);
    form->addRow(QStringLiteral("Tratamento"), name);

    QGroupBox *about = aboutBox(data, gated);
    auto *finished = new QCheckBox(QStringLiteral("Finalizado"), data);
    finished->setObjectName(QStringLiteral("CkFinalizado"));
    m_binding->bind(finished, QStringLiteral("Finalizado"));
    gated << finished;

    auto *dataLayout = new QVBoxLayout(data);
    dataLayout->setContentsMargins(0, 0, 0, 0);
    dataLayout->addLayout(form);
    dataLayout->addWidget(about);
    dataLayout->addWidget(finished);
    dataLayout->addWidget(servicesBox(data), 1);
    return data;
}

// "Sobre o tratamento": the dates, and the amounts worked out from the service lines.
QGroupBox *TFrmTratamentos::aboutBox(QWidget *parent, QList<QWidget *> &gated)
{
    auto *about = new QGroupBox(QStringLiteral("Sobre o tratamento"), parent);
    auto *aboutLayout = new QGridLayout(about);
    // Each date box is also kept in m_dates, so checkTyped can check every date before a save.
    const auto dateBox = [&](const QString &field) {
        QLineEdit *box = dateFieldEdit(about, *m_binding, field);
        m_dates << box;
        gated << box;
        return box;
    };
    const auto amountBox = [&](const QString &field, bool readOnly) {
        auto *box = new CurrencyEdit(about);
        box->setObjectName(QStringLiteral("Ed") + field);
        box->setMaximumWidth(130);
        bindAmount(*m_binding, box, field);
        if (readOnly) {
            makeReadOnly(box); // worked out from the service lines: shown, never typed
        } else {
            gated << box;
        }
        return box;
    };
    aboutLayout->addWidget(new QLabel(QStringLiteral("Início"), about), 0, 0);
    aboutLayout->addWidget(new QLabel(QStringLiteral("Término"), about), 0, 1);
    aboutLayout->addWidget(dateBox(QStringLiteral("Inicio")), 1, 0);
    aboutLayout->addWidget(dateBox(QStringLiteral("Termino")), 1, 1);
    aboutLayout->addWidget(new QLabel(QStringLiteral("Valor"), about), 2, 0);
    aboutLayout->addWidget(new QLabel(QStringLiteral("Desconto"), about), 2, 1);
    aboutLayout->addWidget(new QLabel(QStringLiteral("Total"), about), 2, 2);
    aboutLayout->addWidget(amountBox(QStringLiteral("Valor"), true), 3, 0);
    // Kept so checkTyped can commit the discount box before the amount check.
    m_discount = amountBox(QStringLiteral("Desconto"), false);
    aboutLayout->addWidget(m_discount, 3, 1);
    aboutLayout->addWidget(amountBox(QStringLiteral("Total"), true), 3, 2);
    return about;
}

// "Serviços": the service picker, whether the current line is done, and its buttons.
QGroupBox *TFrmTratamentos::servicesBox(QWidget *parent)
{
    // The picker works on the treatment's lines. Choosing from its service list calls
    // chooseService, which puts the code into the code box.
    const ServicePicker picker = makeServicePicker(
        m_dados, m_dados.SqlTratamentoServicos(), QStringLiteral("Unidade"), QStringLiteral("Adicionar ao tratamento"),
        [this](qlonglong code) { chooseService(code); }, parent);
    QGroupBox *services = picker.group;
    m_serviceCode = picker.code;
    m_serviceList = picker.list;
    m_lines = picker.lines;
    connect(picker.add, &QToolButton::clicked, this, &TFrmTratamentos::adicionarServico);
    // The "Finalizado" label follows the line query itself. Moving to another line or reloading
    // the lines refreshes it even without carrega.
    connect(&m_dados.SqlTratamentoServicos(), &QueryObject::currentChanged, this, [this] { refreshLineLabel(); });
    connect(&m_dados.SqlTratamentoServicos(), &QueryObject::rowsReset, this, [this] { refreshLineLabel(); });
    m_lineDone = new QLabel(QStringLiteral("Não"), services);
    m_lineDone->setObjectName(QStringLiteral("LbFinalizado"));
    auto *remove = new QToolButton(services);
    remove->setObjectName(QStringLiteral("BtRemover"));
    remove->setText(QStringLiteral("-"));
    remove->setToolTip(QStringLiteral("Remover do Tratamento"));
    connect(remove, &QToolButton::clicked, this, &TFrmTratamentos::removerServico);
    QPushButton *done = namedButton(services, QStringLiteral("Finalizado"), QStringLiteral("BtFinalizado"));
    connect(done, &QPushButton::clicked, this, &TFrmTratamentos::finalizarServico);
    auto *lineRow = new QHBoxLayout;
    lineRow->addWidget(new QLabel(QStringLiteral("Finalizado:"), services));
    lineRow->addWidget(m_lineDone);
    lineRow->addStretch();
    lineRow->addWidget(remove);
    lineRow->addWidget(done);
    picker.layout->addLayout(lineRow, 3, 0, 1, 3);
    return services;
}

// "Pesquisa": by moving through the treatments, by code, by patient.
QGroupBox *TFrmTratamentos::searchBox()
{
    auto *search = new QGroupBox(QStringLiteral("Pesquisa"), this);
    auto *navigator = new RecordNavigator(
        m_dados.TblTratamentos(), m_dialogs, search,
        {RecordNavigator::Primeiro, RecordNavigator::Anterior, RecordNavigator::Proximo, RecordNavigator::Ultimo});
    // After every move, the new treatment's lines and boxes are reloaded.
    navigator->setAfterAction([this](RecordNavigator::Button) { carrega(); });
    auto *searchCode = new QLineEdit(search);
    searchCode->setObjectName(QStringLiteral("EdPesquisaCodigo"));
    // Accepts only non-negative whole numbers up to the largest 32-bit int.
    searchCode->setValidator(new QIntValidator(0, 2147483647, searchCode));
    connect(searchCode, &QLineEdit::textEdited, this, [this](const QString &text) {
        // An empty box moves nothing. A failed locate is not reported, and carrega runs either
        // way.
        if (!text.isEmpty())
            m_dados.TblTratamentos().locate(QStringLiteral("Codigo"), text.toLongLong());
        carrega();
    });
    auto *searchPatient = new LookupEdit(
        [this](const QString &prefix) {
            return patientsStartingWith(m_dados, prefix, PatientScope::forSession(m_dados.session(), false));
        },
        [this](qlonglong c) { return patientName(m_dados, c); }, search);
    searchPatient->setObjectName(QStringLiteral("EdPesquisaPaciente"));
    connect(searchPatient, &LookupEdit::chosen, this, [this](qlonglong chosen) {
        // A chosen code of 0 or less moves nothing and only reloads the current treatment.
        if (chosen > 0)
            showPatient(chosen);
        else
            carrega();
    });
    auto *searchLayout = new QFormLayout(search);
    searchLayout->addRow(navigator);
    searchLayout->addRow(QStringLiteral("Código"), searchCode);
    searchLayout->addRow(QStringLiteral("Paciente"), searchPatient);
    return search;
}

void TFrmTratamentos::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Refilled on every showing, before carrega puts the current row's Especialista into it, so
    // specialists added meanwhile are listed.
    fillCodes(m_specialist, specialists(m_dados), true);
    TableObject &treatments = m_dados.TblTratamentos();
    // The window moves to the first treatment only when it has no current row and no edit is open.
    // Otherwise it reopens on the treatment it left.
    if (!treatments.hasCurrentRow() && !treatments.isEditing())
        treatments.first();
    carrega();
}

void TFrmTratamentos::hideEvent(QHideEvent *event)
{
    TableObject &treatments = m_dados.TblTratamentos();
    // What was typed and not saved is saved on leaving, when it is sound.
    if (treatments.isEditing() && !(checkTyped() && treatments.post())) {
        tellFailure(treatments, m_dialogs);
        treatments.cancel();
    }
    QDialog::hideEvent(event);
}

bool TFrmTratamentos::checkTyped()
{
    // Committed first, so the amount check below reads what was typed in the discount box.
    m_discount->commit();
    // When there is a message, some date box holds a date that is not accepted: the message is
    // shown and nothing is saved.
    if (const auto message = invalidDateMessage(m_dates)) {
        m_dialogs.message(*message);
        return false;
    }
    if (!amountsAcceptable(m_dados.TblTratamentos(), {QStringLiteral("Desconto")})) {
        m_dialogs.message(invalidAmountMessage());
        return false;
    }
    return true;
}

// Returns true when nothing was being edited or the save went through. Callers stop on false, so
// lines are never changed and the instalment window never opens over unsaved typing.
bool TFrmTratamentos::saveIfEditing()
{
    TableObject &treatments = m_dados.TblTratamentos();
    if (!treatments.isEditing())
        return true;
    if (!checkTyped())
        return false;
    if (!treatments.post()) {
        tellFailure(treatments, m_dialogs);
        return false;
    }
    return true;
}

void TFrmTratamentos::carrega()
{
    // Lines are loaded first, because the label refreshed last reads the line query.
    m_treatments.load();
    m_binding->refresh();
    refreshLineLabel();
}

void TFrmTratamentos::refreshLineLabel()
{
    m_lineDone->setText(lineDoneText());
}

QString TFrmTratamentos::lineDoneText() const
{
    QueryObject &lines = m_dados.SqlTratamentoServicos();
    // Only a Realizado of 1 reads as done. A closed query, a position past the last line, or any
    // other value shows "Não".
    const bool done = lines.isOpen() && !lines.eof() && lines.value(QStringLiteral("Realizado")).toInt() == 1;
    return done ? QStringLiteral("Sim") : QStringLiteral("Não");
}

bool TFrmTratamentos::showTreatment(qlonglong code)
{
    TableObject &treatments = m_dados.TblTratamentos();
    // An open edit is dropped, not saved, before the move.
    if (treatments.isEditing())
        treatments.cancel();
    // Even when the code is not found the window reloads, and false is returned.
    const bool found = treatments.locate(QStringLiteral("Codigo"), code);
    carrega();
    return found;
}

bool TFrmTratamentos::showPatient(qlonglong patient)
{
    const bool found = m_dados.TblTratamentos().locate(QStringLiteral("Paciente"), patient);
    carrega();
    return found;
}

void TFrmTratamentos::execOnPatient(qlonglong patient, PatientOpening what)
{
    // A code of 0 or less is never searched and gets the same message as a patient without a
    // treatment.
    if (patient <= 0 || !showPatient(patient)) {
        m_dialogs.message(noTreatmentMessage());
        return;
    }
    // Booklets goes through controleDePagamentos, which opens the instalment window on the
    // treatment just found. Otherwise this window runs modally.
    if (what == PatientOpening::Booklets)
        controleDePagamentos();
    else
        exec();
}

QString TFrmTratamentos::noTreatmentMessage()
{
    return QStringLiteral("este paciente não possui tratamento cadastrado.");
}

void TFrmTratamentos::chooseService(qlonglong code)
{
    m_serviceList->setCode(code);
    // A code of 0 or less clears the code box.
    m_serviceCode->setText(code > 0 ? plainText(code) : QString());
}

bool TFrmTratamentos::chooseLine(qlonglong lineCode)
{
    // The label is refreshed even when the line is not found.
    const bool found = m_dados.SqlTratamentoServicos().locate(QStringLiteral("Cod"), lineCode);
    refreshLineLabel();
    return found;
}

qlonglong TFrmTratamentos::currentLine() const
{
    QueryObject &lines = m_dados.SqlTratamentoServicos();
    // 0 means there is no line: the query is closed or past its last row.
    return lines.isOpen() && !lines.eof() ? lines.value(QStringLiteral("Cod")).toLongLong() : 0;
}

void TFrmTratamentos::novo()
{
    TableObject &treatments = m_dados.TblTratamentos();
    // The current treatment is saved first. A failed save or append stops here with nothing
    // changed.
    if (!saveIfEditing() || !treatments.append())
        return;
    // A new treatment starts as not finished.
    treatments.setValue(QStringLiteral("Finalizado"), 0);
    m_treatments.openLines(); // a new treatment has no lines
    m_binding->refresh();
    refreshLineLabel();
    // Found by the object name given to the patient lookup when the panel was built.
    if (auto *patient = findChild<QWidget *>(QStringLiteral("EdPaciente")))
        patient->setFocus();
}

void TFrmTratamentos::salvar()
{
    TableObject &treatments = m_dados.TblTratamentos();
    if (treatments.isEditing()) {
        // A rejected date or amount returns without reloading, so the edit stays open for
        // correction.
        if (!checkTyped())
            return;
        saveWithNotice(treatments, m_dialogs);
    }
    // Also runs when nothing was being edited, which just reloads.
    carrega();
}

void TFrmTratamentos::editar()
{
    m_dados.TblTratamentos().edit();
}

void TFrmTratamentos::cancelar()
{
    // Reloads so the boxes show the saved values again.
    m_dados.TblTratamentos().cancel();
    carrega();
}

void TFrmTratamentos::excluir()
{
    TableObject &treatments = m_dados.TblTratamentos();
    // With no current row, or a new treatment not yet saved, Excluir only cancels and reloads,
    // without asking.
    if (!treatments.hasCurrentRow() || treatments.state() == TableObject::State::Insert) {
        treatments.cancel();
        carrega();
        return;
    }
    // The user is told the treatment's instalments go with it before being asked. The deletion
    // itself goes through m_treatments.
    m_dialogs.message(QStringLiteral("excluindo um tratamento todas as parcelas do mesmo também serão apagadas!"));
    if (m_dialogs.question(QStringLiteral("posso excluir este registro?"), DefaultAnswer::No)) {
        if (!m_treatments.deleteTreatment()) {
            tellFailure(treatments, m_dialogs);
            m_dialogs.message(QStringLiteral("erro ao excluir o tratamento"));
        }
    }
    carrega();
}

void TFrmTratamentos::imprimir()
{
    TableObject &treatments = m_dados.TblTratamentos();
    // Nothing is printed for a missing or unsaved treatment.
    if (!treatments.hasCurrentRow() || treatments.state() == TableObject::State::Insert)
        return;
    // The preview is built from the clinic's data and m_treatments.printData().
    m_outputs.preview(treatmentReport(clinicData(m_dados), m_treatments.printData()), this);
    carrega();
}

void TFrmTratamentos::atualizar()
{
    m_dados.TblTratamentos().refresh();
    carrega();
}

void TFrmTratamentos::adicionarServico()
{
    if (!saveIfEditing())
        return;
    TableObject &treatments = m_dados.TblTratamentos();
    const qlonglong service = m_serviceList->code();
    // Besides a current treatment and a positive code, the service must be found by serviceByCode.
    if (!treatments.hasCurrentRow() || service <= 0 || !serviceByCode(m_dados, service))
        return; // no treatment or no service chosen: nothing is added
    if (!m_dialogs.question(QStringLiteral("posso incluir este serviço?"), DefaultAnswer::Yes))
        return;
    const auto typed = m_dialogs.input(QStringLiteral("informe a quantidade"), QStringLiteral("informe a quantidade"), QString());
    // A cancelled prompt, or text that is not a whole number from 1 to MaximumTreatmentQuantity,
    // gives no quantity and the same insert error as a failed addService. Example: "0" or "abc" is
    // refused, while "3" is passed on as 3.
    const auto quantity = typed ? wholeNumberFromPrompt(*typed, 1, MaximumTreatmentQuantity) : std::nullopt;
    if (!quantity || !m_treatments.addService(service, *quantity))
        m_dialogs.message(QStringLiteral("encontrei um erro ao inserir.  tente de novo"));
    carrega();
}

void TFrmTratamentos::removerServico()
{
    if (!saveIfEditing())
        return;
    // Read before the question. With no line it is 0.
    const qlonglong line = currentLine();
    if (m_dialogs.question(QStringLiteral("posso excluir este serviço?"), DefaultAnswer::No)) {
        // Only NotFound gets a message. Other results end quietly.
        if (m_treatments.removeLine(line) == Treatments::LineResult::NotFound)
            m_dialogs.message(NotFound);
    }
    carrega();
}

void TFrmTratamentos::finalizarServico()
{
    const qlonglong line = currentLine();
    if (!m_dialogs.question(QStringLiteral("posso concluir este serviço?"), DefaultAnswer::Yes)) {
        // On no, only the label is refreshed so it matches the current line.
        refreshLineLabel();
        return;
    }
    const Treatments::LineResult result = m_treatments.markDone(line);
    if (result == Treatments::LineResult::NotFound) {
        m_dialogs.message(NotFound);
    } else if (result == Treatments::LineResult::Done && m_dialogs.question(QStringLiteral("posso imprimir o comprovante?"), DefaultAnswer::Yes)) {
        const QStringList voucher =
            procedureVoucher(clinicData(m_dados).nome, patientName(m_dados, m_treatments.patientCode()), m_dados.clock().now());
        const ReportLayout layout = lineprinting::linesReport(voucher, {QStringLiteral("Comprovante de procedimento")});
        // Printed on the default printer. A second copy is printed only on a second yes.
        m_outputs.printOnDefault(layout, this);
        if (m_dialogs.question(QStringLiteral("posso imprimir a segunda via?"), DefaultAnswer::Yes))
            m_outputs.printOnDefault(layout, this);
    }
    carrega();
}

void TFrmTratamentos::controleDePagamentos()
{
    if (!saveIfEditing())
        return;
    TableObject &treatments = m_dados.TblTratamentos();
    // With a current treatment, the instalment window opens on it. Otherwise it opens as it
    // stands.
    if (treatments.hasCurrentRow())
        m_carnes->chooseTreatment(treatments.key());
    m_carnes->exec();
    // Reloaded after the instalment window closes.
    carrega();
}

} // namespace quelvara::finance
