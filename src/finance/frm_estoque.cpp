/*
 * Four stock dialogs share one TDmDados: a materials register bound to TblMateriais, a withdrawal
 * form that hands a Withdrawal to Stock, and two report dialogs that ask Stock for lines and
 * preview them through their ReportOutputs. The local helper fill loads every pick list from a
 * two-column query, with the code as item data and the name as text. The register rereads its
 * table each time it is shown and cancels an unsaved edit when hidden. After a successful save,
 * delete or refresh, it rebuilds its supplier and search lists so they match the table.
 */
#include "finance/frm_estoque.h"

#include "data/dm_dados.h"
#include "domain/formats.h"
#include "finance/lookups.h"
#include "finance/money_reports.h"
#include "finance/stock.h"
#include "finance/window_support.h"
#include "widgets/currency_edit.h"
#include "widgets/dialog_service.h"
#include "widgets/field_binding.h"
#include "widgets/record_toolbar.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace quelvara::finance {

namespace {

// Each query row becomes one item, with column 1 as the text and column 0 as the item data; with
// withNone an empty-text item with data 0 comes first. Example: withNone true and rows (7, "Ana"),
// (3, "Bia") give three items with data 0, 7 and 3. If run yields nothing, the list keeps only the
// optional empty item.
void fill(TDmDados &dados, QComboBox *list, const QString &sql, bool withNone)
{
    // Clearing first lets each showing call this again without stacking duplicate items.
    list->clear();
    // Code 0 is what currentData().toLongLong() returns for "no choice", as in TFrmBaixa::ok.
    if (withNone)
        list->addItem(QString(), 0);
    if (auto q = dados.runner().run(sql))
        while (q->next())
            list->addItem(q->value(1).toString(), q->value(0));
}

QPushButton *button(QWidget *parent, const QString &caption, const QString &name)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(name);
    return b;
}

// The mask allows only digits in the day, month and year slots, but it does not check that the
// date exists; TFrmRelEstoque::ok parses the text with dateFromText, while TFrmEstoque passes it
// on as typed.
QLineEdit *dateBox(QWidget *parent, const QString &name)
{
    auto *box = new QLineEdit(parent);
    box->setObjectName(name);
    box->setInputMask(QStringLiteral("99/99/9999"));
    return box;
}

} // namespace

// TFrmBaixa's "X" button selects index 0, which is this empty item with code 0.
void fillSuppliers(TDmDados &dados, QComboBox *list)
{
    fill(dados, list, QStringLiteral("SELECT `Codigo`, `Nome` FROM `fornecedores` ORDER BY `Nome`"), true);
}

// Materials -------------------------------------------------------------------------------

TFrmMateriais::TFrmMateriais(TDmDados &dados, DialogService &dialogs, QWidget *parent)
    : QDialog(parent)
    , m_dados(dados)
    , m_binding(new FieldBinding(dados.TblMateriais(), this))
{
    // m_binding was built on TblMateriais in the initializer, so each bound box shows and edits
    // the current row of that table.
    setObjectName(QStringLiteral("TFrmMateriais"));
    setWindowTitle(QStringLiteral("Cadastro de Materiais"));
    TableObject &materials = dados.TblMateriais();
    auto *name = new QLineEdit(this);
    name->setObjectName(QStringLiteral("EdNome"));
    name->setMaxLength(255);
    m_binding->bind(name, QStringLiteral("Nome"));
    auto *stock = new CurrencyEdit(this);
    stock->setObjectName(QStringLiteral("EdEstoque"));
    bindAmount(*m_binding, stock, QStringLiteral("Estoque"));
    auto *minimum = new CurrencyEdit(this);
    minimum->setObjectName(QStringLiteral("EdMinimo"));
    bindAmount(*m_binding, minimum, QStringLiteral("Minimo"));
    // m_supplier is kept as a member because fillLists rebuilds its items; its item data is the
    // code written to Fornecedor.
    m_supplier = new QComboBox(this);
    m_supplier->setObjectName(QStringLiteral("CbFornecedor"));
    bindCode(*m_binding, m_supplier, QStringLiteral("Fornecedor"));
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Nome"), name);
    form->addRow(QStringLiteral("Estoque"), stock);
    form->addRow(QStringLiteral("Qtde. Mínima"), minimum);
    form->addRow(QStringLiteral("Fornecedor"), m_supplier);

    auto *search = new QGroupBox(QStringLiteral("Pesquisar"), this);
    // The search list is not bound: choosing an item moves TblMateriais to the row whose Codigo
    // equals the item's data.
    m_search = new QComboBox(search);
    m_search->setObjectName(QStringLiteral("CbMaterial"));
    // activated is emitted only for a user's choice, so the setCurrentIndex(-1) in fillLists does
    // not trigger a locate.
    connect(m_search, &QComboBox::activated, this,
            [this](int index) { m_dados.TblMateriais().locate(QStringLiteral("Codigo"), m_search->itemData(index)); });
    auto *searchLayout = new QHBoxLayout(search);
    searchLayout->addWidget(new QLabel(QStringLiteral("Material"), search));
    searchLayout->addWidget(m_search, 1);

    auto *toolbar = new RecordToolbar(materials, dialogs, this,
                                      {RecordToolbar::Novo, RecordToolbar::Salvar, RecordToolbar::Editar, RecordToolbar::Cancelar,
                                       RecordToolbar::Excluir, RecordToolbar::Atualizar, RecordToolbar::Sair});
    // The lists are rebuilt only when the toolbar reports success, so a new, renamed or removed
    // material shows up in the search list.
    toolbar->setAction(RecordToolbar::Salvar, [this, toolbar] {
        if (toolbar->save())
            fillLists();
    });
    // The question defaults to No, so the edit is dropped only after an explicit yes.
    toolbar->setAction(RecordToolbar::Cancelar, [this, &dialogs] {
        if (dialogs.question(QStringLiteral("posso cancelar este registro?"), DefaultAnswer::No))
            m_dados.TblMateriais().cancel();
    });
    toolbar->setAction(RecordToolbar::Excluir, [this, toolbar] {
        if (toolbar->remove())
            fillLists();
    });
    toolbar->setAction(RecordToolbar::Atualizar, [this] {
        m_dados.TblMateriais().refresh();
        fillLists();
    });
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(search);
    layout->addWidget(toolbar);
    resize(640, 320);
    noButtonOnEnter(this);
}

// Signals of m_supplier are blocked while it is cleared and refilled, so the passing index changes
// reach no listener. m_binding->refresh then runs after the items exist, so the current row's
// supplier can be shown in the rebuilt list.
void TFrmMateriais::fillLists()
{
    {
        const QSignalBlocker block(m_supplier);
        fillSuppliers(m_dados, m_supplier);
    }
    m_binding->refresh();
    fill(m_dados, m_search, QStringLiteral("SELECT `Codigo`, `Nome` FROM `materiais` ORDER BY `Nome`"), false);
    // Index -1 leaves the search box blank, so no material looks chosen after a refill.
    m_search->setCurrentIndex(-1);
}

// The table is reread on every showing. If it has no current row, it moves to the first one so the
// bound boxes have a record to show before the lists are filled.
void TFrmMateriais::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    m_dados.TblMateriais().refresh();
    if (!m_dados.TblMateriais().hasCurrentRow())
        m_dados.TblMateriais().first();
    fillLists();
}

void TFrmMateriais::hideEvent(QHideEvent *event)
{
    // An unsaved edit is dropped on hiding, so TblMateriais is not left in edit mode for the next
    // showing.
    if (m_dados.TblMateriais().isEditing())
        m_dados.TblMateriais().cancel();
    QDialog::hideEvent(event);
}

// Withdrawals ----------------------------------------------------------------------------

TFrmEstoque::TFrmEstoque(TDmDados &dados, DialogService &dialogs, QWidget *parent)
    : QDialog(parent)
    , m_dados(dados)
    , m_dialogs(dialogs)
{
    setObjectName(QStringLiteral("TFrmEstoque"));
    setWindowTitle(QStringLiteral("Controle de Estoque"));
    m_material = new QComboBox(this);
    m_material->setObjectName(QStringLiteral("CbMaterial"));
    m_quantity = new CurrencyEdit(this);
    m_quantity->setObjectName(QStringLiteral("EdQuantidade"));
    m_responsible = new QComboBox(this);
    m_responsible->setObjectName(QStringLiteral("CbResponsavel"));
    m_date = dateBox(this, QStringLiteral("EdData"));
    auto *withdraw = button(this, QStringLiteral("Retirar"), QStringLiteral("BtRetirar"));
    // BtRetirar is the only trigger of retirar in this dialog.
    connect(withdraw, &QPushButton::clicked, this, &TFrmEstoque::retirar);
    auto *form = new QFormLayout(this);
    form->addRow(QStringLiteral("Material"), m_material);
    form->addRow(QStringLiteral("Quantidade"), m_quantity);
    form->addRow(QStringLiteral("Responsável"), m_responsible);
    form->addRow(QStringLiteral("Data"), m_date);
    form->addRow(QString(), withdraw);
    resize(460, 220);
    noButtonOnEnter(this);
}

void TFrmEstoque::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Both lists are reloaded on each showing and left with no choice. The date box keeps its text
    // between showings.
    fill(m_dados, m_material, QStringLiteral("SELECT `Codigo`, `Nome` FROM `materiais` ORDER BY `Nome`"), false);
    m_material->setCurrentIndex(-1);
    // Every user may take material, health professional or not: the list reads them all (the
    // specialists' own list elsewhere keeps its restriction).
    fill(m_dados, m_responsible, QStringLiteral("SELECT `Codigo`, `Nome` FROM `especialistas` ORDER BY `Nome`"), false);
    m_responsible->setCurrentIndex(-1);
    // The quantity gets a zero Money and then clear, so the box is left empty.
    m_quantity->setValue(Money());
    m_quantity->clear();
}

// When the user confirms, the chosen boxes are turned into a Withdrawal and Stock decides the
// outcome; declining skips straight to the reset below.
void TFrmEstoque::retirar()
{
    if (m_dialogs.question(QStringLiteral("confirma a retirada do estoque?"), DefaultAnswer::Yes)) {
        Withdrawal w;
        // No material chosen is sent as code 0.
        w.material = m_material->currentIndex() >= 0 ? m_material->currentData().toLongLong() : 0;
        w.quantity = m_quantity->commit();
        w.date = m_date->text();
        // The responsible person is passed as the shown name, not as the item's code; no choice
        // gives an empty string.
        w.responsible = m_responsible->currentIndex() >= 0 ? m_responsible->currentText() : QString();
        switch (Stock(m_dados).withdraw(w)) {
        case WithdrawalResult::Done:
            // TblMateriais is reread so it shows the new stock, but not while a register window is
            // editing it.
            if (!m_dados.TblMateriais().isEditing())
                m_dados.TblMateriais().refresh(); // the material's new stock
            m_dialogs.message(QStringLiteral("baixa realizada com sucesso"));
            break;
        case WithdrawalResult::MoreThanInStock:
            // The boxes keep what was typed.
            m_dialogs.message(QStringLiteral("quantidade solicitada é maior do que o estoque.  processo abortado"));
            return;
        case WithdrawalResult::Failed:
            m_dialogs.message(QStringLiteral("erro ao realizar a baixa no estoque"));
            break;
        }
    }
    // The boxes are reset after a decline, a Done or a Failed result; only MoreThanInStock returns
    // before this point.
    m_material->setCurrentIndex(-1);
    m_responsible->setCurrentIndex(-1);
    m_quantity->setValue(Money());
    m_quantity->clear();
}

// Withdrawal report ------------------------------------------------------------------------

TFrmRelEstoque::TFrmRelEstoque(TDmDados &dados, DialogService &dialogs, QWidget *parent)
    : QDialog(parent)
    , m_dados(dados)
    , m_dialogs(dialogs)
{
    setObjectName(QStringLiteral("TFrmRelEstoque"));
    setWindowTitle(QStringLiteral("Estoque"));
    auto *period = new QGroupBox(QStringLiteral("Período de "), this);
    m_from = dateBox(period, QStringLiteral("EdDe"));
    m_to = dateBox(period, QStringLiteral("EdAte"));
    auto *go = button(period, QStringLiteral("Ok"), QStringLiteral("BtOk"));
    connect(go, &QPushButton::clicked, this, &TFrmRelEstoque::ok);
    auto *row = new QHBoxLayout(period);
    row->addWidget(new QLabel(QStringLiteral("De"), period));
    row->addWidget(m_from);
    row->addWidget(new QLabel(QStringLiteral("Até"), period));
    row->addWidget(m_to);
    row->addWidget(go);
    (new QVBoxLayout(this))->addWidget(period);
    noButtonOnEnter(this);
}

void TFrmRelEstoque::ok()
{
    // A date that does not parse leaves lines empty, so it gets the same "parâmetros errados"
    // message as a failed query from withdrawals.
    const QDate from = dateFromText(m_from->text());
    const QDate to = dateFromText(m_to->text());
    std::optional<QList<Stock::WithdrawalLine>> lines;
    if (from.isValid() && to.isValid())
        lines = Stock(m_dados).withdrawals(from, to);
    if (!lines) {
        m_dialogs.message(QStringLiteral("parâmetros errados"));
        return;
    }
    // The report is built from the clinic data and the period's lines and opened in preview with
    // this dialog as parent.
    m_outputs.preview(withdrawalsReport(clinicData(m_dados), *lines), this);
}

// Below-minimum report ---------------------------------------------------------------------

TFrmBaixa::TFrmBaixa(TDmDados &dados, DialogService &dialogs, QWidget *parent)
    : QDialog(parent)
    , m_dados(dados)
    , m_dialogs(dialogs)
{
    setObjectName(QStringLiteral("TFrmBaixa"));
    setWindowTitle(QStringLiteral("Materiais em Baixa"));
    m_supplier = new QComboBox(this);
    m_supplier->setObjectName(QStringLiteral("CbFornecedor"));
    m_supplier->setMinimumWidth(240);
    auto *clear = button(this, QStringLiteral("X"), QStringLiteral("BtLimparFornecedor"));
    clear->setMaximumWidth(28);
    // Index 0 is the empty supplier item with code 0, used as "no supplier filter" by ok.
    connect(clear, &QPushButton::clicked, this, [this] { m_supplier->setCurrentIndex(0); });
    m_belowOnly = new QCheckBox(QStringLiteral("Apenas materiais com estoque abaixo do mínimo"), this);
    m_belowOnly->setObjectName(QStringLiteral("CkAbaixo"));
    auto *go = button(this, QStringLiteral("OK"), QStringLiteral("BtOk"));
    connect(go, &QPushButton::clicked, this, &TFrmBaixa::ok);
    auto *supplierRow = new QHBoxLayout;
    supplierRow->addWidget(new QLabel(QStringLiteral("Fornecedor"), this));
    supplierRow->addWidget(m_supplier, 1);
    supplierRow->addWidget(clear);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(supplierRow);
    layout->addWidget(m_belowOnly);
    layout->addWidget(go, 0, Qt::AlignRight);
    noButtonOnEnter(this);
}

void TFrmBaixa::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The suppliers are reloaded on each showing; adding items to the cleared list makes the empty
    // first item current again.
    fillSuppliers(m_dados, m_supplier);
}

void TFrmBaixa::ok()
{
    // The supplier is read as code 0 for the empty item, and also when the list is empty. The
    // checkbox decides whether lowStock keeps only materials below their minimum.
    const auto lines = Stock(m_dados).lowStock(m_supplier->currentData().toLongLong(), m_belowOnly->isChecked());
    if (!lines) {
        m_dialogs.message(QStringLiteral("houve erros.  refaça a operação"));
        return;
    }
    m_outputs.preview(lowStockReport(clinicData(m_dados), *lines), this);
}

} // namespace quelvara::finance
