#pragma once
// The patient's card code (pacientes.CodigoBarras): generating it once, finding a patient by it,
// the printed card, and the reading action run on the patient a card names.
#include "domain/card_code.h"
#include "reports/report_layout.h"

#include <QRandomGenerator>
#include <QString>

#include <optional>

namespace quelvara {

class TDmDados;

// What a card reader does with the patient it found: a name and an action on the patient's code
// that appends its result to the reading message.
class TAcao {
public:
    virtual ~TAcao() = default;
    virtual QString nome() const = 0;
    virtual void executa(qlonglong patient, QString &message) = 0;
};

// The action of the system: nothing but its own words.
class TAcaoNula : public TAcao {
public:
    QString nome() const override { return QStringLiteral("Acao Nula. "); }
    void executa(qlonglong, QString &message) override { message += QStringLiteral("Ação nula. "); }
};

class PatientCard {
public:
    explicit PatientCard(TDmDados &dados);

    // The patient's stored code ("" until generated).
    QString code(qlonglong patient) const;

    // Gives the patient a card code when it has none, through TblPacientes (on the patient's
    // row), and returns the code the patient holds afterwards. A code already held by another
    // patient is drawn again. Stations generating at the same moment take turns (a server lock),
    // so a patient never gets two codes and two patients never share a new one. Nothing, with
    // the reason, when the save fails.
    std::optional<QString> generate(qlonglong patient, QString *error = nullptr,
                                    QRandomGenerator &random = *QRandomGenerator::global());

    // The patient holding a code, and the name.
    struct Holder {
        qlonglong code = 0;
        QString name;
    };
    std::optional<Holder> holder(const QString &cardCode) const;

    // Makes the patient the current row of TblPacientes (within its filter); false when it is
    // not among the rows.
    bool makeCurrent(qlonglong patient);

    // How many codes were drawn again because another patient held them (for the record).
    int redraws() const { return m_redraws; }

    // The card (A4 portrait, 10 mm margins): the name and, under it, the code as Code 128 C with
    // its digits.
    static ReportLayout cardReport(const QString &name, const QString &code);

private:
    TDmDados &m_dados;
    int m_redraws = 0;
};

} // namespace quelvara
