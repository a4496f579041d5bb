/*
 * QTextEdit bound to an RTF column. The binding calls show with the stored value, and each user
 * change writes the box's RTF back through the writer returned by bindCustom. Stored text that
 * looks like RTF is first checked for balanced groups. Unbalanced text is still loaded, but the
 * box becomes read-only, stops writing and reports once through onDamaged. m_showing stops a load
 * from writing itself back to the row.
 */
#include "clinical/rich_text_box.h"

#include "reports/rich_text.h"
#include "widgets/field_binding.h"

#include <QTextDocument>

namespace quelvara {

namespace {

// Whether the RTF's groups all close: braces outside escapes ("\{", "\}", "\\"), and the bytes of
// "\binN" skipped, end at depth zero after the first group opened.
bool groupsClose(QStringView rtf)
{
    int depth = 0;
    bool opened = false;
    for (qsizetype i = 0; i < rtf.size(); ++i) {
        const QChar c = rtf[i];
        // A backslash as the last character is an incomplete escape, so the text is not readable.
        if (c == u'\\') {
            if (i + 1 >= rtf.size())
                return false;
            const QChar next = rtf[i + 1];
            if (next == u'{' || next == u'}' || next == u'\\') {
                ++i;
                continue;
            }
            // "\binN" is followed by N raw characters that may contain braces. For example, in
            // "\bin3 a}c" the three characters after the space are skipped, and the loop resumes
            // past the 'c'.
            if (rtf.mid(i + 1, 3) == u"bin") {
                qsizetype j = i + 4;
                qsizetype count = 0;
                while (j < rtf.size() && rtf[j].isDigit())
                    count = count * 10 + rtf[j++].digitValue();
                if (j < rtf.size() && rtf[j] == u' ')
                    ++j;
                i = j + count - 1;
            }
            continue;
        }
        if (c == u'{') {
            ++depth;
            opened = true;
        } else if (c == u'}') {
            // A brace that closes before any group has opened makes the text unreadable.
            if (--depth < 0)
                return false;
            if (depth == 0) {
                // Only blanks (and the NUL some editors leave) may follow the document's group.
                for (qsizetype j = i + 1; j < rtf.size(); ++j)
                    if (!rtf[j].isSpace() && rtf[j] != QChar(0))
                        return false;
                return true;
            }
        }
    }
    // Text with no group at all, or one ending with groups still open, is not readable.
    return opened && depth == 0;
}

} // namespace

bool storedTextIsReadable(const QVariant &stored)
{
    // A byte array becomes one character per byte; text that does not look like RTF is always
    // taken as readable.
    const QString text = stored.typeId() == QMetaType::QByteArray ? QString::fromLatin1(stored.toByteArray()) : stored.toString();
    if (!richtext::looksLikeRtf(text))
        return true;
    return groupsClose(text);
}

QString RichTextBox::damagedMessage()
{
    return QStringLiteral("o texto formatado deste registro está danificado e não pôde ser lido por inteiro.  ele foi mantido "
                          "como está e não pode ser alterado nesta janela.");
}

RichTextBox::RichTextBox(QWidget *parent)
    : QTextEdit(parent)
{
    setAcceptRichText(true);
    setTabChangesFocus(true);
    QFont font(QStringLiteral("Verdana"));
    font.setPointSize(10);
    document()->setDefaultFont(font);
    connect(this, &QTextEdit::textChanged, this, [this] {
        // Only user edits are written: nothing during a load, and nothing while the stored text is
        // damaged.
        if (!m_showing && m_write && !m_damaged)
            m_write(rtf());
    });
}

void RichTextBox::bind(FieldBinding &binding, const QString &field)
{
    m_write = binding.bindCustom(this, field, [this](const QVariant &stored) { show(stored); });
}

void RichTextBox::show(const QVariant &stored)
{
    // Showing the row's own text again (after the box wrote it) changes nothing.
    if (!m_damaged && stored.toString() == rtf() && !stored.isNull())
        return;
    m_showing = true;
    const bool wasDamaged = m_damaged;
    // The flag is settled before loading; damaged text is still loaded as far as richtext::load
    // reads it.
    m_damaged = !storedTextIsReadable(stored);
    if (stored.isNull())
        clear();
    else
        richtext::load(stored, *document());
    setReadOnly(m_damaged);
    moveCursor(QTextCursor::Start);
    m_showing = false;
    // The message goes out only on the change into damaged, so showing the same damaged row again
    // stays silent.
    if (m_damaged && !wasDamaged && onDamaged)
        onDamaged(damagedMessage());
}

bool RichTextBox::store()
{
    // store writes nothing and returns false when the box is unbound or holds damaged text.
    if (!m_write || m_damaged)
        return false;
    m_write(rtf());
    return true;
}

QString RichTextBox::rtf() const
{
    return richtext::toRtf(*document());
}

} // namespace quelvara
