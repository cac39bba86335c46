#include "platform/net/netXmlGuard.h"

TXmlGuardedReader::TXmlGuardedReader(const QByteArray &bytes, bool namespaceProcessing) : fReader(bytes)
{
    fReader.setNamespaceProcessing(namespaceProcessing);
}

TXmlGuardedReader::TXmlGuardedReader(const QString &text, bool namespaceProcessing) : fReader(text)
{
    fReader.setNamespaceProcessing(namespaceProcessing);
}

QXmlStreamReader::TokenType TXmlGuardedReader::ReadNext()
{
    if (fReader.hasError())
        return QXmlStreamReader::Invalid;
    const QXmlStreamReader::TokenType token = fReader.readNext();
    switch (token) {
    case QXmlStreamReader::DTD:
        fReader.raiseError(QStringLiteral("A document type declaration is not accepted."));
        return QXmlStreamReader::Invalid;
    case QXmlStreamReader::StartElement:
        if (++fDepth > XmlMaxDepth) {
            fReader.raiseError(QStringLiteral("Elements are nested deeper than %1 levels.").arg(XmlMaxDepth));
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
    for (int open = 1; open > 0;) {
        switch (ReadNext()) {
        case QXmlStreamReader::Characters:
            if (keepText)
                text += fReader.text();
            break;
        case QXmlStreamReader::StartElement:
            if (!childrenAllowed) {
                fReader.raiseError(QStringLiteral("Expected character data."));
                return QString();
            }
            ++open;
            break;
        case QXmlStreamReader::EndElement:
            --open;
            break;
        case QXmlStreamReader::EndDocument:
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
    if (fReader.tokenType() == QXmlStreamReader::EndDocument)
        return;
    for (;;) {
        const QXmlStreamReader::TokenType token = ReadNext();
        if (token == QXmlStreamReader::EndDocument || token == QXmlStreamReader::Invalid)
            return;
    }
}

QString TXmlGuardedReader::ErrorText() const
{
    return QStringLiteral("%1 (line %2, column %3)")
        .arg(fReader.errorString())
        .arg(fReader.lineNumber())
        .arg(fReader.columnNumber());
}

QString TXmlGuardedReader::Attribute(QStringView qualifiedName) const
{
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
