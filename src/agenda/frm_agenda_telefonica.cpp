/*
 * Builds the phone-book dialog over the TblAgendaTelefonica table. The form is a set of line edits
 * tied to that table through one FieldBinding, with a RecordToolbar for the record commands and a
 * search row below it. The search row has a navigator, a name box and a code box. The name box
 * filters a second table object over the same table and feeds its names to a completer; only
 * picking a name, or typing a code, moves the main table to another card. Showing the dialog
 * refreshes the bound boxes, hiding it settles or cancels a pending edit, and printing passes a
 * report of the current card to the preview function.
 */
#include "agenda/frm_agenda_telefonica.h"

#include "agenda/agenda_grid.h"
#include "agenda/phone_book.h"
#include "data/dm_dados.h"
#include "reports/clinic_data.h"
#include "reports/report_preview.h"
#include "widgets/data_grid_model.h"
#include "widgets/dialog_service.h"
#include "widgets/field_binding.h"
#include "widgets/input_rules.h"
#include "widgets/record_toolbar.h"
#include "widgets/window_rules.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace quelvara {

TFrmAgendaTelefonica::TFrmAgendaTelefonica(TDmDados &dados, DialogService &dialogs, QWidget *parent)
    : QDialog(parent)
    , m_dados(dados)
    , m_dialogs(dialogs)
    , m_binding(new FieldBinding(dados.TblAgendaTelefonica(), this))
{
    setObjectName(QStringLiteral("TFrmAgendaTelefonica"));
    setWindowTitle(QStringLiteral("Agenda Telefônica"));
    QPalette sky = palette();
    sky.setColor(QPalette::Window, palette::SkyBlue);
    setPalette(sky);
    setAutoFillBackground(true);
    QFont tahoma = font();
    tahoma.setFamily(QStringLiteral("Tahoma"));
    setFont(tahoma);
    // The default preview opens the layout with this dialog as parent; the member is public, so
    // callers may replace it after construction.
    preview = [this](const ReportLayout &layout) { showPreview(layout, this); };
    TableObject &cards = dados.TblAgendaTelefonica();

    // The card: its boxes made one by one in reading order.
    auto *group = new QGroupBox(QStringLiteral("Dados"), this);
    // Each box is named "Ed" plus its field so that edit() can find it again with findChild. An
    // empty mask skips setEntryMask, and a maxLength of 0 (as for Codigo) leaves the editor's own
    // length limit.
    const auto box = [this, group](const QString &field, int maxLength = 0, const QString &mask = {}) {
        auto *e = new QLineEdit(group);
        e->setObjectName(QStringLiteral("Ed") + field);
        if (!mask.isEmpty())
            setEntryMask(e, mask);
        if (maxLength > 0)
            e->setMaxLength(maxLength);
        m_binding->bind(e, field);
        return e;
    };
    QLineEdit *codigo = box(QStringLiteral("Codigo"));
    QLineEdit *nome = box(QStringLiteral("Nome"), 255);
    QLineEdit *endereco = box(QStringLiteral("Endereco"), 255);
    QLineEdit *bairro = box(QStringLiteral("Bairro"), 255);
    QLineEdit *complemento = box(QStringLiteral("Complemento"), 255);
    QLineEdit *cidade = box(QStringLiteral("Cidade"), 255);
    QLineEdit *cep = box(QStringLiteral("Cep"), 9);
    QList<QLineEdit *> telefones;
    // The boxes are Telefone1 to Telefone5, each limited to 14 characters, which is exactly the
    // length of the mask "(99)99999-9999": 1 + 2 + 1 + 5 + 1 + 4.
    for (int i = 1; i <= 5; ++i)
        telefones << box(QStringLiteral("Telefone%1").arg(i), 14, QStringLiteral("(99)99999-9999;_"));
    QLineEdit *email = box(QStringLiteral("Email"), 255);
    codigo->setMaximumWidth(100);

    auto *form = new QGridLayout(group);
    const auto label = [group](const QString &text) { return new QLabel(text, group); };
    form->addWidget(label(QStringLiteral("Código")), 0, 0);
    form->addWidget(codigo, 0, 1);
    form->addWidget(label(QStringLiteral("Nome")), 0, 2);
    form->addWidget(nome, 0, 3, 1, 3);
    form->addWidget(label(QStringLiteral("Endereço")), 1, 0);
    form->addWidget(endereco, 1, 1, 1, 5);
    form->addWidget(label(QStringLiteral("Bairro")), 2, 0);
    form->addWidget(bairro, 2, 1);
    form->addWidget(label(QStringLiteral("Complemento")), 2, 2);
    form->addWidget(complemento, 2, 3, 1, 3);
    form->addWidget(label(QStringLiteral("Cidade")), 3, 0);
    form->addWidget(cidade, 3, 1);
    form->addWidget(label(QStringLiteral("Cep")), 3, 2);
    form->addWidget(cep, 3, 3);
    // Phone i goes to row 4 + i/3 and column (i%3)*2. Phones 0, 1 and 2 fill row 4 at columns 0, 2
    // and 4, and phones 3 and 4 fill row 5 at columns 0 and 2, which leaves row 6 free for the
    // e-mail.
    for (int i = 0; i < 5; ++i) {
        const int row = 4 + i / 3;
        const int column = (i % 3) * 2;
        form->addWidget(label(QStringLiteral("Telefone")), row, column);
        form->addWidget(telefones[i], row, column + 1);
    }
    form->addWidget(label(QStringLiteral("E-mail")), 6, 0);
    form->addWidget(email, 6, 1, 1, 5);
    // Only the odd columns, which hold the edits, stretch; the label columns keep their natural
    // width.
    form->setColumnStretch(1, 1);
    form->setColumnStretch(3, 1);
    form->setColumnStretch(5, 1);

    // The buttons.
    m_toolbar = new RecordToolbar(cards, dialogs, this,
                                  {RecordToolbar::Novo, RecordToolbar::Salvar, RecordToolbar::Editar, RecordToolbar::Cancelar,
                                   RecordToolbar::Excluir, RecordToolbar::Sair});
    // A save the database refuses is let go (the toolbar tells only of another station's change
    // and of a lost connection); the phone book shows no notice.
    m_toolbar->setAction(RecordToolbar::Salvar, [&cards] { cards.post(); });
    // The card is removed only on a yes answer, and the question defaults to No.
    m_toolbar->setAction(RecordToolbar::Excluir, [this, &cards] {
        if (m_dialogs.question(QStringLiteral("confirma a exclusão?"), DefaultAnswer::No))
            cards.remove();
    });
    QPushButton *imprimir = m_toolbar->addButton(QStringLiteral("Imprimir"));
    imprimir->setObjectName(QStringLiteral("BtImprimir"));
    connect(imprimir, &QPushButton::clicked, this, &TFrmAgendaTelefonica::imprimir);
    QPushButton *atualizar = m_toolbar->addButton(QStringLiteral("Atualizar"));
    atualizar->setObjectName(QStringLiteral("BtAtualizar"));
    // The old failure is cleared before the refresh, so the failure checked afterwards belongs to
    // this refresh. A message appears only when the table marks the failure as one the user must
    // hear about.
    connect(atualizar, &QPushButton::clicked, this, [this, &cards] {
        cards.clearFailure();
        if (!cards.refresh() && cards.failureConcernsUser())
            m_dialogs.message(cards.lastError());
    });

    // "Pesquisa": the navigator, the name list and the code box.
    auto *search = new QGroupBox(QStringLiteral("Pesquisa"), this);
    m_navigator = new RecordToolbar(cards, dialogs, this,
                                    {RecordToolbar::First, RecordToolbar::Prior, RecordToolbar::Next, RecordToolbar::Last});
    m_nameSearch = new QLineEdit(search);
    m_nameSearch->setObjectName(QStringLiteral("EdPesquisaNome"));
    m_codeSearch = new QLineEdit(search);
    m_codeSearch->setObjectName(QStringLiteral("EdPesquisaCodigo"));
    // At most 18 digits are accepted, so the toLongLong in buscaCodigo always fits a qlonglong,
    // whose largest value has 19 digits.
    m_codeSearch->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,18}")), m_codeSearch));
    m_codeSearch->setMaximumWidth(120);
    auto *searchLayout = new QHBoxLayout(search);
    searchLayout->addWidget(m_navigator);
    searchLayout->addWidget(new QLabel(QStringLiteral("Nome"), search));
    searchLayout->addWidget(m_nameSearch, 1);
    searchLayout->addWidget(new QLabel(QStringLiteral("Código"), search));
    searchLayout->addWidget(m_codeSearch);

    // m_names can be null, as the check below allows; the completer then gets no model and
    // buscaNome returns at once.
    m_names = dados.newTableObject(QStringLiteral("TblAgendaTelefonica"));
    m_nameList = new QCompleter(this);
    m_nameList->setCompletionMode(QCompleter::UnfilteredPopupCompletion);
    m_nameList->setWidget(m_nameSearch);
    if (m_names) {
        m_names->setFilter(Filter::equals(QStringLiteral("Codigo"), 0)); // nothing until a name is typed
        m_namesModel = new DataGridModel(*m_names, {{QStringLiteral("Nome"), QStringLiteral("Nome")}}, this);
        m_nameList->setModel(m_namesModel);
    }
    connect(m_nameSearch, &QLineEdit::textEdited, this, &TFrmAgendaTelefonica::buscaNome);
    // The popup is unfiltered, so the activated row is a row of m_names itself. Its Codigo is read
    // from the buffer and located on the cards' table, which is what brings the form to the chosen
    // card.
    connect(m_nameList, qOverload<const QModelIndex &>(&QCompleter::activated), this, [this, &cards](const QModelIndex &index) {
        if (!m_names || !index.isValid())
            return;
        const QVariant code = m_names->bufferedValue(index.row(), m_names->fieldIndex(QStringLiteral("Codigo")));
        cards.clearFailure();
        if (!cards.locate(QStringLiteral("Codigo"), code) && cards.failureConcernsUser())
            m_dialogs.message(cards.lastError());
    });
    connect(m_codeSearch, &QLineEdit::textEdited, this, &TFrmAgendaTelefonica::buscaCodigo);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_toolbar);
    layout->addWidget(group);
    layout->addWidget(search);
    layout->addStretch();
    resize(784, 356);
}

// The destructor is defined here, where TableObject is a complete type, because
// std::unique_ptr<TableObject> needs one to delete it.
TFrmAgendaTelefonica::~TFrmAgendaTelefonica() = default;

// Returns null when no box carries that field's name.
QLineEdit *TFrmAgendaTelefonica::edit(const QString &field) const
{
    return findChild<QLineEdit *>(QStringLiteral("Ed") + field);
}

void TFrmAgendaTelefonica::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The bound boxes are refreshed on every show, so they display whatever card the table is on
    // at that moment.
    m_binding->refresh();
}

void TFrmAgendaTelefonica::hideEvent(QHideEvent *event)
{
    // A card left half typed is saved as "Salvar" would; when that fails it is dropped.
    TableObject &cards = m_dados.TblAgendaTelefonica();
    cards.clearFailure();
    if (!cards.checkBrowseMode()) {
        if (cards.failureConcernsUser())
            m_dialogs.message(cards.lastError());
        // The pending row is cancelled only after any message, so the user reads why before the
        // edit is dropped.
        cards.cancel();
    }
    QDialog::hideEvent(event);
}

void TFrmAgendaTelefonica::buscaNome(const QString &text)
{
    if (!m_names)
        return;
    // Text that is empty or only spaces falls back to the Codigo = 0 filter, the same empty offer
    // as on opening. Otherwise the trimmed text is used as a prefix: "  Ana" lists the names
    // beginning with "Ana".
    m_names->setFilter(text.trimmed().isEmpty() ? Filter::equals(QStringLiteral("Codigo"), 0)
                                                : Filter::startsWith(QStringLiteral("Nome"), text.trimmed()));
    // The popup is hidden when nothing matches, so the list from the previous prefix does not stay
    // on screen; complete() reopens it with the new rows.
    if (m_names->isEmpty())
        m_nameList->popup()->hide();
    else
        m_nameList->complete();
}

void TFrmAgendaTelefonica::buscaCodigo()
{
    const QString typed = m_codeSearch->text();
    // An emptied box does nothing, rather than searching for code 0.
    if (typed.isEmpty())
        return;
    TableObject &cards = m_dados.TblAgendaTelefonica();
    cards.clearFailure();
    // A code without a card leaves the current card in place.
    if (!cards.locate(QStringLiteral("Codigo"), typed.toLongLong()) && cards.failureConcernsUser())
        m_dialogs.message(cards.lastError());
}

void TFrmAgendaTelefonica::imprimir()
{
    // ClinicData is loaded again on every print through the data module's runner. phoneCardOf
    // reads the card the table is on, so the printout follows the navigator's position.
    preview(phoneCardReport(ClinicData::load(m_dados.runner()), phoneCardOf(m_dados.TblAgendaTelefonica())));
}

} // namespace quelvara
