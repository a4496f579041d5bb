/*
 * A cash-book window over TblFinanceiro. The chosen register and day become a filter on that table
 * (CashBook::view). The grid model and field binding then show the filtered rows and the current
 * entry, and calculaValores writes the daily and period balances from CashBook::balances into
 * named labels. Record actions are routed through a RecordToolbar to this form's own methods, and
 * checkTyped must pass before anything is posted. Typing in the description triggers account
 * completion through an event filter. The flag m_showing keeps the register and date signals from
 * reapplying the view while showEvent refills the lists, so the view is applied once afterwards.
 */
#include "finance/frm_financeiro.h"

#include "data/dm_dados.h"
#include "domain/account_kinds.h"
#include "domain/amount_in_words.h"
#include "domain/clock.h"
#include "domain/formats.h"
#include "finance/amounts.h"
#include "finance/lookup_edit.h"
#include "finance/lookups.h"
#include "finance/window_support.h"
#include "reports/line_printing.h"
#include "widgets/currency_edit.h"
#include "widgets/data_grid_model.h"
#include "widgets/dialog_service.h"
#include "widgets/field_binding.h"
#include "widgets/record_toolbar.h"
#include "widgets/window_parts.h"
#include "widgets/window_rules.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QVBoxLayout>
#include <QValidator>

namespace quelvara::finance {

namespace {

// The description is typed in capitals (a stored one is shown as it is until it is edited).
class UpperCase : public QValidator {
public:
    // The validator is parented to the box it checks, so it lives as long as the box.
    explicit UpperCase(QLineEdit *box)
        : QValidator(box)
        , m_box(box)
    {
    }
    // It always answers Acceptable, so it never blocks a keystroke; it only upper-cases the text
    // while the box is editable, for example "aluguel" becomes "ALUGUEL".
    State validate(QString &input, int &) const override
    {
        if (!m_box->isReadOnly())
            input = input.toUpper();
        return Acceptable;
    }

private:
    QLineEdit *m_box;
};

} // namespace

TFrmFinanceiro::TFrmFinanceiro(TDmDados &dados, DialogService &dialogs, QWidget *parent)
    : QDialog(parent)
    , m_dados(dados)
    , m_dialogs(dialogs)
    , m_cashBook(dados)
    , m_binding(new FieldBinding(dados.TblFinanceiro(), this))
{
    setObjectName(QStringLiteral("TFrmFinanceiro"));
    setWindowTitle(QStringLiteral("Financeiro"));

    auto *top = new QHBoxLayout;
    // The register and date boxes are built before the connects below, which need m_register and
    // m_date to exist.
    top->addWidget(registerBox());
    top->addWidget(dayBox());
    top->addStretch();
    QGroupBox *data = dataBox();
    QGroupBox *entries = entriesBox();
    QVBoxLayout *prints = printButtons();
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(summaryBox(QStringLiteral("Resumo Diário"), QStringLiteral("Dia")));
    bottom->addWidget(summaryBox(QStringLiteral("Acumulado/Mês/Período"), QStringLiteral("Mes")));
    bottom->addLayout(prints);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(data);
    layout->addWidget(entries, 1);
    layout->addLayout(bottom);
    resize(1000, 700);
    noButtonOnEnter(this);

    // After a change of register or day, the filter is applied before the balances are
    // recalculated, so the grid and the labels describe the same register and day.
    connect(m_register, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_showing) {
            applyView();
            calculaValores();
        }
    });
    connect(m_date, &QDateEdit::dateChanged, this, [this] {
        if (!m_showing) {
            applyView();
            calculaValores();
        }
    });
}

// "Caixa": the cash register whose entries are shown.
QGroupBox *TFrmFinanceiro::registerBox()
{
    auto *registerGroup = new QGroupBox(QStringLiteral("Caixa"), this);
    m_register = new QComboBox(registerGroup);
    m_register->setObjectName(QStringLiteral("CbCaixa"));
    m_register->setMinimumWidth(220);
    (new QHBoxLayout(registerGroup))->addWidget(m_register);
    return registerGroup;
}

// "Data": the day whose entries are shown.
QGroupBox *TFrmFinanceiro::dayBox()
{
    auto *dateGroup = new QGroupBox(QStringLiteral("Data"), this);
    m_date = new QDateEdit(dateGroup);
    m_date->setObjectName(QStringLiteral("DtData"));
    // The dd/MM/yyyy format matches the day/month/year order used in the other date boxes.
    m_date->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    m_date->setCalendarPopup(true);
    (new QHBoxLayout(dateGroup))->addWidget(m_date);
    return dateGroup;
}

// "Dados": the entry, its commission and the record buttons.
QGroupBox *TFrmFinanceiro::dataBox()
{
    TableObject &entries = m_dados.TblFinanceiro();
    auto *data = new QGroupBox(QStringLiteral("Dados"), this);
    m_description = new QLineEdit(data);
    m_description->setObjectName(QStringLiteral("EdDescricao"));
    m_description->setMaxLength(200);
    // The description has two hooks: the validator upper-cases what is typed, and the event filter
    // (eventFilter) starts account completion on each key release.
    m_description->setValidator(new UpperCase(m_description));
    m_description->installEventFilter(this);
    m_binding->bind(m_description, QStringLiteral("Descricao"));
    m_value = new CurrencyEdit(data);
    m_value->setObjectName(QStringLiteral("EdValor"));
    bindAmount(*m_binding, m_value, QStringLiteral("Valor"));
    auto *in = new QRadioButton(QStringLiteral("Entrada"), data);
    in->setObjectName(QStringLiteral("RbEntrada"));
    auto *out = new QRadioButton(QStringLiteral("Saída"), data);
    out->setObjectName(QStringLiteral("RbSaida"));
    // The button ids are the values of field Entrada: 1 for Entrada, which novo sets on a new
    // entry, and 0 for Saída.
    m_direction = new QButtonGroup(this);
    m_direction->addButton(in, 1);
    m_direction->addButton(out, 0);
    bindFlag(*m_binding, m_direction, QStringLiteral("Entrada"));
    auto *direction = new QGroupBox(QStringLiteral("Tipo"), data);
    auto *directionLayout = new QHBoxLayout(direction);
    directionLayout->addWidget(in);
    directionLayout->addWidget(out);
    m_specialist = new QComboBox(data);
    m_specialist->setObjectName(QStringLiteral("CbEspecialista"));
    bindCode(*m_binding, m_specialist, QStringLiteral("Especialista"));
    // Only a user's choice during an edit copies the specialist's commission into Comissao. If
    // specialistCommission returns nothing, the typed commission is kept.
    connect(m_specialist, &QComboBox::activated, this, [this](int index) {
        TableObject &entries = m_dados.TblFinanceiro();
        if (!entries.isEditing())
            return;
        if (const auto commission = specialistCommission(m_dados, m_specialist->itemData(index).toLongLong())) {
            entries.setValue(QStringLiteral("Comissao"), commission->toDouble());
        }
    });
    // The first callback lists the patients whose names start with the typed prefix, within the
    // session's PatientScope. The second turns a stored code back into a name for display.
    m_patient = new LookupEdit(
        [this](const QString &prefix) {
            return patientsStartingWith(m_dados, prefix, PatientScope::forSession(m_dados.session(), true));
        },
        [this](qlonglong code) { return patientName(m_dados, code); }, data);
    m_patient->setObjectName(QStringLiteral("EdPaciente"));
    bindLookup(*m_binding, m_patient, QStringLiteral("Paciente"));
    m_commission = new CurrencyEdit(data);
    m_commission->setObjectName(QStringLiteral("EdComissao"));
    m_commission->setMaximumWidth(90);
    bindAmount(*m_binding, m_commission, QStringLiteral("Comissao"));
    auto *split = namedButton(data, QStringLiteral("÷"), QStringLiteral("BtDividir"));
    split->setToolTip(QStringLiteral("Dividir comissão com outro especialista"));
    split->setMaximumWidth(32);
    connect(split, &QPushButton::clicked, this, &TFrmFinanceiro::dividir);
    auto *percent = namedButton(data, QStringLiteral("%"), QStringLiteral("BtPorcentagem"));
    percent->setToolTip(QStringLiteral("Calcular a Porcentagem"));
    percent->setMaximumWidth(32);
    connect(percent, &QPushButton::clicked, this, &TFrmFinanceiro::porcentagem);
    m_paymentForm = new QComboBox(data);
    m_paymentForm->setObjectName(QStringLiteral("CbFormaPgto"));
    // The payment form is editable: the three entries are suggestions, and any typed text is bound
    // to FormaPagamento.
    m_paymentForm->setEditable(true);
    m_paymentForm->addItems({QStringLiteral("Cartão de Crédito"), QStringLiteral("Cheque"), QStringLiteral("Dinheiro")});
    m_binding->bind(m_paymentForm, QStringLiteral("FormaPagamento"));

    auto *dataLayout = new QGridLayout(data);
    dataLayout->addWidget(new QLabel(QStringLiteral("Descrição"), data), 0, 0);
    dataLayout->addWidget(m_description, 0, 1, 1, 6);
    dataLayout->addWidget(new QLabel(QStringLiteral("Valor"), data), 1, 0);
    dataLayout->addWidget(m_value, 1, 1);
    dataLayout->addWidget(direction, 1, 2, 2, 1);
    dataLayout->addWidget(new QLabel(QStringLiteral("Especialista"), data), 1, 3);
    dataLayout->addWidget(m_specialist, 1, 4, 1, 3);
    dataLayout->addWidget(new QLabel(QStringLiteral("Paciente"), data), 2, 3);
    dataLayout->addWidget(m_patient, 2, 4, 1, 3);
    dataLayout->addWidget(new QLabel(QStringLiteral("Comissão"), data), 3, 0);
    auto *commissionRow = new QHBoxLayout;
    commissionRow->addWidget(m_commission);
    commissionRow->addWidget(new QLabel(QStringLiteral("%"), data));
    commissionRow->addWidget(split);
    commissionRow->addWidget(percent);
    commissionRow->addStretch();
    dataLayout->addLayout(commissionRow, 3, 1, 1, 2);
    dataLayout->addWidget(new QLabel(QStringLiteral("Forma Pgto"), data), 3, 3);
    dataLayout->addWidget(m_paymentForm, 3, 4, 1, 3);
    dataLayout->setColumnStretch(4, 1);
    // The toolbar has no Sair button, since Sair is in printButtons. Each action calls this form's
    // own method, so the filter, the balances and the amount checks stay involved.
    auto *toolbar = new RecordToolbar(entries, m_dialogs, this,
                                      {RecordToolbar::Novo, RecordToolbar::Salvar, RecordToolbar::Editar, RecordToolbar::Cancelar,
                                       RecordToolbar::Excluir, RecordToolbar::Atualizar});
    toolbar->setAction(RecordToolbar::Novo, [this] { novo(); });
    toolbar->setAction(RecordToolbar::Salvar, [this] { salvar(); });
    toolbar->setAction(RecordToolbar::Editar, [this] { editar(); });
    toolbar->setAction(RecordToolbar::Cancelar, [this] { cancelar(); });
    toolbar->setAction(RecordToolbar::Excluir, [this] { excluir(); });
    toolbar->setAction(RecordToolbar::Atualizar, [this] { atualizar(); });
    dataLayout->addWidget(toolbar, 4, 0, 1, 7);
    // EditGate gets the table and the eight editors, both radio buttons among them.
    new EditGate(entries, {m_description, m_value, in, out, m_specialist, m_patient, m_commission, m_paymentForm}, this);
    return data;
}

// "Lançamentos": the entries of the register and day.
QGroupBox *TFrmFinanceiro::entriesBox()
{
    auto *listGroup = new QGroupBox(QStringLiteral("Lançamentos"), this);
    m_grid = new QTableView(listGroup);
    m_grid->setObjectName(QStringLiteral("GrLancamentos"));
    // The grid is read-only and selects whole rows; edits go through the bound boxes above it.
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->verticalHeader()->hide();
    // A null Valor is shown blank instead of as a zero amount.
    const auto amount = [](const QVariant &v) { return v.isNull() ? QString() : currencyText(Money::fromDouble(v.toDouble())); };
    const auto time = [](const QVariant &v) { return timeText(v.toTime()); };
    m_model = new DataGridModel(m_dados.TblFinanceiro(),
                                {{QStringLiteral("Codigo"), QStringLiteral("Código")},
                                 {QStringLiteral("Descricao"), QStringLiteral("Descrição")},
                                 {QStringLiteral("Valor"), QStringLiteral("Valor"), amount},
                                 {QStringLiteral("Entrada"), QStringLiteral("Tipo")},
                                 {QStringLiteral("Data"), QStringLiteral("Data")},
                                 {QStringLiteral("Usuario"), QStringLiteral("Usuário")},
                                 {QStringLiteral("Hora"), QStringLiteral("Hora"), time}},
                                this);
    m_model->attach(m_grid);
    m_grid->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // Every column fits its contents, except column 1, Descrição, which takes the remaining width.
    m_grid->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    (new QVBoxLayout(listGroup))->addWidget(m_grid);
    return listGroup;
}

// The reports, the receipts and "Sair", one under the other.
QVBoxLayout *TFrmFinanceiro::printButtons()
{
    auto *prints = new QVBoxLayout;
    // Each tuple holds a caption, an object name and a member function; the loop connects each
    // button's click to its member.
    const QList<std::tuple<QString, QString, void (TFrmFinanceiro::*)()>> printActions{
        {QStringLiteral("Imprimir Movimento Diário"), QStringLiteral("BtMovimentoDiario"),
         &TFrmFinanceiro::imprimirMovimentoDiario},
        {QStringLiteral("Imprimir Movimento Período"), QStringLiteral("BtMovimentoPeriodo"),
         &TFrmFinanceiro::imprimirMovimentoPeriodo},
        {QStringLiteral("Imprimir Comissões"), QStringLiteral("BtComissoes"), &TFrmFinanceiro::imprimirComissoes},
        {QStringLiteral("Emitir Recibo A4"), QStringLiteral("BtReciboA4"), &TFrmFinanceiro::emitirReciboA4},
        {QStringLiteral("Emitir Recibo 40 Col"), QStringLiteral("BtRecibo40"), &TFrmFinanceiro::emitirRecibo40Colunas}};
    for (const auto &[caption, name, slot] : printActions) {
        QPushButton *b = namedButton(this, caption, name);
        connect(b, &QPushButton::clicked, this, slot);
        prints->addWidget(b);
    }
    QPushButton *close = namedButton(this, QStringLiteral("Sair"), QStringLiteral("BtSair"));
    // Closing hides the dialog, so hideEvent still saves or drops a pending edit.
    connect(close, &QPushButton::clicked, this, &QDialog::close);
    prints->addWidget(close);
    return prints;
}

// A group of balances: entries, outgoings, total and the balance before, labels named
// "Lb" + "Entradas"/"Saidas"/"Total"/"Anterior" + suffix.
QGroupBox *TFrmFinanceiro::summaryBox(const QString &title, const QString &suffix)
{
    // Each value label is named "Lb" + name + suffix, for example "LbEntradasDia", which is the
    // name calculaValores looks up; it starts at "R$ 0,00".
    auto *group = new QGroupBox(title, this);
    auto *layout = new QGridLayout(group);
    int row = 0;
    for (const auto &[caption, name] : {std::pair{QStringLiteral("Total de Entradas"), QStringLiteral("Entradas")},
                                        std::pair{QStringLiteral("Total de Saídas"), QStringLiteral("Saidas")},
                                        std::pair{QStringLiteral("Total"), QStringLiteral("Total")},
                                        std::pair{QStringLiteral("Anterior"), QStringLiteral("Anterior")}}) {
        layout->addWidget(new QLabel(caption, group), row, 0);
        auto *value = new QLabel(QStringLiteral("R$ 0,00"), group);
        value->setObjectName(QStringLiteral("Lb") + name + suffix);
        value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        value->setMinimumWidth(120);
        layout->addWidget(value, row++, 1);
    }
    return group;
}

qlonglong TFrmFinanceiro::chosenRegister() const
{
    // With nothing chosen, the empty QVariant converts to 0, and novo refuses codes of 0 or below.
    return m_register->currentData().toLongLong();
}

QDate TFrmFinanceiro::chosenDate() const
{
    return m_date->date();
}

bool TFrmFinanceiro::chooseRegister(qlonglong code)
{
    // A code that is not in the list leaves the choice unchanged and returns false. Otherwise a
    // change of index reapplies the view through the currentIndexChanged connection.
    const int at = m_register->findData(code);
    if (at < 0)
        return false;
    m_register->setCurrentIndex(at);
    return true;
}

void TFrmFinanceiro::chooseDate(const QDate &date)
{
    // A different date reapplies the view and the balances through the dateChanged connection.
    m_date->setDate(date);
}

QString TFrmFinanceiro::amountText(const QString &labelName) const
{
    // Any label built by summaryBox can be read by its object name; an unknown name gives an empty
    // string.
    const QLabel *label = findChild<QLabel *>(labelName);
    return label ? label->text() : QString();
}

void TFrmFinanceiro::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // m_showing silences the register connection while fillCodes and setCurrentIndex change its
    // index. The blocker does the same for the date until this method returns.
    m_showing = true;
    const QSignalBlocker quietDate(m_date);
    // The register list has no empty item, so the first register is chosen; the specialist list
    // starts with an empty item.
    fillCodes(m_register, registers(m_dados), false);
    fillCodes(m_specialist, specialists(m_dados), true);
    m_register->setCurrentIndex(m_register->count() > 0 ? 0 : -1);
    m_date->setDate(m_dados.clock().today());
    m_showing = false;
    // The view and the balances are applied once, for the first register and today.
    applyView();
    calculaValores();
    focusFirstField(this);
}

void TFrmFinanceiro::hideEvent(QHideEvent *event)
{
    TableObject &entries = m_dados.TblFinanceiro();
    // What was typed and not saved is saved on leaving, when it is sound.
    if (entries.isEditing() && !(checkTyped() && entries.post())) {
        tellFailure(entries, m_dialogs);
        entries.cancel();
    }
    // The filter is removed on hiding, so TblFinanceiro is no longer limited to one register and
    // day.
    entries.clearFilter();
    QDialog::hideEvent(event);
}

void TFrmFinanceiro::applyView()
{
    TableObject &entries = m_dados.TblFinanceiro();
    // A pending edit is cancelled before the filter changes, because the rows it belongs to may no
    // longer be shown.
    if (entries.isEditing())
        entries.cancel();
    entries.setFilter(CashBook::view(chosenRegister(), chosenDate(), m_dados.session()));
    m_binding->refresh();
}

void TFrmFinanceiro::calculaValores()
{
    // When balances returns nothing, a default Balances is shown. Day figures go through
    // dailyAmountText and the rest through currencyText; each Total is the net of its group.
    const auto balances = m_cashBook.balances(chosenRegister(), chosenDate(), m_dados.session());
    const Balances b = balances.value_or(Balances{});
    const auto show = [this](const QString &name, const QString &text) {
        if (auto *label = findChild<QLabel *>(name))
            label->setText(text);
    };
    show(QStringLiteral("LbEntradasDia"), dailyAmountText(b.day.in));
    show(QStringLiteral("LbSaidasDia"), dailyAmountText(b.day.out));
    show(QStringLiteral("LbTotalDia"), dailyAmountText(b.day.net()));
    show(QStringLiteral("LbAnteriorDia"), currencyText(b.previousDay));
    show(QStringLiteral("LbEntradasMes"), currencyText(b.month.in));
    show(QStringLiteral("LbSaidasMes"), currencyText(b.month.out));
    show(QStringLiteral("LbTotalMes"), currencyText(b.month.net()));
    show(QStringLiteral("LbAnteriorMes"), currencyText(b.previousMonth));
}

void TFrmFinanceiro::novo()
{
    // No entry is started without a chosen register (code 0 or below) or when append fails.
    TableObject &entries = m_dados.TblFinanceiro();
    if (chosenRegister() <= 0 || !entries.append())
        return;
    // The new row takes the shown day, the Entrada direction and the shown register.
    // m_binding->refresh then puts these values into the boxes before focus moves to the
    // description.
    entries.setValue(QStringLiteral("Data"), chosenDate());
    entries.setValue(QStringLiteral("Entrada"), 1);
    entries.setValue(QStringLiteral("Caixa"), chosenRegister());
    m_binding->refresh();
    m_description->setFocus();
}

void TFrmFinanceiro::salvar()
{
    TableObject &entries = m_dados.TblFinanceiro();
    // Outside an edit there is nothing to save.
    if (!entries.isEditing())
        return;
    if (!checkTyped())
        return;
    // The balances are recalculated after the save attempt, whether or not it succeeded.
    saveWithNotice(entries, m_dialogs);
    calculaValores();
}

// What is still being typed counts; a negative or absurd amount is refused before anything is saved.
bool TFrmFinanceiro::checkTyped()
{
    // Both amount boxes are committed so the row holds what is on screen, but only Valor is in the
    // list given to amountsAcceptable.
    m_value->commit();
    m_commission->commit();
    if (amountsAcceptable(m_dados.TblFinanceiro(), {QStringLiteral("Valor")}))
        return true;
    m_dialogs.message(invalidAmountMessage());
    m_value->setFocus();
    return false;
}

void TFrmFinanceiro::editar()
{
    // Focus goes to the description once the row is in edit mode.
    m_dados.TblFinanceiro().edit();
    m_description->setFocus();
}

void TFrmFinanceiro::cancelar()
{
    // The boxes are refreshed from the row as it was stored, and the balances are recalculated.
    m_dados.TblFinanceiro().cancel();
    m_binding->refresh();
    calculaValores();
}

void TFrmFinanceiro::excluir()
{
    TableObject &entries = m_dados.TblFinanceiro();
    // A delete needs a current row or a pending edit. The question defaults to No, and the
    // balances are recalculated either way.
    if (!entries.hasCurrentRow() && !entries.isEditing())
        return;
    if (m_dialogs.question(QStringLiteral("posso excluir este registro?"), DefaultAnswer::No))
        if (!entries.remove())
            tellFailure(entries, m_dialogs);
    calculaValores();
}

void TFrmFinanceiro::atualizar()
{
    // Rereading the table can bring entries saved elsewhere, so the balances are recalculated too.
    m_dados.TblFinanceiro().refresh();
    calculaValores();
}

bool TFrmFinanceiro::eventFilter(QObject *watched, QEvent *event)
{
    // Only key releases on the description are looked at, and every event still goes on to
    // QDialog::eventFilter, so none is consumed.
    if (watched == m_description && event->type() == QEvent::KeyRelease) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // A character typed: not the keys that remove text or move the cursor.
        if (!key->text().isEmpty() && key->text().front().isPrint())
            completeAccount();
    }
    return QDialog::eventFilter(watched, event);
}

void TFrmFinanceiro::completeAccount()
{
    // Completion works only during an edit with some text typed. The first account that starts
    // with the typed text supplies the rest of the name.
    TableObject &entries = m_dados.TblFinanceiro();
    const QString typed = m_description->text();
    if (!entries.isEditing() || typed.isEmpty())
        return;
    const auto account = m_cashBook.accountStartingWith(typed);
    if (!account)
        return;
    // Example: typed "ALU" and account "ALUGUEL" give rest "GUEL". The box shows "ALUGUEL" with
    // "GUEL" selected, so the next key typed replaces the suggestion.
    const QString rest = account->name.mid(typed.size());
    if (!rest.isEmpty()) {
        m_description->setText(typed + rest);
        m_description->setSelection(int(typed.size()), int(rest.size()));
    }
    // The text is written to Descricao even when nothing was appended. The account's kind then
    // sets Entrada when entryDirectionOf gives a direction.
    m_binding->write(QStringLiteral("Descricao"), m_description->text());
    if (const auto direction = entryDirectionOf(account->kind))
        entries.setValue(QStringLiteral("Entrada"), *direction);
}

void TFrmFinanceiro::porcentagem()
{
    // There must be a row to work on, and the typed Valor is committed first so the percentage
    // uses it.
    TableObject &entries = m_dados.TblFinanceiro();
    if (!entries.hasCurrentRow() && !entries.isEditing())
        return;
    m_value->commit();
    const auto typed = m_dialogs.input(QStringLiteral("quelvara pro"), QStringLiteral("informe o valor desejado para a comissão"),
                                       QStringLiteral("0,00"));
    if (!typed)
        return;
    // A prompt that cannot be read as an amount, or an amount that commissionPercentage rejects,
    // gives the same "valor informado é inválido" message.
    const auto amount = amountFromPrompt(*typed);
    const auto percentage =
        amount ? commissionPercentage(*amount, Money::fromDouble(entries.value(QStringLiteral("Valor")).toDouble()))
               : std::nullopt;
    if (!percentage) {
        m_dialogs.message(QStringLiteral("valor informado é inválido"));
        return;
    }
    // Comissao is written only when edit() succeeds, and the boxes are refreshed either way.
    if (entries.edit())
        entries.setValue(QStringLiteral("Comissao"), percentage->toDouble());
    m_binding->refresh();
}

void TFrmFinanceiro::dividir()
{
    TableObject &entries = m_dados.TblFinanceiro();
    // A split works on stored data, so a pending edit must be saved first.
    if (entries.isEditing()) {
        m_dialogs.message(QStringLiteral("salve o registro antes de realizar a divisão"));
        return;
    }
    if (!m_dialogs.question(QStringLiteral("confirma a divisão desta comissão?"), DefaultAnswer::No))
        return;
    const auto typed = m_dialogs.input(QStringLiteral("quelvarix"),
                                       QStringLiteral("informe a divisão da comissão a ser realizada"), QStringLiteral("2"));
    if (!typed)
        return;
    // The number of parts must be a whole number from 1 to CashBook::MaximumParts; an unreadable
    // answer or a missing current row ends here.
    const auto parts = wholeNumberFromPrompt(*typed, 1, CashBook::MaximumParts);
    const auto failed = [this] { m_dialogs.message(QStringLiteral("não foi possível dividir a comissão.  refaça a operação")); };
    if (!parts || !entries.hasCurrentRow()) {
        failed();
        return;
    }
    const Money valueRead = Money::fromDouble(entries.value(QStringLiteral("Valor")).toDouble());
    // The split uses the stored Valor of the current row and the shown register and day.
    const auto result = m_cashBook.splitCommission(*parts, valueRead, chosenRegister(), chosenDate());
    if (result != CashBook::SplitResult::Done) {
        // After a failed split the table and the balances are reread before the message, so the
        // screen matches what is stored.
        entries.refresh();
        calculaValores();
        failed();
        return;
    }
    calculaValores();
    m_dialogs.message(QStringLiteral("divisão realizada com sucesso.  atualize os lançamentos com o nome dos especialistas"));
}

void TFrmFinanceiro::imprimirMovimentoDiario()
{
    // The report covers the shown register and day, for the current session.
    const QList<MovementLine> lines = m_cashBook.movement(chosenRegister(), chosenDate(), m_dados.session());
    m_outputs.preview(dailyMovementReport(clinicData(m_dados), lines), this);
}

void TFrmFinanceiro::imprimirMovimentoPeriodo()
{
    // The report opens only when a caller has set m_openers.periodReport.
    if (m_openers.periodReport)
        m_openers.periodReport();
    else
        sayNotYetAvailable(m_dialogs);
}

void TFrmFinanceiro::imprimirComissoes()
{
    // The report opens only when a caller has set m_openers.commissionReport.
    if (m_openers.commissionReport)
        m_openers.commissionReport();
    else
        sayNotYetAvailable(m_dialogs);
}

std::optional<EntryReceipt> TFrmFinanceiro::currentEntryReceipt()
{
    TableObject &entries = m_dados.TblFinanceiro();
    // A row still being inserted is not stored yet, so it gives no receipt.
    if (!entries.hasCurrentRow() || entries.state() == TableObject::State::Insert)
        return std::nullopt;
    EntryReceipt receipt;
    receipt.code = entries.key();
    receipt.description = entries.value(QStringLiteral("Descricao")).toString();
    receipt.value = Money::fromDouble(entries.value(QStringLiteral("Valor")).toDouble());
    // The patient is taken from the lookup box text, while the other fields come from the row.
    receipt.patient = m_patient->text();
    receipt.date = entries.value(QStringLiteral("Data")).toDate();
    receipt.paymentForm = entries.value(QStringLiteral("FormaPagamento")).toString();
    return receipt;
}

void TFrmFinanceiro::emitirReciboA4()
{
    // Without a current stored entry nothing is printed.
    if (const auto entry = currentEntryReceipt())
        m_outputs.preview(entryReceiptA4(clinicData(m_dados), *entry), this);
}

void TFrmFinanceiro::emitirRecibo40Colunas()
{
    const auto entry = currentEntryReceipt();
    if (!entry)
        return;
    const ClinicData clinic = clinicData(m_dados);
    // The default answer No sends the report through the printer choice. A yes writes the receipt
    // straight to a device port instead.
    if (!m_dialogs.question(QStringLiteral("imprimir direto na porta?"), DefaultAnswer::No)) {
        m_outputs.printWithPrinterChoice(fortyColumnReport(clinic, *entry), this);
        return;
    }
    // The port suggestion comes from the settings, or "lpt1" when none is set. Cancelling the
    // prompt prints nothing.
    const QString suggested =
        m_dados.settings().receiptPrinterPort.isEmpty() ? QStringLiteral("lpt1") : m_dados.settings().receiptPrinterPort;
    const auto port =
        m_dialogs.input(QStringLiteral("quelvara profissional"), QStringLiteral("informe a porta da impressora"), suggested);
    if (!port)
        return;
    const QString failure = QStringLiteral(
        "houve erros na configuração da sua impressora.  por favor, verifique o equipamento e a porta de impressão");
    // A failed write to the chosen port is reported with the printer-setup message.
    if (!lineprinting::writeToDevice(fortyColumnReceipt(clinic, *entry, FortyColumnTarget::Port), printerDevice(*port)))
        m_dialogs.message(failure);
}

} // namespace quelvara::finance
