/*
 * Edits the disease-code table through fields bound to TblCid, with a record toolbar and a search
 * panel whose grid choices move the table's current row. Saving and deleting run the search again
 * so the grid follows the change. Showing the dialog reloads the table and clears the search.
 * Hiding it posts an unfinished edit, or cancels it if the post fails.
 */
#include "clinical/frm_cid.h"

#include "clinical/cid_search.h"
#include "data/dm_dados.h"
#include "widgets/dialog_service.h"
#include "widgets/field_binding.h"
#include "widgets/record_toolbar.h"
#include "widgets/window_rules.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace quelvara {

TFrmCid::TFrmCid(TDmDados &dados, DialogService &dialogs, QWidget *parent)
    : QDialog(parent)
    , m_dados(dados)
    , m_dialogs(dialogs)
    , m_binding(new FieldBinding(dados.TblCid(), this))
{
    setObjectName(QStringLiteral("TFrmCid"));
    setWindowTitle(QStringLiteral("Cadastro de CID"));
    TableObject &codes = dados.TblCid();

    m_code = new QLineEdit(this);
    m_code->setObjectName(QStringLiteral("EdCid"));
    m_code->setMaxLength(200);
    m_binding->bind(m_code, QStringLiteral("Cid"));
    m_description = new QLineEdit(this);
    m_description->setObjectName(QStringLiteral("EdDoenca"));
    m_description->setMaxLength(255);
    m_binding->bind(m_description, QStringLiteral("Doenca"));
    auto *fields = new QGridLayout;
    fields->addWidget(new QLabel(QStringLiteral("Código CID"), this), 0, 0);
    fields->addWidget(m_code, 0, 1);
    fields->addWidget(new QLabel(QStringLiteral("Descrição"), this), 1, 0);
    fields->addWidget(m_description, 1, 1);
    fields->setColumnStretch(1, 1);

    m_toolbar = new RecordToolbar(codes, dialogs, this,
                                  {RecordToolbar::Novo, RecordToolbar::Salvar, RecordToolbar::Editar, RecordToolbar::Cancelar,
                                   RecordToolbar::Excluir, RecordToolbar::Atualizar, RecordToolbar::Sair});
    // A failed save returns at once and leaves the record in edit.
    m_toolbar->setAction(RecordToolbar::Salvar, [this, &codes] {
        if (!m_toolbar->save())
            return;
        // The saved code stays the current one, also when the search run again does not show it.
        const qlonglong saved = codes.key();
        // again() and choose() may emit rowChosen for other rows. The flag makes the handler
        // ignore them, and the final locate makes the saved key current even when the grid does
        // not list it.
        m_keepCurrent = true;
        m_search->again();
        m_search->choose(saved);
        m_keepCurrent = false;
        codes.locate(QStringLiteral("Codigo"), saved);
    });
    m_toolbar->setAction(RecordToolbar::Excluir, [this, &codes] {
        // Deletes only after a confirmation that defaults to No. The search runs again only when
        // the removal succeeded.
        if (codes.hasCurrentRow() && m_dialogs.question(QStringLiteral("posso excluir este registro ?"), DefaultAnswer::No) && codes.remove())
            m_search->again();
    });

    m_search = new CidSearchPanel(dados, dialogs, QStringLiteral("Pesquisar"), this);
    connect(m_search, &CidSearchPanel::rowChosen, this, [this, &codes](qlonglong codigo) {
        // Ignoring grid picks during an edit keeps a move from dropping unsaved values.
        if (codes.isEditing() || m_keepCurrent)
            return; // the code being typed stays current
        codes.locate(QStringLiteral("Codigo"), codigo);
    });

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addWidget(m_toolbar);
    layout->addWidget(m_search, 1);
    setReadingOrder({m_code, m_description, m_toolbar, m_search->codeBox(), m_search->codeSearchButton(), m_search->keywordBox(),
                     m_search->keywordSearchButton(), m_search->clearButton(), m_search->grid()});
    resize(760, 560);
}

void TFrmCid::showEvent(QShowEvent *event)
{
    // The table is refreshed before the binding, so the fields show the reloaded row.
    m_dados.TblCid().refresh();
    m_binding->refresh();
    m_search->clearSearch();
    QDialog::showEvent(event);
}

void TFrmCid::hideEvent(QHideEvent *event)
{
    TableObject &codes = m_dados.TblCid();
    // An unfinished edit is saved if possible, otherwise cancelled, so the table never stays in
    // edit after the window closes.
    if (codes.isEditing() && !codes.post())
        codes.cancel();
    QDialog::hideEvent(event);
}

} // namespace quelvara
