/*
 * Record window for the promissory-notes table. It has a "Dados" form bound field by field through
 * FieldBinding, a search grid with a paid label and an "Excluir Todas" link, and a filter box. The
 * editing widgets are gathered into one list and handed to an EditGate on the notes table. Saving,
 * series generation, bulk deletion and the printed ranges all go through PromissoryNotes, after
 * checkTyped has validated the dates and the amount. After each change to the table, the binding
 * is refreshed and refreshPayee re-decides whether the patient lookup can be used.
 */
#include "finance/frm_promissoria.h"

#include "data/dm_dados.h"
#include "domain/clock.h"
#include "domain/formats.h"
#include "finance/amounts.h"
#include "finance/lookup_edit.h"
#include "finance/lookups.h"
#include "finance/window_support.h"
#include "reports/rich_text.h"
#include "widgets/currency_edit.h"
#include "widgets/data_grid_model.h"
#include "widgets/dialog_service.h"
#include "widgets/field_binding.h"
#include "widgets/record_toolbar.h"
#include "widgets/window_parts.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTextEdit>
#include <QVBoxLayout>

namespace quelvara::finance {

namespace {

// Builds a label that acts as a link. The caption is HTML-escaped so accents and markup show
// literally; the "#" target only exists so linkActivated fires, and callers connect that signal to
// a slot.
QLabel *link(const QString &caption, const QString &name, QWidget *parent)
{
    auto *label = new QLabel(QStringLiteral("<a href=\"#\">%1</a>").arg(caption.toHtmlEscaped()), parent);
    label->setObjectName(name);
    label->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    return label;
}

// Title of every input prompt in gerarSerie and imprimir.
const QString Caption = QStringLiteral("promissória");

} // namespace

TFrmPromissoria::TFrmPromissoria(TDmDados &dados, DialogService &dialogs, QWidget *parent)
    : QDialog(parent)
    , m_dados(dados)
    , m_dialogs(dialogs)
    , m_notes(dados)
    , m_binding(new FieldBinding(dados.TblPromissoria(), this))
{
    setObjectName(QStringLiteral("TFrmPromissoria"));
    setWindowTitle(QStringLiteral("Nota Promissória"));
    // Collects every data widget that is handed to the EditGate together with the notes table at
    // the end of the constructor.
    QList<QWidget *> gated;
    QGroupBox *data = dataBox(gated);
    QGroupBox *search = searchBox();
    RecordToolbar *buttons = recordButtons(this, dados.TblPromissoria(), dialogs);

    layOutRecordWindow(this, data, search, buttons, SearchColumn::Half);
    new EditGate(dados.TblPromissoria(), gated, this);
    resize(1240, 640);
    noButtonOnEnter(this);
}

// "Dados": the note's fields, "Favorecido", "Pago" and "Gerar série".
QGroupBox *TFrmPromissoria::dataBox(QList<QWidget *> &gated)
{
    auto *data = new QGroupBox(QStringLiteral("Dados"), this);
    QLineEdit *code = codeBox(data, *m_binding, 100);
    // A text box bound to the field with its length limit, also added to the gated list.
    const auto textBox = [&](const QString &field, int length) {
        QLineEdit *box = fieldEdit(data, *m_binding, field, length);
        gated << box;
        return box;
    };
    // Date boxes are also kept in m_dates, so checkTyped can validate every one of them with a
    // single invalidDateMessage call.
    const auto dateBox = [&](const QString &field) {
        QLineEdit *box = dateFieldEdit(data, *m_binding, field);
        m_dates << box;
        gated << box;
        return box;
    };
    QLineEdit *number = textBox(QStringLiteral("Numero"), 10);
    QLineEdit *due = dateBox(QStringLiteral("Vencimento"));
    m_value = new CurrencyEdit(data);
    m_value->setObjectName(QStringLiteral("EdValor"));
    m_value->setMaximumWidth(140);
    // Kept as a member because checkTyped commits it before validating and moves focus to it when
    // the amount is refused.
    bindAmount(*m_binding, m_value, QStringLiteral("Valor"));
    gated << m_value;
    QLineEdit *issuer = textBox(QStringLiteral("Emitente"), 200);
    m_document = textBox(QStringLiteral("Cpf"), 50);
    // The starting mask matches the CPF radio, which is checked below. The two radios are
    // auto-exclusive, so choosing CNPJ fires toggled(false) on m_cpf and swaps the mask.
    m_document->setInputMask(QStringLiteral("999.999.999-99"));
    m_cpf = new QRadioButton(QStringLiteral("CPF"), data);
    m_cpf->setObjectName(QStringLiteral("RbCpf"));
    m_cpf->setChecked(true);
    auto *cnpj = new QRadioButton(QStringLiteral("CNPJ"), data);
    cnpj->setObjectName(QStringLiteral("RbCnpj"));
    connect(m_cpf, &QRadioButton::toggled, this, [this](bool cpf) {
        m_document->setInputMask(cpf ? QStringLiteral("999.999.999-99") : QStringLiteral("99.999.999/9999-99"));
    });
    auto *documentRow = new QHBoxLayout;
    documentRow->addWidget(m_document, 1);
    documentRow->addWidget(m_cpf);
    documentRow->addWidget(cnpj);
    QLineEdit *rg = textBox(QStringLiteral("Rg"), 100);
    QLineEdit *address = textBox(QStringLiteral("Endereco"), 200);
    QLineEdit *place = textBox(QStringLiteral("Bairro"), 200);
    QLineEdit *issued = dateBox(QStringLiteral("Data"));
    m_description = new QTextEdit(data);
    m_description->setObjectName(QStringLiteral("EdDescricao"));
    m_description->setMaximumHeight(80);
    // bindCustom returns a writer for the field. The loader blocks the editor's signals so that
    // loading a record does not fire textChanged and write the loaded text straight back.
    const auto writeDescription = m_binding->bindCustom(m_description, QStringLiteral("Descricao"), [this](const QVariant &v) {
        const QSignalBlocker quiet(m_description);
        richtext::load(v, *m_description->document());
    });
    // Typing only reaches the field while a row is being edited, and the document is stored as RTF
    // through richtext::toRtf.
    connect(m_description, &QTextEdit::textChanged, this, [this, writeDescription] {
        if (m_dados.TblPromissoria().isEditing())
            writeDescription(richtext::toRtf(*m_description->document()));
    });
    gated << m_description;

    QGroupBox *payee = payeeBox(data, gated);
    auto *paidBox = new QCheckBox(QStringLiteral("Pago"), data);
    paidBox->setObjectName(QStringLiteral("CkPago"));
    m_binding->bind(paidBox, QStringLiteral("Pago"));
    gated << paidBox;
    // The series link; gerarSerie first saves any pending edit of the current note.
    QLabel *series = link(QStringLiteral("Gerar série"), QStringLiteral("LbGerarSerie"), data);
    connect(series, &QLabel::linkActivated, this, &TFrmPromissoria::gerarSerie);

    auto *form = new QFormLayout(data);
    form->addRow(QStringLiteral("Cód. Interno"), code);
    form->addRow(QStringLiteral("Promissória Nº"), number);
    form->addRow(QStringLiteral("Vencimento"), due);
    form->addRow(QStringLiteral("Valor"), m_value);
    form->addRow(QStringLiteral("Emitente"), issuer);
    form->addRow(QStringLiteral("Cpf/Cnpj"), documentRow);
    form->addRow(QStringLiteral("RG"), rg);
    form->addRow(QStringLiteral("Endereço completo"), address);
    form->addRow(QStringLiteral("Pagável em"), place);
    form->addRow(QStringLiteral("Data"), issued);
    form->addRow(QStringLiteral("Descrição"), m_description);
    form->addRow(payee);
    form->addRow(paidBox);
    form->addRow(series);
    return data;
}

// "Favorecido": the patient or the clinic; the patient chosen by name.
QGroupBox *TFrmPromissoria::payeeBox(QWidget *parent, QList<QWidget *> &gated)
{
    auto *payee = new QGroupBox(QStringLiteral("Favorecido"), parent);
    auto *patientKind = new QRadioButton(QStringLiteral("Paciente"), payee);
    patientKind->setObjectName(QStringLiteral("RbPaciente"));
    auto *clinicKind = new QRadioButton(QStringLiteral("Consultório"), payee);
    clinicKind->setObjectName(QStringLiteral("RbConsultorio"));
    // Ids 1 (patient) and 2 (clinic) are the values bindFlag keeps in QuemFavorecido; refreshPayee
    // tests for id 1.
    m_payeeKind = new QButtonGroup(payee);
    m_payeeKind->addButton(patientKind, 1);
    m_payeeKind->addButton(clinicKind, 2);
    bindFlag(*m_binding, m_payeeKind, QStringLiteral("QuemFavorecido"));
    // The lookup gets one function listing patients whose name starts with the typed prefix,
    // scoped by the session, and another turning a stored code back into a name.
    m_patient = new LookupEdit(
        [this](const QString &prefix) {
            return patientsStartingWith(m_dados, prefix, PatientScope::forSession(m_dados.session(), false));
        },
        [this](qlonglong c) { return patientName(m_dados, c); }, payee);
    m_patient->setObjectName(QStringLiteral("EdFavorecido"));
    bindLookup(*m_binding, m_patient, QStringLiteral("Favorecido"));
    // Clicking either payee kind re-decides at once whether the patient box is enabled.
    connect(m_payeeKind, &QButtonGroup::idClicked, this, [this] { refreshPayee(); });
    auto *payeeLayout = new QHBoxLayout(payee);
    payeeLayout->addWidget(patientKind);
    payeeLayout->addWidget(clinicKind);
    payeeLayout->addWidget(m_patient, 1);
    gated << patientKind << clinicKind;
    return payee;
}

// "Pesquisa": the notes of the filter, whether the current one is paid, and "Filtrar".
QGroupBox *TFrmPromissoria::searchBox()
{
    TableObject &notes = m_dados.TblPromissoria();
    auto *search = new QGroupBox(QStringLiteral("Pesquisa"), this);
    auto *grid = new QTableView(search);
    grid->setObjectName(QStringLiteral("GrPromissorias"));
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->verticalHeader()->hide();
    // A null amount shows as an empty cell rather than as zero; other values are formatted through
    // Money.
    const auto amount = [](const QVariant &v) { return v.isNull() ? QString() : currencyText(Money::fromDouble(v.toDouble())); };
    auto *model = new DataGridModel(notes,
                                    {{QStringLiteral("Numero"), QStringLiteral("Número")},
                                     {QStringLiteral("Vencimento"), QStringLiteral("Vencimento")},
                                     {QStringLiteral("Valor"), QStringLiteral("Valor"), amount},
                                     {QStringLiteral("Emitente"), QStringLiteral("Emitente")},
                                     {QStringLiteral("Data"), QStringLiteral("Data")}},
                                    this);
    model->attach(grid);
    grid->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // Column 3 is Emitente, the only column that stretches.
    grid->horizontalHeader()->setSectionResizeMode(3, QHeaderView::Stretch);
    m_paid = new QLabel(QStringLiteral("Não"), search);
    m_paid->setObjectName(QStringLiteral("LbPago"));
    // Each move to another note updates the paid label and the patient box's enabled state.
    connect(&notes, &TableObject::currentChanged, this, [this] {
        m_paid->setText(paidText());
        refreshPayee();
    });
    QLabel *deleteAll = link(QStringLiteral("Excluir Todas"), QStringLiteral("LbExcluirTodas"), search);
    connect(deleteAll, &QLabel::linkActivated, this, &TFrmPromissoria::excluirTodas);
    QGroupBox *filter = filterBox(search);
    auto *paidRow = new QHBoxLayout;
    paidRow->addWidget(new QLabel(QStringLiteral("Pago:"), search));
    paidRow->addWidget(m_paid);
    paidRow->addStretch();
    paidRow->addWidget(deleteAll);
    auto *searchLayout = new QVBoxLayout(search);
    searchLayout->addWidget(grid, 1);
    searchLayout->addLayout(paidRow);
    searchLayout->addWidget(filter);
    return search;
}

// "Filtrar": paid or not, and the span of due dates.
QGroupBox *TFrmPromissoria::filterBox(QWidget *parent)
{
    auto *filter = new QGroupBox(QStringLiteral("Filtrar"), parent);
    m_filterPaid = new QComboBox(filter);
    m_filterPaid->setObjectName(QStringLiteral("CbPago"));
    // The empty first item means "no paid condition"; currentFilter compares these exact texts.
    m_filterPaid->addItems({QString(), QStringLiteral("Sim"), QStringLiteral("Não")});
    m_filterFrom = new QLineEdit(filter);
    m_filterFrom->setObjectName(QStringLiteral("EdVencimentoInicial"));
    m_filterFrom->setInputMask(QStringLiteral("99/99/9999"));
    m_filterTo = new QLineEdit(filter);
    m_filterTo->setObjectName(QStringLiteral("EdVencimentoFinal"));
    m_filterTo->setInputMask(QStringLiteral("99/99/9999"));
    for (QLineEdit *box : {m_filterFrom, m_filterTo})
        box->setMinimumWidth(95);
    auto *filterButton = namedButton(filter, QStringLiteral("Filtrar"), QStringLiteral("BtFiltrar"));
    connect(filterButton, &QPushButton::clicked, this, &TFrmPromissoria::filtrar);
    auto *clearButton = namedButton(filter, QStringLiteral("Limpar"), QStringLiteral("BtLimpar"));
    connect(clearButton, &QPushButton::clicked, this, &TFrmPromissoria::limpar);
    auto *filterLayout = new QHBoxLayout(filter);
    filterLayout->addWidget(new QLabel(QStringLiteral("Pago"), filter));
    filterLayout->addWidget(m_filterPaid);
    filterLayout->addWidget(new QLabel(QStringLiteral("Vencimento inicial"), filter));
    filterLayout->addWidget(m_filterFrom);
    filterLayout->addWidget(new QLabel(QStringLiteral("Vencimento final"), filter));
    filterLayout->addWidget(m_filterTo);
    filterLayout->addWidget(filterButton);
    filterLayout->addWidget(clearButton);
    return filter;
}

void TFrmPromissoria::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    TableObject &notes = m_dados.TblPromissoria();
    // Moves to the first note only when nothing is current and no edit is pending, so reopening
    // the window keeps both the position and any edit in progress.
    if (!notes.hasCurrentRow() && !notes.isEditing())
        notes.first();
    m_binding->refresh();
    m_paid->setText(paidText());
    refreshPayee();
}

void TFrmPromissoria::hideEvent(QHideEvent *event)
{
    TableObject &notes = m_dados.TblPromissoria();
    // A pending edit is validated and saved on hide. If the check or the save fails, the failure
    // is reported and the edit cancelled, so no unsaved row is left open.
    if (notes.isEditing() && !(checkTyped() && m_notes.save())) {
        tellFailure(notes, m_dialogs);
        notes.cancel();
    }
    QDialog::hideEvent(event);
}

void TFrmPromissoria::refreshPayee()
{
    // The patient list is open only while the payee is a patient.
    m_patient->setEnabled(m_dados.TblPromissoria().isEditing() && m_payeeKind->checkedId() == 1);
}

QString TFrmPromissoria::paidText() const
{
    TableObject &notes = m_dados.TblPromissoria();
    // Only a current note with Pago equal to 1 reads "Sim"; no current row, or any other value,
    // reads "Não".
    return notes.hasCurrentRow() && notes.value(QStringLiteral("Pago")).toInt() == 1 ? QStringLiteral("Sim")
                                                                                     : QStringLiteral("Não");
}

bool TFrmPromissoria::checkTyped()
{
    // The typed amount is committed first so amountProblem judges what is on screen rather than an
    // older value. Dates are checked before the amount, and each check stops at its first message.
    m_value->commit();
    if (const auto message = invalidDateMessage(m_dates)) {
        m_dialogs.message(*message);
        return false;
    }
    if (const auto problem = m_notes.amountProblem()) {
        m_dialogs.message(*problem);
        m_value->setFocus();
        return false;
    }
    return true;
}

void TFrmPromissoria::novo()
{
    TableObject &notes = m_dados.TblPromissoria();
    // When append fails nothing is set. Otherwise the new note starts unpaid and issued on the
    // data module's clock date, and the binding is refreshed so the widgets show those defaults.
    if (!notes.append())
        return;
    notes.setValue(QStringLiteral("Pago"), 0);
    notes.setValue(QStringLiteral("Data"), m_dados.clock().today());
    m_binding->refresh();
    refreshPayee();
    // Looked up by object name; if no child has it, focus stays where it was.
    if (auto *first = findChild<QWidget *>(QStringLiteral("EdNumero")))
        first->setFocus();
}

void TFrmPromissoria::salvar()
{
    TableObject &notes = m_dados.TblPromissoria();
    // Without a pending edit there is nothing to save; checkTyped has already shown its own
    // message when it refuses.
    if (!notes.isEditing() || !checkTyped())
        return;
    // An amount missing or out of the range of the words was refused above; a failed save
    // saves nothing.
    if (m_notes.save())
        m_dialogs.notice(QStringLiteral("Registro Salvo"));
    else
        tellFailure(notes, m_dialogs);
    // Refreshed after success and after failure alike, so the widgets show the table's present
    // values.
    m_binding->refresh();
    refreshPayee();
}

void TFrmPromissoria::editar()
{
    m_dados.TblPromissoria().edit();
    refreshPayee();
}

void TFrmPromissoria::cancelar()
{
    m_dados.TblPromissoria().cancel();
    m_binding->refresh();
    refreshPayee();
}

void TFrmPromissoria::excluir()
{
    TableObject &notes = m_dados.TblPromissoria();
    // Needs a current note and a confirmation whose default answer is No.
    if (notes.hasCurrentRow() && m_dialogs.question(QStringLiteral("deseja excluir este registro?"), DefaultAnswer::No))
        notes.remove(); // failures are ignored
}

void TFrmPromissoria::atualizar()
{
    m_dados.TblPromissoria().refresh();
}

void TFrmPromissoria::setFilterInputs(const QString &paid, const QString &from, const QString &to)
{
    m_filterPaid->setCurrentText(paid);
    m_filterFrom->setText(from);
    m_filterTo->setText(to);
}

Filter TFrmPromissoria::currentFilter() const
{
    // Every condition is ANDed onto Codigo ≠ 0, so with all boxes empty only that remains. With
    // "Não" and only a final date, the result is Codigo ≠ 0 AND Pago = 0 AND Vencimento ≤ final.
    Filter f = Filter::notEquals(QStringLiteral("Codigo"), 0);
    if (m_filterPaid->currentText() == QStringLiteral("Sim"))
        f = f && Filter::equals(QStringLiteral("Pago"), 1);
    else if (m_filterPaid->currentText() == QStringLiteral("Não"))
        f = f && Filter::equals(QStringLiteral("Pago"), 0);
    // A date that does not parse, such as an empty mask, adds no bound.
    if (const QDate from = dateFromText(m_filterFrom->text()); from.isValid())
        f = f && Filter::greaterOrEqual(QStringLiteral("Vencimento"), from);
    if (const QDate to = dateFromText(m_filterTo->text()); to.isValid())
        f = f && Filter::lessOrEqual(QStringLiteral("Vencimento"), to);
    return f;
}

void TFrmPromissoria::filtrar()
{
    // Checked first because currentFilter quietly drops a date it cannot parse, which would widen
    // the list without telling anyone.
    if (const auto message = invalidDateMessage({m_filterFrom, m_filterTo})) {
        m_dialogs.message(*message);
        return;
    }
    m_dados.TblPromissoria().setFilter(currentFilter());
    m_binding->refresh();
}

void TFrmPromissoria::limpar()
{
    // Emptying the boxes and filtering again leaves only the base Codigo ≠ 0 filter.
    setFilterInputs(QString(), QString(), QString());
    filtrar();
}

void TFrmPromissoria::excluirTodas()
{
    // Only the boxes' dates are checked here; the deletion itself uses the filter already applied
    // to the table.
    if (const auto message = invalidDateMessage({m_filterFrom, m_filterTo})) {
        m_dialogs.message(*message);
        return;
    }
    if (!m_dialogs.question(QStringLiteral("deseja realmente excluir todas as promissórias do filtro?"), DefaultAnswer::No))
        return;
    // The warning box of the last question.
    if (!m_dialogs.question(QStringLiteral("processo sem volta!  continua?"), DefaultAnswer::No, QStringLiteral("Atenção")))
        return;
    TableObject &notes = m_dados.TblPromissoria();
    // Any pending edit is dropped before the mass deletion.
    if (notes.isEditing())
        notes.cancel();
    // Exactly the notes the list shows: the filter of the boxes as they were applied.
    m_notes.deleteAll(notes.filter().isAll() ? Filter::notEquals(QStringLiteral("Codigo"), 0) : notes.filter());
    m_binding->refresh();
}

void TFrmPromissoria::gerarSerie()
{
    TableObject &notes = m_dados.TblPromissoria();
    // A pending edit is saved first, so the series is made from the note as stored; if saving
    // fails, no series is made.
    if (notes.isEditing()) {
        if (!checkTyped() || !m_notes.save()) {
            tellFailure(notes, m_dialogs);
            return;
        }
    }
    if (!notes.hasCurrentRow())
        return;
    if (!m_dialogs.question(QStringLiteral("deseja realmente gerar série desta promissória?"), DefaultAnswer::Yes))
        return;
    const auto countText =
        m_dialogs.input(Caption, QStringLiteral("informe o número de promissórias desejadas (com a atual)"), QString());
    // The count includes the current note and must lie between 1 and MaximumNotes; a cancelled
    // prompt is treated as invalid.
    const auto count = countText ? wholeNumberFromPrompt(*countText, 1, MaximumNotes) : std::nullopt;
    if (!count) {
        m_dialogs.message(QStringLiteral("o número informado é inválido.  refaça a operação"));
        return;
    }
    // Yes keeps FixedDay and asks for a day from 1 to 30; No switches to Interval and asks for 1
    // to MaximumNoteInterval days. amount holds whichever of the two was asked.
    NoteSeriesStep step = NoteSeriesStep::FixedDay;
    std::optional<qint64> amount;
    if (m_dialogs.question(QStringLiteral("[sim] - gerar as promissórias com o dia do vencimento fixo") + u'\n' +
                           QStringLiteral("[não] - gerar as promissórias utilizando um intervalo de dias"), DefaultAnswer::Yes)) {
        const auto day =
            m_dialogs.input(Caption, QStringLiteral("informe o dia de vencimento das promissórias"), QStringLiteral("1"));
        amount = day ? wholeNumberFromPrompt(*day, 1, 30) : std::nullopt;
        if (!amount) {
            m_dialogs.message(QStringLiteral("dia informada é inválido.  refaça a operação"));
            return;
        }
    } else {
        step = NoteSeriesStep::Interval;
        const auto interval =
            m_dialogs.input(Caption, QStringLiteral("informe o período em dias do vencimento das promissórias"), QString());
        amount = interval ? wholeNumberFromPrompt(*interval, 1, MaximumNoteInterval) : std::nullopt;
        if (!amount) {
            m_dialogs.message(QStringLiteral("período informado é inválido.  refaça a operação"));
            return;
        }
    }
    QString error;
    // On failure, error is filled but not shown; tellFailure reports the table's failure and a
    // generic retry message follows.
    if (!m_notes.generateSeries(int(*count), step, int(*amount), &error)) {
        tellFailure(notes, m_dialogs);
        m_dialogs.message(QStringLiteral("não consegui gerar a série.  tente de novo."));
        return;
    }
    m_binding->refresh();
    m_dialogs.message(QStringLiteral("série de promissórias geradas com sucesso"));
}

void TFrmPromissoria::imprimir()
{
    TableObject &notes = m_dados.TblPromissoria();
    // Printing is silently refused while a note is being edited.
    if (notes.isEditing())
        return;
    QString error;
    std::optional<QList<NotePrint>> printed;
    if (m_dialogs.question(QStringLiteral("imprimir série?"), DefaultAnswer::Yes)) {
        const auto fromText = m_dialogs.input(Caption, QStringLiteral("do código interno"), QString());
        // Both bounds are internal codes from 0 up; the second is asked only when the first is
        // valid, and any invalid or cancelled answer ends with one message.
        const auto from = fromText ? wholeNumberFromPrompt(*fromText, 0, std::numeric_limits<qint64>::max()) : std::nullopt;
        const auto toText = from ? m_dialogs.input(Caption, QStringLiteral("até o código interno"), QString()) : std::nullopt;
        const auto to = toText ? wholeNumberFromPrompt(*toText, 0, std::numeric_limits<qint64>::max()) : std::nullopt;
        if (!from || !to) {
            m_dialogs.message(QStringLiteral("número informado é inválido.  refaça a operação"));
            return;
        }
        printed = m_notes.range(*from, *to, &error);
    } else {
        printed = m_notes.current(&error);
    }
    // No result with an empty error ends without any message.
    if (!printed) {
        if (!error.isEmpty())
            m_dialogs.message(error);
        return;
    }
    // The notes are previewed with the clinic's data through m_outputs.
    m_outputs.preview(promissoryNoteReport(clinicData(m_dados), *printed), this);
    // Afterwards the list shows every note again.
    notes.clearFilter();
    m_binding->refresh();
}

} // namespace quelvara::finance
