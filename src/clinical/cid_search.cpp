/*
 * A group box for searching disease codes: three free functions set a condition on the CID query,
 * order it by Cid then Doenca and open it. The panel's buttons and Enter keys run them through
 * run, which remembers the last search so again can repeat it and shows an error dialog when one
 * fails. The grid shows the query through DataGridModel, and each change of the query's current
 * row emits rowChosen with that row's Codigo; selected reads the current row.
 */
#include "clinical/cid_search.h"

#include "clinical/patient_document_window.h"
#include "data/dm_dados.h"
#include "widgets/data_grid_model.h"
#include "widgets/dialog_service.h"

#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

namespace quelvara {

namespace {

bool runSearch(QueryObject &query, const Filter &condition)
{
    // The chain stops at the first step that fails, and the caller sees false.
    return query.setCondition(condition) && query.setOrder({QStringLiteral("Cid"), QStringLiteral("Doenca")}) && query.open();
}

} // namespace

bool showAllCodes(QueryObject &query)
{
    // An empty Filter lists every code.
    return runSearch(query, Filter());
}

bool searchCode(QueryObject &query, const QString &code)
{
    // Whole code, ignoring case.
    return runSearch(query, Filter::equalsIgnoringCase(QStringLiteral("Cid"), code));
}

bool searchKeyword(QueryObject &query, const QString &word)
{
    // Rows whose description contains the word.
    return runSearch(query, Filter::contains(QStringLiteral("Doenca"), word));
}

CidSearchPanel::CidSearchPanel(TDmDados &dados, DialogService &dialogs, const QString &title, QWidget *parent)
    : QGroupBox(title, parent)
    , m_dialogs(dialogs)
    , m_query(dados.SqlCid())
{
    m_grid = new QTableView(this);
    m_grid->setObjectName(QStringLiteral("GrCid"));
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->verticalHeader()->hide();
    m_grid->horizontalHeader()->setStretchLastSection(true);
    m_model = new DataGridModel(
        m_query, {{QStringLiteral("Cid"), QStringLiteral("Cid")}, {QStringLiteral("Doenca"), QStringLiteral("Descrição")}}, this);
    m_grid->setModel(m_model);
    m_model->attach(m_grid);
    // Emits only when selected yields a row, so a closed query or a position past the end emits
    // nothing.
    connect(&m_query, &QueryObject::currentChanged, this, [this] {
        if (const auto row = selected())
            Q_EMIT rowChosen(row->codigo);
    });

    m_code = new QLineEdit(this);
    m_code->setObjectName(QStringLiteral("EdCodigoCid"));
    m_searchCode = windowButton(QStringLiteral("Pesquisar"), QStringLiteral("BtPesquisarCodigo"), this);
    m_keyword = new QLineEdit(this);
    m_keyword->setObjectName(QStringLiteral("EdPalavraChave"));
    m_searchKeyword = windowButton(QStringLiteral("Pesquisar"), QStringLiteral("BtPesquisarPalavra"), this);
    m_clear = windowButton(QStringLiteral("Limpar Pesquisa"), QStringLiteral("BtLimparPesquisa"), this);
    connect(m_searchCode, &QPushButton::clicked, this, &CidSearchPanel::searchByCode);
    connect(m_code, &QLineEdit::returnPressed, this, &CidSearchPanel::searchByCode);
    connect(m_searchKeyword, &QPushButton::clicked, this, &CidSearchPanel::searchByKeyword);
    connect(m_keyword, &QLineEdit::returnPressed, this, &CidSearchPanel::searchByKeyword);
    connect(m_clear, &QPushButton::clicked, this, &CidSearchPanel::clearSearch);

    auto *layout = new QGridLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Código CID"), this), 0, 0);
    layout->addWidget(m_code, 0, 1);
    layout->addWidget(m_searchCode, 0, 2);
    layout->addWidget(new QLabel(QStringLiteral("Palavra-Chave"), this), 1, 0);
    layout->addWidget(m_keyword, 1, 1);
    layout->addWidget(m_searchKeyword, 1, 2);
    layout->addWidget(m_clear, 1, 3);
    layout->addWidget(m_grid, 2, 0, 1, 4);
    layout->setColumnStretch(1, 1);
    layout->setRowStretch(2, 1);
}

void CidSearchPanel::run(const std::function<bool()> &search)
{
    // Stored before it runs, so a failing search is still the one again repeats.
    m_last = search;
    if (!search())
        m_dialogs.error(QString::fromUtf8(ApplicationTitle), QString::fromUtf8(SearchFailed));
}

void CidSearchPanel::clearSearch()
{
    run([this] { return showAllCodes(m_query); });
}

void CidSearchPanel::searchByCode()
{
    const QString code = m_code->text().trimmed();
    // An empty box runs nothing and leaves the remembered search as it was.
    if (code.isEmpty())
        return;
    run([this, code] { return searchCode(m_query, code); });
}

void CidSearchPanel::searchByKeyword()
{
    const QString word = m_keyword->text().trimmed();
    if (word.isEmpty())
        return;
    run([this, word] { return searchKeyword(m_query, word); });
}

void CidSearchPanel::again()
{
    // Before any search, again shows all codes.
    run(m_last ? m_last : [this] { return showAllCodes(m_query); });
}

bool CidSearchPanel::choose(qlonglong codigo)
{
    // False when the query is closed or no row has that Codigo.
    return m_query.isOpen() && m_query.locate(QStringLiteral("Codigo"), codigo);
}

std::optional<CidRow> CidSearchPanel::selected() const
{
    // No row when the query is closed, before the first row or at the end.
    if (!m_query.isOpen() || m_query.currentIndex() < 0 || m_query.eof())
        return std::nullopt;
    return CidRow{m_query.value(QStringLiteral("Codigo")).toLongLong(), m_query.value(QStringLiteral("Cid")).toString(),
                  m_query.value(QStringLiteral("Doenca")).toString()};
}

} // namespace quelvara
