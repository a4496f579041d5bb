/*
 * Builds the day-planner dialog: a calendar on the left, and on the right an editable grid over
 * TblCompromissos with two check boxes bound to its current row. Selecting a date runs montaDia,
 * which has Commitments build the logged-in user's lines for that day and then refreshes the
 * bindings. An event filter on the grid turns F10 and F11 into inserirLinha and excluirLinha. A
 * before-save hook registered on the shared table completes or drops new lines, and the destructor
 * disables it. Showing the dialog moves the calendar to today, and hiding it cancels a row that
 * cannot return to browse mode.
 */
#include "agenda/frm_compromissos.h"

#include "agenda/agenda_grid.h"
#include "agenda/commitments.h"
#include "data/dm_dados.h"
#include "domain/clock.h"
#include "domain/formats.h"
#include "widgets/access_control.h"
#include "widgets/data_grid_model.h"
#include "widgets/dialog_service.h"
#include "widgets/field_binding.h"
#include "widgets/masked_cell_delegate.h"
#include "widgets/window_rules.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QVBoxLayout>

namespace quelvara {

namespace {

const QColor GridYellow(0xFF, 0xFF, 0xD5);

// The text column takes at most what the column holds.
class CommitmentTextDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Only a QLineEdit editor gets the 255-character limit; an editor of any other type is
    // returned unchanged.
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QWidget *editor = QStyledItemDelegate::createEditor(parent, option, index);
        if (auto *edit = qobject_cast<QLineEdit *>(editor))
            edit->setMaxLength(255);
        return editor;
    }
};

} // namespace

TFrmCompromissos::TFrmCompromissos(TDmDados &dados, DialogService &dialogs, QWidget *parent)
    : QDialog(parent)
    , m_dados(dados)
    , m_dialogs(dialogs)
{
    setObjectName(QStringLiteral("TFrmCompromissos"));
    setWindowTitle(QStringLiteral("Compromissos"));
    QPalette sky = palette();
    sky.setColor(QPalette::Window, palette::SkyBlue);
    setPalette(sky);
    setAutoFillBackground(true);

    // At the left, the calendar on a white panel, and the keys of the grid.
    auto *panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("PnCalendario"));
    QPalette white = panel->palette();
    white.setColor(QPalette::Window, Qt::white);
    panel->setPalette(white);
    panel->setAutoFillBackground(true);
    m_calendar = new QCalendarWidget(panel);
    m_calendar->setObjectName(QStringLiteral("MonthCalendar1"));
    m_calendar->setVerticalHeaderFormat(QCalendarWidget::ISOWeekNumbers);
    m_calendar->setGridVisible(true);
    auto *panelLayout = new QVBoxLayout(panel);
    panelLayout->addWidget(m_calendar);
    panelLayout->addStretch();
    auto *left = new QVBoxLayout;
    left->addWidget(panel);
    for (const char *hint : {"F10 - Inserir novo compromisso em horário concorrente", "F11 - Excluir compromisso/horário"}) {
        auto *label = new QLabel(QString::fromUtf8(hint), this);
        label->setWordWrap(true);
        left->addWidget(label);
    }
    left->addStretch();

    // At the right, the day's lines and the current line's check boxes.
    TableObject &compromissos = dados.TblCompromissos();
    m_grid = new QTableView(this);
    m_grid->setObjectName(QStringLiteral("DBGrid1"));
    // The Hora column shows the stored time through timeText, and Compromisso shows the text as
    // stored.
    m_model = new DataGridModel(
        compromissos,
        {{QStringLiteral("Hora"), QStringLiteral("Hora"), [](const QVariant &v) { return timeText(v.toTime()); }, true},
         {QStringLiteral("Compromisso"), QStringLiteral("Compromisso"), {}, true}},
        this);
    m_model->attach(m_grid);
    // Column 0 is edited with the time mask and column 1 with the 255-character delegate above.
    m_grid->setItemDelegateForColumn(0, new MaskedCellDelegate(MaskedCellDelegate::Kind::Time, m_grid));
    m_grid->setItemDelegateForColumn(1, new CommitmentTextDelegate(m_grid));
    m_grid->horizontalHeader()->hide(); // no title row
    m_grid->horizontalHeader()->setStretchLastSection(true);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    // AnyKeyPressed lets typing start an edit. F10, F11 and Ctrl+Delete never reach the grid,
    // because the filter installed below takes them first.
    m_grid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                            QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);
    m_grid->setMinimumWidth(500);
    QPalette yellow = m_grid->palette();
    yellow.setColor(QPalette::Base, GridYellow);
    m_grid->setPalette(yellow);
    m_grid->verticalHeader()->setStyleSheet(
        QStringLiteral("QHeaderView::section { background-color: %1; }").arg(palette::MoneyGreen.name()));
    m_grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // The rows have a fixed height of the font height plus 6 pixels; a 16-pixel font gives
    // 22-pixel rows.
    m_grid->verticalHeader()->setDefaultSectionSize(m_grid->fontMetrics().height() + 6);
    m_grid->installEventFilter(this);

    m_binding = new FieldBinding(compromissos, this);
    auto *dados_ = new QGroupBox(QStringLiteral("Dados"), this);
    m_alerta = new QCheckBox(QStringLiteral("Alerta"), dados_);
    m_alerta->setObjectName(QStringLiteral("CkAlerta"));
    m_finalizado = new QCheckBox(QStringLiteral("Finalizado"), dados_);
    m_finalizado->setObjectName(QStringLiteral("CkFinalizado"));
    m_binding->bind(m_alerta, QStringLiteral("Lembrete"));
    m_binding->bind(m_finalizado, QStringLiteral("Finalizado"));
    auto *checks = new QHBoxLayout(dados_);
    checks->addWidget(m_alerta);
    checks->addWidget(m_finalizado);
    checks->addStretch();
    auto *right = new QVBoxLayout;
    right->addWidget(m_grid, 1);
    right->addWidget(dados_);

    auto *layout = new QHBoxLayout(this);
    layout->addLayout(left);
    layout->addLayout(right, 1);
    setReadingOrder({m_calendar, m_grid, m_alerta, m_finalizado});
    resize(792, 566);

    // showEvent relies on this connection: changing the selected date is what builds the day.
    connect(m_calendar, &QCalendarWidget::selectionChanged, this, &TFrmCompromissos::montaDia);

    // A new line takes the shown day and the user; its check boxes start unticked (what the user
    // ticked before saving it is kept). A line left without a time and a text is not written.
    m_newLineHook = compromissos.addBeforeSave([this](TableObject &table) {
        // The hook acts only on inserts made while the dialog is visible; other saves on the
        // shared table pass untouched. Every path returns true.
        if (table.state() != TableObject::State::Insert || !isVisible())
            return true;
        // A line with neither a time nor a text, such as one opened with F10 and left blank, is
        // cancelled instead of saved.
        if (table.value(QStringLiteral("Hora")).isNull() && table.value(QStringLiteral("Compromisso")).toString().isEmpty()) {
            table.cancel();
            return true;
        }
        // The date is read from the calendar at save time, not from m_shownDay.
        table.setValue(QStringLiteral("Data"), m_calendar->selectedDate());
        table.setValue(QStringLiteral("Usuario"), m_dados.session().CurrentUserCode);
        // Only null flags become 0, so a box the user ticked before saving keeps its value.
        for (const QString &flag : {QStringLiteral("Finalizado"), QStringLiteral("Lembrete")})
            if (table.value(flag).isNull())
                table.setValue(flag, 0);
        return true;
    });
}

// The hook captures this, so it is disabled here because the table outlives the dialog and must
// not call into a destroyed window.
TFrmCompromissos::~TFrmCompromissos()
{
    m_dados.TblCompromissos().setHookEnabled(m_newLineHook, false);
}

void TFrmCompromissos::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    const QDate today = m_dados.clock().today();
    // setSelectedDate emits selectionChanged only when the date actually changes, so when today is
    // already selected montaDia is called directly to rebuild the day.
    if (m_calendar->selectedDate() != today)
        m_calendar->setSelectedDate(today); // builds the day
    else
        montaDia();
    // Focus goes to the grid so that F10 and F11 reach the event filter at once.
    m_grid->setFocus(Qt::OtherFocusReason);
}

void TFrmCompromissos::hideEvent(QHideEvent *event)
{
    TableObject &compromissos = m_dados.TblCompromissos();
    // The failure is cleared first, so tellFailure reports only what checkBrowseMode just hit, and
    // then the row is cancelled.
    compromissos.clearFailure();
    if (!compromissos.checkBrowseMode()) {
        tellFailure();
        compromissos.cancel();
    }
    QDialog::hideEvent(event);
}

void TFrmCompromissos::montaDia()
{
    // A user who may not use the planner gets no day written in his name: the window's guard
    // closes it and says why.
    if (!permissao(m_dados, QString::fromUtf8(Module)))
        return;
    TableObject &compromissos = m_dados.TblCompromissos();
    compromissos.clearFailure();
    const QDate day = m_calendar->selectedDate();
    // When the build fails, a failure that concerns the user goes through tellFailure, and any
    // other failure gets the generic message. m_shownDay and the bindings then stay on the
    // previous day.
    if (!Commitments(m_dados).montacalendario(m_dados.session().CurrentUserCode, day)) {
        if (compromissos.failureConcernsUser())
            tellFailure();
        else
            m_dialogs.message(QStringLiteral("erro ao montar a agenda"));
        return;
    }
    m_shownDay = day;
    m_binding->refresh();
}

void TFrmCompromissos::inserirLinha()
{
    TableObject &compromissos = m_dados.TblCompromissos();
    compromissos.clearFailure();
    // If insert fails, the failure is told and the grid is left as it was.
    if (!compromissos.insert()) {
        tellFailure();
        return;
    }
    // The new row's index is taken at column 0, so editing starts on Hora.
    const QModelIndex hora = m_model->index(compromissos.currentIndex(), 0);
    m_grid->setCurrentIndex(hora);
    m_grid->edit(hora);
}

void TFrmCompromissos::excluirLinha()
{
    TableObject &compromissos = m_dados.TblCompromissos();
    // With no current row, no question is asked. The question defaults to No.
    if (!compromissos.hasCurrentRow() || !m_dialogs.question(QStringLiteral("posso excluir este compromisso/horário ?"), DefaultAnswer::No))
        return;
    compromissos.clearFailure();
    if (!compromissos.remove())
        tellFailure();
}

void TFrmCompromissos::tellFailure()
{
    TableObject &compromissos = m_dados.TblCompromissos();
    // A failure that does not concern the user is neither shown nor cleared. One that does is
    // read, cleared and then shown, so it is reported only once.
    if (!compromissos.failureConcernsUser())
        return;
    const QString message = compromissos.lastError();
    compromissos.clearFailure();
    m_dialogs.message(message);
}

bool TFrmCompromissos::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_grid && (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease)) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // Ctrl+Delete is swallowed on both press and release.
        if (key->key() == Qt::Key_Delete && key->modifiers().testFlag(Qt::ControlModifier))
            return true; // the grid deletes no line by itself
        // Non-repeated F10 and F11 presses and releases are both consumed, and the action runs
        // only on the release, so one stroke runs it once.
        if ((key->key() == Qt::Key_F10 || key->key() == Qt::Key_F11) && !key->isAutoRepeat()) {
            if (event->type() == QEvent::KeyRelease) {
                if (key->key() == Qt::Key_F10)
                    inserirLinha();
                else
                    excluirLinha();
            }
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace quelvara
