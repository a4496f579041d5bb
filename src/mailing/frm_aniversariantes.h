/*
 * Declares the birthdays dialog. It exposes its filter widgets and its report destinations, and
 * its preview and print slots both build the report through the private birthdays.
 */
#pragma once
// TFrmAniversariantes, "Relatório de Aniversariantes": the patients whose birthday falls in a range
// of months, with their dates of birth.
#include "mailing/report_destinations.h"

#include <QDialog>
#include <functional>

class QLineEdit;
class QRadioButton;

namespace quelvara {

class DialogService;
class TDmDados;

class TFrmAniversariantes : public QDialog {
    Q_OBJECT
public:
    TFrmAniversariantes(TDmDados &dados, DialogService &dialogs, QWidget *parent = nullptr);
    // The name of the module this window belongs to.
    static constexpr auto Module = "pacientes";

    // These accessors give out the widgets that birthdays reads its criteria from.
    QRadioButton *ativos() const { return m_ativos; }
    QRadioButton *inativos() const { return m_inativos; }
    QRadioButton *pendentesSim() const { return m_sim; }
    QRadioButton *pendentesNao() const { return m_nao; }
    QLineEdit *doMes() const { return m_doMes; }
    QLineEdit *ateMes() const { return m_ateMes; }

    // Set by the constructor; it receives each report document to preview or print.
    ReportDestinations outputs;

public Q_SLOTS:
    void visualizar();
    void imprimir();

private:
    ReportDocument birthdays();

    TDmDados &m_dados;
    DialogService &m_dialogs;
    QRadioButton *m_ativos;
    QRadioButton *m_inativos;
    QRadioButton *m_sim;
    QRadioButton *m_nao;
    QLineEdit *m_doMes;
    QLineEdit *m_ateMes;
};

} // namespace quelvara
