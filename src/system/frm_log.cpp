/*
 * Builds the audit log viewer over TblLog: five filter boxes above an eight-column DataGridModel
 * grid, with Filtrar, Limpar and Atualizar buttons. logFilter turns the box texts into a Filter or
 * an error message. filtrar applies the Filter, restoring the previous one if the table refuses
 * it. limpar empties the boxes and clears the filter, atualizar refreshes the table, and every
 * show reloads it.
 */
#include "system/frm_log.h"

#include "data/dm_dados.h"
#include "domain/formats.h"
#include "widgets/data_grid_model.h"
#include "widgets/dialog_service.h"
#include "widgets/window_rules.h"

#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace quelvara {

namespace {
// A masked box with no digit counts as empty: a date box holding only its separators and blanks is
// blank, while one with a single digit typed is not.
bool blank(const QString &maskedText)
{
    for (const QChar c : maskedText)
        if (c.isDigit())
            return false;
    return true;
}
} // namespace

// Starts from a default Filter and adds one equals condition with && for each filled box. User and
// references are matched exactly as typed, without trimming, and an empty one adds nothing.
std::variant<Filter, QString> logFilter(const QString &user, const QString &date, const QString &time, const QString &reference1,
                                        const QString &reference2)
{
    // Every line to start with: no condition at all (a condition true for every line, such as
    // Codigo <> 0, only makes the server's work slower on millions of lines).
    Filter filter;
    if (!user.isEmpty())
        filter = filter && Filter::equals(QStringLiteral("Usuario"), user);
    // A partly or wholly typed date goes to dateFromText; an impossible day, such as the 31st of a
    // 30-day month, returns the message quoting the trimmed text.
    if (!blank(date)) {
        const QDate day = dateFromText(date);
        if (!day.isValid())
            return QStringLiteral("'%1' não é uma data válida").arg(date.trimmed());
        filter = filter && Filter::equals(QStringLiteral("Data"), day);
    }
    if (!blank(time)) {
        // The hh:mm:ss format needs every digit, so a partly typed time such as "12:3" followed by
        // blanks does not parse and gives the generic filter error.
        const QTime at = QTime::fromString(time.trimmed(), QStringLiteral("hh:mm:ss"));
        if (!at.isValid())
            return QStringLiteral("erro ao aplicar o filtro");
        filter = filter && Filter::equals(QStringLiteral("Hora"), at);
    }
    if (!reference1.isEmpty())
        filter = filter && Filter::equals(QStringLiteral("Campo1"), reference1);
    if (!reference2.isEmpty())
        filter = filter && Filter::equals(QStringLiteral("Campo2"), reference2);
    return filter;
}

TFrmLog::TFrmLog(TDmDados &dados, DialogService &dialogs, QWidget *parent)
    : QDialog(parent)
    , m_dados(dados)
    , m_dialogs(dialogs)
    , m_user(new QLineEdit(this))
    , m_date(new QLineEdit(this))
    , m_time(new QLineEdit(this))
    , m_reference1(new QLineEdit(this))
    , m_reference2(new QLineEdit(this))
    , m_grid(new QTableView(this))
{
    setObjectName(QStringLiteral("TFrmLog"));
    setWindowTitle(QStringLiteral("Consulta ao Log"));
    // Both masks require every digit to be typed, with '_' shown in unfilled positions.
    m_date->setInputMask(QStringLiteral("99/99/9999;_"));
    m_time->setInputMask(QStringLiteral("99:99:99;_"));

    auto *filters = new QGridLayout;
    const QList<QPair<QString, QLineEdit *>> boxes{{QStringLiteral("Usuário"), m_user},
                                                   {QStringLiteral("Data"), m_date},
                                                   {QStringLiteral("Hora"), m_time},
                                                   {QStringLiteral("Referência 1"), m_reference1},
                                                   {QStringLiteral("Referência 2"), m_reference2}};
    for (int i = 0; i < boxes.size(); ++i) {
        filters->addWidget(new QLabel(boxes[i].first, this), 0, i);
        filters->addWidget(boxes[i].second, 1, i);
    }
    auto *filtrarButton = new QPushButton(QStringLiteral("Filtrar"), this);
    auto *limparButton = new QPushButton(QStringLiteral("Limpar"), this);
    auto *atualizarButton = new QPushButton(QStringLiteral("Atualizar"), this);
    // The two buttons sit in row 1, right after the five boxes, in columns 5 and 6; Atualizar goes
    // in the bottom bar instead.
    filters->addWidget(filtrarButton, 1, boxes.size());
    filters->addWidget(limparButton, 1, boxes.size() + 1);

    m_model = new DataGridModel(dados.TblLog(),
                                {{QStringLiteral("Usuario"), QStringLiteral("Usuário")},
                                 {QStringLiteral("Data"), QStringLiteral("Data")},
                                 {QStringLiteral("Hora"), QStringLiteral("Hora")},
                                 {QStringLiteral("Tabela"), QStringLiteral("Módulo")},
                                 {QStringLiteral("Operacao"), QStringLiteral("Operação")},
                                 {QStringLiteral("Referencia"), QStringLiteral("Chave")},
                                 {QStringLiteral("Campo1"), QStringLiteral("Referência 1")},
                                 {QStringLiteral("Campo2"), QStringLiteral("Referência 2")}},
                                this);
    m_model->attach(m_grid);
    m_model->sortByHeader(); // the log has no fixed order: its indexed columns sort it
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->horizontalHeader()->setStretchLastSection(true);
    m_grid->verticalHeader()->hide();

    // Enter in a filter box filters; Tab goes along the filters, their buttons, then the grid.
    filtrarButton->setDefault(true);
    // With auto-default off, neither of these buttons takes Enter when it has focus, so Enter
    // stays with Filtrar.
    limparButton->setAutoDefault(false);
    atualizarButton->setAutoDefault(false);
    setReadingOrder({m_user, m_date, m_time, m_reference1, m_reference2, filtrarButton, limparButton, m_grid, atualizarButton});

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(atualizarButton);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(filters);
    layout->addWidget(m_grid, 1);
    layout->addLayout(buttons);
    resize(1240, 600); // the eight columns side by side on a 1366×768 screen

    connect(filtrarButton, &QPushButton::clicked, this, &TFrmLog::filtrar);
    connect(limparButton, &QPushButton::clicked, this, &TFrmLog::limpar);
    connect(atualizarButton, &QPushButton::clicked, this, &TFrmLog::atualizar);
}

void TFrmLog::showEvent(QShowEvent *event)
{
    // The base handler runs first, then the table is reloaded.
    QDialog::showEvent(event);
    // Read again: the lines written since the window was last open (this station's own among
    // them) are there, without reading more than a page; the grid fits its columns to them.
    m_dados.TblLog().reload();
}

void TFrmLog::filtrar()
{
    const auto filter = logFilter(m_user->text(), m_date->text(), m_time->text(), m_reference1->text(), m_reference2->text());
    // An invalid date or time shows its message under the application title, and the table's
    // filter is left unchanged.
    if (const QString *message = std::get_if<QString>(&filter)) {
        m_dialogs.error(QString::fromUtf8(ApplicationTitle), *message);
        return;
    }
    // The previous filter is kept so that a filter the table refuses can be put back, leaving the
    // grid on the last filter that worked.
    const Filter previous = m_dados.TblLog().filter();
    if (!m_dados.TblLog().setFilter(std::get<Filter>(filter))) {
        m_dados.TblLog().setFilter(previous);
        m_dialogs.message(QStringLiteral("erro ao aplicar o filtro"));
    }
}

void TFrmLog::limpar()
{
    // The boxes are emptied before the filter is cleared, so the boxes and the grid agree that
    // every line is shown.
    for (QLineEdit *box : {m_user, m_date, m_time, m_reference1, m_reference2})
        box->clear();
    m_dados.TblLog().clearFilter();
}

void TFrmLog::atualizar()
{
    // Runs refresh on the current filter; unlike showEvent, it does not call reload.
    m_dados.TblLog().refresh();
}

} // namespace quelvara
