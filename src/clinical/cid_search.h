#pragma once
// The disease-code searches of the certificate and disease-code windows, over the data module's
// read-only query of `cid` (SqlCid), always ordered by code then description: every code, the
// codes equal to a typed code (ignoring case, never the longer codes that begin with it), or the
// codes whose description contains a typed word. Typed texts travel as bound values.
#include <QGroupBox>
#include <optional>

class QLineEdit;
class QPushButton;
class QTableView;

namespace quelvara {

class DataGridModel;
class DialogService;
class QueryObject;
class TDmDados;

struct CidRow {
    qlonglong codigo = 0;
    QString cid;
    QString doenca;
};

// The searches on the query; false when the server refused.
bool showAllCodes(QueryObject &query);
bool searchCode(QueryObject &query, const QString &code);
bool searchKeyword(QueryObject &query, const QString &word);

// The group of both windows: the code grid (columns "Cid" and "Descrição"), "Código CID" with
// "Pesquisar", "Palavra-Chave" with "Pesquisar", and "Limpar Pesquisa".
class CidSearchPanel : public QGroupBox {
    Q_OBJECT
public:
    CidSearchPanel(TDmDados &dados, DialogService &dialogs, const QString &title, QWidget *parent = nullptr);

    // Every code (opening a window, "Limpar Pesquisa").
    void clearSearch();
    void searchByCode();
    void searchByKeyword();
    // The search shown again (after codes were saved or deleted).
    void again();
    // Makes the row of that code current in the grid, when the search shows it.
    bool choose(qlonglong codigo);

    // The row chosen in the grid.
    std::optional<CidRow> selected() const;

    QTableView *grid() const { return m_grid; }
    QLineEdit *codeBox() const { return m_code; }
    QLineEdit *keywordBox() const { return m_keyword; }
    QPushButton *codeSearchButton() const { return m_searchCode; }
    QPushButton *keywordSearchButton() const { return m_searchKeyword; }
    QPushButton *clearButton() const { return m_clear; }

    static constexpr auto SearchFailed = "encontrei um erro ao processar a sua busca.  tente novamente.";

Q_SIGNALS:
    // A row of the grid was chosen (click, moving along the grid, a key).
    void rowChosen(qlonglong codigo);

private:
    void run(const std::function<bool()> &search);

    DialogService &m_dialogs;
    QueryObject &m_query;
    QTableView *m_grid;
    DataGridModel *m_model;
    QLineEdit *m_code;
    QLineEdit *m_keyword;
    QPushButton *m_searchCode;
    QPushButton *m_searchKeyword;
    QPushButton *m_clear;
    std::function<bool()> m_last;
};

} // namespace quelvara
