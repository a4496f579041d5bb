// RTF in and out of QTextDocument: small documents as editors write them, RTF written by enscript,
// round trips, plain text, and malformed input.

#include "report_test_support.h"

#include "reports/rich_text.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

using namespace quelvara;

namespace {

// The paragraphs of the document joined by '\n'; line breaks inside a paragraph show as '|'.
QString paragraphs(const QTextDocument &document)
{
    // Each block is one paragraph, and a block separator takes one document position, just as '\n'
    // takes one index here. Indices in the joined string therefore equal document positions: in
    // "a\nb" the 'b' is at index 2 and at position 2. verifyFormat relies on this.
    QStringList texts;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        texts << block.text().replace(QChar(0x2028), u'|');
    return texts.join(u'\n');
}

// An alignment with none of the justify, centre or right bits reads as "left", so an unset
// alignment and an explicit left give the same token.
QString alignmentName(Qt::Alignment alignment)
{
    if (alignment & Qt::AlignJustify)
        return QStringLiteral("justify");
    if (alignment & Qt::AlignHCenter)
        return QStringLiteral("center");
    if (alignment & Qt::AlignRight)
        return QStringLiteral("right");
    return QStringLiteral("left");
}

// The format of the character at the position, as tokens: "f=Courier_New fs=10 b i u s c=#ff0000 a=center".
QStringList formatAt(const QTextDocument &document, int position)
{
    QTextCursor cursor(const_cast<QTextDocument *>(&document));
    // A cursor's charFormat is the format of the character just before it, so moving to position +
    // 1 reads the character at position; for example, position 0 puts the cursor at 1 and yields
    // the first character's format.
    cursor.setPosition(position + 1);
    const QTextCharFormat format = cursor.charFormat();
    // Resolving against the document's default font fills in family and size that the run leaves
    // unset, so a run that relies on defaults and one that states the same values explicitly
    // produce identical tokens.
    const QFont font = format.font().resolve(document.defaultFont());
    QStringList tokens;
    // Blanks in a family name become '_' so that tokens stay blank-separated.
    tokens << QStringLiteral("f=") + (font.families().isEmpty() ? font.family() : font.families().first()).replace(u' ', u'_');
    tokens << QStringLiteral("fs=") + QString::number(font.pointSizeF());
    if (font.bold())
        tokens << QStringLiteral("b");
    if (font.italic())
        tokens << QStringLiteral("i");
    if (font.underline())
        tokens << QStringLiteral("u");
    if (font.strikeOut())
        tokens << QStringLiteral("s");
    // hasProperty is true only when a brush was set on the run. A run whose colour is automatic
    // gives no c= token at all, which is how "-c" can check for it.
    if (format.hasProperty(QTextFormat::ForegroundBrush))
        tokens << QStringLiteral("c=") + format.foreground().color().name();
    if (format.hasProperty(QTextFormat::BackgroundBrush))
        tokens << QStringLiteral("bg=") + format.background().color().name();
    // The alignment comes from the block holding the cursor. Because the cursor sits right after
    // the probed character, this is that character's own paragraph.
    tokens << QStringLiteral("a=") + alignmentName(cursor.blockFormat().alignment());
    return tokens;
}

// Checks "token" present and "-token" absent in the format of the probe's first character.
void verifyFormat(const QTextDocument &document, const QString &probe, const QString &expected)
{
    // Only the first occurrence of the probe is checked, so each probe must be unique in the text
    // or at least first where it matters.
    const int position = paragraphs(document).indexOf(probe);
    QVERIFY2(position >= 0, qPrintable(QStringLiteral("\"%1\" not in the text").arg(probe)));
    const QStringList actual = formatAt(document, position);
    // Token forms: "b" is a flag; "c" without '=' matches any "c=..." value; "c=#ff0000" must
    // match exactly; a leading '-' requires the token to be missing, so "-c" means no colour
    // property at all.
    for (const QString &token : expected.split(u' ', Qt::SkipEmptyParts)) {
        const bool absent = token.startsWith(u'-');
        const QString name = absent ? token.mid(1) : token;
        const bool present = std::any_of(actual.begin(), actual.end(), [&name](const QString &t) {
            return t == name || (!name.contains(u'=') && t.startsWith(name + u'='));
        });
        // The check passes when a plain token is present or a negated one is absent. The message
        // lists every actual token so the failing run can be read off.
        QVERIFY2(present != absent, qPrintable(QStringLiteral("%1 at \"%2\": %3").arg(token, probe, actual.join(u' '))));
    }
}

// Shaped like an editor's output: a font and colour table, a generator destination, \pard
// paragraphs with \qc, \qj and \qr, \'xx bytes under code page 1252, \endash, \line, \tab, \cf and
// \strike toggles, and CRLF between lines. The colour table opens with an empty entry, so \cf1 is
// the first listed colour.
const char *const kEditorSample =
    "{\\rtf1\\ansi\\ansicpg1252\\deff0\\nouicompat\\deflang1046{\\fonttbl{\\f0\\fnil\\fcharset0 Verdana;}"
    "{\\f1\\fswiss\\fprq2\\fcharset0 Tahoma{\\*\\panose 020b0604030504040204};}}\r\n"
    "{\\colortbl ;\\red0\\green0\\blue255;\\red192\\green0\\blue0;}\r\n"
    "{\\*\\generator Riched20 10.0.19041}\\viewkind4\\uc1 \r\n"
    "\\pard\\qc\\b\\f1\\fs28 Receitu\\'e1rio\\b0\\par\r\n"
    "\\pard\\qj\\f0\\fs20 Amoxicilina 500 mg \\endash  tomar \\cf1 1 c\\'e1psula\\cf0  de 8/8 h.\\line "
    "Uso \\i oral\\i0 , \\ul 7 dias\\ulnone .\\par\r\n"
    "\\pard\\qr\\cf2\\strike riscado\\strike0\\cf0\\tab fim\\par\r\n}\r\n";

} // namespace

// Qt Test runs each private slot as a test. A slot ending in _data supplies rows to the slot of
// the same name without the suffix, which reads them with QFETCH.
class TestRichText : public QObject {
    Q_OBJECT

private slots:
    void readsSmallDocuments_data()
    {
        // A null text skips the text comparison and an empty probe skips the format check, so a
        // row can test either one alone.
        QTest::addColumn<QByteArray>("rtf");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("probe");
        QTest::addColumn<QString>("format");

        // \fs counts half-points, so \fs20 is expected as fs=10.
        QTest::newRow("bold and italic groups")
            << QByteArray("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 normal {\\b negrito} {\\i it\\'e1lico}\\par}")
            << QStringLiteral("normal negrito itálico") << QStringLiteral("negrito") << QStringLiteral("f=Arial fs=10 b -i");
        // \b0 ends bold before "dois" while italic runs on until \i0.
        QTest::newRow("toggles switch off") << QByteArray("{\\rtf1 \\b\\i um\\b0  dois\\i0  tr\\'eas}")
                                            << QStringLiteral("um dois três") << QStringLiteral("dois") << QStringLiteral("-b i");
        QTest::newRow("underline and strike") << QByteArray("{\\rtf1 \\ul sub\\ulnone  \\strike ris\\strike0  x}")
                                              << QStringLiteral("sub ris x") << QStringLiteral("ris") << QStringLiteral("s -u");
        QTest::newRow("colour table") << QByteArray("{\\rtf1{\\colortbl ;\\red255\\green0\\blue0;}a \\cf1 vermelho\\cf0  b}")
                                      << QStringLiteral("a vermelho b") << QStringLiteral("vermelho")
                                      << QStringLiteral("c=#ff0000");
        // \cf0 picks the table's empty first entry. The expected result is no foreground property
        // at all, not black.
        QTest::newRow("automatic colour") << QByteArray("{\\rtf1{\\colortbl ;\\red255\\green0\\blue0;}\\cf1 a \\cf0 preto}")
                                          << QStringLiteral("a preto") << QStringLiteral("preto") << QStringLiteral("-c");
        QTest::newRow("highlight") << QByteArray(
                                          "{\\rtf1{\\colortbl ;\\red255\\green255\\blue0;}\\highlight1 marca\\highlight0 }")
                                   << QStringLiteral("marca") << QStringLiteral("marca") << QStringLiteral("bg=#ffff00");
        // The same three-paragraph RTF feeds this row and the next two, and each row probes a
        // different paragraph's alignment.
        QTest::newRow("centred") << QByteArray("{\\rtf1 \\pard\\qc centro\\par\\pard\\qr direita\\par\\pard\\qj justo\\par}")
                                 << QStringLiteral("centro\ndireita\njusto") << QStringLiteral("centro")
                                 << QStringLiteral("a=center");
        QTest::newRow("right") << QByteArray("{\\rtf1 \\pard\\qc centro\\par\\pard\\qr direita\\par\\pard\\qj justo\\par}")
                               << QStringLiteral("centro\ndireita\njusto") << QStringLiteral("direita")
                               << QStringLiteral("a=right");
        QTest::newRow("justified") << QByteArray("{\\rtf1 \\pard\\qc centro\\par\\pard\\qr direita\\par\\pard\\qj justo\\par}")
                                   << QStringLiteral("centro\ndireita\njusto") << QStringLiteral("justo")
                                   << QStringLiteral("a=justify");
        // The expected text shows \'xx escapes read through Windows-1252, where bytes 0x80 to 0x9F
        // are printable characters rather than control codes.
        QTest::newRow("Windows-1252 bytes") << QByteArray("{\\rtf1\\ansi Jos\\'e9 \\'80 \\'93aspas\\'94 \\'c7\\'e3o}")
                                            << QStringLiteral("José € “aspas” Ção") << QString() << QString();
        // Bytes above 0x7F written raw, without an escape, are decoded with the same code page.
        QTest::newRow("raw 8-bit bytes") << QByteArray("{\\rtf1\\ansi Cl\xednica S\xe3o Jo\xe3o}")
                                         << QStringLiteral("Clínica São João") << QString() << QString();
        QTest::newRow("unicode with fallback") << QByteArray("{\\rtf1\\uc1 \\u8364?\\u12354?\\u-10179?\\u-8704?}")
                                               << QStringLiteral("€あ😀") << QString() << QString();
        QTest::newRow("two fallback characters")
            << QByteArray("{\\rtf1\\uc2 a\\u233xxb}") << QStringLiteral("aéb") << QString() << QString();
        // A fallback written as an \' escape counts as one character to skip, so "ao" survives.
        QTest::newRow("fallback given as a byte")
            << QByteArray("{\\rtf1 \\u231\\'e7ao}") << QStringLiteral("çao") << QString() << QString();
        QTest::newRow("tabs, line breaks, paragraphs")
            << QByteArray("{\\rtf1 a\\tab b\\line c\\par d}") << QStringLiteral("a\tb|c\nd") << QString() << QString();
        // The final \par ends the paragraph holding 'b' without opening an empty one, and the CRLF
        // before '}' adds nothing.
        QTest::newRow("the last paragraph mark adds no paragraph")
            << QByteArray("{\\rtf1 a\\par b\\par\r\n}") << QStringLiteral("a\nb") << QString() << QString();
        QTest::newRow("an empty paragraph in between")
            << QByteArray("{\\rtf1 a\\par\\par b\\par}") << QStringLiteral("a\n\nb") << QString() << QString();
        QTest::newRow("escaped braces and backslash")
            << QByteArray("{\\rtf1 \\{x\\} \\\\ y}") << QStringLiteral("{x} \\ y") << QString() << QString();
        // Everything in these groups is dropped with its contents, including the \* group with an
        // unknown word and the hidden \v text; only "visível" remains.
        QTest::newRow("skipped destinations")
            << QByteArray("{\\rtf1{\\info{\\title T\\'edtulo}{\\author A}}{\\stylesheet{\\s0 Normal;}}{\\*\\generator G;}"
                          "{\\pict\\wmetafile8 0123abcd}{\\*\\unknown x}vis\\'edvel{\\v oculto}}")
            << QStringLiteral("visível") << QString() << QString();
        // Only the result of a field reaches the document; its instruction is dropped.
        QTest::newRow("field keeps its result") << QByteArray("{\\rtf1 {\\field{\\*\\fldinst HYPERLINK x}{\\fldrslt link}}}")
                                                << QStringLiteral("link") << QString() << QString();
        // \endash becomes '–' and \line shows as '|' inside the second paragraph.
        QTest::newRow("editor document") << QByteArray(kEditorSample)
                                         << QStringLiteral("Receituário\nAmoxicilina 500 mg – tomar 1 cápsula de 8/8 h.|"
                                                           "Uso oral, 7 dias.\nriscado\tfim")
                                         << QStringLiteral("Receituário") << QStringLiteral("f=Tahoma fs=14 b a=center");
        // A null text skips the comparison already made in the previous row. \b0 ended bold in the
        // first paragraph, and \cf1 takes the first real colour table entry, 0,0,255.
        QTest::newRow("editor document, coloured") << QByteArray(kEditorSample) << QString() << QStringLiteral("1 cápsula")
                                                   << QStringLiteral("f=Verdana fs=10 -b c=#0000ff a=justify");
        // \cf2 is the second colour entry, 192,0,0, which is #c00000.
        QTest::newRow("editor document, struck")
            << QByteArray(kEditorSample) << QString() << QStringLiteral("riscado") << QStringLiteral("s c=#c00000 a=right");
        // \ansicpg1250 switches the code page used for later \' escapes, so the same bytes give
        // Central European letters.
        QTest::newRow("code page 1250") << QByteArray("{\\rtf1\\ansi\\ansicpg1250 \\'b9\\'e6}") << QStringLiteral("ąć")
                                        << QString() << QString();
    }

    void readsSmallDocuments()
    {
        QFETCH(QByteArray, rtf);
        QFETCH(QString, text);
        QFETCH(QString, probe);
        QFETCH(QString, format);
        QTextDocument document;
        QVERIFY(richtext::readRtf(rtf, document));
        // isNull rather than isEmpty: an empty expected text is still compared, and only QString()
        // skips the comparison.
        if (!text.isNull())
            QCOMPARE(paragraphs(document), text);
        if (!probe.isEmpty())
            verifyFormat(document, probe, format);
    }

    // RTF written by a program none of us wrote: enscript, plain and with syntax highlighting.
    void readsEnscriptOutput_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QString>("content");
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QString>("probe");
        QTest::addColumn<QString>("format");
        // The braces, tab and accented letters make enscript write escapes. The whole input comes
        // back as one paragraph in Courier New without bold.
        QTest::newRow("plain text") << QStringLiteral("carta.txt")
                                    << QStringLiteral("Prezada paciente, Sra. Conceição:\nSua consulta está marcada.\n"
                                                      "Valor:\tR$ 150,00 {à vista}\n\nAtenciosamente, Clínica São João")
                                    << QStringList() << QStringLiteral("Prezada") << QStringLiteral("f=Courier_New -b");
        // -Ec with --color asks enscript to highlight C. The comment is expected in italics with a
        // colour, and the keyword in the next row in bold.
        QTest::newRow("highlighted C") << QStringLiteral("dose.c")
                                       << QStringLiteral("/* posologia: três vezes ao dia */\nint doses(void) { return 3; }")
                                       << QStringList{QStringLiteral("-Ec"), QStringLiteral("--color")}
                                       << QStringLiteral("/* posologia") << QStringLiteral("i c=#b22222");
        QTest::newRow("highlighted keyword")
            << QStringLiteral("dose.c") << QStringLiteral("/* posologia: três vezes ao dia */\nint doses(void) { return 3; }")
            << QStringList{QStringLiteral("-Ec"), QStringLiteral("--color")} << QStringLiteral("return")
            << QStringLiteral("b -i");
    }

    void readsEnscriptOutput()
    {
        QFETCH(QString, fileName);
        QFETCH(QString, content);
        QFETCH(QStringList, options);
        QFETCH(QString, probe);
        QFETCH(QString, format);
        // The temporary directory and the input file in it are removed when dir goes out of scope.
        QTemporaryDir dir;
        const QString input = dir.filePath(fileName);
        QFile file(input);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content.toLatin1()); // enscript reads Latin-1
        file.close();
        // "-o -" sends enscript's RTF to standard output, which becomes the byte array read below.
        const QByteArray rtf =
            testing::run(QStringLiteral("enscript"), QStringList{QStringLiteral("--language=rtf"), QStringLiteral("--quiet")} +
                                                         options + QStringList{QStringLiteral("-o"), QStringLiteral("-"), input});
        // An empty result fails here with a clear message instead of later during parsing.
        QVERIFY2(!rtf.isEmpty(), "enscript gave no RTF");
        QTextDocument document;
        QVERIFY(richtext::readRtf(rtf, document));
        // enscript ends every input line with \line: one paragraph, lines kept.
        const QString expected = QString(content).replace(u'\n', u'|');
        QCOMPARE(paragraphs(document), expected);
        verifyFormat(document, probe, format);
    }

    void roundTripKeepsFormatting_data()
    {
        QTest::addColumn<QString>("html");
        // One paragraph carries every character property the formatAt tokens compare, plus
        // superscript, a tab and characters outside ASCII.
        QTest::newRow("styles and alignments")
            << QStringLiteral("<p align=center><b>Título</b></p>"
                              "<p align=justify>texto <i>itálico</i> <u>sublinhado</u> <s>riscado</s> "
                              "<span style='color:#c00000'>vermelho</span> "
                              "<span style='font-family:Tahoma; font-size:14pt'>grande</span> "
                              "<span style='background-color:#ffff00'>marcado</span> x<sup>2</sup></p>"
                              "<p align=right>R$ 1.234,56 — €\tfim</p>");
        QTest::newRow("line breaks and empty paragraphs") << QStringLiteral("<p>um<br>dois</p><p></p><p>três</p><p></p>");
        QTest::newRow("characters beyond Windows-1252") << QStringLiteral("<p>Ωμέγα 漢字 😀 ą ł</p>");
        QTest::newRow("braces and backslashes") << QStringLiteral("<p>{chave} \\barra \\par não é comando</p>");
        QTest::newRow("indents and spacing")
            << QStringLiteral("<p style='margin-left:40px; margin-right:20px; text-indent:-10px; margin-top:6px; "
                              "margin-bottom:12px'>recuado</p>");
        // A null HTML string gives a document with a single empty block, so the writer and reader
        // must handle a document with no text.
        QTest::newRow("empty document") << QString();
    }

    void roundTripKeepsFormatting()
    {
        QFETCH(QString, html);
        QTextDocument original;
        // Both documents get the same default font, so resolve in formatAt fills the same values
        // for runs that leave family or size unset.
        original.setDefaultFont(QFont(QStringLiteral("Verdana"), 10));
        original.setHtml(html);
        const QByteArray rtf = richtext::writeRtf(original);
        QVERIFY(richtext::looksLikeRtf(rtf));
        for (char c : rtf)
            QVERIFY2(static_cast<unsigned char>(c) < 0x80, "RTF is 7-bit");

        QTextDocument copy;
        copy.setDefaultFont(QFont(QStringLiteral("Verdana"), 10));
        QVERIFY(richtext::readRtf(rtf, copy));
        // The texts are compared first: once they match, every position below names the same
        // character in both documents.
        QCOMPARE(paragraphs(copy), paragraphs(original));
        // The length counts the '\n' separators too, so formats at block boundaries are compared
        // as well.
        const int length = int(paragraphs(original).size());
        for (int position = 0; position < length; ++position)
            QCOMPARE(formatAt(copy, position), formatAt(original, position));
        // Only the original's blocks drive the loop. This is safe because the text comparison
        // above already showed both documents have the same number of blocks.
        for (QTextBlock a = original.begin(), b = copy.begin(); a.isValid(); a = a.next(), b = b.next()) {
            QCOMPARE(b.blockFormat().leftMargin(), a.blockFormat().leftMargin());
            QCOMPARE(b.blockFormat().rightMargin(), a.blockFormat().rightMargin());
            QCOMPARE(b.blockFormat().textIndent(), a.blockFormat().textIndent());
            QCOMPARE(b.blockFormat().topMargin(), a.blockFormat().topMargin());
            QCOMPARE(b.blockFormat().bottomMargin(), a.blockFormat().bottomMargin());
        }
        // Written again, the text is the same: saving an unchanged record changes nothing.
        QCOMPARE(richtext::writeRtf(copy), rtf);
    }

    // Vertical alignment is not among the formatAt tokens, so superscript and subscript are
    // checked here on their own.
    void superscriptSurvives()
    {
        QTextDocument original;
        original.setHtml(QStringLiteral("<p>m<sup>2</sup> H<sub>2</sub>O</p>"));
        QTextDocument copy;
        QVERIFY(richtext::readRtf(richtext::writeRtf(original), copy));
        QTextCursor cursor(&copy);
        // The text is "m2 H2O". The cursor at 2 reads the character at index 1, the superscript
        // '2'; the cursor at 5 reads index 4, the subscript '2'.
        cursor.setPosition(2);
        QCOMPARE(cursor.charFormat().verticalAlignment(), QTextCharFormat::AlignSuperScript);
        cursor.setPosition(5);
        QCOMPARE(cursor.charFormat().verticalAlignment(), QTextCharFormat::AlignSubScript);
    }

    // The stored values imitate a database column: a string, a null value, UTF-8 bytes, or RTF
    // with or without leading blanks.
    void storedTextThatIsNotRtfOpensAsPlainText_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QString>("text");
        QTest::newRow("typed text") << QVariant(QStringLiteral("Paciente relata dor.\nRetorno em 30 dias."))
                                    << QStringLiteral("Paciente relata dor.\nRetorno em 30 dias.");
        // Text that starts with a brace but not with an RTF header stays plain, backslashes
        // included.
        QTest::newRow("braces that are not RTF") << QVariant(QStringLiteral("{nota} \\rtf")) << QStringLiteral("{nota} \\rtf");
        // A null QVariant must still replace the earlier content, leaving an empty document.
        QTest::newRow("NULL column") << QVariant() << QString();
        // A byte array that is not RTF is decoded as UTF-8.
        QTest::newRow("UTF-8 bytes") << QVariant(QStringLiteral("ação").toUtf8()) << QStringLiteral("ação");
        QTest::newRow("RTF after blanks") << QVariant(QStringLiteral("  \r\n{\\rtf1 {\\b sim}}")) << QStringLiteral("sim");
        // RTF held as a string rather than bytes is still parsed, and its non-ASCII characters
        // come through unchanged.
        QTest::newRow("RTF as characters") << QVariant(QStringLiteral("{\\rtf1 já decodificado: ção}"))
                                           << QStringLiteral("já decodificado: ção");
    }

    void storedTextThatIsNotRtfOpensAsPlainText()
    {
        QFETCH(QVariant, stored);
        QFETCH(QString, text);
        QTextDocument document;
        // Pre-filling the document shows that load replaces the old content in every row rather
        // than appending to it.
        document.setPlainText(QStringLiteral("anterior"));
        richtext::load(stored, document);
        QCOMPARE(paragraphs(document), text);
    }

    // readRtf must return true in every row. An empty "contains" always matches, so those rows
    // only require that parsing finishes.
    void malformedRtfOpensWithoutCrashing_data()
    {
        QTest::addColumn<QByteArray>("rtf");
        QTest::addColumn<QString>("contains");
        QTest::newRow("group never closed") << QByteArray("{\\rtf1 abc {\\b def") << QStringLiteral("abc def");
        QTest::newRow("closing braces too many") << QByteArray("{\\rtf1 abc}}}}") << QStringLiteral("abc");
        QTest::newRow("cut in a control word") << QByteArray("{\\rtf1 abc\\par de\\ansic") << QStringLiteral("abc\nde");
        QTest::newRow("cut in a byte escape") << QByteArray("{\\rtf1 abc\\'e") << QStringLiteral("abc");
        QTest::newRow("cut after \\u") << QByteArray("{\\rtf1 abc\\u") << QStringLiteral("abc");
        QTest::newRow("bad hex") << QByteArray("{\\rtf1 a\\'zzb}") << QStringLiteral("a");
        // \bin claims far more bytes than remain in the input.
        QTest::newRow("binary longer than the text")
            << QByteArray("{\\rtf1 abc{\\*\\x \\bin999999 xyz}") << QStringLiteral("abc");
        QTest::newRow("cut in the font table") << QByteArray("{\\rtf1{\\fonttbl{\\f0 Ari") << QString();
        // Each number here is too large for a 32-bit int, and \cf-7 is negative.
        QTest::newRow("huge numbers") << QByteArray(
                                             "{\\rtf1 \\fs99999999999999 \\cf-7 \\f123456789012 \\uc99999999 x\\u99999999999 y}")
                                      << QString();
        // These indexes point to no entry in a font or colour table, and there is none to fall
        // back on.
        QTest::newRow("unknown colour and font")
            << QByteArray("{\\rtf1 \\cf99\\f42\\highlight7 texto}") << QStringLiteral("texto");
        // 200000 levels of nesting, each opened and closed.
        QTest::newRow("very deep nesting") << QByteArray("{\\rtf1 ") + QByteArray(200000, '{') + "fundo" + QByteArray(200000, '}')
                                           << QStringLiteral("fundo");
        QTest::newRow("binary noise") << QByteArray("{\\rtf1 ") + QByteArray::fromHex("00ff10e2809cc3a75c7b7d5c27") << QString();
        // "{\rtf" without a version number, the same five bytes where everyTruncationOpens starts.
        QTest::newRow("only the header") << QByteArray("{\\rtf") << QString();
    }

    void malformedRtfOpensWithoutCrashing()
    {
        QFETCH(QByteArray, rtf);
        QFETCH(QString, contains);
        QTextDocument document;
        QVERIFY(richtext::readRtf(rtf, document));
        QVERIFY2(paragraphs(document).contains(contains), qPrintable(paragraphs(document)));
    }

    // A record cut short anywhere still opens, with the text up to the cut.
    void everyTruncationOpens()
    {
        // Every prefix from the bare "{\rtf" up to the whole sample is tried, so the cuts fall
        // inside control words, \' escapes, the font table and CRLF pairs.
        const QByteArray full(kEditorSample);
        for (qsizetype length = 5; length <= full.size(); ++length) {
            QTextDocument document;
            QVERIFY(richtext::readRtf(full.left(length), document));
        }
    }
};

// QTEST_MAIN provides main. The moc include is needed because a class with Q_OBJECT is declared in
// this .cpp file.
QTEST_MAIN(TestRichText)
#include "tst_rich_text.moc"
