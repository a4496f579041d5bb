#pragma once
// TFrmConfigAdministrativa, "Configurações Administrativas": the automatic management of
// inactive and pending patients, the clinic's own stationery and how attendance is confirmed.
#include <QDialog>

class QCheckBox;
class QLineEdit;
class QRadioButton;
class QTabWidget;
class QToolButton;

namespace quelvara {

class DialogService;
class FieldBinding;
class TDmDados;

// The stationery width as the width box leaves it: between 0 and 148 mm (both excluded) it
// becomes 148 and the message to show is given; 0 (no width set) and anything else stay.
struct StationeryWidth {
    double width;
    QString message;
};
StationeryWidth checkStationeryWidth(double width);

class TFrmConfigAdministrativa : public QDialog {
    Q_OBJECT
public:
    TFrmConfigAdministrativa(TDmDados &dados, DialogService &dialogs, QWidget *parent = nullptr);
    static constexpr auto Module = "configurações";
    // The stored value of "Presença Simples".
    static constexpr auto SimpleAttendance = "ACAO_DEBITO_SESSAO_SIMPLES";

    QTabWidget *tabs() const { return m_tabs; }
    QCheckBox *managementBox() const { return m_management; }
    // The boxes by field name: Inativos, Pendentes, Largura, Altura, MargemSuperior, ...
    QLineEdit *edit(const QString &field) const;
    QRadioButton *simpleAttendanceButton() const { return m_simple; }
    QToolButton *helpButton() const { return m_help; }

public Q_SLOTS:
    // Leaving the width box.
    void larguraSaida();
    // The help picture beside the attendance choice.
    void duvidas();

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    TDmDados &m_dados;
    DialogService &m_dialogs;
    FieldBinding *m_config;
    FieldBinding *m_settings;
    FieldBinding *m_stationery;
    QTabWidget *m_tabs;
    QCheckBox *m_management;
    QLineEdit *m_width;
    QRadioButton *m_simple;
    QToolButton *m_help;
};

} // namespace quelvara
