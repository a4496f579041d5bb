/*
 * Shows one patient's clinical record as a single formatted text, and that patient's exams and
 * procedures as a grid with an edit form; each is bound to its own table through its own
 * FieldBinding. The record is opened the first time the window is shown, and if that fails the
 * error is shown and the window rejects itself on the next event-loop turn. An event filter on the
 * text and on the exam name turns a released F11 into a delayed date-time-user stamp, and typed
 * keys into a completion of the exam name from the services. Leaving the name fills in its price.
 * Closing asks whether to save the record, posts or cancels a pending exam, and clears the record
 * table's filter.
 */
#include "clinical/frm_prontuario.h"

#include "clinical/choosers.h"
#include "clinical/clinical_record.h"
#include "clinical/clinical_reports.h"
#include "clinical/clinical_text.h"
#include "clinical/frm_resultado.h"
#include "clinical/patient_document_window.h"
#include "clinical/rich_text_box.h"
#include "data/dm_dados.h"
#include "domain/clock.h"
#include "patients/frm_anexos.h"
#include "reports/report_preview.h"
#include "widgets/currency_edit.h"
#include "widgets/data_grid_model.h"
#include "widgets/dialog_service.h"
#include "widgets/field_binding.h"
#include "widgets/not_yet_available.h"
#include "widgets/on_demand_windows.h"
#include "widgets/record_toolbar.h"
#include "widgets/window_rules.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

namespace quelvara {

namespace {

// Only 1 reads as "Sim"; 0, null or any other number reads as "Não".
QString doneText(const QVariant &value)
{
    return value.toInt() == 1 ? QStringLiteral("Sim") : QStringLiteral("Não");
}

// "Realizado" in the grid, picked as "Sim" or "Não" and stored as 1 or 0.
class DoneDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // The box lists "Sim" at index 0 and "Não" at index 1, and the two methods below map between
    // that index and the stored value.
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &) const override
    {
        auto *box = new QComboBox(parent);
        box->addItems({QStringLiteral("Sim"), QStringLiteral("Não")});
        return box;
    }
    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        // A stored 1 selects index 0 ("Sim"), and any other value selects "Não".
        static_cast<QComboBox *>(editor)->setCurrentIndex(index.data(Qt::EditRole).toInt() == 1 ? 0 : 1);
    }
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override
    {
        // Index 0 writes 1 and index 1 writes 0, so the grid only ever stores those two values.
        model->setData(index, static_cast<QComboBox *>(editor)->currentIndex() == 0 ? 1 : 0, Qt::EditRole);
    }
};

// Keys after which the exam name is completed: those that typed text.
bool typedText(const QKeyEvent *event)
{
    // Needs a non-empty text whose first character is printable, and Backspace and Delete are
    // excluded by key, so removing characters never completes the name again.
    return !event->text().isEmpty() && event->text().at(0).isPrint() && event->key() != Qt::Key_Backspace &&
           event->key() != Qt::Key_Delete;
}

} // namespace

// The patient code stays fixed for the window's life: it narrows the exams, is written into each
// new exam and is passed to the attachments and result windows.
TFrmProntuario::TFrmProntuario(TDmDados &dados, DialogService &dialogs, qlonglong patient, QWidget *parent)
    : QDialog(parent)
    , m_dados(dados)
    , m_dialogs(dialogs)
    , m_patient(patient)
    , m_recordBinding(new FieldBinding(dados.TblProntuario(), this))
    , m_examBinding(new FieldBinding(dados.TblExames(), this))
{
    setObjectName(QStringLiteral("TFrmProntuario"));
    setWindowTitle(QStringLiteral("Prontuário de Paciente"));
    TableObject &exams = dados.TblExames();

    // The record.
    m_record = new RichTextBox(this);
    m_record->setObjectName(QStringLiteral("EdProntuario"));
    m_record->bind(*m_recordBinding, QStringLiteral("Prontuario"));
    m_record->onDamaged = [this](const QString &message) { m_dialogs.message(message); };
    // The window filters the text box's events so that eventFilter can catch F11.
    m_record->installEventFilter(this);
    auto *small = windowButton(QStringLiteral("Fonte Pequena"), QStringLiteral("BtFontePequena"), this);
    auto *medium = windowButton(QStringLiteral("Fonte Média"), QStringLiteral("BtFonteMedia"), this);
    auto *large = windowButton(QStringLiteral("Fonte Grande"), QStringLiteral("BtFonteGrande"), this);
    auto *custom = windowButton(QStringLiteral("Personalizar"), QStringLiteral("BtPersonalizar"), this);
    auto *clear = windowButton(QStringLiteral("Limpar Prontuário"), QStringLiteral("BtLimparProntuario"), this);
    auto *print = windowButton(QStringLiteral("Imprimir Prontuário"), QStringLiteral("BtImprimirProntuario"), this);
    auto *attachments = windowButton(QStringLiteral("Anexos"), QStringLiteral("BtAnexos"), this);
    auto *chart = windowButton(QStringLiteral("Odontograma"), QStringLiteral("BtOdontograma"), this);
    // Each size button resizes the whole text and stores it at once (see fontSize).
    connect(small, &QPushButton::clicked, this, [this] { fontSize(8); });
    connect(medium, &QPushButton::clicked, this, [this] { fontSize(10); });
    connect(large, &QPushButton::clicked, this, [this] { fontSize(12); });
    connect(custom, &QPushButton::clicked, this, &TFrmProntuario::personalizar);
    connect(clear, &QPushButton::clicked, this, &TFrmProntuario::limparProntuario);
    connect(print, &QPushButton::clicked, this, &TFrmProntuario::imprimirProntuario);
    connect(attachments, &QPushButton::clicked, this, &TFrmProntuario::anexos);
    connect(chart, &QPushButton::clicked, this, &TFrmProntuario::odontograma);
    // Two rows: the text's look, then what is done with the record.
    auto *recordButtons = new QVBoxLayout;
    for (const auto &row : {std::initializer_list<QPushButton *>{small, medium, large, custom},
                            std::initializer_list<QPushButton *>{clear, print, attachments, chart}}) {
        auto *line = new QHBoxLayout;
        for (QPushButton *b : row)
            line->addWidget(b);
        line->addStretch();
        recordButtons->addLayout(line);
    }
    auto *recordLayout = new QVBoxLayout;
    recordLayout->addWidget(new QLabel(QStringLiteral("F11 - Adicionar data, hora e usuário"), this));
    recordLayout->addWidget(m_record, 1);
    recordLayout->addLayout(recordButtons);

    // The exams and procedures.
    m_examGrid = new QTableView(this);
    m_examGrid->setObjectName(QStringLiteral("GrExames"));
    m_examGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_examGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_examGrid->verticalHeader()->hide();
    m_examGrid->horizontalHeader()->setStretchLastSection(true);
    // The third column shows Realizado as "Sim" or "Não" through doneText.
    m_examModel = new DataGridModel(exams,
                                    {{QStringLiteral("Procedimento_Exame"), QStringLiteral("Procedimento/Exame")},
                                     {QStringLiteral("Data"), QStringLiteral("Data")},
                                     {QStringLiteral("Realizado"), QStringLiteral("Realizado"), doneText, true}},
                                    this);
    m_examGrid->setModel(m_examModel);
    // Column 2 is Realizado, edited through the Sim/Não box instead of as a number.
    m_examGrid->setItemDelegateForColumn(2, new DoneDelegate(m_examGrid));
    m_examModel->attach(m_examGrid);

    m_examName = new QLineEdit(this);
    m_examName->setObjectName(QStringLiteral("EdProcedimento_Exame"));
    m_examName->setMaxLength(255);
    m_examBinding->bind(m_examName, QStringLiteral("Procedimento_Exame"));
    // The name box is filtered for its key releases, which drive the name completion.
    m_examName->installEventFilter(this);
    // Leaving the name looks up the price of the service with that name.
    connect(m_examName, &QLineEdit::editingFinished, this, &TFrmProntuario::priceExam);
    m_plan = new CodeChooser(this);
    m_plan->setObjectName(QStringLiteral("CbConvenio"));
    m_plan->bind(*m_examBinding, QStringLiteral("Convenio"));
    auto *form = new QLineEdit(this);
    form->setObjectName(QStringLiteral("EdGuia"));
    m_examBinding->bind(form, QStringLiteral("Guia"));
    auto *date = new QLineEdit(this);
    date->setObjectName(QStringLiteral("EdData"));
    // The mask asks for two, two and four digits with '_' for blanks, and its 10 characters match
    // the maximum length.
    date->setInputMask(QStringLiteral("99/99/9999;_"));
    date->setMaxLength(10);
    m_examBinding->bind(date, QStringLiteral("Data"));
    auto *price = new CurrencyEdit(this);
    price->setObjectName(QStringLiteral("EdValor"));
    bindCurrency(*m_examBinding, price, QStringLiteral("Valor"));
    m_done = new QCheckBox(QStringLiteral("Realizado"), this);
    m_done->setObjectName(QStringLiteral("CkRealizado"));
    m_examBinding->bind(m_done, QStringLiteral("Realizado"));

    m_examBar = new RecordToolbar(exams, dialogs, this,
                                  {RecordToolbar::Novo, RecordToolbar::Editar, RecordToolbar::Salvar, RecordToolbar::Cancelar,
                                   RecordToolbar::Excluir, RecordToolbar::Atualizar});
    m_examBar->button(RecordToolbar::Editar)->setText(QStringLiteral("Alterar"));
    // Each new exam gets the window's patient at once, so it belongs to this patient before
    // anything else is typed.
    m_examBar->setAction(RecordToolbar::Novo, [this, &exams] {
        if (exams.insert()) {
            exams.setValue(QStringLiteral("Paciente"), m_patient);
            m_examName->setFocus();
        }
    });
    // Removing needs a current row and a confirmation whose default is No.
    m_examBar->setAction(RecordToolbar::Excluir, [this, &exams] {
        if (exams.hasCurrentRow() && m_dialogs.question(QStringLiteral("posso excluir este exame?"), DefaultAnswer::No))
            exams.remove();
    });
    // This extra button on the exam bar opens the result window through resultado.
    QPushButton *result = m_examBar->addButton(QStringLiteral("Resultado"));
    result->setObjectName(QStringLiteral("BtResultado"));
    connect(result, &QPushButton::clicked, this, &TFrmProntuario::resultado);

    auto *examFields = new QGridLayout;
    examFields->addWidget(new QLabel(QStringLiteral("Procedimento/Exame"), this), 0, 0);
    examFields->addWidget(m_examName, 0, 1, 1, 3);
    examFields->addWidget(new QLabel(QStringLiteral("Convênio"), this), 1, 0);
    examFields->addWidget(m_plan, 1, 1);
    examFields->addWidget(new QLabel(QStringLiteral("Guia"), this), 1, 2);
    examFields->addWidget(form, 1, 3);
    examFields->addWidget(new QLabel(QStringLiteral("Data"), this), 2, 0);
    examFields->addWidget(date, 2, 1);
    examFields->addWidget(new QLabel(QStringLiteral("Valor"), this), 2, 2);
    examFields->addWidget(price, 2, 3);
    examFields->addWidget(m_done, 3, 1);
    examFields->setColumnStretch(1, 1);
    examFields->setColumnStretch(3, 1);
    auto *examGroup = new QGroupBox(QStringLiteral("Exames/Procedimentos"), this);
    auto *examLayout = new QVBoxLayout(examGroup);
    examLayout->addWidget(m_examGrid, 1);
    examLayout->addLayout(examFields);
    examLayout->addWidget(m_examBar);

    auto *layout = new QHBoxLayout(this);
    layout->addLayout(recordLayout, 3);
    layout->addWidget(examGroup, 2);
    setReadingOrder({m_record, small, medium, large, custom, clear, print, attachments, chart, m_examGrid, m_examName, m_plan,
                     form, date, price, m_done, m_examBar});
    resize(1300, 680);

    // These are the default openers, and tests may replace them. Both pass the installation's
    // relabelling so the child windows word their captions the same way. openChart has no default,
    // so the chart button reports the feature as not available.
    openAttachments = [this](qlonglong code) {
        execOnDemand<TFrmAnexos>(Relabelling::forInstallation(m_dados.settings()), m_dados, m_dialogs, code, this);
    };
    openResult = [this] {
        execOnDemand<TFrmResultado>(Relabelling::forInstallation(m_dados.settings()), m_dados, m_dialogs, m_patient, this);
    };
}

QLineEdit *TFrmProntuario::edit(const QString &field) const
{
    return findChild<QLineEdit *>(QStringLiteral("Ed") + field);
}

QPushButton *TFrmProntuario::button(const QString &objectName) const
{
    return findChild<QPushButton *>(objectName);
}

void TFrmProntuario::showEvent(QShowEvent *event)
{
    // This runs only on the first show, so hiding and showing the window again neither reopens the
    // record nor resets the filter.
    if (!m_opened) {
        m_opened = true;
        m_plan->setChoices(choicesByName(m_dados, QStringLiteral("convenios")));
        QString error;
        if (!openClinicalRecord(m_dados, m_patient, &error)) {
            m_dialogs.message(error);
            // Rejection is queued with a zero timer instead of being called inside the show event.
            // The filter and refresh below still run in this pass.
            QTimer::singleShot(0, this, &QDialog::reject);
        }
        // The exams come narrowed to the patient; narrowed again, should they not be.
        m_dados.TblExames().setFilter(Filter::equals(QStringLiteral("Paciente"), m_patient));
        // The fields are refreshed only after both tables are opened and narrowed, so they show
        // this patient's rows.
        m_recordBinding->refresh();
        m_examBinding->refresh();
    }
    QDialog::showEvent(event);
}

// Closing asks about unsaved record changes, with Yes as the default. A failed save keeps the
// window open. A pending exam, by contrast, is posted without asking and dropped if the post
// fails.
void TFrmProntuario::done(int result)
{
    TableObject &records = m_dados.TblProntuario();
    if (records.isEditing()) {
        if (m_dialogs.question(QStringLiteral("deseja que eu salve as alterações no prontuário do paciente?"), DefaultAnswer::Yes)) {
            if (!records.post()) {
                if (records.failureConcernsUser())
                    m_dialogs.message(records.lastError());
                return; // the record stays open, with its changes
            }
        } else {
            records.cancel();
        }
    }
    TableObject &exams = m_dados.TblExames();
    if (exams.isEditing() && !exams.post()) {
        if (exams.failureConcernsUser())
            m_dialogs.message(exams.lastError());
        // The failed exam is cancelled whether or not its error was shown, so the close goes on.
        exams.cancel();
    }
    // This is reached only when the record was saved, cancelled or not being edited.
    records.clearFilter();
    QDialog::done(result);
}

bool TFrmProntuario::eventFilter(QObject *watched, QEvent *event)
{
    // Only key releases are looked at, and an auto-repeated F11 is ignored, so holding the key
    // adds one stamp. Every event is passed on to the base filter.
    if (event->type() == QEvent::KeyRelease) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (watched == m_record && key->key() == Qt::Key_F11 && !key->isAutoRepeat())
            stamp();
        else if (watched == m_examName)
            completeExamName(key);
    }
    return QDialog::eventFilter(watched, event);
}

void TFrmProntuario::stamp()
{
    TableObject &records = m_dados.TblProntuario();
    // No stamp goes on a damaged text, or when the record cannot be put in edit mode. edit() is
    // tried only if the record is not already being edited.
    if (m_record->isDamaged() || !(records.isEditing() || records.edit()))
        return;
    // Each F11 adds its own stamp, taken when it is added.
    QPointer<TFrmProntuario> self(this);
    QTimer::singleShot(stampDelay, this, [self] {
        if (!self || self->m_record->isDamaged())
            return;
        // The time and the user name are read when the timer fires, not when F11 was released.
        appendStamp(*self->m_record->document(),
                    recordStamp(self->m_dados.clock().now(), self->m_dados.session().CurrentUserName));
        // The document is stored into the record field. The cursor then goes to the end and the
        // box takes focus, so typing continues after the stamp.
        self->m_record->store();
        self->m_record->moveCursor(QTextCursor::End);
        self->m_record->setFocus();
    });
}

void TFrmProntuario::fontSize(int points)
{
    // Every character of a damaged text is left as it is.
    if (m_record->isDamaged())
        return;
    setWholeTextSize(*m_record->document(), points);
    TableObject &records = m_dados.TblProntuario();
    // The record is posted only when the store succeeded and the record is in edit mode; this
    // method never enters edit mode itself. A failed post is shown only when failureConcernsUser
    // allows it.
    if (m_record->store() && records.isEditing() && !records.post() && records.failureConcernsUser())
        m_dialogs.message(records.lastError());
    // The cursor returns to the start after resizing.
    m_record->moveCursor(QTextCursor::Start);
}

void TFrmProntuario::personalizar()
{
    QTextCursor cursor = m_record->textCursor();
    // A selection is required here, unlike the templates window's font button, which works at the
    // cursor.
    if (!cursor.hasSelection()) {
        m_dialogs.message(QStringLiteral("selecione primeiramente o texto que receberá a nova formatação da fonte"));
        return;
    }
    const std::optional<QFont> font = m_dialogs.font(cursor.charFormat().font());
    if (!font)
        return;
    applyFont(cursor, *font);
    m_record->setTextCursor(cursor);
}

void TFrmProntuario::limparProntuario()
{
    if (!m_dialogs.question(QStringLiteral("posso limpar os dados do prontuário?"), DefaultAnswer::No))
        return;
    TableObject &records = m_dados.TblProntuario();
    // The cleared text is set on the table but not posted here; it is saved or dropped when the
    // window closes.
    if (!(records.isEditing() || records.edit()))
        return;
    // An explicit clearing also replaces a record that could not be read.
    records.setValue(QStringLiteral("Prontuario"), QString());
}

void TFrmProntuario::imprimirProntuario()
{
    // The printed record words its captions as the window does (campos.properties).
    PatientPrintData patient = readPatientPrintData(m_dados, m_patient);
    // The caption function copies the relabelling into the lambda, so it does not depend on this
    // window's lifetime.
    patient.caption = [relabelling = Relabelling::forInstallation(m_dados.settings())](const QString &text) {
        return relabelling.caption(text);
    };
    // The printed text is the record field as stored in the table, dated with the data module's
    // clock.
    const ReportLayout layout = clinicalRecordReport(
        patient, m_dados.TblProntuario().value(QStringLiteral("Prontuario")).toString(), m_dados.clock().today());
    // A preview set by a test replaces the on-screen preview.
    if (preview)
        preview(layout);
    else
        showPreview(layout, this);
}

void TFrmProntuario::anexos()
{
    // Nothing happens if the opener has been cleared.
    if (openAttachments)
        openAttachments(m_patient);
}

void TFrmProntuario::odontograma()
{
    if (openChart)
        openChart(m_patient);
    else
        showNotYetAvailable(m_dialogs);
}

void TFrmProntuario::resultado()
{
    TableObject &exams = m_dados.TblExames();
    // The result window opens only when an exam is selected or being edited, and it is given the
    // patient, not the exam.
    if ((exams.hasCurrentRow() || exams.isEditing()) && openResult)
        openResult();
}

void TFrmProntuario::completeExamName(QKeyEvent *event)
{
    // Completion happens only with the cursor at the end and no selection, never in mid-text or
    // while a completed tail is still selected.
    if (!typedText(event) || m_examName->text().isEmpty())
        return;
    const QString typed = m_examName->text();
    if (m_examName->cursorPosition() != typed.size() || m_examName->hasSelectedText())
        return;
    const std::optional<QString> service = serviceCompletion(m_dados, typed);
    // No match, or a match no longer than what was typed, leaves the text alone.
    if (!service || service->size() <= typed.size())
        return;
    // The rest of the name, selected: typing on replaces it, leaving the field accepts it.
    const QString completed = typed + service->mid(typed.size());
    m_examName->setText(completed);
    m_examName->setSelection(typed.size(), completed.size() - typed.size());
    // The completed name also goes through the binding, so the exam holds what the box shows.
    m_examBinding->write(QStringLiteral("Procedimento_Exame"), completed);
}

void TFrmProntuario::priceExam()
{
    TableObject &exams = m_dados.TblExames();
    // A price is set only while the exam is being edited; a name with no service price leaves
    // Valor as it is.
    if (!exams.isEditing())
        return;
    if (const std::optional<double> price = servicePrice(m_dados, m_examName->text()))
        exams.setValue(QStringLiteral("Valor"), *price);
}

} // namespace quelvara
