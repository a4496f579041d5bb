#pragma once
// TAnexadorArquivos, the attachment store: attached files are appended, whole, to numbered
// volume files ("anexo1.dbstream", "anexo2.dbstream", …) under the store folder, and only their
// place (volume, offset, size) is kept in the database. A volume takes new files while it holds
// at most 2,097,152 bytes; the next file then starts a new one. Volumes only grow.
//
// To be opened, a stored file is copied out of its volume into the recovery folder, under its
// own name (with "(1)", "(2)", … when that name is taken); the folder is emptied when the
// attachments window closes. Names read from the database are reduced to a plain file name, so
// a copy never lands outside the recovery folder.
#include <QString>

#include <optional>

namespace quelvara {

// Where one file lies in the store, and what it was called.
struct StoredFile {
    QString name;      // with its extension, without folder (arquivos_anexos.ArquivoNome)
    QString extension; // the text after the last dot, at most 15 characters (ArquivoExtensao)
    qint64 size = 0;   // ArquivoTamanho
    int volume = 0;    // Indice
    qint64 offset = 0; // Start
};

class TAnexadorArquivos {
public:
    static constexpr qint64 VolumeLimit = 2097152; // bytes a volume may hold and still take a file
    static constexpr int ExtensionLength = 15;

    // baseFolder empty: the installation's folder is given by the caller. subfolder, prefix and
    // suffix as the attachments window uses them: "\anexos\", "anexo", ".dbstream".
    explicit TAnexadorArquivos(QString baseFolder, QString subfolder = QStringLiteral("\\anexos\\"),
                               QString prefix = QStringLiteral("anexo"), QString suffix = QStringLiteral(".dbstream"));

    QString storeFolder() const;
    QString recoveryFolder() const;
    QString volumePath(int volume) const;
    // Creates the store folder and the recovery folder when missing.
    bool prepareFolders(QString *error = nullptr) const;

    // The volume a new file goes into: the highest-numbered volume (an empty volume 1 is created
    // when there is none), or a new empty one after it when it holds more than VolumeLimit bytes.
    std::optional<int> chooseVolume(QString *error = nullptr) const;

    // Appends the file at path to the chosen volume. Stations sharing the store folder take
    // turns (a lock file beside the volumes); a copy that fails part-way leaves the volume as
    // it was.
    std::optional<StoredFile> store(const QString &path, QString *error = nullptr) const;

    // Copies a stored file out of its volume into the recovery folder; the path of the copy.
    // A missing or short volume, or impossible numbers, give nothing and the reason.
    std::optional<QString> recover(const StoredFile &file, QString *error = nullptr) const;

    // Deletes the recovery folder and everything in it (without a word when it cannot).
    void clearRecoveryFolder() const;

    // The part of a path after its last slash or backslash.
    static QString fileNameOf(const QString &path);
    // The text after the last dot of a file name, at most 15 characters; empty without a dot.
    static QString extensionOf(const QString &fileName);
    // The file name without its last dot and extension.
    static QString baseNameOf(const QString &fileName);

private:
    QString m_base;
    QString m_subfolder;
    QString m_prefix;
    QString m_suffix;
};

} // namespace quelvara
