/*
 * Builds the charts dialog and stacks series on one shared QChart. aplicar turns the chosen source
 * and filters into a statement opened on SqlGrafico, and adicionarGrafico turns that open result
 * into a new series of the chosen type, drawn over those already there. Area, bar, line and
 * scatter series share one category axis and one value axis, created with the first of them and
 * removed by limparGraficos; pies use no axes. applyLook repaints every fill from its stored base
 * colour when the 3D box changes, and the view can be printed or saved as an image.
 */
#include "mailing/frm_graficos.h"

#include "data/dm_dados.h"
#include "domain/formats.h"
#include "mailing/chart_sources.h"
#include "mailing/patient_filter_box.h"
#include "mailing/window_colours.h"
#include "widgets/dialog_service.h"

#include <QAreaSeries>
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QPainter>
#include <QPieSeries>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRandomGenerator>
#include <QScatterSeries>
#include <QVBoxLayout>

#include <QValueAxis>

#include <algorithm>
#include <cmath>

namespace quelvara {

namespace {

constexpr auto FiltroFalhouGrafico = "não consegui aplicar o filtro.  tente novamente!";
constexpr auto BaseColour = "baseColour"; // a series' own colour, kept for the flat and the 3D look

QColor randomColour()
{
    QRandomGenerator *random = QRandomGenerator::global();
    // The hue can be anything, saturation runs 150–249 and value 170–249, so a colour is never
    // grey, washed out or dark.
    return QColor::fromHsv(random->bounded(360), 150 + random->bounded(100), 170 + random->bounded(80));
}

// A fill that looks lit from the top left in 3D, flat otherwise.
QBrush fill(const QColor &colour, bool threeD)
{
    if (!threeD)
        return colour;
    // In ObjectMode the 0..1 coordinates span each bar's, slice's or area's own bounding box, so
    // the shading runs corner to corner on every shape.
    QLinearGradient gradient(0, 0, 1, 1);
    gradient.setCoordinateMode(QGradient::ObjectMode);
    gradient.setColorAt(0, colour.lighter(145));
    gradient.setColorAt(1, colour.darker(135));
    return gradient;
}

QPushButton *button(QWidget *parent, const QString &caption, const QString &objectName)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(objectName);
    // These buttons are not auto-default, so pressing Enter in a field does not press one of them.
    b->setAutoDefault(false);
    return b;
}

} // namespace

TFrmGraficos::TFrmGraficos(TDmDados &dados, DialogService &dialogs, QWidget *parent)
    : QDialog(parent)
    , m_dados(dados)
    , m_dialogs(dialogs)
    , m_chart(new QChart)
{
    setObjectName(QStringLiteral("TFrmGraficos"));
    setWindowTitle(QStringLiteral("Gráficos e Análises"));
    mailing::paintBackground(this, mailing::SkyBlue);

    auto *criteria = new QGroupBox(QStringLiteral("Informe os critérios para a elaboração do gráfico"), this);
    m_recurso = new QComboBox(criteria);
    m_recurso->setObjectName(QStringLiteral("CbRecurso"));
    m_recurso->addItems(chartSources());
    m_de = newMaskedDateBox(criteria, QStringLiteral("EdDe"));
    m_ate = newMaskedDateBox(criteria, QStringLiteral("EdAte"));
    m_especialista = new QComboBox(criteria);
    m_especialista->setObjectName(QStringLiteral("CbEspecialista"));
    m_especialista->setMinimumContentsLength(18);
    m_especialista->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_convenio = new QComboBox(criteria);
    m_convenio->setObjectName(QStringLiteral("CbConvenio"));
    m_convenio->setMinimumContentsLength(18);
    m_convenio->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_retorno = new QCheckBox(QStringLiteral("Retorno"), criteria);
    m_retorno->setObjectName(QStringLiteral("CkRetorno"));
    m_status = new QComboBox(criteria);
    m_status->setObjectName(QStringLiteral("CbStatus"));
    m_status->addItems(chartStatuses());
    m_visao = new QComboBox(criteria);
    m_visao->setObjectName(QStringLiteral("CbVisao"));
    m_visao->setMinimumContentsLength(16);
    m_visao->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    QPushButton *aplicar = button(criteria, QStringLiteral("Aplicar"), QStringLiteral("BtAplicar"));
    QPushButton *limpar = button(criteria, QStringLiteral("Limpar"), QStringLiteral("BtLimpar")); // does nothing
    auto *criteriaLayout = new QGridLayout(criteria);
    const auto labelled = [&](int row, int column, const QString &caption, QWidget *w) {
        criteriaLayout->addWidget(new QLabel(caption, criteria), row, column);
        criteriaLayout->addWidget(w, row, column + 1);
    };
    labelled(0, 0, QStringLiteral("Recurso"), m_recurso);
    labelled(0, 2, QStringLiteral("De"), m_de);
    labelled(0, 4, QStringLiteral("Até"), m_ate);
    labelled(0, 6, QStringLiteral("Especialista"), m_especialista);
    labelled(0, 8, QStringLiteral("Convênio"), m_convenio);
    criteriaLayout->addWidget(m_retorno, 1, 1);
    labelled(1, 2, QStringLiteral("Status"), m_status);
    labelled(1, 6, QStringLiteral("Visão"), m_visao);
    auto *criteriaButtons = new QHBoxLayout;
    criteriaButtons->addWidget(aplicar);
    criteriaButtons->addWidget(limpar);
    criteriaLayout->addLayout(criteriaButtons, 1, 8, 1, 2);
    criteriaLayout->setColumnStretch(10, 1);

    auto *options = new QGroupBox(QStringLiteral("Opções do gráfico"), this);
    m_tipo = new QComboBox(options);
    m_tipo->setObjectName(QStringLiteral("CbTipo"));
    m_tipo->addItems({QStringLiteral("Área"), QStringLiteral("Barras"), QStringLiteral("Linha Fina"), QStringLiteral("Linhas"),
                      QStringLiteral("Pizza"), QStringLiteral("Pontos")});
    m_3d = new QCheckBox(QStringLiteral("3D"), options);
    m_3d->setObjectName(QStringLiteral("Ck3D"));
    // The 3D look is on by default, so the first series is already shaded.
    m_3d->setChecked(true);
    QPushButton *adicionar = button(options, QStringLiteral("Adicionar gráfico"), QStringLiteral("BtAdicionar"));
    QPushButton *limparGraficos = button(options, QStringLiteral("Limpar gráficos"), QStringLiteral("BtLimparGraficos"));
    QPushButton *imprimir = button(options, QStringLiteral("Imprimir gráfico"), QStringLiteral("BtImprimir"));
    QPushButton *salvar = button(options, QStringLiteral("Salvar imagem"), QStringLiteral("BtSalvarImagem"));
    auto *optionsLayout = new QHBoxLayout(options);
    optionsLayout->addWidget(new QLabel(QStringLiteral("Tipo"), options));
    optionsLayout->addWidget(m_tipo);
    optionsLayout->addWidget(m_3d);
    for (QPushButton *b : {adicionar, limparGraficos, imprimir, salvar})
        optionsLayout->addWidget(b);
    optionsLayout->addStretch();

    m_chart->setTitle(QString());
    // The legend is hidden because every series is added with an empty name.
    m_chart->legend()->hide();
    m_view = new QChartView(m_chart, this);
    m_view->setObjectName(QStringLiteral("Grafico"));
    m_view->setRenderHint(QPainter::Antialiasing);
    m_view->setMinimumHeight(300);
    m_view->setFocusPolicy(Qt::NoFocus);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(criteria);
    layout->addWidget(options);
    layout->addWidget(m_view, 1);
    resize(1100, 680);

    connect(m_recurso, &QComboBox::currentIndexChanged, this, &TFrmGraficos::recursoEscolhido);
    connect(aplicar, &QPushButton::clicked, this, &TFrmGraficos::aplicar);
    connect(adicionar, &QPushButton::clicked, this, &TFrmGraficos::adicionarGrafico);
    connect(limparGraficos, &QPushButton::clicked, this, &TFrmGraficos::limparGraficos);
    connect(imprimir, &QPushButton::clicked, this, &TFrmGraficos::imprimirGrafico);
    connect(salvar, &QPushButton::clicked, this, &TFrmGraficos::salvarImagem);
    connect(m_3d, &QCheckBox::toggled, this, &TFrmGraficos::applyLook);
    // This call sets which filters are enabled and fills the Visão list for the first source
    // before the dialog is ever shown.
    recursoEscolhido();
}

void TFrmGraficos::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Refills a combo from the database while keeping the code chosen before. If that code has
    // gone, findData gives -1 and nothing stays selected. On the first show nothing was chosen, so
    // the box starts empty.
    const auto fill = [](QComboBox *box, const QList<Choice> &choices) {
        const QVariant kept = box->currentData();
        box->clear();
        for (const Choice &c : choices)
            box->addItem(c.name, c.code);
        box->setCurrentIndex(kept.isValid() ? box->findData(kept) : -1);
    };
    fill(m_especialista, specialistChoices(m_dados.runner()));
    fill(m_convenio, planChoices(m_dados.runner()));
    // Run again on each show, which also resets Visão to the first view of the current source.
    recursoEscolhido();
}

void TFrmGraficos::recursoEscolhido()
{
    // A source text with no known shape leaves every box as it was.
    const std::optional<ChartSourceShape> shape = chartSourceShape(m_recurso->currentText());
    if (!shape)
        return;
    m_de->setEnabled(shape->dates);
    m_ate->setEnabled(shape->dates);
    m_especialista->setEnabled(shape->especialista);
    m_convenio->setEnabled(shape->convenio);
    m_status->setEnabled(shape->status);
    m_retorno->setEnabled(shape->retorno);
    // Visão is rebuilt from the source's own list and set to its first entry; with an empty list
    // the index stays at -1.
    m_visao->clear();
    m_visao->addItems(shape->visoes);
    m_visao->setCurrentIndex(0);
}

void TFrmGraficos::aplicar()
{
    ChartCriteria criteria;
    // Only enabled date boxes are read. An empty optional from maskedDate leaves that limit unset,
    // while a value that is not a valid date stops the apply with a message.
    for (auto [box, limit] : {std::pair{m_de, &criteria.de}, std::pair{m_ate, &criteria.ate}}) {
        if (!box->isEnabled())
            continue;
        *limit = maskedDate(box);
        if (*limit && !(*limit)->isValid()) {
            m_dialogs.message(QStringLiteral("não consegui entender a data %1").arg(box->text()));
            return;
        }
    }
    // Index -1 means no choice, so the criterion stays unset rather than taking a code of 0.
    if (m_especialista->isEnabled() && m_especialista->currentIndex() >= 0)
        criteria.especialista = m_especialista->currentData().toLongLong();
    if (m_convenio->isEnabled() && m_convenio->currentIndex() >= 0)
        criteria.convenio = m_convenio->currentData().toLongLong();
    // A disabled box never contributes, even if it was checked or chosen for an earlier source.
    criteria.retorno = m_retorno->isEnabled() && m_retorno->isChecked();
    criteria.status = m_status->isEnabled() ? m_status->currentText() : QString();
    criteria.visao = m_visao->currentText();

    QueryObject &result = m_dados.SqlGrafico();
    // m_applied is cleared first, so a failed or impossible statement also blocks adicionarGrafico
    // until a filter succeeds. When the source has no statement, the earlier result is closed.
    m_applied = false;
    const std::optional<ChartStatement> statement = chartStatement(m_recurso->currentText(), criteria);
    if (statement) {
        result.setText(statement->sql, statement->binds);
        m_applied = result.open();
    } else {
        result.close();
    }
    if (!m_applied) {
        m_dialogs.message(QString::fromUtf8(FiltroFalhouGrafico));
        return;
    }
    m_dialogs.message(QStringLiteral("o filtro foi aplicado!"));
    // Yes is the default answer, so a plain Enter adds the chart.
    if (m_dialogs.question(QStringLiteral("deseja adicionar o gráfico atual?"), DefaultAnswer::Yes))
        adicionarGrafico();
}

void TFrmGraficos::adicionarGrafico()
{
    if (!m_applied) {
        m_dialogs.message(QStringLiteral("não consigo montar o gráfico! aplique um filtro antes!"));
        return;
    }
    QueryObject &result = m_dados.SqlGrafico();
    // The second field of the result names the grouping. Each row's codigo is the plotted number
    // and its grouping value is the label. value(1) gives an empty name when the result has a
    // single column.
    const QString grouping = result.fieldNames().value(1);
    QStringList labels;
    QList<double> values;
    for (result.first(); !result.eof(); result.next()) {
        values << result.value(QStringLiteral("codigo")).toDouble();
        labels << plainText(result.value(grouping));
    }
    const QString type = m_tipo->currentText();
    const QColor colour = randomColour();

    if (type == QLatin1String("Pizza")) {
        auto *pie = new QPieSeries;
        for (qsizetype i = 0; i < values.size(); ++i) {
            QPieSlice *slice = pie->append(labels[i], values[i]);
            // Each slice gets a colour of its own, kept under BaseColour so applyLook can repaint
            // it flat or shaded.
            slice->setProperty(BaseColour, randomColour());
            slice->setLabelVisible(true);
        }
        // A pie is added without axes and leaves the shared axes as they are.
        m_chart->addSeries(pie);
        applyLook();
        return;
    }

    // The axes are made with the first axis-based series and reused until limparGraficos deletes
    // them. They start at 0..1 with a tick every 1, so an all-zero result still gets a visible
    // range.
    if (!m_axisX) {
        m_axisX = new QBarCategoryAxis(m_chart);
        m_axisY = new QValueAxis(m_chart);
        m_axisY->setLabelFormat(QStringLiteral("%.0f"));
        m_axisY->setTickType(QValueAxis::TicksDynamic);
        m_axisY->setTickAnchor(0);
        m_chart->addAxis(m_axisX, Qt::AlignBottom);
        m_chart->addAxis(m_axisY, Qt::AlignLeft);
        m_axisY->setRange(0, 1);
        m_axisY->setTickInterval(1);
    }
    // The bottom axis holds every label drawn so far, each once, in the order they came: a point
    // stands over its own label, also when series of other periods or groupings have other labels.
    // (A group without a value is shown as "(vazio)": the axis takes no empty label.)
    QStringList categories = m_axisX->categories();
    QList<int> positions;
    // For example, an axis holding [A, B] and labels [B, C, ""] gives the categories [A, B, C,
    // (vazio)] and the positions [1, 2, 3].
    for (QString &label : labels) {
        if (label.trimmed().isEmpty())
            label = QStringLiteral("(vazio)");
        qsizetype at = categories.indexOf(label);
        if (at < 0) {
            at = categories.size();
            categories << label;
        }
        positions << int(at);
    }
    // Categories only ever grow by appending, so a change in count is enough to tell that the axis
    // needs them set again.
    if (categories.size() != m_axisX->count())
        m_axisX->setCategories(categories);
    // The maximum starts from the axis's current top, so adding a smaller series never shrinks the
    // scale for those already drawn.
    double highest = m_axisY->max();
    for (double v : values)
        highest = qMax(highest, v);
    // Counts are whole numbers: ticks a whole step apart (1, 2, 5, 10, 20, 50, ...), about five of them.
    double step = 1;
    // Trace for highest 37: the step goes 1, 2, 5, then 10 once the scale is 10, since 5 × 5 = 25
    // is still below 37. After that 10 × 5 = 50 stops further changes, so the ticks are 10 apart
    // and the range is 0..40.
    for (double scale = 1; step * 5 < highest; scale *= 10)
        for (double m : {1.0, 2.0, 5.0})
            if (step * 5 < highest)
                step = m * scale;
    m_axisY->setTickInterval(step);
    m_axisY->setRange(0, std::ceil(highest / step) * step);

    QAbstractSeries *series = nullptr;
    if (type == QLatin1String("Barras")) {
        // Bars are summed per category, so the set has one value for every category on the axis.
        // It holds zero where this result has none, and rows sharing a label add up.
        QList<qreal> byCategory(categories.size(), 0.0);
        for (qsizetype i = 0; i < values.size(); ++i)
            byCategory[positions[i]] += values[i];
        auto *set = new QBarSet(QString());
        set->append(byCategory);
        set->setProperty(BaseColour, colour);
        auto *bars = new QBarSeries;
        bars->append(set);
        series = bars;
    } else {
        const bool scatter = type == QLatin1String("Pontos");
        QXYSeries *line = scatter ? static_cast<QXYSeries *>(new QScatterSeries) : new QLineSeries;
        QList<QPointF> points;
        for (qsizetype i = 0; i < values.size(); ++i)
            points << QPointF(positions[i], values[i]);
        // The points are sorted by category so a line runs left to right instead of following the
        // row order.
        std::sort(points.begin(), points.end(), [](const QPointF &a, const QPointF &b) { return a.x() < b.x(); });
        line->append(points);
        line->setColor(colour);
        if (type == QStringLiteral("Área")) {
            // The line series becomes the area's upper edge and its child, so deleting the area
            // also frees the line.
            auto *area = new QAreaSeries(static_cast<QLineSeries *>(line));
            line->setParent(area);
            area->setProperty(BaseColour, colour);
            series = area;
        } else {
            if (type == QLatin1String("Linha Fina")) {
                line->setPen(QPen(colour, 1));
            } else {
                line->setPen(QPen(colour, 2));
                line->setPointsVisible(true);
                // Each point in a colour of its own.
                for (qsizetype i = 0; i < values.size(); ++i)
                    line->setPointConfiguration(int(i), QXYSeries::PointConfiguration::Color, randomColour());
            }
            series = line;
        }
    }
    series->setName(QString());
    m_chart->addSeries(series);
    // The series must be in the chart before it can be attached to the chart's axes.
    series->attachAxis(m_axisX);
    series->attachAxis(m_axisY);
    applyLook();
}

void TFrmGraficos::applyLook()
{
    const bool threeD = m_3d->isChecked();
    m_chart->setDropShadowEnabled(threeD);
    // This runs over all series, not only the newest, so toggling 3D restyles every chart drawn so
    // far. Line and scatter series keep their pens unchanged.
    for (QAbstractSeries *series : m_chart->series()) {
        if (auto *bars = qobject_cast<QBarSeries *>(series)) {
            for (QBarSet *set : bars->barSets())
                set->setBrush(fill(set->property(BaseColour).value<QColor>(), threeD));
        } else if (auto *area = qobject_cast<QAreaSeries *>(series)) {
            // See-through: an area added over earlier series leaves them visible.
            QColor colour = area->property(BaseColour).value<QColor>();
            // An alpha of 150 out of 255 lets earlier series show through the area.
            colour.setAlpha(150);
            area->setBrush(fill(colour, threeD));
        } else if (auto *pie = qobject_cast<QPieSeries *>(series)) {
            for (QPieSlice *slice : pie->slices())
                slice->setBrush(fill(slice->property(BaseColour).value<QColor>(), threeD));
        }
    }
}

void TFrmGraficos::limparGraficos()
{
    // removeAllSeries deletes the series as well as taking them off the chart.
    m_chart->removeAllSeries();
    // The axes go with the series: the next chart (a pie has none) starts on a clean sheet.
    if (m_axisX) {
        m_chart->removeAxis(m_axisX);
        m_chart->removeAxis(m_axisY);
        // removeAxis hands ownership back to the caller, so the axes must be deleted here and the
        // pointers cleared for the next adicionarGrafico.
        delete m_axisX;
        delete m_axisY;
        m_axisX = nullptr;
        m_axisY = nullptr;
    }
}

void TFrmGraficos::imprimirGrafico()
{
    // The chart goes straight to the station's default printer with no print dialog.
    const QPrinterInfo station = QPrinterInfo::defaultPrinter();
    if (station.isNull()) {
        m_dialogs.message(QStringLiteral("nenhuma impressora padrão está configurada nesta estação"));
        return;
    }
    QPrinter printer(station, QPrinter::HighResolution);
    printer.setPageOrientation(QPageLayout::Landscape);
    printer.setDocName(windowTitle());
    QPainter painter;
    if (!painter.begin(&printer)) {
        m_dialogs.message(QStringLiteral("não consegui imprimir em %1").arg(printer.printerName()));
        return;
    }
    // The view is scaled to fill the printable area of the landscape page, measured in device
    // pixels at the printer's resolution.
    m_view->render(&painter, printer.pageLayout().paintRectPixels(printer.resolution()));
    painter.end();
}

void TFrmGraficos::salvarImagem()
{
    const QString path = m_dialogs.saveFileName(QStringLiteral("Salvar gráfico"), QStringLiteral("grafico.png"),
                                                QStringLiteral("Imagens PNG (*.png);;Imagens JPEG (*.jpg)"));
    if (path.isEmpty())
        return;
    // A name without an extension gets .png. The image format follows the suffix, so "grafico"
    // becomes "grafico.png" and "x.jpg" is written as JPEG.
    const QString file = QFileInfo(path).suffix().isEmpty() ? path + QStringLiteral(".png") : path;
    // grab captures the view at its on-screen size, so the saved image matches what is shown.
    if (!m_view->grab().save(file))
        m_dialogs.message(QStringLiteral("não consegui gravar a imagem %1").arg(file));
}

} // namespace quelvara
