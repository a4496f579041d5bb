#pragma once
// TFrmDados, "Dados da Clínica": the clinic's name, address, registrations and logo, printed on
// the clinic's documents.
#include <QDialog>
#include <QLabel>

class QLineEdit;
class QPushButton;

namespace quelvara {

class DialogService;
class FieldBinding;
class RecordToolbar;
class TDmDados;

// The logo box: the picture stretched to the box; a click asks for a new one.
class LogoBox : public QLabel {
    Q_OBJECT
public:
    explicit LogoBox(QWidget *parent = nullptr);
    // The stored bytes shown (empty: no logo).
    void showLogo(const QByteArray &bytes);
    bool hasPicture() const { return m_hasPicture; }

Q_SIGNALS:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    bool m_hasPicture = false;
};

class TFrmDados : public QDialog {
    Q_OBJECT
public:
    TFrmDados(TDmDados &dados, DialogService &dialogs, QWidget *parent = nullptr);
    static constexpr auto Module = "dados da clínica";

    // The box of a field of dados ("Nome", "Cep", "Ans", ...).
    QLineEdit *edit(const QString &field) const;
    LogoBox *logoBox() const { return m_logo; }
    RecordToolbar *toolbar() const { return m_toolbar; }
    QPushButton *nenhumButton() const { return m_nenhum; }

public Q_SLOTS:
    // A click on the logo: a picture file becomes the stored logo.
    void escolherLogo();
    // "Nenhum": the logo is removed.
    void nenhum();

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    TDmDados &m_dados;
    DialogService &m_dialogs;
    FieldBinding *m_binding;
    LogoBox *m_logo;
    RecordToolbar *m_toolbar;
    QPushButton *m_nenhum;
};

} // namespace quelvara
