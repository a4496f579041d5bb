/*
 * Reads, finds and generates the card codes in pacientes.CodigoBarras, and lays out the printed
 * card. generate moves TblPacientes to the patient, then takes a named server lock around the
 * whole check-and-write. Under the lock it rereads the stored code and, only when that is empty,
 * draws codes until holder finds none and writes the result through the table. The lock is
 * released when the ServerLock leaves scope, after the post or the cancel.
 */
#include "patients/patient_card.h"

#include "data/dm_dados.h"
#include "patients/current_patient.h"
#include "reports/report.h"

namespace quelvara {

namespace {

constexpr auto CardLock = "quelvara.pacientes.codigobarras";

// A server lock held while it lives (GET_LOCK / RELEASE_LOCK on the connection).
class ServerLock {
public:
    ServerLock(const SqlRunner &runner, QString *error)
        : m_runner(runner)
    {
        // The lock is held only when the server answers 1; a 0 (the 20-second wait ran out) or a
        // NULL leaves it unheld.
        auto q = runner.run(QStringLiteral("SELECT GET_LOCK(?, 20)"), {QString::fromLatin1(CardLock)}, error);
        m_held = q && q->next() && q->value(0).toInt() == 1;
        // The busy message is written only when the query itself ran; a failed query leaves error
        // as run left it.
        if (!m_held && q && error)
            *error = QStringLiteral("outra estação está gerando um código de barras; tente novamente.");
    }
    ~ServerLock()
    {
        // Only a lock actually acquired is released, and without an error pointer, since a
        // destructor has nowhere to report.
        if (m_held)
            m_runner.run(QStringLiteral("SELECT RELEASE_LOCK(?)"), {QString::fromLatin1(CardLock)});
    }
    bool held() const { return m_held; }

private:
    const SqlRunner &m_runner;
    bool m_held = false;
};

} // namespace

PatientCard::PatientCard(TDmDados &dados)
    : m_dados(dados)
{
}

QString PatientCard::code(qlonglong patient) const
{
    auto q = m_dados.runner().run(QStringLiteral("SELECT `CodigoBarras` FROM `pacientes` WHERE `Codigo` = ?"), {patient});
    // Empty both for a patient without a code and for a missing row or failed query.
    return q && q->next() ? q->value(0).toString().trimmed() : QString();
}

std::optional<PatientCard::Holder> PatientCard::holder(const QString &cardCode) const
{
    // Without this, an empty code would match every patient that has no code yet.
    if (cardCode.isEmpty())
        return std::nullopt;
    // If several patients share a code, the lowest Codigo is the one reported.
    auto q = m_dados.runner().run(
        QStringLiteral("SELECT `Codigo`, `Nome` FROM `pacientes` WHERE `CodigoBarras` = ? ORDER BY `Codigo` LIMIT 1"),
        {cardCode});
    if (!q || !q->next())
        return std::nullopt;
    return Holder{q->value(0).toLongLong(), q->value(1).toString()};
}

bool PatientCard::makeCurrent(qlonglong patient)
{
    return makePatientCurrent(m_dados.TblPacientes(), patient);
}

std::optional<QString> PatientCard::generate(qlonglong patient, QString *error, QRandomGenerator &random)
{
    if (!makeCurrent(patient)) {
        if (error)
            *error = QStringLiteral("paciente não encontrado.");
        return std::nullopt;
    }
    TableObject &patients = m_dados.TblPacientes();
    // Taken after makeCurrent, and it lives until return, so the reread, the draws and the post
    // all happen while it is held.
    const ServerLock lock(m_dados.runner(), error);
    if (!lock.held())
        return std::nullopt;
    // Another station may have given the patient a code since this one read the row.
    if (const QString held = code(patient); !held.isEmpty()) {
        // The buffer is refreshed only when it differs and no edit is open, so an edit in progress
        // is never thrown away.
        if (!patients.isEditing() && patients.value(QStringLiteral("CodigoBarras")).toString() != held)
            patients.refresh();
        return held;
    }
    TCodigoBarras card(TCodigoBarras::CardPrefixLength, TCodigoBarras::CardBodyLength);
    card.generate(random);
    // At most 1000 redraws; after that, the last code drawn is written whatever holder reports.
    for (int tries = 0; holder(card.fullCode()) && tries < 1000; ++tries) {
        ++m_redraws;
        card.generate(random);
    }
    // Any failing step cancels, so the row keeps its old value and the table leaves edit mode.
    if (!patients.edit() || !patients.setValue(QStringLiteral("CodigoBarras"), card.fullCode()) || !patients.post()) {
        if (error)
            *error = patients.lastError();
        patients.cancel();
        return std::nullopt;
    }
    return card.fullCode();
}

ReportLayout PatientCard::cardReport(const QString &name, const QString &code)
{
    Report report(PageSetup::a4Portrait(), QStringLiteral("Código de Barras do paciente"));
    Band &detail = report.setDetail(Band(BandKind::Detail, 26.2, QStringLiteral("cartao")));
    detail.addText(QPointF(2.1, 4.2), name, TextStyle::verdana(8));
    // Bars 50 report pixels high, one pixel per module (96 per inch), digits under the bars.
    constexpr double ReportPixel = 25.4 / 96.0;
    BarcodeElement &barcode =
        detail.addBarcode(QRectF(2.1, 10.6, 100.0, 26.2 - 10.6), literal(code), BarcodeSymbology::Code128C, true);
    barcode.moduleWidthMm = ReportPixel;
    return report.layout();
}

} // namespace quelvara
