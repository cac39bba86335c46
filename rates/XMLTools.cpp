/*
 * Loads XML and converts values for rate documents. Text is decoded strictly from UTF-8, checked
 * by a guard and then parsed into a DOM, and values read from nodes or attributes come back as
 * variants. The checking functions (XmlRateValue, CheckedRate, CheckedCurrencyCode, XmlDayValue)
 * raise EConvertError with a message naming the value. The XmlValueTo functions instead give 0 for
 * a null, empty or unparsable value.
 */
#include "rates/XMLTools.h"

#include "platform/net/netXmlGuard.h"
#include "platform/rtl/rtlFormat.h"
#include "platform/rtl/rtlResStrings.h"
#include "platform/rtl/rtlStrings.h"

#include <cmath>

namespace {

// Empty and null variants count as absent, so every XmlValueTo function returns 0 for them without
// trying a conversion.
bool ValueText(const TVariant &value, QString &text)
{
    if (value.IsEmptyOrNull())
        return false;
    text = value.AsString();
    return true;
}

} // namespace

QString XmlParseErrorText(const QString &detail)
{
    return QString::fromUtf8("Hibás XML-dokumentum: %1").arg(detail);
}

QDomDocument LoadXmlDocument(const QString &text)
{
    // The tree is built only for a document that passes the guards: the DOM parser
    // itself would expand entities and build (and tear down) any depth recursively.
    TXmlGuardedReader guard(text, false);
    // ReadToEnd must finish before HasError is asked, since a guard error can lie anywhere in the
    // text.
    guard.ReadToEnd();
    if (guard.HasError())
        throw EDOMParseError(XmlParseErrorText(guard.ErrorText()));
    QDomDocument document;
    QString message;
    int line = 0;
    int column = 0;
    // Namespace processing is off. On failure, the parser's message, line and column go into the
    // EDOMParseError.
    if (!document.setContent(text, false, &message, &line, &column))
        throw EDOMParseError(
            XmlParseErrorText(QString::fromUtf8("%1 (%2. sor, %3. oszlop)").arg(message).arg(line).arg(column)));
    return document;
}

void CheckXmlTextSize(qsizetype size, qsizetype limit)
{
    // Only a size above the limit fails; a document of exactly `limit` characters passes.
    if (size > limit)
        throw EDOMParseError(QString::fromUtf8("A letöltött dokumentum %1 karakter hosszú, több az elfogadott %2 "
                                               "karakternél.")
                                 .arg(size)
                                 .arg(limit));
}

EDOMParseError XmlOutOfMemoryError()
{
    return EDOMParseError(QString::fromUtf8("Nincs elég memória a letöltött dokumentum feldolgozásához."));
}

QString Utf8AnswerText(const QByteArray &bytes)
{
    // Only the three byte-order-mark bytes at the very start are dropped. Validation comes before
    // decoding because QString::fromUtf8 would replace bad bytes instead of failing.
    const QByteArrayView text = bytes.startsWith("\xEF\xBB\xBF") ? QByteArrayView(bytes).sliced(3) : QByteArrayView(bytes);
    if (!text.isValidUtf8())
        throw EConvertError(QString::fromUtf8("A letöltött állomány nem érvényes UTF-8 kódolású szöveg."));
    return QString::fromUtf8(text);
}

QStringList Utf8AnswerLines(const QByteArray &bytes)
{
    return SplitListText(Utf8AnswerText(bytes));
}

double XmlRateValue(const QString &code, const QString &text, const TFormatSettings &notation)
{
    double value = 0;
    // The platform's conversion message after the currency.
    if (!TryStrToFloat(text, value, notation))
        throw EConvertError(QString::fromUtf8("A(z) %1 árfolyama: '%2' is not a valid floating point value").arg(code, text));
    // The test is written as !(value > 0) so that NaN, 0 and negative values are all refused.
    if (!(value > 0))
        throw EConvertError(QString::fromUtf8("A(z) %1 árfolyama ('%2') nem nagyobb nullánál.").arg(code, text));
    return value;
}

double CheckedRate(const QString &code, double value)
{
    // This catches an infinity or NaN that a division by a zero figure produces, as well as 0 and
    // negative values.
    if (!std::isfinite(value) || !(value > 0))
        throw EConvertError(QString::fromUtf8("A(z) %1 számított árfolyama (%2) nem érvényes érték.")
                                .arg(code, QString::number(value)));
    return value;
}

const QString &CheckedCurrencyCode(const QString &code)
{
    // Only ASCII capitals count, so "usd", "US" and "EURO" all fail. The same reference is
    // returned, so a call can wrap a code inline.
    bool valid = code.size() == 3;
    for (qsizetype i = 0; valid && i < code.size(); ++i)
        valid = code[i] >= QLatin1Char('A') && code[i] <= QLatin1Char('Z');
    if (!valid)
        throw EConvertError(QString::fromUtf8("'%1' nem érvényes devizakód (három nagybetű kell).").arg(code));
    return code;
}

TDateTime XmlDayValue(const QString &text)
{
    // Exactly four-digit year, two-digit month and day.
    bool digits = text.size() == 10 && text[4] == QLatin1Char('-') && text[7] == QLatin1Char('-');
    for (qsizetype i = 0; digits && i < text.size(); ++i)
        digits = i == 4 || i == 7 || (text[i] >= QLatin1Char('0') && text[i] <= QLatin1Char('9'));
    const QDate date = digits ? QDate::fromString(text, QStringLiteral("yyyy-MM-dd")) : QDate();
    // The zero date means "no date": a rate is never dated on it.
    if (!date.isValid() || QDateToDateTime(date) == 0)
        throw EConvertError(ResStringFmt(rsInvalidDate, {text}));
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
    // Text and CDATA children are joined, so text "a" followed by CDATA "b" gives "ab"; any
    // element or comment child makes the whole value null.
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
    // The caller's format replaces the short date format in a copy, and the separator is fixed to
    // '-' whatever the format shows.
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
    // Each call works on its own copy of the process-wide settings, so the global separators stay
    // untouched.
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
