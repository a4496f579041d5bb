/*
 * Issues receipts from TblRecibo. The Dados box binds the receipt's fields through a FieldBinding,
 * the Pesquisar box finds receipts by code, in a read-only grid or with navigation buttons, and
 * the toolbar from recordButtons offers the record commands. checkTyped checks the typed values
 * before salvar saves and before the automatic save when the window hides with an edit open; a
 * failed save on hiding is reported and cancelled. Printing builds a ReceiptPrint from the current
 * row, with the amount in words from extenso and, when a specialist is set, that specialist's name
 * and CPF.
 */
#include "finance/frm_recibo.h"

#include "data/dm_dados.h"
#include "domain/amount_in_words.h"
#include "domain/clock.h"
#include "finance/amounts.h"
#include "finance/lookup_edit.h"
#include "finance/lookups.h"
#include "finance/window_support.h"
#include "widgets/currency_edit.h"
#include "widgets/data_grid_model.h"
#include "widgets/dialog_service.h"
#include "widgets/field_binding.h"
#include "widgets/record_toolbar.h"
#include "widgets/window_parts.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QIntValidator>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace quelvara::finance {

// m_binding is created in the initializer list because dataBox, called below, registers every
// bound editor on it.
TFrmRecibo::TFrmRecibo(TDmDados &dados, DialogService &dialogs, QWidget *parent)
    : QDialog(parent)
    , m_dados(dados)
    , m_dialogs(dialogs)
    , m_binding(new FieldBinding(dados.TblRecibo(), this))
{
    setObjectName(QStringLiteral("TFrmRecibo"));
    setWindowTitle(QStringLiteral("Emissão de Recibo"));
    QGroupBox *data = dataBox();
    QGroupBox *search = searchBox();
    RecordToolbar *buttons = recordButtons(this, dados.TblRecibo(), dialogs);

    layOutRecordWindow(this, data, search, buttons, SearchColumn::Half);
    resize(1100, 520);
    noButtonOnEnter(this);
}

// "Dados": the receipt's fields and, optionally, its patient and specialist.
QGroupBox *TFrmRecibo::dataBox()
{
    auto *data = new QGroupBox(QStringLiteral("Dados"), this);
    // The code box is built here but left out of the EditGate list below.
    QLineEdit *code = codeBox(data, *m_binding, 100);
    QLineEdit *payer = fieldEdit(data, *m_binding, QStringLiteral("Favorecido"), 200);
    QLineEdit *reference = fieldEdit(data, *m_binding, QStringLiteral("Referente"), 255);
    m_value = new CurrencyEdit(data);
    m_value->setObjectName(QStringLiteral("EdValor"));
    m_value->setMaximumWidth(140);
    // Valor reaches the record through bindAmount, and checkTyped commits this box before the
    // value is checked.
    bindAmount(*m_binding, m_value, QStringLiteral("Valor"));
    m_date = dateFieldEdit(data, *m_binding, QStringLiteral("Data"));

    auto *optional = new QGroupBox(QStringLiteral("Informe o paciente e o especialista (opcional)"), data);
    auto *patient = new LookupEdit(
        [this](const QString &prefix) {
            // Lists the patients whose name starts with the typed prefix, limited by the session's
            // patient scope; the second function gives the name shown for a stored code.
            return patientsStartingWith(m_dados, prefix, PatientScope::forSession(m_dados.session(), false));
        },
        [this](qlonglong c) { return patientName(m_dados, c); }, optional);
    patient->setObjectName(QStringLiteral("EdPaciente"));
    bindLookup(*m_binding, patient, QStringLiteral("Paciente"));
    // Choosing the patient makes them the payer.
    connect(patient, &LookupEdit::chosen, this, [this](qlonglong chosen) {
        // Only a positive code chosen while the receipt is being edited overwrites Favorecido;
        // refresh makes the payer box show the new name.
        if (chosen > 0 && m_dados.TblRecibo().isEditing()) {
            m_dados.TblRecibo().setValue(QStringLiteral("Favorecido"), patientName(m_dados, chosen));
            m_binding->refresh();
        }
    });
    m_specialist = new QComboBox(optional);
    m_specialist->setObjectName(QStringLiteral("CbEspecialista"));
    bindCode(*m_binding, m_specialist, QStringLiteral("Especialista"));
    auto *optionalLayout = new QFormLayout(optional);
    optionalLayout->addRow(QStringLiteral("Paciente"), patient);
    optionalLayout->addRow(QStringLiteral("Especialista"), m_specialist);

    auto *dataLayout = new QFormLayout(data);
    dataLayout->addRow(QStringLiteral("Código"), code);
    dataLayout->addRow(QStringLiteral("Recebemos de"), payer);
    dataLayout->addRow(QStringLiteral("referente a(o)"), reference);
    dataLayout->addRow(QStringLiteral("a importância"), m_value);
    dataLayout->addRow(QStringLiteral("Data"), m_date);
    dataLayout->addRow(optional);
    // Takes every data editor except the code box, together with the receipt table.
    new EditGate(m_dados.TblRecibo(), {payer, reference, m_value, m_date, patient, m_specialist}, this);
    return data;
}

// "Pesquisar": by code, in the list of receipts, by moving through them.
QGroupBox *TFrmRecibo::searchBox()
{
    TableObject &receipts = m_dados.TblRecibo();
    auto *search = new QGroupBox(QStringLiteral("Pesquisar"), this);
    auto *searchCode = new QLineEdit(search);
    searchCode->setObjectName(QStringLiteral("EdPesquisaCodigo"));
    // The range stops at the largest 32-bit int, so toLongLong below always gets a value that
    // fits.
    searchCode->setValidator(new QIntValidator(0, 2147483647, searchCode));
    searchCode->setMaximumWidth(100);
    connect(searchCode, &QLineEdit::textChanged, this, [this](const QString &text) {
        // A locate runs on every change of the text; an empty box leaves the current receipt where
        // it is.
        if (!text.isEmpty())
            m_dados.TblRecibo().locate(QStringLiteral("Codigo"), text.toLongLong());
    });
    auto *grid = new QTableView(search);
    grid->setObjectName(QStringLiteral("GrRecibos"));
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->verticalHeader()->hide();
    // A null Valor shows a blank cell instead of a zero amount.
    const auto amount = [](const QVariant &v) { return v.isNull() ? QString() : currencyText(Money::fromDouble(v.toDouble())); };
    auto *model = new DataGridModel(receipts,
                                    {{QStringLiteral("Codigo"), QStringLiteral("Código")},
                                     {QStringLiteral("Favorecido"), QStringLiteral("Recebemos de")},
                                     {QStringLiteral("Referente"), QStringLiteral("Descrição")},
                                     {QStringLiteral("Valor"), QStringLiteral("Valor"), amount},
                                     {QStringLiteral("Data"), QStringLiteral("Data")}},
                                    this);
    model->attach(grid);
    grid->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // Every column fits its contents except column 2, "Descrição", which takes the spare width.
    grid->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
    auto *navigator = new RecordNavigator(
        receipts, m_dialogs, search,
        {RecordNavigator::Primeiro, RecordNavigator::Anterior, RecordNavigator::Proximo, RecordNavigator::Ultimo});
    auto *searchLayout = new QVBoxLayout(search);
    auto *codeRow = new QFormLayout;
    codeRow->addRow(QStringLiteral("Código"), searchCode);
    searchLayout->addLayout(codeRow);
    searchLayout->addWidget(grid);
    searchLayout->addWidget(navigator);
    return search;
}

void TFrmRecibo::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The specialist list is filled before refresh, so the bound combo can show the receipt's
    // specialist.
    fillCodes(m_specialist, specialists(m_dados), true);
    m_binding->refresh();
}

void TFrmRecibo::hideEvent(QHideEvent *event)
{
    TableObject &receipts = m_dados.TblRecibo();
    // What was typed and not saved is saved on leaving, when it is sound.
    if (receipts.isEditing() && !(checkTyped() && receipts.post())) {
        tellFailure(receipts, m_dialogs);
        receipts.cancel();
    }
    QDialog::hideEvent(event);
}

bool TFrmRecibo::checkTyped()
{
    // commit comes first so the currency box's text is in the record before amountsAcceptable
    // reads Valor. The date is checked before the amount, and only the first problem found is
    // shown.
    m_value->commit();
    if (const auto message = invalidDateMessage({m_date})) {
        m_dialogs.message(*message);
        return false;
    }
    if (!amountsAcceptable(m_dados.TblRecibo(), {QStringLiteral("Valor")})) {
        m_dialogs.message(invalidAmountMessage());
        return false;
    }
    return true;
}

void TFrmRecibo::novo()
{
    TableObject &receipts = m_dados.TblRecibo();
    if (!receipts.append())
        return;
    // A new receipt starts dated today by the data module's clock.
    receipts.setValue(QStringLiteral("Data"), m_dados.clock().today());
    m_binding->refresh();
    // The payer box is found by object name; if no child has that name, focus stays where it was.
    if (auto *payer = findChild<QWidget *>(QStringLiteral("EdFavorecido")))
        payer->setFocus();
}

void TFrmRecibo::salvar()
{
    TableObject &receipts = m_dados.TblRecibo();
    // Does nothing outside editing, or when a check fails, in which case checkTyped has already
    // shown its message.
    if (!receipts.isEditing() || !checkTyped())
        return;
    saveWithNotice(receipts, m_dialogs); // other failures are ignored
}

void TFrmRecibo::editar()
{
    m_dados.TblRecibo().edit();
}

void TFrmRecibo::cancelar()
{
    m_dados.TblRecibo().cancel();
    m_binding->refresh();
}

void TFrmRecibo::excluir()
{
    TableObject &receipts = m_dados.TblRecibo();
    // The question defaults to No; tellFailure runs only when a confirmed remove fails.
    if (receipts.hasCurrentRow() && m_dialogs.question(QStringLiteral("posso excluir este registro ?"), DefaultAnswer::No))
        if (!receipts.remove())
            tellFailure(receipts, m_dialogs);
}

void TFrmRecibo::atualizar()
{
    m_dados.TblRecibo().refresh();
}

ReceiptPrint TFrmRecibo::printData()
{
    TableObject &receipts = m_dados.TblRecibo();
    ReceiptPrint p;
    p.code = receipts.key();
    p.payer = receipts.value(QStringLiteral("Favorecido")).toString();
    p.reference = receipts.value(QStringLiteral("Referente")).toString();
    p.value = Money::fromDouble(receipts.value(QStringLiteral("Valor")).toDouble());
    p.date = receipts.value(QStringLiteral("Data")).toDate();
    const qlonglong issuer = receipts.value(QStringLiteral("Especialista")).toLongLong();
    // The issuer block is filled only for a positive specialist code, so a receipt without a
    // specialist prints without it.
    if (issuer > 0)
        p.issuer = ReceiptPrint::Issuer{specialistName(m_dados, issuer), specialistCpf(m_dados, issuer)};
    const AmountInWords words = extenso(p.value);
    // When extenso reports an error its message is shown, but its text is still placed on the
    // receipt.
    if (!words.ok())
        m_dialogs.information(QString::fromUtf8(ApplicationTitle), words.error);
    p.amountInWords = words.text;
    return p;
}

void TFrmRecibo::imprimir()
{
    TableObject &receipts = m_dados.TblRecibo();
    // Nothing prints without a current row or while a new receipt is still being inserted.
    if (!receipts.hasCurrentRow() || receipts.state() == TableObject::State::Insert)
        return;
    m_outputs.preview(receiptReport(clinicData(m_dados), printData()), this);
}

} // namespace quelvara::finance
