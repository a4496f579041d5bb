/*
 * Budget window: the form's boxes are bound to TblOrcamento through a FieldBinding, m_budget works
 * out amounts and handles the budget's lines, and a service picker over SqlOrcamento_itens adds
 * and changes those lines. Most actions follow one path: commit and check what was typed, post the
 * record if it is being edited, act through m_budget, then calcula recomputes and refreshes the
 * binding so the boxes show the result. Searching by patient, by code or with the navigator only
 * moves the current row and then recomputes. Approval can go on to create a treatment and a
 * contract, handed to the openers when they are set. Leaving the window saves pending typing when
 * it passes the checks and otherwise reports the failure and cancels.
 */
#include "finance/frm_orcamento.h"

#include "data/dm_dados.h"
#include "domain/clock.h"
#include "domain/formats.h"
#include "finance/amounts.h"
#include "finance/lookup_edit.h"
#include "finance/lookups.h"
#include "finance/service_picker.h"
#include "finance/window_support.h"
#include "widgets/currency_edit.h"
#include "widgets/data_grid_model.h"
#include "widgets/dialog_service.h"
#include "widgets/field_binding.h"
#include "widgets/record_toolbar.h"
#include "widgets/window_parts.h"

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

TFrmOrcamento::TFrmOrcamento(TDmDados &dados, DialogService &dialogs, QWidget *parent)
    : QDialog(parent)
    , m_dados(dados)
    , m_dialogs(dialogs)
    , m_budget(dados)
    , m_binding(new FieldBinding(dados.TblOrcamento(), this))
{
    setObjectName(QStringLiteral("TFrmOrcamento"));
    setWindowTitle(QStringLiteral("Orçamento"));
    // dataBox fills this list with the editable widgets, so it must run before the EditGate below
    // receives it.
    QList<QWidget *> gated;
    QGroupBox *data = dataBox(gated);
    QGroupBox *search = searchBox();
    RecordToolbar *buttons = recordButtons(this, dados.TblOrcamento(), dialogs);

    layOutRecordWindow(this, data, search, buttons, SearchColumn::Narrow);
    new EditGate(dados.TblOrcamento(), gated, this);
    resize(1050, 700);
    noButtonOnEnter(this);
}

// "Dados do orçamento": the budget's fields, then "Valores", "Serviços" and the approval.
QGroupBox *TFrmOrcamento::dataBox(QList<QWidget *> &gated)
{
    auto *data = new QGroupBox(QStringLiteral("Dados do orçamento"), this);
    QLineEdit *code = codeBox(data, *m_binding);
    // The first lambda lists patients whose names start with the typed prefix, limited by the
    // session's patient scope; the second turns a stored code back into a name.
    auto *patient = new LookupEdit(
        [this](const QString &prefix) {
            return patientsStartingWith(m_dados, prefix, PatientScope::forSession(m_dados.session(), false));
        },
        [this](qlonglong c) { return patientName(m_dados, c); }, data);
    patient->setObjectName(QStringLiteral("EdPaciente"));
    bindLookup(*m_binding, patient, QStringLiteral("Paciente"));
    m_specialist = new QComboBox(data);
    m_specialist->setObjectName(QStringLiteral("CbEspecialista"));
    bindCode(*m_binding, m_specialist, QStringLiteral("Especialista"));
    // Both helpers capture data and m_binding by reference and are used only while dataBox runs;
    // date boxes are also kept in m_dates so checkTyped can validate them.
    const auto textBox = [&](const QString &field, int length) {
        QLineEdit *box = fieldEdit(data, *m_binding, field, length);
        gated << box;
        return box;
    };
    const auto dateBox = [&](const QString &field) {
        QLineEdit *box = dateFieldEdit(data, *m_binding, field);
        m_dates << box;
        gated << box;
        return box;
    };
    auto *dataForm = new QFormLayout;
    dataForm->addRow(QStringLiteral("Código"), code);
    dataForm->addRow(QStringLiteral("Paciente"), patient);
    dataForm->addRow(QStringLiteral("Especialista"), m_specialist);
    dataForm->addRow(QStringLiteral("Tratamento"), textBox(QStringLiteral("Tratamento"), 200));
    dataForm->addRow(QStringLiteral("Duração"), textBox(QStringLiteral("Tempo"), 200));
    auto *dates = new QHBoxLayout;
    dates->addWidget(dateBox(QStringLiteral("Data")));
    dates->addSpacing(16);
    dates->addWidget(new QLabel(QStringLiteral("Orçamento válido até"), data));
    dates->addWidget(dateBox(QStringLiteral("Validade")));
    dates->addStretch();
    dataForm->addRow(QStringLiteral("Data"), dates);
    // The code box is not added to the gated list.
    gated << patient << m_specialist;

    auto *dataLayout = new QVBoxLayout(data);
    dataLayout->addLayout(dataForm);
    dataLayout->addWidget(valuesBox(data, gated));
    dataLayout->addWidget(servicesBox(data), 1);
    dataLayout->addLayout(approvalRow(data));
    return data;
}

// "Valores": leaving any of its boxes works out the instalment value again.
QGroupBox *TFrmOrcamento::valuesBox(QWidget *parent, QList<QWidget *> &gated)
{
    auto *values = new QGroupBox(QStringLiteral("Valores"), parent);
    auto *valuesLayout = new QGridLayout(values);
    // Parcelas is the only box with 0 decimals; the others carry 2.
    const QList<std::tuple<QString, QString, int>> amountBoxes{
        {QStringLiteral("Valor"), QStringLiteral("Valor"), 2},
        {QStringLiteral("Desconto"), QStringLiteral("Desconto"), 2},
        {QStringLiteral("Nº Parcelas"), QStringLiteral("Parcelas"), 0},
        {QStringLiteral("Entrada"), QStringLiteral("Entrada"), 2},
        {QStringLiteral("Valor das parcelas"), QStringLiteral("ValorParcela"), 2},
        {QStringLiteral("Total"), QStringLiteral("Total"), 2}};
    // Two rows of three, each caption directly above its box: item i puts its caption on row
    // (i/3)*2, column i%3, and the box on the row below. For example i=4 (ValorParcela) puts its
    // caption on row 2, column 1 and its box on row 3, column 1.
    for (int i = 0; i < amountBoxes.size(); ++i) {
        const auto &[caption, field, decimals] = amountBoxes[i];
        auto *box = new CurrencyEdit(values, decimals);
        box->setObjectName(QStringLiteral("Ed") + field);
        bindAmount(*m_binding, box, field);
        // Every box, ValorParcela and Total included, recomputes the instalment value when editing
        // finishes.
        connect(box, &QLineEdit::editingFinished, this, [this] { m_budget.recomputeInstalmentValue(); });
        m_amounts << box;
        gated << box;
        valuesLayout->addWidget(new QLabel(caption, values), (i / 3) * 2, i % 3);
        valuesLayout->addWidget(box, (i / 3) * 2 + 1, i % 3);
    }
    return values;
}

// "Serviços": the service picker and the buttons that change the current line.
QGroupBox *TFrmOrcamento::servicesBox(QWidget *parent)
{
    // The picker builds the group, code box, service list, lines view and grid layout; picking a
    // service calls chooseService, which keeps the list and the code box showing the same service.
    const ServicePicker picker = makeServicePicker(
        m_dados, m_dados.SqlOrcamento_itens(), QStringLiteral("Valor"), QStringLiteral("Adicionar serviço"),
        [this](qlonglong code) { chooseService(code); }, parent);
    QGroupBox *services = picker.group;
    m_serviceCode = picker.code;
    m_serviceList = picker.list;
    m_lines = picker.lines;
    connect(picker.add, &QToolButton::clicked, this, &TFrmOrcamento::adicionarServico);
    auto *lineButtons = new QHBoxLayout;
    // Caption, object name and member slot for each line button; the member pointer is passed
    // straight to connect.
    const QList<std::tuple<QString, QString, void (TFrmOrcamento::*)()>> lineActions{
        {QStringLiteral("Remover"), QStringLiteral("BtRemover"), &TFrmOrcamento::remover},
        {QStringLiteral("Alterar Valor"), QStringLiteral("BtAlterarValor"), &TFrmOrcamento::alterarValor},
        {QStringLiteral("Alterar Quantidade"), QStringLiteral("BtAlterarQuantidade"), &TFrmOrcamento::alterarQuantidade}};
    for (const auto &[caption, name, slot] : lineActions) {
        QPushButton *b = namedButton(services, caption, name);
        connect(b, &QPushButton::clicked, this, slot);
        lineButtons->addWidget(b);
    }
    lineButtons->addStretch();
    // The line buttons take row 3 of the picker's grid, spanning its three columns.
    picker.layout->addLayout(lineButtons, 3, 0, 1, 3);
    return services;
}

// "Aprovar" and the approved mark beside it.
QHBoxLayout *TFrmOrcamento::approvalRow(QWidget *parent)
{
    auto *approve = namedButton(parent, QStringLiteral("Aprovar"), QStringLiteral("BtAprovar"));
    connect(approve, &QPushButton::clicked, this, &TFrmOrcamento::aprovar);
    auto *approved = new QCheckBox(QStringLiteral("Aprovado"), parent);
    approved->setObjectName(QStringLiteral("CkAprovado"));
    // Display only: disabled and unfocusable, so the mark changes only through Aprovar.
    approved->setEnabled(false);
    approved->setFocusPolicy(Qt::NoFocus);
    // The custom setter checks the box only when the field is exactly 1; null, 0 or any other
    // value leaves it unchecked.
    m_binding->bindCustom(approved, QStringLiteral("Aprovado"),
                          [approved](const QVariant &v) { approved->setChecked(v.toInt() == 1); });
    auto *approval = new QHBoxLayout;
    approval->addWidget(approve);
    approval->addWidget(approved);
    approval->addStretch();
    return approval;
}

// "Pesquisar": by patient, by moving through the budgets, by code.
QGroupBox *TFrmOrcamento::searchBox()
{
    auto *search = new QGroupBox(QStringLiteral("Pesquisar"), this);
    m_searchPatient = new LookupEdit(
        [this](const QString &prefix) {
            return patientsStartingWith(m_dados, prefix, PatientScope::forSession(m_dados.session(), false));
        },
        [this](qlonglong c) { return patientName(m_dados, c); }, search);
    m_searchPatient->setObjectName(QStringLiteral("EdPesquisaPaciente"));
    connect(m_searchPatient, &LookupEdit::chosen, this, [this](qlonglong patientCode) {
        // A code of 0 or less means nothing was chosen and the current row stays; in every case
        // the code search is cleared and the values recomputed.
        if (patientCode > 0)
            m_dados.TblOrcamento().locate(QStringLiteral("Paciente"), patientCode);
        m_searchCode->clear();
        calcula();
    });
    auto *navigator = new RecordNavigator(
        m_dados.TblOrcamento(), m_dialogs, search,
        {RecordNavigator::Primeiro, RecordNavigator::Anterior, RecordNavigator::Proximo, RecordNavigator::Ultimo});
    // After every navigator move the code box is cleared and the values recomputed for the new
    // row.
    navigator->setAfterAction([this](RecordNavigator::Button) {
        m_searchCode->clear();
        calcula();
    });
    m_searchCode = new QLineEdit(search);
    m_searchCode->setObjectName(QStringLiteral("EdPesquisaCodigo"));
    m_searchCode->setValidator(new QIntValidator(0, 2147483647, m_searchCode));
    // Searches on each keystroke; an empty box does nothing, not even a recompute.
    connect(m_searchCode, &QLineEdit::textEdited, this, [this](const QString &text) {
        if (text.isEmpty())
            return;
        m_dados.TblOrcamento().locate(QStringLiteral("Codigo"), text.toLongLong());
        calcula();
    });
    auto *searchLayout = new QFormLayout(search);
    searchLayout->addRow(QStringLiteral("Paciente"), m_searchPatient);
    searchLayout->addRow(navigator);
    searchLayout->addRow(QStringLiteral("Código"), m_searchCode);
    return search;
}

void TFrmOrcamento::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The specialist list is refilled on every show, before the binding refresh, so the stored
    // specialist code can be matched in it.
    fillCodes(m_specialist, specialists(m_dados), true);
    // The window shows the budget it would save: the current one, or the first when the list
    // stands on none yet (never empty boxes over a budget that "Editar" would change).
    TableObject &budgets = m_dados.TblOrcamento();
    if (!budgets.isEditing() && !budgets.hasCurrentRow())
        budgets.first();
    m_searchCode->clear(); // a code searched for last time is not the budget shown now
    // calcula refreshes the binding again after recomputing, so the boxes end up showing the
    // recomputed values.
    m_binding->refresh();
    calcula();
}

void TFrmOrcamento::hideEvent(QHideEvent *event)
{
    TableObject &budgets = m_dados.TblOrcamento();
    // What was typed and not saved is saved on leaving, when it is sound.
    if (budgets.isEditing() && !(checkTyped() && budgets.post())) {
        // The failure is reported and the typing discarded, so the window never closes with an
        // edit still open.
        tellFailure(budgets, m_dialogs);
        budgets.cancel();
    }
    QDialog::hideEvent(event);
}

void TFrmOrcamento::calcula()
{
    // Recompute first and refresh after; in the other order the boxes would show the values from
    // before the recomputation.
    m_budget.recompute();
    m_binding->refresh();
}

// Dates that do not exist and negative or absurd amounts are refused before anything is saved.
bool TFrmOrcamento::checkTyped()
{
    // Each amount box commits first so the checks below read the record after the boxes' text has
    // been written into it.
    for (CurrencyEdit *box : m_amounts)
        box->commit();
    if (const auto message = invalidDateMessage(m_dates)) {
        m_dialogs.message(*message);
        return false;
    }
    TableObject &budgets = m_dados.TblOrcamento();
    // Parcelas may be null or between 0 and MaximumBudgetInstalments inclusive, so 0 passes and -1
    // does not; only Desconto and Entrada go to amountsAcceptable, while Valor, ValorParcela and
    // Total are not checked here.
    const QVariant instalments = budgets.value(QStringLiteral("Parcelas"));
    const bool instalmentsOk =
        instalments.isNull() || (instalments.toDouble() >= 0 && instalments.toDouble() <= double(MaximumBudgetInstalments));
    if (!instalmentsOk || !amountsAcceptable(budgets, {QStringLiteral("Desconto"), QStringLiteral("Entrada")})) {
        m_dialogs.message(invalidAmountMessage());
        return false;
    }
    return true;
}

void TFrmOrcamento::novo()
{
    TableObject &budgets = m_dados.TblOrcamento();
    // When append fails nothing is set and the window stays as it was.
    if (!budgets.append())
        return;
    budgets.setValue(QStringLiteral("Aprovado"), 0);
    // The date comes from the data module's clock, not straight from the system.
    budgets.setValue(QStringLiteral("Data"), m_dados.clock().today());
    m_budget.openItems(); // a new budget has no lines
    m_binding->refresh();
    // The patient box is found by its object name and receives focus when it exists.
    if (auto *patient = findChild<QWidget *>(QStringLiteral("EdPaciente")))
        patient->setFocus();
}

void TFrmOrcamento::salvar()
{
    TableObject &budgets = m_dados.TblOrcamento();
    // Checks and saves only while editing, and a failed check returns without recomputing;
    // otherwise calcula runs whether or not anything was saved.
    if (budgets.isEditing()) {
        if (!checkTyped())
            return;
        saveWithNotice(budgets, m_dialogs);
    }
    calcula();
}

void TFrmOrcamento::editar()
{
    // Only opens the edit; nothing is recomputed here.
    m_dados.TblOrcamento().edit();
}

void TFrmOrcamento::cancelar()
{
    m_dados.TblOrcamento().cancel();
    calcula();
}

void TFrmOrcamento::excluir()
{
    TableObject &budgets = m_dados.TblOrcamento();
    if (!budgets.hasCurrentRow())
        return;
    // The question defaults to No; declining removes nothing, yet the values are still recomputed.
    if (m_dialogs.question(QStringLiteral("posso excluir este registro?"), DefaultAnswer::No))
        if (!budgets.remove())
            tellFailure(budgets, m_dialogs);
    calcula();
}

void TFrmOrcamento::imprimir()
{
    if (!m_dados.TblOrcamento().hasCurrentRow())
        return;
    // The report is built from the clinic's data and m_budget's print data and shown as a preview
    // through m_outputs.
    m_outputs.preview(budgetReport(clinicData(m_dados), m_budget.printData()), this);
}

void TFrmOrcamento::atualizar()
{
    m_dados.TblOrcamento().refresh();
    calcula();
}

void TFrmOrcamento::chooseService(qlonglong code)
{
    m_serviceList->setCode(code);
    // A code of 0 or less clears the code box instead of showing a number.
    m_serviceCode->setText(code > 0 ? plainText(code) : QString());
}

bool TFrmOrcamento::chooseLine(qlonglong itemCode)
{
    QueryObject &items = m_dados.SqlOrcamento_itens();
    // Returns whether a line with that item code was found in the items query.
    return items.locate(QStringLiteral("Codigo"), itemCode);
}

qlonglong TFrmOrcamento::currentLine() const
{
    // A missing or null Codigo reads as 0, and callers treat 0 or less as no line selected.
    return m_dados.SqlOrcamento_itens().value(QStringLiteral("Codigo")).toLongLong();
}

void TFrmOrcamento::adicionarServico()
{
    TableObject &budgets = m_dados.TblOrcamento();
    // A pending edit is checked and posted first, so the line is added to a posted budget; if the
    // check or the post fails nothing is added.
    if (budgets.isEditing()) {
        if (!checkTyped() || !budgets.post())
            return;
    }
    const qlonglong service = m_serviceList->code();
    if (!budgets.hasCurrentRow() || service <= 0 || !serviceByCode(m_dados, service))
        return; // no budget or no service chosen: nothing is added
    // Cancelling the prompt adds nothing and shows no message.
    const auto typed = m_dialogs.input(QStringLiteral("orçamento"), QStringLiteral("informe a quantidade"), QString());
    if (!typed)
        return;
    // Only whole numbers from 1 to MaximumQuantity pass; "0", for example, is below the lower
    // bound and brings the message below.
    const auto quantity = wholeNumberFromPrompt(*typed, 1, MaximumQuantity);
    if (!quantity) {
        m_dialogs.message(QStringLiteral("a quantidade que você informou é inválida.  tente novamente"));
        return;
    }
    m_budget.addService(service, *quantity);
    // Only the binding is refreshed here, with no calcula.
    m_binding->refresh();
}

void TFrmOrcamento::remover()
{
    const qlonglong line = currentLine();
    // The question defaults to No; values are recomputed whether or not the line was removed.
    if (line > 0 && m_dialogs.question(QStringLiteral("posso excluir este serviço do orçamento?"), DefaultAnswer::No))
        m_budget.removeLine(line);
    calcula();
}

void TFrmOrcamento::alterarValor()
{
    const qlonglong line = currentLine();
    if (line > 0 && m_dialogs.question(QStringLiteral("confirma a alteração do valor?"), DefaultAnswer::No)) {
        // lineTexts gives the line's value text (first) and quantity text (second); when it
        // returns nothing no prompt is shown.
        if (const auto texts = m_budget.lineTexts(line)) {
            const auto typed =
                m_dialogs.input(QStringLiteral("quelvara pro"), QStringLiteral("informe o valor desejado"), texts->first);
            if (typed) {
                const auto value = amountFromPrompt(*typed);
                // Both text that is not an amount and a Failed result from m_budget bring the same
                // message; a cancelled prompt is silent.
                if (!value || m_budget.changeUnitValue(line, *value) == Budget::LineResult::Failed)
                    m_dialogs.message(QStringLiteral("valor informado é inválido.  refaça a operação"));
            }
        }
    }
    calcula();
}

void TFrmOrcamento::alterarQuantidade()
{
    const qlonglong line = currentLine();
    if (line > 0 && m_dialogs.question(QStringLiteral("confirma a alteração da quantidade?"), DefaultAnswer::No)) {
        if (const auto texts = m_budget.lineTexts(line)) {
            const auto typed =
                m_dialogs.input(QStringLiteral("quelvara pro"), QStringLiteral("informe a quantidade desejada"), texts->second);
            if (typed) {
                // The quantity is parsed as an amount rather than a whole number, so values that
                // wholeNumberFromPrompt would refuse in adicionarServico can pass here; it must be
                // above zero and no more than MaximumQuantity.
                const auto quantity = Money::fromText(*typed);
                const bool acceptable =
                    quantity && !quantity->isNegative() && !quantity->isZero() && *quantity <= Money::fromWhole(MaximumQuantity);
                if (!acceptable || m_budget.changeQuantity(line, *quantity) == Budget::LineResult::Failed)
                    m_dialogs.message(QStringLiteral("valor informado é inválido.  refaça a operação"));
            }
        }
    }
    calcula();
}

void TFrmOrcamento::aprovar()
{
    TableObject &budgets = m_dados.TblOrcamento();
    // A pending edit must pass the checks and post before approval; otherwise nothing happens.
    if (budgets.isEditing() && !(checkTyped() && budgets.post()))
        return;
    if (!budgets.hasCurrentRow())
        return;
    if (budgets.value(QStringLiteral("Aprovado")).toInt() == 1) {
        m_dialogs.message(QStringLiteral("este orçamento já está aprovado"));
        return;
    }
    if (!m_budget.hasItems()) {
        m_dialogs.message(QStringLiteral("inclua ao menos um serviço antes de aprovar o orçamento"));
        return;
    }
    if (!m_dialogs.question(QStringLiteral("posso aprovar este orçamento?"), DefaultAnswer::Yes))
        return;
    // AlreadyApproved can still come back here after the check above, and it refreshes before
    // telling the user; Failed returns with no message; only Approved continues.
    switch (m_budget.approve()) {
    case Budget::Approval::AlreadyApproved:
        m_binding->refresh();
        m_dialogs.message(QStringLiteral("este orçamento já está aprovado"));
        return;
    case Budget::Approval::Failed:
        return;
    case Budget::Approval::Approved:
        break;
    }
    m_binding->refresh();
    // The values are recomputed before the treatment is created; a created treatment goes to the
    // treatment opener when one is set, otherwise the user is told the feature is not available
    // yet.
    if (m_dialogs.question(QStringLiteral("posso lançar estes serviços no controle de tratamentos?"), DefaultAnswer::Yes)) {
        calcula();
        QString error;
        if (const auto treatment = m_budget.createTreatment(&error)) {
            m_dialogs.message(QStringLiteral("gerei com sucesso o tratamento"));
            if (m_openers.treatment)
                m_openers.treatment(*treatment);
            else
                sayNotYetAvailable(m_dialogs);
        } else {
            m_dialogs.message(QStringLiteral("não consegui gerar o tratamento.  tente de novo."));
        }
    }
    // Asked independently of the treatment question, so a contract can be created even when the
    // treatment was declined or failed.
    if (m_dialogs.question(QStringLiteral("posso gerar o contrato automaticamente ?"), DefaultAnswer::Yes)) {
        if (const auto contract = m_budget.createContract()) {
            if (m_openers.contract)
                m_openers.contract(*contract);
            else
                sayNotYetAvailable(m_dialogs);
        } else {
            m_dialogs.message(QStringLiteral("não consegui gerar o contrato.  tente de novo."));
        }
    }
    // Recomputes at the end so the window reflects everything approval changed.
    calcula();
}

} // namespace quelvara::finance
