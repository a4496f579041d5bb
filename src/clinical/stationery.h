#pragma once
// Printing a clinical document on A4 or on the clinic's own pre-printed stationery: the paper
// choice asked before each print (TFrmDialogoImpresso), and the own stationery's page from the one
// row of `impresso` (width, height and margins in millimetres).
#include "reports/page_setup.h"

#include <QDialog>
#include <optional>

namespace quelvara {

class TDmDados;

enum class PaperChoice { None, A4, Proprio };

struct Stationery {
    double largura = 0;
    double altura = 0;
    double margemSuperior = 0;
    double margemInferior = 0;
    double margemDireita = 0;
    double margemEsquerda = 0;
};

// The row of `impresso`; nothing when it cannot be read.
std::optional<Stationery> readStationery(TDmDados &dados);

// The own stationery's page for prescriptions and certificates: A4 (10 mm margins) where a value
// is zero or empty, the setting where it is greater than zero. Nothing when the page that results
// leaves no room to print (margins wider than the paper).
std::optional<PageSetup> stationeryPage(const Stationery &stationery);
// The page for attendance declarations: all six values as they are, zero included. Nothing when
// they give no usable page (a zero or negative size, margins wider than the paper).
std::optional<PageSetup> stationeryPageAsIs(const Stationery &stationery);

// The own stationery's documents make their text box as wide as the page less 110 screen pixels
// (about 29.1 mm), within the room the band has from left on.
double stationeryTextWidth(const PageSetup &page, double left);

inline constexpr auto StationerySettingsWrong =
    "os parâmetros para formulário próprio estão incorretos.  verifique as configurações do sistema";
inline constexpr auto StationerySettingsWrongElsewhere =
    "os parâmetros para formulário próprio estão incorretos.  verifique as configurações -> sistema -> configurações";

// TFrmDialogoImpresso: "Imprimir em A4" or "Imprimir em Formulário Próprio"; closed otherwise,
// no choice (and nothing is printed).
class TFrmDialogoImpresso : public QDialog {
    Q_OBJECT
public:
    explicit TFrmDialogoImpresso(QWidget *parent = nullptr);

    PaperChoice choice() const { return m_choice; }
    // Shows the dialog modally; the choice made, None when closed without one.
    static PaperChoice ask(QWidget *parent);

protected:
    void showEvent(QShowEvent *event) override;

private:
    PaperChoice m_choice = PaperChoice::None;
};

} // namespace quelvara
