/*
 * Tests the Portuguese words for amounts and dates. extenso writes a Money amount in receipt
 * style, with commas and a final full stop, up to 999.999,99. ExtensoNota writes it in note style,
 * with no punctuation and a trailing blank, up to 4294967295,99. Both return an AmountInWords: on
 * success it carries text, and on refusal text is empty and error is set. The expected strings
 * keep doubled and leading blanks exactly, so spacing is part of every check. DataPorExtenso and
 * yearInWords are checked by cases and by a sweep over every day from 1900 through 2100.
 */
#include "domain/amount_in_words.h"
#include "domain/date_in_words.h"

#include <QtTest>

#include <thread>
#include <vector>

using namespace quelvara;

namespace {
// Builds amounts from whole cents, so cents(123456) is 1.234,56.
Money cents(qint64 value)
{
    return Money::fromCents(value);
}
} // namespace

class TestWords : public QObject {
    Q_OBJECT

private slots:
    void receiptStyle_data()
    {
        QTest::addColumn<Money>("amount");
        QTest::addColumn<QString>("expected");
        QTest::newRow("only cents") << cents(29) << "vinte e nove centavos.";
        QTest::newRow("one real") << cents(100) << "um real.";
        QTest::newRow("one real one cent") << cents(101) << "um real, e um centavo.";
        QTest::newRow("cem") << cents(10000) << "cem reais.";
        QTest::newRow("cento e") << cents(15000) << "cento e cinquenta reais.";
        QTest::newRow("one thousand") << cents(100000) << "um mil reais.";
        QTest::newRow("thousand and cents") << cents(100050) << "um mil reais, e cinquenta centavos.";
        // A thousand followed by units below 100, here 1.005,00, gives "mil," then two blanks and
        // "e".
        QTest::newRow("thousand and units below 100") << cents(100500) << "um mil,  e cinco reais.";
        QTest::newRow("full") << cents(123456) << "um mil, duzentos e trinta e quatro reais, e cinquenta e seis centavos.";
        QTest::newRow("two thousand") << cents(200000) << "dois mil reais.";
        QTest::newRow("three, accented") << cents(300) << "três reais.";
        QTest::newRow("teens and ten") << cents(1110) << "onze reais, e dez centavos.";
        QTest::newRow("one cent") << cents(1) << "um centavo.";
        QTest::newRow("thousands with 001") << cents(1100100) << "onze mil,  e um reais.";
        // 20.200,03: the words for the hundreds are followed by "reais" and then the cents.
        QTest::newRow("units with cents after thousands") << cents(2020003) << "vinte mil, duzentos reais, e três centavos.";
        QTest::newRow("maximum") << cents(99999999)
                                 << "novecentos e noventa e nove mil, novecentos e noventa e nove reais, "
                                    "e noventa e nove centavos.";
        // fromUnits counts ten-thousandths, so 19999 is 1,9999, which rounds to 2,00.
        QTest::newRow("four decimals round up") << Money::fromUnits(19999) << "dois reais.";
        // Zero, and 49 units (0,0049, which rounds to 0,00), give empty text but still count as
        // ok().
        QTest::newRow("zero") << Money() << "";
        QTest::newRow("shows as zero") << Money::fromUnits(49) << "";
    }
    void receiptStyle()
    {
        QFETCH(Money, amount);
        QFETCH(QString, expected);
        const AmountInWords words = extenso(amount);
        QVERIFY(words.ok());
        QCOMPARE(words.text, expected);
    }

    void receiptStyleOutOfRange_data()
    {
        QTest::addColumn<Money>("amount");
        // 1.000.000,00, then 999.999,99 plus one unit, and a negative amount all give the same
        // error.
        QTest::newRow("one million") << cents(100000000);
        QTest::newRow("just above") << Money::fromUnits(9999999901);
        QTest::newRow("negative") << cents(-1);
    }
    void receiptStyleOutOfRange()
    {
        QFETCH(Money, amount);
        const AmountInWords words = extenso(amount);
        QVERIFY(words.text.isEmpty());
        QCOMPARE(words.error, QStringLiteral("o valor está fora do intervalo permitido.o número deve ser maior ou "
                                             "igual a zero e menor que 999.999,99. se não for corrigido o número "
                                             "não será escrito por extenso."));
    }

    void noteStyle_data()
    {
        QTest::addColumn<Money>("amount");
        QTest::addColumn<QString>("expected");
        QTest::newRow("one cent") << cents(1) << "um centavo ";
        // In note style, cents alone keep two blanks before "centavos".
        QTest::newRow("fifty cents") << cents(50) << "cinquenta  centavos ";
        QTest::newRow("one real") << cents(100) << "um real ";
        QTest::newRow("one real one cent") << cents(101) << "um real  e um centavo ";
        QTest::newRow("twenty one") << cents(2100) << "vinte e um reais ";
        // Amounts from 101 to 199 reais start with a blank.
        QTest::newRow("cento e, leading blank") << cents(11000) << " cento e dez reais ";
        QTest::newRow("thousand five") << cents(100500) << "um mil cinco reais ";
        QTest::newRow("thousand five hundred") << cents(150000) << "um mil quinhentos  reais ";
        QTest::newRow("full") << cents(123456) << "um mil duzentos e trinta e quatro reais  e cinquenta e seis centavos ";
        QTest::newRow("one million") << cents(100000000) << "um milhão  reais ";
        QTest::newRow("two millions") << cents(200000000) << "dois milhões  reais ";
        // 429496729599 cents is 4294967295,99: the reais part is 2^32 − 1, the top of the note
        // range.
        QTest::newRow("maximum")
            << cents(429496729599LL)
            << "quatro bilhões duzentos e noventa e quatro milhões novecentos e sessenta e sete mil duzentos e "
               "noventa e cinco reais  e noventa e nove centavos ";
        QTest::newRow("one billion") << cents(100000000000LL) << "um bilhão  reais ";
        // Cents round half to even: 1,0050 becomes 1,00 and 1,0150 becomes 1,02.
        QTest::newRow("cents round to even down") << Money::fromUnits(10050) << "um real ";
        QTest::newRow("cents round to even up") << Money::fromUnits(10150) << "um real  e dois centavos ";
        QTest::newRow("cents carry into reais") << Money::fromUnits(19999) << "dois reais ";
        // 1,0001 rounds down to 1,00.
        QTest::newRow("fraction below a cent") << Money::fromUnits(10001) << "um real ";
    }
    void noteStyle()
    {
        QFETCH(Money, amount);
        QFETCH(QString, expected);
        const AmountInWords words = ExtensoNota(amount);
        QVERIFY2(words.ok(), qPrintable(words.error));
        QCOMPARE(words.text, expected);
    }

    void noteStyleOutOfRange_data()
    {
        QTest::addColumn<Money>("amount");
        QTest::addColumn<QString>("error");
        // The error begins with the amount as given, with a decimal comma and no trailing zeros.
        QTest::newRow("zero") << Money() << "0 valor fora da faixa 0,01..4294967295,99";
        QTest::newRow("below a cent") << Money::fromUnits(99) << "0,0099 valor fora da faixa 0,01..4294967295,99";
        QTest::newRow("negative") << cents(-250) << "-2,5 valor fora da faixa 0,01..4294967295,99";
        QTest::newRow("above") << cents(429496729600LL) << "4294967296 valor fora da faixa 0,01..4294967295,99";
        // 1234567890123456789 units is 123456789012345,6789, which the error shows rounded to 15
        // significant digits as 123456789012346.
        QTest::newRow("fifteen digits") << Money::fromUnits(1234567890123456789LL)
                                        << "123456789012346 valor fora da faixa 0,01..4294967295,99";
    }
    void noteStyleOutOfRange()
    {
        QFETCH(Money, amount);
        QFETCH(QString, error);
        const AmountInWords words = ExtensoNota(amount);
        QVERIFY(words.text.isEmpty());
        QCOMPARE(words.error, error);
    }

    void dateInWords_data()
    {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QString>("expected");
        // Day 1 is written "primeiro"; other days use the plain number. "dia(s)" is always written
        // as it is.
        QTest::newRow("first of january") << QDate(2001, 1, 1) << "primeiro dia(s) do mês de janeiro do ano de dois mil e um";
        QTest::newRow("fifteen") << QDate(2015, 5, 10) << "dez dia(s) do mês de maio do ano de dois mil e quinze";
        QTest::newRow("2000") << QDate(2000, 3, 3) << "três dia(s) do mês de março do ano de dois mil";
        QTest::newRow("2020") << QDate(2020, 12, 31) << "trinta e um dia(s) do mês de dezembro do ano de dois mil e vinte";
        QTest::newRow("2021") << QDate(2021, 2, 23) << "vinte e três dia(s) do mês de fevereiro do ano de dois mil e vinte e um";
        QTest::newRow("1999") << QDate(1999, 10, 14)
                              << "quatorze dia(s) do mês de outubro do ano de mil novecentos e noventa e nove";
    }
    void dateInWords()
    {
        QFETCH(QDate, date);
        QFETCH(QString, expected);
        QCOMPARE(DataPorExtenso(date), std::optional<QString>(expected));
    }

    void invalidDate()
    {
        QCOMPARE(DataPorExtenso(QDate()), std::nullopt);
        // Both an invalid date and a five-digit year give nullopt.
        QCOMPARE(DataPorExtenso(QDate(10000, 1, 1)), std::nullopt);
    }

    void yearWords_data()
    {
        QTest::addColumn<int>("year");
        QTest::addColumn<QString>("expected");
        // "e" comes after "mil" when the rest is a whole hundred or below 100, as in 1900, 2024
        // and 2100, and not otherwise, as in 1950, 2101 and 2222. The year 1000 is "mil", without
        // the "um" the amounts use.
        QTest::newRow("1900") << 1900 << "mil e novecentos";
        QTest::newRow("1950") << 1950 << "mil novecentos e cinquenta";
        QTest::newRow("2024") << 2024 << "dois mil e vinte e quatro";
        QTest::newRow("2100") << 2100 << "dois mil e cem";
        QTest::newRow("2101") << 2101 << "dois mil cento e um";
        QTest::newRow("2222") << 2222 << "dois mil duzentos e vinte e dois";
        QTest::newRow("1000") << 1000 << "mil";
        QTest::newRow("999") << 999 << "novecentos e noventa e nove";
        QTest::newRow("9999") << 9999 << "nove mil novecentos e noventa e nove";
    }
    void yearWords()
    {
        QFETCH(int, year);
        QFETCH(QString, expected);
        QCOMPARE(yearInWords(year), expected);
    }

    // The year table of the notes: 2000 to 2020 with "e" before the units.
    void yearsOfTheNoteTable()
    {
        const QStringList tail = {"",           " e um",       " e dois",     " e três",   " e quatro",    " e cinco",
                                  " e seis",    " e sete",     " e oito",     " e nove",   " e dez",       " e onze",
                                  " e doze",    " e treze",    " e quatorze", " e quinze", " e dezesseis", " e dezessete",
                                  " e dezoito", " e dezenove", " e vinte"};
        for (int year = 2000; year <= 2020; ++year)
            QCOMPARE(yearInWords(year), QStringLiteral("dois mil") + tail.at(year - 2000));
    }

    // Amounts a receipt can carry, in both styles: words made of the vocabulary only. Every
    // amount below R$ 1.000,00, every whole amount of reais, and 300,000 amounts drawn with a
    // fixed seed above; QUELVARA_FULL_SWEEP=1 checks every one of the hundred million instead.
    void sweepAmounts()
    {
        // 99999999 cents is 999.999,99, the top of the receipt range.
        constexpr qint64 Last = 99999999;
        const bool full = qEnvironmentVariableIntValue("QUELVARA_FULL_SWEEP") == 1;
        std::vector<qint64> sample;
        if (!full) {
            // The default sample is every amount from 0,01 to 999,99, then every whole real up to
            // the top.
            for (qint64 c = 1; c < 100000; ++c)
                sample.push_back(c);
            for (qint64 c = 100000; c <= Last; c += 100)
                sample.push_back(c);
            // The fixed seed draws the same amounts on every run.
            QRandomGenerator random(20150303);
            for (int i = 0; i < 300000; ++i)
                sample.push_back(100000 + qint64(random.bounded(quint64(Last - 100000 + 1))));
        }
        // In full mode the indices 0 to Last − 1 map to the amounts 1 to Last cents.
        const qint64 count = full ? Last : qint64(sample.size());
        const int workers = qMax(1, QThread::idealThreadCount());
        std::vector<QString> failures(workers);
        std::vector<std::thread> threads;
        // Each worker takes every workers-th index, starting at its own number, and writes only
        // its own failures slot. It stops at its first failure.
        for (int w = 0; w < workers; ++w) {
            threads.emplace_back([w, workers, full, count, &sample, &failures] {
                // Receipt text must be lower-case words, with ê and ç allowed, separated by one or
                // two blanks, with commas allowed, ending in real, reais, centavo or centavos and
                // a full stop.
                static const QRegularExpression receiptShape(
                    QStringLiteral("^[a-zêç]+( {1,2}[a-zêç,]+)* (real|reais|centavo|centavos)\\.$"));
                for (qint64 i = w; i < count; i += workers) {
                    const qint64 c = full ? i + 1 : sample[std::size_t(i)];
                    const AmountInWords receipt = extenso(cents(c));
                    const AmountInWords note = ExtensoNota(cents(c));
                    // Both styles must succeed. The note text must end with a blank and never hold
                    // three blanks in a row, and the receipt text must end with a full stop and
                    // hold at least 8 characters. In full mode only every 997th amount is also
                    // matched against receiptShape.
                    if (!receipt.ok() || !note.ok() || note.text.isEmpty() || !note.text.endsWith(u' ') ||
                        note.text.contains(u"   ") || !receipt.text.endsWith(u'.') || receipt.text.size() < 8 ||
                        ((full ? c % 997 == 0 : true) && !receiptShape.match(receipt.text).hasMatch())) {
                        failures[w] = QStringLiteral("%1: [%2] [%3]").arg(cents(c).toString(), receipt.text, note.text);
                        return;
                    }
                }
            });
        }
        // All threads are joined before failures is read.
        for (std::thread &thread : threads)
            thread.join();
        for (const QString &failure : failures)
            QVERIFY2(failure.isEmpty(), qPrintable(failure));
    }

    void sweepEveryDate()
    {
        for (QDate date(1900, 1, 1); date.year() <= 2100; date = date.addDays(1)) {
            const auto text = DataPorExtenso(date);
            QVERIFY(text.has_value());
            // Unlike the amount texts, date texts must have no trailing blank and no double blank.
            QVERIFY2(text->contains(u" dia(s) do mês de ") && text->contains(u" do ano de ") && !text->endsWith(u' ') &&
                         !text->contains(u"  "),
                     qPrintable(*text));
        }
    }
};

QTEST_GUILESS_MAIN(TestWords)
#include "tst_words.moc"
