#include "rates/XMLTools.h"

#include "platform/net/netXmlGuard.h"
#include "platform/rtl/rtlFormat.h"
#include "platform/rtl/rtlStrings.h"

#include <QStringDecoder>

#include <cmath>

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
    // The tree is built only for a document that passes the guards: the DOM parser
    // itself would expand entities and build (and tear down) any depth recursively.
    TXmlGuardedReader guard(text, false);
    guard.ReadToEnd();
    if (guard.HasError())
        throw EDOMParseError(QStringLiteral("XML parse error: %1").arg(guard.ErrorText()));
    QDomDocument document;
    QString message;
    int line = 0;
    int column = 0;
    if (!document.setContent(text, false, &message, &line, &column))
        throw EDOMParseError(QStringLiteral("XML parse error: %1 (line %2, column %3)").arg(message).arg(line).arg(column));
    return document;
}

void CheckXmlTextSize(qsizetype size, qsizetype limit)
{
    if (size > limit)
        throw EDOMParseError(QStringLiteral("XML parse error: the document has %1 characters, more than the %2 accepted")
                                 .arg(size)
                                 .arg(limit));
}

EDOMParseError XmlOutOfMemoryError()
{
    return EDOMParseError(QStringLiteral("XML parse error: out of memory"));
}

QStringList Utf8AnswerLines(const QByteArray &bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(bytes.startsWith("\xEF\xBB\xBF") ? bytes.sliced(3) : bytes);
    if (utf8.hasError())
        throw EDOMParseError(QStringLiteral("XML parse error: the document is not valid UTF-8"));
    return SplitListText(text);
}

double XmlRateValue(const QString &code, const QString &text, const TFormatSettings &notation)
{
    double value = 0;
    if (!TryStrToFloat(text, value, notation))
        throw EConvertError(QStringLiteral("Rate of %1: '%2' is not a valid floating point value").arg(code, text));
    if (!(value > 0))
        throw EConvertError(QStringLiteral("Rate of %1: '%2' is not above 0").arg(code, text));
    return value;
}

double CheckedRate(const QString &code, double value)
{
    if (!std::isfinite(value) || !(value > 0))
        throw EConvertError(QStringLiteral("Rate of %1: the computed rate %2 is out of range")
                                .arg(code, QString::number(value)));
    return value;
}

TDateTime XmlDayValue(const QString &text)
{
    // Exactly four-digit year, two-digit month and day.
    bool digits = text.size() == 10 && text[4] == QLatin1Char('-') && text[7] == QLatin1Char('-');
    for (qsizetype i = 0; digits && i < text.size(); ++i)
        digits = i == 4 || i == 7 || (text[i] >= QLatin1Char('0') && text[i] <= QLatin1Char('9'));
    const QDate date = digits ? QDate::fromString(text, QStringLiteral("yyyy-MM-dd")) : QDate();
    if (!date.isValid())
        throw EConvertError(QStringLiteral("'%1' is not a valid date").arg(text));
    return QDateToDateTime(date);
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
