/*
 * Wraps a QXmlStreamReader for XML from outside and hands it the document in 64K slices, only when
 * parsing runs out of input. Every token passes through ReadNext, which refills the parser on a
 * premature end, refuses a DOCTYPE and counts open elements against XmlMaxDepth. NextChild,
 * SkipCurrentElement, ReadElementText and ReadToEnd are loops over ReadNext, so they get the same
 * checks. Once an error is raised anywhere, every later ReadNext returns Invalid.
 */
#include "platform/net/netXmlGuard.h"

#include <algorithm>

namespace {

// Characters (or bytes) handed to the parser at a time.
constexpr qsizetype SliceSize = 64 * 1024;

} // namespace

TXmlGuardedReader::TXmlGuardedReader(const QByteArray &bytes, bool namespaceProcessing) : fBytes(bytes)
{
    fReader.setNamespaceProcessing(namespaceProcessing);
    // The first slice goes in at once; later slices come only from ReadNext, when the parser
    // reports that it ran out of data.
    Feed();
}

TXmlGuardedReader::TXmlGuardedReader(const QString &text, bool namespaceProcessing) : fText(text), fIsText(true)
{
    fReader.setNamespaceProcessing(namespaceProcessing);
    Feed();
}

bool TXmlGuardedReader::Feed()
{
    if (fIsText) {
        if (fFed >= fText.size())
            return false;
        // A 200,000-character text goes in as three slices of 65,536 and a last one of 3,392.
        qsizetype size = std::min(SliceSize, fText.size() - fFed);
        // A surrogate pair stays in one slice.
        if (fFed + size < fText.size() && fText.at(fFed + size - 1).isHighSurrogate())
            ++size;
        // A text slice fixes the decoding: the text is read as it is.
        fReader.addData(fText.mid(fFed, size));
        fFed += size;
        return true;
    }
    if (fFed >= fBytes.size())
        return false;
    // Bytes are cut at fixed 64K boundaries, whatever characters they split, and are given to the
    // parser as one continuing stream.
    const qsizetype size = std::min(SliceSize, fBytes.size() - fFed);
    fReader.addData(fBytes.mid(fFed, size));
    fFed += size;
    return true;
}

QXmlStreamReader::TokenType TXmlGuardedReader::ReadNext()
{
    // Errors stick: once raised, here or by the parser, no further token is read, so every
    // caller's loop ends on Invalid.
    if (fReader.hasError())
        return QXmlStreamReader::Invalid;
    QXmlStreamReader::TokenType token = fReader.readNext();
    // The end of a slice is not the end of the document.
    while (token == QXmlStreamReader::Invalid && fReader.error() == QXmlStreamReader::PrematureEndOfDocumentError
           && Feed())
        token = fReader.readNext();
    // If Feed had nothing left, the premature-end Invalid passes through the switch unchanged,
    // because the document itself is cut short.
    switch (token) {
    // The error is raised on the DOCTYPE token itself, before any element is read, and it makes
    // the reader fail for all later calls.
    case QXmlStreamReader::DTD:
        fReader.raiseError(QString::fromUtf8("A dokumentum dokumentumtípus-deklarációt (DOCTYPE) tartalmaz, ez nem megengedett."));
        return QXmlStreamReader::Invalid;
    case QXmlStreamReader::StartElement:
        // Depth is raised before the check, so with XmlMaxDepth at 64 the 65th nested level is the
        // first one refused; each EndElement lowers it again.
        if (++fDepth > XmlMaxDepth) {
            fReader.raiseError(QString::fromUtf8("Az elemek %1 szintnél mélyebben ágyazódnak egymásba.").arg(XmlMaxDepth));
            return QXmlStreamReader::Invalid;
        }
        break;
    case QXmlStreamReader::EndElement:
        --fDepth;
        break;
    default:
        break;
    }
    return token;
}

bool TXmlGuardedReader::NextChild()
{
    // Text, comments and processing instructions between children are passed over. A child
    // reported here must be read to its end (SkipCurrentElement or ReadElementText) before the
    // next call, or that child's end tag is taken as the parent's end and false comes back.
    for (;;) {
        switch (ReadNext()) {
        case QXmlStreamReader::StartElement:
            return true;
        case QXmlStreamReader::EndElement:
        case QXmlStreamReader::EndDocument:
        case QXmlStreamReader::Invalid:
            return false;
        default:
            break;
        }
    }
}

void TXmlGuardedReader::SkipCurrentElement() { ReadToElementEnd(false, true); }

QString TXmlGuardedReader::ReadElementText(bool includeChildren) { return ReadToElementEnd(true, includeChildren); }

QString TXmlGuardedReader::ReadToElementEnd(bool keepText, bool childrenAllowed)
{
    QString text;
    // open starts at 1 because the current token is expected to be a start tag. Each nested start
    // adds one and each end removes one, so the loop stops on the matching end tag. For
    // <a>x<b>y</b>z</a> read from <a> with children allowed, the text is "xyz".
    for (int open = 1; open > 0;) {
        switch (ReadNext()) {
        case QXmlStreamReader::Characters:
            if (keepText)
                text += fReader.text();
            break;
        case QXmlStreamReader::StartElement:
            // The error is raised on the reader, so HasError and ErrorText report it and later
            // reads stop.
            if (!childrenAllowed) {
                fReader.raiseError(QString::fromUtf8("Az elem szöveg helyett további elemet tartalmaz."));
                return QString();
            }
            ++open;
            break;
        case QXmlStreamReader::EndElement:
            --open;
            break;
        case QXmlStreamReader::EndDocument:
        // A truncated or failed document gives a null text; HasError tells a failure apart from an
        // element without text.
        case QXmlStreamReader::Invalid:
            return QString();
        default:
            break;
        }
    }
    return text;
}

void TXmlGuardedReader::ReadToEnd()
{
    // A reader already at the document's end returns at once instead of reading past it.
    if (fReader.tokenType() == QXmlStreamReader::EndDocument)
        return;
    for (;;) {
        const QXmlStreamReader::TokenType token = ReadNext();
        // Each remaining token still goes through ReadNext, so too-deep nesting or malformed
        // markup after the caller's last element still sets an error.
        if (token == QXmlStreamReader::EndDocument || token == QXmlStreamReader::Invalid)
            return;
    }
}

QString TXmlGuardedReader::ErrorText() const
{
    // Line and column are the reader's current position, which after a failure is where parsing
    // stopped.
    return QString::fromUtf8("%1 (%2. sor, %3. oszlop)")
        .arg(fReader.errorString())
        .arg(fReader.lineNumber())
        .arg(fReader.columnNumber());
}

QString TXmlGuardedReader::Attribute(QStringView qualifiedName) const
{
    // Only the current token's attributes are searched, in document order, and the first match by
    // written name wins; HasAttribute tells whether the name is present at all.
    for (const QXmlStreamAttribute &a : fReader.attributes())
        if (a.qualifiedName() == qualifiedName)
            return a.value().toString();
    return QString();
}

bool TXmlGuardedReader::HasAttribute(QStringView qualifiedName) const
{
    for (const QXmlStreamAttribute &a : fReader.attributes())
        if (a.qualifiedName() == qualifiedName)
            return true;
    return false;
}
