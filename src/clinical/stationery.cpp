/*
 * Reads the clinic's own-stationery measures from the lowest-coded row of `impresso` and turns
 * them into a page in one of two ways: stationeryPage fills unset values from A4, while
 * stationeryPageAsIs takes all six values literally. Both refuse a page whose content area is
 * under 20 mm in either direction. TFrmDialogoImpresso offers the two paper choices and records
 * which button closed it.
 */
#include "clinical/stationery.h"

#include "data/dm_dados.h"
#include "reports/units.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSqlQuery>
#include <QVBoxLayout>

namespace quelvara {

namespace {

// The least room left to print in, in millimetres.
constexpr double MinimumContent = 20.0;

// A page counts only when its content rectangle is at least MinimumContent wide and high. For
// example, 210 mm paper with 100 mm side margins leaves 10 mm and is refused.
bool usable(const PageSetup &page)
{
    const QRectF content = page.contentRect();
    return content.width() >= MinimumContent && content.height() >= MinimumContent;
}

} // namespace

std::optional<Stationery> readStationery(TDmDados &dados)
{
    auto q = dados.runner().run(QStringLiteral("SELECT `Largura`, `Altura`, `MargemSuperior`, `MargemInferior`, "
                                               "`MargemDireita`, `MargemEsquerda` FROM `impresso` ORDER BY `Codigo` LIMIT 1"));
    // A failed query gives nothing. An empty table gives a Stationery of all zeros, which
    // stationeryPage turns into plain A4.
    if (!q)
        return std::nullopt;
    Stationery s;
    if (q->next()) {
        s.largura = q->value(0).toDouble();
        s.altura = q->value(1).toDouble();
        s.margemSuperior = q->value(2).toDouble();
        s.margemInferior = q->value(3).toDouble();
        s.margemDireita = q->value(4).toDouble();
        s.margemEsquerda = q->value(5).toDouble();
    }
    return s;
}

std::optional<PageSetup> stationeryPage(const Stationery &s)
{
    const PageSetup page = PageSetup::a4Portrait().withOverrides(s.largura, s.altura, s.margemSuperior, s.margemInferior,
                                                                 s.margemDireita, s.margemEsquerda);
    return usable(page) ? std::optional(page) : std::nullopt;
}

std::optional<PageSetup> stationeryPageAsIs(const Stationery &s)
{
    // Zero margins pass here. A zero or negative width or height, or any negative margin, gives
    // nothing.
    if (s.largura <= 0 || s.altura <= 0 || s.margemSuperior < 0 || s.margemInferior < 0 || s.margemDireita < 0 ||
        s.margemEsquerda < 0)
        return std::nullopt;
    const PageSetup page =
        PageSetup::custom(s.largura, s.altura, QMarginsF(s.margemEsquerda, s.margemSuperior, s.margemDireita, s.margemInferior));
    return usable(page) ? std::optional(page) : std::nullopt;
}

double stationeryTextWidth(const PageSetup &page, double left)
{
    // Worked example: 210 mm paper gives a wanted width of about 180.9 mm. With a 190 mm content
    // width and left at 20, the band has 170, so 170 is returned. The result is never below 1.
    const double wanted = page.paper().width() - units::fromReportPixels(110);
    return qMax(1.0, qMin(wanted, page.contentRect().width() - left));
}

TFrmDialogoImpresso::TFrmDialogoImpresso(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("TFrmDialogoImpresso"));
    setWindowTitle(QStringLiteral("Quelvara Pro"));
    auto *a4 = new QPushButton(QStringLiteral("Imprimir em A4"), this);
    a4->setObjectName(QStringLiteral("BtA4"));
    auto *own = new QPushButton(QStringLiteral("Imprimir em Formulário Próprio"), this);
    own->setObjectName(QStringLiteral("BtProprio"));
    // With auto-default off, Enter presses neither button, so only a click makes a choice.
    for (QPushButton *b : {a4, own})
        b->setAutoDefault(false);
    connect(a4, &QPushButton::clicked, this, [this] {
        m_choice = PaperChoice::A4;
        accept();
    });
    connect(own, &QPushButton::clicked, this, [this] {
        m_choice = PaperChoice::Proprio;
        accept();
    });
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(a4);
    buttons->addWidget(own);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
}

void TFrmDialogoImpresso::showEvent(QShowEvent *event)
{
    m_choice = PaperChoice::None; // each showing asks anew
    QDialog::showEvent(event);
}

PaperChoice TFrmDialogoImpresso::ask(QWidget *parent)
{
    // The dialog lives on the stack. Closing it any way but by a button leaves the choice at None.
    TFrmDialogoImpresso dialog(parent);
    dialog.exec();
    return dialog.choice();
}

} // namespace quelvara
