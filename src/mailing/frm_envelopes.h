#pragma once
// TFrmEnvelopes, "Envelopes": one envelope per selected patient, on a page of the envelope's size.
#include "mailing/mail_merge_window.h"

class QLineEdit;

namespace quelvara {

class TFrmEnvelopes : public MailMergeWindow {
    Q_OBJECT
public:
    TFrmEnvelopes(TDmDados &dados, DialogService &dialogs, QWidget *parent = nullptr);
    static constexpr auto Module = "envelopes";

    QLineEdit *largura() const { return m_largura; }
    QLineEdit *altura() const { return m_altura; }

public Q_SLOTS:
    void visualizar();
    void imprimir();

private:
    // The envelope's size in millimetres; nothing (after saying so) when a box holds no size.
    std::optional<QSize> envelopeSize();
    ReportDocument envelopes(const QSize &size);

    QLineEdit *m_largura;
    QLineEdit *m_altura;
};

} // namespace quelvara
