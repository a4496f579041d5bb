#pragma once
// TFrmImprimirPacientes, "Impressão Pacientes": a contact list of the patients, all of them or a
// range of codes, optionally only the active, inactive or pending ones.
#include "mailing/report_destinations.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QRadioButton;

namespace quelvara {

class DialogService;
class TDmDados;

class TFrmImprimirPacientes : public QDialog {
    Q_OBJECT
public:
    TFrmImprimirPacientes(TDmDados &dados, DialogService &dialogs, QWidget *parent = nullptr);

    QRadioButton *todos() const { return m_todos; }
    QRadioButton *intervalo() const { return m_intervalo; }
    QLineEdit *de() const { return m_de; }
    QLineEdit *ate() const { return m_ate; }
    QCheckBox *apenas() const { return m_apenas; }
    QComboBox *situacao() const { return m_situacao; }

    ReportDestinations outputs; // only the preview is used

public Q_SLOTS:
    void ok();

private:
    TDmDados &m_dados;
    DialogService &m_dialogs;
    QRadioButton *m_todos;
    QRadioButton *m_intervalo;
    QLineEdit *m_de;
    QLineEdit *m_ate;
    QCheckBox *m_apenas;
    QComboBox *m_situacao;
};

} // namespace quelvara
