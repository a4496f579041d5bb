/*
 * Builds the users-and-specialists edit window over TblEspecialistas. Each edit, check box and the
 * level combo is tied to a table field through FieldBinding. The fields sit in a grid of
 * label/field pairs, a row of flags and an agenda group, with a RecordToolbar below for moving
 * through and saving rows. Showing the window clears the table's filter and refreshes the binding.
 * Hiding it calls checkBrowseMode and then restrictToSpecialists. The password is bound to no
 * widget: trocarSenha asks for it twice and passes it to storePassword.
 */
#include "system/frm_especialistas.h"

#include "data/dm_dados.h"
#include "system/login.h"
#include "widgets/dialog_service.h"
#include "widgets/field_binding.h"
#include "widgets/record_toolbar.h"
#include "widgets/window_rules.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace quelvara {

TFrmEspecialistas::TFrmEspecialistas(TDmDados &dados, DialogService &dialogs, QWidget *parent)
    : QDialog(parent)
    , m_dados(dados)
    , m_dialogs(dialogs)
    , m_binding(new FieldBinding(dados.TblEspecialistas(), this))
{
    setObjectName(QStringLiteral("TFrmEspecialistas"));
    setWindowTitle(QStringLiteral("Cadastro de Usuário e Especialistas"));

    // Each edit is named "Ed" plus its field, which is the name edit() searches for. A maxLength
    // of 0 keeps Qt's default limit, and an empty mask sets none: lineEdit("Telefone", 33) gives
    // EdTelefone, limited to 33 characters and unmasked.
    const auto lineEdit = [this](const QString &field, int maxLength = 0, const QString &mask = {}) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QStringLiteral("Ed") + field);
        if (maxLength > 0)
            e->setMaxLength(maxLength);
        if (!mask.isEmpty())
            e->setInputMask(mask);
        m_binding->bind(e, field);
        return e;
    };
    // Named "Ck" plus the field, the name check() searches for; the caption is only the visible
    // text, so the box captioned "Especialista" is CkSaude.
    const auto checkBox = [this](const QString &caption, const QString &field) {
        auto *c = new QCheckBox(caption, this);
        c->setObjectName(QStringLiteral("Ck") + field);
        m_binding->bind(c, field);
        return c;
    };

    // The items are the texts "1" to "10" in order, so the bound Nivel field is offered only these
    // ten choices.
    m_level = new QComboBox(this);
    m_level->setObjectName(QStringLiteral("CbNivel"));
    for (int level = 1; level <= 10; ++level)
        m_level->addItem(QString::number(level));
    m_binding->bind(m_level, QStringLiteral("Nivel"));

    // The fields are made one by one in reading order: row by row, left to right.
    QLineEdit *code = lineEdit(QStringLiteral("Codigo"));
    QLineEdit *name = lineEdit(QStringLiteral("Nome"));
    QLineEdit *registration = lineEdit(QStringLiteral("Registro"));
    QLineEdit *speciality = lineEdit(QStringLiteral("Especialidade"));
    QLineEdit *phone = lineEdit(QStringLiteral("Telefone"), 33);
    QLineEdit *email = lineEdit(QStringLiteral("Email"));
    QLineEdit *login = lineEdit(QStringLiteral("Usuario"), 20);
    QLineEdit *cpf = lineEdit(QStringLiteral("Cpf"), 14);
    QLineEdit *commissionBox = lineEdit(QStringLiteral("Comissao"));
    QLineEdit *council = lineEdit(QStringLiteral("Conselho"));
    QLineEdit *councilState = lineEdit(QStringLiteral("UFConselho"));
    QLineEdit *cbos = lineEdit(QStringLiteral("CBOS"));
    QCheckBox *specialist = checkBox(QStringLiteral("Especialista"), QStringLiteral("Saude"));
    QCheckBox *restricted = checkBox(QStringLiteral("Acesso exclusivo ao seu conteúdo"), QStringLiteral("Restrito"));
    QCheckBox *fixedAgenda = checkBox(QStringLiteral("Utilizar Agenda Fixa"), QStringLiteral("AgendaFixa"));
    // In the mask "99:99;_" each 9 requires a digit around a fixed colon, and '_' is the character
    // shown in unfilled positions.
    QLineEdit *first = lineEdit(QStringLiteral("Inicio"), 0, QStringLiteral("99:99;_"));
    QLineEdit *last = lineEdit(QStringLiteral("Termino"), 0, QStringLiteral("99:99;_"));
    QLineEdit *interval = lineEdit(QStringLiteral("Intervalo"), 0, QStringLiteral("99:99;_"));
    QLineEdit *keptFree = lineEdit(QStringLiteral("Excessao"), 252);

    auto *form = new QGridLayout;
    int row = 0;
    // Puts the label and field in columns 0 and 1 and, only when a second field is given, its
    // label and field in columns 2 and 3. Row is captured by reference and advances once per call,
    // so rows appear in call order.
    const auto addRow = [&](const QString &label, QWidget *field, const QString &label2 = {}, QWidget *field2 = nullptr) {
        form->addWidget(new QLabel(label, this), row, 0);
        form->addWidget(field, row, 1);
        if (field2) {
            form->addWidget(new QLabel(label2, this), row, 2);
            form->addWidget(field2, row, 3);
        }
        ++row;
    };
    addRow(QStringLiteral("Código"), code);
    addRow(QStringLiteral("Nome"), name);
    addRow(QStringLiteral("Registro profiss."), registration, QStringLiteral("Especialidade(s)"), speciality);
    addRow(QStringLiteral("Telefone"), phone, QStringLiteral("E-mail"), email);
    addRow(QStringLiteral("Usuário"), login, QStringLiteral("Nivel"), m_level);
    // The commission edit and its "%" label share a margin-less container so that together they
    // fill the single cell in column 3.
    auto *commission = new QWidget(this);
    auto *commissionLayout = new QHBoxLayout(commission);
    commissionLayout->setContentsMargins(0, 0, 0, 0);
    commissionLayout->addWidget(commissionBox);
    commissionLayout->addWidget(new QLabel(QStringLiteral("%"), this));
    addRow(QStringLiteral("CPF"), cpf, QStringLiteral("Comissão"), commission);
    addRow(QStringLiteral("Conselho (CRM, CRO...)"), council, QStringLiteral("UF Conselho"), councilState);
    addRow(QStringLiteral("CBOS"), cbos);
    auto *flags = new QHBoxLayout;
    flags->addWidget(specialist);
    flags->addWidget(restricted);
    flags->addStretch();

    auto *agenda = new QGroupBox(this);
    auto *agendaLayout = new QGridLayout(agenda);
    // The check box spans all six columns of row 0; row 1 holds the three label/edit pairs for
    // first time, last time and interval.
    agendaLayout->addWidget(fixedAgenda, 0, 0, 1, 6);
    agendaLayout->addWidget(new QLabel(QStringLiteral("1º Horário"), this), 1, 0);
    agendaLayout->addWidget(first, 1, 1);
    agendaLayout->addWidget(new QLabel(QStringLiteral("Últ. Horário"), this), 1, 2);
    agendaLayout->addWidget(last, 1, 3);
    agendaLayout->addWidget(new QLabel(QStringLiteral("Intervalo"), this), 1, 4);
    agendaLayout->addWidget(interval, 1, 5);
    agendaLayout->addWidget(new QLabel(QStringLiteral("Manter os horários livres"), this), 2, 0, 1, 2);
    agendaLayout->addWidget(keptFree, 2, 2, 1, 4);
    agendaLayout->addWidget(new QLabel(QStringLiteral("(separar os horários com ; Ex: 14:00;15:00;16:00)"), this), 3, 2, 1, 4);
    setReadingOrder({name, registration, speciality, phone, email, login, m_level, cpf, commissionBox, council, councilState,
                     cbos, specialist, restricted, fixedAgenda, first, last, interval, keptFree});

    // The toolbar works on the same table as the binding, so its navigation and saving move the
    // row the bound widgets show.
    m_toolbar = new RecordToolbar(dados.TblEspecialistas(), dialogs, this);
    // addButton returns the new button, whose click is connected to trocarSenha.
    connect(m_toolbar->addButton(QStringLiteral("Trocar Senha")), &QPushButton::clicked, this, &TFrmEspecialistas::trocarSenha);
    // A save that fails is ignored: the row stays in edit.
    m_toolbar->setAction(RecordToolbar::Salvar, [this] { m_toolbar->save(); });

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(flags);
    layout->addWidget(agenda);
    layout->addStretch();
    layout->addWidget(m_toolbar);
    resize(760, 460);
}

// findChild searches recursively, so EdComissao is still found after its layout moves it into the
// commission container; a name with no matching edit gives nullptr.
QLineEdit *TFrmEspecialistas::edit(const QString &field) const
{
    return findChild<QLineEdit *>(QStringLiteral("Ed") + field);
}

// Same lookup for check boxes by their "Ck" name; for example, check("Saude") returns the box
// captioned "Especialista".
QCheckBox *TFrmEspecialistas::check(const QString &field) const
{
    return findChild<QCheckBox *>(QStringLiteral("Ck") + field);
}

// After the filter is cleared, the binding is refreshed so the widgets show a row of the newly
// unfiltered table.
void TFrmEspecialistas::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Users who are not specialists are listed here too.
    m_dados.TblEspecialistas().clearFilter();
    m_binding->refresh();
}

// checkBrowseMode runs before restrictToSpecialists changes the table's rows, and both run before
// the base handler.
void TFrmEspecialistas::hideEvent(QHideEvent *event)
{
    m_dados.TblEspecialistas().checkBrowseMode();
    restrictToSpecialists(m_dados);
    QDialog::hideEvent(event);
}

// A cancelled prompt becomes an empty string through value_or, so cancelling either prompt ends in
// the "não pode ser nula" message and stores nothing.
void TFrmEspecialistas::trocarSenha()
{
    const QString first =
        m_dialogs.input(QStringLiteral("senha"), QStringLiteral("digite a nova senha"), {}, true).value_or(QString());
    const QString second =
        m_dialogs.input(QStringLiteral("senha"), QStringLiteral("confirme a nova senha"), {}, true).value_or(QString());
    if (first.isEmpty() || second.isEmpty()) {
        m_dialogs.message(QStringLiteral("a nova senha não pode ser nula"));
        return;
    }
    // Two non-empty but different entries, such as "abc" and "abd", stop here without storing
    // either one.
    if (first != second) {
        m_dialogs.message(QStringLiteral("as senhas digitadas não são idênticas.  tente novamente"));
        return;
    }
    // The success message appears only when storePassword returns true; a false return shows
    // nothing from here.
    if (storePassword(m_dados, first))
        m_dialogs.message(QStringLiteral("senha alterada com sucesso"));
}

} // namespace quelvara
