#pragma once
// Promissory notes on the shared data: a note saved with its amount and due date in words, a
// numbered series made from one note (written whole), the notes of a filter deleted together,
// and the notes as they print.
#include "domain/money.h"
#include "domain/note_series.h"
#include "reports/report_layout.h"

#include <QDate>
#include <QList>
#include <QString>
#include <optional>

namespace quelvara {
class TDmDados;
class Filter;
struct ClinicData;
} // namespace quelvara

namespace quelvara::finance {

// A note as it prints.
struct NotePrint {
    QDate dueDate;
    QString number;
    Money value;
    QString dueDateInWords;
    QString valueInWords; // ExtensoNota of the value, written afresh
    QString payee;        // the clinic, or the patient named by Favorecido
    QString payeeDocument;
    QString placeOfPayment; // Bairro
    QDate issueDate;
    QString issuer;
    QString issuerDocument; // Cpf
    QString issuerRg;
    QString issuerAddress;
    QString description; // rich text
};
ReportLayout promissoryNoteReport(const ClinicData &clinic, const QList<NotePrint> &notes);

class PromissoryNotes {
public:
    explicit PromissoryNotes(TDmDados &dados);

    // "Salvar": the amount (ExtensoNota) and the due date (DataPorExtenso) in words, then the
    // save. False, with nothing saved, for an amount out of ExtensoNota's range or a failed save.
    bool save();
    // Why the note being edited cannot be saved for its amount: none typed (or 0), or one the
    // words cannot be written for; nothing when the amount is fine.
    std::optional<QString> amountProblem();

    // The series from the current note: it becomes "1/N" and notes 2..N follow with their due
    // dates, all in one transaction (the series writer's: a commit whose answer was lost is
    // learned, never repeated). False, with nothing written, on failure.
    bool generateSeries(int count, NoteSeriesStep step, int dayOrInterval, QString *error = nullptr);

    // Deletes every note of the filtered list, in one transaction; the number deleted.
    std::optional<int> deleteAll(const Filter &filter, QString *error = nullptr);

    // The notes to print: the current one, or those with Codigo from..to in due-date order. An
    // amount out of ExtensoNota's range gives its message in `error` and nothing to print.
    std::optional<QList<NotePrint>> current(QString *error);
    std::optional<QList<NotePrint>> range(qlonglong from, qlonglong to, QString *error);

private:
    std::optional<NotePrint> printOf(const QVariantList &row, QString *error);
    TDmDados &m_dados;
};

} // namespace quelvara::finance
