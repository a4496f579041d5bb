/*
 * Applies the entries of campos.properties to captions and to the labels of a window.
 * relabelCaption is the text rule, and Relabelling holds the file path and reopens the file on
 * every caption or walk call, so edits to the file show at the next call. walk visits a window's
 * widgets depth first: it lifts the patient window's CPF mask and relabels each QLabel, which
 * keeps its own text and its last shown text as dynamic properties. installRelabelling attaches a
 * filter owned by the window that walks it on each Show or WindowActivate.
 */
#include "widgets/relabelling.h"

#include "data/installation_settings.h"
#include "widgets/property_file.h"

#include <QDir>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QVariant>

namespace quelvara {

namespace {

// Lower case character by character, so that positions in the result are positions in the text.
QString lowered(const QString &text)
{
    QString out = text;
    for (QChar &c : out)
        c = c.toLower();
    return out;
}

// The label's own text and what the last walk showed, kept on the label.
constexpr auto OwnTextProperty = "quelvaraOwnCaption";
constexpr auto ShownTextProperty = "quelvaraShownCaption";

// Example with "nome=Nome completo": the own text "Nome:" is shown as "Nome completo " (the colon
// after the name is dropped). On the next walk the label still shows that text, which equals the
// shown property, so "Nome:" is relabelled again and the label does not grow.
void relabelLabel(QLabel *label, const TPropertyFile &file)
{
    const QString current = label->text();
    const QVariant shown = label->property(ShownTextProperty);
    QString own;
    // An invalid property means the label has never been walked.
    if (shown.isValid() && shown.toString() == current) {
        own = label->property(OwnTextProperty).toString();
    } else {
        own = current; // first walk, or the window wrote the label since
        label->setProperty(OwnTextProperty, own);
    }
    const QString text = relabelCaption(own, file);
    // setText is called only on a change, so an unchanged label is left as it is.
    if (text != current)
        label->setText(text);
    label->setProperty(ShownTextProperty, text);
}

void visit(QWidget *control, const TPropertyFile &file)
{
    // Tested on every widget visited, but only a window can pass; an empty or missing cpf value
    // leaves the mask in place.
    if (control->isWindow() && control->objectName().contains(QLatin1String(PatientWindowName)) &&
        !file.value(QStringLiteral("cpf")).isEmpty()) {
        if (auto *cpf = control->findChild<QLineEdit *>(QLatin1String(PatientCpfBoxName)))
            cpf->setInputMask(QString());
    }
    const QObjectList children = control->children();
    for (QObject *child : children) {
        auto *widget = qobject_cast<QWidget *>(child);
        if (widget && !widget->isWindow()) // a dialog owned by the window is a window of its own
            visit(widget, file);
    }
    // The label itself is handled after its children.
    if (auto *label = qobject_cast<QLabel *>(control))
        relabelLabel(label, file);
}

class RelabelOnActivation : public QObject {
public:
    RelabelOnActivation(QWidget *window, Relabelling relabelling)
        : QObject(window)
        , m_window(window)
        , m_relabelling(std::move(relabelling))
    {
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_window && (event->type() == QEvent::Show || event->type() == QEvent::WindowActivate))
            m_relabelling.walk(m_window);
        // Returning false lets the window receive Show and WindowActivate as usual; the walk only
        // runs alongside them.
        return false;
    }

private:
    QWidget *m_window;
    Relabelling m_relabelling;
};

} // namespace

QString relabelCaption(const QString &caption, const TPropertyFile &file)
{
    // lower and caption have the same length, so at indexes both. Example: caption "CPF:" with
    // "cpf=NIF" gives at 0 and "NIF" + " " + caption.mid(4), which is "NIF "; when the name ends
    // the caption, mid past the end gives an empty string.
    QString result = caption;
    const QString lower = lowered(caption);
    for (const QString &name : file.names()) {
        if (name.isEmpty())
            continue;
        const QString n = lowered(name);
        const qsizetype at = lower.indexOf(n);
        if (at < 0)
            continue;
        // Rebuilt from caption rather than result each time, and the value is fetched by the
        // lowered name, which value() matches ignoring case.
        result = caption.left(at) + file.value(n) + u' ' + caption.mid(at + n.size() + 1);
    }
    return result;
}

Relabelling Relabelling::forInstallation(const InstallationSettings &settings)
{
    return Relabelling(QDir(settings.installationFolder).absoluteFilePath(QLatin1String(FileName)));
}

QString Relabelling::caption(const QString &text) const
{
    // The file is opened on every call, so a report passing many labels reads it once per label.
    const auto opened = TPropertyFileReadOnly::open(m_filePath);
    const auto *file = std::get_if<TPropertyFileReadOnly>(&opened);
    return file ? relabelCaption(text, *file) : text;
}

void Relabelling::walk(QWidget *window) const
{
    if (!window)
        return;
    // Read once per walk: the file as it is when the window becomes active.
    const auto opened = TPropertyFileReadOnly::open(m_filePath);
    // A missing or unreadable file leaves the window untouched, the CPF mask included.
    if (const auto *file = std::get_if<TPropertyFileReadOnly>(&opened))
        visit(window, *file);
}

void installRelabelling(QWidget *window, const Relabelling &relabelling)
{
    // The filter's parent is the window, so it is deleted with the window; a null window is
    // ignored.
    if (window)
        window->installEventFilter(new RelabelOnActivation(window, relabelling));
}

} // namespace quelvara
