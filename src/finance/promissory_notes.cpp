/*
 * Works on the promissory-note table of the shared data module. It saves the edited note with its
 * amount and due date in words, turns the current note into a numbered series through the series
 * writer, deletes the notes of a filter in one transaction, and reads notes for printing. Printing
 * runs PrintSelect, converts each row with printOf into a NotePrint, and promissoryNoteReport lays
 * them out as one detail band per note. PrintSelect's column order and the indexes read in range
 * and printOf must stay in step.
 */
#include "finance/promissory_notes.h"

#include "data/dm_dados.h"
#include "data/series_writer.h"
#include "domain/money_split.h"
#include "domain/amount_in_words.h"
#include "domain/date_in_words.h"
#include "finance/amounts.h"
#include "data/transaction.h"
#include "reports/clinic_data.h"
#include "reports/memory_rows.h"
#include "reports/report.h"

#include <cmath>

namespace quelvara::finance {

namespace {

Money moneyOf(const QVariant &v)
{
    return Money::fromDouble(v.toDouble());
}

// Keeps the first message: a later failure never overwrites one already set, and a null pointer is
// ignored.
void setError(QString *error, const QString &text)
{
    if (error && error->isEmpty())
        *error = text;
}

// The columns a printed note is read from, with the payee patient's name and CPF.
const QString PrintSelect = QStringLiteral(
    "SELECT n.`Vencimento`, n.`Numero`, n.`Valor`, n.`DataExtenso`, n.`QuemFavorecido`, n.`Favorecido`, n.`Bairro`, "
    "n.`Data`, n.`Emitente`, n.`Cpf`, n.`Rg`, n.`Endereco`, n.`Descricao`, p.`Nome`, p.`Cpf` "
    "FROM `promissoria` n LEFT JOIN `pacientes` p ON p.`Codigo` = n.`Favorecido` ");

} // namespace

PromissoryNotes::PromissoryNotes(TDmDados &dados)
    : m_dados(dados)
{
}

bool PromissoryNotes::save()
{
    TableObject &notes = m_dados.TblPromissoria();
    // Only a note in edit or insert state can be saved; otherwise nothing is touched.
    if (!notes.isEditing())
        return false;
    // The words are produced before anything is written, so an amount ExtensoNota cannot write
    // leaves the row unposted.
    const AmountInWords words = ExtensoNota(moneyOf(notes.value(QStringLiteral("Valor"))));
    if (!words.ok())
        return false;
    // When DataPorExtenso gives nothing, DataExtenso is stored empty rather than failing the save.
    const auto date = DataPorExtenso(notes.value(QStringLiteral("Vencimento")).toDate());
    // The chain stops at the first setValue that fails, so post runs only when both texts were
    // stored.
    return notes.setValue(QStringLiteral("ValorExtenso"), words.text) &&
           notes.setValue(QStringLiteral("DataExtenso"), date ? *date : QString()) && notes.post();
}

std::optional<QString> PromissoryNotes::amountProblem()
{
    const Money amount = moneyOf(m_dados.TblPromissoria().value(QStringLiteral("Valor")));
    // A zero amount is reported before the words are tried, so the message asks for a value
    // instead of giving ExtensoNota's error.
    if (amount.isZero())
        return QStringLiteral("informe o valor da promissória");
    const AmountInWords words = ExtensoNota(amount);
    if (!words.ok())
        return words.error;
    return std::nullopt;
}

bool PromissoryNotes::generateSeries(int count, NoteSeriesStep step, int dayOrInterval, QString *error)
{
    TableObject &notes = m_dados.TblPromissoria();
    // A series starts only from a saved note: with no current row, or with unsaved edits, nothing
    // is generated.
    if (!notes.hasCurrentRow() || notes.isEditing())
        return false;
    const QDate first = notes.value(QStringLiteral("Vencimento")).toDate();
    // dates holds one due date per note, the first being this note's own; an empty list means the
    // count, step or day was rejected.
    const QList<QDate> dates = noteSeriesDueDates(first, count, step, dayOrInterval);
    if (dates.isEmpty())
        return false;
    // Kept so the cursor can return to the source note after the writer moves the table through
    // the new rows.
    const qlonglong source = notes.key();
    // The note's value is every note's (as typed), in whole cents.
    const Money value = wholeCents(moneyOf(notes.value(QStringLiteral("Valor"))));
    // These fields are read once here, before appending moves the table off the source row, and
    // are copied unchanged onto every new note.
    const QStringList copied{QStringLiteral("Descricao"),      QStringLiteral("Cpf"),        QStringLiteral("Rg"),
                             QStringLiteral("Endereco"),       QStringLiteral("Emitente"),   QStringLiteral("Data"),
                             QStringLiteral("QuemFavorecido"), QStringLiteral("Favorecido"), QStringLiteral("Bairro")};
    QVariantList values;
    for (const QString &field : copied)
        values << notes.value(field);
    // Computed once from the whole-cent value; every note of the series shares these words.
    const QString words = extenso(value).text;
    // With count 4 the new notes are numbered 2/4, 3/4 and 4/4, and the source note becomes 1/4.
    const QString total = QString::number(count);

    // The note the series is made from becomes its first; the others follow it.
    const SeriesWritten result = writeSeries(
        m_dados.runner(), notes, count - 1,
        [&](int k) {
            // k runs from 0 to count-2, so dates[k + 1] skips the source note's own date: with
            // count 3, k = 0 takes the second date and the number 2/3.
            const QDate due = dates[k + 1];
            const auto dueWords = DataPorExtenso(due);
            // Each new note starts with Pago = 0, whatever the source note's Pago is.
            bool set = notes.setValue(QStringLiteral("Numero"), QString(QString::number(k + 2) + u'/' + total)) &&
                       notes.setValue(QStringLiteral("Vencimento"), due) &&
                       notes.setValue(QStringLiteral("DataExtenso"), dueWords ? *dueWords : QString()) &&
                       notes.setValue(QStringLiteral("Valor"), value.toDouble()) &&
                       notes.setValue(QStringLiteral("ValorExtenso"), words) && notes.setValue(QStringLiteral("Pago"), 0);
            // Copying stops at the first failed setValue, and the row is then reported as failed.
            for (int i = 0; set && i < copied.size(); ++i)
                set = notes.setValue(copied[i], values[i]);
            return set;
        },
        SeriesNoun{QStringLiteral("nota promissória"), QStringLiteral("notas promissórias")},
        [&] {
            // The source note is edited to take the 1/N number and the whole-cent value, so every
            // note of the series carries the same amount.
            return notes.edit() &&
                   notes.setValue(QStringLiteral("Numero"), QString(QStringLiteral("1/") + total)) &&
                   notes.setValue(QStringLiteral("Valor"), value.toDouble()) && notes.post();
        });
    notes.locate(QStringLiteral("Codigo"), source);
    // The cursor goes back to the source note by its key whether or not the series was written. A
    // connection notice, when present, takes precedence over the plain error.
    if (!result.written)
        setError(error, result.notice.isEmpty() ? result.error : result.notice);
    return result.written;
}

std::optional<int> PromissoryNotes::deleteAll(const Filter &filter, QString *error)
{
    QVariantList binds;
    bool ok = true;
    // The callback quotes only Codigo, Pago and Vencimento and gives an empty name for any other
    // column. binds collects the values for the placeholders in where.
    const QString where = filter.toSql(
        [](const QString &column) {
            static const QStringList known{QStringLiteral("Codigo"), QStringLiteral("Pago"), QStringLiteral("Vencimento")};
            return known.contains(column) ? QStringLiteral("`%1`").arg(column) : QString();
        },
        binds, &ok);
    // A filter that cannot be turned into SQL deletes nothing and opens no transaction.
    if (!ok)
        return std::nullopt;
    Transaction transaction(m_dados.runner(), error);
    if (!transaction.isOpen())
        return std::nullopt;
    auto q = m_dados.runner().run(QStringLiteral("DELETE FROM `promissoria` WHERE ") + where, binds, error);
    if (!q)
        return std::nullopt;
    // Read before the commit, so the count is the one the DELETE itself reported.
    const int deleted = q->numRowsAffected();
    if (!transaction.commit(error))
        return std::nullopt;
    // The table is re-read only after a successful commit, so the list stops showing the deleted
    // notes.
    m_dados.TblPromissoria().refresh();
    return deleted;
}

// Indexes follow PrintSelect: 0 to 12 are the note's own columns from Vencimento to Descricao, and
// 13 and 14 are the joined patient's Nome and Cpf, null when Favorecido names no patient.
std::optional<NotePrint> PromissoryNotes::printOf(const QVariantList &row, QString *error)
{
    NotePrint n;
    n.dueDate = row[0].toDate();
    n.number = row[1].toString();
    n.value = moneyOf(row[2]);
    n.dueDateInWords = row[3].toString();
    // The words are rebuilt from Valor rather than read from the stored ValorExtenso. A value out
    // of range stops the whole print.
    const AmountInWords words = ExtensoNota(n.value);
    if (!words.ok()) {
        setError(error, words.error);
        return std::nullopt;
    }
    n.valueInWords = words.text;
    // QuemFavorecido picks the payee: 2 takes the clinic's name and CNPJ. Any other value takes
    // the joined patient's name, plus the patient's CPF only when it is 1.
    if (row[4].toInt() == 2) {
        const ClinicData clinic = ClinicData::load(m_dados.runner());
        n.payee = clinic.nome;
        n.payeeDocument = clinic.cnpj;
    } else {
        n.payee = row[13].toString();
        n.payeeDocument = row[4].toInt() == 1 ? row[14].toString() : QString();
    }
    n.placeOfPayment = row[6].toString();
    n.issueDate = row[7].toDate();
    n.issuer = row[8].toString();
    n.issuerDocument = row[9].toString();
    n.issuerRg = row[10].toString();
    n.issuerAddress = row[11].toString();
    n.description = row[12].toString();
    return n;
}

std::optional<QList<NotePrint>> PromissoryNotes::current(QString *error)
{
    TableObject &notes = m_dados.TblPromissoria();
    // No current note gives an empty list, not an error.
    if (!notes.hasCurrentRow())
        return QList<NotePrint>{};
    // The same key at both ends reads just this note through range, so it gets the same joined
    // columns as a range print.
    return range(notes.key(), notes.key(), error);
}

std::optional<QList<NotePrint>> PromissoryNotes::range(qlonglong from, qlonglong to, QString *error)
{
    // Notes in the key range come in due-date order, with Codigo breaking ties so the order is
    // stable.
    auto q = m_dados.runner().run(
        PrintSelect + QStringLiteral("WHERE n.`Codigo` >= ? AND n.`Codigo` <= ? ORDER BY n.`Vencimento`, n.`Codigo`"), {from, to},
        error);
    if (!q)
        return std::nullopt;
    QList<NotePrint> out;
    while (q->next()) {
        QVariantList row;
        // 15 is the number of columns PrintSelect returns.
        for (int i = 0; i < 15; ++i)
            row << q->value(i);
        const auto note = printOf(row, error);
        // One note that cannot be printed discards all the others already read.
        if (!note)
            return std::nullopt;
        out << *note;
    }
    return out;
}

// Each note becomes one in-memory row under these column names, and each field element of the band
// below names one of them.
ReportLayout promissoryNoteReport(const ClinicData &clinic, const QList<NotePrint> &notes)
{
    Report report(PageSetup::a4Portrait(10.0), QStringLiteral("Nota Promissória"));
    const QStringList columns{QStringLiteral("Vencimento"),   QStringLiteral("Numero"),     QStringLiteral("Valor"),
                              QStringLiteral("DataExtenso"),  QStringLiteral("Favorecido"), QStringLiteral("Documento"),
                              QStringLiteral("ValorExtenso"), QStringLiteral("Bairro"),     QStringLiteral("Data"),
                              QStringLiteral("Emitente"),     QStringLiteral("Cpf"),        QStringLiteral("Rg"),
                              QStringLiteral("Endereco"),     QStringLiteral("Descricao")};
    MemoryRows rows(columns);
    // Data is not the bare issue date: it is the clinic's city, a comma, and the issue date as
    // dd/MM/yyyy.
    for (const NotePrint &n : notes)
        rows.append({n.dueDate.toString(QStringLiteral("dd/MM/yyyy")), n.number, currencyText(n.value), n.dueDateInWords, n.payee,
                     n.payeeDocument, n.valueInWords, n.placeOfPayment,
                     QString(clinic.cidade + QStringLiteral(", ") + n.issueDate.toString(QStringLiteral("dd/MM/yyyy"))), n.issuer,
                     n.issuerDocument, n.issuerRg, n.issuerAddress, n.description});

    const TextStyle label = TextStyle::verdana(8, true);
    TextStyle value = TextStyle::verdana(8);
    // The grey background sets the filled values apart from the bold captions.
    value.background = QColor(0xE2, 0xE2, 0xE2);
    Band &note = report.setDetail(Band(BandKind::Detail, 116.0, QStringLiteral("nota")));
    // The decorations: a pale frame behind the text and a narrow strip along the left edge.
    note.addBox(QRectF(12.0, 2.0, 176.0, 110.0), Pen{0.5, QColor(0xB8, 0xC8, 0xD8)}, QColor(0xF4, 0xF7, 0xFA));
    note.addBox(QRectF(0.0, 2.0, 10.0, 110.0), Pen{0.3, QColor(0x90, 0xA8, 0xC0)}, QColor(0xD8, 0xE2, 0xEC));
    TextElement &strip = note.addText(QRectF(1.0, 40.0, 8.0, 0), QStringLiteral("NP"), TextStyle::verdana(14, true));
    strip.style.color = QColor(0x90, 0xA8, 0xC0);

    // Places a bold caption at (x, y) and, on the same line, a word-wrapping field of the given
    // width starting at vx.
    const auto pair = [&](double x, double y, const QString &caption, double vx, double width, const QString &column) {
        note.addText(QPointF(x, y), caption, label);
        TextElement &t = note.addField(QRectF(vx, y, width, 0), column, value);
        t.wordWrap = true;
    };
    pair(130.0, 5.0, QStringLiteral("Vencimento em"), 155.0, 30.0, QStringLiteral("Vencimento"));
    pair(15.0, 13.0, QStringLiteral("Nº"), 22.0, 30.0, QStringLiteral("Numero"));
    pair(130.0, 13.0, QStringLiteral("Valor"), 145.0, 40.0, QStringLiteral("Valor"));
    pair(15.0, 22.0, QStringLiteral("Ao(s)"), 27.0, 125.0, QStringLiteral("DataExtenso"));
    note.addText(QPointF(158.0, 22.0), QStringLiteral("pagarei(emos)"), label);
    pair(15.0, 31.0, QStringLiteral("por esta NOTA PROMISSÓRIA a"), 66.0, 119.0, QStringLiteral("Favorecido"));
    pair(15.0, 38.0, QStringLiteral("CNPJ / CPF"), 35.0, 60.0, QStringLiteral("Documento"));
    pair(15.0, 45.0, QStringLiteral("ou a sua ordem a quantia de"), 66.0, 119.0, QStringLiteral("ValorExtenso"));
    note.addText(QPointF(15.0, 57.0), QStringLiteral("em moeda corrente do país."), label);
    pair(15.0, 64.0, QStringLiteral("Pagável em"), 35.0, 80.0, QStringLiteral("Bairro"));
    // The city and issue date sit right-aligned below the place of payment, with no caption.
    TextElement &place = note.addField(QRectF(15.0, 72.0, 80.0, 0), QStringLiteral("Data"), value);
    place.style.alignment = Qt::AlignRight | Qt::AlignTop;
    note.addText(QPointF(110.0, 70.0), QStringLiteral("......................................................."), label);
    note.addText(QPointF(130.0, 74.0), QStringLiteral("Assinatura"), label);
    pair(100.0, 79.0, QStringLiteral("Emitente"), 122.0, 63.0, QStringLiteral("Emitente"));
    pair(100.0, 84.0, QStringLiteral("CNPJ / CPF"), 122.0, 63.0, QStringLiteral("Cpf"));
    pair(100.0, 89.0, QStringLiteral("RG / IE"), 122.0, 63.0, QStringLiteral("Rg"));
    pair(100.0, 94.0, QStringLiteral("Endereço"), 122.0, 63.0, QStringLiteral("Endereco"));
    note.addText(QPointF(15.0, 104.0), QStringLiteral("_____________________________________"), label);
    note.addText(QPointF(110.0, 104.0), QStringLiteral("_____________________________________"), label);

    // The description goes in a child band attached to the note band, and Descricao is drawn as
    // rich text.
    Band about(BandKind::Child, 8.0, QStringLiteral("descricao"));
    about.addText(QPointF(15.0, 1.0), QStringLiteral("Esta nota promissória refere-se a"), label);
    about.addRichText(QRectF(15.0, 5.0, 170.0, 3.0), field(QStringLiteral("Descricao")), TextStyle::verdana(8));
    note.addChild(std::move(about));
    // report keeps a pointer to the local rows, so layout() is taken before rows goes out of
    // scope.
    report.setRows(&rows);
    return report.layout();
}

} // namespace quelvara::finance
