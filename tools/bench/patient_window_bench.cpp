/*
 * Builds the timed operations of the patients window. One shared context owns the dialogs module
 * and the window, and every operation drives that same window. A sample name prefix, patient code
 * and specialist are read from the database once, before any operation runs. Each operation pairs
 * a lambda that resets the window and session with a measured step. The step records SQL
 * statements only while the window's own work runs.
 */
#include "patient_window_bench.h"

#include "data/dm_dados.h"
#include "patients/frm_pacientes.h"
#include "widgets/dm_dialogos.h"
#include "widgets/lookup_box.h"
#include "widgets/record_toolbar.h"

#include <QPushButton>
#include <QSqlQuery>

#include <memory>

namespace quelvara::bench {

namespace {

// Returns the first column of the first row, or an invalid QVariant when the query fails or has no
// rows, so the callers' toString() gives an empty string and toInt() gives 0.
QVariant firstValue(TDmDados &dados, const QString &sql)
{
    auto q = dados.runner().run(sql);
    return q && q->next() ? q->value(0) : QVariant();
}

// The window and what it needs, alive as long as the operations that use it.
struct PatientWindowContext {
    PatientWindowContext(TDmDados &dados, DialogService &dialogs)
        : dialogos(dados, dialogs)
        , window(dados, dialogos, dialogs)
    {
    }
    // Members are built in declaration order, so dialogos exists before window's constructor
    // receives it.
    TDmDialogos dialogos;
    TFrmPacientes window;
};

} // namespace

QList<Operation> patientWindowOperations(TDmDados &dados, DialogService &dialogs, const QString &size, int repetitions)
{
    // The shared_ptr keeps the window alive after this function returns, but only the opening
    // operation's step captures it. The other operations hold the raw pointer, which stays valid
    // only while a copy of that step lives.
    auto context = std::make_shared<PatientWindowContext>(dados, dialogs);
    TFrmPacientes *window = &context->window;
    // A null record installs a default-constructed Observer; step passes null to stop recording.
    const auto recordOn = [&dados](const std::function<void(const QString &, const QVariantList &)> *record) {
        dados.runner().setObserver(record ? *record : SqlRunner::Observer());
    };
    // A patient half way through the active list, and a specialist with many patients.
    const QString prefix =
        firstValue(dados,
                   QStringLiteral("SELECT Nome FROM pacientes WHERE Ativo = 1 AND Codigo >= (SELECT MAX(Codigo) DIV 2 FROM "
                                  "pacientes) ORDER BY Codigo LIMIT 1"))
            .toString()
            .left(5);
    // MySQL DIV is integer division: with a largest Codigo of 900 this picks the first active,
    // non-pending patient from Codigo 300 onward. It is empty when no patient qualifies.
    const QString code =
        firstValue(dados, QStringLiteral("SELECT Codigo FROM pacientes WHERE Ativo = 1 AND (Pendente = 0 OR Pendente IS NULL) "
                                         "AND Codigo >= (SELECT MAX(Codigo) DIV 3 FROM pacientes) ORDER BY Codigo LIMIT 1"))
            .toString();
    // This is the specialist with the most rows in pac_esp, or 0 when the table is empty.
    const qint32 specialist =
        firstValue(dados, QStringLiteral("SELECT Especialista FROM pac_esp GROUP BY Especialista ORDER BY COUNT(*) DESC LIMIT 1"))
            .toInt();
    // Hides the window, clears the restricted flag that the last operation leaves set, shows the
    // active list and moves to its first patient, so every search starts from the same place.
    const auto activeList = [window, &dados] {
        window->hide();
        dados.session().CurrentUserRestricted = false;
        window->registry().showList(PatientList::Active);
        window->registry().patients().first();
    };
    // The window's own work around each step, and the statements it sends.
    const auto step = [recordOn](const std::function<void()> &work) {
        // The observer is set just before work and cleared just after it, so statements from the
        // reset lambda are never recorded.
        return [recordOn, work](const std::function<void(const QString &, const QVariantList &)> *record) {
            recordOn(record);
            work();
            recordOn(nullptr);
        };
    };

    QList<Operation> operations;
    // Clears the table filter that earlier operations may have left, so the window opens on the
    // unfiltered table.
    operations.append({QStringLiteral("pacientes: abrir a janela na lista ativos"), size,
                       [window, &dados] {
                           window->hide();
                           dados.session().CurrentUserRestricted = false;
                           dados.TblPacientes().clearFilter();
                           window->setWindowTitle(QStringLiteral("pacientes ativos"));
                       },
                       step([window, context] { window->show(); }), false, repetitions});
    operations.append({QStringLiteral("pacientes: trocar de lista (inativos, pendentes, ativos)"), size, activeList,
                       step([window] {
                           // seleciona runs after each switch, so each list's current patient is
                           // loaded before the next switch.
                           for (PatientList list : {PatientList::Inactive, PatientList::Pending, PatientList::Active}) {
                               window->registry().showList(list);
                               window->seleciona();
                           }
                       }),
                       false, repetitions});
    operations.append({QStringLiteral("pacientes: pesquisa pelo início do nome (5 letras)"), size, activeList,
                       step([window, prefix] {
                           // as typed: each letter narrows the drop-down on the server
                           for (int letters = 1; letters <= prefix.size(); ++letters) {
                               // A prefix of "Abcde" sets "A", "Ab" and so on up to "Abcde",
                               // opening the list five times. An empty prefix runs no iteration.
                               window->nameSearch()->setText(prefix.left(letters));
                               window->nameSearch()->openList();
                           }
                       }),
                       false, repetitions});
    // This searches with an empty code when no patient matched the query above.
    operations.append({QStringLiteral("pacientes: pesquisa por código"), size, activeList,
                       step([window, code] { window->searchCode(code); }), false, repetitions});
    // Clicking the toolbar button follows the same path as a user's click rather than moving the
    // table directly.
    operations.append({QStringLiteral("pacientes: ir ao último da lista"), size, activeList,
                       step([window] { window->navigator()->button(RecordToolbar::Last)->click(); }), false, repetitions});
    // The session stays restricted after this operation; activeList and the opening operation
    // reset the flag before the next run.
    operations.append({QStringLiteral("pacientes: lista ativos de um usuário restrito"), size,
                       [window, &dados, specialist] {
                           window->hide();
                           dados.TblPacientes().clearFilter();
                           dados.session().CurrentUserRestricted = true;
                           dados.session().CurrentUserCode = specialist;
                       },
                       step([window] {
                           window->registry().showList(PatientList::Active);
                           window->seleciona();
                       }),
                       false, repetitions});
    return operations;
}

} // namespace quelvara::bench
