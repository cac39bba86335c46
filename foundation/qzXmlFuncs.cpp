/*
 * Copies parts of an XML DOM tree into a TqzStringTable. WalkXmlNodes visits every node depth
 * first, passing each the path of its parent. A visitor adds the node's own local name to get its
 * full path and acts only when that path equals targetPath. Both visitors share EnsureRow, which
 * picks the row to fill, and ColumnFor, which finds or adds the column.
 */
#include "foundation/qzXmlFuncs.h"

#include "foundation/qzBaseNoDbStringFuncs.h"

#include <QDomElement>
#include <QDomNamedNodeMap>

QString XmlLocalName(const QDomNode &node)
{
    // localName is empty for nodes parsed without namespace processing, so the name after the
    // first colon is used. When there is no colon, indexOf gives -1 and mid(0) keeps the whole
    // name: "x:item" gives "item", and "item" stays "item".
    const QString local = node.localName();
    if (!local.isEmpty())
        return local;
    // Text, comment and other non-named nodes get an empty name.
    if (!node.isElement() && !node.isAttr())
        return QString();
    const QString name = node.nodeName();
    return name.mid(name.indexOf(QLatin1Char(':')) + 1);
}

void WalkXmlNodes(const QDomNodeList &nodes, TXmlNodeVisitor visitor, TqzStringTable *grid, int currentRow,
                  const QString &path, const QString &targetPath)
{
    try {
        if (nodes.isEmpty())
            return;
        // The walk starts at the list's first node and follows nextSibling, so it covers that node
        // and all its following siblings.
        for (QDomNode node = nodes.at(0); !node.isNull(); node = node.nextSibling()) {
            // The visitor receives this call's own copy of currentRow, so a row it adds is seen by
            // later siblings but never by the caller's level.
            visitor(node, grid, currentRow, path, targetPath);
            if (node.hasChildNodes())
                WalkXmlNodes(node.childNodes(), visitor, grid, currentRow,
                             path + XmlLocalName(node) + QLatin1Char('\\'), targetPath);
        }
    } catch (const std::exception &) {
    }
}

namespace {

QString FullPath(const QDomNode &node, const QString &path)
{
    return path + XmlLocalName(node) + QLatin1Char('\\');
}

// Appends a row and makes it current, unless the current row is an empty data row.
void EnsureRow(TqzStringTable &grid, int &currentRow)
{
    // A blank data row is filled in place, so a fresh grid's empty row is reused rather than left
    // blank above the first match.
    if (!grid.isEmptyDataRow(currentRow))
        currentRow = grid.addNewRow();
}

// The column titled `title`, created when missing: column 0 while its title is
// empty, otherwise a new last column (then row 0 becomes the fixed title row).
int ColumnFor(TqzStringTable &grid, const QString &findName, const QString &title)
{
    int col = grid.findColumn(findName);
    if (col >= 0)
        return col;
    // An empty title cell at (0,0) marks a grid with no column yet, so the first column is
    // claimed. Each later new name widens the grid by one.
    if (!grid.Cells(0, 0).isEmpty()) {
        grid.setColCount(grid.ColCount() + 1);
        col = grid.ColCount() - 1;
        grid.setFixedRows(1);
    } else {
        col = 0;
    }
    grid.setCells(col, 0, title);
    return col;
}

bool IsTextElement(const QDomNode &node)
{
    // Only an element whose single child is a text node counts; mixed content, comments or nested
    // elements are skipped.
    return node.isElement() && node.childNodes().size() == 1 && node.firstChild().isText();
}

} // namespace

void XmlAttributesToGridColumns(const QDomNode &node, TqzStringTable *grid, int &currentRow, const QString &path,
                                const QString &targetPath)
{
    try {
        // The path must match exactly, including the trailing backslash: targetPath "items\item\"
        // matches an item element under items.
        if (!grid || FullPath(node, path) != targetPath || !node.isElement())
            return;
        const QDomNamedNodeMap attributes = node.attributes();
        if (attributes.isEmpty())
            return;
        EnsureRow(*grid, currentRow);
        for (int i = 0; i < attributes.size(); ++i) {
            const QDomNode attribute = attributes.item(i);
            // The column is looked up by the attribute's local name, but a new column takes the
            // full node name, prefix included, as its title.
            const int col = ColumnFor(*grid, XmlLocalName(attribute), attribute.nodeName());
            grid->setCells(col, currentRow, RemoveControlChars(attribute.nodeValue()));
        }
    } catch (const std::exception &) {
    }
}

void XmlNodeTextToGridColumn(const QDomNode &node, TqzStringTable *grid, int &currentRow, const QString &path,
                             const QString &targetPath)
{
    try {
        const QString fullPath = FullPath(node, path);
        if (!grid || fullPath != targetPath || !IsTextElement(node))
            return;
        EnsureRow(*grid, currentRow);
        // The full path serves as both look-up name and title, so each matching path fills one
        // column.
        const int col = ColumnFor(*grid, fullPath, fullPath);
        grid->setCells(col, currentRow, RemoveControlChars(node.firstChild().nodeValue()));
    } catch (const std::exception &) {
    }
}
