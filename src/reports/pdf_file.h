#pragma once

#include <QByteArray>
#include <QColor>
#include <QFile>
#include <QHash>
#include <QLineF>
#include <QRawFont>
#include <QRectF>
#include <QString>

#include <future>
#include <memory>
#include <vector>

class QGlyphRun;
class QImage;

namespace quelvara {

// A PDF file written as a report draws it: pages of glyphs, rectangles, lines and pictures,
// each page going to the file as soon as it is finished. The fonts are the report's own faces,
// embedded once per file with only the glyphs it prints (and a table back to their characters,
// so that the text can be searched and copied); a picture printed on every page is stored once.
// Positions are in points from the page's top-left corner.
//
//     PdfFile pdf(path);
//     pdf.open(title);
//     pdf.beginPage(size); pdf.fillRect(...); pdf.endPage();
//     pdf.finish();
class PdfFile {
public:
    explicit PdfFile(const QString &path);
    ~PdfFile();
    PdfFile(const PdfFile &) = delete;
    PdfFile &operator=(const PdfFile &) = delete;

    bool open(const QString &title, const QString &creator);
    void beginPage(QSizeF sizePt);
    void endPage();
    // Writes what the pages share (fonts, the page list) and closes the file. False on a write error.
    bool finish();
    // Closes the file without finishing it and removes it.
    void discard();
    QString errorString() const { return m_file.errorString(); }
    int pageCount() const { return int(m_pages.size()); }
    // A face was drawn whose outlines this writer cannot embed (only TrueType outlines are):
    // the file would print its texts blank, so the caller writes the report another way.
    bool metUnembeddableFont() const { return m_unembeddable; }

    void fillRect(const QRectF &rect, const QColor &colour);
    void strokeRect(const QRectF &rect, const QColor &colour, double widthPt, Qt::PenStyle style);
    void drawLine(const QLineF &line, const QColor &colour, double widthPt, Qt::PenStyle style);
    void drawImage(const QRectF &target, const QImage &image);
    // The run's glyphs, its positions and font size scaled by `scale` to points, from `origin`
    // (points); `text` is what the run prints, for the table back to characters (may be empty).
    void drawGlyphs(const QGlyphRun &run, QPointF origin, double scale, const QColor &colour, const QString &text = {});
    // Drawing between pushClip and popClip is cut to the rect.
    void pushClip(const QRectF &rect);
    void popClip();

    class Font;

private:
    void writePendingPage();
    int newObject();
    void startObject(int id);
    void write(const QByteArray &bytes);
    void writeStream(int id, const QByteArray &dictionary, const QByteArray &data, bool compress);
    Font &fontOf(const QGlyphRun &run);
    void setFill(const QColor &colour);
    void setStroke(const QColor &colour, double widthPt, Qt::PenStyle style);
    double y(double top) const { return m_pageHeight - top; }

    QFile m_file;
    bool m_ok = true;
    bool m_unembeddable = false;
    qint64 m_written = 0;
    std::vector<qint64> m_offsets; // of each object, by number (0 unused)
    std::vector<int> m_pages;
    QByteArray m_content;
    double m_pageHeight = 0;
    QByteArray m_pageSize; // "width height" in points
    std::future<QByteArray> m_pending; // the last page's content, being compressed
    QByteArray m_pendingSize;
    QColor m_fill; // the fill colour set on the page, invalid when not known
    QString m_title;
    QString m_creator;
    std::vector<std::unique_ptr<Font>> m_fonts;
    QHash<QString, Font *> m_fontsByFace;
    std::vector<std::pair<QRawFont, Font *>> m_recentFonts; // the same faces as held by the runs drawn
    QHash<qint64, int> m_images; // by the picture's cache key: its number among the objects
    QByteArray m_imageNames;     // the resources' XObject entries
};

} // namespace quelvara
