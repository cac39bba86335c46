#include "rates/XMLTools.h"

#include "platform/rtl/rtlFormat.h"

namespace {

bool ValueText(const TVariant &value, QString &text)
{
    if (value.IsEmptyOrNull())
        return false;
    text = value.AsString();
    return true;
}

} // namespace

QDomDocument LoadXmlDocument(const QString &text)
{
    QDomDocument document;
    QString message;
    int line = 0;
    int column = 0;
    if (!document.setContent(text, false, &message, &line, &column))
        throw EDOMParseError(QStringLiteral("XML parse error: %1 (line %2, column %3)").arg(message).arg(line).arg(column));
    return document;
}

TVariant XmlAttributeValue(const QDomNode &node, const QString &name)
{
    const QDomElement element = node.toElement();
    if (element.isNull() || !element.hasAttribute(name))
        return TVariant::Null();
    return TVariant::FromString(element.attribute(name));
}

TVariant XmlNodeValue(const QDomNode &node)
{
    if (node.isAttr() || node.isText() || node.isCDATASection())
        return TVariant::FromString(node.nodeValue());
    const QDomNodeList children = node.childNodes();
    if (children.isEmpty())
        return TVariant::Null();
    QString text;
    for (int i = 0; i < children.size(); ++i) {
        const QDomNode child = children.at(i);
        if (!child.isText() && !child.isCDATASection())
            return TVariant::Null();
        text += child.nodeValue();
    }
    return TVariant::FromString(text);
}

TDateTime XmlValueToDate(const TVariant &value, const QString &format)
{
    QString text;
    if (!ValueText(value, text))
        return 0;
    TFormatSettings settings = FormatSettings;
    settings.ShortDateFormat = format;
    settings.DateSeparator = QLatin1Char('-');
    TDateTime result = 0;
    return TryStrToDate(text, result, settings) ? result : 0;
}

int XmlValueToInteger(const TVariant &value)
{
    QString text;
    int result = 0;
    if (!ValueText(value, text) || !TryStrToInt(text, result))
        return 0;
    return result;
}

double XmlValueToFloatSep(const TVariant &value, QChar thousandSeparator, QChar decimalSeparator)
{
    QString text;
    if (!ValueText(value, text))
        return 0;
    TFormatSettings settings = FormatSettings;
    settings.ThousandSeparator = thousandSeparator;
    settings.DecimalSeparator = decimalSeparator;
    double result = 0;
    return TryStrToFloat(text, result, settings) ? result : 0;
}

double XmlValueToFloat(const TVariant &value)
{
    QString text;
    double result = 0;
    if (!ValueText(value, text) || !TryStrToFloat(text, result, FormatSettings))
        return 0;
    return result;
}
