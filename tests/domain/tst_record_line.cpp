/*
 * Tests the one-line record format. writeRecordLine turns a RecordRow (table, column names,
 * values) into one insert statement, parseRecordLine reads such a line back, and
 * RecordValue::bindValue turns a parsed value into a QVariant for a column of a given kind. The
 * round trip writes, appends RecordLineEnd, parses, writes again and binds, so each case checks
 * both the text form and the typed result. Other cases check that a column named codigo in any
 * case is dropped, that the parser refuses anything but a plain insert of literals, and how
 * RecordValue::fromVariant maps database values to kinds.
 */
#include "domain/record_line.h"

#include <QtTest>

#include <cstring>
#include <limits>

using namespace quelvara;

// Both types must be registered as metatypes so QTest::addColumn can hold them in the data tables
// below.
Q_DECLARE_METATYPE(quelvara::RecordValue)
Q_DECLARE_METATYPE(quelvara::RecordValue::Column)

using Column = RecordValue::Column;

class TestRecordLine : public QObject {
    Q_OBJECT

private slots:
    void writesOneLine()
    {
        // The expected line shows each written form. Codigo and its value are dropped. Text is
        // single-quoted with ' doubled and CR, LF and backslash written as \r, \n and \\. A date
        // is written as dd.MM.yyyy and a time as hh:mm:ss. Bytes become X'..' in lowercase hex, an
        // invalid QDate becomes null, and a boolean becomes true.
        const RecordRow row{QStringLiteral("pacientes"),
                            {"Codigo", "Nome", "DtNasc", "Hora", "Saldo", "Ativo", "Obs", "Foto", "Retorno", "Vip"},
                            {RecordValue::integer(7), RecordValue::text(QStringLiteral("D'Ávila")),
                             RecordValue::date(QDate(2015, 11, 4)), RecordValue::time(QTime(8, 30)), RecordValue::real(-12.5),
                             RecordValue::integer(1), RecordValue::text(QStringLiteral("linha 1\r\nlinha 2 \\ fim")),
                             RecordValue::bytes(QByteArray("\x01\xff", 2)), RecordValue::date(QDate()),
                             RecordValue::boolean(true)}};
        // The statement ends with a semicolon and has no line end; roundTrip appends RecordLineEnd
        // itself before parsing.
        QCOMPARE(writeRecordLine(row),
                 QStringLiteral("insert into pacientes (Nome,DtNasc,Hora,Saldo,Ativo,Obs,Foto,Retorno,Vip) values "
                                "('D''Ávila','04.11.2015','08:30:00',-12.5,1,'linha 1\\r\\nlinha 2 \\\\ fim',"
                                "X'01ff',null,true);"));
    }

    void leavesOutTheKeyInAnyCase()
    {
        // All three spellings must be dropped, so the match on the key column ignores case.
        for (const char *key : {"codigo", "Codigo", "CODIGO"}) {
            const RecordRow row{QStringLiteral("convenios"),
                                {QString::fromLatin1(key), QStringLiteral("Nome")},
                                {RecordValue::integer(3), RecordValue::text(QStringLiteral("Plano"))}};
            QCOMPARE(writeRecordLine(row), QStringLiteral("insert into convenios (Nome) values ('Plano');"));
        }
        // Two column names but one value: the writer gives an empty string rather than a
        // statement.
        QCOMPARE(writeRecordLine({QStringLiteral("t"), {"a", "b"}, {RecordValue()}}), QString());
    }

    // Written, parsed back and bound into a column of the given kind: the same value.
    void roundTrip_data()
    {
        QTest::addColumn<RecordValue>("value");
        QTest::addColumn<Column>("column");
        // Only metaType and isNull are compared against the bound value, so a typed null QVariant
        // here stands for a value written as null.
        QTest::addColumn<QVariant>("expected");
        const auto text = [](const QString &t) { return RecordValue::text(t); };
        QTest::newRow("quotes") << text("O'Brien ''x'' '") << Column::Text << QVariant(QString("O'Brien ''x'' '"));
        QTest::newRow("accents") << text("São João – ação ü €") << Column::Text << QVariant(QString("São João – ação ü €"));
        // A lone CR and a lone LF must survive as well as the CR LF pair.
        QTest::newRow("line breaks") << text("a\r\nb\nc\rd\n") << Column::Text << QVariant(QString("a\r\nb\nc\rd\n"));
        QTest::newRow("backslashes") << text("C:\\temp\\n\\") << Column::Text << QVariant(QString("C:\\temp\\n\\"));
        // These sequences look like escapes to the parser, so they only come back literally if the
        // writer escapes every backslash.
        QTest::newRow("escape look-alikes") << text("\\% \\_ \\' \\\\") << Column::Text << QVariant(QString("\\% \\_ \\' \\\\"));
        // NUL and 0x1A must pass through the text literal unchanged.
        QTest::newRow("NUL and Ctrl-Z") << text(QString("a") + QChar(0) + "b" + QChar(0x1A)) << Column::Text
                                        << QVariant(QString("a") + QChar(0) + "b" + QChar(0x1A));
        // The quote inside is doubled on writing, so the rest stays inside the literal and the row
        // keeps exactly two values.
        QTest::newRow("statement inside a text")
            << text("x'); drop table pacientes; --") << Column::Text << QVariant(QString("x'); drop table pacientes; --"));
        // An empty text must stay a text: it binds to a non-null empty QString, not to null.
        QTest::newRow("empty text, not null") << text("") << Column::Text << QVariant(QString(""));
        QString rtf;
        // 5000 lines of rich text, each with CR LF, quotes and accents, make one very long literal
        // that must still be written as a single line.
        for (int i = 0; i < 5000; ++i)
            rtf += QStringLiteral("{\\rtf1\\ansi linha %1 çã 'x'}\r\n").arg(i);
        QTest::newRow("long rich text") << text(rtf) << Column::Text << QVariant(rtf);
        QTest::newRow("date") << RecordValue::date(QDate(2015, 11, 4)) << Column::Date << QVariant(QDate(2015, 11, 4));
        // An invalid date is written as null and binds to a null QVariant that still has type
        // QDate.
        QTest::newRow("empty date") << RecordValue::date(QDate()) << Column::Date << QVariant(QMetaType(QMetaType::QDate));
        QTest::newRow("time") << RecordValue::time(QTime(23, 59, 58)) << Column::Time << QVariant(QTime(23, 59, 58));
        // Doubles are compared bit for bit in roundTrip, so the written text must keep every bit
        // of values like 0.1 and 100.0/3 and of the extremes 1e300 and 5e-324, the smallest
        // positive subnormal double.
        QTest::newRow("negative amount") << RecordValue::real(-1234.5678) << Column::Real << QVariant(-1234.5678);
        QTest::newRow("fraction") << RecordValue::real(0.1) << Column::Real << QVariant(0.1);
        QTest::newRow("quotient") << RecordValue::real(100.0 / 3) << Column::Real << QVariant(100.0 / 3);
        // A double with no fraction must still bind into a Real column as a double equal to 250.
        QTest::newRow("whole double") << RecordValue::real(250.0) << Column::Real << QVariant(250.0);
        QTest::newRow("huge") << RecordValue::real(1e300) << Column::Real << QVariant(1e300);
        QTest::newRow("tiny") << RecordValue::real(5e-324) << Column::Real << QVariant(5e-324);
        // 9007199254740993 is 2^53 + 1, which no double can hold, so integers must never pass
        // through a double on the way.
        QTest::newRow("big integer") << RecordValue::integer(9007199254740993LL) << Column::Integer
                                     << QVariant(qint64(9007199254740993LL));
        // The smallest qint64 has a magnitude that does not fit in qint64, so the minus sign must
        // be read together with the digits.
        QTest::newRow("smallest integer") << RecordValue::integer(std::numeric_limits<qint64>::min()) << Column::Integer
                                          << QVariant(std::numeric_limits<qint64>::min());
        QTest::newRow("flag") << RecordValue::integer(0) << Column::Integer << QVariant(qint64(0));
        QTest::newRow("yes/no") << RecordValue::boolean(false) << Column::Bool << QVariant(false);
        QByteArray all;
        // All 256 byte values go through the X'..' hex form.
        for (int b = 0; b < 256; ++b)
            all.append(char(b));
        QTest::newRow("bytes") << RecordValue::bytes(all) << Column::Bytes << QVariant(all);
        // A null RecordValue binds into a Real column as a null QVariant of type Double.
        QTest::newRow("null number") << RecordValue() << Column::Real << QVariant(QMetaType(QMetaType::Double));
    }
    void roundTrip()
    {
        QFETCH(RecordValue, value);
        QFETCH(Column, column);
        QFETCH(QVariant, expected);

        // The tested value sits between the dropped key column and a trailing text, so the parser
        // must find where the value ends; the parsed row therefore has two columns.
        const RecordRow row{QStringLiteral("prontuario"),
                            {"Codigo", "Campo", "Outro"},
                            {RecordValue::integer(1), value, RecordValue::text(QStringLiteral("fim"))}};
        const QString line = writeRecordLine(row);
        // The written line must stay one line; the last refusesOtherStatements case shows that the
        // parser refuses a raw line break.
        QVERIFY(!line.contains(u'\r') && !line.contains(u'\n'));

        const QString withEnd = line + QString::fromLatin1(RecordLineEnd);
        const ParsedRecordLine parsed = parseRecordLine(withEnd);
        QVERIFY2(parsed.ok(), qPrintable(parsed.error));
        QCOMPARE(parsed.row.table, QStringLiteral("prontuario"));
        QCOMPARE(parsed.row.columns, QStringList({"Campo", "Outro"}));
        QCOMPARE(parsed.row.values.size(), 2);
        // Writing the parsed row again gives the same line: the "skip duplicates" import compares lines.
        QCOMPARE(writeRecordLine(parsed.row), line);

        // bindValue returns nullopt when it refuses a value for that column kind.
        const auto bound = parsed.row.values[0].bindValue(column);
        QVERIFY(bound.has_value());
        QCOMPARE(bound->metaType(), expected.metaType());
        QCOMPARE(bound->isNull(), expected.isNull());
        // QCOMPARE on doubles allows a small tolerance, so doubles are compared by their bytes; on
        // failure the message prints the value with 17 digits.
        if (expected.metaType().id() == QMetaType::Double && !expected.isNull()) {
            const double got = bound->toDouble();
            const double want = expected.toDouble();
            QVERIFY2(std::memcmp(&got, &want, sizeof got) == 0, qPrintable(QString::number(got, 'g', 17)));
        } else {
            QCOMPARE(*bound, expected);
        }
    }

    void refusesOtherStatements_data()
    {
        // Each line must fail to parse and leave the row's table empty, so a refused line carries
        // no partial row.
        QTest::addColumn<QString>("line");
        QTest::newRow("empty") << "";
        QTest::newRow("another statement") << "drop table pacientes;";
        QTest::newRow("two statements") << "insert into t (a) values (1); drop table t;";
        QTest::newRow("insert from a select") << "insert into t (a) select Nome from pacientes;";
        QTest::newRow("function call") << "insert into t (a) values (now());";
        QTest::newRow("expression") << "insert into t (a) values (1 + 1);";
        QTest::newRow("subquery") << "insert into t (a) values ((select 1));";
        QTest::newRow("fewer values") << "insert into t (a,b) values (1);";
        QTest::newRow("more values") << "insert into t (a) values (1,2);";
        // Column names are compared ignoring case, so a and A count as the same column.
        QTest::newRow("column twice") << "insert into t (a,A) values (1,2);";
        QTest::newRow("open quote") << "insert into t (a) values ('x);";
        // Only bare table names are accepted, not quoted ones or names qualified by a database.
        QTest::newRow("quoted name") << "insert into `t` (a) values (1);";
        QTest::newRow("qualified name") << "insert into db.t (a) values (1);";
        QTest::newRow("no column list") << "insert into t values (1);";
        QTest::newRow("comment after") << "insert into t (a) values (1); -- x";
        QTest::newRow("odd hex") << "insert into t (a) values (X'abc');";
        // Two minus signs in a row are refused.
        QTest::newRow("double minus") << "insert into t (a) values (--1);";
        // Two values for two columns, so the text after the semicolon is what remains to be
        // refused.
        QTest::newRow("decimal comma") << "insert into t (a,b) values (12,5);x";
        // A raw LF inside a quoted text is refused; the writer always writes it as \n.
        QTest::newRow("line break inside") << "insert into t (a) values ('a\nb');";
    }
    void refusesOtherStatements()
    {
        QFETCH(QString, line);
        const ParsedRecordLine parsed = parseRecordLine(line);
        QVERIFY(!parsed.ok());
        QVERIFY(parsed.row.table.isEmpty());
    }

    void readsMySqlEscapesAndLooseSpacing()
    {
        // Accepted here: upper-case keywords, no blank before the column list or after VALUES,
        // blanks around names and values, and no final semicolon or RecordLineEnd. Inside the
        // quotes, \t gives a tab and \" a quote, while the unknown \x drops its backslash. +2.5e1
        // reads as the Real 25.
        const ParsedRecordLine parsed =
            parseRecordLine(u"INSERT INTO agenda(Paciente , Sala)VALUES( 'a\\tb\\\"c\\x' ,  +2.5e1 )");
        QVERIFY2(parsed.ok(), qPrintable(parsed.error));
        QCOMPARE(parsed.row.values[0].toText(), QStringLiteral("a\tb\"cx"));
        QCOMPARE(parsed.row.values[1].kind(), RecordValue::Kind::Real);
        QCOMPARE(parsed.row.values[1].toReal(), 25.0);
    }

    void bindRefusesValuesOfAnotherKind_data()
    {
        QTest::addColumn<RecordValue>("value");
        QTest::addColumn<Column>("column");
        // Dates bind only from dd.MM.yyyy text that names a real day, times only from valid clock
        // times, and integers only from values with no fraction. A number never binds into a Text
        // column, and 2 is refused for a Bool column.
        QTest::newRow("text into a date") << RecordValue::text("amanhã") << Column::Date;
        QTest::newRow("impossible date") << RecordValue::text("31.02.2015") << Column::Date;
        QTest::newRow("slashed date") << RecordValue::text("04/11/2015") << Column::Date;
        QTest::newRow("text into a time") << RecordValue::text("25:00:00") << Column::Time;
        QTest::newRow("fraction into an integer") << RecordValue::real(1.5) << Column::Integer;
        QTest::newRow("number into a text") << RecordValue::integer(5) << Column::Text;
        QTest::newRow("2 into yes/no") << RecordValue::integer(2) << Column::Bool;
    }
    void bindRefusesValuesOfAnotherKind()
    {
        QFETCH(RecordValue, value);
        QFETCH(Column, column);
        QCOMPARE(value.bindValue(column), std::nullopt);
    }

    void fromDatabaseValues()
    {
        // A null QVariant of type QString maps to the Null kind, while a non-null empty QString
        // maps to an empty text.
        QCOMPARE(RecordValue::fromVariant(QVariant(QMetaType(QMetaType::QString))).kind(), RecordValue::Kind::Null);
        QCOMPARE(RecordValue::fromVariant(QVariant(QString())), RecordValue::text(QString()));
        QCOMPARE(RecordValue::fromVariant(QVariant(QDate(2024, 2, 29))), RecordValue::date(QDate(2024, 2, 29)));
        QCOMPARE(RecordValue::fromVariant(QVariant(QTime(7, 5))), RecordValue::time(QTime(7, 5)));
        QCOMPARE(RecordValue::fromVariant(QVariant(qlonglong(42))), RecordValue::integer(42));
        QCOMPARE(RecordValue::fromVariant(QVariant(33.3333)), RecordValue::real(33.3333));
        QCOMPARE(RecordValue::fromVariant(QVariant(QByteArray("\x89PNG"))), RecordValue::bytes("\x89PNG"));
        QCOMPARE(RecordValue::fromVariant(QVariant(true)), RecordValue::boolean(true));
        // NaN given to RecordValue::real gives the Null kind instead of a Real.
        QCOMPARE(RecordValue::real(std::numeric_limits<double>::quiet_NaN()).kind(), RecordValue::Kind::Null);
    }

    void fileNameAndTables()
    {
        // The export name is "exportação ", the date as dd.MM.yyyy, then ".cli".
        QCOMPARE(recordExportFileName(QDate(2015, 11, 4)), QStringLiteral("exportação 04.11.2015.cli"));
        // The thirteen table names come back sorted, and isRecordFileTable accepts only these
        // names.
        QCOMPARE(recordFileTables(),
                 QStringList({"agenda", "convenios", "dados", "especialistas", "financeiro", "indices", "odonto", "odontograma",
                              "pac_conv", "pac_esp", "pacientes", "prontuario", "servicos"}));
        QVERIFY(isRecordFileTable(QStringLiteral("pac_esp")));
        QVERIFY(!isRecordFileTable(QStringLiteral("log")));
    }
};

// Runs the tests without a GUI application; the moc include is needed because the Q_OBJECT class
// is declared in this .cpp.
QTEST_GUILESS_MAIN(TestRecordLine)
#include "tst_record_line.moc"
