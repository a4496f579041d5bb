/*
 * Declares the e-mail settings dialog: line edits for the server, port, user and password, check
 * boxes for SSL, authentication and reminders, and a subject and body for the reminder message. A
 * read-only accessor exposes each widget, and the slots alterar and salvar are its two actions.
 */
#pragma once
// TFrmConfigemail, "Configurações de e-mail": the clinic's outgoing mail server and account, and
// the reminders of the next day's appointments sent by e-mail.
#include <QDialog>

class QCheckBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace quelvara {

class DialogService;
class FieldBinding;
class TDmDados;

class TFrmConfigemail : public QDialog {
    Q_OBJECT
public:
    TFrmConfigemail(TDmDados &dados, DialogService &dialogs, QWidget *parent = nullptr);
    static constexpr auto Module = "configuração de e-mail";

    // These accessors hand out the widgets themselves, not their values, so a caller can read or
    // fill the form directly.
    QLineEdit *host() const { return m_host; }
    QLineEdit *porta() const { return m_porta; }
    QLineEdit *usuario() const { return m_usuario; }
    QLineEdit *senha() const { return m_senha; }
    QCheckBox *ssl() const { return m_ssl; }
    QCheckBox *autenticacao() const { return m_autenticacao; }
    QCheckBox *lembrete() const { return m_lembrete; }
    QLineEdit *lembreteAssunto() const { return m_assunto; }
    QPlainTextEdit *lembreteTexto() const { return m_texto; }
    QPushButton *alterarButton() const { return m_alterar; }
    QPushButton *salvarButton() const { return m_salvar; }

    // The clinic's mail key that seals the password (InstallationSettings::mailKeyPath()).
    QString mailKeyPath;

public Q_SLOTS:
    void alterar();
    void salvar();

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void showPasswordState();

    // Both references come from the constructor and are held, not copied, so the data module and
    // the dialog service must outlive the dialog.
    TDmDados &m_dados;
    DialogService &m_dialogs;
    FieldBinding *m_binding;
    QLineEdit *m_host;
    QLineEdit *m_porta;
    QLineEdit *m_usuario;
    QLineEdit *m_senha;
    QCheckBox *m_ssl;
    QCheckBox *m_autenticacao;
    QCheckBox *m_lembrete;
    QLineEdit *m_assunto;
    QPlainTextEdit *m_texto;
    QPushButton *m_alterar;
    QPushButton *m_salvar;
};

} // namespace quelvara
