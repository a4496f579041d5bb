#pragma once
// TFrmSelecaoCaixa, "Selecione o Caixa": the modal choice of a cash register for the windows that
// book an entry outside the cash book (instalment and supplier payments). The caller reads the
// chosen register after it closes.
#include <QDialog>
#include <optional>

class QListWidget;

namespace quelvara {
class TDmDados;
}

namespace quelvara::finance {

class TFrmSelecaoCaixa : public QDialog {
    Q_OBJECT
public:
    explicit TFrmSelecaoCaixa(TDmDados &dados, QWidget *parent = nullptr);

    // The register chosen when "OK" closed the dialog; nothing when it was closed otherwise or
    // no register was chosen.
    std::optional<qlonglong> chosenRegister() const;
    QListWidget *list() const { return m_list; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    TDmDados &m_dados;
    QListWidget *m_list;
};

// Creates the dialog on demand, shows it and returns the register chosen.
std::optional<qlonglong> chooseCashRegister(TDmDados &dados, QWidget *parent);
// What a payment says when the dialog was closed without a register: nothing was paid.
QString noCashRegisterChosenMessage();

} // namespace quelvara::finance
