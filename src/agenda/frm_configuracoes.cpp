/*
 * Builds the settings dialog with three tabs. The first holds the return-visit window, bound to
 * TblConfig. The second lists a specialist's blocked days for a month from SqlBloqueioAgenda and
 * lets the user add or remove them through BlockedDays. The third holds the patients' photo
 * folder, kept in TblConfiguracoes. Showing the dialog puts the config row into edit, reloads the
 * specialists and sets month and year to today's before listing; hiding it posts the config row
 * and closes the listing. m_opening stops the combo and year signals from listing while showEvent
 * fills them, so listar runs once at its end.
 */
#include "agenda/frm_configuracoes.h"

#include "agenda/blocked_days.h"
#include "data/dm_dados.h"
#include "domain/clock.h"
#include "widgets/data_grid_model.h"
#include "widgets/dialog_service.h"
#include "widgets/field_binding.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace quelvara {

namespace {

// The names are in calendar order with index 0 for January, which is why currentIndex() + 1 is
// used as the month number below.
const QStringList &monthNames()
{
    static const QStringList names{QStringLiteral("Janeiro"), QStringLiteral("Fevereiro"), QStringLiteral("Março"),
                                   QStringLiteral("Abril"),   QStringLiteral("Maio"),      QStringLiteral("Junho"),
                                   QStringLiteral("Julho"),   QStringLiteral("Agosto"),    QStringLiteral("Setembro"),
                                   QStringLiteral("Outubro"), QStringLiteral("Novembro"),  QStringLiteral("Dezembro")};
    return names;
}

} // namespace

TFrmConfiguracoes::TFrmConfiguracoes(TDmDados &dados, DialogService &dialogs, QWidget *parent)
    : QDialog(parent)
    , m_dados(dados)
    , m_dialogs(dialogs)
    , m_config(new FieldBinding(dados.TblConfig(), this))
    , m_tabs(new QTabWidget(this))
{
    setObjectName(QStringLiteral("TFrmConfiguracoes"));
    setWindowTitle(QStringLiteral("Configurações - Agenda de Consultas"));

    // "Agenda" ---------------------------------------------------------------------------------
    auto *agenda = new QWidget(m_tabs);
    m_retorno = new QLineEdit(agenda);
    m_retorno->setObjectName(QStringLiteral("EdRetorno"));
    // The return window accepts from 0 to 99999 days.
    m_retorno->setValidator(new QIntValidator(0, 99999, m_retorno));
    m_retorno->setMaximumWidth(60);
    m_config->bind(m_retorno, QStringLiteral("Retorno"));
    auto *agendaLine = new QHBoxLayout;
    agendaLine->addWidget(new QLabel(QStringLiteral("Considerar a consulta como retorno antes dos"), agenda));
    agendaLine->addWidget(m_retorno);
    agendaLine->addWidget(new QLabel(QStringLiteral("dias."), agenda));
    agendaLine->addStretch();
    auto *agendaLayout = new QVBoxLayout(agenda);
    agendaLayout->addLayout(agendaLine);
    agendaLayout->addStretch();
    m_tabs->addTab(agenda, QStringLiteral("Agenda"));

    // "Bloquear dias na agenda" ----------------------------------------------------------------
    auto *blocking = new QWidget(m_tabs);
    m_specialist = new QComboBox(blocking);
    m_specialist->setObjectName(QStringLiteral("CbEspecialista"));
    m_specialist->setMinimumWidth(260);
    m_month = new QComboBox(blocking);
    m_month->setObjectName(QStringLiteral("CbMes"));
    m_month->addItems(monthNames());
    m_year = new QLineEdit(blocking);
    m_year->setObjectName(QStringLiteral("EdAno"));
    m_year->setMaximumWidth(70);
    auto *choice = new QGridLayout;
    choice->addWidget(new QLabel(QStringLiteral("Especialista"), blocking), 0, 0);
    choice->addWidget(new QLabel(QStringLiteral("Mês"), blocking), 0, 1);
    choice->addWidget(new QLabel(QStringLiteral("Ano"), blocking), 0, 2);
    choice->addWidget(m_specialist, 1, 0);
    choice->addWidget(m_month, 1, 1);
    choice->addWidget(m_year, 1, 2);
    choice->setColumnStretch(3, 1);

    auto *group = new QGroupBox(QStringLiteral("Dias bloqueados do Especialista"), blocking);
    m_selection = new QLabel(group);
    m_selection->setObjectName(QStringLiteral("LbFiltro"));
    m_grid = new QTableView(group);
    m_grid->setObjectName(QStringLiteral("GrdDias"));
    // The grid shows only the Data column of the blocked-days query and is read-only.
    m_model = new DataGridModel(dados.SqlBloqueioAgenda(), {{QStringLiteral("Data"), QStringLiteral("Data")}}, this);
    m_model->attach(m_grid);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->horizontalHeader()->setStretchLastSection(true);
    m_grid->verticalHeader()->hide();
    m_days = new QLineEdit(group);
    m_days->setObjectName(QStringLiteral("EdDias"));
    m_days->setToolTip(QStringLiteral("Dias: Separados por \";\" Ex: 1;2;15"));
    m_days->setPlaceholderText(QStringLiteral("Dias: Separados por \";\" Ex: 1;2;15"));
    m_add = new QPushButton(QStringLiteral("Adicionar ao Mês"), group);
    m_add->setObjectName(QStringLiteral("BtAdicionar"));
    m_remove = new QPushButton(QStringLiteral("Remover"), group);
    m_remove->setObjectName(QStringLiteral("BtRemover"));
    m_validation = new QLabel(QStringLiteral("Validação"), group);
    m_validation->setObjectName(QStringLiteral("LbValidacao"));
    m_validation->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_validation->setStyleSheet(QStringLiteral("color: #b00000;"));
    auto *side = new QVBoxLayout;
    side->addWidget(m_days);
    side->addWidget(m_add);
    side->addWidget(m_remove);
    side->addStretch();
    auto *lists = new QHBoxLayout;
    lists->addWidget(m_grid, 1);
    lists->addLayout(side, 1);
    auto *groupLayout = new QVBoxLayout(group);
    groupLayout->addWidget(m_selection);
    groupLayout->addLayout(lists, 1);
    groupLayout->addWidget(m_validation);
    auto *blockingLayout = new QVBoxLayout(blocking);
    blockingLayout->addLayout(choice);
    blockingLayout->addWidget(group, 1);
    m_tabs->addTab(blocking, QStringLiteral("Bloquear dias na agenda"));

    // "Diretório das Fotos" --------------------------------------------------------------------
    auto *photos = new QWidget(m_tabs);
    m_folder = new QLineEdit(photos);
    m_folder->setObjectName(QStringLiteral("EdCaminhoFoto"));
    m_folderButton = new QToolButton(photos);
    m_folderButton->setObjectName(QStringLiteral("BtCaminhoFoto"));
    m_folderButton->setText(QStringLiteral("..."));
    auto *folderLine = new QHBoxLayout;
    folderLine->addWidget(m_folder, 1);
    folderLine->addWidget(m_folderButton);
    auto *photosLayout = new QVBoxLayout(photos);
    photosLayout->addWidget(new QLabel(QStringLiteral("Pasta na qual as fotos os pacientes serão salvas"), photos));
    photosLayout->addLayout(folderLine);
    photosLayout->addStretch();
    m_tabs->addTab(photos, QStringLiteral("Diretório das Fotos"));

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_tabs);
    resize(640, 420);

    // Every change to specialist, month or year lists again, except while showEvent is setting
    // them.
    const auto selectionChanged = [this] {
        if (!m_opening)
            listar();
    };
    connect(m_specialist, &QComboBox::currentIndexChanged, this, selectionChanged);
    connect(m_month, &QComboBox::currentIndexChanged, this, selectionChanged);
    // textChanged fires on each keystroke, so a partly typed year also goes through listar.
    // Whether it is accepted is decided by checkBlockSelection, and any message it returns appears
    // in the validation label.
    connect(m_year, &QLineEdit::textChanged, this, selectionChanged);
    connect(m_add, &QPushButton::clicked, this, &TFrmConfiguracoes::adicionar);
    connect(m_remove, &QPushButton::clicked, this, &TFrmConfiguracoes::remover);
    connect(m_folderButton, &QToolButton::clicked, this, &TFrmConfiguracoes::escolherPasta);
    // A folder typed by hand is saved when the box is left (or Enter is pressed).
    connect(m_folder, &QLineEdit::editingFinished, this, [this] {
        // The folder is saved only when it differs from the stored one. After escolherPasta has
        // saved a folder, leaving the box later does not save it a second time.
        if (m_folder->text() != m_dados.TblConfiguracoes().text(QStringLiteral("Caminho_Foto")))
            saveFolder(m_folder->text());
    });
}

void TFrmConfiguracoes::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    m_opening = true;
    TableObject &config = m_dados.TblConfig();
    // The row is refreshed before edit, so the edit starts from the stored values;
    // m_config->refresh then shows them.
    config.refresh();
    config.edit();
    m_config->refresh();
    m_validation->clear();
    // The listing starts afresh: no rows of an earlier choice under an empty caption.
    m_listed.reset();
    m_dados.SqlBloqueioAgenda().close();
    m_selection->clear();
    // fillSpecialists tries to reselect the specialist chosen before the refill.
    fillSpecialists();
    const QDate today = m_dados.clock().today();
    // Month and year are set to today's. While m_opening is true these changes do not list; the
    // single listar below does.
    m_month->setCurrentIndex(today.month() - 1);
    m_year->setText(QString::number(today.year()));
    TableObject &settings = m_dados.TblConfiguracoes();
    settings.refresh();
    m_folder->setText(settings.text(QStringLiteral("Caminho_Foto")));
    m_opening = false;
    listar();
}

void TFrmConfiguracoes::hideEvent(QHideEvent *event)
{
    // The return window is saved on closing; a failure is let go (and the row given back).
    TableObject &config = m_dados.TblConfig();
    if (!config.post())
        config.cancel();
    m_dados.SqlBloqueioAgenda().close();
    QDialog::hideEvent(event);
}

void TFrmConfiguracoes::fillSpecialists()
{
    // The previous code is kept for reselecting after the refill. If that specialist is no longer
    // listed, findData returns -1 and no specialist is chosen.
    const qlonglong previous = chosenSpecialist();
    m_specialist->clear();
    QueryObject &specialists = m_dados.SqlEspecialistas();
    // Only rows with Saude = 1 are offered, ordered by name.
    specialists.setCondition(Filter::equals(QStringLiteral("Saude"), 1));
    specialists.setOrder({QStringLiteral("Nome")});
    // A failed open or an empty result leaves the combo empty. The query is closed in every case.
    if (specialists.open() && specialists.first()) {
        while (!specialists.eof()) {
            m_specialist->addItem(specialists.value(QStringLiteral("Nome")).toString(),
                                  specialists.value(QStringLiteral("Codigo")));
            specialists.next();
        }
    }
    specialists.close();
    m_specialist->setCurrentIndex(m_specialist->findData(previous));
}

// An unknown code leaves the current choice and returns false.
bool TFrmConfiguracoes::selectSpecialist(qlonglong code)
{
    const int index = m_specialist->findData(code);
    if (index < 0)
        return false;
    m_specialist->setCurrentIndex(index);
    return true;
}

qlonglong TFrmConfiguracoes::chosenSpecialist() const
{
    // Returns 0 when no specialist is chosen.
    return m_specialist->currentIndex() < 0 ? 0 : m_specialist->currentData().toLongLong();
}

bool TFrmConfiguracoes::selectionFails()
{
    // checkBlockSelection returns a message only when the selection is invalid. The message stays
    // in the label, and only listar clears it again.
    if (const auto message = checkBlockSelection(m_year->text(), m_month->currentIndex() + 1, chosenSpecialist())) {
        m_validation->setText(*message);
        return true;
    }
    return false;
}

void TFrmConfiguracoes::listar()
{
    if (selectionFails())
        return;
    m_validation->clear();
    const int month = m_month->currentIndex() + 1;
    // The condition is stored in m_listed so that remover can reopen exactly this listing after a
    // deletion.
    m_listed = blockedDaysOfMonth(chosenSpecialist(), m_year->text().toInt(), month);
    reopenListing();
    m_selection->setText(blockSelectionCaption(month, m_year->text(), m_specialist->currentText()));
}

void TFrmConfiguracoes::reopenListing()
{
    // With no stored condition, for example right after showEvent reset it, the listing stays
    // closed.
    if (!m_listed)
        return;
    QueryObject &listing = m_dados.SqlBloqueioAgenda();
    listing.setCondition(*m_listed);
    listing.setOrder({QStringLiteral("Data")});
    if (listing.open())
        listing.first();
}

void TFrmConfiguracoes::adicionar()
{
    if (selectionFails())
        return;
    const int year = m_year->text().toInt();
    const int month = m_month->currentIndex() + 1;
    // The days text is checked against the month's length, for example 29 for February 2024. The
    // result holds either a message, shown in the label, or the list of day numbers.
    const auto days = readBlockDays(m_days->text(), QDate(year, month, 1).daysInMonth());
    if (const QString *message = std::get_if<QString>(&days)) {
        m_validation->setText(*message);
        return;
    }
    QList<QDate> dates;
    for (int day : std::get<QList<int>>(days))
        dates << QDate(year, month, day);
    QString error;
    // On failure the error is shown under the application title, and the days box is kept so the
    // user can correct it.
    if (!BlockedDays(m_dados).block(chosenSpecialist(), dates, &error)) {
        m_dialogs.error(QString::fromUtf8(ApplicationTitle), error);
        return;
    }
    // The box is cleared only after the block succeeds, and listar then shows the new days.
    m_days->clear();
    listar();
}

void TFrmConfiguracoes::remover()
{
    QueryObject &listing = m_dados.SqlBloqueioAgenda();
    // Nothing is done when the listing is closed or has no current row.
    if (!listing.isOpen() || listing.currentIndex() < 0)
        return; // nothing selected
    // The code is read before the question, from the row selected when Remover was clicked.
    const qlonglong code = listing.value(QStringLiteral("Codigo")).toLongLong();
    if (!m_dialogs.question(QStringLiteral("deseja excluir o dia selecionado?"), DefaultAnswer::No))
        return;
    QString error;
    if (!BlockedDays(m_dados).unblock(code, &error)) {
        m_dialogs.error(QString::fromUtf8(ApplicationTitle), error);
        return;
    }
    // Reopens the stored condition; the selection is not validated again.
    reopenListing();
}

void TFrmConfiguracoes::escolherPasta()
{
    // An empty result means the folder dialog was cancelled.
    const QString chosen = m_dialogs.folder(QStringLiteral("Pasta das fotos"), m_folder->text());
    if (chosen.isEmpty())
        return;
    m_folder->setText(chosen);
    saveFolder(chosen);
}

void TFrmConfiguracoes::saveFolder(const QString &folder)
{
    TableObject &settings = m_dados.TblConfiguracoes();
    // The steps short-circuit, so a failed edit, setValue or post cancels the row and shows one
    // message.
    if (settings.edit() && settings.setValue(QStringLiteral("Caminho_Foto"), folder) && settings.post())
        return;
    settings.cancel();
    m_dialogs.message(QStringLiteral("erro ao salvar"));
}

} // namespace quelvara
