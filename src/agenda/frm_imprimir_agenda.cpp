/*
 * Builds the "Imprimir Agenda" dialog and runs its printing. openFor stores a preset specialist
 * and dates and then runs the dialog modally; showEvent refills the specialist list from
 * SqlEspecialistas and applies the preset. imprimir turns the entries into an AgendaPrintRequest,
 * filters and orders the shared SqlAgenda listing, loads the specialist's blocked days for the
 * period and hands a paged report to preview. giveListingBack resets SqlAgenda and calls
 * afterPrint after each printing attempt and again when the window hides, so the shared listing is
 * given back whether or not a report was made.
 */
#include "agenda/frm_imprimir_agenda.h"

#include "agenda/agenda_grid.h"
#include "agenda/agenda_print.h"
#include "agenda/blocked_days.h"
#include "data/dm_dados.h"
#include "domain/formats.h"
#include "reports/data_rows.h"
#include "reports/report_preview.h"
#include "widgets/dialog_service.h"
#include "widgets/window_rules.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace quelvara {

namespace {

// Built once, on the first call, and shared by every instance; the combo follows this order, so
// the empty entry is index 0 and is what a new window starts on.
const QStringList &statusChoices()
{
    // An empty entry (any status), then the five statuses of the agenda.
    static const QStringList choices{QString(),
                                     QStringLiteral("Aguardando chegada"),
                                     QStringLiteral("Atendendo"),
                                     QStringLiteral("Atendido"),
                                     QStringLiteral("Desistente"),
                                     QStringLiteral("Faltou")};
    return choices;
}

} // namespace

TFrmImprimirAgenda::TFrmImprimirAgenda(TDmDados &dados, DialogService &dialogs, QWidget *parent)
    : QDialog(parent)
    , m_dados(dados)
    , m_dialogs(dialogs)
{
    setObjectName(QStringLiteral("TFrmImprimirAgenda"));
    setWindowTitle(QStringLiteral("Imprimir Agenda"));
    QPalette green = palette();
    green.setColor(QPalette::Window, palette::MoneyGreen);
    setPalette(green);
    setAutoFillBackground(true);
    // The default preview opens the print preview with this dialog as its parent; since preview is
    // a public member, it can be replaced before printing.
    preview = [this](const ReportDocument &document) { showPreview(document, this); };

    m_personalizada = new QRadioButton(QStringLiteral("Agenda personalizada"), this);
    m_personalizada->setObjectName(QStringLiteral("RbPersonalizada"));
    m_personalizada->setChecked(true);

    auto *periodo = new QGroupBox(QStringLiteral("Período"), this);
    // Both period boxes are made the same way; the mask takes digits in a day/month/year shape,
    // with "_" shown in the unfilled places.
    const auto dateBox = [periodo](const QString &name) {
        auto *box = new QLineEdit(periodo);
        box->setObjectName(name);
        box->setInputMask(QStringLiteral("99/99/9999;_"));
        return box;
    };
    m_de = dateBox(QStringLiteral("EdDe"));
    m_ate = dateBox(QStringLiteral("EdAte"));
    auto *periodoLayout = new QGridLayout(periodo);
    periodoLayout->addWidget(new QLabel(QStringLiteral("De"), periodo), 0, 0);
    periodoLayout->addWidget(new QLabel(QStringLiteral("Até"), periodo), 0, 1);
    periodoLayout->addWidget(m_de, 1, 0);
    periodoLayout->addWidget(m_ate, 1, 1);

    m_especialista = new QComboBox(this);
    m_especialista->setObjectName(QStringLiteral("CbEspecialistas"));
    m_especialista->setMinimumWidth(220);
    m_paciente = new QLineEdit(this);
    m_paciente->setObjectName(QStringLiteral("EdPaciente"));
    // The names are kept in capitals: what is typed becomes a capital as it is typed.
    connect(m_paciente, &QLineEdit::textEdited, this, [this](const QString &text) {
        const QString upper = text.toUpper();
        if (upper == text)
            return;
        // setText moves the cursor to the end, so the position is kept and put back. textEdited
        // fires only for the user's own edits, not for setText, so this does not call itself
        // again; the early return above also spares the cursor when the text is already in
        // capitals.
        const int cursor = m_paciente->cursorPosition();
        m_paciente->setText(upper);
        m_paciente->setCursorPosition(cursor);
    });
    m_status = new QComboBox(this);
    m_status->setObjectName(QStringLiteral("CbStatus"));
    m_status->addItems(statusChoices());
    m_imprimir = new QPushButton(QStringLiteral("Imprimir"), this);
    m_imprimir->setObjectName(QStringLiteral("BtImprimir"));
    m_imprimir->setDefault(true); // Enter in a box prints
    connect(m_imprimir, &QPushButton::clicked, this, &TFrmImprimirAgenda::imprimir);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_personalizada);
    layout->addWidget(periodo);
    layout->addWidget(new QLabel(QStringLiteral("Especialistas"), this));
    layout->addWidget(m_especialista);
    layout->addWidget(new QLabel(QStringLiteral("Paciente"), this));
    layout->addWidget(m_paciente);
    layout->addWidget(new QLabel(QStringLiteral("Status"), this));
    layout->addWidget(m_status);
    layout->addStretch();
    layout->addWidget(m_imprimir, 0, Qt::AlignRight);
    setReadingOrder({m_personalizada, m_de, m_ate, m_especialista, m_paciente, m_status, m_imprimir});
}

int TFrmImprimirAgenda::openFor(qlonglong especialista, const QDate &de, const QDate &ate)
{
    // Set only for the length of exec, so that showEvent can see it; once the dialog closes it
    // goes back to 0, and a later show without a preset keeps whatever the user had picked.
    m_preset = especialista;
    // An invalid (default) date leaves its box as it was left.
    if (de.isValid())
        m_de->setText(dateText(de));
    if (ate.isValid())
        m_ate->setText(dateText(ate));
    const int result = exec();
    m_preset = 0;
    return result;
}

void TFrmImprimirAgenda::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The list is rebuilt at each opening, so it follows the current session's restriction. A
    // preset that is not in the list (for example another specialist for a restricted user) is
    // ignored, and the earlier selection stays.
    fillSpecialists();
    if (m_preset > 0)
        selectEspecialista(m_preset);
    // The typing starts in the "De" box, whatever had the focus when the window was last closed.
    m_de->setFocus(Qt::OtherFocusReason);
}

void TFrmImprimirAgenda::hideEvent(QHideEvent *event)
{
    // The listing is given back before the base class handles the hide, so afterPrint also runs on
    // each close, even when nothing was printed.
    giveListingBack();
    QDialog::hideEvent(event);
}

void TFrmImprimirAgenda::fillSpecialists()
{
    // The health professionals; a user who sees only what is theirs prints only their own agenda.
    const qlonglong previous = m_especialista->currentIndex() < 0 ? 0 : m_especialista->currentData().toLongLong();
    m_especialista->clear();
    const Session &session = m_dados.session();
    QueryObject &specialists = m_dados.SqlEspecialistas();
    Filter condition = Filter::equals(QStringLiteral("Saude"), 1);
    if (session.CurrentUserRestricted)
        condition = condition && Filter::equals(QStringLiteral("Codigo"), session.CurrentUserCode);
    specialists.setCondition(condition);
    specialists.setOrder({QStringLiteral("Nome")});
    // If the query fails to open, the list stays empty; close runs either way.
    if (specialists.open()) {
        for (; !specialists.eof(); specialists.next())
            m_especialista->addItem(specialists.value(QStringLiteral("Nome")).toString(),
                                    specialists.value(QStringLiteral("Codigo")));
    }
    specialists.close();
    m_especialista->setCurrentIndex(m_especialista->findData(previous));
}

bool TFrmImprimirAgenda::selectEspecialista(qlonglong code)
{
    const int index = m_especialista->findData(code);
    if (index < 0)
        return false;
    m_especialista->setCurrentIndex(index);
    return true;
}

void TFrmImprimirAgenda::imprimir()
{
    // No selection (index -1) and a code of 0 or less are both refused before anything is queried.
    const qlonglong especialista = m_especialista->currentIndex() < 0 ? 0 : m_especialista->currentData().toLongLong();
    if (especialista <= 0) {
        m_dialogs.message(QStringLiteral("informe um especialista"));
        return;
    }
    // The dates go in as the raw text of the masked boxes, and the status as the combo's text,
    // which is empty for the first entry.
    const AgendaPrintRequest request{especialista, m_de->text(), m_ate->text(), m_paciente->text().trimmed(),
                                     m_status->currentText()};
    QueryObject &listing = m_dados.SqlAgenda();
    std::optional<ReportDocument> report;
    // Each step runs only if the one before it succeeded. A request that yields no condition, or a
    // failed setCondition, setOrder or open, skips the rest, and report stays empty.
    if (const auto condition = agendaPrintCondition(request);
        condition && listing.setCondition(*condition) && listing.setOrder({QStringLiteral("Data"), QStringLiteral("Hora")}) &&
        listing.open()) {
        // If the blocked days cannot be read, report also stays empty, and the same message is
        // shown as for a bad filter.
        if (const auto blocked =
                blockedDaysOf(m_dados.runner(), especialista, typedDate(request.de).date, typedDate(request.ate).date)) {
            // agendaReport reads through the raw pointer, and the same shared pointer is passed to
            // paged together with the layout built from it.
            auto rows = std::make_shared<QueryRows>(listing);
            report = ReportDocument::paged(agendaReport(ClinicData::load(m_dados.runner()), rows.get(), *blocked), rows);
        }
    }
    if (report) {
        preview(*report); // laid out from the listing while it is shown
        // This comes only after preview returns, because the report is laid out from the listing
        // while it is shown; resetting it earlier would change what the report reads.
        giveListingBack();
    } else {
        m_dialogs.message(QStringLiteral("não consegui aplicar o filtro! reveja os parâmetros"));
        giveListingBack();
    }
}

void TFrmImprimirAgenda::giveListingBack()
{
    resetAgendaListing(m_dados.SqlAgenda());
    // afterPrint is optional; an empty function is skipped.
    if (afterPrint)
        afterPrint();
}

} // namespace quelvara
