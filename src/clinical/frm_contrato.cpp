/*
 * Edits contracts in TblContrato. Group builders share one FieldBinding, and each appends its
 * widgets to a tab-order list that the constructor completes. Leaving any treatment field
 * recomputes the total and the instalment. The clauses can be replaced from a stored template. Two
 * searches move the current row. Printing builds a report from a snapshot of the current record's
 * fields. Hiding the dialog posts an unfinished edit, or reports the failure and cancels it.
 */
#include "clinical/frm_contrato.h"

#include "clinical/choosers.h"
#include "clinical/clinical_text.h"
#include "clinical/contract_report.h"
#include "clinical/contract_terms.h"
#include "clinical/document_lookups.h"
#include "clinical/patient_document_window.h"
#include "clinical/rich_text_box.h"
#include "data/dm_dados.h"
#include "domain/clock.h"
#include "reports/report_preview.h"
#include "widgets/currency_edit.h"
#include "widgets/dialog_service.h"
#include "widgets/field_binding.h"
#include "widgets/record_toolbar.h"
#include "widgets/window_parts.h"
#include "widgets/window_rules.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace quelvara {

namespace {
const QString DateMask = QStringLiteral("99/99/9999;_");
} // namespace

TFrmContrato::TFrmContrato(TDmDados &dados, DialogService &dialogs, QWidget *parent)
    : QDialog(parent)
    , m_dados(dados)
    , m_dialogs(dialogs)
    , m_binding(new FieldBinding(dados.TblContrato(), this))
{
    setObjectName(QStringLiteral("TFrmContrato"));
    setWindowTitle(QStringLiteral("Contrato"));

    // Each builder adds its fields to the tab order, in reading order.
    QList<QWidget *> order;
    // The builders run in this order, so tab order follows data, guardian, then treatment. The
    // search and clause widgets are appended after them.
    QGroupBox *data = dataGroup(order);
    QGroupBox *minors = minorsGroup(order);
    QGroupBox *terms = termsGroup(order);
    QGroupBox *clauses = clausesGroup();
    QGroupBox *search = searchGroup();
    m_toolbar = buttonRow(dados.TblContrato());

    auto *left = new QVBoxLayout;
    left->addWidget(data);
    left->addWidget(minors);
    left->addWidget(terms);
    left->addWidget(search);
    left->addStretch();
    auto *columns = new QHBoxLayout;
    columns->addLayout(left, 1);
    columns->addWidget(clauses, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(columns, 1);
    layout->addWidget(m_toolbar);

    // Tab order continues into the search and then the clauses column. This is not the visual
    // order, since the search sits in the left column below the terms.
    order << m_patientSearch << m_codeSearch << m_clauses << button(QStringLiteral("BtFonte")) << m_template
          << button(QStringLiteral("BtImportar")) << m_toolbar;
    setReadingOrder(order);
    resize(1260, 660);
}

// "Dados": code, specialist, patient and date.
QGroupBox *TFrmContrato::dataGroup(QList<QWidget *> &order)
{
    QLineEdit *code = codeBox(this, *m_binding);
    m_specialist = new CodeChooser(this);
    m_specialist->setObjectName(QStringLiteral("CbEspecialista"));
    // Lets the chooser show a specialist's name for the stored code.
    m_specialist->nameOf = [this](qlonglong c) { return specialistName(m_dados, c); };
    m_specialist->bind(*m_binding, QStringLiteral("Especialista"));
    m_patient = new PatientChooser(m_dados, this);
    m_patient->setObjectName(QStringLiteral("CbPaciente"));
    m_patient->bind(*m_binding, QStringLiteral("Paciente"));
    // Length 10 fits the dd/mm/yyyy mask.
    QLineEdit *date = fieldEdit(this, *m_binding, QStringLiteral("Data"), 10, DateMask);
    auto *data = new QGroupBox(QStringLiteral("Dados"), this);
    auto *dataLayout = new QGridLayout(data);
    dataLayout->addWidget(new QLabel(QStringLiteral("Código"), this), 0, 0);
    dataLayout->addWidget(code, 0, 1);
    dataLayout->addWidget(new QLabel(QStringLiteral("Especialista"), this), 0, 2);
    dataLayout->addWidget(m_specialist, 0, 3);
    dataLayout->addWidget(new QLabel(QStringLiteral("Paciente"), this), 1, 0);
    dataLayout->addWidget(m_patient, 1, 1, 1, 3);
    dataLayout->addWidget(new QLabel(QStringLiteral("Data"), this), 2, 0);
    dataLayout->addWidget(date, 2, 1);
    dataLayout->setColumnStretch(3, 1);
    order << m_specialist << m_patient << date;
    return data;
}

// "Em caso de menores": the guardian.
QGroupBox *TFrmContrato::minorsGroup(QList<QWidget *> &order)
{
    QLineEdit *guardian = fieldEdit(this, *m_binding, QStringLiteral("Responsavel"), 200);
    QLineEdit *guardianCpf = fieldEdit(this, *m_binding, QStringLiteral("CpfResp"), 14);
    QLineEdit *guardianRg = fieldEdit(this, *m_binding, QStringLiteral("RgResp"), 50);
    auto *minors = new QGroupBox(QStringLiteral("Em caso de menores"), this);
    auto *minorsLayout = new QGridLayout(minors);
    minorsLayout->addWidget(new QLabel(QStringLiteral("Responsável"), this), 0, 0);
    minorsLayout->addWidget(guardian, 0, 1, 1, 3);
    minorsLayout->addWidget(new QLabel(QStringLiteral("Cpf"), this), 1, 0);
    minorsLayout->addWidget(guardianCpf, 1, 1);
    minorsLayout->addWidget(new QLabel(QStringLiteral("RG"), this), 1, 2);
    minorsLayout->addWidget(guardianRg, 1, 3);
    minorsLayout->setColumnStretch(1, 1);
    minorsLayout->setColumnStretch(3, 1);
    order << guardian << guardianCpf << guardianRg;
    return minors;
}

// "Sobre o tratamento": leaving any of its fields recomputes the money.
QGroupBox *TFrmContrato::termsGroup(QList<QWidget *> &order)
{
    QLineEdit *start = fieldEdit(this, *m_binding, QStringLiteral("Inicio"), 10, DateMask);
    QLineEdit *end = fieldEdit(this, *m_binding, QStringLiteral("Termino"), 10, DateMask);
    // Two decimals by default; Parcelas and Vencimento take whole numbers.
    const auto amountBox = [this](const QString &field, int decimals = 2) {
        auto *box = new CurrencyEdit(this, decimals);
        box->setObjectName(QStringLiteral("Ed") + field);
        bindCurrency(*m_binding, box, field);
        return box;
    };
    QLineEdit *value = amountBox(QStringLiteral("Valor"));
    QLineEdit *discount = amountBox(QStringLiteral("Desconto"));
    QLineEdit *down = amountBox(QStringLiteral("Entrada"));
    QLineEdit *total = amountBox(QStringLiteral("Total"));
    QLineEdit *instalments = amountBox(QStringLiteral("Parcelas"), 0);
    QLineEdit *instalment = amountBox(QStringLiteral("ValorParcela"));
    QLineEdit *due = amountBox(QStringLiteral("Vencimento"), 0);
    auto *terms = new QGroupBox(QStringLiteral("Sobre o tratamento"), this);
    auto *termsLayout = new QGridLayout(terms);
    const QList<QPair<QString, QLineEdit *>> termBoxes{{QStringLiteral("Início"), start},
                                                       {QStringLiteral("Término"), end},
                                                       {QStringLiteral("Valor"), value},
                                                       {QStringLiteral("Desconto"), discount},
                                                       {QStringLiteral("Entrada"), down},
                                                       {QStringLiteral("Total"), total},
                                                       {QStringLiteral("Nº Parcelas"), instalments},
                                                       {QStringLiteral("Parcelas $"), instalment},
                                                       {QStringLiteral("Vencimento"), due}};
    for (int i = 0; i < termBoxes.size(); ++i) {
        // Three label-and-box pairs per row: the row is i/3 and the label column is (i%3)*2. For
        // example, Entrada (i=4) lands on row 1, with its label in column 2 and its box in column
        // 3.
        termsLayout->addWidget(new QLabel(termBoxes[i].first, this), i / 3, (i % 3) * 2);
        termsLayout->addWidget(termBoxes[i].second, i / 3, (i % 3) * 2 + 1);
        // Every box in the group triggers the recomputation, the dates and Total included.
        connect(termBoxes[i].second, &QLineEdit::editingFinished, this, &TFrmContrato::recalcular);
        order << termBoxes[i].second;
    }
    return terms;
}

// "Cláusulas": the clauses, their font and the import from a contract template.
QGroupBox *TFrmContrato::clausesGroup()
{
    m_clauses = new RichTextBox(this);
    m_clauses->setObjectName(QStringLiteral("EdClausulas"));
    m_clauses->bind(*m_binding, QStringLiteral("Clausulas"));
    // Messages about damaged rich text go to the dialog service.
    m_clauses->onDamaged = [this](const QString &message) { m_dialogs.message(message); };
    auto *font = windowButton(QStringLiteral("Fonte"), QStringLiteral("BtFonte"), this);
    connect(font, &QPushButton::clicked, this, &TFrmContrato::fonte);
    m_template = new CodeChooser(this);
    m_template->setObjectName(QStringLiteral("CbModelo"));
    auto *import = windowButton(QStringLiteral("Importar"), QStringLiteral("BtImportar"), this);
    connect(import, &QPushButton::clicked, this, &TFrmContrato::importar);
    auto *clauses = new QGroupBox(QStringLiteral("Cláusulas"), this);
    auto *clausesLayout = new QGridLayout(clauses);
    clausesLayout->addWidget(m_clauses, 0, 0, 1, 4);
    clausesLayout->addWidget(font, 1, 0);
    clausesLayout->addWidget(new QLabel(QStringLiteral("Importar do modelo de contrato"), this), 1, 1, Qt::AlignRight);
    clausesLayout->addWidget(m_template, 1, 2);
    clausesLayout->addWidget(import, 1, 3);
    clausesLayout->setColumnStretch(1, 1);
    return clauses;
}

// "Pesquisar": by patient or by code.
QGroupBox *TFrmContrato::searchGroup()
{
    m_patientSearch = new PatientChooser(m_dados, this);
    m_patientSearch->setObjectName(QStringLiteral("CbPesquisaPaciente"));
    connect(m_patientSearch, &PatientChooser::chosen, this, &TFrmContrato::pesquisarPaciente);
    m_codeSearch = new QLineEdit(this);
    m_codeSearch->setObjectName(QStringLiteral("EdPesquisaCodigo"));
    // Accepts non-negative numbers up to the largest 32-bit int. textEdited fires only on typing,
    // not when the text is set by code.
    m_codeSearch->setValidator(new QIntValidator(0, 2147483647, m_codeSearch));
    connect(m_codeSearch, &QLineEdit::textEdited, this, &TFrmContrato::pesquisarCodigo);
    auto *search = new QGroupBox(QStringLiteral("Pesquisar"), this);
    auto *searchLayout = new QHBoxLayout(search);
    searchLayout->addWidget(new QLabel(QStringLiteral("Paciente"), this));
    searchLayout->addWidget(m_patientSearch, 3);
    searchLayout->addWidget(new QLabel(QStringLiteral("Código"), this));
    searchLayout->addWidget(m_codeSearch, 1);
    return search;
}

// The record buttons and "Imprimir"; a new contract is dated today.
RecordToolbar *TFrmContrato::buttonRow(TableObject &contracts)
{
    auto *buttons = new RecordToolbar(contracts, m_dialogs, this);
    QPushButton *print = buttons->addButton(QStringLiteral("Imprimir"));
    print->setObjectName(QStringLiteral("BtImprimir"));
    connect(print, &QPushButton::clicked, this, &TFrmContrato::imprimir);
    buttons->setAction(RecordToolbar::Novo, [this, &contracts] {
        // The date is set only when the insert succeeded.
        if (contracts.insert())
            contracts.setValue(QStringLiteral("Data"), m_dados.clock().today());
    });
    buttons->setAction(RecordToolbar::Excluir, [this, &contracts] {
        // Deletes only after a confirmation that defaults to No.
        if (contracts.hasCurrentRow() && m_dialogs.question(QStringLiteral("posso excluir este registro ?"), DefaultAnswer::No))
            contracts.remove();
    });
    return buttons;
}

QLineEdit *TFrmContrato::edit(const QString &field) const
{
    // For example, edit("Valor") finds EdValor, and an unknown field gives null.
    return findChild<QLineEdit *>(QStringLiteral("Ed") + field);
}

QPushButton *TFrmContrato::button(const QString &objectName) const
{
    return findChild<QPushButton *>(objectName);
}

int TFrmContrato::execOnContract(qlonglong contract)
{
    // The filter is cleared first, so it cannot hide the contract being located. The dialog then
    // runs modally.
    m_dados.TblContrato().clearFilter();
    m_dados.TblContrato().locate(QStringLiteral("Codigo"), contract);
    return exec();
}

void TFrmContrato::showEvent(QShowEvent *event)
{
    // Choices are reloaded on every show, so specialists and templates added since then appear.
    // The binding refreshes afterwards, so the choosers can match the bound codes.
    m_specialist->setChoices(specialistChoices(m_dados));
    m_template->setChoices(choicesByName(m_dados, QStringLiteral("modelos")));
    m_binding->refresh();
    QDialog::showEvent(event);
}

void TFrmContrato::hideEvent(QHideEvent *event)
{
    TableObject &contracts = m_dados.TblContrato();
    if (contracts.isEditing() && !contracts.post()) {
        // Only failures marked as concerning the user are shown. The edit is cancelled either way.
        if (contracts.failureConcernsUser())
            m_dialogs.message(contracts.lastError());
        contracts.cancel();
    }
    QDialog::hideEvent(event);
}

void TFrmContrato::recalcular()
{
    TableObject &contracts = m_dados.TblContrato();
    // Outside an edit, the stored figures are left as they are.
    if (!contracts.isEditing())
        return;
    const auto money = [&contracts](const char *field) {
        // A null field reads as 0.0.
        return Money::fromDouble(contracts.value(QString::fromLatin1(field)).toDouble());
    };
    const ContractAmounts amounts = contractAmounts(money("Valor"), money("Desconto"), money("Entrada"),
                                                    contracts.value(QStringLiteral("Parcelas")).toDouble());
    contracts.setValue(QStringLiteral("Total"), amounts.total.toDouble());
    // When contractAmounts gives no instalment, ValorParcela keeps its previous value.
    if (amounts.instalment)
        contracts.setValue(QStringLiteral("ValorParcela"), amounts.instalment->toDouble());
}

void TFrmContrato::importar()
{
    TableObject &contracts = m_dados.TblContrato();
    const qlonglong chosen = m_template->code();
    // A template code of 0, or no contract to write into, stops the import.
    if (chosen == 0 || (!contracts.hasCurrentRow() && !contracts.isEditing()))
        return;
    if (!m_dialogs.question(QStringLiteral("posso importar este modelo de contrato ?"), DefaultAnswer::No))
        return;
    auto q = m_dados.runner().run(QStringLiteral("SELECT `Modelo` FROM `modelos` WHERE `Codigo` = ? LIMIT 1"), {chosen});
    // A failed query or an unknown template code stops the import with no message.
    if (!q || !q->next())
        return;
    const QVariant model = q->value(0);
    // Enters edit only when needed; if the edit cannot start, the import stops.
    if (!contracts.isEditing() && !contracts.edit())
        return;
    // A null template body becomes an empty string, so the clauses are cleared rather than nulled.
    contracts.setValue(QStringLiteral("Clausulas"), model.isNull() ? QVariant(QString()) : model);
    if (!contracts.post() && contracts.failureConcernsUser())
        m_dialogs.message(contracts.lastError()); // a save that fails stays in edit
}

void TFrmContrato::fonte()
{
    QTextCursor cursor = m_clauses->textCursor();
    // The dialog opens with the font at the cursor. Cancelling it gives an empty optional.
    const std::optional<QFont> font = m_dialogs.font(cursor.charFormat().font());
    if (!font)
        return;
    applyFont(cursor, *font);
    // The cursor is set back so the box shows the formatted selection.
    m_clauses->setTextCursor(cursor);
}

QVariantMap TFrmContrato::currentValues()
{
    TableObject &contracts = m_dados.TblContrato();
    QVariantMap values;
    // An empty map signals that there is no record; imprimir relies on this.
    if (!contracts.hasCurrentRow() && !contracts.isEditing())
        return values;
    // Copies every field of the table, from the edit buffer during an edit.
    for (const QString &field : contracts.fieldNames())
        values.insert(field, contracts.value(field));
    return values;
}

void TFrmContrato::imprimir()
{
    const QVariantMap values = currentValues();
    if (values.isEmpty())
        return;
    const ReportLayout layout = contractReport(contractPrint(m_dados, values));
    // A caller-set preview hook takes the layout; without one, the standard preview opens over
    // this dialog.
    if (preview)
        preview(layout);
    else
        showPreview(layout, this);
}

void TFrmContrato::pesquisarPaciente(qlonglong patient)
{
    // Patient 0 moves nothing.
    if (patient != 0)
        m_dados.TblContrato().locate(QStringLiteral("Paciente"), patient);
}

void TFrmContrato::pesquisarCodigo(const QString &text)
{
    bool ok = false;
    // Empty text fails to convert and leaves the current row in place.
    const qlonglong code = text.toLongLong(&ok);
    if (ok)
        m_dados.TblContrato().locate(QStringLiteral("Codigo"), code);
}

} // namespace quelvara
