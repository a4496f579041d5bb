#pragma once
// TFrmOdontograma, the dental chart of the current patient: surfaces and whole teeth coloured by
// clicking (each click kept as a mark and replayed when the chart opens), radiograph ticks per
// tooth and the services noted per tooth, with the printed chart.
#include "chart/odontogram_chart.h"
#include "chart/odontogram_store.h"
#include "reports/report_layout.h"

#include <QDialog>
#include <QLabel>
#include <functional>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;

namespace quelvara {

class DialogService;
class FieldBinding;
class TDmDados;

// The chart picture at its own size; a left click reports the pixel.
class ChartView : public QLabel {
    Q_OBJECT
public:
    explicit ChartView(QWidget *parent = nullptr);
    void showImage(const QImage &image);

Q_SIGNALS:
    void clicked(QPoint pixel);

protected:
    void mousePressEvent(QMouseEvent *event) override;
};

class TFrmOdontograma : public QDialog {
    Q_OBJECT
public:
    TFrmOdontograma(TDmDados &dados, DialogService &dialogs, QWidget *parent = nullptr);

    // Shows the chart of a patient modally (without one: the current row of the patients table).
    int openFor(qlonglong patient);
    qlonglong patient() const { return m_patient; }

    // Opens the list of the chart's services ("Lista de Serviços") over the chart; the service
    // chooser reads the list again when it closes. Without it the button is disabled.
    std::function<void()> openServiceList;

    // Shows the printed chart; the default is the print preview.
    std::function<void(const ReportLayout &)> preview;

    const OdontogramChart &chart() const { return m_chart; }
    ChartView *chartView() const { return m_view; }
    QListWidget *colorList() const { return m_colors; }
    QCheckBox *radiographBox(int tooth) const;
    QComboBox *toothList() const { return m_tooth; }
    QLineEdit *serviceCode() const { return m_serviceCode; }
    QComboBox *serviceList() const { return m_service; }
    QPlainTextEdit *notes() const { return m_notes; }
    QPushButton *addButton() const { return m_add; }
    QPushButton *serviceListButton() const { return m_serviceList; }
    QPushButton *printButton() const { return m_print; }

    // The printed chart of the patient as the window shows it now.
    ReportLayout report();

public Q_SLOTS:
    // A click on the chart at a pixel of the picture.
    void clickAt(QPoint pixel);
    // "+": the chosen service goes into the chosen tooth's notes, and the row is saved.
    void addService();
    void imprimir();

protected:
    void showEvent(QShowEvent *event) override;
    void done(int result) override;

private:
    void opening();
    void closing();
    void chooseTooth(int index);
    void chooseServiceByCode();
    // The service chooser filled from the list; keepChoice: the chosen service stays chosen when
    // it is still there, else nothing is chosen.
    void loadServices(bool keepChoice);
    void listaDeServicos();
    void notesTyped();
    int chosenTooth() const;

    TDmDados &m_dados;
    DialogService &m_dialogs;
    OdontogramStore m_store;
    OdontogramChart m_chart;
    const ChartColor *m_color = nullptr;
    qlonglong m_patient = 0;
    bool m_open = false;
    bool m_showingNotes = false;
    FieldBinding *m_binding;
    ChartView *m_view;
    QListWidget *m_colors;
    QList<QCheckBox *> m_radiographs;
    QComboBox *m_tooth;
    QLineEdit *m_serviceCode;
    QComboBox *m_service;
    QPushButton *m_add;
    QPushButton *m_serviceList;
    QPlainTextEdit *m_notes;
    QPushButton *m_print;
};

} // namespace quelvara
