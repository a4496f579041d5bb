#pragma once
// campos.properties: the clinic's list of words to rename in the labels of windows and reports.
//
// The file's lines are joined end to end (a line break separates nothing) and the text is read
// as one comma-separated list of entries "name=value". Blanks outside double quotes separate
// entries too, so an entry with blanks is quoted as a whole ("nome=Nome completo"), a quote
// inside it written twice. A malformed text yields whatever entries this reading produces.
#include <QString>
#include <QStringList>
#include <optional>
#include <variant>

namespace quelvara {

class TPropertyFile {
public:
    virtual ~TPropertyFile() = default;

    QString path() const { return m_path; }
    // Every entry as read ("cpf=NIF"), in file order.
    const QStringList &entries() const { return m_entries; }
    // The name of every entry (the text before its first "="; empty for an entry without one),
    // in file order.
    QStringList names() const;
    // The value of the first entry with that name, ignoring case; empty when there is none.
    QString value(const QString &name) const;
    // Changes the value of a name. False, with the reason in error, when the file refuses it.
    virtual bool setValue(const QString &name, const QString &value, QString *error = nullptr) = 0;

    // The comma-separated reading of a text.
    static QStringList readEntries(const QString &text);
    // The file's text, its lines joined end to end (UTF-8, or Windows-1252 when the bytes are
    // not UTF-8). Nothing, with the message in error, when it is missing or cannot be read.
    static std::optional<QString> readJoinedText(const QString &path, QString *error = nullptr);

protected:
    TPropertyFile(QString path, QStringList entries)
        : m_path(std::move(path))
        , m_entries(std::move(entries))
    {
    }

private:
    QString m_path;
    QStringList m_entries;
};

// The reader the program uses: values cannot be changed.
class TPropertyFileReadOnly : public TPropertyFile {
public:
    // The file read, or the message saying why not: "Arquivo: '<path>'não encontrado" when it
    // does not exist.
    static std::variant<TPropertyFileReadOnly, QString> open(const QString &path);
    // Entries given directly (for rules that already hold the text).
    static TPropertyFileReadOnly fromText(const QString &text, const QString &path = {});

    // Always refused: "Arquivo de propriedade é Read Only ".
    bool setValue(const QString &name, const QString &value, QString *error = nullptr) override;

private:
    using TPropertyFile::TPropertyFile;
};

} // namespace quelvara
