/*
 * Shows one patient's dental chart, radiograph ticks and per-tooth service notes, and prints them.
 * ChartView draws the chart image and reports left clicks. clickAt hands the clicked pixel to
 * m_chart, which picks the tooth and colour, and the mark is then stored through m_store. The
 * ticks are bound through m_binding to the current row of TblOdonto, while the notes are written
 * into that row by hand. opening runs at the first show of each exec, and closing runs in done: it
 * saves or drops the row's edit and clears both tables' filters.
 */
#include "chart/frm_odontograma.h"

#include "chart/odontogram_report.h"
#include "data/dm_dados.h"
#include "reports/report_preview.h"
#include "widgets/dialog_service.h"
#include "widgets/field_binding.h"
#include "widgets/window_rules.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace quelvara {

// The view's size is fixed to the chart's size, so a click position is a pixel of the image
// itself.
ChartView::ChartView(QWidget *parent)
    : QLabel(parent)
{
    setObjectName(QStringLiteral("ImgOdontograma"));
    setFixedSize(OdontogramChart::Width, OdontogramChart::Height);
    setCursor(Qt::PointingHandCursor);
}

void ChartView::showImage(const QImage &image)
{
    setPixmap(QPixmap::fromImage(image));
}

void ChartView::mousePressEvent(QMouseEvent *event)
{
    // Only the left button reports a click; the base handler runs for every press.
    if (event->button() == Qt::LeftButton)
        Q_EMIT clicked(event->position().toPoint());
    QLabel::mousePressEvent(event);
}

namespace {
// Shown when the store refuses a mark.
constexpr auto StoreFailed = "houve um erro na associação no odontograma";
}

TFrmOdontograma::TFrmOdontograma(TDmDados &dados, DialogService &dialogs, QWidget *parent)
    : QDialog(parent)
    , m_dados(dados)
    , m_dialogs(dialogs)
    , m_store(dados)
    , m_color(&OdontogramChart::blue())
    , m_binding(new FieldBinding(dados.TblOdonto(), this))
{
    setObjectName(QStringLiteral("TFrmOdontograma"));
    setWindowTitle(QStringLiteral("Odontograma"));
    preview = [this](const ReportLayout &layout) { showPreview(layout, this); };

    // The chart and the colours ------------------------------------------------------------------
    auto *chartGroup = new QGroupBox(QStringLiteral("Odontograma"), this);
    m_view = new ChartView(chartGroup);
    auto *chartLayout = new QVBoxLayout(chartGroup);
    chartLayout->addWidget(m_view);
    connect(m_view, &ChartView::clicked, this, &TFrmOdontograma::clickAt);

    auto *colorGroup = new QGroupBox(QStringLiteral("Cor"), this);
    m_colors = new QListWidget(colorGroup);
    m_colors->setObjectName(QStringLiteral("LstCor"));
    // A colour whose caption is empty gets no row in the list.
    for (const ChartColor &c : OdontogramChart::colors())
        if (*c.caption)
            m_colors->addItem(QString::fromUtf8(c.caption));
    m_colors->setCurrentRow(0);
    // The list is sized to all its rows plus its frame, so every colour shows without scrolling.
    m_colors->setFixedHeight(m_colors->sizeHintForRow(0) * m_colors->count() + 2 * m_colors->frameWidth() + 4);
    m_colors->setMinimumWidth(m_colors->sizeHintForColumn(0) + 40);
    auto *colorLayout = new QVBoxLayout(colorGroup);
    colorLayout->addWidget(m_colors);
    colorLayout->addStretch();
    connect(m_colors, &QListWidget::currentRowChanged, this, [this](int row) {
        // The row is -1 when the list has no current item; the check keeps m_color on its last
        // colour in that case.
        if (row >= 0 && row < OdontogramChart::colors().size())
            m_color = &OdontogramChart::colors()[row];
    });

    // Radiographs: A8…A1 | B1…B8 above C8…C1 | D1…D8, each half-row numbered under its boxes --------
    auto *radiographGroup = new QGroupBox(QStringLiteral("Radiografias"), this);
    auto *grid = new QGridLayout(radiographGroup);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(0);
    const QList<QPair<QChar, QChar>> rows{{u'A', u'B'}, {u'C', u'D'}};
    for (int r = 0; r < rows.size(); ++r) {
        for (int i = 0; i < 16; ++i) {
            const bool left = i < 8;
            // Left boxes count down toward the middle and right boxes count up: i = 0 gives 8, i =
            // 7 gives 1, i = 8 gives 1 and i = 15 gives 8. So the first row reads A8…A1, then
            // B1…B8.
            const int position = left ? 8 - i : i - 7;
            // The same name, for example "C3", is the table column the box is bound to.
            const QString column = QStringLiteral("%1%2").arg(left ? rows[r].first : rows[r].second).arg(position);
            auto *box = new QCheckBox(radiographGroup);
            box->setObjectName(QStringLiteral("Ck") + column);
            m_binding->bind(box, column);
            m_radiographs << box;
            // Right-hand boxes move one grid column over, leaving column 8 for the divider: i = 8
            // lands in column 9.
            const int gridColumn = i + (left ? 0 : 1);
            grid->addWidget(box, r * 2, gridColumn, Qt::AlignHCenter);
            auto *caption = new QLabel(QString::number(position), radiographGroup);
            grid->addWidget(caption, r * 2 + 1, gridColumn, Qt::AlignHCenter);
        }
        auto *divider = new QFrame(radiographGroup);
        divider->setFrameShape(QFrame::VLine);
        // The divider spans both the box row and the number row beneath it.
        grid->addWidget(divider, r * 2, 8, 2, 1);
    }
    // An empty column past the last box column (16) takes the spare width, so the boxes stay
    // packed to the left.
    grid->setColumnStretch(17, 1);

    // Services per tooth -----------------------------------------------------------------------------
    auto *servicesGroup = new QGroupBox(QStringLiteral("Serviços"), this);
    m_tooth = new QComboBox(servicesGroup);
    m_tooth->setObjectName(QStringLiteral("CbDente"));
    for (int tooth : OdontogramStore::teeth())
        m_tooth->addItem(QString::number(tooth), tooth);
    // No tooth is chosen at first, so the notes box stays disabled until one is picked.
    m_tooth->setCurrentIndex(-1);
    m_serviceCode = new QLineEdit(servicesGroup);
    m_serviceCode->setObjectName(QStringLiteral("EdCodigo"));
    // Codes are limited to non-negative numbers of up to nine digits.
    m_serviceCode->setValidator(new QIntValidator(0, 999999999, m_serviceCode));
    m_serviceCode->setMaximumWidth(90);
    m_service = new QComboBox(servicesGroup);
    m_service->setObjectName(QStringLiteral("CbServico"));
    m_service->setMinimumContentsLength(30);
    m_add = new QPushButton(QStringLiteral("+"), servicesGroup);
    m_add->setObjectName(QStringLiteral("BtAdicionar"));
    // With auto-default off, pressing Enter in the fields does not press this button.
    m_add->setAutoDefault(false);
    m_serviceList = new QPushButton(QStringLiteral("Lista de Serviços"), servicesGroup);
    m_serviceList->setObjectName(QStringLiteral("BtListaServicos"));
    m_serviceList->setAutoDefault(false);
    m_notes = new QPlainTextEdit(servicesGroup);
    m_notes->setObjectName(QStringLiteral("MmServicos"));
    m_notes->setEnabled(false);
    auto *serviceRow = new QHBoxLayout;
    serviceRow->addWidget(new QLabel(QStringLiteral("Dente"), servicesGroup));
    serviceRow->addWidget(m_tooth);
    serviceRow->addWidget(new QLabel(QStringLiteral("Código"), servicesGroup));
    serviceRow->addWidget(m_serviceCode);
    serviceRow->addWidget(new QLabel(QStringLiteral("Serviço"), servicesGroup));
    serviceRow->addWidget(m_service, 1);
    serviceRow->addWidget(m_add);
    serviceRow->addWidget(m_serviceList);
    auto *servicesLayout = new QVBoxLayout(servicesGroup);
    servicesLayout->addLayout(serviceRow);
    servicesLayout->addWidget(m_notes);
    connect(m_tooth, &QComboBox::currentIndexChanged, this, &TFrmOdontograma::chooseTooth);
    connect(m_serviceCode, &QLineEdit::editingFinished, this, &TFrmOdontograma::chooseServiceByCode);
    connect(m_add, &QPushButton::clicked, this, &TFrmOdontograma::addService);
    connect(m_serviceList, &QPushButton::clicked, this, &TFrmOdontograma::listaDeServicos);
    connect(m_notes, &QPlainTextEdit::textChanged, this, &TFrmOdontograma::notesTyped);

    m_print = new QPushButton(QStringLiteral("Imprimir"), this);
    m_print->setObjectName(QStringLiteral("BtImprimir"));
    m_print->setAutoDefault(false);
    connect(m_print, &QPushButton::clicked, this, &TFrmOdontograma::imprimir);

    auto *top = new QHBoxLayout;
    top->addWidget(chartGroup);
    top->addWidget(colorGroup);
    top->addStretch();
    auto *bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(m_print);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(radiographGroup);
    layout->addWidget(servicesGroup, 1);
    layout->addLayout(bottom);

    // The reading order goes through the colours, then the 32 ticks in grid order, then the
    // service row, the notes and Print.
    QList<QWidget *> order{m_colors};
    for (QCheckBox *box : m_radiographs)
        order << box;
    order << m_tooth << m_serviceCode << m_service << m_add << m_serviceList << m_notes << m_print;
    setReadingOrder(order);
}

QCheckBox *TFrmOdontograma::radiographBox(int tooth) const
{
    // Finds a tick by its object name: "Ck" plus the column the store gives for the tooth.
    return findChild<QCheckBox *>(QStringLiteral("Ck") + OdontogramStore::radiographColumn(tooth));
}

int TFrmOdontograma::openFor(qlonglong patient)
{
    // opening uses this patient; a value of 0 makes it take the patient table's current row.
    m_patient = patient;
    return exec();
}

void TFrmOdontograma::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // m_open limits opening to the first show of each exec. A later show while the window is still
    // open does not reload it.
    if (!m_open)
        opening();
}

void TFrmOdontograma::opening()
{
    m_open = true;
    if (m_patient == 0)
        m_patient = m_dados.TblPacientes().value(QStringLiteral("Codigo")).toLongLong();
    m_color = &OdontogramChart::blue();
    // With no patient the window closes right after it shows. The reject is queued so that it runs
    // once the exec loop is running.
    if (m_patient <= 0) {
        m_dialogs.message(QStringLiteral("selecione um paciente antes de abrir o odontograma."));
        QTimer::singleShot(0, this, &QDialog::reject);
        return;
    }
    // The marks are read in one statement; the marks table is narrowed to the patient when the
    // first click of this opening stores one.
    m_chart.replay(m_store.marks(m_patient));
    m_view->showImage(m_chart.image());
    QString error;
    // A failure to open the chart row is only reported; the window stays open.
    if (!m_store.openChartRow(m_patient, &error))
        m_dialogs.message(error);
    m_binding->refresh();

    loadServices(false);
    m_serviceCode->clear();
    // "Lista de Serviços" is enabled only when its opener has been set.
    m_serviceList->setEnabled(bool(openServiceList));
    m_tooth->setCurrentIndex(-1);
    chooseTooth(-1);
    // The colour list's current item is the colour.
    const int row = qMax(0, m_colors->currentRow());
    m_colors->setCurrentRow(row);
    m_color = &OdontogramChart::colors()[row];
}

void TFrmOdontograma::loadServices(bool keepChoice)
{
    // The blocker keeps the combo's signals quiet while its items are rebuilt.
    const QSignalBlocker blockService(m_service);
    const QVariant chosen = keepChoice ? m_service->currentData() : QVariant();
    m_service->clear();
    for (const ChartService &s : m_store.services())
        m_service->addItem(s.name, s.code);
    // With keepChoice, the same code is chosen again after reloading. A code that is gone leaves
    // no service chosen, because findData returns -1.
    m_service->setCurrentIndex(chosen.isValid() ? m_service->findData(chosen) : -1);
}

void TFrmOdontograma::listaDeServicos()
{
    if (!openServiceList)
        return;
    openServiceList();
    // The services are reloaded afterwards, keeping the current choice, because the list window
    // may have changed them.
    loadServices(true);
}

void TFrmOdontograma::done(int result)
{
    // closing runs once per opening, whether the window was accepted, rejected, or rejected by
    // opening itself.
    if (m_open)
        closing();
    QDialog::done(result);
}

void TFrmOdontograma::closing()
{
    m_open = false;
    TableObject &odonto = m_dados.TblOdonto();
    if (odonto.isEditing() && !odonto.post())
        odonto.cancel(); // a failed save of the ticks and notes is let go
    // Both tables go back to showing all rows; a table with no filter is left alone.
    for (TableObject *table : {&odonto, &m_dados.TblOdontograma()})
        if (!table->filter().isAll())
            table->clearFilter();
    // Resetting the patient makes the next exec without openFor read the patient table again.
    m_patient = 0;
}

void TFrmOdontograma::clickAt(QPoint pixel)
{
    // m_chart decides from the pixel whether the click hits a tooth. A click outside every tooth
    // draws and stores nothing.
    const std::optional<OdontogramChart::Click> click = m_chart.click(pixel, *m_color);
    if (!click)
        return;
    m_view->showImage(m_chart.image());
    // The mark is drawn before it is stored. When the store refuses it, the message is shown and
    // the drawn mark stays on screen.
    if (!m_store.addMark(m_patient, {click->cor, double(pixel.x()), double(pixel.y())}, click->tooth))
        m_dialogs.message(QString::fromUtf8(StoreFailed));
}

int TFrmOdontograma::chosenTooth() const
{
    // Returns 0 when no tooth is chosen.
    return m_tooth->currentIndex() >= 0 ? m_tooth->currentData().toInt() : 0;
}

void TFrmOdontograma::chooseTooth(int)
{
    const QString column = OdontogramStore::notesColumn(chosenTooth());
    // m_showingNotes stops the textChanged that setPlainText emits from writing the loaded text
    // back into the row.
    m_showingNotes = true;
    m_notes->setPlainText(column.isEmpty() ? QString() : m_dados.TblOdonto().value(column).toString());
    m_notes->setEnabled(!column.isEmpty());
    m_showingNotes = false;
}

void TFrmOdontograma::notesTyped()
{
    const QString column = OdontogramStore::notesColumn(chosenTooth());
    if (m_showingNotes || column.isEmpty())
        return;
    TableObject &odonto = m_dados.TblOdonto();
    // The row is put into edit only if it can be, and the value is set only when the text differs
    // from what the row holds.
    if ((odonto.isEditing() || odonto.edit()) && odonto.value(column).toString() != m_notes->toPlainText())
        odonto.setValue(column, m_notes->toPlainText());
}

void TFrmOdontograma::chooseServiceByCode()
{
    bool ok = false;
    // Text that is not a number leaves the service as it is. An unknown code clears the choice,
    // because findData returns -1.
    const qlonglong code = m_serviceCode->text().toLongLong(&ok);
    if (ok)
        m_service->setCurrentIndex(m_service->findData(code));
}

void TFrmOdontograma::addService()
{
    const QString column = OdontogramStore::notesColumn(chosenTooth());
    // Adding needs a tooth with a notes column and a chosen service.
    if (column.isEmpty() || m_service->currentIndex() < 0)
        return;
    TableObject &odonto = m_dados.TblOdonto();
    if (!odonto.hasCurrentRow() || !(odonto.isEditing() || odonto.edit()))
        return;
    // The service is appended after " - ": notes "Limpeza" plus the service "Canal" become
    // "Limpeza - Canal".
    const QString notes = odonto.value(column).toString() + QStringLiteral(" - ") + m_service->currentText();
    odonto.setValue(column, notes);
    odonto.post(); // a failed save is let go: the notes stay in edit until the window closes
    // Reloads the notes box from the row so it shows the appended text; m_showingNotes keeps that
    // reload from being written back.
    chooseTooth(m_tooth->currentIndex());
}

ReportLayout TFrmOdontograma::report()
{
    TableObject &odonto = m_dados.TblOdonto();
    OdontogramPrint print;
    print.chart = m_chart.image();
    print.patient = m_store.patientLines(m_patient);
    for (int tooth : OdontogramStore::teeth()) {
        // A tooth counts as radiographed only when its column holds 1.
        if (odonto.value(OdontogramStore::radiographColumn(tooth)).toInt() == 1)
            print.radiographs.insert(tooth);
        // Blank notes give no treatment line.
        const QString notes = odonto.value(OdontogramStore::notesColumn(tooth)).toString().trimmed();
        if (!notes.isEmpty())
            print.treatments.append({tooth, notes});
    }
    return odontogramReport(print);
}

void TFrmOdontograma::imprimir()
{
    // preview is set in the constructor to show the layout over this window, and it can be
    // replaced from outside.
    preview(report());
}

} // namespace quelvara
