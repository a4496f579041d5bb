/*
 * Shows the receivables held in TblReceber and lets the user work on them. A toolbar runs the
 * record commands. An editable grid shows the filtered rows, with an editor set for each of
 * several columns. The lower left box asks Receivables to generate an instalment series, and the
 * lower right box builds a filter, clears it or prints the listed rows. Showing the window refills
 * both specialist lists and applies the filter; hiding it drops an unsaved edit and removes the
 * filter. The "Pago" label follows the current row through showPaid, which runs after each command
 * that can move or change the row and when the grid's current cell changes.
 */
#include "finance/frm_receber.h"

#include "data/dm_dados.h"
#include "finance/amounts.h"
#include "finance/lookups.h"
#include "finance/money_reports.h"
#include "finance/receivables.h"
#include "finance/series_inputs.h"
#include "finance/window_support.h"
#include "widgets/choice_delegate.h"
#include "widgets/currency_edit.h"
#include "widgets/dialog_service.h"
#include "widgets/masked_cell_delegate.h"
#include "widgets/record_toolbar.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace quelvara::finance {

namespace {

// A push button owned by parent, carrying both the caption and the object name it is given.
QPushButton *button(QWidget *parent, const QString &caption, const QString &name)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(name);
    return b;
}

// The grid's "Especialista" column: the look-up name shown, a specialist chosen from the list.
class SpecialistDelegate : public QStyledItemDelegate {
public:
    SpecialistDelegate(TDmDados &dados, QObject *parent)
        : QStyledItemDelegate(parent)
        , m_dados(dados)
    {
    }
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &) const override
    {
        auto *list = new QComboBox(parent);
        fillCodes(list, specialists(m_dados), true);
        return list;
    }
    void setEditorData(QWidget *editor, const QModelIndex &) const override
    {
        auto *list = static_cast<QComboBox *>(editor);
        // This reads the table's current row rather than the index, so it relies on the edited
        // cell's row being the table's current row. findData returns -1 when the stored code is
        // missing from the list or null, and qMax turns that into the first entry.
        list->setCurrentIndex(qMax(0, list->findData(m_dados.TblReceber().value(QStringLiteral("Especialista")))));
    }
    void setModelData(QWidget *editor, QAbstractItemModel *, const QModelIndex &) const override
    {
        const qlonglong code = static_cast<QComboBox *>(editor)->currentData().toLongLong();
        // An entry whose data converts to 0 is written as a null Especialista rather than a zero
        // code.
        m_dados.TblReceber().setValue(QStringLiteral("Especialista"), code == 0 ? QVariant() : QVariant(code));
    }

private:
    TDmDados &m_dados;
};

// The grid's date columns, typed as "dd/mm/yyyy": a date that does not exist is refused with a
// message and the cell keeps what it had.
class DateCellDelegate : public MaskedCellDelegate {
public:
    DateCellDelegate(DialogService &dialogs, QObject *parent)
        : MaskedCellDelegate(Kind::Date, parent)
        , m_dialogs(dialogs)
    {
    }
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override
    {
        // invalidDateMessage takes a list of line edits and returns a message only for a refused
        // date; an empty result lets the masked base class write the text.
        if (const auto refused = invalidDateMessage({static_cast<QLineEdit *>(editor)})) {
            m_dialogs.message(*refused);
            return;
        }
        MaskedCellDelegate::setModelData(editor, model, index);
    }

private:
    DialogService &m_dialogs;
};

// Lists the receivable kinds sorted, behind an empty first entry, so index 0 means no kind; limpar
// relies on this when it resets the filter's kind.
QComboBox *kindList(QWidget *parent, const QString &name)
{
    auto *list = new QComboBox(parent);
    list->setObjectName(name);
    QStringList kinds = receivableKinds();
    kinds.sort();
    list->addItem(QString());
    list->addItems(kinds);
    return list;
}

} // namespace

TFrmReceber::TFrmReceber(TDmDados &dados, DialogService &dialogs, QWidget *parent)
    : QDialog(parent)
    , m_dados(dados)
    , m_dialogs(dialogs)
{
    setObjectName(QStringLiteral("TFrmReceber"));
    setWindowTitle(QStringLiteral("Contas a Receber"));
    TableObject &rows = dados.TblReceber();

    auto *toolbar = new RecordToolbar(rows, dialogs, this,
                                      {RecordToolbar::Novo, RecordToolbar::Salvar, RecordToolbar::Editar, RecordToolbar::Cancelar,
                                       RecordToolbar::Excluir, RecordToolbar::Sair, RecordToolbar::Atualizar});
    // The row may change here, so the label is refreshed whether or not the post worked.
    toolbar->setAction(RecordToolbar::Salvar, [this, toolbar] {
        // Failures are ignored (unless another station changed the row).
        if (m_dados.TblReceber().post())
            m_dialogs.notice(QStringLiteral("Registro Salvo"));
        else
            toolbar->tellFailure();
        showPaid();
    });
    toolbar->setAction(RecordToolbar::Excluir, [this, toolbar] {
        TableObject &r = m_dados.TblReceber();
        // Nothing is asked without a current row; the question defaults to No, and tellFailure
        // runs only when a confirmed remove fails.
        if (r.hasCurrentRow() && m_dialogs.question(QStringLiteral("posso excluir este lançamento?"), DefaultAnswer::No) && !r.remove())
            toolbar->tellFailure();
        showPaid();
    });
    toolbar->setAction(RecordToolbar::Novo, [this] {
        // After a successful append the grid takes focus at the first column of the table's
        // current index.
        if (m_dados.TblReceber().append()) {
            m_grid->setFocus();
            m_grid->setCurrentIndex(m_model->index(m_dados.TblReceber().currentIndex(), 0));
        }
    });

    // The list.
    auto *list = new QGroupBox(QStringLiteral("Lançamentos"), this);
    m_grid = new QTableView(list);
    m_grid->setObjectName(QStringLiteral("GrLancamentos"));
    m_grid->verticalHeader()->hide();
    m_grid->setEditTriggers(QAbstractItemView::AllEditTriggers);
    const auto amount = [](const QVariant &v) {
        return quelvara::currencyText(v); // the grid's form: "1.234,50"
    };
    // The order of these entries fixes the column numbers the delegates below use: 1 Especialista
    // (shown by its look-up name), 3 and 4 the dates, 5 Valor, 7 Espécie. Reordering the entries
    // means changing those numbers.
    m_model = new EditingRowGridModel(rows,
                                      {{QStringLiteral("Nome"), QStringLiteral("Nome"), {}, true},
                                       {QStringLiteral("EspecialistaNome"), QStringLiteral("Especialista"), {}, true},
                                       {QStringLiteral("Descricao"), QStringLiteral("Descrição"), {}, true},
                                       {QStringLiteral("Data"), QStringLiteral("Data"), {}, true},
                                       {QStringLiteral("Vencimento"), QStringLiteral("Vencimento"), {}, true},
                                       {QStringLiteral("Valor"), QStringLiteral("Valor"), amount, true},
                                       {QStringLiteral("Parcela"), QStringLiteral("Parcela"), {}, true},
                                       {QStringLiteral("Especie"), QStringLiteral("Espécie"), {}, true},
                                       {QStringLiteral("Banco"), QStringLiteral("Banco"), {}, true},
                                       {QStringLiteral("Agencia"), QStringLiteral("Agência"), {}, true},
                                       {QStringLiteral("Conta"), QStringLiteral("C/C"), {}, true},
                                       {QStringLiteral("NumeroCheque"), QStringLiteral("Nº Cheque"), {}, true},
                                       {QStringLiteral("NomeCorrentista"), QStringLiteral("Correntista"), {}, true}},
                                      false, this);
    m_model->attach(m_grid);
    m_grid->setItemDelegateForColumn(1, new SpecialistDelegate(dados, this));
    for (int dateColumn : {3, 4})
        m_grid->setItemDelegateForColumn(dateColumn, new DateCellDelegate(dialogs, this));
    m_grid->setItemDelegateForColumn(5, new CurrencyDelegate(this));
    // The grid's kind editor takes receivableKinds in the order given, while the two lower lists
    // show them sorted.
    m_grid->setItemDelegateForColumn(7, new ChoiceDelegate(receivableKinds(), this));
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { showPaid(); });
    m_paid = new QLabel(list);
    m_paid->setObjectName(QStringLiteral("LbPago"));
    // Marks the grid's current row as received through pagoReceber.
    auto *received = button(list, QStringLiteral("Pago(receber)"), QStringLiteral("BtPagoReceber"));
    connect(received, &QPushButton::clicked, this, &TFrmReceber::pagoReceber);
    auto *paidRow = new QHBoxLayout;
    paidRow->addWidget(new QLabel(QStringLiteral("Pago"), list));
    paidRow->addWidget(m_paid);
    paidRow->addStretch();
    paidRow->addWidget(received);
    auto *listLayout = new QVBoxLayout(list);
    listLayout->addWidget(m_grid, 1);
    listLayout->addLayout(paidRow);

    // The series.
    auto *make = new QGroupBox(QStringLiteral("Gerar Parcelas"), this);
    auto *makeLayout = new QGridLayout(make);
    // SeriesInputs lays out its own inputs in this grid from row 0; the boxes added below take row
    // 2 from column 2, and rows 3 to 5.
    m_series = new SeriesInputs(make, makeLayout, 0);
    m_description = new QLineEdit(make);
    m_description->setObjectName(QStringLiteral("EdDescricao"));
    m_description->setMaxLength(255);
    m_name = new QLineEdit(make);
    m_name->setObjectName(QStringLiteral("EdNome"));
    m_name->setMaxLength(255);
    // Key releases in this box reach eventFilter, which asks complete for the rest of a patient's
    // name.
    m_name->installEventFilter(this);
    m_kind = kindList(make, QStringLiteral("CbEspecie"));
    m_specialist = new QComboBox(make);
    m_specialist->setObjectName(QStringLiteral("CbEspecialista"));
    auto *generate = button(make, QStringLiteral("Gerar"), QStringLiteral("BtGerar"));
    connect(generate, &QPushButton::clicked, this, &TFrmReceber::gerar);
    makeLayout->addWidget(new QLabel(QStringLiteral("Descrição"), make), 2, 2);
    makeLayout->addWidget(m_description, 2, 3);
    makeLayout->addWidget(new QLabel(QStringLiteral("Paciente/Nome"), make), 3, 0);
    makeLayout->addWidget(m_name, 3, 1, 1, 3);
    makeLayout->addWidget(new QLabel(QStringLiteral("Espécie"), make), 4, 0);
    makeLayout->addWidget(m_kind, 4, 1);
    makeLayout->addWidget(new QLabel(QStringLiteral("Especialista"), make), 4, 2);
    makeLayout->addWidget(m_specialist, 4, 3);
    makeLayout->addWidget(generate, 5, 3, Qt::AlignRight);

    // The filter.
    auto *filter = new QGroupBox(QStringLiteral("Filtros e Impressão"), this);
    auto *filterLayout = new QGridLayout(filter);
    m_from = new QLineEdit(filter);
    m_from->setObjectName(QStringLiteral("EdVencimentoDe"));
    m_to = new QLineEdit(filter);
    m_to->setObjectName(QStringLiteral("EdVencimentoAte"));
    for (QLineEdit *date : {m_from, m_to})
        date->setInputMask(QStringLiteral("99/99/9999"));
    m_filterName = new QLineEdit(filter);
    m_filterName->setObjectName(QStringLiteral("EdFiltroNome"));
    m_filterName->installEventFilter(this);
    m_filterPaid = new QCheckBox(QStringLiteral("Paga"), filter);
    m_filterPaid->setObjectName(QStringLiteral("CkPaga"));
    m_filterUnpaid = new QCheckBox(QStringLiteral("Não Paga"), filter);
    m_filterUnpaid->setObjectName(QStringLiteral("CkNaoPaga"));
    m_filterKind = kindList(filter, QStringLiteral("CbFiltroEspecie"));
    m_filterSpecialist = new QComboBox(filter);
    m_filterSpecialist->setObjectName(QStringLiteral("CbFiltroEspecialista"));
    filterLayout->addWidget(new QLabel(QStringLiteral("Vencimento de"), filter), 0, 0);
    filterLayout->addWidget(m_from, 0, 1);
    filterLayout->addWidget(new QLabel(QStringLiteral("Vencimento até"), filter), 1, 0);
    filterLayout->addWidget(m_to, 1, 1);
    filterLayout->addWidget(new QLabel(QStringLiteral("Paciente/Nome"), filter), 2, 0);
    filterLayout->addWidget(m_filterName, 2, 1);
    filterLayout->addWidget(m_filterPaid, 3, 0);
    filterLayout->addWidget(m_filterUnpaid, 3, 1);
    filterLayout->addWidget(new QLabel(QStringLiteral("Espécie"), filter), 4, 0);
    filterLayout->addWidget(m_filterKind, 4, 1);
    filterLayout->addWidget(new QLabel(QStringLiteral("Especialista"), filter), 5, 0);
    filterLayout->addWidget(m_filterSpecialist, 5, 1);
    auto *filterButtons = new QHBoxLayout;
    // Each entry holds a caption, an object name and a slot; the loop below creates and connects
    // one button per entry.
    const QList<std::tuple<QString, QString, void (TFrmReceber::*)()>> actions{
        {QStringLiteral("Filtrar"), QStringLiteral("BtFiltrar"), &TFrmReceber::filtrar},
        {QStringLiteral("Limpar"), QStringLiteral("BtLimpar"), &TFrmReceber::limpar},
        {QStringLiteral("Imprimir"), QStringLiteral("BtImprimir"), &TFrmReceber::imprimir}};
    for (const auto &[caption, name, slot] : actions) {
        auto *b = button(filter, caption, name);
        connect(b, &QPushButton::clicked, this, slot);
        filterButtons->addWidget(b);
    }
    filterLayout->addLayout(filterButtons, 6, 0, 1, 2);

    auto *lower = new QHBoxLayout;
    lower->addWidget(make, 3);
    lower->addWidget(filter, 2);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(toolbar);
    layout->addWidget(list, 1);
    layout->addLayout(lower);
    resize(1300, 700);
    noButtonOnEnter(this);
}

void TFrmReceber::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Both specialist lists are cleared and refilled on every show, so specialists added while the
    // window was closed appear. filtrar then applies whatever the filter boxes hold.
    for (QComboBox *list : {m_specialist, m_filterSpecialist}) {
        list->clear();
        fillCodes(list, specialists(m_dados), true);
    }
    filtrar();
}

void TFrmReceber::hideEvent(QHideEvent *event)
{
    TableObject &rows = m_dados.TblReceber();
    // An unsaved grid edit is dropped, not saved, and the filter is removed, so TblReceber is left
    // unfiltered after the window closes.
    if (rows.isEditing())
        rows.cancel();
    rows.clearFilter();
    QDialog::hideEvent(event);
}

QString TFrmReceber::paidText() const
{
    TableObject &rows = m_dados.TblReceber();
    if (!rows.hasCurrentRow())
        return {};
    // Pago converts to 0 when it is null, so only a value of exactly 1 gives "Sim"; every other
    // value gives "Não".
    return rows.value(QStringLiteral("Pago")).toInt() == 1 ? QStringLiteral("Sim") : QStringLiteral("Não");
}

void TFrmReceber::showPaid()
{
    m_paid->setText(paidText());
}

bool TFrmReceber::eventFilter(QObject *watched, QEvent *event)
{
    if ((watched == m_name || watched == m_filterName) && event->type() == QEvent::KeyRelease) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // Only a printable character asks for completion. Backspace, Delete and the arrow keys
        // give no printable text, so the user can erase the suggested tail without it coming back.
        if (!key->text().isEmpty() && key->text().front().isPrint())
            complete(static_cast<QLineEdit *>(watched));
    }
    if (watched == m_grid && event->type() == QEvent::KeyRelease)
        showPaid();
    // The event is not consumed here; QDialog's own filter decides what is returned.
    return QDialog::eventFilter(watched, event);
}

void TFrmReceber::complete(QLineEdit *box)
{
    const QString typed = box->text();
    if (typed.isEmpty())
        return;
    // For example, typed "Ma" with a match "Maria" gives rest "ria": the box shows "Maria" with
    // "ria" selected, so the next letter typed replaces the suggestion. Nothing changes when there
    // is no match or the match is no longer than the text.
    const auto name = Receivables(m_dados).patientStartingWith(typed);
    if (!name || name->size() <= typed.size())
        return;
    const QString rest = name->mid(typed.size());
    box->setText(typed + rest);
    box->setSelection(int(typed.size()), int(rest.size()));
}

void TFrmReceber::gerar()
{
    // The question defaults to Yes. The values from SeriesInputs and the data boxes go to
    // Receivables::generate.
    if (!m_dialogs.question(QStringLiteral("posso gerar as parcelas?"), DefaultAnswer::Yes))
        return;
    Receivables::SeriesData data{m_name->text(), m_description->text(), m_kind->currentText(),
                                 m_specialist->currentData().toLongLong()};
    QString notice;
    if (Receivables(m_dados).generate(m_series->input(), data, &notice))
        m_dialogs.message(QStringLiteral("parcelas geradas com sucesso"));
    else
        m_dialogs.message(notice.isEmpty() ? instalmentSeriesErrorMessage() : notice);
    showPaid();
}

void TFrmReceber::pagoReceber()
{
    TableObject &rows = m_dados.TblReceber();
    // Nothing happens without a current row or without a confirmation; the question defaults to
    // No.
    if (!rows.hasCurrentRow() || !m_dialogs.question(QStringLiteral("Confirma o recebimento desta parcela?"), DefaultAnswer::No))
        return;
    // edit, setValue and post run in this order and stop at the first failure. Any failure is
    // reported, and the row is cancelled so it does not stay in edit state.
    if (!rows.edit() || !rows.setValue(QStringLiteral("Pago"), 1) || !rows.post()) {
        tellFailure(rows, m_dialogs);
        rows.cancel();
    }
    showPaid();
}

void TFrmReceber::filtrar()
{
    Receivables::FilterInput in{m_from->text(),
                                m_to->text(),
                                m_filterName->text(),
                                m_filterPaid->isChecked(),
                                m_filterUnpaid->isChecked(),
                                m_filterKind->currentText(),
                                m_filterSpecialist->currentData().toLongLong()};
    // Receivables::filter turns the box values into a filter, or into nothing when they do not
    // form one.
    const auto filter = Receivables::filter(in);
    TableObject &rows = m_dados.TblReceber();
    // A pending edit is cancelled before refiltering, so changing the row set never carries an
    // unsaved edit.
    if (rows.isEditing())
        rows.cancel();
    // A missing filter and a refused setFilter give the same message, and the Pago label is then
    // left as it was.
    if (!filter || !rows.setFilter(*filter)) {
        m_dialogs.message(QStringLiteral("erro ao aplicar o filtro.  tente novamente"));
        return;
    }
    showPaid();
}

void TFrmReceber::limpar()
{
    m_from->clear();
    m_to->clear();
    m_filterName->clear();
    // Index 0 is the empty kind entry added by kindList; for the specialist list it is whatever
    // fillCodes put first.
    m_filterKind->setCurrentIndex(0);
    m_filterSpecialist->setCurrentIndex(0);
    m_filterPaid->setChecked(false);
    m_filterUnpaid->setChecked(false);
    // Reapplies the filter with the cleared boxes, showing the rows that filter yields.
    filtrar();
}

void TFrmReceber::imprimir()
{
    // The receivables of the list as it stands, read through a query with the list's filter.
    TableObject &rows = m_dados.TblReceber();
    // The walk below moves the table's cursor, so the current key is kept here (0 without a row)
    // and restored with locate afterwards. A row with key 0 is not restored.
    const qlonglong current = rows.hasCurrentRow() ? rows.key() : 0;
    QList<ReceivableLine> lines;
    // The loop starts only when first() works and lands on a row, and stops when next() fails or
    // reaches eof; an empty list gives a report with no lines.
    for (bool more = rows.first() && rows.hasCurrentRow(); more; more = rows.next() && !rows.eof()) {
        lines << ReceivableLine{rows.text(QStringLiteral("Nome")),
                                rows.text(QStringLiteral("Descricao")),
                                rows.value(QStringLiteral("Vencimento")).toDate(),
                                Money::fromDouble(rows.value(QStringLiteral("Valor")).toDouble()),
                                rows.text(QStringLiteral("Parcela")),
                                rows.value(QStringLiteral("Pago")).toInt() == 1,
                                rows.text(QStringLiteral("Especie")),
                                rows.text(QStringLiteral("Banco")),
                                rows.text(QStringLiteral("Agencia")),
                                rows.text(QStringLiteral("Conta")),
                                rows.text(QStringLiteral("NumeroCheque")),
                                rows.text(QStringLiteral("NomeCorrentista"))};
    }
    if (current != 0)
        rows.locate(QStringLiteral("Codigo"), current);
    // The report is previewed through m_outputs, the same ReportOutputs that outputs() exposes.
    m_outputs.preview(receivablesReport(clinicData(m_dados), lines), this);
}

} // namespace quelvara::finance
