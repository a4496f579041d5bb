#pragma once
// TFrmProgresso, "Progresso do envio": the progress of a sending run — the bar, "counter/total",
// one log line per message — and "Cancelar".
#include <QDialog>

class QLabel;
class QListWidget;
class QProgressBar;
class QPushButton;

namespace quelvara {

class DialogService;

class TFrmProgresso : public QDialog {
    Q_OBJECT
public:
    explicit TFrmProgresso(DialogService &dialogs, QWidget *parent = nullptr);

    QProgressBar *bar() const { return m_bar; }
    QLabel *counterLabel() const { return m_counter; }
    QListWidget *log() const { return m_log; }
    QPushButton *cancelButton() const { return m_cancel; }
    // The log's lines, in order.
    QStringList lines() const;

    // A new run: empty log, the bar at 0, "0/0".
    void reset();
    void showProgress(int counter, int total, int percent);
    // A line of the log, scrolled into view; detail (why a message failed) shows as its tip.
    void addLine(const QString &text, const QString &detail = {});

Q_SIGNALS:
    // "Cancelar" confirmed.
    void cancelRequested();

public Q_SLOTS:
    void cancelar();

private:
    DialogService &m_dialogs;
    QProgressBar *m_bar;
    QLabel *m_counter;
    QListWidget *m_log;
    QPushButton *m_cancel;
};

} // namespace quelvara
