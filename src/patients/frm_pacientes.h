#pragma once
// TFrmPacientes, "Pacientes": the patient file — registering, editing, finding and listing the
// clinic's patients in three lists (active, inactive, pending), their plans and specialists,
// photo, transfers between the lists, the printed patient sheet, and the doors to the patient's
// clinical windows.
#include "patients/patient_registry.h"
#include "reports/report_layout.h"

#include <QDialog>
#include <functional>
#include <memory>

class QComboBox;
class QDateEdit;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class QToolButton;

namespace quelvara {

class DataGridModel;
class DialogService;
class FieldBinding;
class LookupBox;
class RecordToolbar;
class TDmDados;
class TDmDialogos;

// The windows the patient window opens for the current patient, plugged in by the program as they
// come; an empty one says its window is not yet available.
struct PatientWindowOpeners {
    std::function<void(qlonglong patient)> prontuario;   // clinical record (exames filtered to the patient)
    std::function<void(qlonglong patient)> sessoes;      // treatment sessions (sessoes filtered to the patient)
    std::function<void(qlonglong patient)> codigoBarras; // barcode card
    std::function<void(qlonglong patient)> receita;      // prescriptions, opened on the patient
    std::function<void(qlonglong patient)> atestado;     // certificates, opened on the patient
    std::function<void(qlonglong patient)> webcam;       // photo from the camera
    std::function<void(qlonglong patient)> tratamentos;  // treatments, on the patient's first one
    std::function<void(qlonglong patient)> carnes;       // instalments and booklets of that treatment
};

class TFrmPacientes : public QDialog {
    Q_OBJECT
public:
    TFrmPacientes(TDmDados &dados, TDmDialogos &dialogos, DialogService &dialogs, QWidget *parent = nullptr);
    ~TFrmPacientes() override;
    static constexpr auto Module = "pacientes";

    PatientWindowOpeners &openers() { return m_openers; }
    // Shows the printed sheet; the default is the print preview.
    std::function<void(const ReportLayout &)> preview;

    // What each menu item ("Ativos", "Inativos", "Pendentes") does before showing the window
    // modally: the list, the caption and the directions of the transfer and pending buttons. The
    // window gives the patients back unfiltered when it closes.
    void chooseList(PatientList list);
    // Shown from an appointment: positioned on the patient of that name, the list left as it is.
    int execOnPatient(const QString &name);

    // Reloads what depends on the current patient: plans, specialists, age, next appointment,
    // photo.
    void seleciona();

    PatientRegistry &registry() { return m_registry; }
    RecordToolbar *toolbar() const { return m_toolbar; }
    RecordToolbar *navigator() const { return m_navigator; }
    QLineEdit *edit(const QString &field) const; // the box of a field ("Nome", "Cpf", ...)
    QLineEdit *ageBox() const { return m_age; }
    QLineEdit *nextAppointmentBox() const { return m_nextAppointment; }
    QLabel *photoBox() const { return m_photo; }
    QComboBox *planChooser() const { return m_planChooser; }
    QComboBox *specialistChooser() const { return m_specialistChooser; }
    QTableView *planGrid() const { return m_planGrid; }
    QTableView *specialistGrid() const { return m_specialistGrid; }
    LookupBox *nameSearch() const { return m_nameSearch; }
    QLineEdit *codeSearch() const { return m_codeSearch; }
    QDateEdit *registrationDate() const { return m_registrationDate; }
    QLabel *filterStatus() const { return m_filterStatus; }
    QPushButton *transferButton() const { return m_transfer; }
    QPushButton *pendingButton() const { return m_pending; }
    QPushButton *button(const QString &objectName) const;

public Q_SLOTS:
    void novo();
    bool salvar();
    void cancelar();
    void excluir();
    void atualizar();
    void imprimir();
    void transferir();
    void pendencia();
    void incluirConvenio();
    void excluirConvenio();
    void matricula();
    void incluirEspecialista();
    void excluirEspecialista();
    void filtrarCadastro();
    void limparFiltro();
    void foto();
    void prontuario();
    void sessoes();
    void codigoBarras();
    void tratamentos();
    void carnes();
    void receita();
    void atestado();
    // The name search: the patients of the current list whose names begin with the text.
    void searchNames(const QString &prefix);
    void chooseName(qlonglong code);
    void searchCode(const QString &text);

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void reject() override;

private:
    enum class Transfer { ToInactive, ToActive };
    enum class Pending { Include, Remove };
    // The window's parts, built in reading order.
    RecordToolbar *buttonRow();
    QGroupBox *dataBox();
    QHBoxLayout *picturesBlock();
    QGroupBox *informationBox();
    QGroupBox *plansBox();
    QGroupBox *specialistsBox();
    QGroupBox *searchBox();
    QGroupBox *registrationDateBox(QWidget *parent);
    QHBoxLayout *bottomRow();
    QLabel *noteLabel();
    void setTransfer(Transfer direction, const QString &caption);
    void setPendingDirection(Pending direction);
    // The checks and stamps of "Salvar", without its notice: the patient saved, or false with the
    // reason shown (an incomplete masked box, an impossible birth date, a namesake not confirmed)
    // or the failed save left in edit.
    bool saveEditing();
    bool inputIsComplete();
    // Saves a patient being edited first (after asking, when ask is set); false when it stays
    // unsaved.
    bool savedBeforeGoingOn(bool ask);
    void openForPatient(const std::function<void(qlonglong)> &opener);
    void openDependent(const std::function<void(qlonglong)> &opener, const QString &tableObject);
    void lookUpPostalCode();
    void loadChoosers();
    void showAge(const QString &birthText);
    void carregafoto();

    TDmDados &m_dados;
    TDmDialogos &m_dialogos;
    DialogService &m_dialogs;
    PatientRegistry m_registry;
    PatientWindowOpeners m_openers;
    FieldBinding *m_binding;
    RecordToolbar *m_toolbar = nullptr;
    RecordToolbar *m_navigator = nullptr;
    QLineEdit *m_age = nullptr;
    QLineEdit *m_nextAppointment = nullptr;
    QLabel *m_photo = nullptr;
    QComboBox *m_planChooser = nullptr;
    QComboBox *m_specialistChooser = nullptr;
    QTableView *m_planGrid = nullptr;
    QTableView *m_specialistGrid = nullptr;
    DataGridModel *m_planModel = nullptr;
    DataGridModel *m_specialistModel = nullptr;
    LookupBox *m_nameSearch = nullptr;
    std::unique_ptr<TableObject> m_nameList; // the patients the name search offers
    QLineEdit *m_codeSearch = nullptr;
    QDateEdit *m_registrationDate = nullptr;
    QLabel *m_filterStatus = nullptr;
    QPushButton *m_transfer = nullptr;
    QPushButton *m_pending = nullptr;
    Transfer m_transferDirection = Transfer::ToInactive;
    Pending m_pendingDirection = Pending::Include;
    bool m_showHandling = true;
};

} // namespace quelvara
