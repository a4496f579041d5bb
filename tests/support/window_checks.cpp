/*
 * Inspects a shown Qt window for layout and wording faults and for controls that disagree with
 * their records, returning one readable line per fault. layoutFaults() runs its checks on the
 * current state, then makes each other tab page current and runs them again, because the checks
 * skip invisible widgets. Every check appends to one shared list, which is deduplicated at the
 * end. hiddenRecordFaults() compares the text of each control a FieldBinding ties to a field with
 * the value that field holds in the table object's current row.
 */
#include "window_checks.h"

#include "data/table_object.h"
#include "domain/formats.h"
#include "widgets/field_binding.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStyle>
#include <QStyleOption>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableView>
#include <QTextEdit>

#include <optional>

namespace quelvara::test {

namespace {

// Identifies a widget in fault lines by its object name, or else its class name, followed by the
// quoted text of a label or button.
QString nameOf(const QWidget *w)
{
    const QString name = w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName();
    if (const auto *label = qobject_cast<const QLabel *>(w))
        return name + QStringLiteral(" \"") + label->text() + QLatin1Char('"');
    if (const auto *button = qobject_cast<const QAbstractButton *>(w))
        return name + QStringLiteral(" \"") + button->text() + QLatin1Char('"');
    return name;
}

// Removes mnemonic ampersands. After a removal the next character shifts into place and is
// skipped, so "&&" keeps one: "A&&B" becomes "A&B", and "&Salvar" becomes "Salvar".
QString plain(QString text)
{
    for (qsizetype i = 0; i < text.size(); ++i)
        if (text[i] == QLatin1Char('&'))
            text.remove(i, 1);
    return text;
}

// The width a one-line text needs in w's font.
int textWidth(const QWidget *w, const QString &text)
{
    // Each line of a multi-line text is measured, and the widest one counts.
    int widest = 0;
    for (const QString &line : text.split(QLatin1Char('\n')))
        widest = qMax(widest, w->fontMetrics().horizontalAdvance(line));
    return widest;
}

// The part of w that its containers leave visible, in w's coordinates.
QRect shownPart(const QWidget *w, const QWidget *window)
{
    // Walks up to the window, intersecting with each parent's rectangle shifted into w's
    // coordinates. Example: w is 60 px wide at x 10 in a 50 px parent, which gives 0..40 rather
    // than w's 0..60, so w is cut off.
    QRect part = w->rect();
    QPoint offset;
    for (const QWidget *p = w; p != window && p->parentWidget(); p = p->parentWidget()) {
        offset += p->pos();
        part &= p->parentWidget()->rect().translated(-offset);
    }
    return part;
}

void clipped(QWidget *window, QStringList &faults)
{
    // Finds the visible labels and buttons that lie only partly inside their containers.
    for (QWidget *w : window->findChildren<QWidget *>()) {
        if ((qobject_cast<QLabel *>(w) || qobject_cast<QAbstractButton *>(w)) && w->isVisible() &&
            shownPart(w, window) != w->rect())
            faults << QStringLiteral("%1: cut off by its container").arg(nameOf(w));
    }
    for (QLabel *label : window->findChildren<QLabel *>()) {
        // Rich text is skipped because its drawn width can differ from the plain font measures
        // used below.
        if (!label->isVisible() || label->text().isEmpty() || label->textFormat() == Qt::RichText ||
            Qt::mightBeRichText(label->text()))
            continue;
        const QRect room = label->contentsRect();
        if (label->wordWrap()) {
            // A wrapping label must be at least as high as the height its text needs at its
            // present width.
            if (label->height() < label->heightForWidth(label->width()))
                faults << QStringLiteral("%1: %2 px high, its text needs %3")
                              .arg(nameOf(label))
                              .arg(label->height())
                              .arg(label->heightForWidth(label->width()));
        } else if (room.width() < textWidth(label, label->text()) ||
                   room.height() < label->fontMetrics().height() * int(label->text().count(QLatin1Char('\n')) + 1)) {
            // A non-wrapping label needs its widest line across and one font height per line down:
            // three lines at 16 px need 48 px.
            faults << QStringLiteral("%1: %2×%3 px, its text needs %4 px wide")
                          .arg(nameOf(label))
                          .arg(room.width())
                          .arg(room.height())
                          .arg(textWidth(label, label->text()));
        }
    }
    for (QAbstractButton *button : window->findChildren<QAbstractButton *>()) {
        if (!button->isVisible() || button->text().isEmpty())
            continue;
        // Mnemonic ampersands take no room, so they are removed first. Check and radio boxes add
        // the indicator and its spacing, and push buttons add a 4 px allowance.
        int needed = textWidth(button, plain(button->text()));
        if (qobject_cast<QCheckBox *>(button) || qobject_cast<QRadioButton *>(button))
            needed += button->style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, button) +
                      button->style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, button);
        else if (qobject_cast<QPushButton *>(button))
            needed += 4;
        if (button->width() < needed)
            faults << QStringLiteral("%1: %2 px wide, its text needs %3").arg(nameOf(button)).arg(button->width()).arg(needed);
    }
}

void readOnlyLook(QWidget *window, QStringList &faults)
{
    // A read-only line edit should neither take focus nor show the background of a box to type in.
    for (QLineEdit *edit : window->findChildren<QLineEdit *>()) {
        if (!edit->isReadOnly() || !edit->isVisible())
            continue;
        if (edit->focusPolicy() != Qt::NoFocus)
            faults << nameOf(edit) + QStringLiteral(": read-only but takes focus");
        if (edit->palette().color(QPalette::Base) != edit->palette().color(QPalette::Window))
            faults << nameOf(edit) + QStringLiteral(": read-only but drawn as a box to type in");
    }
}

// a comes before b when b lies on a lower row, or on the same row further right.
bool readsBefore(const QRect &a, const QRect &b)
{
    // Two widgets share a row when their centres are closer than half the taller height. With
    // heights 20 and 24 and centres 10 and 20, the difference is 10, under 12, so the left edges
    // decide; equal left edges do not count as reading before.
    const bool sameRow = qAbs(a.center().y() - b.center().y()) < qMax(a.height(), b.height()) / 2;
    return sameRow ? b.left() > a.left() : b.center().y() > a.center().y();
}

// The box a person types into that w belongs to: a spin or combo box for the line edit inside it.
QWidget *boxOf(QWidget *w)
{
    // Climbs out of nested spin or combo boxes, so the line edit inside one is judged as the box
    // itself.
    while (w->parentWidget() && (qobject_cast<QAbstractSpinBox *>(w->parentWidget()) || qobject_cast<QComboBox *>(w->parentWidget())))
        w = w->parentWidget();
    return w;
}

bool isInputBox(const QWidget *w)
{
    return qobject_cast<const QLineEdit *>(w) || qobject_cast<const QComboBox *>(w) || qobject_cast<const QAbstractSpinBox *>(w) ||
           qobject_cast<const QTextEdit *>(w) || qobject_cast<const QPlainTextEdit *>(w) || qobject_cast<const QCheckBox *>(w) ||
           qobject_cast<const QRadioButton *>(w);
}

// What the reading order is kept within: the nearest group box or tab page, else the window.
const QWidget *readingGroupOf(const QWidget *w, const QWidget *window)
{
    for (const QWidget *p = w->parentWidget(); p && p != window; p = p->parentWidget()) {
        if (qobject_cast<const QGroupBox *>(p))
            return p;
        // A tab page is recognised as a child of a stacked widget whose parent is a tab widget.
        if (p->parentWidget() && qobject_cast<const QStackedWidget *>(p->parentWidget()) &&
            qobject_cast<const QTabWidget *>(p->parentWidget()->parentWidget()))
            return p;
    }
    return window;
}

void tabOrder(QWidget *window, QStringList &faults)
{
    QList<QWidget *> chain;
    // Follows the focus chain once around; the cap of 500 ends the walk if it never returns to the
    // window. Only widgets that Tab can actually reach are kept.
    for (QWidget *w = window->nextInFocusChain(); w && w != window && chain.size() < 500; w = w->nextInFocusChain())
        if (w->window() == window && w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus) && !w->focusProxy())
            chain << w;
    const auto placeOf = [window](const QWidget *w) { return QRect(w->mapTo(window, QPoint()), w->size()); };
    for (qsizetype i = 1; i < chain.size(); ++i) {
        QWidget *a = chain[i - 1];
        QWidget *b = chain[i];
        if (a->parentWidget() != b->parentWidget())
            continue; // another group: its own order
        if (!readsBefore(placeOf(a), placeOf(b)))
            faults << QStringLiteral("Tab goes from %1 back to %2").arg(nameOf(a), nameOf(b));
    }
    // The boxes to type into of each group box or tab page, in the order Tab reaches them, read
    // row by row, left to right — whatever lies between them in the chain.
    QHash<const QWidget *, QWidget *> lastOfGroup;
    // In this second pass, each input box is compared with the last one Tab reached in the same
    // reading group, even when other widgets came between them.
    for (QWidget *w : chain) {
        QWidget *box = boxOf(w);
        if (!isInputBox(box))
            continue;
        const QWidget *group = readingGroupOf(box, window);
        QWidget *previous = lastOfGroup.value(group);
        lastOfGroup.insert(group, box);
        // previous != box keeps a box reached again through its inner editor from being compared
        // with itself.
        if (previous && previous != box && !readsBefore(placeOf(previous), placeOf(box)))
            faults << QStringLiteral("Tab goes from %1 back to %2").arg(nameOf(previous), nameOf(box));
    }
}

void enterKey(QWidget *window, QStringList &faults)
{
    // Only dialogs are checked here; other windows return with no faults.
    if (!qobject_cast<QDialog *>(window))
        return;
    const QList<QPushButton *> buttons = window->findChildren<QPushButton *>();
    for (QPushButton *b : buttons)
        if (b->isDefault() && b->isVisible())
            return; // Enter presses the button made the default
    // Without a visible default button, every visible autoDefault push button that can take focus
    // is reported.
    for (QPushButton *b : buttons)
        if (b->autoDefault() && b->isVisible() && b->focusPolicy() != Qt::NoFocus)
            faults << nameOf(b) + QStringLiteral(": pressed by Enter in any field (no default button, autoDefault on)");
}

// Every column of a grid shows its header and what the rows read so far hold, whole; amounts
// line up on the right; the last column takes the room the others leave.
void gridColumns(QWidget *window, QStringList &faults)
{
    // Only the first 50 rows are measured, which bounds the cost on large models.
    constexpr int RowsLookedAt = 50;
    for (QTableView *view : window->findChildren<QTableView *>()) {
        QAbstractItemModel *model = view->model();
        if (!view->isVisible() || !model)
            continue;
        const QAbstractItemView *items = view; // sizeHintForIndex is public here
        QHeaderView *header = view->horizontalHeader();
        // One pixel of slack allows for rounding between the header length and the viewport width.
        if (header->stretchLastSection() && header->length() < view->viewport()->width() - 1)
            faults << QStringLiteral("%1: its columns take %2 px of %3, the last one does not take what is left")
                          .arg(nameOf(view))
                          .arg(header->length())
                          .arg(view->viewport()->width());
        for (int c = 0; c < model->columnCount(); ++c) {
            if (view->isColumnHidden(c) || view->columnWidth(c) <= 0)
                continue;
            const int width = view->columnWidth(c);
            const QString title = model->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
            if (!header->isHidden() && !title.isEmpty()) {
                QStyleOptionHeader option;
                option.initFrom(header);
                const int margin = header->style()->pixelMetric(QStyle::PM_HeaderMargin, &option, header);
                // The header needs its title plus the style's margin on both sides.
                const int needed = header->fontMetrics().horizontalAdvance(title) + 2 * margin;
                if (width < needed)
                    faults << QStringLiteral("%1: column \"%2\" is %3 px wide, its header needs %4")
                                  .arg(nameOf(view), title)
                                  .arg(width)
                                  .arg(needed);
            }
            bool alignmentTold = false;
            for (int r = 0; r < qMin(model->rowCount(), RowsLookedAt); ++r) {
                const QModelIndex index = model->index(r, c);
                const QString text = index.data(Qt::DisplayRole).toString();
                if (text.isEmpty())
                    continue;
                // Matches amounts written with dot thousands and comma decimals, with an optional
                // minus and R$ prefix, such as "R$ 1.234,56" or "-12,00". A column is reported for
                // alignment at most once.
                static const QRegularExpression amount(QStringLiteral("^-?(R\\$ ?)?\\d{1,3}(\\.\\d{3})*,\\d{2}$"));
                if (!alignmentTold && amount.match(text).hasMatch() &&
                    !(Qt::Alignment(index.data(Qt::TextAlignmentRole).toInt()) & Qt::AlignRight)) {
                    faults << QStringLiteral("%1: column \"%2\" shows amounts (\"%3\") not right-aligned").arg(nameOf(view), title, text);
                    alignmentTold = true;
                }
                const int needed = items->sizeHintForIndex(index).width();
                // One pixel of slack is allowed. The first row that is too wide ends this column's
                // row loop, and the alignment check for later rows ends with it.
                if (width + 1 < needed) {
                    faults << QStringLiteral("%1: column \"%2\" is %3 px wide, \"%4\" needs %5")
                                  .arg(nameOf(view), title)
                                  .arg(width)
                                  .arg(text)
                                  .arg(needed);
                    break; // one line per column
                }
            }
        }
    }
}

// Words of English that have no place in a Portuguese text.
bool looksEnglish(const QString &text)
{
    // Matches whole words only, ignoring case, so "Salvar" passes but "Save" is caught.
    static const QRegularExpression words(QStringLiteral(
        "\\b(the|and|with|failed|error|cancel|save|open|close|yes|file|folder|not|supported|please|could|cannot|"
        "unable|none|apply|help|select|browse|search|print|preview|loading|warning|question|"
        "directory|template|denied|permission|connection|refused|unknown|timeout|invalid)\\b"),
        QRegularExpression::CaseInsensitiveOption);
    return words.match(text).hasMatch();
}

void portugueseOnly(QWidget *window, QStringList &faults)
{
    // Collects the window title and, for each visible widget, the text its kind shows.
    QList<std::pair<const QWidget *, QString>> texts{{window, window->windowTitle()}};
    for (QWidget *w : window->findChildren<QWidget *>()) {
        if (!w->isVisible())
            continue;
        if (const auto *label = qobject_cast<QLabel *>(w))
            texts.append({w, label->text()});
        else if (const auto *button = qobject_cast<QAbstractButton *>(w))
            texts.append({w, plain(button->text())});
        else if (const auto *group = qobject_cast<QGroupBox *>(w))
            texts.append({w, plain(group->title())});
        else if (const auto *edit = qobject_cast<QLineEdit *>(w))
            texts.append({w, edit->placeholderText()});
        else if (const auto *tabs = qobject_cast<QTabWidget *>(w))
            for (int i = 0; i < tabs->count(); ++i)
                texts.append({w, plain(tabs->tabText(i))});
        else if (const auto *view = qobject_cast<QTableView *>(w); view && view->model())
            for (int c = 0; c < view->model()->columnCount(); ++c)
                texts.append({w, view->model()->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString()});
        // Every visible widget also gives its tooltip; an empty tooltip never matches a word.
        texts.append({w, w->toolTip()});
    }
    for (const auto &[widget, text] : texts)
        if (looksEnglish(text))
            faults << QStringLiteral("%1: \"%2\" is not Portuguese").arg(nameOf(widget), text);
}

} // namespace

QStringList layoutFaults(QWidget *window)
{
    QStringList faults;
    // The frame geometry includes the title bar, so the whole window must fit a 1366×768 screen.
    if (window->frameGeometry().width() > 1366 || window->frameGeometry().height() > 768)
        faults << QStringLiteral("%1: %2×%3 px, larger than a 1366×768 screen")
                      .arg(nameOf(window))
                      .arg(window->frameGeometry().width())
                      .arg(window->frameGeometry().height());
    readOnlyLook(window, faults);
    tabOrder(window, faults);
    enterKey(window, faults);
    clipped(window, faults);
    gridColumns(window, faults);
    portugueseOnly(window, faults);
    // Pages that are not shown hold invisible widgets the checks skip, so each page is made
    // current and the checks rerun. enterKey and the size check are not repeated. The page shown
    // before is made current again at the end.
    for (QTabWidget *tabs : window->findChildren<QTabWidget *>()) {
        const int shown = tabs->currentIndex();
        for (int i = 0; i < tabs->count(); ++i) {
            if (i == shown)
                continue;
            tabs->setCurrentIndex(i);
            clipped(window, faults);
            readOnlyLook(window, faults);
            tabOrder(window, faults);
            gridColumns(window, faults);
            portugueseOnly(window, faults);
        }
        tabs->setCurrentIndex(shown);
    }
    // Widgets outside the tab pages are checked again for every page, so their faults repeat; the
    // duplicates are removed here.
    faults.removeDuplicates();
    return faults;
}

namespace {

// What a bound control shows, as text; nothing for a control this check cannot read.
std::optional<QString> shownText(QWidget *widget)
{
    // A checkbox reads as "1" or "0" so it can be compared with its field's value.
    if (auto *box = qobject_cast<QCheckBox *>(widget))
        return box->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
    if (auto *edit = qobject_cast<QLineEdit *>(widget))
        return edit->text();
    if (auto *combo = qobject_cast<QComboBox *>(widget))
        return combo->currentText();
    if (auto *text = qobject_cast<QTextEdit *>(widget))
        return text->toPlainText();
    if (auto *text = qobject_cast<QPlainTextEdit *>(widget))
        return text->toPlainText();
    return std::nullopt;
}

bool holdsSomething(const QVariant &value)
{
    // Null, blank text and numeric zero count as empty: "  " and 0 hold nothing, while 3.5 and "x"
    // hold something.
    if (value.isNull())
        return false;
    if (value.typeId() == QMetaType::QString || value.typeId() == QMetaType::QByteArray)
        return !value.toString().trimmed().isEmpty();
    return value.toDouble() != 0;
}

// A snapshot of one bound control's text, taken before any row is read.
struct Shown {
    FieldBinding *binding;
    QWidget *widget;
    QString field;
    QString text;
};

} // namespace

QStringList hiddenRecordFaults(QWidget *window)
{
    // What the window shows is read before the table objects are asked: asking reads rows.
    QList<Shown> shown;
    for (FieldBinding *binding : window->findChildren<FieldBinding *>())
        for (const auto &[widget, field] : binding->boundFields())
            if (const std::optional<QString> text = shownText(widget))
                shown.append({binding, widget, field, *text});
    QStringList faults;
    for (const Shown &s : std::as_const(shown)) {
        TableObject &table = s.binding->table();
        // A row being inserted has no stored values to compare, and a closed table has no row.
        if (table.state() == TableObject::State::Insert || !table.isOpen())
            continue;
        const QVariant value = table.value(s.field);
        const QString name = s.widget->objectName().isEmpty() ? s.field : s.widget->objectName();
        if (qobject_cast<QCheckBox *>(s.widget)) {
            // A field value of 1 must show as checked; any other value must show as unchecked.
            if (s.text != (value.toInt() == 1 ? QStringLiteral("1") : QStringLiteral("0")))
                faults << QStringLiteral("%1.%2 (%3) shows %4, the row holds %5")
                              .arg(table.objectName(), s.field, name, s.text, value.toString());
        } else if (holdsSomething(value) && s.text.trimmed().isEmpty()) {
            // Reported when the field holds something but the control shows nothing.
            faults << QStringLiteral("%1.%2 (%3) shows nothing, the row holds \"%4\"")
                          .arg(table.objectName(), s.field, name, plainText(value).left(40));
        } else if (!holdsSomething(value) || s.widget->metaObject() != &QLineEdit::staticMetaObject ||
                   !qobject_cast<QLineEdit *>(s.widget)->inputMask().isEmpty()) {
            // Nothing more is compared when the field is empty, when the control is not exactly a
            // QLineEdit (the exact meta-object test skips subclasses), or when the edit has an
            // input mask.
            continue;
        } else if (const QString expected = plainText(value, TimeForm::HoursMinutes);
                   s.text.compare(expected, Qt::CaseInsensitive) != 0) { // boxes typed in capitals show them so
            // Otherwise the shown text must equal the value as plainText formats it with hours and
            // minutes, ignoring case.
            faults << QStringLiteral("%1.%2 (%3) shows \"%4\", the row holds \"%5\"")
                          .arg(table.objectName(), s.field, name, s.text, expected);
        }
    }
    return faults;
}

} // namespace quelvara::test
