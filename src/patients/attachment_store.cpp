/*
 * Implements the volume store. store opens the source and checks that its size fits 32 bits. It
 * then creates the folders, takes the lock file shared by the stations, picks a volume with
 * chooseVolume and appends the bytes, returning where they landed. recover checks the recorded
 * place against the volume, reduces the recorded name to a plain file name, picks a free name in
 * the recovery folder and copies the bytes into a new owner-only file. Every folder and volume
 * path comes from the base, subfolder, prefix and suffix given to the constructor.
 */
#include "patients/attachment_store.h"

#include "security/owner_only.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>

#include <limits>

namespace quelvara {

namespace {

// Copies go in pieces of 1,048,576 bytes, so a large file is never read into memory whole.
constexpr qint64 Chunk = 1 << 20;
constexpr auto RecoveryFolderName = "AnexosRecuperados";

// Copies size bytes from one open file to another; false when either side fails.
bool copyBytes(QFile &from, QFile &to, qint64 size)
{
    QByteArray buffer;
    while (size > 0) {
        buffer = from.read(qMin(size, Chunk));
        // An empty read means the source ended early or failed, and a short write means the target
        // failed; either stops the copy. For example, 2.5 MiB is read as 1, 1 and 0.5 MiB.
        if (buffer.isEmpty() || to.write(buffer) != buffer.size())
            return false;
        size -= buffer.size();
    }
    return true;
}

void setError(QString *error, const QString &text)
{
    if (error)
        *error = text;
}

// A name that stays inside its folder: no folder part, no control characters, never "." or "..".
QString plainName(const QString &text)
{
    QString name = TAnexadorArquivos::fileNameOf(text);
    // Characters below 0x20 are dropped, so "a\nb.pdf" becomes "ab.pdf".
    name.removeIf([](QChar c) { return c.unicode() < 0x20; });
    if (name == QLatin1String(".") || name == QLatin1String(".."))
        return {};
    return name;
}

} // namespace

TAnexadorArquivos::TAnexadorArquivos(QString baseFolder, QString subfolder, QString prefix, QString suffix)
    : m_base(std::move(baseFolder))
    , m_subfolder(std::move(subfolder))
    , m_prefix(std::move(prefix))
    , m_suffix(std::move(suffix))
{
    // Folder names are written with backslashes; the store's own folders use the local form.
    m_subfolder.replace(u'\\', u'/');
}

QString TAnexadorArquivos::storeFolder() const
{
    // cleanPath folds the doubled slash: base "C:/q" with subfolder "/anexos/" becomes
    // "C:/q/anexos".
    return QDir::cleanPath(m_base + u'/' + m_subfolder);
}

QString TAnexadorArquivos::recoveryFolder() const
{
    return QDir::cleanPath(m_base + u'/' + QString::fromLatin1(RecoveryFolderName));
}

QString TAnexadorArquivos::volumePath(int volume) const
{
    // For example, volume 3 gives ".../anexos/anexo3.dbstream" with the default prefix and suffix.
    return storeFolder() + u'/' + m_prefix + QString::number(volume) + m_suffix;
}

bool TAnexadorArquivos::prepareFolders(QString *error) const
{
    for (const QString &folder : {storeFolder(), recoveryFolder()}) {
        if (!makeOwnerOnlyFolder(folder)) {
            setError(error, QStringLiteral("não consegui criar a pasta %1").arg(QDir::toNativeSeparators(folder)));
            return false;
        }
    }
    return true;
}

QString TAnexadorArquivos::fileNameOf(const QString &path)
{
    // With neither separator, lastIndexOf gives -1, so mid(0) returns the whole path.
    const qsizetype cut = qMax(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
    return path.mid(cut + 1);
}

QString TAnexadorArquivos::extensionOf(const QString &fileName)
{
    const qsizetype dot = fileName.lastIndexOf(u'.');
    // "scan.tiff" gives "tiff", "README" gives empty, and a trailing dot also gives empty; longer
    // extensions keep their first 15 characters.
    return dot < 0 ? QString() : fileName.mid(dot + 1).left(ExtensionLength);
}

QString TAnexadorArquivos::baseNameOf(const QString &fileName)
{
    const qsizetype dot = fileName.lastIndexOf(u'.');
    // Only the last dot splits: "laudo.final.pdf" gives "laudo.final".
    return dot < 0 ? fileName : fileName.left(dot);
}

std::optional<int> TAnexadorArquivos::chooseVolume(QString *error) const
{
    const QDir folder(storeFolder());
    int newest = 0;
    for (const QString &name : folder.entryList({m_prefix + QStringLiteral("*")}, QDir::Files)) {
        // Only names with the prefix, the suffix and an integer between them count:
        // "anexo12.dbstream" gives 12, while "anexo.dbstream" and "anexoX.dbstream" are skipped.
        if (!name.endsWith(m_suffix) || name.size() <= m_prefix.size() + m_suffix.size())
            continue;
        bool ok = false;
        const int number = name.mid(m_prefix.size(), name.size() - m_prefix.size() - m_suffix.size()).toInt(&ok);
        if (ok && number > newest)
            newest = number;
    }
    // With no volumes, newest is 0 and volume 1 is used with no size check. A volume of exactly
    // 2,097,152 bytes still takes the next file, whatever its size; one of 2,097,153 bytes moves
    // on to the next number.
    int volume = qMax(newest, 1);
    if (newest > 0 && QFileInfo(volumePath(volume)).size() > VolumeLimit)
        ++volume;
    QFile file(volumePath(volume));
    // A missing chosen volume is created empty, as an owner-only file.
    if (!file.exists() && !file.open(QIODevice::WriteOnly, OwnerOnly)) {
        setError(error, QStringLiteral("não consegui criar o volume %1: %2")
                            .arg(QDir::toNativeSeparators(file.fileName()), file.errorString()));
        return std::nullopt;
    }
    return volume;
}

std::optional<StoredFile> TAnexadorArquivos::store(const QString &path, QString *error) const
{
    QFile source(path);
    if (!source.open(QIODevice::ReadOnly)) {
        setError(error,
                 QStringLiteral("não consegui ler o arquivo %1: %2").arg(QDir::toNativeSeparators(path), source.errorString()));
        return std::nullopt;
    }
    const qint64 size = source.size();
    if (size > std::numeric_limits<qint32>::max()) {
        setError(error, QStringLiteral("o arquivo %1 é grande demais para ser anexado (mais de 2 GB).").arg(fileNameOf(path)));
        return std::nullopt;
    }
    if (!prepareFolders(error))
        return std::nullopt;
    // All stations sharing the store folder meet at this lock, so choosing a volume and appending
    // happen one station at a time; tryLock waits up to 30 seconds.
    QLockFile lock(storeFolder() + QStringLiteral("/.volumes.lock"));
    lock.setStaleLockTime(0);
    if (!lock.tryLock(30000)) {
        setError(error, QStringLiteral("a pasta dos anexos está ocupada por outra estação; tente novamente."));
        return std::nullopt;
    }
    const std::optional<int> volume = chooseVolume(error);
    if (!volume)
        return std::nullopt;
    QFile target(volumePath(*volume));
    if (!target.open(QIODevice::WriteOnly | QIODevice::Append) || !restrictToOwner(target.fileName())) {
        setError(error, QStringLiteral("não consegui gravar no volume %1: %2")
                            .arg(QDir::toNativeSeparators(target.fileName()), target.errorString()));
        return std::nullopt;
    }
    // The volume's size before the append is where the new file starts.
    const qint64 offset = target.size();
    if (!copyBytes(source, target, size) || !target.flush()) {
        setError(error, QStringLiteral("não consegui gravar no volume %1: %2")
                            .arg(QDir::toNativeSeparators(target.fileName()), target.errorString()));
        target.resize(offset); // nothing half-written stays behind
        return std::nullopt;
    }
    StoredFile stored;
    stored.name = fileNameOf(path);
    stored.extension = extensionOf(stored.name);
    stored.size = size;
    stored.volume = *volume;
    stored.offset = offset;
    return stored;
}

std::optional<QString> TAnexadorArquivos::recover(const StoredFile &file, QString *error) const
{
    const QString volumeName = m_prefix + QString::number(file.volume) + m_suffix;
    // Checked before any file is touched; volume 0 is StoredFile's default and never a real
    // volume.
    if (file.volume < 1 || file.offset < 0 || file.size < 0) {
        setError(error, QStringLiteral("não consegui abrir o anexo: a posição gravada dele é inválida."));
        return std::nullopt;
    }
    QFile volume(volumePath(file.volume));
    if (!volume.exists()) {
        setError(error, QStringLiteral("não consegui abrir o anexo: o volume %1 não existe nesta estação.").arg(volumeName));
        return std::nullopt;
    }
    if (!volume.open(QIODevice::ReadOnly)) {
        setError(error, QStringLiteral("não consegui ler o volume %1: %2").arg(volumeName, volume.errorString()));
        return std::nullopt;
    }
    // The volume must hold the whole recorded range: offset 1000 with size 500 needs at least 1500
    // bytes.
    if (volume.size() < file.offset + file.size || !volume.seek(file.offset)) {
        setError(error, QStringLiteral("não consegui abrir o anexo: o volume %1 está incompleto.").arg(volumeName));
        return std::nullopt;
    }

    // plainName runs before and after the extension is cut off: "..\x\rel.pdf" gives "rel.pdf",
    // then "rel".
    QString base = plainName(baseNameOf(plainName(file.name)));
    const QString extension = plainName(file.extension);
    // When both parts are empty, the copy is still given a name.
    if (base.isEmpty() && extension.isEmpty())
        base = QStringLiteral("anexo");
    const QString dotExtension = extension.isEmpty() ? QString() : u'.' + extension;
    if (!makeOwnerOnlyFolder(recoveryFolder())) {
        setError(error, QStringLiteral("não consegui criar a pasta %1").arg(QDir::toNativeSeparators(recoveryFolder())));
        return std::nullopt;
    }
    const QDir folder(recoveryFolder());
    QString target = folder.filePath(base + dotExtension);
    for (int copy = 1; QFileInfo::exists(target); ++copy)
        target = folder.filePath(base + QStringLiteral("(%1)").arg(copy) + dotExtension);
    // The resolved target must lie directly in the recovery folder.
    if (QFileInfo(target).absoluteDir() != folder) {
        setError(error, QStringLiteral("não consegui abrir o anexo: nome de arquivo inválido."));
        return std::nullopt;
    }
    QFile copy(target);
    // NewOnly fails when the file has appeared in the meantime, so an existing file is never
    // overwritten.
    if (!copy.open(QIODevice::NewOnly, OwnerOnly)) {
        setError(error, QStringLiteral("não consegui gravar %1: %2").arg(QDir::toNativeSeparators(target), copy.errorString()));
        return std::nullopt;
    }
    if (!copyBytes(volume, copy, file.size) || !copy.flush()) {
        setError(error, QStringLiteral("não consegui gravar %1: %2").arg(QDir::toNativeSeparators(target), copy.errorString()));
        // The partial copy is deleted, so no truncated attachment stays behind.
        copy.remove();
        return std::nullopt;
    }
    return target;
}

void TAnexadorArquivos::clearRecoveryFolder() const
{
    // The folder itself goes too; recover creates it again through makeOwnerOnlyFolder.
    QDir(recoveryFolder()).removeRecursively();
}

} // namespace quelvara
