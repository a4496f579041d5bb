/*
 * Data-driven Qt tests for the domain helpers. They cover postal-code and street-line formatting,
 * the ten-digit card code with its check digit, form encoding and the leaflet search body, the
 * certificate CID text, and age in whole years. Each `_data` slot declares columns and named rows,
 * and the matching slot fetches one row at a time and compares the helper's result with it. The
 * random tests seed their generators with fixed values, so every run draws the same sequence.
 */
#include "domain/age.h"
#include "domain/card_code.h"
#include "domain/cid_text.h"
#include "domain/form_encoding.h"
#include "domain/postal_address.h"

#include <QtTest>

using namespace quelvara;

class TestCodes : public QObject {
    Q_OBJECT

private slots:
    // Eight digits, once dots, blanks and the dash are dropped, print as five digits, a dash and
    // three digits. In these rows any other input comes back as given, except a mask of blanks and
    // a dash alone, which becomes empty.
    void cep_data()
    {
        QTest::addColumn<QString>("kept");
        QTest::addColumn<QString>("printed");
        QTest::newRow("digits only") << "13121760"
                                     << "13121-760";
        QTest::newRow("with its dash") << "13121-760"
                                       << "13121-760";
        QTest::newRow("dots and blanks") << " 13.121 760 "
                                         << "13121-760";
        QTest::newRow("seven digits") << "1312176"
                                      << "1312176";
        QTest::newRow("not a number") << "a combinar"
                                      << "a combinar";
        QTest::newRow("empty mask") << "     -   "
                                    << "";
        QTest::newRow("empty") << ""
                               << "";
    }
    void cep()
    {
        QFETCH(QString, kept);
        QFETCH(QString, printed);
        QCOMPARE(cepText(kept), printed);
    }
    // Each part is trimmed before joining. The number follows the street after ", " and the
    // complement follows after " - ". An empty or blank part drops its separator as well, so " 7 "
    // with no complement gives "Rua A, 7".
    void streetLine_data()
    {
        QTest::addColumn<QString>("street");
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("complement");
        QTest::addColumn<QString>("line");
        QTest::newRow("all three") << "Avenida Getúlio Vargas"
                                   << "1500"
                                   << "ap. 12"
                                   << "Avenida Getúlio Vargas, 1500 - ap. 12";
        QTest::newRow("no complement") << "Rua A"
                                       << " 7 "
                                       << ""
                                       << "Rua A, 7";
        QTest::newRow("no number") << "Rua A"
                                   << ""
                                   << "fundos"
                                   << "Rua A - fundos";
        QTest::newRow("street only") << "Rua A "
                                     << ""
                                     << " "
                                     << "Rua A";
        QTest::newRow("nothing") << ""
                                 << ""
                                 << ""
                                 << "";
    }
    void streetLine()
    {
        QFETCH(QString, street);
        QFETCH(QString, number);
        QFETCH(QString, complement);
        QFETCH(QString, line);
        QCOMPARE(quelvara::streetLine(street, number, complement), line);
    }
    // A ten-character text always yields its first nine characters as the body, even when the
    // check digit is wrong or a character is not a digit, but it is only valid when the check
    // digit matches. Any other length leaves the body empty.
    void cardCodeParse_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QString>("body");
        QTest::newRow("the example") << "1234567895" << true << "123456789";
        QTest::newRow("wrong last digit") << "1234567894" << false << "123456789";
        QTest::newRow("check digit 0") << "1211111110" << true << "121111111";
        QTest::newRow("0 where 3 is due") << "1111111110" << false << "111111111";
        QTest::newRow("nine characters") << "123456789" << false << "";
        QTest::newRow("eleven characters") << "12345678950" << false << "";
        QTest::newRow("not digits") << "12345678a5" << false << "12345678a";
        QTest::newRow("empty") << "" << false << "";
    }
    void cardCodeParse()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QFETCH(QString, body);
        TCodigoBarras code;
        QCOMPARE(code.parse(text), valid);
        QCOMPARE(code.isValid(), valid);
        QCOMPARE(code.body(), body);
        // fullCode is compared only for valid rows, because a rejected text need not be rebuilt as
        // it was given.
        if (valid)
            QCOMPARE(code.fullCode(), text);
    }

    // The expected digits fit weights 1 and 3 alternating from the left, with the check digit
    // being (10 - sum mod 10) mod 10. For 123456789 that is 1+6+3+12+5+18+7+24+9 = 85, so the
    // check digit is 5, and a sum ending in 0 gives 0 rather than 10.
    void cardCheckDigit()
    {
        QCOMPARE(TCodigoBarras::checkDigitOf(QStringLiteral("123456789")), QStringLiteral("5"));
        // 1+3+1+3+1+3+1+3+1 = 17 → 3; nine nines: 9 × 17 = 153 → 7; 1+6+1+3+1+3+1+3+1 = 20 → 0.
        QCOMPARE(TCodigoBarras::checkDigitOf(QStringLiteral("111111111")), QStringLiteral("3"));
        QCOMPARE(TCodigoBarras::checkDigitOf(QStringLiteral("999999999")), QStringLiteral("7"));
        QCOMPARE(TCodigoBarras::checkDigitOf(QStringLiteral("211111111")), QStringLiteral("2"));
        QCOMPARE(TCodigoBarras::checkDigitOf(QStringLiteral("711111111")), QStringLiteral("7"));
        QCOMPARE(TCodigoBarras::checkDigitOf(QStringLiteral("811111111")), QStringLiteral("6"));
        QCOMPARE(TCodigoBarras::checkDigitOf(QStringLiteral("121111111")), QStringLiteral("0"));
    }

    // Generated bodies hold the digits 1 to 9 only; every check digit, 0 included, turns up.
    void cardCodeGenerate()
    {
        QRandomGenerator random(2024);
        TCodigoBarras code;
        QSet<QChar> checkDigits;
        QSet<QChar> bodyDigits;
        // 5000 draws give enough results to reach all nine body digits and all ten check digits.
        // Each generated code must also be accepted by a second, fresh reader.
        for (int i = 0; i < 5000; ++i) {
            code.generate(random);
            QCOMPARE(code.fullCode().size(), 10);
            QVERIFY(code.isValid());
            for (QChar c : code.body())
                bodyDigits.insert(c);
            checkDigits.insert(code.digit().at(0));
            TCodigoBarras reader;
            QVERIFY(reader.parse(code.fullCode()));
        }
        QCOMPARE(bodyDigits.size(), 9);
        QVERIFY(!bodyDigits.contains(u'0'));
        QCOMPARE(checkDigits.size(), 10);
    }

    void cardCodeWithPrefix()
    {
        // With these arguments the full code is seven characters long: the two-character prefix,
        // four more digits and the check digit.
        TCodigoBarras code(2, 4);
        QVERIFY(code.setPrefix(QStringLiteral("78")));
        // A one-character prefix is refused because it does not match the length of two. The
        // earlier "78" prefix stays set, and the later startsWith check relies on that.
        QVERIFY(!code.setPrefix(QStringLiteral("7")));
        QRandomGenerator random(7);
        code.generate(random);
        QVERIFY(code.fullCode().startsWith(QStringLiteral("78")));
        QCOMPARE(code.fullCode().size(), 7);
        QVERIFY(code.isValid());
        // 7+24+1+6+5+18 = 61 → 9
        QVERIFY(code.parse(QStringLiteral("7812569")));
        QCOMPARE(code.prefix(), QStringLiteral("78"));
    }

    // The expected bytes follow the Windows-1252 code page, written as lowercase %xx escapes, with
    // a blank becoming "+". Letters, digits and the marks !$'()*-.@_ stay as they are. A character
    // outside the code page becomes "?", which is then escaped as %3f.
    void formEncoding_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("encoded");
        QTest::newRow("accent and blank") << "pão doce" << QByteArray("p%e3o+doce");
        QTest::newRow("slash") << "a/b" << QByteArray("a%2fb");
        QTest::newRow("kept marks") << "!$'()*-.@_" << QByteArray("!$'()*-.@_");
        QTest::newRow("letters and digits") << "AZaz09" << QByteArray("AZaz09");
        QTest::newRow("form characters") << "&=+%~?" << QByteArray("%26%3d%2b%25%7e%3f");
        QTest::newRow("cedilla, capitals") << "AÇÃO" << QByteArray("A%c7%c3O");
        QTest::newRow("euro and dash of the code page") << "€–" << QByteArray("%80%96");
        QTest::newRow("outside the code page") << "日本" << QByteArray("%3f%3f");
        QTest::newRow("line break") << "a\r\nb" << QByteArray("a%0d%0ab");
        QTest::newRow("empty") << "" << QByteArray("");
    }
    void formEncoding()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, encoded);
        QCOMPARE(formEncode(text), encoded);
    }

    // The search text is form-encoded after a field name chosen by the enum, and the page size of
    // 100 is always appended.
    void leafletSearch()
    {
        QCOMPARE(leafletSearchBody(LeafletSearchField::Medicamento, QStringLiteral("pão doce")),
                 QByteArray("txtmedicamento=p%e3o+doce&txtpagesize=100"));
        QCOMPARE(leafletSearchBody(LeafletSearchField::Empresa, QStringLiteral("EMS S/A")),
                 QByteArray("txtempresa=EMS+S%2fA&txtpagesize=100"));
    }

    // The body reads "code (description)". A description of 80 characters or more is cut to its
    // first 80, followed by "...", while 79 characters pass whole.
    void cidText_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("expected");
        const QString d79 = QString(79, u'd');
        const QString d80 = QString(80, u'e');
        QTest::newRow("short") << "K02.1"
                               << "Cárie da dentina"
                               << "K02.1 (Cárie da dentina)";
        QTest::newRow("79 characters whole") << "K02" << d79 << "K02 (" + d79 + ")";
        QTest::newRow("80 characters cut") << "K02" << d80 << "K02 (" + d80 + "...)";
        QTest::newRow("81 characters cut") << "K02" << d80 + "x"
                                           << "K02 (" + d80 + "...)";
        QTest::newRow("empty description") << "K02"
                                           << ""
                                           << "K02 ()";
    }
    void cidText()
    {
        QFETCH(QString, code);
        QFETCH(QString, description);
        QFETCH(QString, expected);
        QCOMPARE(certificateCidText(code, description), expected);
    }

    // The certificate column holds 255 characters: a long code leaves less room to the description.
    void cidTextFitsTheColumn()
    {
        // Here the code and " (" take 202 characters, and ")" plus "..." take 4 more, so 49
        // description characters fit within 255. Even 60 characters must be cut this way.
        const QString code(200, u'C');
        QString text = certificateCidText(code, QString(100, u'd'));
        QCOMPARE(text.size(), 255);
        QVERIFY(text.startsWith(code + " (ddd"));
        QVERIFY(text.endsWith(QStringLiteral("d...)")));
        text = certificateCidText(code, QString(60, u'd'));
        QCOMPARE(text.size(), 255);
        QVERIFY(text.endsWith(QStringLiteral("d...)")));
        // A code longer than the column is itself cut to 255 characters, and no description or
        // brackets remain.
        QCOMPARE(certificateCidText(QString(300, u'C'), QStringLiteral("x")), QString(255, u'C'));
    }

    // The birth date is read as day/month/year, and one-digit days and months are accepted.
    // Someone born on 29 February turns a year older on 1 March in common years. A future birth
    // date, an empty text, a blank mask, an impossible date or words all give 0.
    void age_data()
    {
        QTest::addColumn<QString>("birth");
        QTest::addColumn<QDate>("today");
        QTest::addColumn<int>("years");
        QTest::newRow("day before the birthday") << "15/05/1980" << QDate(2024, 5, 14) << 43;
        QTest::newRow("on the birthday") << "15/05/1980" << QDate(2024, 5, 15) << 44;
        QTest::newRow("first birthday") << "01/01/2001" << QDate(2002, 1, 1) << 1;
        QTest::newRow("newborn") << "10/03/2024" << QDate(2024, 3, 10) << 0;
        QTest::newRow("29 February, next day of February") << "29/02/2000" << QDate(2001, 2, 28) << 0;
        QTest::newRow("29 February, first of March") << "29/02/2000" << QDate(2001, 3, 1) << 1;
        QTest::newRow("29 February, leap year") << "29/02/2000" << QDate(2004, 2, 29) << 4;
        QTest::newRow("one-digit day and month") << "5/6/1990" << QDate(2024, 6, 5) << 34;
        QTest::newRow("born later") << "01/01/2030" << QDate(2024, 1, 1) << 0;
        QTest::newRow("empty") << "" << QDate(2024, 1, 1) << 0;
        QTest::newRow("empty mask") << "  /  /    " << QDate(2024, 1, 1) << 0;
        QTest::newRow("not a date") << "31/02/2000" << QDate(2024, 1, 1) << 0;
        QTest::newRow("words") << "ontem" << QDate(2024, 1, 1) << 0;
    }
    void age()
    {
        QFETCH(QString, birth);
        QFETCH(QDate, today);
        QFETCH(int, years);
        QCOMPARE(dataidade(birth, today), years);
    }
};

// Runs the tests without a GUI application object. The moc include is needed because the Q_OBJECT
// class is declared in this source file.
QTEST_GUILESS_MAIN(TestCodes)
#include "tst_codes.moc"
