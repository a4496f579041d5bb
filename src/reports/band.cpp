/*
 * Builds a band's elements. Each element is added to a deque of variants and returned by reference
 * so the caller can adjust it. Texts and fields are values computed from a BandContext: a literal
 * ignores the context, and a field reads a column of the context's row. Named text elements can be
 * found again, and a band's texts can be recoloured in one call.
 */
#include "reports/band.h"

#include "reports/row_source.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

namespace quelvara {

Content literal(const QVariant &value)
{
    // The value is copied into the closure, so it prints the same for every row and page.
    return [value](const BandContext &) { return value; };
}

Content field(const QString &column)
{
    // With no row, the field yields a null value.
    return [column](const BandContext &context) { return context.row ? context.row->value(column) : QVariant(); };
}

Band::Band(BandKind kind, double heightMm, QString name)
    : m_kind(kind)
    , m_height(heightMm)
    , m_name(std::move(name))
{
}

TextElement &Band::addText(QPointF position, const QString &text, const TextStyle &style)
{
    // An empty size means the text is as wide as itself and one line high.
    return addText(QRectF(position, QSizeF()), text, style);
}

TextElement &Band::addText(QRectF box, const QString &text, const TextStyle &style)
{
    return addValue(box, literal(text), style);
}

TextElement &Band::addField(QPointF position, const QString &column, const TextStyle &style, Formatter format)
{
    return addField(QRectF(position, QSizeF()), column, style, std::move(format));
}

TextElement &Band::addField(QRectF box, const QString &column, const TextStyle &style, Formatter format)
{
    // The element takes the column's name, so text(column) finds it later.
    TextElement &element = addValue(box, field(column), style);
    element.format = std::move(format);
    element.name = column;
    return element;
}

TextElement &Band::addValue(QRectF box, Content content, const TextStyle &style)
{
    TextElement element;
    element.box = box;
    element.content = std::move(content);
    element.style = style;
    // Adding to a deque keeps references to earlier elements valid. std::get returns the element
    // just placed.
    return std::get<TextElement>(m_elements.emplace_back(std::move(element)));
}

RichTextElement &Band::addRichText(QRectF box, Content content, const TextStyle &defaultStyle)
{
    RichTextElement element;
    element.box = box;
    element.content = std::move(content);
    element.defaultStyle = defaultStyle;
    return std::get<RichTextElement>(m_elements.emplace_back(std::move(element)));
}

RichTextElement &Band::addRichText(QRectF box, std::shared_ptr<const QTextDocument> document, const TextStyle &defaultStyle)
{
    // With no content, the document is what prints.
    RichTextElement &element = addRichText(box, Content(), defaultStyle);
    element.document = std::move(document);
    return element;
}

LineElement &Band::addLine(QLineF line, Pen pen)
{
    return std::get<LineElement>(m_elements.emplace_back(LineElement{line, pen}));
}

BoxElement &Band::addBox(QRectF box, std::optional<Pen> pen, QColor fill)
{
    return std::get<BoxElement>(m_elements.emplace_back(BoxElement{box, pen, fill}));
}

ImageElement &Band::addImage(QRectF box, Content content)
{
    return std::get<ImageElement>(m_elements.emplace_back(ImageElement{box, std::move(content)}));
}

ImageElement &Band::addImage(QRectF box, const QImage &image)
{
    // The picture becomes a literal, so every row prints the same image.
    return addImage(box, literal(QVariant::fromValue(image)));
}

BarcodeElement &Band::addBarcode(QRectF box, Content content, BarcodeSymbology symbology, bool showText)
{
    BarcodeElement element;
    element.box = box;
    element.content = std::move(content);
    element.symbology = symbology;
    element.showText = showText;
    return std::get<BarcodeElement>(m_elements.emplace_back(std::move(element)));
}

TextElement *Band::text(const QString &name)
{
    // Only plain text elements are searched, and the first with that name wins.
    for (BandElement &element : m_elements) {
        if (auto *text = std::get_if<TextElement>(&element); text && text->name == name)
            return text;
    }
    return nullptr;
}

void Band::setTextColor(const QColor &color)
{
    // Lines, boxes, images and barcodes keep their colours.
    for (BandElement &element : m_elements) {
        if (auto *text = std::get_if<TextElement>(&element))
            text->style.color = color;
        else if (auto *rich = std::get_if<RichTextElement>(&element))
            rich->defaultStyle.color = color;
    }
}

Band &Band::addChild(Band child)
{
    m_children.push_back(std::move(child));
    // The reference stays valid when more children are added, since they live in a list.
    return m_children.back();
}

} // namespace quelvara
