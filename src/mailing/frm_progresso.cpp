/*
 * The progress window of a sending run. The sending code drives it with reset() at the start, then
 * showProgress() and addLine() as messages go out. "Cancelar" emits cancelRequested() only after
 * the user confirms. The window stops nothing itself; whoever listens to the signal must end the
 * run.
 */
#include "mailing/frm_progresso.h"

#include "mailing/window_colours.h"
#include "widgets/dialog_service.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace quelvara {

TFrmProgresso::TFrmProgresso(DialogService &dialogs, QWidget *parent)
    : QDialog(parent)
    , m_dialogs(dialogs)
    , m_bar(new QProgressBar(this))
    , m_counter(new QLabel(QStringLiteral("0/0"), this))
    , m_log(new QListWidget(this))
    , m_cancel(new QPushButton(QStringLiteral("Cancelar"), this))
{
    setObjectName(QStringLiteral("TFrmProgresso"));
    setWindowTitle(QStringLiteral("Progresso do envio"));
    mailing::paintBackground(this, mailing::MoneyGreen);
    m_bar->setObjectName(QStringLiteral("PbProgresso"));
    m_bar->setOrientation(Qt::Vertical);
    m_bar->setRange(0, 100);
    m_bar->setValue(0);
    m_counter->setObjectName(QStringLiteral("LbContador"));
    // Reserves room for six digits on both sides of the slash, so the label keeps its width as the
    // numbers grow.
    m_counter->setMinimumWidth(m_counter->fontMetrics().horizontalAdvance(QStringLiteral("000000/000000")));
    m_log->setObjectName(QStringLiteral("LbLog"));
    m_cancel->setObjectName(QStringLiteral("BtCancelar"));
    // Not auto-default, so Enter in the dialog never presses "Cancelar".
    m_cancel->setAutoDefault(false);
    connect(m_cancel, &QPushButton::clicked, this, &TFrmProgresso::cancelar);

    auto *left = new QVBoxLayout;
    left->addWidget(m_bar, 1, Qt::AlignHCenter);
    left->addWidget(m_counter, 0, Qt::AlignHCenter);
    auto *right = new QVBoxLayout;
    right->addWidget(m_log, 1);
    right->addWidget(m_cancel, 0, Qt::AlignRight);
    auto *layout = new QHBoxLayout(this);
    layout->addLayout(left);
    layout->addLayout(right, 1);
    resize(560, 320);
}

QStringList TFrmProgresso::lines() const
{
    QStringList out;
    // Items are read in list order, the oldest line first.
    for (int i = 0; i < m_log->count(); ++i)
        out << m_log->item(i)->text();
    return out;
}

void TFrmProgresso::reset()
{
    m_log->clear();
    m_bar->setValue(0);
    m_counter->setText(QStringLiteral("0/0"));
}

void TFrmProgresso::showProgress(int counter, int total, int percent)
{
    // The percent is shown as given, not worked out from counter and total: showProgress(3, 12,
    // 25) shows "3/12" with a quarter-full bar.
    m_bar->setValue(percent);
    m_counter->setText(QStringLiteral("%1/%2").arg(counter).arg(total));
}

void TFrmProgresso::addLine(const QString &text, const QString &detail)
{
    // Creating the item with m_log as its list appends it at the end.
    auto *item = new QListWidgetItem(text, m_log);
    if (!detail.isEmpty())
        item->setToolTip(detail);
    m_log->scrollToItem(item);
}

void TFrmProgresso::cancelar()
{
    // The question defaults to Yes; answering No leaves the run going with no signal.
    if (m_dialogs.question(QStringLiteral("confirma o cancelamento do envio?"), DefaultAnswer::Yes))
        Q_EMIT cancelRequested();
}

} // namespace quelvara
