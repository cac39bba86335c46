#pragma once
// Token-by-token reading of XML that comes from outside. No service we read sends
// a document type declaration or nests elements more than a few levels, so both
// are refused at once: no entity expansion, no deep element chains. The document
// is handed to the parser in slices, so the parser never holds a second copy of it.

#include <QByteArray>
#include <QString>
#include <QStringView>
#include <QXmlStreamReader>

// Far above the deepest real answer (6 levels).
inline constexpr int XmlMaxDepth = 64;

class TXmlGuardedReader
{
public:
    // Bytes are decoded by the document's own declaration (UTF-8 by default);
    // badly encoded content is an error. A text is read as it is, whatever its
    // declaration says. Without namespace processing names keep their prefixes
    // and an undeclared prefix is no error. The reader shares the document (no copy).
    explicit TXmlGuardedReader(const QByteArray &bytes, bool namespaceProcessing = true);
    explicit TXmlGuardedReader(const QString &text, bool namespaceProcessing = true);
    TXmlGuardedReader(const TXmlGuardedReader &) = delete;
    TXmlGuardedReader &operator=(const TXmlGuardedReader &) = delete;

    // The next token; Invalid once the reader has failed.
    QXmlStreamReader::TokenType ReadNext();
    // Moves to the next child element of the current element: true on its start,
    // false at the current element's end, at the end of the document or on an error.
    bool NextChild();
    // Reads on to the current element's end.
    void SkipCurrentElement();
    // The text of the current element up to its end; with includeChildren false a
    // child element is an error, otherwise the text inside children counts too.
    QString ReadElementText(bool includeChildren);
    // Reads the rest of the document, so what follows must be well-formed too.
    void ReadToEnd();

    // Open elements after the current token (1 on the document element's start).
    int Depth() const { return fDepth; }
    bool HasError() const { return fReader.hasError(); }
    // "<message> (<n>. sor, <m>. oszlop)".
    QString ErrorText() const;
    QStringView QualifiedName() const { return fReader.qualifiedName(); }
    QStringView Name() const { return fReader.name(); }
    QStringView NamespaceUri() const { return fReader.namespaceUri(); }
    // The attribute by its name as written (prefix included); null when absent.
    QString Attribute(QStringView qualifiedName) const;
    bool HasAttribute(QStringView qualifiedName) const;
    QXmlStreamReader &Reader() { return fReader; }

private:
    QString ReadToElementEnd(bool keepText, bool childrenAllowed);
    // Hands the parser the next slice of the document; false when all of it was given.
    bool Feed();

    QXmlStreamReader fReader;
    QByteArray fBytes;
    QString fText;
    bool fIsText = false;
    qsizetype fFed = 0;
    int fDepth = 0;
};
