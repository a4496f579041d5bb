#pragma once
// TFrmLog, "Consulta ao Log": the audit log read and filtered by authorised users.
#include "data/filter.h"

#include <QDialog>
#include <variant>

class QLineEdit;
class QPushButton;
class QTableView;

namespace quelvara {

class DataGridModel;
class DialogService;
class TDmDados;

// The log viewer's filter from its five boxes: every line, and for each box that
// is filled an exact match — user, date (dd/mm/yyyy), time to the second (hh:mm:ss), first
// and second reference. A box holding an impossible date or time gives the message to show.
std::variant<Filter, QString> logFilter(const QString &user, const QString &date, const QString &time, const QString &reference1,
                                        const QString &reference2);

class TFrmLog : public QDialog {
    Q_OBJECT
public:
    TFrmLog(TDmDados &dados, DialogService &dialogs, QWidget *parent = nullptr);

    static constexpr auto Module = "log";

    QLineEdit *userBox() const { return m_user; }
    QLineEdit *dateBox() const { return m_date; }
    QLineEdit *timeBox() const { return m_time; }
    QLineEdit *reference1Box() const { return m_reference1; }
    QLineEdit *reference2Box() const { return m_reference2; }
    QTableView *grid() const { return m_grid; }

public Q_SLOTS:
    void filtrar();
    void limpar();
    void atualizar();

protected:
    void showEvent(QShowEvent *event) override;

private:
    TDmDados &m_dados;
    DialogService &m_dialogs;
    QLineEdit *m_user;
    QLineEdit *m_date;
    QLineEdit *m_time;
    QLineEdit *m_reference1;
    QLineEdit *m_reference2;
    QTableView *m_grid;
    DataGridModel *m_model;
};

} // namespace quelvara
