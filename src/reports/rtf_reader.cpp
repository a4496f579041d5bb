/*
 * Reads RTF into a QTextDocument in one pass. `run` walks the input, and each brace pushes or pops
 * a copy of `GroupState`, so formatting and destination changes end with their group. Control
 * words change the top state or switch the destination, which is where plain characters go: the
 * text, the font table, the colour table, or nowhere. Characters in the text are gathered in
 * `m_pending` under one character format and inserted through a `QTextCursor` when the format
 * changes or a paragraph ends. Paragraph starts are deferred until content follows.
 */
#include "reports/rich_text.h"

#include "reports/windows1252.h"

#include <QColor>
#include <QHash>
#include <QSet>
#include <QStringDecoder>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>

#include <optional>
#include <vector>

namespace quelvara::richtext {

namespace {

// Twips (1/1440 inch) to the 96-per-inch units of QTextFormat lengths.
double fromTwips(int twips)
{
    // Twips are 1/1440 inch and the target units are 1/96 inch, so the divisor is 15. For example,
    // `\li720`, half an inch, becomes 48.
    return twips / 15.0;
}

// Groups deeper than this are still parsed, but share the state of the deepest one.
constexpr int kMaxDepth = 4096;

// `Skip` drops every character except braces and backslashes. It belongs to a group's state, so it
// ends when that group closes.
enum class Destination { Text, FontTable, ColorTable, Skip };

// `font` is a key into `m_fonts`. `color` and `background` are indices into `m_colors`, and index
// 0 never gives a colour.
struct CharacterState {
    int font = -1;
    int halfPoints = -1; // -1: the document's own size
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strike = false;
    bool hidden = false;
    int color = 0;      // 0: automatic
    int background = 0; // 0: none
    QTextCharFormat::VerticalAlignment vertical = QTextCharFormat::AlignNormal;
};

// All lengths here are in twips, and they are converted only when a block format is built.
struct ParagraphState {
    Qt::Alignment alignment = Qt::AlignLeft;
    int leftIndent = 0;
    int rightIndent = 0;
    int firstIndent = 0;
    int spaceBefore = 0;
    int spaceAfter = 0;
};

struct GroupState {
    CharacterState character;
    ParagraphState paragraph;
    Destination destination = Destination::Text;
    int unicodeSkip = 1;
};

// Destinations whose content is not part of the text.
const QSet<QString> &skippedDestinations()
{
    // A group that starts with one of these control words is dropped until its closing brace.
    static const QSet<QString> names = {
        QStringLiteral("stylesheet"),
        QStringLiteral("info"),
        QStringLiteral("pict"),
        QStringLiteral("header"),
        QStringLiteral("headerl"),
        QStringLiteral("headerr"),
        QStringLiteral("headerf"),
        QStringLiteral("footer"),
        QStringLiteral("footerl"),
        QStringLiteral("footerr"),
        QStringLiteral("footerf"),
        QStringLiteral("footnote"),
        QStringLiteral("object"),
        QStringLiteral("listtable"),
        QStringLiteral("listoverridetable"),
        QStringLiteral("revtbl"),
        QStringLiteral("rsidtbl"),
        QStringLiteral("xmlnstbl"),
        QStringLiteral("themedata"),
        QStringLiteral("colorschememapping"),
        QStringLiteral("latentstyles"),
        QStringLiteral("datastore"),
        QStringLiteral("fldinst"),
        QStringLiteral("filetbl"),
        QStringLiteral("bkmkstart"),
        QStringLiteral("bkmkend"),
        QStringLiteral("pn"),
        QStringLiteral("generator"),
        QStringLiteral("xe"),
        QStringLiteral("tc"),
        QStringLiteral("txe"),
        QStringLiteral("template"),
        QStringLiteral("comment"),
        QStringLiteral("subject"),
        QStringLiteral("title"),
        QStringLiteral("author"),
        QStringLiteral("operator"),
        QStringLiteral("keywords"),
        QStringLiteral("doccomm"),
        QStringLiteral("nonshppict"),
        QStringLiteral("shp"),
        QStringLiteral("shpinst"),
        QStringLiteral("sp"),
        QStringLiteral("sn"),
        QStringLiteral("sv"),
        QStringLiteral("private"),
    };
    return names;
}

// Control words that stand for one character.
std::optional<char16_t> symbolOf(const QString &word)
{
    // A word not listed here returns `nullopt`, and `controlWord` goes on to its remaining checks.
    static const QHash<QString, char16_t> symbols = {
        {QStringLiteral("bullet"), 0x2022},    {QStringLiteral("endash"), 0x2013},  {QStringLiteral("emdash"), 0x2014},
        {QStringLiteral("lquote"), 0x2018},    {QStringLiteral("rquote"), 0x2019},  {QStringLiteral("ldblquote"), 0x201C},
        {QStringLiteral("rdblquote"), 0x201D}, {QStringLiteral("emspace"), 0x2003}, {QStringLiteral("enspace"), 0x2002},
        {QStringLiteral("qmspace"), 0x2005},   {QStringLiteral("tab"), u'\t'},      {QStringLiteral("line"), 0x2028},
    };
    const auto it = symbols.constFind(word);
    if (it == symbols.constEnd())
        return std::nullopt;
    return *it;
}

// The input is a view, so the string it reads must outlive `run`. `m_groups` always keeps at least
// the outermost state once `run` has pushed it.
class RtfReader {
public:
    RtfReader(QStringView input, bool rawBytes, QTextDocument &document)
        : m_input(input)
        , m_rawBytes(rawBytes)
        , m_document(document)
        , m_cursor(&document)
    {
    }

    void run();

private:
    // Valid only after `run` has pushed the outermost state.
    GroupState &state() { return m_groups.back(); }
    bool atEnd() const { return m_pos >= m_input.size(); }

    void openGroup();
    void closeGroup();
    void readControl();
    void controlWord(const QString &word, std::optional<int> parameter);
    void controlSymbol(QChar symbol);
    void text(QChar c);
    void byte(unsigned char b);
    void character(QChar c);

    void startParagraphIfPending();
    void endParagraph();
    void flush();
    QTextCharFormat currentCharFormat();
    QTextBlockFormat currentBlockFormat() const;
    void commitFont();
    void setCodePage(int codePage);

    QStringView m_input;
    qsizetype m_pos = 0;
    // When true, characters 0x80–0xFF in the input are bytes and are decoded through the code
    // page.
    bool m_rawBytes;
    QTextDocument &m_document;
    QTextCursor m_cursor;

    std::vector<GroupState> m_groups;
    int m_overflowDepth = 0; // groups opened past kMaxDepth
    int m_skipAfterUnicode = 0;

    // Set by `\deff`. `\plain` goes back to it.
    int m_defaultFont = -1;
    QHash<int, QString> m_fonts;
    // The `\fN` number of the font table entry being read, or -1 when there is none.
    int m_fontBeingDefined = -1;
    QString m_fontName;

    // Indexed in the order the entries appear in `\colortbl`, which is the number `\cfN` refers
    // to.
    std::vector<QColor> m_colors; // invalid colour: automatic
    // -1 means the current entry has not given that component.
    int m_red = -1, m_green = -1, m_blue = -1;

    // When empty, bytes go through the built-in Windows-1252 table.
    std::optional<QStringDecoder> m_decoder; // code pages other than Windows-1252

    // A run of characters that share `m_pendingFormat`, inserted with a single `insertText` by
    // `flush`.
    QString m_pending;
    QTextCharFormat m_pendingFormat;
    bool m_paragraphPending = false; // a \par seen; the next paragraph starts with the next content
};

void RtfReader::run()
{
    // The cursor is rebuilt after the clear so it stands at the start of the emptied document.
    m_document.clear();
    m_cursor = QTextCursor(&m_document);
    m_groups.push_back(GroupState{}); // outside every group
    while (!atEnd()) {
        const QChar c = m_input[m_pos];
        // Inside a skipped destination only braces and control words matter, so every other
        // character is passed over here.
        if (state().destination == Destination::Skip && c != u'{' && c != u'}' && c != u'\\') {
            ++m_pos;
            continue;
        }
        switch (c.unicode()) {
        case u'{':
            ++m_pos;
            openGroup();
            break;
        case u'}':
            ++m_pos;
            closeGroup();
            break;
        case u'\\':
            ++m_pos;
            readControl();
            break;
        // Raw line breaks are not text in RTF. Only `\par` or a backslash-newline ends a
        // paragraph.
        case u'\r':
        case u'\n':
            ++m_pos;
            break;
        default:
            ++m_pos;
            text(c);
            break;
        }
    }
    // A document cut short: its open groups end here.
    flush();
    // When a `\par` closed the last paragraph, `endParagraph` has already set its format.
    // Otherwise the last paragraph takes the format of the final state.
    if (!m_paragraphPending)
        m_cursor.setBlockFormat(currentBlockFormat());
}

void RtfReader::openGroup()
{
    m_skipAfterUnicode = 0;
    // At 4096 entries a further open only counts, so deeper groups keep changing the deepest
    // state.
    if (m_groups.size() >= static_cast<size_t>(kMaxDepth)) {
        ++m_overflowDepth;
        return;
    }
    m_groups.push_back(state());
}

void RtfReader::closeGroup()
{
    m_skipAfterUnicode = 0;
    // Closing braces first pay off the overflow count, so they match the opens that pushed
    // nothing.
    if (m_overflowDepth > 0) {
        --m_overflowDepth;
        return;
    }
    // The outermost state is never popped, so `state()` stays valid for the rest of the input.
    if (m_groups.size() <= 1)
        return; // a closing brace too many
    // Each font entry is usually its own group in the table, so closing it keeps a name that had
    // no `;`.
    if (state().destination == Destination::FontTable)
        commitFont();
    m_groups.pop_back();
}

void RtfReader::readControl()
{
    if (atEnd())
        return;
    const QChar first = m_input[m_pos];
    // A non-letter after the backslash makes a control symbol of one character.
    if (!((first >= u'a' && first <= u'z') || (first >= u'A' && first <= u'Z'))) {
        ++m_pos;
        controlSymbol(first);
        return;
    }
    const qsizetype start = m_pos;
    // A word is at most 32 letters. Longer runs of letters continue as a new word or as text.
    while (!atEnd() && m_pos - start < 32) {
        const QChar c = m_input[m_pos];
        if (!((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z')))
            break;
        ++m_pos;
    }
    const QString word = m_input.mid(start, m_pos - start).toString();
    std::optional<int> parameter;
    bool negative = false;
    // A minus sign counts only when a digit follows it, as in `\li-360`.
    if (!atEnd() && m_input[m_pos] == u'-' && m_pos + 1 < m_input.size() && m_input[m_pos + 1].isDigit()) {
        negative = true;
        ++m_pos;
    }
    if (!atEnd() && m_input[m_pos].isDigit()) {
        long long value = 0;
        int digits = 0;
        while (!atEnd() && m_input[m_pos].isDigit()) {
            // Only the first ten digits are added up, which always fits in a `long long`. Later
            // digits are consumed and dropped. For example, `99999999999` gives 9999999999,
            // clamped to 2147483647.
            if (digits++ < 10)
                value = value * 10 + (m_input[m_pos].unicode() - u'0');
            ++m_pos;
        }
        value = std::min<long long>(value, std::numeric_limits<int>::max());
        parameter = static_cast<int>(negative ? -value : value);
    }
    // Only one space is eaten as the delimiter, so a second space is text.
    if (!atEnd() && m_input[m_pos] == u' ')
        ++m_pos; // the delimiter belongs to the control word
    controlWord(word, parameter);
}

void RtfReader::controlSymbol(QChar symbol)
{
    switch (symbol.unicode()) {
    case u'\'': {
        // `\'` needs two hex digits. With fewer left, the input ends here.
        if (m_pos + 2 > m_input.size()) {
            m_pos = m_input.size();
            return;
        }
        bool ok = false;
        // `\'e9` gives the byte 233, which `byte()` decodes in the current code page.
        const int value = m_input.mid(m_pos, 2).toInt(&ok, 16);
        m_pos += 2;
        // In a skipped destination the two digits are still consumed, so they are not read as
        // text.
        if (ok && state().destination != Destination::Skip)
            byte(static_cast<unsigned char>(value));
        return;
    }
    case u'*':
        // `\*` marks an ignorable destination, so the rest of the current group is dropped.
        state().destination = Destination::Skip;
        return;
    case u'\\':
    case u'{':
    case u'}':
        // Escaped braces and backslashes are literal text.
        text(symbol);
        return;
    case u'~':
        text(QChar(0x00A0));
        return;
    case u'-':
        text(QChar(0x00AD));
        return;
    case u'_':
        text(QChar(0x2011));
        return;
    case u'\r':
    case u'\n':
        // A backslash before a line break ends a paragraph, like `\par`.
        if (state().destination == Destination::Text)
            endParagraph();
        return;
    default:
        return; // \:, \| and unknown symbols mean nothing for the text
    }
}

void RtfReader::controlWord(const QString &word, std::optional<int> parameter)
{
    GroupState &s = state();
    if (s.destination == Destination::Skip) {
        // Even while skipping, `\binN` jumps over N raw bytes, so binary data holding braces
        // cannot unbalance the groups.
        if (word == u"bin" && parameter)
            m_pos = std::min(m_input.size(), m_pos + std::max(0, *parameter));
        return;
    }
    const int value = parameter.value_or(1);
    // A missing parameter means 1 and on, so `\b` turns bold on and `\b0` turns it off.
    const bool on = !parameter || *parameter != 0;

    if (m_skipAfterUnicode > 0 && word != u"u") {
        --m_skipAfterUnicode; // a control word stands in for one fallback character
        return;
    }

    if (word == u"fonttbl") {
        s.destination = Destination::FontTable;
        // A new font table starts without a half-read entry.
        m_fontBeingDefined = -1;
        m_fontName.clear();
    } else if (word == u"colortbl") {
        s.destination = Destination::ColorTable;
        m_red = m_green = m_blue = -1;
    } else if (skippedDestinations().contains(word)) {
        s.destination = Destination::Skip;
    } else if (word == u"bin") {
        m_pos = std::min(m_input.size(), m_pos + std::max(0, parameter.value_or(0)));
    } else if (s.destination == Destination::FontTable) {
        if (word == u"f") {
            // `\fN` starts a new entry and keeps the previous one even if it ended without `;`.
            commitFont();
            m_fontBeingDefined = value;
        }
    } else if (s.destination == Destination::ColorTable) {
        if (word == u"red")
            m_red = std::clamp(value, 0, 255);
        else if (word == u"green")
            m_green = std::clamp(value, 0, 255);
        else if (word == u"blue")
            m_blue = std::clamp(value, 0, 255);
    } else if (word == u"ansicpg") {
        setCodePage(value);
    } else if (word == u"deff") {
        // `\deff` sets both the default font and the current one.
        m_defaultFont = value;
        s.character.font = value;
    } else if (word == u"uc") {
        s.unicodeSkip = std::max(0, value);
    } else if (word == u"u" && parameter) {
        int code = *parameter;
        if (code < 0)
            code += 65536;
        character(QChar(static_cast<char16_t>(code & 0xFFFF)));
        m_skipAfterUnicode = s.unicodeSkip;
    } else if (word == u"par" || word == u"sect" || word == u"page") {
        // `\sect` and `\page` only end the paragraph. No page break is made.
        endParagraph();
    } else if (const auto symbol = symbolOf(word)) {
        character(QChar(*symbol));
    } else if (word == u"pard") {
        // `\pard` resets paragraph properties, and `\plain` resets character properties while
        // keeping the default font.
        s.paragraph = ParagraphState{};
    } else if (word == u"plain") {
        s.character = CharacterState{};
        s.character.font = m_defaultFont;
    } else if (word == u"b") {
        s.character.bold = on;
    } else if (word == u"i") {
        s.character.italic = on;
    } else if (word == u"ul" || word == u"uld" || word == u"uldb" || word == u"ulw" || word == u"uldash" || word == u"ulth" ||
               word == u"ulwave") {
        s.character.underline = on;
    } else if (word == u"ulnone") {
        s.character.underline = false;
    } else if (word == u"strike" || word == u"striked") {
        s.character.strike = on;
    } else if (word == u"v") {
        s.character.hidden = on;
    } else if (word == u"f") {
        s.character.font = value;
    } else if (word == u"fs") {
        // The size is in half-points, clamped to 3276. A zero or negative size returns to the
        // document's size. For example, `\fs24` becomes 12 pt in `currentCharFormat`.
        s.character.halfPoints = value > 0 ? std::min(value, 3276) : -1;
    } else if (word == u"cf") {
        s.character.color = value;
    } else if (word == u"highlight" || word == u"cb" || word == u"chcbpat") {
        s.character.background = value;
    } else if (word == u"super") {
        s.character.vertical = QTextCharFormat::AlignSuperScript;
    } else if (word == u"sub") {
        s.character.vertical = QTextCharFormat::AlignSubScript;
    } else if (word == u"nosupersub") {
        s.character.vertical = QTextCharFormat::AlignNormal;
    } else if (word == u"ql") {
        s.paragraph.alignment = Qt::AlignLeft;
    } else if (word == u"qc") {
        s.paragraph.alignment = Qt::AlignHCenter;
    } else if (word == u"qr") {
        s.paragraph.alignment = Qt::AlignRight;
    } else if (word == u"qj") {
        s.paragraph.alignment = Qt::AlignJustify;
    } else if (word == u"li") {
        s.paragraph.leftIndent = value;
    } else if (word == u"ri") {
        s.paragraph.rightIndent = value;
    } else if (word == u"fi") {
        s.paragraph.firstIndent = value;
    } else if (word == u"sb") {
        s.paragraph.spaceBefore = value;
    } else if (word == u"sa") {
        s.paragraph.spaceAfter = value;
    }
    // Every other control word (page set-up, languages, revision marks, ...) leaves the text alone.
}

void RtfReader::setCodePage(int codePage)
{
    // Any earlier decoder is dropped first, so a later `\ansicpg1252` returns to the built-in
    // table.
    m_decoder.reset();
    if (codePage == 1252 || codePage <= 0)
        return;
    // `\ansicpg1250` asks Qt for `windows-1250`. A name Qt cannot decode leaves the built-in table
    // in use.
    QStringDecoder decoder(QStringLiteral("windows-%1").arg(codePage).toLatin1().constData());
    if (decoder.isValid())
        m_decoder.emplace(std::move(decoder));
}

void RtfReader::text(QChar c)
{
    // Only input read from bytes treats 0x80–0xFF as bytes. String input keeps them as the
    // characters they are.
    if (m_rawBytes && c.unicode() >= 0x80 && c.unicode() <= 0xFF) {
        byte(static_cast<unsigned char>(c.unicode()));
        return;
    }
    // Control characters other than tab are dropped.
    if (c.unicode() < 0x20 && c != u'\t')
        return;
    character(c);
}

void RtfReader::byte(unsigned char b)
{
    if (m_decoder) {
        const char raw = static_cast<char>(b);
        // The decoder is fed one byte per call, and each character it returns goes on as text.
        const QString decoded = (*m_decoder)(QByteArrayView(&raw, 1));
        for (QChar c : decoded)
            character(c);
        return;
    }
    character(windows1252::toUnicode(b));
}

void RtfReader::character(QChar c)
{
    if (m_skipAfterUnicode > 0) {
        --m_skipAfterUnicode;
        return;
    }
    GroupState &s = state();
    switch (s.destination) {
    case Destination::Skip:
        return;
    case Destination::FontTable:
        // A `;` ends a font name, and any other character adds to it.
        if (c == u';')
            commitFont();
        else
            m_fontName.append(c);
        return;
    case Destination::ColorTable:
        if (c == u';') {
            // An entry with no components gives an invalid colour, which means automatic. Missing
            // components count as 0, so `\red255;` gives (255, 0, 0).
            m_colors.push_back(m_red < 0 && m_green < 0 && m_blue < 0
                                   ? QColor()
                                   : QColor(std::max(m_red, 0), std::max(m_green, 0), std::max(m_blue, 0)));
            m_red = m_green = m_blue = -1;
        }
        return;
    case Destination::Text:
        break;
    }
    // Hidden text (`\v`) is dropped.
    if (s.character.hidden)
        return;
    // A deferred paragraph starts only now that content follows.
    startParagraphIfPending();
    const QTextCharFormat format = currentCharFormat();
    // A change of format flushes the run so far, so each run is inserted with the format it was
    // typed in.
    if (format != m_pendingFormat) {
        flush();
        m_pendingFormat = format;
    }
    m_pending.append(c);
}

void RtfReader::commitFont()
{
    const QString name = m_fontName.trimmed();
    // The first definition of a font number wins, and empty names are ignored.
    if (m_fontBeingDefined >= 0 && !name.isEmpty() && !m_fonts.contains(m_fontBeingDefined))
        m_fonts.insert(m_fontBeingDefined, name);
    m_fontName.clear();
}

void RtfReader::startParagraphIfPending()
{
    if (!m_paragraphPending)
        return;
    m_paragraphPending = false;
    // The new block takes the current paragraph properties, which may later be replaced by the
    // state at its closing `\par`.
    m_cursor.insertBlock(currentBlockFormat());
}

void RtfReader::endParagraph()
{
    // A pending paragraph is started first, so `\par\par` leaves an empty paragraph between.
    startParagraphIfPending();
    flush();
    // The properties in force at `\par` become the format of the paragraph it ends.
    m_cursor.setBlockFormat(currentBlockFormat());
    // The next paragraph begins only if something follows: the closing \par of the last paragraph
    // does not add an empty one.
    m_paragraphPending = true;
}

void RtfReader::flush()
{
    if (m_pending.isEmpty())
        return;
    m_cursor.insertText(m_pending, m_pendingFormat);
    m_pending.clear();
}

QTextCharFormat RtfReader::currentCharFormat()
{
    const CharacterState &c = state().character;
    QTextCharFormat format;
    const auto font = m_fonts.constFind(c.font);
    if (font != m_fonts.constEnd())
        format.setFontFamilies(QStringList{*font});
    if (c.halfPoints > 0)
        format.setFontPointSize(c.halfPoints / 2.0);
    if (c.bold)
        format.setFontWeight(QFont::Bold);
    if (c.italic)
        format.setFontItalic(true);
    if (c.underline)
        format.setFontUnderline(true);
    if (c.strike)
        format.setFontStrikeOut(true);
    // A colour index of 0, an index past the table, or an automatic entry leaves the text in the
    // default colour. Backgrounds follow the same rule.
    if (c.color > 0 && static_cast<size_t>(c.color) < m_colors.size() && m_colors[c.color].isValid())
        format.setForeground(m_colors[c.color]);
    if (c.background > 0 && static_cast<size_t>(c.background) < m_colors.size() && m_colors[c.background].isValid())
        format.setBackground(m_colors[c.background]);
    if (c.vertical != QTextCharFormat::AlignNormal)
        format.setVerticalAlignment(c.vertical);
    return format;
}

QTextBlockFormat RtfReader::currentBlockFormat() const
{
    // Only non-zero lengths are set, so a zero leaves the format's default.
    const ParagraphState &p = m_groups.back().paragraph;
    QTextBlockFormat format;
    format.setAlignment(p.alignment);
    if (p.leftIndent != 0)
        format.setLeftMargin(fromTwips(p.leftIndent));
    if (p.rightIndent != 0)
        format.setRightMargin(fromTwips(p.rightIndent));
    if (p.firstIndent != 0)
        format.setTextIndent(fromTwips(p.firstIndent));
    if (p.spaceBefore != 0)
        format.setTopMargin(fromTwips(p.spaceBefore));
    if (p.spaceAfter != 0)
        format.setBottomMargin(fromTwips(p.spaceAfter));
    return format;
}

template <typename Text>
qsizetype rtfStart(const Text &text)
{
    // Works for both strings and byte arrays, turning each byte into a `QChar` to test it for
    // space.
    qsizetype i = 0;
    while (i < text.size() && QChar(text[i]).isSpace())
        ++i;
    return i;
}

} // namespace

bool looksLikeRtf(QStringView text)
{
    const qsizetype i = rtfStart(text);
    // Leading blanks are allowed, so `"  {\rtf1"` counts as RTF.
    return text.mid(i, 5) == u"{\\rtf";
}

bool looksLikeRtf(const QByteArray &bytes)
{
    const qsizetype i = rtfStart(bytes);
    return bytes.mid(i, 5) == "{\\rtf";
}

bool readRtf(const QByteArray &rtf, QTextDocument &document)
{
    if (!looksLikeRtf(rtf))
        return false;
    // Bytes become the characters 0..255 and the reader decodes those above 127 in the code page.
    const QString bytes = QString::fromLatin1(rtf.mid(rtfStart(rtf)));
    RtfReader(bytes, true, document).run();
    return true;
}

bool readRtf(const QString &rtf, QTextDocument &document)
{
    if (!looksLikeRtf(rtf))
        return false;
    // The reader starts after any leading blanks.
    RtfReader(QStringView(rtf).mid(rtfStart(rtf)), false, document).run();
    return true;
}

} // namespace quelvara::richtext
