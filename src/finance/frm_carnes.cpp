/*
 * A dialog that works on one treatment at a time. m_treatment, set by chooseTreatment, filters
 * TblParcelas through showInstalments. The grid shows that table through a DataGridModel, and the
 * "Pago" label follows the table's current row. "Gerar" builds a monthly series from the inputs
 * with gerarParcelas and writes it through Instalments. Payments, from the button or from a
 * scanned barcode, all go through pay, which re-checks, asks, asks for a cash register and then
 * calls Instalments::pay. Printing narrows the filter by due date to collect the coupons. Most
 * actions end in showInstalments, which restores the treatment filter, and hideEvent clears it.
 */
#include "finance/frm_carnes.h"

#include "data/dm_dados.h"
#include "domain/clock.h"
#include "domain/formats.h"
#include "domain/instalment_series.h"
#include "finance/amounts.h"
#include "finance/frm_selecao_caixa.h"
#include "finance/lookups.h"
#include "finance/window_support.h"
#include "widgets/currency_edit.h"
#include "widgets/data_grid_model.h"
#include "widgets/dialog_service.h"

#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>
#include <cmath>

namespace quelvara::finance {

namespace {

QPushButton *button(QWidget *parent, const QString &caption, const QString &name)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(name);
    return b;
}

// The masked date box used by the booklet range, the same shape as the report dialog's date boxes.
QLineEdit *dateBox(QWidget *parent, const QString &name)
{
    auto *box = new QLineEdit(parent);
    box->setObjectName(name);
    box->setInputMask(QStringLiteral("99/99/9999"));
    box->setMaximumWidth(110);
    return box;
}

} // namespace

// By default, the register choice opens chooseCashRegister with this window as parent.
// registerChoice() lets it be replaced, and an empty function counts as no register chosen.
TFrmCarnes::TFrmCarnes(TDmDados &dados, DialogService &dialogs, QWidget *parent)
    : QDialog(parent)
    , m_dados(dados)
    , m_dialogs(dialogs)
    , m_instalments(dados)
    , m_registerChoice([this] { return chooseCashRegister(m_dados, this); })
{
    setObjectName(QStringLiteral("TFrmCarnes"));
    setWindowTitle(QStringLiteral("Parcelamento / Carnês"));

    // "Tratamento Código": the code typed (a clinic has too many treatments for one list).
    auto *treatment = new QGroupBox(QStringLiteral("Tratamento Código"), this);
    m_treatmentCode = new QLineEdit(treatment);
    m_treatmentCode->setObjectName(QStringLiteral("EdTratamento"));
    m_treatmentCode->setValidator(new QIntValidator(0, 2147483647, m_treatmentCode));
    m_treatmentCode->setMaximumWidth(100);
    connect(m_treatmentCode, &QLineEdit::editingFinished, this, [this] {
        // Empty text converts to 0, so clearing the box chooses no treatment.
        const qlonglong typed = m_treatmentCode->text().toLongLong();
        // Only a different code reloads. chooseTreatment resets both value boxes, so leaving the
        // box unchanged must not throw away what was typed.
        if (typed != m_treatment)
            chooseTreatment(typed);
    });
    m_treatmentPatient = new QLabel(treatment);
    m_treatmentPatient->setObjectName(QStringLiteral("LbPaciente"));
    auto *treatmentLayout = new QHBoxLayout(treatment);
    treatmentLayout->addWidget(m_treatmentCode);
    treatmentLayout->addWidget(m_treatmentPatient, 1);

    // "Gerar Parcelas".
    auto *series = new QGroupBox(QStringLiteral("Gerar Parcelas"), this);
    m_value = new CurrencyEdit(series, 2);
    m_value->setObjectName(QStringLiteral("EdValor"));
    m_count = new CurrencyEdit(series, 0);
    m_count->setObjectName(QStringLiteral("EdNumParcelas"));
    m_instalmentValue = new CurrencyEdit(series, 2);
    m_instalmentValue->setObjectName(QStringLiteral("EdValorParcelas"));
    m_dueDay = new CurrencyEdit(series, 0);
    m_dueDay->setObjectName(QStringLiteral("EdDiaVenc"));
    m_start = new QLineEdit(series);
    m_start->setObjectName(QStringLiteral("EdInicio"));
    m_start->setInputMask(QStringLiteral("99/9999"));
    m_start->setMaximumWidth(90);
    // Only the count and due-day boxes recompute the instalment value. Editing "Valor" alone
    // changes nothing until one of them is edited again.
    connect(m_count, &QLineEdit::editingFinished, this, &TFrmCarnes::calculaParcela);
    connect(m_dueDay, &QLineEdit::editingFinished, this, &TFrmCarnes::calculaParcela);
    QPushButton *generate = button(series, QStringLiteral("Gerar"), QStringLiteral("BtGerar"));
    connect(generate, &QPushButton::clicked, this, &TFrmCarnes::gerar);
    auto *seriesLayout = new QGridLayout(series);
    const QList<std::pair<QString, QWidget *>> seriesBoxes{{QStringLiteral("Valor"), m_value},
                                                           {QStringLiteral("Nº Parcelas"), m_count},
                                                           {QStringLiteral("Valor das Parcelas"), m_instalmentValue},
                                                           {QStringLiteral("Dia venc."), m_dueDay},
                                                           {QStringLiteral("Início em (mês/ano)"), m_start}};
    for (int i = 0; i < seriesBoxes.size(); ++i) {
        seriesLayout->addWidget(new QLabel(seriesBoxes[i].first, series), 0, i);
        seriesLayout->addWidget(seriesBoxes[i].second, 1, i);
    }
    // "Gerar" sits in the input row, in the column after the last box (column 5).
    seriesLayout->addWidget(generate, 1, int(seriesBoxes.size()));

    // "Parcelas".
    auto *list = new QGroupBox(QStringLiteral("Parcelas"), this);
    m_grid = new QTableView(list);
    m_grid->setObjectName(QStringLiteral("GrParcelas"));
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->verticalHeader()->hide();
    // A null amount shows as an empty cell, not as zero.
    const auto amount = [](const QVariant &v) { return v.isNull() ? QString() : currencyText(Money::fromDouble(v.toDouble())); };
    auto *model = new DataGridModel(dados.TblParcelas(),
                                    {{QStringLiteral("Vencimento"), QStringLiteral("Vencimento")},
                                     {QStringLiteral("Valor"), QStringLiteral("Valor"), amount},
                                     {QStringLiteral("Parcela"), QStringLiteral("Parcela")}},
                                    this);
    // The columns are fitted to the instalments each time new ones are shown (by the grid model):
    // fitting them again at every move would measure every instalment read, also while the window
    // is closed and the instalment report goes through the same table.
    model->attach(m_grid);
    m_grid->horizontalHeader()->setStretchLastSection(true);
    // The label is refreshed on row moves and on resets, because a reset can replace the current
    // row without a move.
    connect(&dados.TblParcelas(), &TableObject::currentChanged, this, [this] { refreshPaidLabel(); });
    connect(&dados.TblParcelas(), &TableObject::rowsReset, this, [this] { refreshPaidLabel(); });
    m_paid = new QLabel(QStringLiteral("Não"), list);
    m_paid->setObjectName(QStringLiteral("LbPago"));
    QPushButton *remove = button(list, QStringLiteral("Excluir"), QStringLiteral("BtExcluir"));
    connect(remove, &QPushButton::clicked, this, &TFrmCarnes::excluir);
    QPushButton *pay = button(list, QStringLiteral("Pago"), QStringLiteral("BtPago"));
    connect(pay, &QPushButton::clicked, this, &TFrmCarnes::pago);
    auto *listButtons = new QHBoxLayout;
    listButtons->addWidget(new QLabel(QStringLiteral("Pago:"), list));
    listButtons->addWidget(m_paid);
    listButtons->addStretch();
    listButtons->addWidget(remove);
    listButtons->addWidget(pay);
    auto *listLayout = new QVBoxLayout(list);
    listLayout->addWidget(m_grid, 1);
    listLayout->addLayout(listButtons);

    // "Imprimir Carnês".
    auto *booklet = new QGroupBox(QStringLiteral("Imprimir Carnês"), this);
    m_from = dateBox(booklet, QStringLiteral("EdDe"));
    m_to = dateBox(booklet, QStringLiteral("EdAte"));
    QPushButton *print = button(booklet, QStringLiteral("Imprimir Carnê"), QStringLiteral("BtImprimirCarne"));
    connect(print, &QPushButton::clicked, this, &TFrmCarnes::imprimirCarne);
    auto *bookletLayout = new QHBoxLayout(booklet);
    bookletLayout->addWidget(new QLabel(QStringLiteral("De"), booklet));
    bookletLayout->addWidget(m_from);
    bookletLayout->addWidget(new QLabel(QStringLiteral("Até"), booklet));
    bookletLayout->addWidget(m_to);
    bookletLayout->addWidget(print);
    bookletLayout->addStretch();

    const QString linkText = QStringLiteral("Realizar pagamento via código de barras (p/ qualquer carnê/tratamento)");
    // The href is only there to make the text a link. The click is handled by linkActivated, not
    // by opening a URL.
    auto *link = new QLabel(QStringLiteral("<a href=\"#\">%1</a>").arg(linkText), this);
    link->setObjectName(QStringLiteral("LbCodigoDeBarras"));
    link->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    connect(link, &QLabel::linkActivated, this, &TFrmCarnes::mostrarCodigoDeBarras);

    m_barcodeGroup = new QGroupBox(QStringLiteral("Pagamento via código de barras"), this);
    m_barcodeGroup->setObjectName(QStringLiteral("GbCodigoDeBarras"));
    m_barcode = new QLineEdit(m_barcodeGroup);
    m_barcode->setObjectName(QStringLiteral("EdCodigoDeBarras"));
    m_barcode->setMaxLength(255);
    connect(m_barcode, &QLineEdit::returnPressed, this, &TFrmCarnes::pagarPorCodigoDeBarras);
    QPushButton *cancel = button(m_barcodeGroup, QStringLiteral("Cancelar"), QStringLiteral("BtCancelarCodigo"));
    connect(cancel, &QPushButton::clicked, this, &TFrmCarnes::cancelarCodigoDeBarras);
    auto *barcodeLayout = new QVBoxLayout(m_barcodeGroup);
    barcodeLayout->addWidget(
        new QLabel(QStringLiteral("Faça a leitura óptica ou digite o a numeração do código de barras"), m_barcodeGroup));
    barcodeLayout->addWidget(new QLabel(QStringLiteral("Ao término pressione enter."), m_barcodeGroup));
    barcodeLayout->addWidget(
        new QLabel(QStringLiteral("Configure a sua leitora para enviar o comando enter ao final da leitura"), m_barcodeGroup));
    auto *barcodeRow = new QHBoxLayout;
    barcodeRow->addWidget(m_barcode, 1);
    barcodeRow->addWidget(cancel);
    barcodeLayout->addLayout(barcodeRow);
    // The barcode box stays hidden until the link is used.
    m_barcodeGroup->hide();

    // These are the groups disabled during barcode entry. The link and the barcode group are not
    // in the list, so the barcode group stays usable.
    m_groups = {treatment, series, list, booklet};
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(treatment);
    layout->addWidget(series);
    layout->addWidget(list, 1);
    layout->addWidget(booklet);
    layout->addWidget(link);
    layout->addWidget(m_barcodeGroup);
    resize(760, 640);
    noButtonOnEnter(this);
}

void TFrmCarnes::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // hideEvent cleared the filter, so showing the window applies the current treatment's filter
    // again.
    showInstalments();
}

void TFrmCarnes::hideEvent(QHideEvent *event)
{
    // Leaving barcode mode on hide means the window always reopens with every group enabled and
    // the barcode box empty.
    cancelarCodigoDeBarras();
    // The instalments go back unfiltered for the other windows.
    m_dados.TblParcelas().clearFilter();
    QDialog::hideEvent(event);
}

void TFrmCarnes::chooseTreatment(qlonglong code)
{
    m_treatment = code;
    m_treatmentCode->setText(code > 0 ? QString::number(code) : QString());
    m_value->setValue(Money());
    m_treatmentPatient->clear();
    // "Valor" offers what is left to finance of this treatment, and "Valor das Parcelas" follows it
    // (nothing of the treatment shown before stays in either box).
    if (code > 0)
        if (const auto left = m_instalments.leftToFinance(code)) {
            m_value->setValue(left->amount);
            m_treatmentPatient->setText(left->patientName);
        }
    // The per-instalment value is cleared before it is recomputed. If "Nº Parcelas" is zero,
    // calculaParcela returns early and the box stays zero.
    m_instalmentValue->setValue(Money());
    calculaParcela();
    showInstalments();
}

void TFrmCarnes::showInstalments()
{
    // None when no treatment is chosen.
    m_dados.TblParcelas().setFilter(Filter::equals(QStringLiteral("Tratamento"), m_treatment > 0 ? m_treatment : -1));
    // The label is refreshed here directly as well as through the table's signals.
    refreshPaidLabel();
}

void TFrmCarnes::refreshPaidLabel()
{
    m_paid->setText(paidText());
}

QString TFrmCarnes::paidText() const
{
    TableObject &instalments = m_dados.TblParcelas();
    // Only a "Pago" value of 1 reads as "Sim". No current row also gives "Não".
    return instalments.hasCurrentRow() && instalments.value(QStringLiteral("Pago")).toInt() == 1 ? QStringLiteral("Sim")
                                                                                                 : QStringLiteral("Não");
}

bool TFrmCarnes::chooseInstalment(qlonglong code)
{
    // The return value tells whether the instalment was found in the filtered table. The label is
    // refreshed either way.
    const bool found = m_dados.TblParcelas().locate(QStringLiteral("Codigo"), code);
    refreshPaidLabel();
    return found;
}

qlonglong TFrmCarnes::currentInstalment() const
{
    TableObject &instalments = m_dados.TblParcelas();
    // 0 stands for no current row.
    return instalments.hasCurrentRow() ? instalments.key() : 0;
}

void TFrmCarnes::setSeriesInputs(int dueDay, const QString &startMonthYear, const QString &count)
{
    m_dueDay->setValue(Money::fromWhole(dueDay));
    m_start->setText(startMonthYear);
    m_count->setText(count);
    // Recomputed as if the boxes had been edited by hand.
    calculaParcela();
}

void TFrmCarnes::setBookletRange(const QString &from, const QString &to)
{
    m_from->setText(from);
    m_to->setText(to);
}

void TFrmCarnes::calculaParcela()
{
    // Both boxes are committed first, so their typed text becomes their value before the division.
    const Money count = m_count->commit();
    const Money value = m_value->commit();
    if (count.isZero() || count.isNegative())
        return; // a zero count is ignored
    // The total is divided by the whole count, and the box is left as it is when the division
    // gives no result. For example, Valor 300,00 with Nº Parcelas 3 puts 100,00 in the box.
    if (const auto each = value.dividedBy(count.wholePart()))
        m_instalmentValue->setValue(*each);
}

void TFrmCarnes::gerar()
{
    // The confirmation comes before any check, with Yes as the default answer.
    if (!m_dialogs.question(QStringLiteral("posso gerar as parcelas?"), DefaultAnswer::Yes))
        return;
    // With no treatment chosen, the same series error message is shown as for bad inputs.
    if (m_treatment <= 0) {
        m_dialogs.message(instalmentSeriesErrorMessage());
        return;
    }
    const Money day = m_dueDay->commit();
    InstalmentSeriesInput input;
    // The due day is bounded to 0–99 before gerarParcelas judges it. For example, 150 is passed as
    // 99.
    input.dueDay = int(qBound(qint64(0), day.wholePart(), qint64(99)));
    // The start month and the count go as typed, and gerarParcelas parses them.
    input.startMonthYear = m_start->text();
    input.count = m_count->text();
    input.treatmentCode = m_treatment;
    // A value typed per instalment is every instalment's value; otherwise "Valor" is shared out.
    if (m_instalmentValue->changedByUser())
        input.value = m_instalmentValue->commit();
    else
        input.total = m_value->commit();
    const InstalmentSeries series = gerarParcelas(input);
    // The amount checked is the total when "Valor" is shared out, otherwise the value of each
    // instalment.
    const Money amount = input.total.value_or(input.value);
    if (!series.ok() || !isAcceptableAmount(amount)) {
        m_dialogs.message(instalmentSeriesErrorMessage());
        return;
    }
    if (wholeCents(amount).isZero()) { // nothing left to finance (a series pressed twice), or no value typed
        m_dialogs.message(QStringLiteral("não há valor a parcelar.  informe o valor."));
        return;
    }
    // On failure, the notice from Instalments is shown when it has one, and the grid is
    // re-filtered to the treatment.
    const SeriesWritten result = m_instalments.generate(m_treatment, series);
    if (!result.written) {
        m_dialogs.message(result.notice.isEmpty() ? QStringLiteral("não consegui gerar as parcelas.  tente de novo.")
                                                  : result.notice);
        showInstalments();
        return;
    }
    chooseTreatment(m_treatment); // "Valor" now offers what is still left to finance
}

void TFrmCarnes::excluir()
{
    TableObject &instalments = m_dados.TblParcelas();
    if (!instalments.hasCurrentRow())
        return;
    // Deletion defaults to No. A failed remove is reported, and the grid is refreshed whether or
    // not anything was deleted.
    if (m_dialogs.question(QStringLiteral("posso excluir esta parcela?"), DefaultAnswer::No))
        if (!instalments.remove())
            tellFailure(instalments, m_dialogs);
    showInstalments();
}

void TFrmCarnes::pago()
{
    TableObject &instalments = m_dados.TblParcelas();
    if (!instalments.hasCurrentRow())
        return;
    // Pays the instalment under the grid's current row.
    pay(instalments.key());
}

// An instalment already paid (as the server has it now) is refused at once, naming when it was
// paid. Otherwise the payment asks first, then the register; only with both does anything change:
// closing the register dialog without a choice leaves the instalment unpaid. The payment itself
// checks again under the row's lock, for a station that paid it in between.
void TFrmCarnes::pay(qlonglong instalment)
{
    // Shared by the early check and the locked check: it names when the instalment was paid,
    // re-filters, and puts the cursor back on that instalment.
    const auto alreadyPaid = [&] {
        m_dialogs.message(instalmentAlreadyPaidMessage(m_instalments.paidAt(instalment)));
        showInstalments();
        chooseInstalment(instalment);
    };
    // When byCode finds nothing, the flow goes on to the question, and Instalments::pay reports
    // NotFound.
    if (const auto now = m_instalments.byCode(instalment); now && now->paid) {
        alreadyPaid();
        return;
    }
    if (!m_dialogs.question(QStringLiteral("posso confirmar o pagamento?"), DefaultAnswer::No)) {
        showInstalments();
        return;
    }
    // An empty choice function is treated like closing the register dialog without a choice.
    const std::optional<qlonglong> cashRegister = m_registerChoice ? m_registerChoice() : std::nullopt;
    if (cashRegister) {
        QString error;
        switch (m_instalments.pay(instalment, *cashRegister, &error)) {
        case Instalments::Payment::Paid:
            m_dados.TblFinanceiro().refresh(); // the payment's cash-book entry
            break;
        case Instalments::Payment::AlreadyPaid:
            alreadyPaid();
            return;
        case Instalments::Payment::NotFound:
            m_dialogs.message(QStringLiteral("não consegui encontrar o registro.  tente de novo."));
            break;
        case Instalments::Payment::Failed:
            m_dialogs.message(QStringLiteral("não consegui registrar o pagamento.  tente de novo."));
            break;
        }
    } else {
        m_dialogs.message(noCashRegisterChosenMessage());
    }
    // After a payment or a failure, the grid is re-read and the cursor returned to the same
    // instalment, so "Pago" shows its new state.
    showInstalments();
    chooseInstalment(instalment);
}

void TFrmCarnes::imprimirCarne()
{
    const QDate from = dateFromText(m_from->text());
    const QDate to = dateFromText(m_to->text());
    // A bad "De" or "Até" date stops printing before the filter is changed.
    if (!from.isValid() || !to.isValid()) {
        m_dialogs.message(QStringLiteral("dados incorretos.  tente de novo."));
        showInstalments();
        return;
    }
    TableObject &instalments = m_dados.TblParcelas();
    // The treatment filter is narrowed to the due-date range, and showInstalments at the end
    // restores the treatment-only filter. With no treatment chosen, -1 matches no row, so the
    // booklet has no coupons.
    instalments.setFilter(Filter::equals(QStringLiteral("Tratamento"), m_treatment > 0 ? m_treatment : -1) &&
                          Filter::greaterOrEqual(QStringLiteral("Vencimento"), from) &&
                          Filter::lessOrEqual(QStringLiteral("Vencimento"), to));
    BookletPrint booklet;
    QString error;
    // When the header cannot be read, the message is shown and the booklet still goes on with a
    // default header.
    if (const auto header = m_instalments.bookletHeader(m_treatment, &error))
        booklet = *header;
    else
        m_dialogs.message(QStringLiteral("encontrei um erro ao gerar o carnê. tente de novo."));
    booklet.instructions = m_instalments.paymentInstructions();
    // One coupon per instalment in the filtered range, in the table's order.
    for (instalments.first(); !instalments.eof() && instalments.hasCurrentRow(); instalments.next()) {
        InstalmentInfo coupon;
        coupon.code = instalments.key();
        coupon.label = instalments.value(QStringLiteral("Parcela")).toString();
        coupon.dueDate = instalments.value(QStringLiteral("Vencimento")).toDate();
        coupon.value = Money::fromDouble(instalments.value(QStringLiteral("Valor")).toDouble());
        coupon.barcode = instalments.value(QStringLiteral("Barras")).toString();
        booklet.coupons << coupon;
    }
    m_outputs.preview(bookletReport(clinicData(m_dados), booklet), this);
    // Brings back the treatment-only filter after the date range used for printing.
    showInstalments();
}

void TFrmCarnes::mostrarCodigoDeBarras()
{
    // Every other group is disabled while a barcode is awaited, so only the barcode box and
    // "Cancelar" respond.
    for (QWidget *group : std::as_const(m_groups))
        group->setEnabled(false);
    m_barcodeGroup->show();
    // Focus goes to the box so a scanner's input lands there.
    m_barcode->setFocus();
}

void TFrmCarnes::cancelarCodigoDeBarras()
{
    m_barcodeGroup->hide();
    for (QWidget *group : std::as_const(m_groups))
        group->setEnabled(true);
    // The typed number is dropped, so the next scan starts empty.
    m_barcode->clear();
}

void TFrmCarnes::pagarPorCodigoDeBarras()
{
    // The scanned text is turned into the number that byBarcode searches for.
    const QString number = barcodeFromScan(m_barcode->text());
    const QList<InstalmentInfo> found = m_instalments.byBarcode(number);
    // When nothing matches, the box is emptied and refocused for the next scan, and barcode mode
    // stays on.
    if (found.isEmpty()) {
        m_dialogs.message(QStringLiteral("código de barras não localizado"));
        m_barcode->clear();
        m_barcode->setFocus();
        showInstalments();
        return;
    }
    // The same number can belong to instalments of two treatments (1/23 and 12/3 due the same
    // day): the person chooses which one is paid.
    InstalmentInfo chosen = found.first();
    if (found.size() > 1) {
        QStringList lines{QStringLiteral("este código de barras pertence a mais de uma parcela:")};
        for (int i = 0; i < found.size(); ++i) {
            const InstalmentInfo &f = found[i];
            lines << QStringLiteral("%1 - %2, tratamento %3, parcela %4, vencimento %5, %6%7")
                         .arg(i + 1)
                         .arg(f.patientName)
                         .arg(f.treatment)
                         .arg(f.label, f.dueDate.toString(QStringLiteral("dd/MM/yyyy")), currencyText(f.value),
                              f.paid ? QStringLiteral(" (paga)") : QString());
        }
        lines << QStringLiteral("informe o número da parcela a pagar");
        const auto typed = m_dialogs.input(QStringLiteral("quelvara profissional"), lines.join(u'\n'), QString());
        // The answer must be a whole number from 1 to the number of matches. A cancelled prompt or
        // an out-of-range answer pays nothing and leaves the barcode in the box. For example, with
        // 3 matches, typing "2" chooses found[1].
        const auto index = typed ? wholeNumberFromPrompt(*typed, 1, found.size()) : std::nullopt;
        if (!index) {
            m_barcode->setFocus();
            showInstalments();
            return;
        }
        chosen = found[int(*index) - 1];
    }
    // Instalments already paid are listed with "(paga)", and pay refuses them. Barcode mode ends
    // after pay, whatever the payment's outcome.
    pay(chosen.code);
    cancelarCodigoDeBarras();
    showInstalments();
}

} // namespace quelvara::finance
