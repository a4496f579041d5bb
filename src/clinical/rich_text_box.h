#pragma once
// The formatted-text box of the clinical windows (record, results, prescriptions, certificates,
// declarations, contracts and templates): a rich-text editor bound to a long-text column that keeps
// its text as RTF. What is stored is read with the report layer's RTF reader (plain texts of older
// rows shown as they are) and written back with its RTF writer whenever the person changes it.
//
// A stored RTF that cannot be read whole (cut short, its groups not closed) is shown as far as it
// can be read, with a message; the box is then read-only, so that nothing is written over the
// stored text — neither what the person types nor the window's own changes (stamps, font sizes).
#include <QTextEdit>
#include <functional>

class QTextDocument;

namespace quelvara {

class FieldBinding;

// True when the stored value is readable whole: a plain text, or an RTF whose groups all close.
bool storedTextIsReadable(const QVariant &stored);

class RichTextBox : public QTextEdit {
    Q_OBJECT
public:
    explicit RichTextBox(QWidget *parent = nullptr);

    // Shows the field of the bound table's current row; the person's changes are written into it.
    void bind(FieldBinding &binding, const QString &field);
    // Writes the document as it is now into the field (after a change made by the window itself);
    // false when the row cannot be edited or the stored text is damaged.
    bool store();
    // The stored text could not be read whole: the box is read-only until another row is shown.
    bool isDamaged() const { return m_damaged; }
    // Called when a damaged text is shown (the window tells the person).
    std::function<void(const QString &message)> onDamaged;

    // The text as RTF.
    QString rtf() const;

    static QString damagedMessage();

private:
    void show(const QVariant &stored);

    std::function<void(const QVariant &)> m_write;
    bool m_showing = false;
    bool m_damaged = false;
};

} // namespace quelvara
