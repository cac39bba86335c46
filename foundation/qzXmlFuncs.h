#pragma once
// Filling a string table from an XML node tree: a walk that names every node by
// the local names of its ancestors and itself, each followed by a backslash
// ("items\item\"), and the two visitors that turn matching nodes into rows.

#include "foundation/qzStringTable.h"

#include <QDomNode>
#include <QDomNodeList>
#include <QString>

// Called for every node of the walk; may change `currentRow` for the nodes that
// follow on the same level.
using TXmlNodeVisitor = void (*)(const QDomNode &node, TqzStringTable *grid, int &currentRow, const QString &path,
                                 const QString &targetPath);

// The node's name without a namespace prefix, also for documents parsed without
// namespace processing.
QString XmlLocalName(const QDomNode &node);

// Calls the visitor for every node of the list and, depth first, for every
// descendant; the row value goes down by value, so what a deeper level does to
// it does not come back. Errors end the walk silently.
void WalkXmlNodes(const QDomNodeList &nodes, TXmlNodeVisitor visitor, TqzStringTable *grid, int currentRow,
                  const QString &path, const QString &targetPath);

// An element of the target path with attributes becomes a row, each attribute a
// column named after it.
void XmlAttributesToGridColumns(const QDomNode &node, TqzStringTable *grid, int &currentRow, const QString &path,
                                const QString &targetPath);
// An element of the target path holding only text becomes a row, its text in the
// column named by the node's path.
void XmlNodeTextToGridColumn(const QDomNode &node, TqzStringTable *grid, int &currentRow, const QString &path,
                             const QString &targetPath);
