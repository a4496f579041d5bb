/*
 * Dialog for maintaining health-insurance plans (TblConvenios) and, for each plan, its procedure
 * values (TblIndices). The top toolbar edits the plan through m_binding, and the Pesquisa combo
 * and navigator move the current plan. The procedure grid is filtered to m_procedurePlan, which
 * refreshProcedures recomputes after every move, save, cancel or delete. Procedures can be added
 * or saved only once their plan is saved (planSaved), and saveProcedure posts a pending procedure
 * before the filter changes. showEvent reloads everything, hideEvent cancels and unfilters the
 * procedures, and reject asks whether to save or discard pending edits.
 */
#include "patients/frm_convenios.h"

#include "data/dm_dados.h"
#include "data/schema/catalog.h"
#include "patients/patient_registry.h"
#include "patients/plan_list.h"
#include "reports/data_rows.h"
#include "reports/report_preview.h"
#include "widgets/currency_edit.h"
#include "widgets/data_grid_model.h"
#include "widgets/dialog_service.h"
#include "widgets/field_binding.h"
#include "widgets/input_rules.h"
#include "widgets/record_toolbar.h"
#include "widgets/window_parts.h"
#include "widgets/window_rules.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

namespace quelvara {

namespace {

// The procedure's name takes no more characters than its column holds.
class ProcedureNameDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // The editor's length is capped at the text length the schema gives the "Indice" column of
    // "indices". Editors that are not a QLineEdit are returned unchanged.
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QWidget *editor = QStyledItemDelegate::createEditor(parent, option, index);
        if (auto *line = qobject_cast<QLineEdit *>(editor))
            line->setMaxLength(schema::findTable(QStringLiteral("indices"))->column(QStringLiteral("Indice"))->textLength());
        return editor;
    }
};

} // namespace

TFrmConvenios::TFrmConvenios(TDmDados &dados, DialogService &dialogs, QWidget *parent)
    : QDialog(parent)
    , m_dados(dados)
    , m_dialogs(dialogs)
    , m_binding(new FieldBinding(dados.TblConvenios(), this))
{
    setObjectName(QStringLiteral("TFrmConvenios"));
    setWindowTitle(QStringLiteral("Convênios"));
    // The parts are built in reading order. m_toolbar is set before the other boxes, and the
    // toolbar's lambdas use it only when clicked.
    m_toolbar = buttonRow();
    QGroupBox *data = dataBox();
    QGroupBox *search = searchBox();
    QGroupBox *indices = indicesBox();

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_toolbar);
    layout->addWidget(data);
    layout->addWidget(search);
    layout->addWidget(indices, 1);
    // Every button in the window, including those inside the toolbars, is set not to autoDefault,
    // so Enter in a field presses none of them.
    for (QPushButton *b : findChildren<QPushButton *>())
        b->setAutoDefault(false);
    // The default preview shows the plan list in the print preview, parented to this dialog.
    preview = [this](const ReportLayout &layout) { showPreview(layout, this); };
    resize(820, 640);
}

// The plan's button row: saving or deleting a plan reloads the plan list of "Pesquisa".
RecordToolbar *TFrmConvenios::buttonRow()
{
    TableObject &plans = m_dados.TblConvenios();
    auto *toolbar = new RecordToolbar(plans, m_dialogs, this,
                                      {RecordToolbar::Novo, RecordToolbar::Salvar, RecordToolbar::Editar, RecordToolbar::Cancelar,
                                       RecordToolbar::Excluir, RecordToolbar::Atualizar, RecordToolbar::Sair});
    QPushButton *print = toolbar->addButton(QStringLiteral("Imprimir"));
    print->setObjectName(QStringLiteral("BtImprimir"));
    connect(print, &QPushButton::clicked, this, &TFrmConvenios::imprimir);
    // If insert() fails, nothing more happens. Otherwise the table is in Insert state, so
    // refreshProcedures filters the grid to no plan.
    toolbar->setAction(RecordToolbar::Novo, [this, &plans] {
        if (!plans.insert())
            return;
        refreshProcedures(); // a new plan has no procedures yet
        focusFirstField(this);
    });
    // A plan is saved only when it is in edit. The chooser is reloaded only after a successful
    // save, but the procedures are refreshed either way, which also posts a pending procedure.
    toolbar->setAction(RecordToolbar::Salvar, [this] {
        if (m_dados.TblConvenios().isEditing() && savePlan())
            loadChooser();
        refreshProcedures();
    });
    toolbar->setAction(RecordToolbar::Cancelar, [this, &plans] {
        plans.cancel();
        refreshProcedures();
    });
    toolbar->setAction(RecordToolbar::Excluir, [this] {
        if (m_toolbar->remove()) // the plan's procedures and patient links stay in their tables
            loadChooser();
        refreshProcedures();
    });
    toolbar->setAction(RecordToolbar::Atualizar, [this, &plans] {
        plans.refresh();
        loadChooser();
        refreshProcedures();
    });
    return toolbar;
}

// "Dados": the plan's fields.
QGroupBox *TFrmConvenios::dataBox()
{
    auto *data = new QGroupBox(QStringLiteral("Dados"), this);
    auto *form = new QGridLayout(data);
    // Each field edit is bound through m_binding. upper forces typed text to upper case, and
    // maxLength and mask are passed on to fieldEdit.
    const auto lineEdit = [this, data](const QString &field, int maxLength = 0, const QString &mask = {}, bool upper = false) {
        QLineEdit *e = fieldEdit(data, *m_binding, field, maxLength, mask);
        if (upper)
            typeInUpperCase(e);
        return e;
    };
    int row = 0;
    // row is captured by reference, so ++row moves the next add calls down one row. The label goes
    // at column, and the field at column + 1 spanning span columns; for example, "Número" puts its
    // label at column 4 and its field at column 5.
    const auto add = [&](const QString &caption, QWidget *field, int column = 0, int span = 1) {
        form->addWidget(new QLabel(caption, data), row, column);
        form->addWidget(field, row, column + 1, 1, span);
    };
    add(QStringLiteral("Código"), codeBox(data, *m_binding, 110));
    ++row;
    add(QStringLiteral("Convênio"), lineEdit(QStringLiteral("Nome")), 0, 5);
    ++row;
    add(QStringLiteral("Endereço"), lineEdit(QStringLiteral("Endereco")), 0, 3);
    add(QStringLiteral("Número"), lineEdit(QStringLiteral("Numero")), 4);
    ++row;
    add(QStringLiteral("Bairro"), lineEdit(QStringLiteral("Complemento")), 0, 3);
    add(QStringLiteral("Cep"), lineEdit(QStringLiteral("Cep"), 9, QStringLiteral("99999-999;_")), 4);
    ++row;
    add(QStringLiteral("Cidade"), lineEdit(QStringLiteral("Cidade")), 0, 3);
    add(QStringLiteral("UF"), lineEdit(QStringLiteral("Uf"), 2, {}, true), 4);
    ++row;
    add(QStringLiteral("Telefone"), lineEdit(QStringLiteral("Telefone"), 13));
    add(QStringLiteral("Ramal"), lineEdit(QStringLiteral("Ramal"), 0, {}, true), 2);
    add(QStringLiteral("Fax"), lineEdit(QStringLiteral("Fax"), 13), 4);
    ++row;
    add(QStringLiteral("CNPJ"), lineEdit(QStringLiteral("Cnpj"), 18, QStringLiteral("99.999.999/9999-99;_")));
    add(QStringLiteral("IE"), lineEdit(QStringLiteral("Ie"), 0, {}, true), 2);
    add(QStringLiteral("Reg. Ans"), lineEdit(QStringLiteral("Ans"), 0, {}, true), 4);
    // Fields in columns 1, 3 and 5 share the spare width 2:1:1.
    form->setColumnStretch(1, 2);
    form->setColumnStretch(3, 1);
    form->setColumnStretch(5, 1);
    return data;
}

// "Pesquisa": a plan chosen by name, or by moving through the plans.
QGroupBox *TFrmConvenios::searchBox()
{
    auto *search = new QGroupBox(QStringLiteral("Pesquisa"), this);
    auto *searchLayout = new QHBoxLayout(search);
    m_chooser = new QComboBox(search);
    m_chooser->setObjectName(QStringLiteral("CbPesquisaConvenio"));
    m_chooser->setMinimumContentsLength(30);
    // activated fires only for a choice the user makes, not for loadChooser's setCurrentIndex. The
    // grid is re-filtered only when a plan with the chosen code is found.
    connect(m_chooser, &QComboBox::activated, this, [this](int index) {
        if (index >= 0 && m_dados.TblConvenios().locate(Filter::equals(QStringLiteral("Codigo"), m_chooser->itemData(index))))
            refreshProcedures();
    });
    RecordToolbar *navigator =
        new RecordToolbar(m_dados.TblConvenios(), m_dialogs, search,
                          {RecordToolbar::First, RecordToolbar::Prior, RecordToolbar::Next, RecordToolbar::Last});
    // Each navigation click also re-filters the grid to the plan that is now current.
    for (RecordToolbar::Button move : {RecordToolbar::First, RecordToolbar::Prior, RecordToolbar::Next, RecordToolbar::Last})
        connect(navigator->button(move), &QPushButton::clicked, this, &TFrmConvenios::refreshProcedures);
    searchLayout->addWidget(new QLabel(QStringLiteral("Convênio"), search));
    searchLayout->addWidget(m_chooser, 1);
    searchLayout->addWidget(navigator);
    return search;
}

// "Índices e Valores": the plan's procedures and their values, typed in the grid.
QGroupBox *TFrmConvenios::indicesBox()
{
    TableObject &procedures = m_dados.TblIndices();
    auto *indices = new QGroupBox(QStringLiteral("Índices e Valores"), this);
    auto *indicesLayout = new QVBoxLayout(indices);
    m_grid = new QTableView(indices);
    m_grid->setObjectName(QStringLiteral("GrdIndices"));
    auto *model = new DataGridModel(procedures,
                                    {{QStringLiteral("Indice"), QStringLiteral("Procedimento"), {}, true},
                                     {QStringLiteral("Valor"), QStringLiteral("Valor"), currencyText, true}},
                                    this);
    model->attach(m_grid);
    m_grid->setItemDelegateForColumn(0, new ProcedureNameDelegate(m_grid));
    m_grid->setItemDelegateForColumn(1, new CurrencyDelegate(m_grid));
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->verticalHeader()->hide();
    // Rows are kept one font line plus 6 pixels tall.
    m_grid->verticalHeader()->setDefaultSectionSize(m_grid->fontMetrics().height() + 6);
    m_grid->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    m_grid->setColumnWidth(1, 120);
    m_procedures = new RecordToolbar(
        procedures, m_dialogs, indices,
        {RecordToolbar::Novo, RecordToolbar::Salvar, RecordToolbar::Editar, RecordToolbar::Cancelar, RecordToolbar::Excluir});
    // The plan is saved first. The new row then gets focus in its first column, so the procedure
    // name can be typed at once.
    m_procedures->setAction(RecordToolbar::Novo, [this, &procedures] {
        if (!planSaved())
            return;
        procedures.append();
        m_grid->setFocus();
        m_grid->setCurrentIndex(m_grid->model()->index(procedures.currentIndex(), 0));
    });
    // The grid is refreshed only when both the plan and the procedure were saved.
    m_procedures->setAction(RecordToolbar::Salvar, [this] {
        if (planSaved() && saveProcedure())
            refreshProcedures();
    });
    m_procedures->setAction(RecordToolbar::Cancelar, [this, &procedures] {
        procedures.cancel();
        refreshProcedures();
    });
    m_procedures->setAction(RecordToolbar::Excluir, [this] {
        m_procedures->remove();
        refreshProcedures();
    });
    // These buttons are given their own names, distinct from the plan toolbar's, so that findChild
    // can tell the two rows apart.
    for (const auto &[which, name] :
         {std::pair{RecordToolbar::Novo, "BtNovoIndice"}, std::pair{RecordToolbar::Salvar, "BtSalvarIndice"},
          std::pair{RecordToolbar::Editar, "BtEditarIndice"}, std::pair{RecordToolbar::Cancelar, "BtCancelarIndice"},
          std::pair{RecordToolbar::Excluir, "BtExcluirIndice"}})
        m_procedures->button(which)->setObjectName(QString::fromLatin1(name));
    indicesLayout->addWidget(m_grid, 1);
    indicesLayout->addWidget(m_procedures);
    return indices;
}

// Field edits are looked up by "Ed" followed by the field name; for example, "Cep" finds "EdCep".
// Returns nullptr when there is none.
QLineEdit *TFrmConvenios::edit(const QString &field) const
{
    return findChild<QLineEdit *>(QStringLiteral("Ed") + field);
}

bool TFrmConvenios::saveProcedure()
{
    TableObject &procedures = m_dados.TblIndices();
    // Nothing pending counts as saved.
    if (!procedures.isEditing())
        return true;
    // A new procedure belongs to the plan whose list it was typed into.
    if (procedures.state() == TableObject::State::Insert) {
        // m_procedurePlan is 0 whenever refreshProcedures last saw no saved current plan.
        if (m_procedurePlan <= 0) {
            procedures.cancel(); // typed under no saved plan: nothing to belong to
            return true;
        }
        procedures.setValue(QStringLiteral("Convenio"), m_procedurePlan);
    }
    if (procedures.post())
        return true;
    m_procedures->tellFailure(); // a failed save is otherwise ignored: the row stays as typed
    return false;
}

void TFrmConvenios::refreshProcedures()
{
    // If the pending procedure failed to save, the filter is left alone so the row stays as typed.
    if (!saveProcedure())
        return;
    TableObject &plans = m_dados.TblConvenios();
    // The plan counts as saved only when it is not being inserted and a row is current. For
    // example, right after Novo, the state is Insert, so m_procedurePlan becomes 0.
    const bool saved = plans.state() != TableObject::State::Insert && plans.hasCurrentRow();
    m_procedurePlan = saved ? plans.key() : 0;
    // A plan being entered has no procedures yet.
    m_dados.TblIndices().setFilter(saved ? Filter::equals(QStringLiteral("Convenio"), m_procedurePlan)
                                         : Filter::equals(QStringLiteral("Codigo"), 0));
}

void TFrmConvenios::loadChooser()
{
    // The combo is refilled from a fresh query of the plans. The current plan's code is then
    // selected, and findData returns -1, leaving no selection, when that code is absent.
    m_chooser->clear();
    for (const Choice &c : planChoices(m_dados.runner()))
        m_chooser->addItem(c.name, c.code);
    m_chooser->setCurrentIndex(m_chooser->findData(m_dados.TblConvenios().hasCurrentRow() ? m_dados.TblConvenios().key() : 0));
}

bool TFrmConvenios::savePlan()
{
    // The order of this list is what the message below relies on: index 0 is Cep and index 1 is
    // CNPJ.
    QList<QLineEdit *> masked{edit(QStringLiteral("Cep")), edit(QStringLiteral("Cnpj"))};
    // A masked field that is only partly filled stops the save, and focus is moved to that field.
    if (QLineEdit *box = incompleteMaskedBox(masked)) {
        m_dialogs.message(QStringLiteral("o campo %1 está incompleto.  complete-o ou deixe-o em branco.")
                              .arg(box == masked[0] ? QStringLiteral("Cep") : QStringLiteral("CNPJ")));
        box->setFocus();
        return false;
    }
    TableObject &plans = m_dados.TblConvenios();
    const bool inserting = plans.state() == TableObject::State::Insert;
    if (!m_toolbar->save()) // a failed save is ignored: the plan stays in edit
        return false;
    // A new plan takes its place among the others at once, staying the current one.
    if (inserting)
        plans.refresh();
    return true;
}

bool TFrmConvenios::planSaved()
{
    TableObject &plans = m_dados.TblConvenios();
    // When no plan is in edit, a plan counts as saved only if one is current.
    if (!plans.isEditing())
        return plans.hasCurrentRow();
    const bool inserting = plans.state() == TableObject::State::Insert;
    if (!savePlan())
        return false;
    // After a successful save, the chooser is reloaded so a new or renamed plan appears in it.
    loadChooser();
    if (inserting)
        refreshProcedures(); // the new plan's own (empty) list
    return true;
}

void TFrmConvenios::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The plans are reloaded on every show, then the chooser and the grid are rebuilt from them.
    m_dados.TblConvenios().refresh();
    loadChooser();
    refreshProcedures();
    m_grid->resizeColumnToContents(1);
}

// Any pending procedure is cancelled and the filter dropped, so TblIndices is left unfiltered once
// the window is hidden.
void TFrmConvenios::hideEvent(QHideEvent *event)
{
    m_dados.TblIndices().cancel();
    m_dados.TblIndices().clearFilter();
    QDialog::hideEvent(event);
}

void TFrmConvenios::reject()
{
    TableObject &plans = m_dados.TblConvenios();
    TableObject &procedures = m_dados.TblIndices();
    // With Yes, the plan is saved first and then the procedure, and any failure keeps the window
    // open. With No, both are cancelled, the procedure first.
    if (plans.isEditing() || procedures.isEditing()) {
        if (m_dialogs.question(QStringLiteral("para prosseguir é necessário salvar o registro atual.  posso salvar?"), DefaultAnswer::Yes)) {
            if (plans.isEditing() && !planSaved())
                return;
            if (!saveProcedure())
                return;
        } else {
            procedures.cancel();
            plans.cancel();
        }
    }
    QDialog::reject();
}

void TFrmConvenios::imprimir()
{
    TableObject &plans = m_dados.TblConvenios();
    // This needs a saved, current plan.
    if (!planSaved())
        return;
    // The current plan's code is kept so the plan can be found again by locate once the layout has
    // been built from TableRows over the plans table. The grid is then re-filtered to that plan.
    const qlonglong current = plans.key();
    const ClinicData clinic = ClinicData::load(m_dados.runner());
    TableRows rows(plans);
    const ReportLayout layout = planList(clinic, rows, m_dados.TblIndices()).layout();
    plans.locate(Filter::equals(QStringLiteral("Codigo"), current));
    refreshProcedures();
    if (preview)
        preview(layout);
}

} // namespace quelvara
