#pragma once
// TFrmCartas, "Cartas": one letter per selected patient — the clinic's letterhead, the patient's
// name and the text typed once in the window, with its formatting.
#include "mailing/mail_merge_window.h"

class QTextEdit;

namespace quelvara {

class TFrmCartas : public MailMergeWindow {
    Q_OBJECT
public:
    TFrmCartas(TDmDados &dados, DialogService &dialogs, QWidget *parent = nullptr);
    static constexpr auto Module = "cartas";

    QTextEdit *editor() const { return m_editor; }
    // The letters of the patients now in SqlCartas.
    ReportDocument letters();

public Q_SLOTS:
    void fonte();
    void visualizar();
    void imprimir();

private:
    QTextEdit *m_editor;
};

} // namespace quelvara
