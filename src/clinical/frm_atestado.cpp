/*
 * Certificate window built on PatientDocumentWindow. The constructor binds line edits for Dias,
 * Hora, Data and Cid to the certificate table and lays them out beside a CID search panel.
 * startNew fills the date, the time, Ate and, when the logged-in user is a specialist, the signer.
 * Saving and closing both stop while a row being edited has no specialist. A CID picked in the
 * panel can be written into Cid, and printing gathers the row and its lookups into a
 * CertificatePrint for the A4 or the own-stationery layout.
 */
#include "clinical/frm_atestado.h"

#include "clinical/choosers.h"
#include "clinical/cid_search.h"
#include "clinical/document_lookups.h"
#include "clinical/rich_text_box.h"
#include "data/dm_dados.h"
#include "domain/cid_text.h"
#include "domain/clock.h"
#include "widgets/dialog_service.h"
#include "widgets/field_binding.h"
#include "widgets/record_toolbar.h"
#include "widgets/window_rules.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace quelvara {

TFrmAtestado::TFrmAtestado(TDmDados &dados, DialogService &dialogs, QWidget *parent)
    : PatientDocumentWindow(dados, dialogs, dados.TblAtestado(), QStringLiteral("Prescricao"),
                            QStringLiteral("posso excluir este registro?"), parent)
{
    setObjectName(QStringLiteral("TFrmAtestado"));
    setWindowTitle(QStringLiteral("Atestado"));

    // Each edit is named Ed plus its field, which edit() relies on to find it again, and it is
    // bound to that field as it is created.
    const auto lineEdit = [this](const QString &field, int maxLength, const QString &mask = {}) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QStringLiteral("Ed") + field);
        if (!mask.isEmpty())
            e->setInputMask(mask);
        e->setMaxLength(maxLength);
        m_binding->bind(e, field);
        return e;
    };
    QLineEdit *days = lineEdit(QStringLiteral("Dias"), 6);
    // The masks accept digits with _ as the blank: 5 characters for the time, 10 for the date.
    QLineEdit *time = lineEdit(QStringLiteral("Hora"), 5, QStringLiteral("99:99;_"));
    QLineEdit *from = lineEdit(QStringLiteral("Data"), 10, QStringLiteral("99/99/9999;_"));
    QLineEdit *cid = lineEdit(QStringLiteral("Cid"), 255);

    auto *fields = new QGridLayout;
    fields->addWidget(new QLabel(QStringLiteral("Paciente"), this), 0, 0);
    fields->addWidget(m_patient, 0, 1, 1, 5);
    fields->addWidget(new QLabel(QStringLiteral("Dias de afastamento"), this), 1, 0);
    fields->addWidget(days, 1, 1);
    fields->addWidget(new QLabel(QStringLiteral("Hora"), this), 1, 2);
    fields->addWidget(time, 1, 3);
    fields->addWidget(new QLabel(QStringLiteral("A partir de"), this), 1, 4);
    fields->addWidget(from, 1, 5);
    fields->addWidget(new QLabel(QStringLiteral("Cid"), this), 2, 0);
    fields->addWidget(cid, 2, 1, 1, 5);
    fields->addWidget(new QLabel(QStringLiteral("Descrição"), this), 3, 0, Qt::AlignTop);
    fields->addWidget(m_text, 3, 1, 1, 5);
    fields->addWidget(new QLabel(QStringLiteral("Especialista"), this), 4, 0);
    fields->addWidget(m_specialist, 4, 1, 1, 3);
    fields->addWidget(m_formatFont, 4, 5);
    // Column 5 and the description row take the extra space, so the text box grows with the
    // window.
    fields->setColumnStretch(5, 1);
    fields->setRowStretch(3, 1);

    m_cid = new CidSearchPanel(dados, dialogs, QStringLiteral("Cadastro de Cid"), this);
    auto *add = windowButton(QStringLiteral("Adicionar ao Atestado"), QStringLiteral("BtAdicionarAoAtestado"), this);
    connect(add, &QPushButton::clicked, this, &TFrmAtestado::adicionarAoAtestado);
    // Saving goes through salvar so that the signer check runs before the toolbar saves.
    m_toolbar->setAction(RecordToolbar::Salvar, [this] { salvar(); });
    auto *codes = new QVBoxLayout;
    codes->addWidget(m_cid, 1);
    codes->addWidget(add, 0, Qt::AlignRight);

    auto *top = new QHBoxLayout;
    // The fields take three fifths of the width and the CID panel two fifths.
    top->addLayout(fields, 3);
    top->addLayout(codes, 2);

    auto *filter = new QHBoxLayout;
    filter->addWidget(new QLabel(QStringLiteral("Filtrar por Paciente"), this));
    filter->addWidget(m_filter, 1);
    filter->addWidget(m_all);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    layout->addLayout(filter);
    layout->addWidget(m_toolbar);
    setReadingOrder({m_patient, days, time, from, cid, m_text, m_specialist, m_formatFont, m_cid->codeBox(),
                     m_cid->codeSearchButton(), m_cid->keywordBox(), m_cid->keywordSearchButton(), m_cid->clearButton(),
                     m_cid->grid(), add, m_filter, m_all, m_toolbar});
    resize(1200, 640);
}

QLineEdit *TFrmAtestado::edit(const QString &field) const
{
    // Relies on the Ed prefix set in the constructor; findChild returns null for a field with no
    // edit.
    return findChild<QLineEdit *>(QStringLiteral("Ed") + field);
}

void TFrmAtestado::showEvent(QShowEvent *event)
{
    PatientDocumentWindow::showEvent(event);
    // The CID search is cleared on every show, after the base has handled the event.
    m_cid->clearSearch();
}

void TFrmAtestado::startNew()
{
    const QDateTime now = m_dados.clock().now();
    m_table.setValue(QStringLiteral("Data"), now.date());
    // The time is kept to the minute for the 99:99 mask, so 14:37:52 is stored as 14:37.
    m_table.setValue(QStringLiteral("Hora"), QTime(now.time().hour(), now.time().minute()));
    // The end date defaults to the next day.
    m_table.setValue(QStringLiteral("Ate"), now.date().addDays(1));
    // The certificate is signed by the specialist logged in; a login that is no specialist (the
    // receptionist, the administrator) chooses who signs before saving.
    const qlonglong user = m_dados.session().CurrentUserCode;
    if (isSpecialist(m_dados, user))
        m_table.setValue(QStringLiteral("Especialista"), user);
}

bool TFrmAtestado::signerMissing()
{
    // Only a row being edited with Especialista 0 blocks the save; a browsed row, or one that has
    // a signer, passes.
    if (!m_table.isEditing() || m_table.value(QStringLiteral("Especialista")).toLongLong() != 0)
        return false;
    m_dialogs.message(QStringLiteral("escolha o especialista que assina o atestado."));
    m_specialist->setFocus();
    return true;
}

void TFrmAtestado::salvar()
{
    if (!signerMissing())
        m_toolbar->save();
}

void TFrmAtestado::reject()
{
    // Closing saves a certificate being written, so it must name its signer first ("Cancelar"
    // gives it up).
    if (!signerMissing())
        PatientDocumentWindow::reject();
}

void TFrmAtestado::adicionarAoAtestado()
{
    // Does nothing without a selected CID or outside editing. The chosen code and disease replace
    // the whole Cid field rather than being added to it.
    const std::optional<CidRow> row = m_cid->selected();
    if (!row || !m_table.isEditing())
        return;
    m_table.setValue(QStringLiteral("Cid"), certificateCidText(row->cid, row->doenca));
}

CertificatePrint TFrmAtestado::printData()
{
    CertificatePrint p;
    // Each lookup is its own query; a specialist code of 0 gives an empty line and name.
    p.clinic = readClinicData(m_dados);
    p.patient = patientName(m_dados, m_table.value(QStringLiteral("Paciente")).toLongLong());
    p.days = m_table.value(QStringLiteral("Dias"));
    p.date = m_table.value(QStringLiteral("Data")).toDate();
    p.time = m_table.value(QStringLiteral("Hora")).toTime();
    p.cid = m_table.value(QStringLiteral("Cid")).toString();
    p.observations = m_table.value(QStringLiteral("Prescricao")).toString();
    const qlonglong specialist = m_table.value(QStringLiteral("Especialista")).toLongLong();
    p.specialistLine = specialistLine(m_dados, specialist);
    p.specialistName = specialistName(m_dados, specialist);
    return p;
}

void TFrmAtestado::print()
{
    // Needs a current row or one being written.
    if (!m_table.hasCurrentRow() && !m_table.isEditing())
        return;
    switch (askPaper()) {
    case PaperChoice::None:
        return;
    case PaperChoice::A4:
        show(certificateA4(printData()));
        return;
    case PaperChoice::Proprio:
        // ownPage(false) may give no page, and then nothing prints.
        if (const std::optional<PageSetup> page = ownPage(false))
            show(certificateOwnStationery(printData(), *page));
        return;
    }
}

} // namespace quelvara
