#pragma once
// A prepared report: its pages drawn once as pictures, then shown, printed,
// exported and archived. Pages are drawn in points (1/72 inch) from the page's
// top left corner; fonts are sized with QFont::setPixelSize in points, since a
// picture's own resolution would scale point-sized fonts.

#include <QByteArray>
#include <QList>
#include <QPageLayout>
#include <QPageSize>
#include <QPicture>
#include <QSizeF>

class QImage;
class QPainter;
class QRectF;

class TReportPages
{
public:
    explicit TReportPages(const QPageSize &pageSize = QPageSize(QPageSize::A4),
                          QPageLayout::Orientation orientation = QPageLayout::Portrait);

    const QPageSize &PageSize() const { return fPageSize; }
    QPageLayout::Orientation Orientation() const { return fOrientation; }
    // The page in points, oriented.
    QSizeF PageSizePoints() const;
    QPageLayout PageLayout() const;

    int PageCount() const { return static_cast<int>(fPages.size()); }
    // A new empty page at the end; draw on it with a QPainter.
    QPicture &AddPage();
    // Raises the list-index error for an index out of range.
    const QPicture &Page(int index) const;
    void Clear() { fPages.clear(); }

    // The pages in this program's own format: "ZVRP", a format number, the page
    // size and orientation, then each page's picture data.
    QByteArray SaveToBytes() const;
    // Replaces the pages; raises an Exception for data of another format.
    void LoadFromBytes(const QByteArray &data);

    // Draws a page scaled into `target` (in the painter's coordinates).
    void PaintPage(QPainter &painter, int index, const QRectF &target) const;
    // A page as an image of `dotsPerInch`, white background.
    QImage RenderPage(int index, double dotsPerInch) const;

private:
    QPageSize fPageSize;
    QPageLayout::Orientation fOrientation;
    QList<QPicture> fPages;
};
