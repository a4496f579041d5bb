/*
 * Builds the patient-filter controls and reads them back. Free helpers create the month,
 * masked-date and code boxes, the two radio groups, and the drop-down lists with their clear
 * buttons. PatientFilterBox lays these out in a grid of two columns and four rows. setChoices
 * refills the lists from Choice lists, and criteria() turns the controls into a PatientCriteria,
 * where an empty box becomes an absent limit. List entries carry the code as item data, so fill,
 * choose and chosen all work by code and never by index.
 */
#include "mailing/patient_filter_box.h"

#include "data/sql_runner.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QSqlQuery>
#include <QToolButton>

#include <tuple>

namespace quelvara {

namespace {

QList<Choice> choices(const SqlRunner &runner, const QString &sql)
{
    QList<Choice> out;
    // A query that cannot run leaves the list empty. Column 0 gives the code and column 1 the
    // name.
    if (auto q = runner.run(sql))
        while (q->next())
            out.append({q->value(0).toLongLong(), q->value(1).toString()});
    return out;
}

void fill(QComboBox *box, const QList<Choice> &choices)
{
    // The choice is kept by code, not by position. Example: if code 7 was chosen and the new list
    // still has 7, it stays chosen wherever it now sits; otherwise no entry is chosen.
    const QVariant kept = box->currentData();
    box->clear();
    for (const Choice &c : choices)
        box->addItem(c.name, c.code);
    // This line is needed because a combo box selects its first item as soon as one is added.
    // Without it, a list that had no choice would get its first entry chosen.
    box->setCurrentIndex(kept.isValid() ? box->findData(kept) : -1);
}

bool choose(QComboBox *box, qlonglong code)
{
    const int at = box->findData(code);
    // A code not in the list gives -1, which clears the choice.
    box->setCurrentIndex(at);
    return at >= 0;
}

std::optional<qlonglong> chosen(const QComboBox *box)
{
    // Index -1, also set by the clear button, means the filter is not used.
    if (box->currentIndex() < 0)
        return std::nullopt;
    return box->currentData().toLongLong();
}

std::optional<int> number(const QLineEdit *box)
{
    bool ok = false;
    const int n = box->text().trimmed().toInt(&ok);
    // Text that is empty or not a whole number gives no limit. Surrounding spaces are trimmed
    // first.
    return ok ? std::optional<int>(n) : std::nullopt;
}

std::optional<qlonglong> code(const QLineEdit *box)
{
    bool ok = false;
    // The validator allows at most 18 digits, so any accepted code fits in a qlonglong, which
    // holds numbers of up to 19 digits.
    const qlonglong n = box->text().trimmed().toLongLong(&ok);
    return ok ? std::optional<qlonglong>(n) : std::nullopt;
}

QToolButton *clearButton(QWidget *parent, const QString &objectName, QComboBox *box)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(objectName);
    button->setText(QStringLiteral("X"));
    // The cleared list reads as no filter in criteria().
    QObject::connect(button, &QToolButton::clicked, box, [box] { box->setCurrentIndex(-1); });
    return button;
}

QComboBox *newChooser(QWidget *parent, const QString &objectName)
{
    auto *box = new QComboBox(parent);
    box->setObjectName(objectName);
    box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    // Makes the box wide enough for 22 characters, whatever the entries hold.
    box->setMinimumContentsLength(22);
    return box;
}

} // namespace

QLineEdit *newCodeBox(QWidget *parent, const QString &objectName)
{
    auto *box = new QLineEdit(parent);
    box->setObjectName(objectName);
    // The pattern also accepts an empty box, which means no limit.
    box->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,18}")), box));
    box->setMaximumWidth(100);
    return box;
}

PatientStatusGroups newPatientStatusGroups(QWidget *parent)
{
    const auto group = [parent](const QString &title, const QString &first, const QString &firstName, const QString &second,
                                const QString &secondName) {
        auto *box = new QGroupBox(title, parent);
        auto *a = new QRadioButton(first, box);
        a->setObjectName(firstName);
        auto *b = new QRadioButton(second, box);
        b->setObjectName(secondName);
        // The first button is checked, so a new filter starts with "Ativos" and "Sim". The two
        // buttons share one group box, so choosing one unchecks the other.
        a->setChecked(true);
        auto *layout = new QHBoxLayout(box);
        layout->addWidget(a);
        layout->addWidget(b);
        // Returned as a tuple so the callers can unpack the box and both buttons with structured
        // bindings.
        return std::tuple{box, a, b};
    };
    const auto [patients, ativos, inativos] =
        group(QStringLiteral("Pacientes"), QStringLiteral("Ativos"), QStringLiteral("RbAtivos"), QStringLiteral("Inativos"),
              QStringLiteral("RbInativos"));
    const auto [pending, sim, nao] =
        group(QStringLiteral("Ignorar Pacientes Pendentes"), QStringLiteral("Sim"), QStringLiteral("RbPendentesSim"),
              QStringLiteral("Não"), QStringLiteral("RbPendentesNao"));
    return {patients, pending, ativos, inativos, sim, nao};
}

QList<Choice> specialistChoices(const SqlRunner &runner)
{
    // Only the rows with Saude = 1 are offered, ordered by name.
    return choices(runner, QStringLiteral("SELECT `Codigo`, `Nome` FROM `especialistas` WHERE `Saude` = 1 ORDER BY `Nome`"));
}

std::optional<QDate> maskedDate(const QLineEdit *box)
{
    // A box that is only partly typed does not match the untouched display. It falls through and
    // gives an invalid date, which criteria() rejects.
    if (box->displayText() == QLatin1String("  .  .    ")) // untouched: no limit
        return std::nullopt;
    return QDate::fromString(box->text(), QStringLiteral("dd.MM.yyyy")); // invalid unless a whole day
}

QLineEdit *newMaskedDateBox(QWidget *parent, const QString &objectName)
{
    auto *box = new QLineEdit(parent);
    box->setObjectName(objectName);
    box->setInputMask(QStringLiteral("99.99.9999"));
    // Makes room for the ten characters of the mask, plus padding.
    box->setMaximumWidth(box->fontMetrics().horizontalAdvance(QStringLiteral("00.00.00000")) + 16);
    return box;
}

QLineEdit *newMonthBox(QWidget *parent, const QString &objectName)
{
    auto *box = new QLineEdit(parent);
    box->setObjectName(objectName);
    box->setInputMask(QStringLiteral("99"));
    box->setMaximumWidth(box->fontMetrics().horizontalAdvance(QStringLiteral("0000")) + 16);
    return box;
}

PatientFilterBox::PatientFilterBox(QWidget *parent)
    : QGroupBox(QStringLiteral("Filtro"), parent)
{
    setObjectName(QStringLiteral("GbFiltro"));
    // Created in reading order: the tab order follows it.
    const PatientStatusGroups status = newPatientStatusGroups(this);
    m_active = status.ativos;
    m_inactive = status.inativos;
    m_pendingYes = status.sim;
    m_pendingNo = status.nao;

    auto *birthdays = new QLabel(QStringLiteral("Aniversariantes (mês)"), this);
    auto *mesDeLabel = new QLabel(QStringLiteral("De"), this);
    m_monthFrom = newMonthBox(this, QStringLiteral("EdMesDe"));
    auto *mesAteLabel = new QLabel(QStringLiteral("Até"), this);
    m_monthTo = newMonthBox(this, QStringLiteral("EdMesAte"));
    auto *returns = new QLabel(QStringLiteral("Retorno"), this);
    auto *retornoDeLabel = new QLabel(QStringLiteral("De"), this);
    m_returnFrom = newMaskedDateBox(this, QStringLiteral("EdRetornoDe"));
    auto *retornoAteLabel = new QLabel(QStringLiteral("Até"), this);
    m_returnTo = newMaskedDateBox(this, QStringLiteral("EdRetornoAte"));

    auto *specialistLabel = new QLabel(QStringLiteral("Especialista"), this);
    m_specialist = newChooser(this, QStringLiteral("CbEspecialista"));
    m_clearSpecialist = clearButton(this, QStringLiteral("BtLimpaEspecialista"), m_specialist);
    auto *planLabel = new QLabel(QStringLiteral("Convênio"), this);
    m_plan = newChooser(this, QStringLiteral("CbConvenio"));
    m_clearPlan = clearButton(this, QStringLiteral("BtLimpaConvenio"), m_plan);

    auto *sexLabel = new QLabel(QStringLiteral("Sexo"), this);
    m_sex = new QLineEdit(this);
    m_sex->setObjectName(QStringLiteral("EdSexo"));
    m_sex->setMaxLength(1);
    m_sex->setMaximumWidth(m_sex->fontMetrics().horizontalAdvance(QStringLiteral("MM")) + 16);
    // setText does not emit textEdited, so the upper-casing does not call itself again.
    connect(m_sex, &QLineEdit::textEdited, m_sex, [this](const QString &text) {
        if (text != text.toUpper())
            m_sex->setText(text.toUpper());
    });
    auto *codeLabel = new QLabel(QStringLiteral("Código"), this);
    auto *codigoDeLabel = new QLabel(QStringLiteral("De"), this);
    m_codeFrom = newCodeBox(this, QStringLiteral("EdCodigoDe"));
    auto *codigoAteLabel = new QLabel(QStringLiteral("Até"), this);
    m_codeTo = newCodeBox(this, QStringLiteral("EdCodigoAte"));

    // A null entry becomes a 24-pixel gap. The trailing stretch keeps each row's widgets on the
    // left.
    const auto row = [this](std::initializer_list<QWidget *> widgets) {
        auto *line = new QHBoxLayout;
        for (QWidget *w : widgets) {
            if (w)
                line->addWidget(w);
            else
                line->addSpacing(24);
        }
        line->addStretch();
        return line;
    };
    auto *layout = new QGridLayout(this);
    layout->addWidget(status.patients, 0, 0);
    layout->addWidget(status.pending, 0, 1);
    layout->addLayout(row({birthdays, mesDeLabel, m_monthFrom, mesAteLabel, m_monthTo}), 1, 0);
    layout->addLayout(row({returns, retornoDeLabel, m_returnFrom, retornoAteLabel, m_returnTo}), 1, 1);
    layout->addLayout(row({specialistLabel, m_specialist, m_clearSpecialist}), 2, 0);
    layout->addLayout(row({planLabel, m_plan, m_clearPlan}), 2, 1);
    layout->addLayout(row({sexLabel, m_sex}), 3, 0);
    layout->addLayout(row({codeLabel, codigoDeLabel, m_codeFrom, codigoAteLabel, m_codeTo}), 3, 1);
}

void PatientFilterBox::setChoices(const QList<Choice> &specialists, const QList<Choice> &plans)
{
    fill(m_specialist, specialists);
    fill(m_plan, plans);
}

bool PatientFilterBox::chooseSpecialist(qlonglong code)
{
    return choose(m_specialist, code);
}

bool PatientFilterBox::choosePlan(qlonglong code)
{
    return choose(m_plan, code);
}

std::optional<PatientCriteria> PatientFilterBox::criteria() const
{
    PatientCriteria c;
    // Reads only the second button of each group, so the first button's state does not need to be
    // checked.
    c.ativos = !m_inactive->isChecked();
    c.ignorarPendentes = !m_pendingNo->isChecked();
    c.mesDe = number(m_monthFrom);
    c.mesAte = number(m_monthTo);
    c.retornoDe = maskedDate(m_returnFrom);
    c.retornoAte = maskedDate(m_returnTo);
    // One date box holding something other than a whole day makes the whole result empty, even if
    // the other boxes are fine.
    if ((c.retornoDe && !c.retornoDe->isValid()) || (c.retornoAte && !c.retornoAte->isValid()))
        return std::nullopt;
    c.especialista = chosen(m_specialist);
    c.convenio = chosen(m_plan);
    // Upper-cased again in case the text was set without typing. An empty text adds no condition
    // in selectionStatement.
    c.sexo = m_sex->text().trimmed().toUpper();
    c.codigoDe = code(m_codeFrom);
    c.codigoAte = code(m_codeTo);
    return c;
}

} // namespace quelvara
