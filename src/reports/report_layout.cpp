/*
 * Helpers over laid-out items: moving an item, finding its bounds, reading the text a rich-text
 * slice shows, and searching a layout for texts and named bands. Items are a variant, so each
 * helper visits it, with lines apart because they hold a QLineF where every other kind holds a
 * rect.
 */
#include "reports/report_layout.h"

#include "reports/text_metrics.h"

#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

namespace quelvara {

namespace {

// Builds one visitor from several lambdas, letting std::visit pick the lambda matching the item's
// alternative.
template <typename... Ts>
struct Overloaded : Ts... {
    using Ts::operator()...;
};
template <typename... Ts>
Overloaded(Ts...) -> Overloaded<Ts...>;

} // namespace

void translate(LayoutItem &item, QPointF offset)
{
    // A line moves both its ends; every other kind moves its rect.
    std::visit(Overloaded{
                   [&](LineItem &line) { line.line.translate(offset); },
                   [&](auto &other) { other.rect.translate(offset); },
               },
               item);
}

LayoutItem translated(const LayoutItem &item, QPointF offset)
{
    LayoutItem moved = item;
    translate(moved, offset);
    return moved;
}

QRectF boundsOf(const LayoutItem &item)
{
    // normalized() gives a positive width and height when the line runs up or left: from (10,5) to
    // (2,1) gives the rect at (2,1), 8 wide and 4 high.
    return std::visit(Overloaded{
                          [](const LineItem &line) { return QRectF(line.line.p1(), line.line.p2()).normalized(); },
                          [](const auto &other) { return other.rect; },
                      },
                      item);
}

QString RichTextItem::visibleText() const
{
    if (!document)
        return {};
    QStringList lines;
    const double top = sliceTop;
    const double bottom = sliceTop + rect.height();
    const QAbstractTextDocumentLayout *layout = document->documentLayout();
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        const QRectF blockRect = layout->blockBoundingRect(block);
        const QTextLayout *text = block.layout();
        for (int i = 0; text && i < text->lineCount(); ++i) {
            const QTextLine line = text->lineAt(i);
            const double lineTop = metrics::fromLayoutUnits(blockRect.top() + line.y());
            const double lineBottom = metrics::fromLayoutUnits(blockRect.top() + line.y() + line.height());
            // A line belongs to the slice that holds most of it.
            const double middle = (lineTop + lineBottom) / 2;
            // The range is half-open, so a line whose middle sits exactly on a cut belongs to the
            // lower slice only and never shows twice. With a slice from 0 to 20 and a line from 18
            // to 24, the middle is 21, so the line goes to the next slice.
            if (middle >= top && middle < bottom)
                lines << block.text().mid(line.textStart(), line.textLength()).trimmed();
        }
    }
    return lines.join(u'\n');
}

std::vector<std::pair<int, const TextItem *>> ReportLayout::findTexts(const QString &text) const
{
    std::vector<std::pair<int, const TextItem *>> found;
    for (size_t page = 0; page < pages.size(); ++page) {
        for (const LayoutItem &item : pages[page].items) {
            if (const auto *textItem = std::get_if<TextItem>(&item); textItem && textItem->text == text)
                found.emplace_back(static_cast<int>(page), textItem);
        }
    }
    return found;
}

std::vector<const PlacedBand *> ReportLayout::bandsNamed(const QString &name) const
{
    std::vector<const PlacedBand *> found;
    for (const PlacedBand &band : bands) {
        if (band.name == name)
            found.push_back(&band);
    }
    return found;
}

} // namespace quelvara
