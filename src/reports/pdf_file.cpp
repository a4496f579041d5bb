/*
 * Writes a PDF file by hand: objects are numbered as they are made, and each object's byte offset
 * is recorded for the cross-reference table. Objects 1 to 4 are reserved for the catalogue, page
 * list, shared resources and information, all written last. Drawing calls append operators to the
 * current page's content, which endPage hands to a background thread for compression while the
 * next page is drawn. Glyph runs register their faces, which become embedded TrueType subsets with
 * a glyph-to-text table; images become XObjects written at once. Calls go open, then beginPage and
 * endPage for each page, then finish or discard.
 */
#include "reports/pdf_file.h"

#include <QGlyphRun>
#include <QImage>
#include <QRawFont>
#include <QtEndian>

#include <algorithm>
#include <future>
#include <cmath>
#include <cstring>
#include <map>
#include <set>

namespace quelvara {

namespace {

// Numbers as PDF writes them: at most three decimals, no trailing zeros.
void appendNumber(QByteArray &out, double value)
{
    // Non-finite or huge values are written as 0, so the output never holds an exponent or an
    // overflowing integer.
    if (!std::isfinite(value) || std::abs(value) > 1e12) {
        out.append('0');
        return;
    }
    // Rounded to thousandths and written backwards from the buffer's end: 12.5 gives 12500, its
    // fraction 500 trims to 5 with one digit, and the text is 12.5; -0.0004 rounds to 0 and is
    // written without a sign.
    qint64 thousandths = std::llround(value * 1000.0);
    char buffer[32];
    char *end = buffer + sizeof buffer;
    char *at = end;
    const bool negative = thousandths < 0;
    if (negative)
        thousandths = -thousandths;
    int fraction = int(thousandths % 1000);
    qint64 whole = thousandths / 1000;
    if (fraction != 0) {
        int digits = 3;
        // Trailing zeros of the fraction are dropped by shrinking the digit count: 250 becomes 25
        // with two digits.
        while (fraction % 10 == 0) {
            fraction /= 10;
            --digits;
        }
        for (int i = 0; i < digits; ++i) {
            *--at = char('0' + fraction % 10);
            fraction /= 10;
        }
        *--at = '.';
    }
    do {
        *--at = char('0' + whole % 10);
        whole /= 10;
    } while (whole != 0);
    if (negative && (thousandths != 0))
        *--at = '-';
    out.append(at, end - at);
}

// Appends each number followed by a space, and operator strings as they are, so Numbers(out) <<
// 1.5 << 2.0 << "m " gives "1.5 2 m ".
struct Numbers {
    QByteArray &out;
    Numbers &operator<<(double value)
    {
        appendNumber(out, value);
        out.append(' ');
        return *this;
    }
    Numbers &operator<<(const char *op)
    {
        out.append(op);
        return *this;
    }
};

// Four uppercase hex digits of the low 16 bits: 65 gives 0041.
void appendHex4(QByteArray &out, quint32 value)
{
    static const char digits[] = "0123456789ABCDEF";
    out.append(digits[(value >> 12) & 15]);
    out.append(digits[(value >> 8) & 15]);
    out.append(digits[(value >> 4) & 15]);
    out.append(digits[value & 15]);
}

// A text string of the document information: UTF-16 with its byte order mark, in hex.
QByteArray textString(const QString &text)
{
    // Each UTF-16 code unit becomes four hex digits, so a character outside the basic plane is
    // written as its surrogate pair.
    QByteArray out("<FEFF");
    for (const QChar c : text)
        appendHex4(out, c.unicode());
    out.append('>');
    return out;
}

QByteArray deflated(const QByteArray &data, int level)
{
    return qCompress(data, level).mid(4); // qCompress puts the length in front of the zlib stream
}

// These reads give 0 past the table's end, so a missing or short font table reads as zeros.
quint16 be16(const QByteArray &table, int offset)
{
    return offset + 2 <= table.size() ? qFromBigEndian<quint16>(table.constData() + offset) : 0;
}
quint32 be32(const QByteArray &table, int offset)
{
    return offset + 4 <= table.size() ? qFromBigEndian<quint32>(table.constData() + offset) : 0;
}

// The TrueType table checksum is the table, padded with zeros to a multiple of four bytes, summed
// as big-endian 32-bit words with wrap-around.
quint32 checksum(const QByteArray &table)
{
    quint32 sum = 0;
    QByteArray padded = table;
    padded.append(QByteArray((4 - padded.size() % 4) % 4, '\0'));
    for (int i = 0; i < padded.size(); i += 4)
        sum += qFromBigEndian<quint32>(padded.constData() + i);
    return sum;
}

} // namespace

// One face of the report's fonts: the glyphs printed with it, their widths and characters.
class PdfFile::Font {
public:
    // Units per em (head offset 18) is kept at 16 or more, so widths never divide by zero; the
    // count of full horizontal metrics comes from hhea offset 34.
    Font(const QRawFont &raw, int index, int objectId)
        : m_raw(raw)
        , m_index(index)
        , m_id(objectId)
    {
        m_head = raw.fontTable("head");
        m_hhea = raw.fontTable("hhea");
        m_hmtx = raw.fontTable("hmtx");
        m_unitsPerEm = std::max<int>(16, be16(m_head, 18));
        m_hMetrics = be16(m_hhea, 34);
        // The resource name is F followed by the index, as used by the content's Tf operators and
        // the resources' font dictionary.
        m_name = QByteArray("F") + QByteArray::number(index);
    }

    const QByteArray &name() const { return m_name; }
    int id() const { return m_id; }
    // Width of a glyph in thousandths of the font size.
    double width(quint32 glyph) const
    {
        // Glyphs past the last full hmtx entry take that entry's advance, as TrueType repeats the
        // last width; each entry is four bytes with the advance first. With 2048 units per em, an
        // advance of 1229 gives about 600.
        if (m_hMetrics == 0)
            return 0;
        const int entry = int(std::min<quint32>(glyph, m_hMetrics - 1u));
        return be16(m_hmtx, 4 * entry) * 1000.0 / m_unitsPerEm;
    }
    // The flag vector makes repeated uses cheap, and the ordered set gives the sorted glyph list
    // that the widths and the subset need.
    void use(quint32 glyph)
    {
        if (glyph >= m_usedFlags.size())
            m_usedFlags.resize(glyph + 1, false);
        if (!m_usedFlags[glyph]) {
            m_usedFlags[glyph] = true;
            m_used.insert(glyph);
        }
    }
    // The first text given for a glyph is kept, and later ones are ignored.
    void map(quint32 glyph, QStringView text)
    {
        if (text.isEmpty() || mapped(glyph))
            return;
        if (glyph >= m_mapped.size())
            m_mapped.resize(glyph + 1, false);
        m_mapped[glyph] = true;
        m_unicode.insert(glyph, text.toString());
    }
    bool mapped(quint32 glyph) const { return glyph < m_mapped.size() && m_mapped[glyph]; }
    const QRawFont &raw() const { return m_raw; }

    // The font's objects: the composite font (its own number), the glyph font, its description, the
    // font program and the table back to characters.
    void write(PdfFile &file) const;

private:
    QByteArray subsetProgram() const;
    QByteArray toUnicode() const;

    QRawFont m_raw;
    int m_index;
    int m_id;
    QByteArray m_name;
    QByteArray m_head;
    QByteArray m_hhea;
    QByteArray m_hmtx;
    int m_unitsPerEm = 1000;
    quint32 m_hMetrics = 0;
    // Starts with glyph 0, so the missing-glyph outline is always kept in the subset and the
    // widths.
    std::set<quint32> m_used{0};
    std::vector<bool> m_usedFlags;
    std::vector<bool> m_mapped;
    QHash<quint32, QString> m_unicode;
};

// The font program with only the outlines printed: the other glyphs are left empty, so that the
// glyph numbers stay those of the face.
QByteArray PdfFile::Font::subsetProgram() const
{
    const QByteArray maxp = m_raw.fontTable("maxp");
    const QByteArray loca = m_raw.fontTable("loca");
    const QByteArray glyf = m_raw.fontTable("glyf");
    // maxp offset 4 holds the glyph count, and head offset 50 selects 32-bit loca offsets; short
    // offsets are stored halved, hence the doubling.
    const int glyphCount = be16(maxp, 4);
    const bool longOffsets = be16(m_head, 50) == 1;
    const auto offset = [&](quint32 glyph) -> quint32 {
        return longOffsets ? be32(loca, int(4 * glyph)) : 2u * be16(loca, int(2 * glyph));
    };
    // The glyphs printed and the parts of the composite ones among them.
    std::set<quint32> wanted;
    std::vector<quint32> pending(m_used.begin(), m_used.end());
    while (!pending.empty()) {
        const quint32 glyph = pending.back();
        pending.pop_back();
        // Glyphs outside the face or already taken are skipped; the set insert is also what stops
        // composites that refer to each other from looping.
        if (glyph >= quint32(glyphCount) || !wanted.insert(glyph).second)
            continue;
        const quint32 start = offset(glyph);
        const quint32 end = offset(glyph + 1);
        // Only composite glyphs, whose contour count in the first header field is negative, have
        // parts to follow; empty entries, out-of-range entries and simple glyphs stop here.
        if (end <= start + 10 || end > quint32(glyf.size()) || qint16(be16(glyf, int(start))) >= 0)
            continue;
        // Components start after the ten-byte header. Each has flags and a glyph index, then two
        // arguments of two or four bytes and an optional scale of two, four or eight bytes; more
        // follow while flag 0x0020 is set and the glyph's end is not reached.
        int at = int(start) + 10;
        for (;;) {
            const quint16 flags = be16(glyf, at);
            pending.push_back(be16(glyf, at + 2));
            at += 4 + ((flags & 0x0001) ? 4 : 2);
            if (flags & 0x0008)
                at += 2;
            else if (flags & 0x0040)
                at += 4;
            else if (flags & 0x0080)
                at += 8;
            if (!(flags & 0x0020) || at >= int(end))
                break;
        }
    }
    QByteArray newGlyf;
    QByteArray newLoca;
    newLoca.reserve(4 * (glyphCount + 1));
    const auto appendLoca = [&newLoca](quint32 value) {
        char bytes[4];
        qToBigEndian(value, bytes);
        newLoca.append(bytes, 4);
    };
    // Every glyph keeps its loca entry, so glyph numbers match the face; unwanted glyphs get a
    // zero-length entry.
    for (int glyph = 0; glyph < glyphCount; ++glyph) {
        appendLoca(quint32(newGlyf.size()));
        if (!wanted.count(quint32(glyph)))
            continue;
        const quint32 start = offset(quint32(glyph));
        const quint32 end = offset(quint32(glyph) + 1);
        if (end > start && end <= quint32(glyf.size()))
            newGlyf.append(glyf.constData() + start, int(end - start));
        // Each kept outline is padded to four bytes, so every offset stays aligned.
        newGlyf.append(QByteArray((4 - newGlyf.size() % 4) % 4, '\0'));
    }
    appendLoca(quint32(newGlyf.size()));

    QByteArray head = m_head;
    if (head.size() >= 54) {
        qToBigEndian<quint32>(0, head.data() + 8); // the whole file's checksum adjustment: not kept
        qToBigEndian<quint16>(1, head.data() + 50); // long offsets in loca
    }
    // std::map keeps the tags sorted, as the table directory requires.
    std::map<QByteArray, QByteArray> tables{{"head", head}, {"hhea", m_hhea}, {"hmtx", m_hmtx}, {"maxp", maxp},
                                             {"loca", newLoca}, {"glyf", newGlyf}};
    for (const char *optional : {"cvt ", "fpgm", "prep"}) {
        const QByteArray table = m_raw.fontTable(optional);
        if (!table.isEmpty())
            tables.emplace(QByteArray(optional), table);
    }
    // These give the directory's searchRange, entrySelector and rangeShift: with 7 tables, power
    // is 4 and log2 is 2, giving 64, 2 and 48.
    const int count = int(tables.size());
    int power = 1, log2 = 0;
    while (power * 2 <= count) {
        power *= 2;
        ++log2;
    }
    QByteArray out;
    const auto put16 = [&out](quint16 v) {
        char b[2];
        qToBigEndian(v, b);
        out.append(b, 2);
    };
    const auto put32 = [&out](quint32 v) {
        char b[4];
        qToBigEndian(v, b);
        out.append(b, 4);
    };
    put32(0x00010000);
    put16(quint16(count));
    put16(quint16(power * 16));
    put16(quint16(log2));
    put16(quint16(count * 16 - power * 16));
    // Table data begins after the 12-byte header and 16 bytes per directory entry, and each table
    // starts on a four-byte boundary.
    quint32 at = 12 + 16 * quint32(count);
    for (const auto &[tag, table] : tables) {
        out.append(tag.leftJustified(4, ' ', true));
        put32(checksum(table));
        put32(at);
        put32(quint32(table.size()));
        at += quint32((table.size() + 3) & ~3);
    }
    for (const auto &[tag, table] : tables) {
        out.append(table);
        out.append(QByteArray((4 - table.size() % 4) % 4, '\0'));
    }
    return out;
}

QByteArray PdfFile::Font::toUnicode() const
{
    // A ToUnicode CMap with two-byte codes, matching the Identity-H encoding in which each code is
    // a glyph number.
    QByteArray out("/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
                   "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
                   "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
                   "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n");
    std::vector<std::pair<quint32, QString>> entries;
    for (auto it = m_unicode.constBegin(); it != m_unicode.constEnd(); ++it)
        entries.emplace_back(it.key(), it.value());
    std::sort(entries.begin(), entries.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    // Entries go in blocks of at most 100, the limit of one beginbfchar section.
    for (size_t from = 0; from < entries.size(); from += 100) {
        const size_t to = std::min(entries.size(), from + 100);
        out += QByteArray::number(qulonglong(to - from)) + " beginbfchar\n";
        for (size_t i = from; i < to; ++i) {
            out.append('<');
            appendHex4(out, entries[i].first);
            out.append("> <");
            for (const QChar c : entries[i].second)
                appendHex4(out, c.unicode());
            out.append(">\n");
        }
        out += "endbfchar\n";
    }
    out += "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
    return out;
}

void PdfFile::Font::write(PdfFile &file) const
{
    // Four more objects are numbered here; the composite font uses the number taken when the face
    // was first seen, which is the number the resources list.
    const int cidFont = file.newObject();
    const int descriptor = file.newObject();
    const int program = file.newObject();
    const int unicode = file.newObject();
    QByteArray postScript;
    const QString fullName = m_raw.familyName() + QLatin1Char('-') + m_raw.styleName();
    // The PostScript name keeps only printable ASCII without PDF delimiters, so it can stand in a
    // name object.
    for (const QChar c : fullName)
        if (c.unicode() > 32 && c.unicode() < 127 && !std::strchr("()<>[]{}/%#", char(c.unicode())))
            postScript.append(char(c.unicode()));
    QByteArray tag;
    // A six-letter subset tag is built from the index, least significant letter first: index 1
    // gives BAAAAA.
    for (int i = 0, n = m_index; i < 6; ++i, n /= 26)
        tag.append(char('A' + n % 26));
    const QByteArray baseFont = tag + '+' + postScript;

    QByteArray type0;
    type0 += "<< /Type /Font /Subtype /Type0 /BaseFont /" + baseFont + " /Encoding /Identity-H /DescendantFonts [" +
             QByteArray::number(cidFont) + " 0 R] /ToUnicode " + QByteArray::number(unicode) + " 0 R >>";
    file.startObject(m_id);
    file.write(type0 + "\nendobj\n");

    // Widths are written only for the glyphs printed, each in its own bracket, and /DW 0 gives
    // every other glyph zero width.
    QByteArray widths("[");
    for (const quint32 glyph : m_used) {
        widths += QByteArray::number(glyph) + " [";
        appendNumber(widths, width(glyph));
        widths += "] ";
    }
    widths += ']';
    file.startObject(cidFont);
    file.write("<< /Type /Font /Subtype /CIDFontType2 /BaseFont /" + baseFont +
               " /CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >> /FontDescriptor " +
               QByteArray::number(descriptor) + " 0 R /DW 0 /W " + widths + " /CIDToGIDMap /Identity >>\nendobj\n");

    const double scale = 1000.0 / m_unitsPerEm;
    QByteArray box;
    // The face's bounding box, from head offsets 36 to 42, is scaled to thousandths of the em.
    Numbers(box) << qint16(be16(m_head, 36)) * scale << qint16(be16(m_head, 38)) * scale << qint16(be16(m_head, 40)) * scale
                 << qint16(be16(m_head, 42)) * scale;
    QByteArray metrics;
    const double ascent = qint16(be16(m_hhea, 4)) * scale;
    // Cap height is given as the ascent, and the italic angle and stem width are set from the
    // style and weight rather than read from the face.
    Numbers(metrics) << "/Ascent " << ascent << "/Descent " << qint16(be16(m_hhea, 6)) * scale << "/CapHeight " << ascent
                     << "/ItalicAngle " << (m_raw.style() == QFont::StyleNormal ? 0.0 : -12.0) << "/StemV "
                     << (m_raw.weight() >= QFont::Bold ? 120.0 : 80.0);
    file.startObject(descriptor);
    file.write("<< /Type /FontDescriptor /FontName /" + baseFont + " /Flags 32 /FontBBox [" + box.trimmed() + "] " + metrics +
               "/FontFile2 " + QByteArray::number(program) + " 0 R >>\nendobj\n");

    // The subset is built in finish, after every page, so m_used holds every glyph that any page
    // printed.
    const QByteArray fontProgram = subsetProgram();
    file.writeStream(program, "/Length1 " + QByteArray::number(fontProgram.size()), fontProgram, true);
    file.writeStream(unicode, {}, toUnicode(), true);
}

PdfFile::PdfFile(const QString &path)
    : m_file(path)
{
}

PdfFile::~PdfFile() = default;

bool PdfFile::open(const QString &title, const QString &creator)
{
    m_title = title;
    m_creator = creator;
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    m_offsets.assign(5, 0); // 1 catalogue, 2 page list, 3 resources, 4 information
    write("%PDF-1.4\n%\xE2\xE3\xCF\xD3\n");
    // False also when the header could not be written.
    return m_ok;
}

int PdfFile::newObject()
{
    m_offsets.push_back(0);
    return int(m_offsets.size() - 1);
}

void PdfFile::startObject(int id)
{
    // The offset is recorded for the cross-reference table.
    m_offsets[size_t(id)] = m_written;
    write(QByteArray::number(id) + " 0 obj\n");
}

void PdfFile::write(const QByteArray &bytes)
{
    // After one failed write, later writes are dropped and finish reports the failure.
    if (!m_ok)
        return;
    if (m_file.write(bytes) != bytes.size())
        m_ok = false;
    m_written += bytes.size();
}

void PdfFile::writeStream(int id, const QByteArray &dictionary, const QByteArray &data, bool compress)
{
    // The Length is that of the bytes written, which are the compressed bytes when compression is
    // on.
    const QByteArray body = compress ? deflated(data, 6) : data;
    startObject(id);
    write("<< /Length " + QByteArray::number(body.size()) + (compress ? " /Filter /FlateDecode " : " ") + dictionary +
          " >>\nstream\n");
    write(body);
    write("\nendstream\nendobj\n");
}

void PdfFile::beginPage(QSizeF sizePt)
{
    m_content.resize(0); // keeps its room for the next page
    // The fill colour is forgotten, so the page's first fill writes its colour.
    m_fill = QColor();
    m_pageHeight = sizePt.height();
    m_pageSize.resize(0);
    Numbers(m_pageSize) << sizePt.width() << sizePt.height();
}

void PdfFile::endPage()
{
    // The page is compressed on another thread while the next one is laid out and drawn; the file
    // takes the pages in order.
    writePendingPage();
    // Writing the previous page first keeps at most one page compressing; the content moves into
    // the task and a fresh buffer is reserved.
    m_pending = std::async(std::launch::async, [content = std::move(m_content)] { return qCompress(content, 1); });
    m_pendingSize = m_pageSize;
    m_content = QByteArray();
    m_content.reserve(64 * 1024);
    // A placeholder for this page's object number, filled in when its compressed content is
    // written.
    m_pages.push_back(0);
}

void PdfFile::writePendingPage()
{
    if (!m_pending.valid())
        return;
    // get() also empties the future, so a second call does nothing until the next endPage.
    const QByteArray body = m_pending.get(); // the zlib stream after qCompress's length
    const int contents = newObject();
    startObject(contents);
    write("<< /Length " + QByteArray::number(body.size() - 4) + " /Filter /FlateDecode >>\nstream\n");
    write(QByteArray::fromRawData(body.constData() + 4, body.size() - 4));
    write("\nendstream\nendobj\n");
    const int page = newObject();
    startObject(page);
    // Every page refers to the shared page list (2) and resources (3) that finish writes.
    write("<< /Type /Page /Parent 2 0 R /Resources 3 0 R /MediaBox [0 0 " + m_pendingSize.trimmed() + "] /Contents " +
          QByteArray::number(contents) + " 0 R >>\nendobj\n");
    m_pages.back() = page; // the one page waiting is always the last one begun
}

bool PdfFile::finish()
{
    // The last page is written first, then the fonts, which only now know every glyph used, then
    // the resources, page list, catalogue and information, each at its reserved number.
    writePendingPage();
    QByteArray fonts;
    for (const auto &font : m_fonts) {
        font->write(*this);
        fonts += '/' + font->name() + ' ' + QByteArray::number(font->id()) + " 0 R ";
    }
    startObject(3);
    write("<< /ProcSet [/PDF /Text /ImageB /ImageC] /Font << " + fonts + ">> /XObject << " + m_imageNames + ">> >>\nendobj\n");
    QByteArray kids;
    for (const int page : m_pages)
        kids += QByteArray::number(page) + " 0 R ";
    startObject(2);
    write("<< /Type /Pages /Count " + QByteArray::number(qulonglong(m_pages.size())) + " /Kids [" + kids + "] >>\nendobj\n");
    startObject(1);
    write("<< /Type /Catalog /Pages 2 0 R >>\nendobj\n");
    startObject(4);
    write("<< /Title " + textString(m_title) + " /Creator " + textString(m_creator) + " /Producer " +
          textString(QStringLiteral("Quelvara")) + " >>\nendobj\n");
    const qint64 xref = m_written;
    // Entry 0 heads the free list, and every other object gets its ten-digit byte offset.
    QByteArray table = "xref\n0 " + QByteArray::number(qulonglong(m_offsets.size())) + "\n0000000000 65535 f \n";
    for (size_t id = 1; id < m_offsets.size(); ++id)
        table += QByteArray::number(m_offsets[id]).rightJustified(10, '0') + " 00000 n \n";
    write(table);
    write("trailer\n<< /Size " + QByteArray::number(qulonglong(m_offsets.size())) + " /Root 1 0 R /Info 4 0 R >>\nstartxref\n" +
          QByteArray::number(xref) + "\n%%EOF\n");
    // Success needs every write, the flush and the close to have gone without error.
    const bool flushed = m_ok && m_file.flush();
    m_file.close();
    return flushed && m_file.error() == QFileDevice::NoError;
}

void PdfFile::discard()
{
    // The compression task is waited for before the file is closed and removed.
    if (m_pending.valid())
        m_pending.wait();
    m_file.close();
    m_file.remove();
}

void PdfFile::setFill(const QColor &colour)
{
    // An unchanged colour writes nothing; a stored invalid colour makes the next call write its
    // colour.
    if (colour == m_fill)
        return;
    m_fill = colour;
    Numbers(m_content) << colour.redF() << colour.greenF() << colour.blueF() << "rg\n";
}

void PdfFile::setStroke(const QColor &colour, double widthPt, Qt::PenStyle style)
{
    Numbers n(m_content);
    n << colour.redF() << colour.greenF() << colour.blueF() << "RG " << widthPt << "w ";
    // Dash patterns scale with the line width, at least 0.5 pt: a 1 pt dashed line gets [4 2], and
    // a 0.2 pt one gets [2 1].
    const double unit = std::max(widthPt, 0.5);
    switch (style) {
    case Qt::DashLine:
        n << "[" << 4 * unit << 2 * unit << "] 0 d\n";
        break;
    case Qt::DotLine:
        n << "[" << unit << 2 * unit << "] 0 d\n";
        break;
    case Qt::DashDotLine:
        n << "[" << 4 * unit << 2 * unit << unit << 2 * unit << "] 0 d\n";
        break;
    default:
        // Other styles reset the dash to a plain line, since the dash state otherwise stays from
        // earlier strokes.
        m_content += "[] 0 d\n";
    }
}

void PdfFile::fillRect(const QRectF &rect, const QColor &colour)
{
    // Invalid or fully transparent colours paint nothing.
    if (!colour.isValid() || colour.alpha() == 0)
        return;
    setFill(colour);
    // PDF rectangles start at their lower-left corner, so the bottom edge is passed through y().
    Numbers(m_content) << rect.left() << y(rect.bottom()) << rect.width() << rect.height() << "re f\n";
}

void PdfFile::strokeRect(const QRectF &rect, const QColor &colour, double widthPt, Qt::PenStyle style)
{
    if (style == Qt::NoPen)
        return;
    setStroke(colour, widthPt, style);
    Numbers(m_content) << rect.left() << y(rect.bottom()) << rect.width() << rect.height() << "re S\n";
}

void PdfFile::drawLine(const QLineF &line, const QColor &colour, double widthPt, Qt::PenStyle style)
{
    if (style == Qt::NoPen)
        return;
    setStroke(colour, widthPt, style);
    Numbers(m_content) << line.x1() << y(line.y1()) << "m " << line.x2() << y(line.y2()) << "l S\n";
}

void PdfFile::pushClip(const QRectF &rect)
{
    // q saves the graphics state, and re W n sets the clip without painting; popClip's Q restores
    // the saved state.
    Numbers(m_content) << "q " << rect.left() << y(rect.bottom()) << rect.width() << rect.height() << "re W n\n";
}

void PdfFile::popClip()
{
    m_content += "Q\n";
    m_fill = QColor(); // as it was before the clip: not known here
}

void PdfFile::drawImage(const QRectF &target, const QImage &image)
{
    if (image.isNull() || target.isEmpty())
        return;
    // Images are cached by cacheKey; 0 means not yet written, since object numbers from newObject
    // start at 5 after open.
    int id = m_images.value(image.cacheKey());
    if (id == 0) {
        const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
        QByteArray pixels;
        pixels.reserve(rgb.width() * rgb.height() * 3);
        for (int row = 0; row < rgb.height(); ++row)
            pixels.append(reinterpret_cast<const char *>(rgb.constScanLine(row)), rgb.width() * 3);
        QByteArray mask;
        // The alpha channel becomes a gray soft-mask image that the colour image links to.
        if (image.hasAlphaChannel()) {
            const QImage alpha = image.convertToFormat(QImage::Format_Alpha8);
            QByteArray alphas;
            for (int row = 0; row < alpha.height(); ++row)
                alphas.append(reinterpret_cast<const char *>(alpha.constScanLine(row)), alpha.width());
            const int maskId = newObject();
            writeStream(maskId,
                        "/Type /XObject /Subtype /Image /Width " + QByteArray::number(alpha.width()) + " /Height " +
                            QByteArray::number(alpha.height()) + " /ColorSpace /DeviceGray /BitsPerComponent 8",
                        alphas, true);
            mask = " /SMask " + QByteArray::number(maskId) + " 0 R";
        }
        id = newObject();
        writeStream(id,
                    "/Type /XObject /Subtype /Image /Width " + QByteArray::number(rgb.width()) + " /Height " +
                        QByteArray::number(rgb.height()) + " /ColorSpace /DeviceRGB /BitsPerComponent 8" + mask,
                    pixels, true);
        m_images.insert(image.cacheKey(), id);
        m_imageNames += "/Im" + QByteArray::number(id) + ' ' + QByteArray::number(id) + " 0 R ";
    }
    // The known fill colour is dropped, so the next fill writes its colour again.
    m_fill = QColor();
    // The cm matrix maps the image's unit square onto the target from its lower-left corner, and q
    // and Q keep it from affecting later drawing.
    Numbers(m_content) << "q " << target.width() << 0.0 << 0.0 << target.height() << target.left() << y(target.bottom())
                       << "cm /Im";
    m_content += QByteArray::number(id) + " Do Q\n";
}

PdfFile::Font &PdfFile::fontOf(const QGlyphRun &run)
{
    const QRawFont raw = run.rawFont();
    // A short list of recent raw fonts is checked first, then a face key made of family, style
    // name, weight and slant; the list is emptied when it reaches 64.
    for (const auto &[known, font] : m_recentFonts)
        if (known == raw)
            return *font;
    const QString face = raw.familyName() + QLatin1Char('\n') + raw.styleName() + QLatin1Char('\n') +
                         QString::number(raw.weight()) + QLatin1Char('\n') + QString::number(int(raw.style()));
    Font *font = m_fontsByFace.value(face);
    if (!font) {
        if (raw.fontTable("glyf").isEmpty() || raw.fontTable("loca").isEmpty())
            m_unembeddable = true; // outlines in CFF (an .otf face) or none at all
        // The composite font's object number is taken now, so finish can list it in the resources.
        m_fonts.push_back(std::make_unique<Font>(raw, int(m_fonts.size()) + 1, newObject()));
        font = m_fonts.back().get();
        m_fontsByFace.insert(face, font);
    }
    if (m_recentFonts.size() >= 64)
        m_recentFonts.clear();
    m_recentFonts.emplace_back(raw, font);
    return *font;
}

void PdfFile::drawGlyphs(const QGlyphRun &run, QPointF origin, double scale, const QColor &colour, const QString &text)
{
    const QList<quint32> glyphs = run.glyphIndexes();
    const QList<QPointF> positions = run.positions();
    if (glyphs.isEmpty() || positions.size() != glyphs.size())
        return;
    Font &font = fontOf(run);
    // The font size is given in the run's own units (as written, to three decimals) and the text
    // matrix scales them to points, as the painter's PDF output does: text extractors that group
    // lines by their spacing against the font size read these files as they read the others.
    const double units = std::round(run.rawFont().pixelSize() * 1000.0) / 1000.0;
    const double size = units * scale; // in points
    if (size <= 0)
        return;

    // The characters of each glyph: one for one, or, where glyphs join characters, the ones between.
    if (!text.isEmpty() && !std::all_of(glyphs.begin(), glyphs.end(), [&font](quint32 g) { return font.mapped(g); })) {
        if (glyphs.size() == text.size()) {
            for (qsizetype i = 0; i < glyphs.size(); ++i)
                font.map(glyphs[i], QStringView(text).mid(i, 1));
        } else {
            // Ligature case: for the text fix with glyphs [fi, x], the own glyph of f is not fi,
            // so text is taken up to the character whose glyph is the next one, x, and the fi
            // glyph maps to "fi"; then x maps to itself.
            const QRawFont &raw = font.raw();
            qsizetype at = 0;
            for (qsizetype i = 0; i < glyphs.size() && at < text.size(); ++i) {
                const qsizetype length = text[at].isHighSurrogate() && at + 1 < text.size() ? 2 : 1;
                const QList<quint32> own = raw.glyphIndexesForString(text.mid(at, length));
                if (!own.isEmpty() && own.first() == glyphs[i]) {
                    font.map(glyphs[i], text.mid(at, length));
                    at += length;
                    continue;
                }
                qsizetype end = at + length;
                const quint32 next = i + 1 < glyphs.size() ? glyphs[i + 1] : 0;
                // For the last glyph (next is 0), all the remaining text is taken.
                while (end < text.size() && (next == 0 || raw.glyphIndexesForString(text.mid(end, 1)).value(0) != next))
                    ++end;
                font.map(glyphs[i], text.mid(at, end - at));
                at = end;
            }
        }
    }

    setFill(colour);
    QByteArray &out = m_content;
    // Tf gets the run's units, and the Tm matrix written below scales them by scale to points.
    out += "BT /" + font.name() + ' ';
    appendNumber(out, units);
    out += " Tf ";
    double penX = 0;   // where the viewer's pen is after the glyphs written, in points
    double lineY = -1e9;
    bool inArray = false;
    bool inString = false;
    for (qsizetype i = 0; i < glyphs.size(); ++i) {
        font.use(glyphs[i]);
        const double gx = origin.x() + positions[i].x() * scale;
        const double gy = origin.y() + positions[i].y() * scale;
        // A new baseline closes any open array and starts a new TJ array with a text matrix at the
        // glyph; along one baseline, only gaps are written.
        if (std::abs(gy - lineY) > 0.001) {
            if (inString)
                out += '>';
            if (inArray)
                out += "] TJ ";
            appendNumber(out, scale);
            out += " 0 0 ";
            appendNumber(out, scale);
            out += ' ';
            Numbers(out) << gx << y(gy) << "Tm [";
            inArray = true;
            inString = false;
            lineY = gy;
            penX = gx;
        } else {
            // TJ adjustments are in thousandths of the font size and move the pen left when
            // positive: with size 10, a pen at 100 and a glyph at 101 give -100.
            const double adjust = (penX - gx) * 1000.0 / size;
            // Differences under half a thousandth are ignored.
            if (std::abs(adjust) > 0.5) {
                if (inString)
                    out += '>';
                inString = false;
                appendNumber(out, adjust);
                penX = gx;
            }
        }
        if (!inString)
            out += '<';
        inString = true;
        appendHex4(out, glyphs[i]);
        // The pen advances by the glyph's width, so the next gap is measured from where the viewer
        // will have drawn.
        penX += font.width(glyphs[i]) * size / 1000.0;
    }
    if (inString)
        out += '>';
    out += "] TJ ET\n";

    if (run.underline() || run.strikeOut()) {
        const QRawFont &raw = run.rawFont();
        // The lines run from the first glyph to the pen's end and are at least 0.3 pt thick; the
        // strike-out sits half the x-height above the baseline.
        const double thickness = std::max(raw.lineThickness() * scale, 0.3);
        const double left = origin.x() + positions.first().x() * scale;
        const double baseline = origin.y() + positions.first().y() * scale;
        const double right = penX;
        if (run.underline())
            fillRect(QRectF(left, baseline + raw.underlinePosition() * scale, right - left, thickness), colour);
        if (run.strikeOut())
            fillRect(QRectF(left, baseline - raw.xHeight() * scale / 2, right - left, thickness), colour);
    }
}

} // namespace quelvara
