/*
 * The patients window: a record form bound through FieldBinding to the patients table, with grids
 * of the patient's plans and specialists, searches, a registration-day filter, transfers between
 * patient lists, printing, and doors to the patient's other windows. Data work goes through
 * m_registry, which holds the patients table and runs the inserts, saves, links and lookups.
 * Almost every action ends in seleciona(), which reopens both link queries for the current patient
 * code and redraws the age, next appointment and photo. Actions that need a stored patient first
 * pass through savedBeforeGoingOn, saveEditing and inputIsComplete, so half-typed masked boxes or
 * an impossible birth date stop them.
 */
#include "patients/frm_pacientes.h"

#include "data/dm_dados.h"
#include "domain/age.h"
#include "domain/clock.h"
#include "domain/formats.h"
#include "patients/patient_sheet.h"
#include "reports/data_rows.h"
#include "reports/report_preview.h"
#include "widgets/data_grid_model.h"
#include "widgets/dialog_service.h"
#include "widgets/dm_dialogos.h"
#include "widgets/field_binding.h"
#include "widgets/input_rules.h"
#include "widgets/lookup_box.h"
#include "widgets/not_yet_available.h"
#include "widgets/record_toolbar.h"
#include "widgets/relabelling.h"
#include "widgets/window_parts.h"
#include "widgets/window_rules.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStyle>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace quelvara {

namespace {

// showEvent compares the window title with ActiveCaption and InitialCaption to decide whether to
// apply the active list, so changing these texts changes that choice.
const QString ActiveCaption = QStringLiteral("pacientes ativos");
const QString InitialCaption = QStringLiteral("Pacientes");
// This is the filter status shown while no registration-day filter is in force, both at start and
// after a failed or cleared filter.
const QString NoFilter = QStringLiteral("sem filtro.");

// The masked boxes, checked for half-typed values before a save.
const QStringList MaskedFields{QStringLiteral("Cep"),       QStringLiteral("Telefone"), QStringLiteral("Celular"),
                               QStringLiteral("Comercial"), QStringLiteral("Recado"),   QStringLiteral("Cpf")};

// linkGrid builds a read-only grid that selects one whole row at a time; each row is the font
// height plus 6 pixels high.
QTableView *linkGrid(QWidget *parent, const QString &name)
{
    auto *grid = new QTableView(parent);
    grid->setObjectName(name);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->verticalHeader()->hide();
    grid->horizontalHeader()->setStretchLastSection(true);
    grid->verticalHeader()->setDefaultSectionSize(grid->fontMetrics().height() + 6);
    return grid;
}

// A picture with its caption under it, as the doors to prescriptions and certificates are.
QToolButton *pictureButton(QWidget *window, const QString &caption, const QString &objectName, QStyle::StandardPixmap icon)
{
    auto *b = new QToolButton(window);
    b->setObjectName(objectName);
    b->setText(caption);
    b->setIcon(window->style()->standardIcon(icon));
    // A 32×32 icon sits above the caption, which is given by ToolButtonTextUnderIcon.
    b->setIconSize(QSize(32, 32));
    b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    b->setAutoRaise(true);
    return b;
}

// A list to choose from with "+" and "-" beside it, as "Convênios" and "Especialistas" have.
QHBoxLayout *chooserLine(QWidget *box, QComboBox *&chooser, const QString &name, QPushButton *&add, QPushButton *&remove)
{
    // The chooser and both buttons are handed back through reference parameters so that the caller
    // can name and connect them; the chooser takes all the spare width (stretch 1).
    auto *line = new QHBoxLayout;
    chooser = new QComboBox(box);
    chooser->setObjectName(name);
    chooser->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    chooser->setMinimumContentsLength(18);
    add = new QPushButton(QStringLiteral("+"), box);
    remove = new QPushButton(QStringLiteral("-"), box);
    for (QPushButton *b : {add, remove})
        b->setMaximumWidth(30);
    line->addWidget(chooser, 1);
    line->addWidget(add);
    line->addWidget(remove);
    return line;
}

// inputIsComplete uses hasDigit to tell an untouched date mask, which holds only mask characters
// and separators, from a date the user started typing.
bool hasDigit(const QString &text)
{
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c.isDigit(); });
}

} // namespace

// Each part is built by its own method, and the layout then places the parts. The autoDefault loop
// runs after every part exists, and findChildren searches recursively, so it also reaches the
// buttons inside the RecordToolbars.
TFrmPacientes::TFrmPacientes(TDmDados &dados, TDmDialogos &dialogos, DialogService &dialogs, QWidget *parent)
    : QDialog(parent)
    , m_dados(dados)
    , m_dialogos(dialogos)
    , m_dialogs(dialogs)
    , m_registry(dados)
    , m_binding(new FieldBinding(dados.TblPacientes(), this))
{
    setObjectName(QStringLiteral("TFrmPacientes"));
    setWindowTitle(InitialCaption);

    // The toolbar is kept so that a failed save or delete can be reported through tellFailure.
    m_toolbar = buttonRow();
    QGroupBox *data = dataBox();
    // Beside "Dados": the photo, the two pictures, "Informações", "Convênios", "Especialistas".
    auto *top = new QHBoxLayout;
    top->addLayout(picturesBlock());
    top->addWidget(informationBox(), 1);
    auto *side = new QVBoxLayout;
    side->addLayout(top);
    side->addWidget(plansBox(), 1);
    side->addWidget(specialistsBox(), 1);
    QGroupBox *search = searchBox();
    QHBoxLayout *bottom = bottomRow();
    QLabel *note = noteLabel();

    auto *middle = new QHBoxLayout;
    middle->addWidget(data, 4);
    middle->addLayout(side, 3);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_toolbar);
    layout->addLayout(middle, 1);
    layout->addWidget(search);
    layout->addLayout(bottom);
    layout->addWidget(note);

    // Enter in a box does not press a button of the window.
    for (QPushButton *b : findChildren<QPushButton *>())
        b->setAutoDefault(false);
    preview = [this](const ReportLayout &layout) { showPreview(layout, this); };
    resize(1180, 700);
}

// The button row along the top.
RecordToolbar *TFrmPacientes::buttonRow()
{
    // The toolbar works on the registry's patients table. Novo, Salvar, Cancelar, Excluir and
    // Atualizar are routed to this window's methods so that its checks and seleciona() run; Editar
    // and Sair are given no action here and keep RecordToolbar's own behaviour.
    auto *toolbar = new RecordToolbar(m_registry.patients(), m_dialogs, this,
                                      {RecordToolbar::Novo, RecordToolbar::Salvar, RecordToolbar::Editar, RecordToolbar::Cancelar,
                                       RecordToolbar::Excluir, RecordToolbar::Atualizar, RecordToolbar::Sair});
    QPushButton *print = toolbar->addButton(QStringLiteral("Imprimir"));
    print->setObjectName(QStringLiteral("BtImprimir"));
    toolbar->setAction(RecordToolbar::Novo, [this] { novo(); });
    toolbar->setAction(RecordToolbar::Salvar, [this] { salvar(); });
    toolbar->setAction(RecordToolbar::Cancelar, [this] { cancelar(); });
    toolbar->setAction(RecordToolbar::Excluir, [this] { excluir(); });
    toolbar->setAction(RecordToolbar::Atualizar, [this] { atualizar(); });
    connect(print, &QPushButton::clicked, this, &TFrmPacientes::imprimir);
    return toolbar;
}

// "Dados": the patient's fields, one across the group or two side by side, in reading order.
QGroupBox *TFrmPacientes::dataBox()
{
    auto *data = new QGroupBox(QStringLiteral("Dados"), this);
    auto *form = new QGridLayout(data);
    form->setVerticalSpacing(3);
    int row = 0;
    // box forwards to fieldEdit with the shared binding. The mask and the maximum length are
    // optional (empty mask and 0 by default), and they are passed to fieldEdit in the opposite
    // order.
    const auto box = [this](QWidget *parent, const QString &field, const QString &mask = {}, int maxLength = 0) {
        return fieldEdit(parent, *m_binding, field, maxLength, mask);
    };
    const auto label = [data](const QString &text) { return new QLabel(text, data); };
    // single spans columns 1 to 3, while pair uses columns 1 and 3 with captions in 0 and 2; row
    // counts up on each call, so the rows follow the call order.
    const auto single = [&](const QString &caption, QWidget *field) {
        form->addWidget(label(caption), row, 0);
        form->addWidget(field, row, 1, 1, 3);
        ++row;
    };
    const auto pair = [&](const QString &caption, QWidget *field, const QString &caption2, QWidget *field2) {
        form->addWidget(label(caption), row, 0);
        form->addWidget(field, row, 1);
        form->addWidget(label(caption2), row, 2);
        form->addWidget(field2, row, 3);
        ++row;
    };
    single(QStringLiteral("Código"), codeBox(data, *m_binding, 110));
    QLineEdit *name = box(data, QStringLiteral("Nome"));
    typeInUpperCase(name);
    single(QStringLiteral("Nome"), name);
    single(QStringLiteral("Endereço"), box(data, QStringLiteral("Endereco")));
    QLineEdit *cep = box(data, QStringLiteral("Cep"), QStringLiteral("99999999;_"));
    // The filter set here calls lookUpPostalCode in eventFilter whenever the Cep box loses focus.
    cep->installEventFilter(this);
    pair(QStringLiteral("Cep"), cep, QStringLiteral("Nº"), box(data, QStringLiteral("Numero")));
    pair(QStringLiteral("Bairro"), box(data, QStringLiteral("Bairro")), QStringLiteral("Complemento"),
         box(data, QStringLiteral("Complemento")));
    // The state (Uf) is limited to 2 upper-case letters, and the sex (Sexo) further down to 1.
    QLineEdit *state = box(data, QStringLiteral("Uf"), {}, 2);
    typeInUpperCase(state);
    state->setMaximumWidth(50);
    pair(QStringLiteral("Cidade"), box(data, QStringLiteral("Cidade")), QStringLiteral("UF"), state);
    pair(QStringLiteral("Telefone"), box(data, QStringLiteral("Telefone"), QStringLiteral("(99)9999-9999;_")),
         QStringLiteral("Celular"), box(data, QStringLiteral("Celular"), QStringLiteral("(99)99999-9999;_")));
    pair(QStringLiteral("Comercial"), box(data, QStringLiteral("Comercial"), QStringLiteral("(99)99999-9999;_")),
         QStringLiteral("Recado"), box(data, QStringLiteral("Recado"), QStringLiteral("(99)99999-9999;_")));
    pair(QStringLiteral("Cpf"), box(data, QStringLiteral("Cpf"), QStringLiteral("999.999.999-99;_"), 14), QStringLiteral("Rg"),
         box(data, QStringLiteral("Rg")));
    single(QStringLiteral("E-mail"), box(data, QStringLiteral("Email")));
    {
        // The birth date box and the age are held together in one widget so that pair can place
        // them as a single field beside Sexo.
        auto *birth = new QWidget(data);
        auto *line = new QHBoxLayout(birth);
        line->setContentsMargins(0, 0, 0, 0);
        QLineEdit *dtNasc = box(birth, QStringLiteral("DtNasc"), QStringLiteral("99/99/9999;_"));
        dtNasc->setMaximumWidth(110);
        // textEdited fires only for user typing, so the age follows what is typed; when the record
        // changes, seleciona() recomputes the age from the stored date.
        connect(dtNasc, &QLineEdit::textEdited, this, &TFrmPacientes::showAge);
        m_age = new QLineEdit(birth);
        m_age->setObjectName(QStringLiteral("EdIdade"));
        m_age->setMaximumWidth(50);
        makeReadOnly(m_age);
        line->addWidget(dtNasc);
        line->addWidget(new QLabel(QStringLiteral("Idade:"), birth));
        line->addWidget(m_age);
        line->addStretch();
        QLineEdit *sex = box(data, QStringLiteral("Sexo"), {}, 1);
        typeInUpperCase(sex);
        sex->setMaximumWidth(50);
        pair(QStringLiteral("Dt. Nasc."), birth, QStringLiteral("Sexo"), sex);
    }
    single(QStringLiteral("Indicação"), box(data, QStringLiteral("Indicacao")));
    pair(QStringLiteral("Profissão"), box(data, QStringLiteral("Profissao")), QStringLiteral("Est. Civil"),
         box(data, QStringLiteral("EstadoCivil")));
    single(QStringLiteral("Nome da mãe"), box(data, QStringLiteral("Mae")));
    form->setColumnStretch(1, 3);
    form->setColumnStretch(3, 2);
    // The stretch goes on the empty row after the last field, which keeps the fields packed at the
    // top of the group.
    form->setRowStretch(row, 1);
    // Tab in reading order: row by row, left to right.
    QList<QWidget *> readingOrder;
    // edit() looks each box up by the object name "Ed" plus the field name; the tab order then
    // runs through this list in the order given.
    for (const char *field : {"Nome",  "Endereco", "Cep",     "Numero",    "Bairro",    "Complemento", "Cidade",
                              "Uf",    "Telefone", "Celular", "Comercial", "Recado",    "Cpf",         "Rg",
                              "Email", "DtNasc",   "Sexo",    "Indicacao", "Profissao", "EstadoCivil", "Mae"})
        readingOrder << edit(QString::fromLatin1(field));
    setReadingOrder(readingOrder);
    return data;
}

// The photo (a click changes it) and the doors to prescriptions and certificates.
QHBoxLayout *TFrmPacientes::picturesBlock()
{
    auto *pictures = new QHBoxLayout;
    m_photo = new QLabel(QStringLiteral("Foto"), this);
    m_photo->setObjectName(QStringLiteral("ImFoto"));
    m_photo->setToolTip(QStringLiteral("Foto"));
    // The photo label has a fixed size and scaled contents, so a picture of any size is drawn to
    // fill the frame.
    m_photo->setFixedSize(120, 126);
    m_photo->setFrameShape(QFrame::Box);
    m_photo->setAlignment(Qt::AlignCenter);
    m_photo->setScaledContents(true);
    m_photo->setCursor(Qt::PointingHandCursor);
    // Through this filter, a left-button release on the photo calls foto() in eventFilter.
    m_photo->installEventFilter(this);
    pictures->addWidget(m_photo);
    auto *documents = new QVBoxLayout;
    QToolButton *prescription =
        pictureButton(this, QStringLiteral("Receita"), QStringLiteral("ImReceita"), QStyle::SP_FileDialogContentsView);
    QToolButton *certificate =
        pictureButton(this, QStringLiteral("Atestado"), QStringLiteral("ImAtestado"), QStyle::SP_FileDialogDetailedView);
    connect(prescription, &QToolButton::clicked, this, &TFrmPacientes::receita);
    connect(certificate, &QToolButton::clicked, this, &TFrmPacientes::atestado);
    documents->addWidget(prescription);
    documents->addWidget(certificate);
    documents->addStretch();
    pictures->addLayout(documents);
    return pictures;
}

// "Informações": dates and user of the record, and the next appointment; shown, never typed.
QGroupBox *TFrmPacientes::informationBox()
{
    auto *information = new QGroupBox(QStringLiteral("Informações"), this);
    auto *informationForm = new QGridLayout(information);
    informationForm->setVerticalSpacing(2);
    // An empty field name leaves the box unbound; it is still named "Ed" plus the field, which
    // gives plain "Ed" in that case.
    const auto shown = [&](int at, const QString &caption, const QString &field) {
        auto *e = new QLineEdit(information);
        e->setObjectName(QStringLiteral("Ed") + field);
        if (!field.isEmpty())
            m_binding->bind(e, field);
        makeReadOnly(e);
        connect(e, &QLineEdit::textChanged, e, [e] { e->setCursorPosition(0); }); // a long name shows its beginning
        informationForm->addWidget(new QLabel(caption, information), at, 0);
        informationForm->addWidget(e, at, 1);
        return e;
    };
    shown(0, QStringLiteral("Retorno em"), QStringLiteral("Retorno"));
    shown(1, QStringLiteral("Cadastro em"), QStringLiteral("Cadastro"));
    shown(2, QStringLiteral("Alterado em"), QStringLiteral("Alterado"));
    shown(3, QStringLiteral("Usuário"), QStringLiteral("Usuario"));
    // The next appointment is not a table field. seleciona() fills it, and it is renamed here
    // because shown gave it only "Ed".
    m_nextAppointment = shown(4, QStringLiteral("Próxima consulta"), {});
    m_nextAppointment->setObjectName(QStringLiteral("EdProximaConsulta"));
    return information;
}

// "Convênios": the patient's plans, with the membership number from the grid's menu, and the
// SUS card.
QGroupBox *TFrmPacientes::plansBox()
{
    auto *plans = new QGroupBox(QStringLiteral("Convênios"), this);
    auto *plansLayout = new QVBoxLayout(plans);
    QPushButton *addPlan = nullptr;
    QPushButton *removePlan = nullptr;
    plansLayout->addLayout(chooserLine(plans, m_planChooser, QStringLiteral("CbConvenio"), addPlan, removePlan));
    addPlan->setObjectName(QStringLiteral("BtIncluirConvenio"));
    removePlan->setObjectName(QStringLiteral("BtExcluirConvenio"));
    connect(addPlan, &QPushButton::clicked, this, &TFrmPacientes::incluirConvenio);
    connect(removePlan, &QPushButton::clicked, this, &TFrmPacientes::excluirConvenio);
    m_planGrid = linkGrid(plans, QStringLiteral("GrdConvenios"));
    m_planModel = new DataGridModel(
        m_dados.SqlPacConv(),
        {{QStringLiteral("Convenio"), QStringLiteral("Convênio")}, {QStringLiteral("Matricula"), QStringLiteral("Matrícula")}},
        this);
    m_planModel->attach(m_planGrid);
    m_planGrid->setContextMenuPolicy(Qt::CustomContextMenu);
    // A right-click first makes the row under the cursor current, so that matricula reads the link
    // of that row; the menu opens even over an empty area, and then acts on whatever row is
    // current.
    connect(m_planGrid, &QTableView::customContextMenuRequested, this, [this](const QPoint &at) {
        const QModelIndex index = m_planGrid->indexAt(at);
        if (index.isValid())
            m_planGrid->setCurrentIndex(index);
        m_dialogos.PpMatricula.popup(m_planGrid->viewport()->mapToGlobal(at));
    });
    // The membership item is connected only when the shared menu holds an action with that name;
    // otherwise the menu still opens but does nothing here.
    if (QAction *membership = m_dialogos.PpMatricula.findChild<QAction *>(QStringLiteral("InserirAlterarMatricula")))
        connect(membership, &QAction::triggered, this, &TFrmPacientes::matricula);
    plansLayout->addWidget(m_planGrid);
    auto *sus = new QHBoxLayout;
    sus->addWidget(new QLabel(QStringLiteral("Cartão SUS"), plans));
    sus->addWidget(fieldEdit(plans, *m_binding, QStringLiteral("CartaoSus")));
    plansLayout->addLayout(sus);
    return plans;
}

// "Especialistas": the patient's specialists.
QGroupBox *TFrmPacientes::specialistsBox()
{
    auto *specialists = new QGroupBox(QStringLiteral("Especialistas"), this);
    auto *specialistsLayout = new QVBoxLayout(specialists);
    QPushButton *addSpecialist = nullptr;
    QPushButton *removeSpecialist = nullptr;
    specialistsLayout->addLayout(
        chooserLine(specialists, m_specialistChooser, QStringLiteral("CbEspecialista"), addSpecialist, removeSpecialist));
    addSpecialist->setObjectName(QStringLiteral("BtIncluirEspecialista"));
    removeSpecialist->setObjectName(QStringLiteral("BtExcluirEspecialista"));
    connect(addSpecialist, &QPushButton::clicked, this, &TFrmPacientes::incluirEspecialista);
    connect(removeSpecialist, &QPushButton::clicked, this, &TFrmPacientes::excluirEspecialista);
    m_specialistGrid = linkGrid(specialists, QStringLiteral("GrdEspecialistas"));
    m_specialistModel =
        new DataGridModel(m_dados.SqlPacEsp(), {{QStringLiteral("Especialista"), QStringLiteral("Especialista")}}, this);
    m_specialistModel->attach(m_specialistGrid);
    specialistsLayout->addWidget(m_specialistGrid);
    return specialists;
}

// "Pesquisa": by name, by code, by moving through the list, by registration day.
QGroupBox *TFrmPacientes::searchBox()
{
    auto *search = new QGroupBox(QStringLiteral("Pesquisa"), this);
    auto *searchLayout = new QHBoxLayout(search);
    m_nameSearch = new LookupBox(search);
    m_nameSearch->setObjectName(QStringLiteral("EdPesquisaNome"));
    m_nameSearch->setMinimumWidth(260);
    m_nameSearch->setToolTip(QStringLiteral("Pacientes da lista"));
    typeInUpperCase(m_nameSearch);
    // m_nameList is a second table object over the same declaration as TblPacientes, so filtering
    // the name list never moves the current row of the main patients table.
    m_nameList = std::make_unique<TableObject>(*findDeclaration(QStringLiteral("TblPacientes")), m_dados.runner());
    m_nameList->open();
    m_nameSearch->setModel(new DataGridModel(*m_nameList, {{QStringLiteral("Nome"), QStringLiteral("Nome")}}, m_nameSearch));
    connect(m_nameSearch, &LookupBox::searchRequested, this, &TFrmPacientes::searchNames);
    // The chosen row's Codigo is read from m_nameList's buffer and then located in the main table
    // by chooseName.
    connect(m_nameSearch, &LookupBox::chosen, this, [this](int row) {
        chooseName(m_nameList->bufferedValue(row, m_nameList->fieldIndex(QStringLiteral("Codigo"))).toLongLong());
    });
    connect(m_nameSearch, &QLineEdit::returnPressed, this, [this] {
        // Enter without choosing from the list: the first patient whose name begins with the text.
        if (!m_nameSearch->text().isEmpty() &&
            m_registry.patients().locate(Filter::startsWith(QStringLiteral("Nome"), m_nameSearch->text())))
            seleciona();
    });
    m_codeSearch = new QLineEdit(search);
    m_codeSearch->setObjectName(QStringLiteral("EdPesquisaCodigo"));
    // At most 18 digits are accepted, so the largest value, 999 999 999 999 999 999, still fits a
    // qlonglong (whose limit is about 9.22×10^18) when searchCode converts it.
    m_codeSearch->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,18}")), m_codeSearch));
    m_codeSearch->setMaximumWidth(90);
    // The search fires on every edit, so typing "12" first locates patient 1 and then patient 12.
    connect(m_codeSearch, &QLineEdit::textEdited, this, &TFrmPacientes::searchCode);
    m_navigator = new RecordToolbar(m_registry.patients(), m_dialogs, search,
                                    {RecordToolbar::First, RecordToolbar::Prior, RecordToolbar::Next, RecordToolbar::Last});
    const std::pair<RecordToolbar::Button, QString> moves[] = {{RecordToolbar::First, QStringLiteral("Primeiro")},
                                                               {RecordToolbar::Prior, QStringLiteral("Anterior")},
                                                               {RecordToolbar::Next, QStringLiteral("Próximo")},
                                                               {RecordToolbar::Last, QStringLiteral("Último")}};
    for (const auto &[which, hint] : moves) {
        m_navigator->button(which)->setToolTip(hint);
        // which is captured by value, so each button keeps its own move; after the move,
        // seleciona() makes the grids and photo follow the new record.
        m_navigator->setAction(which, [this, which = which] {
            TableObject &table = m_registry.patients();
            switch (which) {
            case RecordToolbar::First:
                table.first();
                break;
            case RecordToolbar::Prior:
                table.prior();
                break;
            case RecordToolbar::Next:
                table.next();
                break;
            // The only button left for default is Last.
            default:
                table.last();
                break;
            }
            seleciona();
        });
    }
    QGroupBox *dateBox = registrationDateBox(search);
    searchLayout->addWidget(new QLabel(QStringLiteral("Nome"), search));
    searchLayout->addWidget(m_nameSearch, 2);
    searchLayout->addWidget(new QLabel(QStringLiteral("Código"), search));
    searchLayout->addWidget(m_codeSearch);
    searchLayout->addWidget(m_navigator);
    searchLayout->addWidget(dateBox);
    return search;
}

// "Data Cadastro": the patients registered on one day.
QGroupBox *TFrmPacientes::registrationDateBox(QWidget *parent)
{
    auto *dateBox = new QGroupBox(QStringLiteral("Data Cadastro"), parent);
    auto *dateLayout = new QHBoxLayout(dateBox);
    m_registrationDate = new QDateEdit(dateBox);
    m_registrationDate->setObjectName(QStringLiteral("DtCadastro"));
    m_registrationDate->setCalendarPopup(true);
    m_registrationDate->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    // The date starts at today and is put back to today on each normal showing in showEvent.
    m_registrationDate->setDate(m_dados.clock().today());
    auto *ok = namedButton(dateBox, QStringLiteral("Ok"), QStringLiteral("BtFiltrarCadastro"));
    auto *clear = namedButton(dateBox, QStringLiteral("Limpar"), QStringLiteral("BtLimparFiltro"));
    m_filterStatus = new QLabel(NoFilter, dateBox);
    m_filterStatus->setObjectName(QStringLiteral("LbFiltro"));
    m_filterStatus->setMinimumWidth(170);
    connect(ok, &QPushButton::clicked, this, &TFrmPacientes::filtrarCadastro);
    connect(clear, &QPushButton::clicked, this, &TFrmPacientes::limparFiltro);
    dateLayout->addWidget(m_registrationDate);
    dateLayout->addWidget(ok);
    dateLayout->addWidget(clear);
    dateLayout->addWidget(m_filterStatus);
    return dateBox;
}

// The bottom row: the patient's other windows, then the pending and transfer buttons.
QHBoxLayout *TFrmPacientes::bottomRow()
{
    auto *bottom = new QHBoxLayout;
    const auto bottomButton = [this, bottom](const QString &caption, const QString &objectName, void (TFrmPacientes::*slot)()) {
        QPushButton *b = namedButton(this, caption, objectName);
        connect(b, &QPushButton::clicked, this, slot);
        bottom->addWidget(b);
        return b;
    };
    bottomButton(QStringLiteral("Prontuário"), QStringLiteral("BtProntuario"), &TFrmPacientes::prontuario);
    bottomButton(QStringLiteral("Sessões"), QStringLiteral("BtSessoes"), &TFrmPacientes::sessoes);
    bottomButton(QStringLiteral("Codigo de Barras"), QStringLiteral("BtCodigoBarras"), &TFrmPacientes::codigoBarras);
    bottomButton(QStringLiteral("Tratamentos"), QStringLiteral("BtTratamentos"), &TFrmPacientes::tratamentos);
    bottomButton(QStringLiteral("Carnês"), QStringLiteral("BtCarnes"), &TFrmPacientes::carnes);
    bottom->addStretch();
    m_pending = bottomButton(QString(), QStringLiteral("BtPendencia"), &TFrmPacientes::pendencia);
    m_transfer = bottomButton(QString(), QStringLiteral("BtTransferir"), &TFrmPacientes::transferir);
    // These are the starting direction and caption; chooseList and showEvent later replace the
    // caption with lower-case texts.
    setTransfer(Transfer::ToInactive, QStringLiteral("Transferir para pacientes inativos"));
    setPendingDirection(Pending::Include);
    return bottom;
}

// The note under the window, in a smaller letter.
QLabel *TFrmPacientes::noteLabel()
{
    auto *note = new QLabel(
        QStringLiteral("Altere em configurações administrativas o modo que o Quelvara Pro gerencia os pacientes"), this);
    note->setObjectName(QStringLiteral("LbNota"));
    QFont small = note->font();
    // The note's letter is 90% of the window's point size.
    small.setPointSizeF(small.pointSizeF() * 0.9);
    note->setFont(small);
    return note;
}

TFrmPacientes::~TFrmPacientes() = default;

QLineEdit *TFrmPacientes::edit(const QString &field) const
{
    // Returns nullptr when no box has that name.
    return findChild<QLineEdit *>(QStringLiteral("Ed") + field);
}

QPushButton *TFrmPacientes::button(const QString &objectName) const
{
    return findChild<QPushButton *>(objectName);
}

void TFrmPacientes::setTransfer(Transfer direction, const QString &caption)
{
    m_transferDirection = direction;
    m_transfer->setText(caption);
}

void TFrmPacientes::setPendingDirection(Pending direction)
{
    m_pendingDirection = direction;
    // The pending button's caption follows its direction, so it always says what a click will do.
    m_pending->setText(direction == Pending::Include ? QStringLiteral("Incluir em pacientes pendentes")
                                                     : QStringLiteral("remover dos pacientes pendentes"));
}

// Menu items and showing ----------------------------------------------------------------------------

void TFrmPacientes::chooseList(PatientList list)
{
    switch (list) {
    case PatientList::Active: // the list itself is applied when the window shows
        setWindowTitle(ActiveCaption);
        setTransfer(Transfer::ToInactive, QStringLiteral("transferir para pacientes inativos"));
        setPendingDirection(Pending::Include);
        break;
    case PatientList::Inactive:
        // Inactive and Pending apply their list at once. showEvent re-applies the active list only
        // while the title is InitialCaption or ActiveCaption, so the list chosen here survives the
        // showing.
        m_registry.showList(PatientList::Inactive);
        setWindowTitle(patientListCaption(PatientList::Inactive));
        setTransfer(Transfer::ToActive, QStringLiteral("transferir para pacientes ativos"));
        setPendingDirection(Pending::Include);
        break;
    case PatientList::Pending: // the transfer button keeps its direction
        m_registry.showList(PatientList::Pending);
        setWindowTitle(patientListCaption(PatientList::Pending));
        setPendingDirection(Pending::Remove);
        break;
    }
}

int TFrmPacientes::execOnPatient(const QString &name)
{
    // The patient with this name is made current before exec. With m_showHandling false, showEvent
    // skips applying lists, reloading the choosers and clearing the searches, so the located
    // patient stays current. The flag is restored once exec returns.
    m_registry.patients().locate(QStringLiteral("Nome"), name, {true, false});
    m_showHandling = false;
    const int result = exec();
    m_showHandling = true;
    return result;
}

void TFrmPacientes::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The shared link queries, in the order of their grids (set once per showing, not per patient).
    m_dados.SqlPacConv().setOrder({QStringLiteral("Convenio")});
    m_dados.SqlPacEsp().setOrder({QStringLiteral("Especialista")});
    if (!m_showHandling) {
        seleciona();
        return;
    }
    // From here on the steps run only on a normal showing, not one started by execOnPatient.
    m_registrationDate->setDate(m_dados.clock().today());
    // A window opened for the inactive or pending list has a different title and keeps its own
    // list and transfer direction.
    if (windowTitle() == InitialCaption || windowTitle() == ActiveCaption) {
        m_registry.showList(PatientList::Active);
        setTransfer(Transfer::ToInactive, QStringLiteral("transferir para pacientes inativos"));
    }
    // The choosers are reloaded on each showing, so plans and specialists added elsewhere since
    // the last showing appear.
    loadChoosers();
    m_nameSearch->clear();
    m_codeSearch->clear();
    seleciona();
}

void TFrmPacientes::hideEvent(QHideEvent *event)
{
    // The shared patients table loses this window's filter when the window hides, and both link
    // queries are closed until the next seleciona().
    m_registry.patients().clearFilter();
    m_dados.SqlPacConv().close();
    m_dados.SqlPacEsp().close();
    QDialog::hideEvent(event);
}

void TFrmPacientes::reject()
{
    // Closing with a patient being edited: saved first when the user wants, never dropped unasked.
    if (m_registry.patients().isEditing()) {
        if (m_dialogs.question(QStringLiteral("para prosseguir é necessário salvar o registro atual.  posso salvar?"), DefaultAnswer::Yes)) {
            // If the save fails or is stopped by the checks, the method returns before
            // QDialog::reject, so the window stays open with the edit intact.
            if (!saveEditing())
                return;
        } else {
            // Answering no drops the unsaved changes before the window closes.
            m_registry.patients().cancel();
        }
    }
    QDialog::reject();
}

bool TFrmPacientes::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_photo && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        foto();
        // Returning true consumes the click, so the label does nothing else with it.
        return true;
    }
    // The focus-out is not consumed: the lookup runs and the event still goes on to the box.
    if (watched == edit(QStringLiteral("Cep")) && event->type() == QEvent::FocusOut)
        lookUpPostalCode();
    return QDialog::eventFilter(watched, event);
}

void TFrmPacientes::loadChoosers()
{
    // Each item carries its code as data. The index is set to -1 so nothing is chosen until the
    // user picks, which the add methods check for before linking.
    const auto fill = [](QComboBox *chooser, const QList<Choice> &choices) {
        chooser->clear();
        for (const Choice &c : choices)
            chooser->addItem(c.name, c.code);
        chooser->setCurrentIndex(-1);
    };
    fill(m_planChooser, m_registry.plans());
    fill(m_specialistChooser, m_registry.specialists());
}

// seleciona ---------------------------------------------------------------------------------------

void TFrmPacientes::showAge(const QString &birthText)
{
    // dataidade compares with today's date from the data module's clock; seleciona passes empty
    // text when there is no patient.
    m_age->setText(QString::number(dataidade(birthText, m_dados.clock().today())));
}

void TFrmPacientes::carregafoto()
{
    // The path is read only while there is a row or an edit. A missing path, a path that is not a
    // file, or a picture that fails to load all show the "Foto" placeholder instead.
    const QString path = m_registry.patients().hasCurrentRow() || m_registry.patients().isEditing()
                             ? m_registry.patients().text(QStringLiteral("Caminho_Foto"))
                             : QString();
    QPixmap picture;
    if (!path.isEmpty() && QFileInfo(path).isFile())
        picture.load(path);
    if (picture.isNull()) {
        m_photo->clear();
        m_photo->setText(QStringLiteral("Foto"));
    } else {
        m_photo->setPixmap(picture);
    }
}

void TFrmPacientes::seleciona()
{
    // Both link queries are filtered on the current patient code and reopened, so the grids always
    // show the links of the patient on screen.
    const qlonglong code = m_registry.currentCode();
    QueryObject &plans = m_dados.SqlPacConv();
    plans.setCondition(Filter::equals(QStringLiteral("pac_conv.Paciente"), code));
    plans.open();
    m_planGrid->resizeColumnToContents(0);
    QueryObject &specialists = m_dados.SqlPacEsp();
    specialists.setCondition(Filter::equals(QStringLiteral("pac_esp.Paciente"), code));
    specialists.open();
    const bool hasPatient = m_registry.patients().hasCurrentRow() || m_registry.patients().isEditing();
    showAge(hasPatient ? m_registry.patients().text(QStringLiteral("DtNasc")) : QString());
    // The next appointment is looked up by the patient's name, not by code.
    const auto next = hasPatient ? m_registry.nextAppointment(m_registry.patients().text(QStringLiteral("Nome"))) : std::nullopt;
    m_nextAppointment->setText(next ? dateText(*next) : QString());
    carregafoto();
}

// The button row ------------------------------------------------------------------------------------

void TFrmPacientes::novo()
{
    // When insertPatient fails, nothing else changes. On success, the link queries are closed and
    // seleciona() reopens them for the new record's code.
    if (!m_registry.insertPatient())
        return;
    m_dados.SqlPacConv().close();
    m_dados.SqlPacEsp().close();
    seleciona();
    focusFirstField(this);
}

bool TFrmPacientes::inputIsComplete()
{
    QList<QLineEdit *> masked;
    for (const QString &field : MaskedFields)
        masked << edit(field);
    // incompleteMaskedBox returns the first half-filled box. Because masked was built in
    // MaskedFields order, its index gives the caption: for example, a Telefone of "(11)1234-____"
    // gives "o campo Telefone está incompleto".
    if (QLineEdit *box = incompleteMaskedBox(masked)) {
        const QString caption = MaskedFields.value(masked.indexOf(box));
        m_dialogs.message(QStringLiteral("o campo %1 está incompleto.  complete-o ou deixe-o em branco.").arg(caption));
        box->setFocus();
        return false;
    }
    QLineEdit *birth = edit(QStringLiteral("DtNasc"));
    // An untouched mask has no digit and passes. displayText keeps the separators, so "31/02/2000"
    // has digits but no valid date and is refused.
    if (birth && hasDigit(birth->text()) && !dateFromText(birth->displayText()).isValid()) {
        m_dialogs.message(QStringLiteral("data de nascimento inválida: %1").arg(birth->displayText()));
        birth->setFocus();
        return false;
    }
    return true;
}

bool TFrmPacientes::saveEditing()
{
    TableObject &patients = m_registry.patients();
    // Not editing means there is nothing to save, and this counts as success for the callers.
    if (!patients.isEditing())
        return true;
    if (!inputIsComplete())
        return false;
    // The namesake check runs only for a new patient or a changed name. The current code is
    // excluded so a patient never matches itself, and the question defaults to No.
    if (patients.state() == TableObject::State::Insert || patients.isModified(QStringLiteral("Nome"))) {
        const QString name = patients.text(QStringLiteral("Nome"));
        if (m_registry.namesake(name, m_registry.currentCode()) &&
            !m_dialogs.question(QStringLiteral("já existe um paciente com o nome %1.  posso salvar assim mesmo?").arg(name), DefaultAnswer::No))
            return false;
    }
    if (m_registry.save())
        return true;
    m_toolbar->tellFailure(); // changed or deleted at another station, or the connection broke
    return false;
}

bool TFrmPacientes::salvar()
{
    // When nothing is being edited there is nothing to save, so no "Registro Salvo" appears.
    if (!m_registry.patients().isEditing() || !saveEditing())
        return false; // a failed save shows no message: the patient stays in edit
    m_dialogs.notice(QStringLiteral("Registro Salvo"));
    seleciona();
    return true;
}

void TFrmPacientes::cancelar()
{
    m_registry.patients().cancel();
    seleciona();
}

void TFrmPacientes::excluir()
{
    // The delete question defaults to No; declining leaves the record and the screen untouched.
    if (!m_dialogs.question(QStringLiteral("posso excluir este registro?"), DefaultAnswer::No))
        return;
    // A failed delete is reported through the toolbar, and the screen is redrawn either way.
    if (!m_registry.patients().remove())
        m_toolbar->tellFailure();
    seleciona();
}

void TFrmPacientes::atualizar()
{
    m_registry.patients().refresh();
    seleciona();
}

void TFrmPacientes::imprimir()
{
    // A patient being edited is saved without asking; if that save fails, nothing is printed.
    if (!savedBeforeGoingOn(false))
        return;
    // Yes prints every row of the patients table, and No prints only the current patient.
    const bool everyPatient = m_dialogs.question(QStringLiteral("deseja imprimir todos os pacientes?\n"
                                                                "sim = todos os pacientes\n"
                                                                "não = somente o paciente selecionado"), DefaultAnswer::Yes);
    TableObject &patients = m_registry.patients();
    // The current code is taken before the sheet is built, because building it walks the table's
    // rows.
    const qlonglong current = m_registry.currentCode();
    PatientSheetInput input;
    input.clinic = ClinicData::load(m_dados.runner());
    TableRows rows(patients);
    input.patients = &rows;
    input.everyRow = everyPatient;
    input.plans = &m_dados.SqlPacConv();
    input.today = m_dados.clock().today();
    const Relabelling relabelling = Relabelling::forInstallation(m_dados.settings());
    // The lambda holds relabelling by reference; this is valid because layout() runs on the next
    // line, while relabelling is still alive.
    input.caption = [&relabelling](const QString &text) { return relabelling.caption(text); };
    const ReportLayout layout = patientSheet(input).layout();
    // Printing walked the list: back to the patient it stood on.
    if (current > 0 && m_registry.currentCode() != current)
        m_registry.locateCode(current);
    seleciona();
    // When preview is empty, the layout is built but not shown.
    if (preview)
        preview(layout);
}

// Transfers and the pending flag ------------------------------------------------------------------------

void TFrmPacientes::transferir()
{
    if (!m_dialogs.question(QStringLiteral("posso tranferir este paciente?"), DefaultAnswer::Yes))
        return;
    // true asks to move the patient to the active list, and false to the inactive one.
    if (m_registry.transfer(m_transferDirection == Transfer::ToActive)) {
        m_dialogs.message(QStringLiteral("transferi o paciente com sucesso!"));
        m_registry.patients().refresh(); // the patient leaves a list it no longer belongs to
    } else {
        m_dialogs.message(QStringLiteral("não consegui transferir o paciente.  tente novamente."));
    }
    seleciona();
}

void TFrmPacientes::pendencia()
{
    if (!m_dialogs.question(QStringLiteral("posso modificar este paciente?"), DefaultAnswer::Yes))
        return;
    // true puts the patient in the pending list, and false takes them out of it.
    if (m_registry.setPending(m_pendingDirection == Pending::Include)) {
        m_dialogs.message(QStringLiteral("modifiquei o paciente com sucesso!"));
        m_registry.patients().refresh();
    } else {
        m_dialogs.message(QStringLiteral("não consegui modificar o paciente.  tente novamente."));
    }
    seleciona();
}

// Plans and specialists --------------------------------------------------------------------------------

bool TFrmPacientes::savedBeforeGoingOn(bool ask)
{
    if (!m_registry.patients().isEditing())
        return true;
    // Only openDependent passes ask as true. Declining there returns false and leaves the edit
    // neither saved nor cancelled.
    if (ask && !m_dialogs.question(QStringLiteral("para prosseguir é necessário salvar o registro atual.  posso salvar?"), DefaultAnswer::Yes))
        return false;
    return saveEditing();
}

void TFrmPacientes::incluirConvenio()
{
    if (!savedBeforeGoingOn(false))
        return;
    // The question is asked even when no plan is chosen; with the index at -1, nothing is added.
    if (m_dialogs.question(QStringLiteral("posso incluir este convênio?"), DefaultAnswer::Yes) && m_planChooser->currentIndex() >= 0)
        m_registry.addPlan(m_registry.currentCode(), m_planChooser->currentData().toLongLong());
    seleciona();
}

void TFrmPacientes::excluirConvenio()
{
    if (!savedBeforeGoingOn(false))
        return;
    // The link is taken from the plans query's current row, which a right-click or a click in the
    // grid sets.
    const qlonglong link = m_dados.SqlPacConv().value(QStringLiteral("codpacconv")).toLongLong();
    if (m_dialogs.question(QStringLiteral("posso excluir este convênio?"), DefaultAnswer::No))
        m_registry.removePlan(m_registry.currentCode(), link);
    seleciona();
}

void TFrmPacientes::matricula()
{
    const qlonglong link = m_dados.SqlPacConv().value(QStringLiteral("codpacconv")).toLongLong();
    // editMembership returns the current number when the link can be edited. Every such call is
    // then closed either by storeMembership with the answer or by cancelMembership when the input
    // is dismissed.
    const auto current = m_registry.editMembership(link);
    if (!current)
        return;
    if (const auto answer = m_dialogs.input(QStringLiteral("matrícula"), QStringLiteral("informe a matrícula"), *current))
        m_registry.storeMembership(*answer);
    else
        m_registry.cancelMembership(); // the number stays as it was
    seleciona();
}

void TFrmPacientes::incluirEspecialista()
{
    if (!savedBeforeGoingOn(false))
        return;
    if (m_dialogs.question(QStringLiteral("posso incluir este especialista?"), DefaultAnswer::Yes) && m_specialistChooser->currentIndex() >= 0)
        m_registry.addSpecialist(m_registry.currentCode(), m_specialistChooser->currentData().toLongLong());
    seleciona();
}

void TFrmPacientes::excluirEspecialista()
{
    if (!savedBeforeGoingOn(false))
        return;
    // Specialist links are identified by their Codigo column, while plan links use codpacconv.
    const qlonglong link = m_dados.SqlPacEsp().value(QStringLiteral("Codigo")).toLongLong();
    if (m_dialogs.question(QStringLiteral("posso excluir este especialista?"), DefaultAnswer::No))
        m_registry.removeSpecialist(m_registry.currentCode(), link);
    seleciona();
}

// Searches ------------------------------------------------------------------------------------------

void TFrmPacientes::searchNames(const QString &prefix)
{
    // The name list is opened on demand in case it was closed after the window was built.
    if (!m_nameList->isOpen())
        m_nameList->open();
    // The search starts from the main table's own filter, so the names respect the list or day in
    // force. For example, the prefix "AN" gives that filter AND Nome starting with "AN"; an empty
    // prefix keeps the filter alone.
    Filter list = m_registry.patients().filter();
    if (!prefix.isEmpty())
        list = list && Filter::startsWith(QStringLiteral("Nome"), prefix);
    m_nameList->setFilter(list);
}

void TFrmPacientes::chooseName(qlonglong code)
{
    // Codes of 0 or less are ignored, and the screen is redrawn only when the patient is found.
    if (code > 0 && m_registry.locateCode(code))
        seleciona();
}

void TFrmPacientes::searchCode(const QString &text)
{
    // Clearing the box searches nothing; seleciona() runs even when the code is not found.
    if (text.isEmpty())
        return;
    m_registry.locateCode(text.toLongLong());
    seleciona();
}

void TFrmPacientes::filtrarCadastro()
{
    const QDate day = m_registrationDate->date();
    // The status shows the day first and is set back to NoFilter when no patient was registered on
    // it.
    m_filterStatus->setText(QStringLiteral("filtro: data = '%1'").arg(dateText(day)));
    if (!m_registry.showRegisteredOn(day)) {
        m_dialogs.message(QStringLiteral("nenhum paciente encontrado."));
        m_filterStatus->setText(NoFilter);
    }
    seleciona();
}

void TFrmPacientes::limparFiltro()
{
    // The registry's whole list comes back, and the status is set to match.
    m_registry.showAll();
    m_filterStatus->setText(NoFilter);
    seleciona();
}

// Postal code and photo --------------------------------------------------------------------------------

void TFrmPacientes::lookUpPostalCode()
{
    TableObject &patients = m_registry.patients();
    QLineEdit *cep = edit(QStringLiteral("Cep"));
    // The lookup fills the record only while it is being edited; the values go into the edit
    // buffer and are not saved until Salvar.
    if (!patients.isEditing() || !cep)
        return;
    const PostalAddress address = m_registry.lookUpPostalCode(cep->text());
    // Only the parts the lookup returned overwrite their fields; an empty optional leaves what the
    // user typed.
    const std::pair<const char *, const std::optional<QString> *> parts[] = {
        {"Endereco", &address.street}, {"Bairro", &address.district}, {"Cidade", &address.city}, {"Uf", &address.state}};
    for (const auto &[field, value] : parts)
        if (*value)
            patients.setValue(QString::fromLatin1(field), **value);
}

void TFrmPacientes::foto()
{
    if (!savedBeforeGoingOn(false))
        return;
    if (m_dialogs.question(QStringLiteral("posso ativar a webcam?"), DefaultAnswer::Yes)) {
        // A leftover capture.avi in the current directory is removed before the webcam opens; if
        // the removal fails, this is reported, but the webcam still opens.
        const QString cache = QDir::current().absoluteFilePath(QStringLiteral("capture.avi"));
        if (QFile::exists(cache) && !QFile::remove(cache))
            m_dialogs.message(QStringLiteral("erro ao limpar o cache da câmera"));
        openForPatient(m_openers.webcam);
    } else {
        const QString file =
            m_dialogs.openFileName(QStringLiteral("Foto"), QString(),
                                   QStringLiteral("JPEG Image File (*.jpg);;JPEG Image File (*.jpeg);;Bitmap (*.bmp)"));
        // An empty file name means the file dialog was cancelled, and nothing is associated.
        if (!file.isEmpty() && !m_registry.associatePhoto(file))
            m_dialogs.message(QStringLiteral("erro ao associar a imagem"));
    }
    seleciona();
}

// The patient's other windows --------------------------------------------------------------------------

void TFrmPacientes::openForPatient(const std::function<void(qlonglong)> &opener)
{
    // A window with no opener set shows the "not yet available" message instead.
    if (!opener) {
        showNotYetAvailable(m_dialogs);
        return;
    }
    // openForPatient neither saves nor asks first, unlike openDependent.
    opener(m_registry.currentCode());
}

void TFrmPacientes::openDependent(const std::function<void(qlonglong)> &opener, const QString &tableObject)
{
    if (!opener) {
        showNotYetAvailable(m_dialogs);
        return;
    }
    // This asks before saving, and declining or a failed save keeps the other window closed.
    if (!savedBeforeGoingOn(true))
        return;
    // The named table is filtered to this patient only while the opener runs, and the filter is
    // cleared once it returns; an empty name means no table is filtered.
    TableObject *table = tableObject.isEmpty() ? nullptr : m_dados.table(tableObject);
    const qlonglong patient = m_registry.currentCode();
    if (table)
        table->setFilter(Filter::equals(QStringLiteral("Paciente"), patient));
    opener(patient);
    if (table)
        table->clearFilter();
    seleciona();
}

void TFrmPacientes::prontuario()
{
    openDependent(m_openers.prontuario, QStringLiteral("TblExames"));
}

void TFrmPacientes::sessoes()
{
    openDependent(m_openers.sessoes, QStringLiteral("TblSessoes"));
}

void TFrmPacientes::codigoBarras()
{
    openForPatient(m_openers.codigoBarras);
}

// The patient's money windows: what was typed is saved first, and the patient shown again after.
void TFrmPacientes::tratamentos()
{
    // No table name is passed, so only the save-first step and the redraw after it apply.
    openDependent(m_openers.tratamentos, QString());
}

void TFrmPacientes::carnes()
{
    openDependent(m_openers.carnes, QString());
}

void TFrmPacientes::receita()
{
    openForPatient(m_openers.receita);
}

void TFrmPacientes::atestado()
{
    openForPatient(m_openers.atestado);
}

} // namespace quelvara
