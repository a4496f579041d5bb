/*
 * Manages supplier bills: the top box generates a series of instalments for one supplier through
 * SupplierBills, the grid lists rows of the shared SqlFornecedores query, and the buttons act on
 * the bill whose Codigo is in the query's current row. Every action that writes ends in reread,
 * which reopens the query and returns to the same bill by code before refreshing the "Pago" label.
 * The filter box rebuilds the query's condition, and showEvent refills both supplier lists and
 * applies the filter, so the list is only filled once the window is shown. Paying can also write a
 * cash-book entry, with the register picked through the replaceable chooseRegister.
 */
#include "finance/frm_pagamento_fornecedores.h"

#include "data/dm_dados.h"
#include "domain/formats.h"
#include "finance/amounts.h"
#include "finance/frm_selecao_caixa.h"
#include "finance/lookups.h"
#include "finance/money_reports.h"
#include "finance/series_inputs.h"
#include "finance/supplier_bills.h"
#include "finance/window_support.h"
#include "widgets/currency_edit.h"
#include "widgets/data_grid_model.h"
#include "widgets/dialog_service.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace quelvara::finance {

namespace {

// Creates a push button and gives it an object name, so each button can be looked up by that name.
QPushButton *button(QWidget *parent, const QString &caption, const QString &name)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(name);
    return b;
}

// A masked date box that holds nothing still returns its separators, so its text is empty once the
// slashes are removed and the rest is trimmed. Such a box gives a null string, meaning "no bound".
// Any other text, even a partly typed one, is returned trimmed and left for dateFromText to accept
// or reject.
QString blankDate(const QString &text)
{
    return QString(text).remove(u'/').trimmed().isEmpty() ? QString() : text.trimmed();
}

} // namespace

TFrmPagamentoFornecedores::TFrmPagamentoFornecedores(TDmDados &dados, DialogService &dialogs, QWidget *parent)
    : QDialog(parent)
    , m_dados(dados)
    , m_dialogs(dialogs)
{
    setObjectName(QStringLiteral("TFrmPagamentoFornecedores"));
    setWindowTitle(QStringLiteral("Pagamento de Fornecedores"));
    // The default asks the user for a cash register with the choice dialog; the member is public
    // so it can be replaced, and paga treats an empty function like a cancelled choice.
    chooseRegister = [this] { return chooseCashRegister(m_dados, this); };

    auto *make = new QGroupBox(QStringLiteral("Gerar Parcelas"), this);
    auto *makeLayout = new QGridLayout(make);
    // SeriesInputs receives the group's grid layout and lays out its own fields in it, so the
    // cells used below must stay clear of the ones it takes.
    m_series = new SeriesInputs(make, makeLayout, 0);
    m_supplier = new QComboBox(make);
    m_supplier->setObjectName(QStringLiteral("CbFornecedor"));
    m_description = new QLineEdit(make);
    m_description->setObjectName(QStringLiteral("EdDescricao"));
    m_description->setMaxLength(255);
    m_reminder = new QCheckBox(QStringLiteral("Lembrete automático"), make);
    m_reminder->setObjectName(QStringLiteral("CkLembrete"));
    // New series get the automatic reminder unless the user unticks it.
    m_reminder->setChecked(true);
    auto *generate = button(make, QStringLiteral("Gerar"), QStringLiteral("BtGerar"));
    connect(generate, &QPushButton::clicked, this, &TFrmPagamentoFornecedores::gerar);
    makeLayout->addWidget(new QLabel(QStringLiteral("Fornecedor"), make), 2, 2);
    makeLayout->addWidget(m_supplier, 2, 3);
    makeLayout->addWidget(new QLabel(QStringLiteral("Descrição"), make), 3, 0);
    makeLayout->addWidget(m_description, 3, 1, 1, 3);
    makeLayout->addWidget(m_reminder, 4, 0, 1, 2);
    makeLayout->addWidget(generate, 4, 3, Qt::AlignRight);
    makeLayout->setColumnStretch(3, 1);

    auto *bills = new QGroupBox(QStringLiteral("Parcelas"), this);
    m_grid = new QTableView(bills);
    m_grid->setObjectName(QStringLiteral("GrParcelas"));
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->verticalHeader()->hide();
    // A null value shows as blank rather than as a formatted zero; other values go through double
    // into Money for the currency text.
    const auto amount = [](const QVariant &v) { return v.isNull() ? QString() : currencyText(Money::fromDouble(v.toDouble())); };
    // The model reads the same SqlFornecedores query that currentBill, showPaid, reread, imprimir
    // and filtrar use. Codigo and Pago are read from it but are not shown as columns.
    m_model = new DataGridModel(dados.SqlFornecedores(),
                                {{QStringLiteral("Fornecedor"), QStringLiteral("Fornecedor")},
                                 {QStringLiteral("Descricao"), QStringLiteral("Descrição")},
                                 {QStringLiteral("Valor"), QStringLiteral("Valor"), amount},
                                 {QStringLiteral("Parcela"), QStringLiteral("Parcela")},
                                 {QStringLiteral("Vencimento"), QStringLiteral("Vencimento")},
                                 {QStringLiteral("Data"), QStringLiteral("Data")},
                                 {QStringLiteral("Aviso"), QStringLiteral("Aviso")}},
                                this);
    m_model->attach(m_grid);
    // Any move to another row refreshes the "Pago" label, which showPaid reads from the query's
    // current row.
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] { showPaid(); });
    m_paid = new QLabel(bills);
    m_paid->setObjectName(QStringLiteral("LbPago"));
    auto *billButtons = new QHBoxLayout;
    billButtons->addWidget(new QLabel(QStringLiteral("Pago"), bills));
    billButtons->addWidget(m_paid);
    billButtons->addStretch();
    // Caption, object name and slot for each bill button. "Atualizar" runs filtrar rather than
    // reread, so the filter fields are applied again.
    const QList<std::tuple<QString, QString, void (TFrmPagamentoFornecedores::*)()>> actions{
        {QStringLiteral("Excluir"), QStringLiteral("BtExcluir"), &TFrmPagamentoFornecedores::excluir},
        {QStringLiteral("Paga"), QStringLiteral("BtPaga"), &TFrmPagamentoFornecedores::paga},
        {QStringLiteral("Aviso"), QStringLiteral("BtAviso"), &TFrmPagamentoFornecedores::aviso},
        {QStringLiteral("Imprimir"), QStringLiteral("BtImprimir"), &TFrmPagamentoFornecedores::imprimir},
        {QStringLiteral("Atualizar"), QStringLiteral("BtAtualizar"), &TFrmPagamentoFornecedores::filtrar}};
    for (const auto &[caption, name, slot] : actions) {
        auto *b = button(bills, caption, name);
        connect(b, &QPushButton::clicked, this, slot);
        billButtons->addWidget(b);
    }
    auto *billsLayout = new QVBoxLayout(bills);
    billsLayout->addWidget(m_grid, 1);
    billsLayout->addLayout(billButtons);

    auto *filter = new QGroupBox(QStringLiteral("Filtrar"), this);
    m_from = new QLineEdit(filter);
    m_from->setObjectName(QStringLiteral("EdVencimentoDe"));
    m_to = new QLineEdit(filter);
    m_to->setObjectName(QStringLiteral("EdVencimentoAte"));
    for (QLineEdit *date : {m_from, m_to})
        date->setInputMask(QStringLiteral("99/99/9999"));
    m_filterSupplier = new QComboBox(filter);
    m_filterSupplier->setObjectName(QStringLiteral("CbFiltroFornecedor"));
    m_filterPaid = new QCheckBox(QStringLiteral("Paga"), filter);
    m_filterPaid->setObjectName(QStringLiteral("CkPaga"));
    m_filterUnpaid = new QCheckBox(QStringLiteral("Não Paga"), filter);
    m_filterUnpaid->setObjectName(QStringLiteral("CkNaoPaga"));
    auto *apply = button(filter, QStringLiteral("Filtrar"), QStringLiteral("BtFiltrar"));
    connect(apply, &QPushButton::clicked, this, &TFrmPagamentoFornecedores::filtrar);
    auto *clear = button(filter, QStringLiteral("Limpar"), QStringLiteral("BtLimpar"));
    connect(clear, &QPushButton::clicked, this, &TFrmPagamentoFornecedores::limpar);
    auto *filterLayout = new QHBoxLayout(filter);
    filterLayout->addWidget(new QLabel(QStringLiteral("Vencimento de"), filter));
    filterLayout->addWidget(m_from);
    filterLayout->addWidget(new QLabel(QStringLiteral("Vencimento até"), filter));
    filterLayout->addWidget(m_to);
    filterLayout->addWidget(new QLabel(QStringLiteral("Fornecedor"), filter));
    filterLayout->addWidget(m_filterSupplier, 1);
    filterLayout->addWidget(m_filterPaid);
    filterLayout->addWidget(m_filterUnpaid);
    filterLayout->addWidget(apply);
    filterLayout->addWidget(clear);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(make);
    layout->addWidget(bills, 1);
    layout->addWidget(filter);
    resize(1000, 640);
    noButtonOnEnter(this);
}

void TFrmPagamentoFornecedores::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Both lists are rebuilt on every show. The first item is blank and carries 0: gerar rejects 0
    // as "no supplier", and filtrar ignores index 0.
    for (QComboBox *list : {m_supplier, m_filterSupplier}) {
        list->clear();
        list->addItem(QString(), 0);
        // If the query fails, the list keeps only the blank item.
        if (auto q = m_dados.runner().run(QStringLiteral("SELECT `Codigo`, `Nome` FROM `fornecedores` ORDER BY `Nome`")))
            while (q->next())
                list->addItem(q->value(1).toString(), q->value(0));
    }
    // The grid is loaded here, so it matches the filter fields as they stand when the window
    // opens.
    filtrar();
}

qlonglong TFrmPagamentoFornecedores::currentBill() const
{
    QueryObject &list = m_dados.SqlFornecedores();
    // 0 means "no bill": there is no current row, for example when the list is empty. Every action
    // checks for it before doing anything.
    return list.currentIndex() >= 0 ? list.value(QStringLiteral("Codigo")).toLongLong() : 0;
}

void TFrmPagamentoFornecedores::showPaid()
{
    QueryObject &list = m_dados.SqlFornecedores();
    // "Sim" only when Pago is 1; any other value shows "Não", and having no current row shows
    // nothing.
    m_paid->setText(list.currentIndex() < 0                           ? QString()
                    : list.value(QStringLiteral("Pago")).toInt() == 1 ? QStringLiteral("Sim")
                                                                      : QStringLiteral("Não"));
}

void TFrmPagamentoFornecedores::reread()
{
    QueryObject &list = m_dados.SqlFornecedores();
    // The code is taken before open, because reopening moves the current row.
    const qlonglong bill = currentBill();
    list.open();
    // A deleted bill, or no bill at all, is not looked for; the query keeps whatever row open left
    // current.
    if (bill != 0)
        list.locate(QStringLiteral("Codigo"), bill);
    showPaid();
}

void TFrmPagamentoFornecedores::gerar()
{
    const qlonglong supplier = m_supplier->currentData().toLongLong();
    // The blank first item carries 0, so a generation without a supplier is refused before
    // anything is asked.
    if (supplier == 0) {
        m_dialogs.message(QStringLiteral("informe o fornecedor"));
        return;
    }
    if (!m_dialogs.question(QStringLiteral("posso gerar as parcelas?"), DefaultAnswer::Yes))
        return;
    QString notice;
    // On failure, the notice filled in by generate is shown; when it stays empty, the general
    // message for series errors is shown instead.
    if (!SupplierBills(m_dados).generate(supplier, m_series->input(), m_description->text(), m_reminder->isChecked(), &notice))
        m_dialogs.message(notice.isEmpty() ? instalmentSeriesErrorMessage() : notice);
    // The list is reread whether or not generation succeeded.
    reread();
}

void TFrmPagamentoFornecedores::excluir()
{
    const qlonglong bill = currentBill();
    if (bill == 0 || !m_dialogs.question(QStringLiteral("posso excluir este registro?"), DefaultAnswer::No))
        return;
    // The bill is deleted through the table object, not through the grid's query, so it is found
    // again there by Codigo. Any pending edit is cancelled and the table refreshed first, so the
    // locate sees rows changed elsewhere.
    TableObject &bills = m_dados.TblFornecedor_Pagamentos();
    if (bills.isEditing())
        bills.cancel();
    bills.refresh();
    // If the bill is already gone, locate fails and nothing is reported; only a failed remove is
    // shown, through tellFailure.
    if (bills.locate(QStringLiteral("Codigo"), bill) && !bills.remove())
        tellFailure(bills, m_dialogs);
    reread();
}

void TFrmPagamentoFornecedores::paga()
{
    const qlonglong bill = currentBill();
    if (bill == 0)
        return;
    if (!m_dialogs.question(QStringLiteral("posso confirmar o pagamento?"), DefaultAnswer::No)) {
        // A refused confirmation still rereads, so the grid shows any change made at another
        // station.
        reread();
        return;
    }
    // Both questions come first: the bill and its cash-book entry are then written together.
    std::optional<qlonglong> cashRegister;
    if (m_dialogs.question(QStringLiteral("posso realizar o lançamento deste pagamento no caixa?"), DefaultAnswer::No)) {
        // With no chooser set, this is the same as a cancelled choice: nothing is paid.
        cashRegister = chooseRegister ? chooseRegister() : std::nullopt;
        if (!cashRegister) {
            m_dialogs.message(noCashRegisterChosenMessage());
            reread();
            return;
        }
    }
    QString error;
    // An empty cashRegister means the bill is marked as paid without any cash-book entry. The
    // results below show the bill's state as pay found it, which can differ from the row shown in
    // the grid.
    switch (SupplierBills(m_dados).pay(bill, cashRegister, &error)) {
    case SupplierBills::PaymentResult::Done:
        break;
    case SupplierBills::PaymentResult::AlreadyPaid:
        m_dialogs.message(QStringLiteral("esta conta já foi paga em outra estação"));
        break;
    case SupplierBills::PaymentResult::NotFound:
        m_dialogs.message(QStringLiteral("esta conta foi excluída em outra estação"));
        break;
    case SupplierBills::PaymentResult::Failed:
        m_dialogs.message(QStringLiteral("não consegui registrar o pagamento: %1").arg(error));
        break;
    }
    // Reread after every outcome, so the "Pago" label and the grid show the stored state.
    reread();
}

void TFrmPagamentoFornecedores::aviso()
{
    const qlonglong bill = currentBill();
    if (bill == 0 || !m_dialogs.question(QStringLiteral("posso alterar o aviso deste registro?"), DefaultAnswer::Yes))
        return;
    // Flips the bill's reminder flag. The result is not checked; reread shows whatever state is
    // stored.
    SupplierBills(m_dados).toggleReminder(bill);
    reread();
}

void TFrmPagamentoFornecedores::imprimir()
{
    QueryObject &list = m_dados.SqlFornecedores();
    // The loop below moves the query's current row through every record. The old position is
    // restored afterwards by index, which holds because the query is not reopened in between.
    const int current = list.currentIndex();
    QList<BillLine> lines;
    // On an empty list, first() is false, so the report is previewed with no lines.
    for (bool more = list.first(); more && !list.eof(); more = list.next())
        lines << BillLine{list.value(QStringLiteral("Fornecedor")).toString(),
                          list.value(QStringLiteral("Descricao")).toString(),
                          list.value(QStringLiteral("Vencimento")).toDate(),
                          Money::fromDouble(list.value(QStringLiteral("Valor")).toDouble()),
                          list.value(QStringLiteral("Parcela")).toString(),
                          list.value(QStringLiteral("Pago")).toInt() == 1};
    if (current >= 0)
        list.setCurrentIndex(current);
    m_outputs.preview(billsReport(clinicData(m_dados), lines), this);
}

void TFrmPagamentoFornecedores::filtrar()
{
    // Codigo <> 0 is the starting condition; each filter that is set is ANDed onto it.
    Filter f = Filter::notEquals(QStringLiteral("Codigo"), 0);
    const QString from = blankDate(m_from->text());
    const QString to = blankDate(m_to->text());
    const QDate fromDate = dateFromText(from);
    const QDate toDate = dateFromText(to);
    // A blank box sets no bound. Text that is no date stops here with a message, and the list
    // stays as it was.
    if ((!from.isEmpty() && !fromDate.isValid()) || (!to.isEmpty() && !toDate.isValid())) {
        m_dialogs.message(QStringLiteral("erro ao aplicar o filtro.  tente novamente"));
        return;
    }
    if (fromDate.isValid())
        f = f && Filter::greaterOrEqual(QStringLiteral("Vencimento"), fromDate);
    if (toDate.isValid())
        f = f && Filter::lessOrEqual(QStringLiteral("Vencimento"), toDate);
    // Index 0 is the blank item. The supplier is matched by the name shown in the list, not by its
    // code.
    if (m_filterSupplier->currentIndex() > 0)
        f = f && Filter::equals(QStringLiteral("Fornecedor"), m_filterSupplier->currentText());
    if (m_filterPaid->isChecked())
        f = f && Filter::equals(QStringLiteral("Pago"), 1);
    // With both boxes ticked, the condition asks for Pago = 1 and Pago = 0, so no row matches.
    // With neither ticked, paid and unpaid bills are both listed.
    if (m_filterUnpaid->isChecked())
        f = f && Filter::equals(QStringLiteral("Pago"), 0);
    QueryObject &list = m_dados.SqlFornecedores();
    // The condition is set before the query is reopened; if either step fails, only the message is
    // shown.
    if (!list.setCondition(f) || !list.open()) {
        m_dialogs.message(QStringLiteral("erro ao aplicar o filtro.  tente novamente"));
        return;
    }
    showPaid();
}

void TFrmPagamentoFornecedores::limpar()
{
    m_from->clear();
    m_to->clear();
    m_filterSupplier->setCurrentIndex(0);
    m_filterPaid->setChecked(false);
    m_filterUnpaid->setChecked(false);
    // After every field is reset, only the Codigo <> 0 condition is left.
    filtrar();
}

} // namespace quelvara::finance
