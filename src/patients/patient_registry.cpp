/*
 * Works on TblPacientes and its link tables for the patient windows. It covers list filters,
 * inserting and saving with the register and change dates, flag changes, photos, plan and
 * specialist links, plan membership numbers and postal-code lookups. Most methods act on the
 * table's current row or edit buffer, so a caller positions the row first, with locateCode or a
 * list, and every edit ends in a post or a cancel. Queries through runner read the server directly
 * without moving any table.
 */
#include "patients/patient_registry.h"

#include "data/dm_dados.h"
#include "data/schema/catalog.h"
#include "domain/clock.h"
#include "patients/patient_photo.h"
#include "security/owner_only.h"

#include <QDir>
#include <QSqlQuery>

namespace quelvara {

QString fitToColumn(const QString &table, const QString &column, const QString &text)
{
    const schema::Table *t = schema::findTable(table);
    const schema::Column *c = t ? t->column(column) : nullptr;
    const int length = c ? c->textLength() : 0;
    return length > 0 ? text.left(length) : text;
}

PatientRegistry::PatientRegistry(TDmDados &dados)
    : m_dados(dados)
{
}

TableObject &PatientRegistry::patients()
{
    return m_dados.TblPacientes();
}

bool PatientRegistry::showList(PatientList list)
{
    return patients().setFilter(patientListFilter(list, m_dados.session()));
}

bool PatientRegistry::showRegisteredOn(const QDate &day)
{
    // Read before the filter changes, because setFilter can move the current row.
    const qlonglong remembered = currentCode();
    const Filter own = ownPatientsFilter(m_dados.session());
    // The day's filter is kept only when it shows at least one patient. Otherwise the list returns
    // to the user's own patients and, if possible, to the remembered patient, and the method
    // reports false.
    if (patients().setFilter(Filter::equals(QStringLiteral("Cadastro"), day) && own) && !patients().isEmpty())
        return true;
    patients().setFilter(own);
    if (remembered > 0)
        patients().locate(Filter::equals(QStringLiteral("Codigo"), remembered));
    return false;
}

bool PatientRegistry::showAll()
{
    return patients().setFilter(ownPatientsFilter(m_dados.session()));
}

bool PatientRegistry::locateCode(qlonglong code)
{
    return patients().locate(Filter::equals(QStringLiteral("Codigo"), code));
}

qlonglong PatientRegistry::currentCode()
{
    TableObject &table = patients();
    return table.hasCurrentRow() || table.isEditing() ? table.value(QStringLiteral("Codigo")).toLongLong() : 0;
}

bool PatientRegistry::insertPatient()
{
    TableObject &table = patients();
    if (!table.insert())
        return false;
    // New patients start active and not pending, so they belong to the Active list once saved.
    table.setValue(QStringLiteral("Ativo"), 1);
    table.setValue(QStringLiteral("Pendente"), 0);
    return true;
}

std::optional<qlonglong> PatientRegistry::namesake(const QString &name, qlonglong exceptCode)
{
    if (name.trimmed().isEmpty())
        return std::nullopt;
    // An exact Nome match; the row of exceptCode itself never counts as a namesake.
    auto q = m_dados.runner().run(QStringLiteral("SELECT `Codigo` FROM `pacientes` WHERE `Nome` = ? AND `Codigo` <> ? LIMIT 1"),
                                  {name, exceptCode});
    if (q && q->next())
        return q->value(0).toLongLong();
    return std::nullopt;
}

bool PatientRegistry::save()
{
    TableObject &table = patients();
    if (!table.isEditing())
        return false;
    const QDate today = m_dados.clock().today();
    // Cadastro and Usuario are set only on insert and Alterado only on later saves, so the
    // register date never changes after the first post.
    if (table.state() == TableObject::State::Insert) {
        table.setValue(QStringLiteral("Cadastro"), today);
        table.setValue(QStringLiteral("Usuario"),
                       fitToColumn(QStringLiteral("pacientes"), QStringLiteral("Usuario"), m_dados.session().CurrentUserName));
    } else {
        table.setValue(QStringLiteral("Alterado"), today);
    }
    return table.post();
}

bool PatientRegistry::setFlags(const QList<std::pair<QString, QVariant>> &values)
{
    TableObject &table = patients();
    if (!table.hasCurrentRow() && !table.isEditing())
        return false;
    // Remembers whether the caller already had an edit open, which decides how a failed post is
    // undone.
    const bool wasEditing = table.isEditing();
    if (!table.edit())
        return false;
    // The old values are kept so that a failed post can restore them.
    QList<std::pair<QString, QVariant>> before;
    for (const auto &[field, value] : values) {
        before.append({field, table.value(field)});
        table.setValue(field, value);
    }
    if (table.post())
        return true;
    // If this call opened the edit, cancel drops it. If the caller's edit was open, only these
    // fields are put back, and the caller's other changes stay in the buffer.
    if (!wasEditing) {
        table.cancel();
    } else {
        for (const auto &[field, value] : std::as_const(before))
            table.setValue(field, value);
    }
    return false;
}

bool PatientRegistry::transfer(bool toActive)
{
    // Pendente is cleared as well, so a transferred patient leaves the pending list.
    return setFlags({{QStringLiteral("Ativo"), toActive ? 1 : 0}, {QStringLiteral("Pendente"), 0}});
}

bool PatientRegistry::setPending(bool pending)
{
    return setFlags({{QStringLiteral("Pendente"), pending ? 1 : 0}});
}

bool PatientRegistry::associatePhoto(const QString &chosenFile)
{
    const qlonglong code = currentCode();
    if (code <= 0 || chosenFile.isEmpty())
        return false;
    TableObject &settings = m_dados.TblConfiguracoes();
    settings.refresh(); // the folder as set now, also by another station
    const QString folder = settings.text(QStringLiteral("Caminho_Foto"));
    const QString installation = m_dados.settings().installationFolder;
    // The installation folder holds the temp.jpg work file, so it is created with owner-only
    // rights first.
    makeOwnerOnlyFolder(installation);
    const auto stored =
        storePatientPhoto(chosenFile, QDir(installation).absoluteFilePath(QStringLiteral("temp.jpg")), folder, code);
    // The path is written only after the photo file is stored; a failed post leaves Caminho_Foto
    // as it was.
    return stored && setFlags({{QStringLiteral("Caminho_Foto"), *stored}});
}

std::optional<QDate> PatientRegistry::nextAppointment(const QString &name)
{
    if (name.isEmpty())
        return std::nullopt;
    // Matches the appointment by the patient's name, not the code: the earliest date from today
    // on, with the hour breaking ties.
    auto q = m_dados.runner().run(
        QStringLiteral("SELECT `Data` FROM `agenda` WHERE `Paciente` = ? AND `Data` >= ? ORDER BY `Data`, `Hora` LIMIT 1"),
        {name, m_dados.clock().today()});
    // A NULL or invalid date counts as no appointment.
    if (q && q->next() && q->value(0).toDate().isValid())
        return q->value(0).toDate();
    return std::nullopt;
}

bool PatientRegistry::addLink(TableObject &links, const QString &column, qlonglong patient, qlonglong code)
{
    if (patient <= 0 || code <= 0)
        return false;
    if (!links.append())
        return false;
    links.setValue(QStringLiteral("Paciente"), patient);
    links.setValue(column, code);
    if (links.post())
        return true;
    // Cancel so the link table does not stay in insert mode after a failed post.
    links.cancel();
    return false;
}

bool PatientRegistry::addPlan(qlonglong patient, qlonglong plan)
{
    return addLink(m_dados.TblPacConv(), QStringLiteral("Convenio"), patient, plan);
}

bool PatientRegistry::addSpecialist(qlonglong patient, qlonglong specialist)
{
    return addLink(m_dados.TblPacEsp(), QStringLiteral("Especialista"), patient, specialist);
}

bool PatientRegistry::removeLink(TableObject &links, qlonglong patient, qlonglong link)
{
    if (patient <= 0 || link <= 0)
        return false;
    // Any open edit is dropped, and the filter is cleared so the link can be found outside the
    // current view.
    links.cancel();
    if (!links.filter().isAll())
        links.clearFilter();
    // Both Codigo and Paciente must match, so a link code belonging to another patient removes
    // nothing.
    if (!links.locate(Filter::equals(QStringLiteral("Codigo"), link) && Filter::equals(QStringLiteral("Paciente"), patient)))
        return false;
    return links.remove();
}

bool PatientRegistry::removePlan(qlonglong patient, qlonglong link)
{
    return removeLink(m_dados.TblPacConv(), patient, link);
}

bool PatientRegistry::removeSpecialist(qlonglong patient, qlonglong link)
{
    return removeLink(m_dados.TblPacEsp(), patient, link);
}

std::optional<QString> PatientRegistry::editMembership(qlonglong link)
{
    TableObject &links = m_dados.TblPacConv();
    links.cancel();
    if (!links.filter().isAll())
        links.clearFilter();
    // On success TblPacConv is left in edit mode; storeMembership or cancelMembership must follow.
    if (link <= 0 || !links.locate(Filter::equals(QStringLiteral("Codigo"), link)) || !links.edit())
        return std::nullopt;
    return links.text(QStringLiteral("Matricula"));
}

bool PatientRegistry::storeMembership(const QString &number)
{
    TableObject &links = m_dados.TblPacConv();
    if (!links.isEditing())
        return false;
    // Cut to the Matricula column's length before the post.
    links.setValue(QStringLiteral("Matricula"), fitToColumn(QStringLiteral("pac_conv"), QStringLiteral("Matricula"), number));
    if (links.post())
        return true;
    links.cancel();
    return false;
}

void PatientRegistry::cancelMembership()
{
    m_dados.TblPacConv().cancel();
}

QList<Choice> planChoices(const SqlRunner &sql)
{
    QList<Choice> out;
    auto q = sql.run(QStringLiteral("SELECT `Codigo`, `Nome` FROM `convenios` ORDER BY `Nome`, `Codigo`"));
    // Every plan, ordered by name and then code, with no filter.
    while (q && q->next())
        out.append({q->value(0).toLongLong(), q->value(1).toString()});
    return out;
}

QList<Choice> PatientRegistry::plans()
{
    return planChoices(m_dados.runner());
}

QList<Choice> PatientRegistry::specialists()
{
    QList<Choice> out;
    TableObject &table = m_dados.TblEspecialistas();
    // Returns nothing rather than move the row away from an open edit.
    if (table.isEditing())
        return out;
    // Walks every row of the table's current view and then goes back to the first row; the row
    // that was current before is not restored.
    for (table.first(); !table.eof() && table.hasCurrentRow(); table.next())
        out.append({table.key(), table.text(QStringLiteral("Nome"))});
    table.first();
    return out;
}

PostalAddress PatientRegistry::lookUpPostalCode(const QString &cep)
{
    PostalAddress address;
    const SqlRunner &sql = m_dados.runner();
    auto street = sql.run(
        QStringLiteral("SELECT `descricao`, `codigobairro`, `codigocidade` FROM `tbllogradouros` WHERE `cep` = ? LIMIT 1"),
        {cep});
    // An unknown CEP, or a failed query, gives an empty address.
    if (!street || !street->next())
        return address;
    const auto fit = [](const QString &column, const QVariant &value) {
        return fitToColumn(QStringLiteral("pacientes"), column, value.toString());
    };
    address.street = fit(QStringLiteral("Endereco"), street->value(0));
    // The district and the city are looked up separately; a missing one leaves only its own fields
    // empty.
    const QVariant districtCode = street->value(1);
    const QVariant cityCode = street->value(2);
    if (auto district =
            sql.run(QStringLiteral("SELECT `descricao` FROM `tblbairros` WHERE `codigo` = ? LIMIT 1"), {districtCode});
        district && district->next())
        address.district = fit(QStringLiteral("Bairro"), district->value(0));
    if (auto city = sql.run(QStringLiteral("SELECT `descricao`, `uf` FROM `tblcidades` WHERE `codigo` = ? LIMIT 1"), {cityCode});
        city && city->next()) {
        address.city = fit(QStringLiteral("Cidade"), city->value(0));
        address.state = fit(QStringLiteral("Uf"), city->value(1));
    }
    return address;
}

} // namespace quelvara
