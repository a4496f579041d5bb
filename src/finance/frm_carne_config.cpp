/*
 * Two dialogs. TFrmCfgCarnes edits the rich-text "Carne" field of the first row of TblCarneCfg:
 * showEvent re-reads the table and loads that field into the editor, and salvar writes the editor
 * back as RTF, editing that row or appending one when the table is empty. TFrmRelCarnes collects a
 * due-date range and a payment state, checks the dates, gets the totals from Instalments, filters
 * TblParcelas with the same query, and previews a paged report that reads the filtered table. Its
 * hideEvent removes the filter, so other users of TblParcelas see every row again.
 */
#include "finance/frm_carne_config.h"

#include "data/dm_dados.h"
#include "domain/formats.h"
#include "finance/instalments.h"
#include "finance/lookups.h"
#include "finance/window_support.h"
#include "reports/data_rows.h"
#include "reports/report.h"
#include "reports/rich_text.h"
#include "widgets/dialog_service.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTextEdit>
#include <QVBoxLayout>

namespace quelvara::finance {

TFrmCfgCarnes::TFrmCfgCarnes(TDmDados &dados, DialogService &dialogs, QWidget *parent)
    : QDialog(parent)
    , m_dados(dados)
    , m_dialogs(dialogs)
{
    setObjectName(QStringLiteral("TFrmCfgCarnes"));
    setWindowTitle(QStringLiteral("Instruções de Pagamento - Carnê"));
    m_editor = new QTextEdit(this);
    m_editor->setObjectName(QStringLiteral("EdCarne"));
    m_editor->setAcceptRichText(true);
    auto *save = new QPushButton(QStringLiteral("Salvar"), this);
    save->setObjectName(QStringLiteral("BtSalvar"));
    connect(save, &QPushButton::clicked, this, &TFrmCfgCarnes::salvar);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(save);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_editor, 1);
    layout->addLayout(buttons);
    resize(560, 360);
}

void TFrmCfgCarnes::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    TableObject &config = m_dados.TblCarneCfg();
    // The table is re-read before first(), so the editor shows the text as it is stored now, not
    // as it was last read.
    config.refresh();
    config.first();
    // With no row, an empty QVariant goes to richtext::load instead of a field value.
    richtext::load(config.hasCurrentRow() ? config.value(QStringLiteral("Carne")) : QVariant(), *m_editor->document());
}

void TFrmCfgCarnes::salvar()
{
    TableObject &config = m_dados.TblCarneCfg();
    // An edit still open from an earlier attempt is dropped first, so edit() or append() starts
    // from a clean state.
    if (config.isEditing())
        config.cancel();
    config.first();
    // The first text saved into the empty table creates its row.
    const bool ready = config.hasCurrentRow() ? config.edit() : config.append();
    // Each step runs only if the one before it succeeded: a failed edit/append, setValue or post
    // skips the notice and falls through to the failure path.
    if (ready && config.setValue(QStringLiteral("Carne"), richtext::toRtf(*m_editor->document())) && config.post()) {
        m_dialogs.notice(QStringLiteral("Registro Salvo"));
        return;
    }
    tellFailure(config, m_dialogs); // other failures are ignored
    // The half-made edit or appended row is discarded, so the table does not stay in edit state
    // and the next save starts over.
    config.cancel();
}

TFrmRelCarnes::TFrmRelCarnes(TDmDados &dados, DialogService &dialogs, QWidget *parent)
    : QDialog(parent)
    , m_dados(dados)
    , m_dialogs(dialogs)
{
    setObjectName(QStringLiteral("TFrmRelCarnes"));
    setWindowTitle(QStringLiteral("Relatório Parcelas"));
    // Both date boxes accept digits only, in two-digit, two-digit and four-digit groups separated
    // by slashes.
    const auto dateBox = [this](const QString &name) {
        auto *box = new QLineEdit(this);
        box->setObjectName(name);
        box->setInputMask(QStringLiteral("99/99/9999"));
        box->setMaximumWidth(110);
        return box;
    };
    m_from = dateBox(QStringLiteral("EdVencimentoDe"));
    m_to = dateBox(QStringLiteral("EdVencimentoAte"));
    auto *state = new QGroupBox(this);
    m_all = new QRadioButton(QStringLiteral("Todos"), state);
    m_all->setObjectName(QStringLiteral("RbTodos"));
    m_paid = new QRadioButton(QStringLiteral("Pago"), state);
    m_paid->setObjectName(QStringLiteral("RbPago"));
    m_open = new QRadioButton(QStringLiteral("Não Pago"), state);
    m_open->setObjectName(QStringLiteral("RbNaoPago"));
    m_all->setChecked(true);
    auto *stateLayout = new QHBoxLayout(state);
    stateLayout->addWidget(m_all);
    stateLayout->addWidget(m_paid);
    stateLayout->addWidget(m_open);
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Vencimento de"), m_from);
    form->addRow(QStringLiteral("Vencimento até"), m_to);
    form->addRow(state);
    auto *generate = new QPushButton(QStringLiteral("Gerar Relatório"), this);
    generate->setObjectName(QStringLiteral("BtGerarRelatorio"));
    connect(generate, &QPushButton::clicked, this, &TFrmRelCarnes::gerarRelatorio);
    auto *clear = new QPushButton(QStringLiteral("Limpar"), this);
    clear->setObjectName(QStringLiteral("BtLimpar"));
    connect(clear, &QPushButton::clicked, this, &TFrmRelCarnes::limpar);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(generate);
    buttons->addWidget(clear);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    noButtonOnEnter(this);
}

void TFrmRelCarnes::setQuery(const QString &from, const QString &to, State state)
{
    m_from->setText(from);
    m_to->setText(to);
    (state == State::Todos ? m_all : state == State::Pago ? m_paid : m_open)->setChecked(true);
}

void TFrmRelCarnes::gerarRelatorio()
{
    // When either box holds a bad date, the message is shown and nothing is queried or filtered.
    if (const auto message = invalidDateMessage({m_from, m_to})) {
        m_dialogs.message(*message);
        return;
    }
    InstalmentReportQuery query;
    query.from = dateFromText(m_from->text());
    query.to = dateFromText(m_to->text());
    if (m_paid->isChecked())
        query.paid = true;
    else if (m_open->isChecked())
        query.paid = false;
    TableObject &instalments = m_dados.TblParcelas();
    Instalments rules(m_dados);
    const auto totals = rules.totals(query);
    // The totals are computed before the table is filtered. If either step fails, the method
    // returns without a message.
    if (!totals || !instalments.setFilter(instalmentReportFilter(query)))
        return;
    // The rows are built once from the filtered table. They reach the report both as a raw
    // pointer, for instalmentReport, and as the shared pointer, for ReportDocument::paged.
    auto rows = std::make_shared<TableRows>(instalments);
    m_outputs.preview(ReportDocument::paged(instalmentReport(clinicData(m_dados), rows.get(), *totals), rows), this);
}

void TFrmRelCarnes::limpar()
{
    m_from->clear();
    m_to->clear();
    m_all->setChecked(true);
}

void TFrmRelCarnes::hideEvent(QHideEvent *event)
{
    // The filter is cleared before the base handler runs, so TblParcelas leaves this dialog
    // unfiltered.
    m_dados.TblParcelas().clearFilter();
    QDialog::hideEvent(event);
}

} // namespace quelvara::finance
