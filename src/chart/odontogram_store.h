#pragma once
// What the dental chart reads and writes: the patient's marks (odontograma) in the order they
// were made, the patient's one chart row (odonto: radiograph flags and service notes per tooth),
// the services offered, and the patient's lines of the printed chart.
#include "chart/odontogram_chart.h"

#include <QList>
#include <QString>

namespace quelvara {

class SqlRunner;
class TableObject;
class TDmDados;

struct ChartService {
    qlonglong code = 0;
    QString name;
};

class OdontogramStore {
public:
    explicit OdontogramStore(TDmDados &dados);

    // The column of odonto holding a tooth's service notes: x1…x8 for teeth 11…18, x1_1…x8_1 for
    // 21…28, x1_2…x8_2 for 31…38, x1_3…x8_3 for 41…48; empty for any other number.
    static QString notesColumn(int tooth);
    // The radiograph flag of a tooth: A1…A8 (11…18), B1…B8 (21…28), C1…C8 (41…48), D1…D8 (31…38).
    static QString radiographColumn(int tooth);
    // Every tooth of the chart, as the "Dente" list offers them: 11…18, 21…28, 31…38, 41…48.
    static QList<int> teeth();

    // The patient's marks, oldest first (one statement, read as it streams).
    QList<ChartMark> marks(qlonglong patient, QString *error = nullptr) const;

    // Stores one click as a new odontograma row through TblOdontograma (which journals it).
    bool addMark(qlonglong patient, const ChartMark &mark, int tooth, QString *error = nullptr);

    // Filters TblOdonto to the patient and makes the patient's row current, inserting it first
    // when the patient has none. Two stations opening a new patient's chart at the same moment
    // still make one row: the check and the insert run in one transaction that holds the
    // patient's row locked.
    bool openChartRow(qlonglong patient, QString *error = nullptr);
    static bool ensureChartRow(const SqlRunner &runner, TableObject &odonto, qlonglong patient, QString *error = nullptr);

    // The services of the "Serviço" list, by name.
    QList<ChartService> services() const;

    // Name, address, telephone and referral of the patient, for the printed chart.
    struct PatientLines {
        QString nome, endereco, telefone, indicacao;
    };
    PatientLines patientLines(qlonglong patient) const;

private:
    TDmDados &m_dados;
};

} // namespace quelvara
