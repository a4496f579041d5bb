// Pictures of the program as a receptionist sees it, for docs/screenshots: the splash, the login
// window, the main window with a menu open, the users window, the log viewer, the patient window
// in its three lists (and its name search open), the plan window, the daily and the weekly agenda
// on a booked day, the agenda printing window, the commitments, the phone book, the cash book, a
// budget, the clinic's documents (prescriptions, certificates, attendance, contracts, disease
// codes, drug reference, full-record report, clinical record), the treatment sessions, the webcam
// window of a station without a camera, the report preview saving the agenda as a PDF, the
// charts window, a Yes/No
// question and the file dialog. Run by scripts/screenshots.sh on an X server of 1366×768 (Xvfb),
// against a database filled with the demonstration clinic:
//     screenshots DATABASE OUTPUT-FOLDER [PRINTOUT-FOLDER]
// With a printout folder, the agenda's reminder, week and period printouts and a phone card are
// written there as PDFs.
#include "agenda/frm_agenda_diaria.h"
#include "agenda/frm_agenda_semanal.h"
#include "agenda/frm_agenda_telefonica.h"
#include "agenda/frm_imprimir_agenda.h"
#include "agenda/frm_sessoes.h"
#include "app/windows.h"
#include "clinical/frm_prontuario.h"
#include "data/backup_log.h"
#include "data/dm_dados.h"
#include "domain/clinic_locale.h"
#include "domain/clock.h"
#include "finance/due_accounts_window.h"
#include "finance/frm_carnes.h"
#include "finance/frm_tratamentos.h"
#include "mailing/frm_graficos.h"
#include "patients/frm_convenios.h"
#include "patients/frm_pacientes.h"
#include "patients/frm_webcam.h"
#include "reports/preview_window.h"
#include "reports/report_output.h"
#include "security/secret_box.h"
#include "system/frm_log.h"
#include "system/frm_login.h"
#include "system/frm_principal.h"
#include "system/frm_splash.h"
#include "system/remembered_login.h"
#include "test_database.h"
#include "widgets/data_grid_model.h"
#include "widgets/dialog_service.h"
#include "widgets/dm_dialogos.h"
#include "widgets/lookup_box.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QEventLoop>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>

using namespace quelvara;

namespace {

void settle(int ms = 400)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// The screen's pixels inside area (a popup menu over a window is in the picture too).
bool grab(const QString &file, const QRect &area)
{
    settle();
    const bool saved =
        QGuiApplication::primaryScreen()->grabWindow(0, area.x(), area.y(), area.width(), area.height()).save(file);
    qInfo("%s %s", saved ? "wrote" : "could not write", qPrintable(file));
    return saved;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    if (argc != 3 && argc != 4) {
        qCritical("usage: screenshots DATABASE OUTPUT-FOLDER [PRINTOUT-FOLDER]");
        return 2;
    }
    installQtTranslations(app);
    applyFormats();
    const QDir out(QString::fromLocal8Bit(argv[2]));
    QDir().mkpath(out.path());
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    bool ok = true;

    {
        TFrmSplash splash;
        splash.setStatus(QStringLiteral("Abrindo as tabelas"));
        splash.show();
        ok &= grab(out.filePath(QStringLiteral("splash.png")), splash.frameGeometry());
    }

    QTemporaryDir folder;
    InstallationSettings settings = InstallationSettings::load();
    settings.installationFolder = folder.path();
    ConnectionSettings connection = test::testServer();
    connection.database = QString::fromLocal8Bit(argv[1]);
    SystemClock clock;
    QtDialogService dialogs;
    TDmDados dados(settings, dialogs, clock);
    dados.openWith(connection);
    TDmDialogos dialogos(dados, dialogs);

    SecretBox secrets(folder.filePath(QStringLiteral("secret.key")));
    RememberedLoginFile remembered(RememberedLoginFile::defaultPath(folder.path()), secrets);
    TFrmLogin login(dados, dialogs, remembered);
    login.show();
    login.userBox()->setText(QStringLiteral("admin"));
    login.passwordBox()->setText(QStringLiteral("senha"));
    ok &= grab(out.filePath(QStringLiteral("login.png")), login.frameGeometry());
    login.hide();

    dados.session().CurrentUserCode = 1;
    dados.session().CurrentUserLevel = 10;
    dados.session().CurrentUserName = QStringLiteral("Administrador");
    TFrmPrincipal principal(dados, dialogos, dialogs);
    Windows windows(dados, dialogos, dialogs, principal);
    dialogs.setParent(&principal);
    principal.setWindowTitle(QStringLiteral("Quelvara Profissional"));
    principal.setGeometry(QGuiApplication::primaryScreen()->availableGeometry());
    // A backup of last night, so that the login's word on backups is a passing notice.
    recordBackup(dados.database(), {QDateTime::currentDateTime().addSecs(-8 * 3600), folder.filePath(QStringLiteral("backup.sql")),
                                    true, {}, {}});
    // The pictures are of the windows: the due-accounts alert, started with the day, is not shown.
    QObject::connect(&principal, &TFrmPrincipal::startOfDayFinished, &principal, [&dialogos] { dialogos.TmContas.stop(); });
    principal.show();
    settle();
    dialogos.TmContas.stop();
    // "Configurações" ▸ "Usuários" open, as Alt+C and the arrows leave them.
    QMenu *settingsMenu = principal.findChild<QMenu *>(QStringLiteral("Menu Configurações"));
    QMenu *usersMenu = principal.findChild<QMenu *>(QStringLiteral("Menu Configurações/Usuários"));
    settingsMenu->popup(
        principal.menuBar()->mapToGlobal(principal.menuBar()->actionGeometry(settingsMenu->menuAction()).bottomLeft()));
    settle();
    settingsMenu->setActiveAction(usersMenu->menuAction());
    usersMenu->popup(settingsMenu->mapToGlobal(settingsMenu->actionGeometry(usersMenu->menuAction()).topRight()));
    ok &= grab(out.filePath(QStringLiteral("main-window-menu.png")), QRect(0, 0, qMin(screen.width(), 900), 420));
    usersMenu->close();
    settingsMenu->close();

    QDialog *users = windows.window(MenuEntry::CadastroDeUsuarios);
    users->show();
    users->move(screen.center() - users->rect().center());
    ok &= grab(out.filePath(QStringLiteral("users.png")), users->frameGeometry());
    users->hide();

    auto *log = static_cast<TFrmLog *>(windows.window(MenuEntry::LogDeOperacoes));
    log->show();
    log->move(screen.center() - log->rect().center());
    settle();
    static_cast<DataGridModel *>(log->grid()->model())->sort(1, Qt::DescendingOrder); // newest first
    ok &= grab(out.filePath(QStringLiteral("log-viewer.png")), log->frameGeometry());
    log->hide();

    auto *pacientes = qobject_cast<TFrmPacientes *>(windows.window(MenuEntry::PacientesAtivos));
    if (!pacientes)
        return 1;
    const std::pair<PatientList, const char *> lists[] = {{PatientList::Active, "patients-active.png"},
                                                          {PatientList::Inactive, "patients-inactive.png"},
                                                          {PatientList::Pending, "patients-pending.png"}};
    for (const auto &[list, file] : lists) {
        pacientes->setWindowTitle(QStringLiteral("Pacientes"));
        pacientes->chooseList(list);
        pacientes->show();
        pacientes->move(screen.center() - pacientes->rect().center());
        settle();
        if (list == PatientList::Active) // a patient with plans and specialists
            for (int moves = 0; moves < 5 && pacientes->planGrid()->model()->rowCount() < 2; ++moves) {
                pacientes->registry().patients().next();
                pacientes->seleciona();
            }
        ok &= grab(out.filePath(QString::fromLatin1(file)), pacientes->frameGeometry());
        if (list == PatientList::Active) {
            pacientes->activateWindow();
            pacientes->nameSearch()->setFocus();
            pacientes->nameSearch()->setText(QStringLiteral("MA"));
            pacientes->nameSearch()->openList();
            ok &= grab(out.filePath(QStringLiteral("patients-name-search.png")), pacientes->frameGeometry());
            pacientes->nameSearch()->closeList();
        }
        pacientes->hide();
    }

    QDialog *plans = windows.window(MenuEntry::TabelaConvenios);
    plans->show();
    plans->move(screen.center() - plans->rect().center());
    ok &= grab(out.filePath(QStringLiteral("plans.png")), plans->frameGeometry());
    plans->hide();

    // The agenda of the specialist with the most bookings today, on a booked row.
    if (auto busiest = dados.runner().run(QStringLiteral("SELECT Especialista FROM agenda WHERE Data = CURDATE() AND Paciente <> "
                                                         "'' GROUP BY Especialista ORDER BY COUNT(*) DESC "
                                                         "LIMIT 1"));
        busiest && busiest->next())
        dados.TblEspecialistas().locate(QStringLiteral("Codigo"), busiest->value(0));
    const QString printouts = argc == 4 ? QString::fromLocal8Bit(argv[3]) : QString();
    if (!printouts.isEmpty())
        QDir().mkpath(printouts);
    auto *diaria = static_cast<TFrmAgendaDiaria *>(windows.window(MenuEntry::AgendaDiaria));
    auto *semanal = static_cast<TFrmAgendaSemanal *>(windows.window(MenuEntry::AgendaSemanal));
    int printed = 0;
    for (AgendaWindow *agenda : std::initializer_list<AgendaWindow *>{diaria, semanal})
        agenda->setReportPresenter([&](const ReportLayout &layout) {
            if (!printouts.isEmpty())
                writePdf(layout, QDir(printouts).filePath(QStringLiteral("agenda-%1.pdf").arg(++printed)));
        });
    diaria->show();
    diaria->move(screen.center() - diaria->rect().center());
    settle();
    QTableView *day = diaria->grid();
    for (int row = 0; row < day->model()->rowCount(); ++row)
        if (!day->model()->index(row, 2).data().toString().isEmpty()) {
            day->setCurrentIndex(day->model()->index(row, 2));
            Q_EMIT day->clicked(day->currentIndex());
            break;
        }
    ok &= grab(out.filePath(QStringLiteral("agenda-diaria.png")), diaria->frameGeometry());
    diaria->printReminder();
    diaria->printWeekAgenda();
    diaria->hide();
    semanal->show();
    semanal->move(screen.center() - semanal->rect().center());
    ok &= grab(out.filePath(QStringLiteral("agenda-semanal.png")), semanal->frameGeometry());
    semanal->hide();

    // The charts window: the demonstration clinic's appointments per specialist, as bars and a line.
    {
        auto *charts = static_cast<TFrmGraficos *>(windows.window(MenuEntry::Graficos));
        charts->show();
        charts->move(screen.center() - charts->rect().center());
        settle();
        // "o filtro foi aplicado!" and "deseja adicionar o gráfico atual?" answered as a user would.
        QTimer answer;
        QObject::connect(&answer, &QTimer::timeout, &app, [] {
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                qInfo("%s", qPrintable(box->text()));
                QAbstractButton *yes = box->button(QMessageBox::Yes);
                if (QAbstractButton *answer = yes ? yes : box->buttons().value(0))
                    answer->click();
            }
        });
        answer.start(200);
        charts->visao()->setCurrentText(QStringLiteral("especialista"));
        charts->tipo()->setCurrentText(QStringLiteral("Barras"));
        charts->aplicar();
        charts->tipo()->setCurrentText(QStringLiteral("Linhas"));
        charts->adicionarGrafico();
        answer.stop();
        ok &= grab(out.filePath(QStringLiteral("mailing-graficos-demo.png")), charts->frameGeometry());
        charts->limparGraficos();
        charts->hide();
    }

    // The cash book and a budget of the demonstration clinic; the clinic's documents.
    for (const auto &[entry, file] : {std::pair{MenuEntry::Financeiro, QStringLiteral("cash-book.png")},
                                      std::pair{MenuEntry::Orcamentos, QStringLiteral("budget.png")},
                                      std::pair{MenuEntry::Tratamentos, QStringLiteral("treatments.png")},
                                      std::pair{MenuEntry::NotasPromissorias, QStringLiteral("promissory-notes.png")},
                                      std::pair{MenuEntry::Receitas, QStringLiteral("prescriptions.png")},
                                      std::pair{MenuEntry::Atestados, QStringLiteral("certificates.png")},
                                      std::pair{MenuEntry::DeclaracaoDeComparecimento, QStringLiteral("attendance.png")},
                                      std::pair{MenuEntry::Contratos, QStringLiteral("contracts.png")},
                                      std::pair{MenuEntry::TabelaCid, QStringLiteral("disease-codes.png")},
                                      std::pair{MenuEntry::Bulario, QStringLiteral("drug-reference.png")},
                                      std::pair{MenuEntry::Prontuarios, QStringLiteral("full-record-report.png")},
                                      std::pair{MenuEntry::ContasAReceber, QStringLiteral("receivables.png")},
                                      std::pair{MenuEntry::FornecedoresCadastro, QStringLiteral("suppliers.png")},
                                      std::pair{MenuEntry::FornecedoresPagamentos, QStringLiteral("supplier-bills.png")},
                                      std::pair{MenuEntry::EstoqueMateriais, QStringLiteral("materials.png")},
                                      std::pair{MenuEntry::EstoqueRetiradas, QStringLiteral("stock.png")},
                                      std::pair{MenuEntry::RelatorioFinanceiro, QStringLiteral("period-report.png")},
                                      std::pair{MenuEntry::RelatorioParcelas, QStringLiteral("instalment-report.png")}}) {
        QDialog *window = windows.window(entry);
        if (!window)
            continue;
        window->show();
        window->move(screen.center() - window->rect().center());
        settle();
        ok &= grab(out.filePath(file), window->frameGeometry());
        window->hide();
    }

    // The instalments of a treatment of the demonstration clinic that has some.
    if (auto *tratamentos = qobject_cast<finance::TFrmTratamentos *>(windows.window(MenuEntry::Tratamentos))) {
        if (auto q = dados.runner().run(QStringLiteral("SELECT Tratamento FROM parcelas ORDER BY Tratamento LIMIT 1"));
            q && q->next())
            tratamentos->carnes()->chooseTreatment(q->value(0).toLongLong());
        QDialog *carnes = tratamentos->carnes();
        carnes->show();
        carnes->move(screen.center() - carnes->rect().center());
        settle();
        ok &= grab(out.filePath(QStringLiteral("instalments.png")), carnes->frameGeometry());
        carnes->hide();
    }

    // The clinical record of the current patient, as its button in the patient window opens it.
    {
        const qlonglong patient = dados.TblPacientes().value(QStringLiteral("Codigo")).toLongLong();
        dados.TblExames().setFilter(Filter::equals(QStringLiteral("Paciente"), patient));
        TFrmProntuario record(dados, dialogs, patient, &principal);
        record.show();
        record.move(screen.center() - record.rect().center());
        settle();
        ok &= grab(out.filePath(QStringLiteral("clinical-record.png")), record.frameGeometry());
        record.hide();
        dados.TblProntuario().cancel();
        dados.TblExames().clearFilter();
    }

    // The treatment sessions of the current patient, as its button in the patient window opens
    // them (with a short series planned for the picture, taken away again).
    {
        const qlonglong patient = dados.TblPacientes().value(QStringLiteral("Codigo")).toLongLong();
        const QString series = QStringLiteral("INSERT INTO sessoes (Paciente, Sessao, Data, Finalizada) VALUES "
                                              "(%1, '1', CURDATE(), 1), (%1, '2', CURDATE() + INTERVAL 7 DAY, 0), "
                                              "(%1, '3', CURDATE() + INTERVAL 14 DAY, 0)")
                                   .arg(patient);
        if (dados.runner().run(series)) {
            TFrmSessoes sessions(dados, dialogs, &principal);
            QTimer::singleShot(0, &sessions, [&] {
                sessions.move(screen.center() - sessions.rect().center());
                sessions.grid()->setCurrentIndex(sessions.grid()->model()->index(0, 0));
                Q_EMIT sessions.grid()->clicked(sessions.grid()->currentIndex());
                ok &= grab(out.filePath(QStringLiteral("sessions.png")), sessions.frameGeometry());
                sessions.reject();
            });
            sessions.openFor(patient);
            dados.runner().run(QStringLiteral("DELETE FROM sessoes WHERE Paciente = %1").arg(patient));
        }
    }

    // The webcam window on a station without a camera, after its message.
    {
        const qlonglong patient = dados.TblPacientes().value(QStringLiteral("Codigo")).toLongLong();
        TFrmWebcam webcam(dados, dialogs, patient, &principal);
        QTimer::singleShot(300, &app, [] {
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget()))
                box->buttons().value(0)->click();
        });
        QTimer::singleShot(600, &webcam, [&] {
            webcam.move(screen.center() - webcam.rect().center());
            ok &= grab(out.filePath(QStringLiteral("webcam.png")), webcam.frameGeometry());
            webcam.reject();
        });
        webcam.exec();
    }

    // The agenda printed over this month for the specialist above, the commitments of the day and
    // the phone book on its first card (printed too).
    const auto centred = [&](QDialog *window) {
        window->show();
        window->move(screen.center() - window->rect().center());
        settle();
    };
    auto *imprimirAgenda = static_cast<TFrmImprimirAgenda *>(windows.window(MenuEntry::RelatorioAgendaDeConsultas));
    imprimirAgenda->preview = [&](const ReportDocument &document) {
        if (!printouts.isEmpty())
            writePdf(document, QDir(printouts).filePath(QStringLiteral("agenda-periodo.pdf")));
    };
    const QDate today = QDate::currentDate();
    imprimirAgenda->deBox()->setText(QDate(today.year(), today.month(), 1).toString(QStringLiteral("dd/MM/yyyy")));
    imprimirAgenda->ateBox()->setText(
        QDate(today.year(), today.month(), 1).addMonths(1).addDays(-1).toString(QStringLiteral("dd/MM/yyyy")));
    centred(imprimirAgenda);
    imprimirAgenda->selectEspecialista(dados.TblEspecialistas().value(QStringLiteral("Codigo")).toLongLong());
    ok &= grab(out.filePath(QStringLiteral("agenda-printing.png")), imprimirAgenda->frameGeometry());
    imprimirAgenda->imprimir();
    // The report preview, on the agenda of three years, being saved as a PDF.
    imprimirAgenda->preview = [&](const ReportDocument &document) {
        PreviewWindow preview(document, &principal);
        preview.show();
        preview.move(screen.center() - preview.rect().center());
        settle(300);
        // Saved as a PDF, as "Salvar PDF" does: the bar and "Cancelar" show the pages written, and
        // the picture is taken half-way.
        QTemporaryDir pdfFolder;
        const int pages = preview.document().pageCount();
        bool saved = false;
        preview.writePages([&](const OutputProgress &progress) {
            return writePdf(preview.document(), pdfFolder.filePath(QStringLiteral("agenda.pdf")), nullptr, [&](int written) {
                const bool goOn = progress(written);
                if (written == pages / 2) {
                    QCoreApplication::processEvents();
                    preview.repaint();
                    const QRect area = preview.frameGeometry();
                    saved = QGuiApplication::primaryScreen()
                                ->grabWindow(0, area.x(), area.y(), area.width(), area.height())
                                .save(out.filePath(QStringLiteral("report-preview.png")));
                }
                return goOn;
            });
        });
        qInfo("%s report-preview.png", saved ? "wrote" : "could not write");
        ok &= saved;
    };
    imprimirAgenda->deBox()->setText(QDate(today.year() - 1, 1, 1).toString(QStringLiteral("dd/MM/yyyy")));
    imprimirAgenda->ateBox()->setText(QDate(today.year() + 1, 12, 31).toString(QStringLiteral("dd/MM/yyyy")));
    imprimirAgenda->imprimir();
    imprimirAgenda->hide();
    QDialog *compromissos = windows.window(MenuEntry::Compromissos);
    centred(compromissos);
    ok &= grab(out.filePath(QStringLiteral("commitments.png")), compromissos->frameGeometry());
    compromissos->hide();
    auto *telefones = static_cast<TFrmAgendaTelefonica *>(windows.window(MenuEntry::AgendaTelefonica));
    telefones->preview = [&](const ReportLayout &layout) {
        if (!printouts.isEmpty())
            writePdf(layout, QDir(printouts).filePath(QStringLiteral("cartao-telefonico.pdf")));
    };
    dados.TblAgendaTelefonica().first();
    centred(telefones);
    ok &= grab(out.filePath(QStringLiteral("phone-book.png")), telefones->frameGeometry());
    telefones->imprimir();
    telefones->hide();

    // The due-date notice as the administrator gets it after the start of the day.
    {
        finance::DueAccountsWindow notice(&principal);
        notice.present(finance::readDueAccounts(connection, {10, false, 0}, QDate::currentDate()));
        notice.move(screen.center() - notice.rect().center());
        ok &= grab(out.filePath(QStringLiteral("due-accounts.png")), notice.frameGeometry());
    }

    QTimer::singleShot(300, &app, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box)
            return;
        ok &= grab(out.filePath(QStringLiteral("question.png")), box->frameGeometry());
        box->button(QMessageBox::No)->click();
    });
    dialogs.question(QStringLiteral("Deseja realmente sair do sistema?"), DefaultAnswer::Yes);

    QTimer::singleShot(300, &app, [&] {
        QWidget *dialog = QApplication::activeModalWidget();
        if (!dialog)
            return;
        ok &= grab(out.filePath(QStringLiteral("file-dialog.png")), dialog->frameGeometry());
        dialog->close();
    });
    dialogs.openFileName(QStringLiteral("Logotipo"), QDir::homePath(), QStringLiteral("Arquivos JPEG (*.jpg);;Bitmaps (*.bmp)"));
    return ok ? 0 : 1;
}
