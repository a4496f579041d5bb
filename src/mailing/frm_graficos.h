#pragma once
// TFrmGraficos, "Gráficos e Análises": counts of appointments, cash-book entries, campaigns and
// the other sources, grouped by a column chosen by the user, drawn as chart series over each
// other; the chart is printed or saved as a picture.
#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

QT_BEGIN_NAMESPACE
class QChart;
class QChartView;
class QBarCategoryAxis;
class QValueAxis;
QT_END_NAMESPACE

namespace quelvara {

class DialogService;
class TDmDados;

class TFrmGraficos : public QDialog {
    Q_OBJECT
public:
    TFrmGraficos(TDmDados &dados, DialogService &dialogs, QWidget *parent = nullptr);
    static constexpr auto Module = "gráficos";

    QComboBox *recurso() const { return m_recurso; }
    QLineEdit *de() const { return m_de; }
    QLineEdit *ate() const { return m_ate; }
    QComboBox *especialista() const { return m_especialista; }
    QComboBox *convenio() const { return m_convenio; }
    QCheckBox *retorno() const { return m_retorno; }
    QComboBox *status() const { return m_status; }
    QComboBox *visao() const { return m_visao; }
    QComboBox *tipo() const { return m_tipo; }
    QCheckBox *tresD() const { return m_3d; }
    QChart *chart() const { return m_chart; }
    QChartView *chartView() const { return m_view; }

public Q_SLOTS:
    // The criteria and "Visão" items of the chosen source.
    void recursoEscolhido();
    void aplicar();
    void adicionarGrafico();
    void limparGraficos();
    void imprimirGrafico();
    void salvarImagem();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void applyLook();

    TDmDados &m_dados;
    DialogService &m_dialogs;
    QComboBox *m_recurso;
    QLineEdit *m_de;
    QLineEdit *m_ate;
    QComboBox *m_especialista;
    QComboBox *m_convenio;
    QCheckBox *m_retorno;
    QComboBox *m_status;
    QComboBox *m_visao;
    QComboBox *m_tipo;
    QCheckBox *m_3d;
    QChart *m_chart;
    QChartView *m_view;
    QBarCategoryAxis *m_axisX = nullptr;
    QValueAxis *m_axisY = nullptr;
    bool m_applied = false;
};

} // namespace quelvara
