/*
 * Editor for the result templates table. Each template's name and plain-text content are bound to
 * the table through one FieldBinding. "Localizar" moves the table to a template by its code. A
 * RecordToolbar runs the record buttons, with Salvar and Excluir replaced so the Localizar list is
 * reloaded after a successful save or delete. Opening reloads the list, the table and the binding;
 * hiding either posts a pending edit or cancels it.
 */
#include "clinical/frm_resultados_modelos.h"

#include "clinical/choosers.h"
#include "data/dm_dados.h"
#include "widgets/dialog_service.h"
#include "widgets/field_binding.h"
#include "widgets/record_toolbar.h"
#include "widgets/window_rules.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace quelvara {

TFrmResultadosModelos::TFrmResultadosModelos(TDmDados &dados, DialogService &dialogs, QWidget *parent)
    : QDialog(parent)
    , m_dados(dados)
    , m_dialogs(dialogs)
    , m_binding(new FieldBinding(dados.TblResultados_Modelos(), this))
{
    setObjectName(QStringLiteral("TFrmResultadosModelos"));
    setWindowTitle(QStringLiteral("Modelos de Resultados"));
    TableObject &templates = dados.TblResultados_Modelos();

    m_find = new CodeChooser(this);
    m_find->setObjectName(QStringLiteral("CbLocalizar"));
    // Code 0, the empty choice, is ignored. locate moves the table's current row, which the bound
    // fields then show.
    connect(m_find, &CodeChooser::chosen, this, [&templates](qlonglong code) {
        if (code != 0)
            templates.locate(QStringLiteral("Codigo"), code);
    });
    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("EdNome"));
    // Names are capped at 255 characters as they are typed.
    m_name->setMaxLength(255);
    m_binding->bind(m_name, QStringLiteral("Nome"));
    m_content = new QPlainTextEdit(this);
    m_content->setObjectName(QStringLiteral("EdConteudo"));
    // Tab moves focus instead of inserting a tab character into the template.
    m_content->setTabChangesFocus(true);
    m_binding->bind(m_content, QStringLiteral("Conteudo"));

    // The buttons listed here are the ones the toolbar shows.
    m_toolbar = new RecordToolbar(templates, dialogs, this,
                                  {RecordToolbar::Novo, RecordToolbar::Salvar, RecordToolbar::Editar, RecordToolbar::Cancelar,
                                   RecordToolbar::Excluir, RecordToolbar::Atualizar, RecordToolbar::Sair});
    // Reads the names from the database, so new or renamed templates appear in Localizar.
    const auto reloadChoices = [this] { m_find->setChoices(choicesByName(m_dados, QStringLiteral("resultados_modelos"))); };
    m_toolbar->setAction(RecordToolbar::Salvar, [this, reloadChoices] {
        // The list is reloaded only when the save succeeds.
        if (m_toolbar->save())
            reloadChoices();
    });
    m_toolbar->setAction(RecordToolbar::Excluir, [this, &templates, reloadChoices] {
        // The question is asked only when a row is current and defaults to No; the list is
        // reloaded only if remove succeeds.
        if (templates.hasCurrentRow() && m_dialogs.question(QStringLiteral("confirma a exclusão do registro selecionado?"), DefaultAnswer::No) &&
            templates.remove())
            reloadChoices();
    });

    auto *fields = new QGridLayout;
    fields->addWidget(new QLabel(QStringLiteral("Localizar"), this), 0, 0);
    fields->addWidget(m_find, 0, 1);
    fields->addWidget(new QLabel(QStringLiteral("Nome do Exame"), this), 1, 0);
    fields->addWidget(m_name, 1, 1);
    fields->addWidget(new QLabel(QStringLiteral("Modelo do Resultado"), this), 2, 0, Qt::AlignTop);
    fields->addWidget(m_content, 2, 1);
    fields->setColumnStretch(1, 1);
    // Row 2 takes the spare height, so the content box grows with the window.
    fields->setRowStretch(2, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(fields, 1);
    layout->addWidget(m_toolbar);
    setReadingOrder({m_find, m_name, m_content, m_toolbar});
    resize(760, 520);
}

void TFrmResultadosModelos::showEvent(QShowEvent *event)
{
    m_find->setChoices(choicesByName(m_dados, QStringLiteral("resultados_modelos")));
    // The templates as they are now (another station may have changed them), shown from the first.
    m_dados.TblResultados_Modelos().refresh();
    m_binding->refresh();
    QDialog::showEvent(event);
}

void TFrmResultadosModelos::hideEvent(QHideEvent *event)
{
    TableObject &templates = m_dados.TblResultados_Modelos();
    // When the post fails, the edit is cancelled without a message, so the table never stays in
    // editing after the dialog hides.
    if (templates.isEditing() && !templates.post())
        templates.cancel();
    QDialog::hideEvent(event);
}

} // namespace quelvara
