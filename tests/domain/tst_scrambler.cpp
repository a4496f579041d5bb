// The password scrambler of earlier installations: same length out, undone by decryptstr,
// every byte value surviving the trip through a database text column.
#include "domain/password_scrambler.h"

#include <QTest>

using namespace quelvara;

class TstScrambler : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The cases cover lengths below, equal to and above eight, non-Latin-1 characters and mixed
    // case.
    void decryptUndoesEncrypt_data()
    {
        QTest::addColumn<QString>("password");
        QTest::newRow("letters") << QStringLiteral("senha");
        QTest::newRow("case matters") << QStringLiteral("SeNhA");
        QTest::newRow("accents") << QStringLiteral("açaí€");
        QTest::newRow("eight") << QStringLiteral("12345678");
        QTest::newRow("long") << QStringLiteral("uma senha bem mais longa que oito");
    }
    void decryptUndoesEncrypt()
    {
        QFETCH(QString, password);
        const QString scrambled = encryptstr(password);
        // Scrambling keeps the length and always changes the text.
        QCOMPARE(scrambled.size(), password.size());
        QVERIFY(scrambled != password);
        QCOMPARE(decryptstr(scrambled), password);
        // Only for texts that have case, the lower-case and upper-case forms must scramble
        // differently.
        if (password.toLower() != password.toUpper())
            QVERIFY(encryptstr(password.toLower()) != encryptstr(password.toUpper()));
    }

    void theKeyAdvancesWithTheScrambledByte()
    {
        // start 981 = 0x03D5: first byte XOR 0x03; next key from the scrambled byte.
        const ScramblerKey key;
        const QByteArray out = encryptstr(QByteArray("AB"), key);
        QCOMPARE(quint8(out[0]), quint8('A' ^ 0x03));
        // The next key is (key + scrambled byte) * 12674 + 35891, kept to 16 bits; its high byte
        // is XORed with the next plain byte.
        const quint16 next = quint16((981u + quint8(out[0])) * 12674u + 35891u);
        QCOMPARE(quint8(out[1]), quint8('B' ^ (next >> 8)));
        QCOMPARE(decryptstr(out, key), QByteArray("AB"));
        // A different ScramblerKey must give different output for the same input.
        const ScramblerKey other{1234, 5, 7};
        QVERIFY(encryptstr(QByteArray("AB"), other) != out);
    }

    void everyByteSurvivesAsText()
    {
        QByteArray all;
        for (int b = 0; b < 256; ++b)
            all.append(char(b));
        // The bytes are split into chunks of 255, because the output stops at 255 bytes, as the
        // last check shows.
        for (qsizetype from = 0; from < all.size(); from += 255) {
            const QByteArray chunk = all.mid(from, 255);
            QCOMPARE(decryptstr(encryptstr(chunk)), chunk);
        }
        // 300 input bytes give 255 scrambled bytes.
        QCOMPARE(encryptstr(QByteArray(300, 'x')).size(), 255);
    }
};

QTEST_GUILESS_MAIN(TstScrambler)
#include "tst_scrambler.moc"
