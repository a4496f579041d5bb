#pragma once
// What a person waits for when a report opens: the click to its first page ("primeira página": the
// report's statements, its totals and the first page laid out) and the whole report written as a
// PDF ("PDF inteiro"), for each family of large reports, next to the bare SQL of the same
// statements. And, in a process of its own, the memory of the largest preview: the list of every
// patient, counted through and saved as a PDF, before, at its peak and after it closed.
#include "harness.h"

#include <optional>

namespace quelvara {
class TDmDados;
}

namespace quelvara::bench {

QList<Operation> reportOperations(TDmDados &dados, const QString &size, int repetitions);

// In the child process: the data module opened, then the patient list of every patient in its
// preview, every page counted, "Salvar PDF", the preview closed. Prints "before-mb", "peak-mb",
// "after-mb", "pages", "first-page-ms", "counted-ms" and "pdf-ms".
int patientListOnly(int argc, char *argv[]);

struct PreviewMemory {
    std::optional<double> beforeMb, peakMb, afterMb, pages, firstPageMs, countedMs, pdfMs;
    QString error;
};
PreviewMemory measurePatientListPreview(const ConnectionSettings &connection, const QString &self);

} // namespace quelvara::bench
