/*
 * Holds a report's pages as QPicture recordings made in points, with one page size and orientation
 * shared by all of them. PaintPage draws a page scaled from points into any target rectangle, and
 * RenderPage builds on it to make raster images. SaveToBytes and LoadFromBytes carry the pages and
 * the page setup through a QDataStream byte format with a fixed stream version.
 */
#include "platform/report/reportPages.h"

#include "platform/rtl/rtlExceptions.h"

#include <QDataStream>
#include <QIODevice>
#include <QImage>
#include <QPainter>
#include <QRectF>

namespace {

const QByteArray Magic = "ZVRP";
constexpr quint16 FormatNumber = 1;
// A fixed stream version keeps the encoding of saved data the same whatever Qt version writes or
// reads it.
constexpr auto StreamVersion = QDataStream::Qt_6_4;

} // namespace

TReportPages::TReportPages(const QPageSize &pageSize, QPageLayout::Orientation orientation)
    : fPageSize(pageSize), fOrientation(orientation)
{
}

QSizeF TReportPages::PageSizePoints() const
{
    const QSizeF size = fPageSize.size(QPageSize::Point);
    // The page size is stored unoriented; landscape swaps width and height, so A4 landscape is
    // about 842 by 595 points.
    return fOrientation == QPageLayout::Landscape ? size.transposed() : size;
}

QPageLayout TReportPages::PageLayout() const
{
    // Zero margins make the paint area the whole page, which the export and print code fill.
    return QPageLayout(fPageSize, fOrientation, QMarginsF(0, 0, 0, 0));
}

QPicture &TReportPages::AddPage()
{
    fPages.append(QPicture());
    // The returned reference points into fPages and is good only until the list changes, for
    // example by the next AddPage.
    return fPages.last();
}

const QPicture &TReportPages::Page(int index) const
{
    return ListItem(fPages, index);
}

QByteArray TReportPages::SaveToBytes() const
{
    QByteArray data;
    QDataStream out(&data, QIODevice::WriteOnly);
    out.setVersion(StreamVersion);
    out.writeRawData(Magic.constData(), static_cast<int>(Magic.size()));
    const QSizeF size = fPageSize.size(QPageSize::Point);
    // Width and height are saved unoriented and the orientation on its own, so a load restores
    // both.
    out << FormatNumber << size.width() << size.height() << static_cast<qint32>(fOrientation)
        << static_cast<quint32>(fPages.size());
    for (const QPicture &page : fPages)
        out << QByteArray(page.data(), page.size());
    return data;
}

void TReportPages::LoadFromBytes(const QByteArray &data)
{
    QDataStream in(data);
    in.setVersion(StreamVersion);
    QByteArray magic(Magic.size(), '\0');
    in.readRawData(magic.data(), static_cast<int>(magic.size()));
    quint16 format = 0;
    double width = 0;
    double height = 0;
    qint32 orientation = 0;
    quint32 count = 0;
    in >> format >> width >> height >> orientation >> count;
    // Magic, format number, stream status and a positive size are all checked before anything in
    // the object is changed.
    if (magic != Magic || format != FormatNumber || in.status() != QDataStream::Ok || width <= 0 || height <= 0)
        throw Exception(QStringLiteral("Not a prepared report"));
    // Pages are collected in a local list and assigned only at the end, so a damaged page leaves
    // the object as it was.
    QList<QPicture> pages;
    for (quint32 i = 0; i < count; ++i) {
        QByteArray bytes;
        in >> bytes;
        if (in.status() != QDataStream::Ok)
            throw Exception(QStringLiteral("Damaged prepared report (page %1)").arg(i + 1));
        QPicture page;
        // An empty byte array, such as a page never drawn on, stays an empty picture.
        if (!bytes.isEmpty())
            page.setData(bytes.constData(), static_cast<uint>(bytes.size()));
        pages.append(page);
    }
    fPageSize = QPageSize(QSizeF(width, height), QPageSize::Point);
    // Any stored orientation other than landscape reads as portrait.
    fOrientation = orientation == QPageLayout::Landscape ? QPageLayout::Landscape : QPageLayout::Portrait;
    fPages = pages;
}

void TReportPages::PaintPage(QPainter &painter, int index, const QRectF &target) const
{
    const QPicture &page = Page(index);
    const QSizeF size = PageSizePoints();
    painter.save();
    painter.translate(target.topLeft());
    // Scales points to the target: an A4 portrait page of about 595 points drawn into a
    // 1190-pixel-wide target gets a factor of 2 across; the two axes are scaled separately, so a
    // target of another shape distorts the page.
    painter.scale(target.width() / size.width(), target.height() / size.height());
    // The clip is set in page points after the transform, so drawing outside the page does not
    // reach beyond the page area in the target.
    painter.setClipRect(QRectF(QPointF(0, 0), size));
    painter.drawPicture(0, 0, page);
    // save and restore leave the painter's transform and clip as the caller had them.
    painter.restore();
}

QImage TReportPages::RenderPage(int index, double dotsPerInch) const
{
    // 72 points make an inch, so at 150 dpi each point becomes about 2.08 pixels.
    const QSizeF size = PageSizePoints() * (dotsPerInch / 72.0);
    QImage image(size.toSize(), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    PaintPage(painter, index, QRectF(QPointF(0, 0), size));
    return image;
}
