/*
 * Builds the "Sessões" dialog over the shared TblSessoes table. A grid model shows the Sessao and
 * Data columns for in-place editing, with delegates that cap the text at 255 characters and mask
 * the date. openFor narrows the table to one patient around a modal exec, then cancels an edit
 * that cannot be left and restores the earlier filter. gerarSessoes asks for a count, an interval
 * and a first date, plans the series and writes it for m_paciente; excluir deletes the current row
 * after a confirmation. The "Finalizada" label follows the grid's current row.
 */
#include "agenda/frm_sessoes.h"

#include "agenda/agenda_grid.h"
#include "agenda/session_series.h"
#include "data/dm_dados.h"
#include "domain/clock.h"
#include "domain/formats.h"
#include "widgets/data_grid_model.h"
#include "widgets/dialog_service.h"
#include "widgets/masked_cell_delegate.h"
#include "widgets/on_demand_windows.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace quelvara {

namespace {

const QString Invalid = QStringLiteral("valor informado é inválido.  refaça a operação");
const QString InputTitle = QStringLiteral("quelvarix");

// The session's text takes at most what the column holds.
class SessionTextDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Starts from the editor the base delegate would make; only a QLineEdit gets the 255-character
    // limit, and any other editor is returned unchanged.
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QWidget *editor = QStyledItemDelegate::createEditor(parent, option, index);
        if (auto *edit = qobject_cast<QLineEdit *>(editor))
            edit->setMaxLength(255);
        return editor;
    }
};

} // namespace

TFrmSessoes::TFrmSessoes(TDmDados &dados, DialogService &dialogs, QWidget *parent)
    : QDialog(parent)
    , m_dados(dados)
    , m_dialogs(dialogs)
{
    setObjectName(QStringLiteral("TFrmSessoes"));
    setWindowTitle(QStringLiteral("Sessões"));
    QPalette green = palette();
    green.setColor(QPalette::Window, palette::MoneyGreen);
    setPalette(green);
    setAutoFillBackground(true);

    m_grid = new QTableView(this);
    m_grid->setObjectName(QStringLiteral("DBGrid1"));
    m_model = new DataGridModel(dados.TblSessoes(),
                                {{QStringLiteral("Sessao"), QStringLiteral("Sessão"), {}, true},
                                 {QStringLiteral("Data"), QStringLiteral("Data"), {}, true}},
                                this);
    m_model->attach(m_grid);
    // Column 0 is Sessao and column 1 is Data, in the order of the model's columns above;
    // reordering those columns needs these indexes changed too.
    m_grid->setItemDelegateForColumn(0, new SessionTextDelegate(m_grid));
    m_grid->setItemDelegateForColumn(1, new MaskedCellDelegate(MaskedCellDelegate::Kind::Date, m_grid));
    m_grid->horizontalHeader()->setStyleSheet(QStringLiteral("QHeaderView::section { background-color: white; }"));
    m_grid->horizontalHeader()->setStretchLastSection(true);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setMinimumSize(273, 257);

    m_finalizada = new QLabel(QStringLiteral("-"), this);
    m_finalizada->setObjectName(QStringLiteral("LbFinalizada"));
    // At least as wide as "Não" plus a small margin, so the label keeps its width when it switches
    // between "-", "Sim" and "Não".
    m_finalizada->setMinimumWidth(m_finalizada->fontMetrics().horizontalAdvance(QStringLiteral("Não")) + 4);
    m_gerar = new QPushButton(QStringLiteral("Gerar Sessões"), this);
    m_gerar->setObjectName(QStringLiteral("BtGerar"));
    // Neither button is auto-default, so pressing Enter in the dialog does not start a generation
    // or a deletion.
    m_gerar->setAutoDefault(false);
    m_excluir = new QPushButton(QStringLiteral("Excluir"), this);
    m_excluir->setObjectName(QStringLiteral("BtExcluir"));
    m_excluir->setAutoDefault(false);
    connect(m_gerar, &QPushButton::clicked, this, &TFrmSessoes::gerarSessoes);
    connect(m_excluir, &QPushButton::clicked, this, &TFrmSessoes::excluir);

    auto *status = new QHBoxLayout;
    status->addWidget(new QLabel(QStringLiteral("Finalizada"), this));
    status->addWidget(m_finalizada);
    status->addStretch();
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_gerar);
    buttons->addWidget(m_excluir);
    buttons->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_grid, 1);
    layout->addLayout(status);
    layout->addLayout(buttons);
    resize(291, 335);

    // Every move in the grid — a click, a column entered, a key — shows the session's state.
    connect(m_grid, &QTableView::clicked, this, [this](const QModelIndex &index) { mostraFinalizada(index.row()); });
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex &current) { mostraFinalizada(current.row()); });
    connect(m_grid->horizontalHeader(), &QHeaderView::sectionMoved, this,
            [this] { mostraFinalizada(m_grid->currentIndex().row()); });
}

int TFrmSessoes::openFor(qlonglong paciente)
{
    TableObject &sessoes = m_dados.TblSessoes();
    const Filter earlier = sessoes.filter();
    // Stored before exec because gerarSessoes writes the series for this patient.
    m_paciente = paciente;
    sessoes.setFilter(Filter::equals(QStringLiteral("Paciente"), paciente));
    // Reset because the label may still show a row of the patient from the last opening.
    m_finalizada->setText(QStringLiteral("-"));
    const int result = exec();
    // If the table cannot go back to browse mode (an edit that cannot be finished), the pending
    // change is cancelled, and only then is the earlier filter restored.
    if (!sessoes.checkBrowseMode())
        sessoes.cancel();
    sessoes.setFilter(earlier);
    return result;
}

void TFrmSessoes::mostraFinalizada(int row)
{
    // Row -1 (no current index, as after the last row is deleted) and rows past the end leave the
    // label as it is.
    if (row < 0 || row >= m_model->rowCount())
        return;
    // Finalizada is read from the model's row even though it is not a grid column; only 1 gives
    // "Sim", and any other value, including an empty one (read as 0), gives "Não".
    m_finalizada->setText(m_model->rowValue(row, QStringLiteral("Finalizada")).toInt() == 1 ? QStringLiteral("Sim")
                                                                                            : QStringLiteral("Não"));
}

void TFrmSessoes::gerarSessoes()
{
    // Each answer in turn; a cancelled box stops without a word, a wrong one with the message.
    const auto ask = [this](const QString &prompt, const QString &initial) {
        return m_dialogs.input(InputTitle, prompt, initial);
    };
    const auto refuse = [this] { m_dialogs.message(Invalid); };
    // The defaults offered are 1 session, 7 days and today's date from the data module's clock.
    const auto sessionsTyped = ask(QStringLiteral("informe o número de sessões a realizar"), QStringLiteral("1"));
    if (!sessionsTyped)
        return;
    const auto sessions = wholeNumber(*sessionsTyped);
    // A count that is not a whole number, or one above MaxSessionsInSeries, is refused; the
    // interval only has to be a whole number.
    if (!sessions || *sessions > MaxSessionsInSeries)
        return refuse();
    const auto intervalTyped = ask(QStringLiteral("informe o número de dias entre as sessões"), QStringLiteral("7"));
    if (!intervalTyped)
        return;
    const auto interval = wholeNumber(*intervalTyped);
    if (!interval)
        return refuse();
    const auto firstTyped = ask(QStringLiteral("informe a data da primeira sessão"), dateText(m_dados.clock().today()));
    if (!firstTyped)
        return;
    const QDate first = dateFromText(*firstTyped);
    // An unreadable date is refused before planning, and a plan that plannedSessions rejects is
    // refused the same way.
    const auto planned = first.isValid() ? plannedSessions({*sessions, *interval, first}) : std::nullopt;
    if (!planned)
        return refuse();
    QString error;
    // On failure the text filled in by writeSessionSeries is shown as it is; the success message
    // comes only after the write.
    if (!writeSessionSeries(m_dados, m_paciente, *planned, &error)) {
        m_dialogs.message(error);
        return;
    }
    m_dialogs.message(QStringLiteral("gerado com sucesso"));
}

void TFrmSessoes::excluir()
{
    TableObject &sessoes = m_dados.TblSessoes();
    // Nothing happens without a current row; the question defaults to No, so confirming takes an
    // explicit yes.
    if (!sessoes.hasCurrentRow() || !m_dialogs.question(QStringLiteral("confirma a exclusão desta sessão?"), DefaultAnswer::No))
        return;
    // The failure state is cleared first, so what is checked below comes from this remove alone.
    // The message is copied before the state is cleared again, and failures that do not concern
    // the user are passed over in silence.
    sessoes.clearFailure();
    if (!sessoes.remove() && sessoes.failureConcernsUser()) {
        const QString message = sessoes.lastError();
        sessoes.clearFailure();
        m_dialogs.message(message);
    }
    // The current row changes after a deletion, so the label is refreshed for whichever row is
    // current now.
    mostraFinalizada(m_grid->currentIndex().row());
}

void abrirSessoes(TDmDados &dados, DialogService &dialogs, qlonglong paciente, QWidget *parent)
{
    createOnDemand<TFrmSessoes>(Relabelling::forInstallation(dados.settings()), dados, dialogs, parent)->openFor(paciente);
}

} // namespace quelvara
