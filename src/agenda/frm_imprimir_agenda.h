#pragma once
// TFrmImprimirAgenda, "Imprimir Agenda": a specialist's appointments over a period, optionally of
// one patient and one status, printed as the agenda report. Opened from the main menu and from
// the daily and weekly windows' "Imprimir Período"; it keeps its entries between openings.
#include "reports/report_document.h"

#include <QDate>
#include <QDialog>
#include <functional>

class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace quelvara {

class DialogService;
class TDmDados;

class TFrmImprimirAgenda : public QDialog {
    Q_OBJECT
public:
    TFrmImprimirAgenda(TDmDados &dados, DialogService &dialogs, QWidget *parent = nullptr);

    // Opens the window modally; a specialist given (a code above 0) is chosen, and a date given
    // fills its box; the other entries stay as they were left.
    int openFor(qlonglong especialista = 0, const QDate &de = {}, const QDate &ate = {});

    // After each printing and when the window closes the agenda listing is given back its plain
    // form; then this runs (the daily window goes back to today's appointments).
    std::function<void()> afterPrint;
    // Shows the report; the print preview by default (tests keep the layout instead).
    std::function<void(const ReportDocument &)> preview;

    QRadioButton *personalizada() const { return m_personalizada; }
    QLineEdit *deBox() const { return m_de; }
    QLineEdit *ateBox() const { return m_ate; }
    QComboBox *especialistaBox() const { return m_especialista; }
    QLineEdit *pacienteBox() const { return m_paciente; }
    QComboBox *statusBox() const { return m_status; }
    QPushButton *imprimirButton() const { return m_imprimir; }

    // Chooses a specialist in the list by code; false when it is not listed.
    bool selectEspecialista(qlonglong code);

public Q_SLOTS:
    // "Imprimir": the printing run.
    void imprimir();

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void fillSpecialists();
    void giveListingBack();

    TDmDados &m_dados;
    DialogService &m_dialogs;
    QRadioButton *m_personalizada;
    QLineEdit *m_de;
    QLineEdit *m_ate;
    QComboBox *m_especialista;
    QLineEdit *m_paciente;
    QComboBox *m_status;
    QPushButton *m_imprimir;
    qlonglong m_preset = 0;
};

} // namespace quelvara
