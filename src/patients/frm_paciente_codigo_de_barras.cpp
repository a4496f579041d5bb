/*
 * Shows one patient's card code in a modal window: the name from the pacientes table, the code
 * read through PatientCard, and its barcode picture. openFor stores the patient and runs exec.
 * When no patient was given, showEvent takes the current row of the patients table, and done puts
 * the stored patient back to 0 so the next showing reads the table again. showState redraws every
 * field from the database after each showing and each generate. Because of this, Generate is
 * enabled only while the patient has no code and Print only once one exists.
 */
#include "patients/frm_paciente_codigo_de_barras.h"

#include "data/dm_dados.h"
#include "patients/barcode_view.h"
#include "reports/report_preview.h"
#include "widgets/dialog_service.h"
#include "widgets/window_rules.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace quelvara {

TFrmPacienteCodigoDeBarras::TFrmPacienteCodigoDeBarras(TDmDados &dados, DialogService &dialogs, QWidget *parent)
    : QDialog(parent)
    , m_dados(dados)
    , m_dialogs(dialogs)
    , m_card(dados)
{
    setObjectName(QStringLiteral("TFrmPacienteCodigoDeBarras"));
    setWindowTitle(QStringLiteral("Código de Barras do paciente"));
    // The default preview opens the print preview over this dialog; preview is a public member, so
    // a caller can swap in its own display of the card.
    preview = [this](const ReportLayout &layout) { showPreview(layout, this); };

    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("EdNome"));
    makeReadOnly(m_name);
    m_name->setMinimumWidth(320);
    m_code = new QLineEdit(this);
    m_code->setObjectName(QStringLiteral("EdCodigoBarras"));
    makeReadOnly(m_code);
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("LbStatus"));
    m_barcode = new BarcodeView(this);

    m_generate = new QPushButton(QStringLiteral("Gerar Código de Barras"), this);
    m_generate->setObjectName(QStringLiteral("BtGerar"));
    m_print = new QPushButton(QStringLiteral("Imprimir"), this);
    m_print->setObjectName(QStringLiteral("BtImprimir"));
    m_reader = new QPushButton(QStringLiteral("Ler Código de Barras"), this);
    m_reader->setObjectName(QStringLiteral("BtLerCodigo"));
    // The reader button stays hidden until setReaderOpener gives it something to open.
    m_reader->hide();
    // With autoDefault off, Enter pressed in the window does not press Generate, Print or the
    // reader button.
    for (QPushButton *button : {m_generate, m_print, m_reader})
        button->setAutoDefault(false);
    connect(m_generate, &QPushButton::clicked, this, &TFrmPacienteCodigoDeBarras::gerar);
    connect(m_print, &QPushButton::clicked, this, &TFrmPacienteCodigoDeBarras::imprimir);
    // The opener is checked at click time, so an opener cleared after the button was shown is
    // never called.
    connect(m_reader, &QPushButton::clicked, this, [this] {
        if (m_openReader)
            m_openReader();
    });

    auto *fields = new QGridLayout;
    fields->addWidget(new QLabel(QStringLiteral("Paciente:"), this), 0, 0);
    fields->addWidget(m_name, 0, 1);
    fields->addWidget(new QLabel(QStringLiteral("Código de Barras:"), this), 1, 0);
    fields->addWidget(m_code, 1, 1);
    fields->addWidget(m_status, 2, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_generate);
    buttons->addWidget(m_print);
    buttons->addStretch();
    buttons->addWidget(m_reader);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addWidget(m_barcode, 0, Qt::AlignHCenter);
    layout->addLayout(buttons);
}

void TFrmPacienteCodigoDeBarras::setReaderOpener(std::function<void()> opener)
{
    m_openReader = std::move(opener);
    // The button is visible exactly while an opener is set; passing an empty function hides it
    // again.
    m_reader->setVisible(bool(m_openReader));
}

int TFrmPacienteCodigoDeBarras::openFor(qlonglong patient)
{
    // A patient of 0 tells showEvent to take the patient from the current row of the patients
    // table.
    m_patient = patient;
    return exec();
}

void TFrmPacienteCodigoDeBarras::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // m_fromTable remembers where the patient came from, so done() only forgets a patient that was
    // taken from the table; one given to openFor stays readable through patient() after closing.
    m_fromTable = m_patient == 0;
    if (m_fromTable)
        m_patient = m_dados.TblPacientes().value(QStringLiteral("Codigo")).toLongLong();
    showState();
}

void TFrmPacienteCodigoDeBarras::done(int result)
{
    // Resetting to 0 makes the next showing read the table's current row again instead of reusing
    // this patient.
    if (m_fromTable)
        m_patient = 0;
    QDialog::done(result);
}

void TFrmPacienteCodigoDeBarras::showState()
{
    QString name;
    // If the query fails or finds no row, the name box is left empty.
    if (auto q = m_dados.runner().run(QStringLiteral("SELECT `Nome` FROM `pacientes` WHERE `Codigo` = ?"), {m_patient});
        q && q->next())
        name = q->value(0).toString();
    const QString code = m_card.code(m_patient);
    m_name->setText(name);
    m_code->setText(code);
    // For example, an empty code gives the red "ainda não gerado" status, an enabled Generate, a
    // disabled Print and a hidden barcode.
    const bool generated = !code.isEmpty();
    m_status->setText(generated ? QStringLiteral("código gerado.") : QStringLiteral("ainda não gerado para este paciente."));
    m_status->setStyleSheet(generated ? QStringLiteral("color: blue;") : QStringLiteral("color: red;"));
    m_generate->setEnabled(!generated);
    m_print->setEnabled(generated);
    m_barcode->setCode(code);
    m_barcode->setVisible(generated);
}

void TFrmPacienteCodigoDeBarras::gerar()
{
    // The code is read from the database again just before generating, so a patient who got a code
    // since the window was drawn keeps it and the screen catches up.
    if (!m_card.code(m_patient).isEmpty()) {
        showState(); // a patient who has a code keeps it
        return;
    }
    QString error;
    // A failed generation shows PatientCard's error text; showState runs either way, so the screen
    // reflects what was actually stored.
    if (!m_card.generate(m_patient, &error))
        m_dialogs.message(error);
    showState();
}

void TFrmPacienteCodigoDeBarras::imprimir()
{
    // The code is read again instead of taken from the box; with no stored code, nothing is
    // printed.
    const QString code = m_card.code(m_patient);
    if (code.isEmpty())
        return;
    // The name printed is the one showState put in the name box.
    preview(PatientCard::cardReport(m_name->text(), code));
}

} // namespace quelvara
