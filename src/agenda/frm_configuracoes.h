#pragma once
// TFrmConfiguracoes, "Configurações - Agenda de Consultas": the return-visit window, the days
// blocked in each specialist's agenda and the folder of the patients' photos.
#include "data/filter.h"

#include <QDialog>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableView;
class QToolButton;

namespace quelvara {

class DataGridModel;
class DialogService;
class FieldBinding;
class TDmDados;

class TFrmConfiguracoes : public QDialog {
    Q_OBJECT
public:
    TFrmConfiguracoes(TDmDados &dados, DialogService &dialogs, QWidget *parent = nullptr);
    static constexpr auto Module = "configurações agenda de consultas";

    QTabWidget *tabs() const { return m_tabs; }
    QLineEdit *retornoBox() const { return m_retorno; }
    QComboBox *specialistBox() const { return m_specialist; }
    QComboBox *monthBox() const { return m_month; }
    QLineEdit *yearBox() const { return m_year; }
    QLabel *selectionLine() const { return m_selection; }
    QTableView *grid() const { return m_grid; }
    QLineEdit *daysBox() const { return m_days; }
    QPushButton *addButton() const { return m_add; }
    QPushButton *removeButton() const { return m_remove; }
    QLabel *validationLine() const { return m_validation; }
    QLineEdit *folderBox() const { return m_folder; }
    QToolButton *folderButton() const { return m_folderButton; }

    // Picks a specialist in the list by code (false when not listed).
    bool selectSpecialist(qlonglong code);

public Q_SLOTS:
    // The blocked days of the chosen specialist and month, after the selection check.
    void listar();
    // "Adicionar ao Mês"
    void adicionar();
    // "Remover"
    void remover();
    // The folder box's button: a folder dialog; the folder chosen is saved at once.
    void escolherPasta();

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    qlonglong chosenSpecialist() const;
    bool selectionFails();
    void fillSpecialists();
    void saveFolder(const QString &folder);
    void reopenListing();

    TDmDados &m_dados;
    DialogService &m_dialogs;
    FieldBinding *m_config;
    QTabWidget *m_tabs;
    QLineEdit *m_retorno;
    QComboBox *m_specialist;
    QComboBox *m_month;
    QLineEdit *m_year;
    QLabel *m_selection;
    QTableView *m_grid;
    DataGridModel *m_model;
    QLineEdit *m_days;
    QPushButton *m_add;
    QPushButton *m_remove;
    QLabel *m_validation;
    QLineEdit *m_folder;
    QToolButton *m_folderButton;
    std::optional<Filter> m_listed; // the condition the grid shows
    bool m_opening = false;
};

} // namespace quelvara
