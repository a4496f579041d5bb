#pragma once
// The remembered login: ssl.ssl in the installation folder, two lines — the login name, then
// the password sealed for this user (SecretBox). It exists only while "Salvar Usuário e Senha"
// is ticked. A file of an older installation with the password in clear is still read, and
// sealed at once.
#include <QString>
#include <optional>

namespace quelvara {

class SecretBox;

struct RememberedLogin {
    QString login;
    QString password;
};

class RememberedLoginFile {
public:
    RememberedLoginFile(QString path, SecretBox &secrets);
    static QString defaultPath(const QString &installationFolder);

    bool exists() const;
    std::optional<RememberedLogin> read();
    bool write(const RememberedLogin &login);
    void remove();

private:
    QString m_path;
    SecretBox &m_secrets;
};

} // namespace quelvara
