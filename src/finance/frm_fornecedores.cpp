/*
 * Builds two record windows over the data module's tables: a supplier form whose line edits and
 * category combo are bound through a FieldBinding to TblFornecedores, and a small category list
 * over TblFornecedor_Categorias. Each time the supplier window is shown it refreshes the table,
 * moves to the first row when none is current, and refills the category and name-search combos
 * from SQL; a successful save or delete, and every refresh, refill them again so new names and
 * categories appear. Searching by name or code only moves the table's current row through locate.
 * Hiding either window cancels an unsaved edit, and printing turns the current row plus its
 * category name into a report preview.
 */
#include "finance/frm_fornecedores.h"

#include "data/dm_dados.h"
#include "finance/lookups.h"
#include "finance/money_reports.h"
#include "finance/window_support.h"
#include "widgets/data_grid_model.h"
#include "widgets/dialog_service.h"
#include "widgets/field_binding.h"
#include "widgets/input_rules.h"
#include "widgets/record_toolbar.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTableView>
#include <QVBoxLayout>

namespace quelvara::finance {

namespace {

// Runs the query and makes one Choice per row, code from the first column and text from the
// second; a failed query yields an empty list, so the combo it feeds is simply left empty.
QList<Choice> choices(TDmDados &dados, const QString &sql)
{
    QList<Choice> list;
    if (auto q = dados.runner().run(sql))
        while (q->next())
            list << Choice{q->value(0).toLongLong(), q->value(1).toString(), {}};
    return list;
}

} // namespace

// The binding is created in the initializer list because the loop below binds every edit to it;
// all widgets are parented to this dialog or its group boxes, so Qt frees them with the window.
TFrmFornecedores::TFrmFornecedores(TDmDados &dados, DialogService &dialogs, QWidget *parent)
    : QDialog(parent)
    , m_dados(dados)
    , m_dialogs(dialogs)
    , m_binding(new FieldBinding(dados.TblFornecedores(), this))
{
    setObjectName(QStringLiteral("TFrmFornecedores"));
    setWindowTitle(QStringLiteral("Cadastro de Fornecedores"));
    TableObject &suppliers = dados.TblFornecedores();

    auto *data = new QGroupBox(QStringLiteral("Dados"), this);
    auto *form = new QGridLayout(data);
    // One form row: caption, table field, object name, optional input mask and maximum length,
    // where the length is used only for boxes without a mask.
    struct Box {
        QString label, field, name, mask;
        int length;
    };
    const QList<Box> boxes{
        {QStringLiteral("Nome"), QStringLiteral("Nome"), QStringLiteral("EdNome"), {}, 255},
        {QStringLiteral("Endereço"), QStringLiteral("Endereco"), QStringLiteral("EdEndereco"), {}, 255},
        {QStringLiteral("Bairro"), QStringLiteral("Bairro"), QStringLiteral("EdBairro"), {}, 100},
        {QStringLiteral("Complemento"), QStringLiteral("Complemento"), QStringLiteral("EdComplemento"), {}, 100},
        {QStringLiteral("Cep"), QStringLiteral("Cep"), QStringLiteral("EdCep"), QStringLiteral("99999-999"), 20},
        {QStringLiteral("Cidade"), QStringLiteral("Cidade"), QStringLiteral("EdCidade"), {}, 150},
        {QStringLiteral("UF"), QStringLiteral("Uf"), QStringLiteral("EdUf"), {}, 2},
        {QStringLiteral("Telefone"), QStringLiteral("Telefone"), QStringLiteral("EdTelefone"), QStringLiteral("(99)9999-9999"),
         20},
        {QStringLiteral("Fax"), QStringLiteral("Fax"), QStringLiteral("EdFax"), QStringLiteral("(99)9999-9999"), 20},
        {QStringLiteral("E-mail"), QStringLiteral("Email"), QStringLiteral("EdEmail"), {}, 255},
        {QStringLiteral("Contato"), QStringLiteral("Contato"), QStringLiteral("EdContato"), {}, 255},
        {QStringLiteral("Cpf/Cnpj"), QStringLiteral("Cnpj"), QStringLiteral("EdCnpj"), QStringLiteral("99.999.999/9999-99"), 20},
        {QStringLiteral("Rg/IE"), QStringLiteral("Ie"), QStringLiteral("EdIe"), {}, 30},
    };
    // Lays the thirteen boxes out two to a row: box i goes on row i/2 with its label in column
    // (i%2)*2 and the edit just after it. For example i=4 (Cep) lands on row 2, columns 0 and 1,
    // and i=5 (Cidade) on row 2, columns 2 and 3.
    for (int i = 0; i < boxes.size(); ++i) {
        auto *edit = new QLineEdit(data);
        edit->setObjectName(boxes[i].name);
        // Masked boxes are limited by setEntryMask, so setMaxLength is applied only to the
        // unmasked ones.
        if (!boxes[i].mask.isEmpty())
            setEntryMask(edit, boxes[i].mask);
        else
            edit->setMaxLength(boxes[i].length);
        m_binding->bind(edit, boxes[i].field);
        form->addWidget(new QLabel(boxes[i].label, data), i / 2, (i % 2) * 2);
        form->addWidget(edit, i / 2, (i % 2) * 2 + 1);
    }
    m_category = new QComboBox(data);
    m_category->setObjectName(QStringLiteral("CbCategoria"));
    m_category->setToolTip(QStringLiteral("CTRL+Y para limpar"));
    bindCode(*m_binding, m_category, QStringLiteral("Categoria"));
    // WidgetShortcut makes Ctrl+Y act only while the category combo has focus; it resets the combo
    // to index 0 and writes a null Categoria, leaving the supplier with no category.
    auto *clear = new QShortcut(QKeySequence(QStringLiteral("Ctrl+Y")), m_category, nullptr, nullptr, Qt::WidgetShortcut);
    connect(clear, &QShortcut::activated, this, [this] {
        m_category->setCurrentIndex(0);
        m_binding->write(QStringLiteral("Categoria"), QVariant());
    });
    // The category row follows the last box row: with 13 boxes (13+1)/2 = 7, one below row 6 where
    // Rg/IE sits; rounding up keeps it clear of an odd last row.
    const int row = (boxes.size() + 1) / 2;
    form->addWidget(new QLabel(QStringLiteral("Categoria"), data), row, 0);
    form->addWidget(m_category, row, 1);
    // Only the edit columns 1 and 3 stretch, so the label columns keep their natural width.
    form->setColumnStretch(1, 1);
    form->setColumnStretch(3, 1);

    auto *search = new QGroupBox(QStringLiteral("Pesquisa"), this);
    m_search = new QComboBox(search);
    m_search->setObjectName(QStringLiteral("CbPesquisaNome"));
    m_search->setMinimumWidth(260);
    // Picking a name locates the row whose Codigo is stored as that item's data; the combo itself
    // is not bound to any field.
    connect(m_search, &QComboBox::activated, this,
            [this](int index) { m_dados.TblFornecedores().locate(QStringLiteral("Codigo"), m_search->itemData(index)); });
    m_code = new QLineEdit(search);
    m_code->setObjectName(QStringLiteral("EdPesquisaCodigo"));
    // Accepts only non-negative whole numbers within the int range.
    m_code->setValidator(new QIntValidator(0, 2147483647, m_code));
    m_code->setMaximumWidth(90);
    // Searches on every keystroke rather than on Enter; emptying the box leaves the current row
    // where it is.
    connect(m_code, &QLineEdit::textEdited, this, [this](const QString &text) {
        if (!text.isEmpty())
            m_dados.TblFornecedores().locate(QStringLiteral("Codigo"), text.toLongLong());
    });
    auto *navigator = new RecordToolbar(suppliers, dialogs, this,
                                        {RecordToolbar::First, RecordToolbar::Prior, RecordToolbar::Next, RecordToolbar::Last});
    auto *searchLayout = new QHBoxLayout(search);
    searchLayout->addWidget(new QLabel(QStringLiteral("Nome"), search));
    searchLayout->addWidget(m_search, 1);
    searchLayout->addWidget(new QLabel(QStringLiteral("Código"), search));
    searchLayout->addWidget(m_code);
    searchLayout->addWidget(navigator);

    // Salvar, Excluir and Atualizar are replaced below so that a successful save or delete, and
    // every refresh, refill both combos; a failed save or delete leaves the lists as they were.
    auto *toolbar = new RecordToolbar(suppliers, dialogs, this,
                                      {RecordToolbar::Novo, RecordToolbar::Salvar, RecordToolbar::Editar, RecordToolbar::Cancelar,
                                       RecordToolbar::Excluir, RecordToolbar::Atualizar, RecordToolbar::Sair});
    QPushButton *print = toolbar->addButton(QStringLiteral("Imprimir"));
    print->setObjectName(QStringLiteral("BtImprimir"));
    connect(print, &QPushButton::clicked, this, &TFrmFornecedores::imprimir);
    toolbar->setAction(RecordToolbar::Salvar, [this, toolbar] {
        if (toolbar->save())
            fillLists();
    });
    toolbar->setAction(RecordToolbar::Excluir, [this, toolbar] {
        if (toolbar->remove())
            fillLists();
    });
    toolbar->setAction(RecordToolbar::Atualizar, [this] {
        m_dados.TblFornecedores().refresh();
        fillLists();
    });

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(data);
    layout->addWidget(search);
    layout->addWidget(toolbar);
    resize(900, 520);
    noButtonOnEnter(this);
}

void TFrmFornecedores::fillLists()
{
    // The chosen category code is read before the combo is cleared so it can be reselected
    // afterwards; a missing or null value reads as 0.
    const qlonglong category = m_category->currentData().toLongLong();
    {
        // The blocker keeps the clear and refill from emitting change signals while the list is
        // rebuilt.
        const QSignalBlocker block(m_category);
        m_category->clear();
        fillCodes(
            m_category,
            choices(m_dados, QStringLiteral("SELECT `Codigo`, `Categoria` FROM `fornecedor_categorias` ORDER BY `Categoria`")),
            true);
        // When the old code is no longer listed findData returns -1 and qMax falls back to index
        // 0.
        m_category->setCurrentIndex(qMax(0, m_category->findData(category)));
    }
    // Refreshed after the blocker is released, so the bound combo then shows the category stored
    // in the record.
    m_binding->refresh();
    m_search->clear();
    for (const Choice &c : choices(m_dados, QStringLiteral("SELECT `Codigo`, `Nome` FROM `fornecedores` ORDER BY `Nome`")))
        m_search->addItem(c.text, c.code);
    // Leaves the name box blank instead of showing the first supplier as if it had been chosen.
    m_search->setCurrentIndex(-1);
}

void TFrmFornecedores::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Refresh, then make sure a row is current, then refill, so the lists and the binding describe
    // the row that is actually shown.
    m_dados.TblFornecedores().refresh();
    if (!m_dados.TblFornecedores().hasCurrentRow())
        m_dados.TblFornecedores().first();
    fillLists();
}

void TFrmFornecedores::hideEvent(QHideEvent *event)
{
    // Unsaved typing is discarded on leaving; nothing is posted.
    if (m_dados.TblFornecedores().isEditing())
        m_dados.TblFornecedores().cancel();
    QDialog::hideEvent(event);
}

void TFrmFornecedores::imprimir()
{
    TableObject &s = m_dados.TblFornecedores();
    // Nothing is printed when the table stands on no row.
    if (!s.hasCurrentRow())
        return;
    QString category;
    // The category name is looked up by the record's code; when the query fails or finds no row
    // the Categoria line prints empty.
    if (auto q = m_dados.runner().run(QStringLiteral("SELECT `Categoria` FROM `fornecedor_categorias` WHERE `Codigo` = ?"),
                                      {s.value(QStringLiteral("Categoria"))});
        q && q->next())
        category = q->value(0).toString();
    QList<std::pair<QString, QString>> fields;
    // Captions are read as UTF-8 because some carry accents, while field names are plain Latin-1;
    // the order here is the order of the printed lines, starting with Codigo.
    for (const auto &[label, field] :
         {std::pair{"Código", "Codigo"}, std::pair{"Nome", "Nome"}, std::pair{"Endereço", "Endereco"},
          std::pair{"Bairro", "Bairro"}, std::pair{"Complemento", "Complemento"}, std::pair{"Cep", "Cep"},
          std::pair{"Cidade", "Cidade"}, std::pair{"UF", "Uf"}, std::pair{"Telefone", "Telefone"}, std::pair{"Fax", "Fax"},
          std::pair{"E-mail", "Email"}, std::pair{"Contato", "Contato"}, std::pair{"Cpf/Cnpj", "Cnpj"}, std::pair{"Rg/IE", "Ie"}})
        fields.append({QString::fromUtf8(label), s.text(QString::fromLatin1(field))});
    fields.append({QStringLiteral("Categoria"), category});
    m_outputs.preview(supplierReport(clinicData(m_dados), fields), this);
}

TFrmCategoriasFornecedores::TFrmCategoriasFornecedores(TDmDados &dados, DialogService &dialogs, QWidget *parent)
    : QDialog(parent)
    , m_dados(dados)
{
    setObjectName(QStringLiteral("TFrmCategoriasFornecedores"));
    setWindowTitle(QStringLiteral("Categorias de Fornecedores"));
    TableObject &categories = dados.TblFornecedor_Categorias();
    auto *binding = new FieldBinding(categories, this);
    auto *group = new QGroupBox(QStringLiteral("Categorias"), this);
    auto *name = new QLineEdit(group);
    name->setObjectName(QStringLiteral("EdNome"));
    name->setMaxLength(200);
    binding->bind(name, QStringLiteral("Categoria"));
    auto *groupLayout = new QHBoxLayout(group);
    groupLayout->addWidget(new QLabel(QStringLiteral("Nome"), group));
    groupLayout->addWidget(name, 1);

    auto *find = new QGroupBox(QStringLiteral("Pesquisar"), this);
    auto *list = new QTableView(find);
    list->setObjectName(QStringLiteral("GrCategorias"));
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->verticalHeader()->hide();
    auto *model = new DataGridModel(categories, {{QStringLiteral("Categoria"), QStringLiteral("Categoria")}}, this);
    model->attach(list);
    list->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    (new QVBoxLayout(find))->addWidget(list);

    auto *toolbar = new RecordToolbar(categories, dialogs, this,
                                      {RecordToolbar::Novo, RecordToolbar::Salvar, RecordToolbar::Editar, RecordToolbar::Cancelar,
                                       RecordToolbar::Excluir, RecordToolbar::Atualizar, RecordToolbar::Sair});
    // Saved without a notice.
    toolbar->setAction(RecordToolbar::Salvar, [&categories, toolbar] {
        if (!categories.post())
            toolbar->tellFailure();
    });
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addWidget(find, 1);
    layout->addWidget(toolbar);
    resize(520, 420);
    noButtonOnEnter(this);
}

void TFrmCategoriasFornecedores::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Refreshed on every show so categories changed elsewhere appear in the list.
    m_dados.TblFornecedor_Categorias().refresh();
}

void TFrmCategoriasFornecedores::hideEvent(QHideEvent *event)
{
    if (m_dados.TblFornecedor_Categorias().isEditing())
        m_dados.TblFornecedor_Categorias().cancel();
    QDialog::hideEvent(event);
}

} // namespace quelvara::finance
