#pragma once
// TFrmAgendaTelefonica, "Agenda Telefônica": the clinic's address book of people and firms that
// are not patients — one card per contact, found by name or by code, printed one card at a time.
#include "reports/report_layout.h"

#include <QDialog>
#include <functional>
#include <memory>

class QCompleter;
class QLineEdit;

namespace quelvara {

class DataGridModel;
class DialogService;
class FieldBinding;
class RecordToolbar;
class TDmDados;
class TableObject;

class TFrmAgendaTelefonica : public QDialog {
    Q_OBJECT
public:
    TFrmAgendaTelefonica(TDmDados &dados, DialogService &dialogs, QWidget *parent = nullptr);
    ~TFrmAgendaTelefonica() override;

    // The box bound to a field ("Nome", "Telefone3", ...).
    QLineEdit *edit(const QString &field) const;
    RecordToolbar *toolbar() const { return m_toolbar; }
    RecordToolbar *navigator() const { return m_navigator; }
    QLineEdit *nameSearch() const { return m_nameSearch; }
    QLineEdit *codeSearch() const { return m_codeSearch; }
    QCompleter *nameList() const { return m_nameList; }

    // Shows the card's printout; the print preview by default (tests keep the layout instead).
    std::function<void(const ReportLayout &)> preview;

public Q_SLOTS:
    // "Imprimir": the current card.
    void imprimir();
    // The name list: the names beginning with the text, offered under the box.
    void buscaNome(const QString &text);
    // The code box: the card with that code, when there is one.
    void buscaCodigo();

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    TDmDados &m_dados;
    DialogService &m_dialogs;
    FieldBinding *m_binding;
    RecordToolbar *m_toolbar;
    RecordToolbar *m_navigator;
    QLineEdit *m_nameSearch;
    QLineEdit *m_codeSearch;
    QCompleter *m_nameList;
    // The names offered, on a table object of their own: the cards' table keeps its current card.
    std::unique_ptr<TableObject> m_names;
    DataGridModel *m_namesModel = nullptr;
};

} // namespace quelvara
