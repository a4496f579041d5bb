/*
 * Edits the contract templates, a name and a formatted text, both bound through one FieldBinding
 * to the templates table. A chooser moves the table to a picked template, and a toolbar runs the
 * record actions. Showing the window reloads the chooser's list and the table, then refreshes the
 * bound fields. Hiding it posts a pending edit, or cancels the edit if the post fails. The
 * chooser's list is rebuilt after each successful save or delete, so a template that was added,
 * renamed or removed shows in the search at once.
 */
#include "clinical/frm_modelos.h"

#include "clinical/choosers.h"
#include "clinical/clinical_text.h"
#include "clinical/patient_document_window.h"
#include "clinical/rich_text_box.h"
#include "data/dm_dados.h"
#include "widgets/dialog_service.h"
#include "widgets/field_binding.h"
#include "widgets/record_toolbar.h"
#include "widgets/window_rules.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace quelvara {

TFrmModelos::TFrmModelos(TDmDados &dados, DialogService &dialogs, QWidget *parent)
    : QDialog(parent)
    , m_dados(dados)
    , m_dialogs(dialogs)
    , m_binding(new FieldBinding(dados.TblModelos(), this))
{
    setObjectName(QStringLiteral("TFrmModelos"));
    setWindowTitle(QStringLiteral("Modelos de Contrato"));
    TableObject &templates = dados.TblModelos();

    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("EdNome"));
    m_name->setMaxLength(200);
    m_binding->bind(m_name, QStringLiteral("Nome"));
    m_template = new RichTextBox(this);
    m_template->setObjectName(QStringLiteral("EdModelo"));
    m_template->bind(*m_binding, QStringLiteral("Modelo"));
    // The text box's damage message reaches the user as a plain message from the dialog service.
    m_template->onDamaged = [this](const QString &message) { m_dialogs.message(message); };
    auto *font = windowButton(QStringLiteral("Fonte"), QStringLiteral("BtFonte"), this);
    connect(font, &QPushButton::clicked, this, &TFrmModelos::fonte);
    m_search = new CodeChooser(this);
    m_search->setObjectName(QStringLiteral("CbPesquisa"));
    // A code of 0 means nothing was chosen, so the table stays on its current row.
    connect(m_search, &CodeChooser::chosen, this, [&templates](qlonglong code) {
        if (code != 0)
            templates.locate(QStringLiteral("Codigo"), code);
    });

    m_toolbar = new RecordToolbar(templates, dialogs, this,
                                  {RecordToolbar::Novo, RecordToolbar::Salvar, RecordToolbar::Editar, RecordToolbar::Cancelar,
                                   RecordToolbar::Excluir, RecordToolbar::Atualizar, RecordToolbar::Sair});
    // The list is rebuilt only when the save succeeded; a failed save leaves the old names in
    // place.
    m_toolbar->setAction(RecordToolbar::Salvar, [this] {
        if (m_toolbar->save())
            m_search->setChoices(choicesByName(m_dados, QStringLiteral("modelos")));
    });
    // Deleting needs a current row and a confirmation whose default is No, and the list is rebuilt
    // only when the removal succeeded.
    m_toolbar->setAction(RecordToolbar::Excluir, [this, &templates] {
        if (templates.hasCurrentRow() && m_dialogs.question(QStringLiteral("posso excluir este registro ?"), DefaultAnswer::No) &&
            templates.remove())
            m_search->setChoices(choicesByName(m_dados, QStringLiteral("modelos")));
    });

    auto *fields = new QGridLayout;
    fields->addWidget(new QLabel(QStringLiteral("Pesquisa"), this), 0, 0);
    fields->addWidget(m_search, 0, 1);
    fields->addWidget(new QLabel(QStringLiteral("Nome do Modelo"), this), 1, 0);
    fields->addWidget(m_name, 1, 1);
    fields->addWidget(new QLabel(QStringLiteral("Modelo"), this), 2, 0, Qt::AlignTop);
    fields->addWidget(m_template, 2, 1);
    fields->addWidget(font, 3, 1, Qt::AlignLeft);
    fields->setColumnStretch(1, 1);
    fields->setRowStretch(2, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(fields, 1);
    layout->addWidget(m_toolbar);
    // The tab order follows the layout from top to bottom, with the search first and the toolbar
    // last.
    setReadingOrder({m_search, m_name, m_template, font, m_toolbar});
    resize(820, 600);
}

void TFrmModelos::showEvent(QShowEvent *event)
{
    m_search->setChoices(choicesByName(m_dados, QStringLiteral("modelos")));
    // The templates as they are now (another station may have changed them), shown from the first.
    m_dados.TblModelos().refresh();
    m_binding->refresh();
    QDialog::showEvent(event);
}

void TFrmModelos::hideEvent(QHideEvent *event)
{
    TableObject &templates = m_dados.TblModelos();
    // A pending edit is kept if it can be posted; otherwise it is cancelled, so the table is not
    // left in edit mode after the window closes.
    if (templates.isEditing() && !templates.post())
        templates.cancel();
    QDialog::hideEvent(event);
}

void TFrmModelos::fonte()
{
    // The font dialog starts from the font at the cursor, and cancelling it changes nothing.
    QTextCursor cursor = m_template->textCursor();
    const std::optional<QFont> font = m_dialogs.font(cursor.charFormat().font());
    if (!font)
        return;
    applyFont(cursor, *font);
    // The formatted cursor is set back on the box, so the box keeps that position and format.
    m_template->setTextCursor(cursor);
}

} // namespace quelvara
