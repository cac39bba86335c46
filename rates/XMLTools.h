#pragma once
// XML documents and the conversion of node and attribute values to dates and
// numbers. A value as the document delivers it is a variant: null when the
// attribute or the text is absent; a null value converts to 0.

#include "platform/rtl/rtlDateTime.h"
#include "platform/rtl/rtlFormat.h"
#include "platform/rtl/rtlExceptions.h"
#include "platform/rtl/rtlVariant.h"

#include <QChar>
#include <QDomDocument>
#include <QString>
#include <QStringList>

// A text that is not well-formed XML.
class EDOMParseError : public Exception
{
public:
    using Exception::Exception;
    QString ClassName() const override { return QStringLiteral("EDOMParseError"); }
};

// The message of a document that does not parse: "Hibás XML-dokumentum: " and the detail.
QString XmlParseErrorText(const QString &detail);

// Parses without namespace processing (names keep their prefixes); raises EDOMParseError,
// also for a document type declaration or elements nested deeper than XmlMaxDepth.
QDomDocument LoadXmlDocument(const QString &text);

// Raises EDOMParseError when a document of `size` characters is larger than `limit`.
void CheckXmlTextSize(qsizetype size, qsizetype limit);
// The EDOMParseError that stands for running out of memory while reading a document.
EDOMParseError XmlOutOfMemoryError();

// A downloaded document decoded strictly as UTF-8 (a byte-order mark is skipped);
// bytes that are not UTF-8 raise EConvertError.
QString Utf8AnswerText(const QByteArray &bytes);
// The same text as lines.
QStringList Utf8AnswerLines(const QByteArray &bytes);

// The rate text of a currency in the document's own notation: raises EConvertError
// naming the currency and the text unless it is a number above 0.
double XmlRateValue(const QString &code, const QString &text, const TFormatSettings &notation);
// A rate computed from the document's figures: raises EConvertError unless finite and above 0.
double CheckedRate(const QString &code, double value);
// A currency code of three capital letters; raises EConvertError otherwise.
const QString &CheckedCurrencyCode(const QString &code);
// A "yyyy-mm-dd" day: raises EConvertError when absent, not a valid date or the
// zero date (1899-12-30, which stands for no date).
TDateTime XmlDayValue(const QString &text);

// The attribute's text; null when the node is no element or has no such attribute.
TVariant XmlAttributeValue(const QDomNode &node, const QString &name);
// The text of an element that holds only text; null when it holds nothing or elements.
TVariant XmlNodeValue(const QDomNode &node);

// The text read as a date in `format` with the date separator "-"; 0 when it does not parse.
TDateTime XmlValueToDate(const TVariant &value, const QString &format);
// The text read as an integer; 0 when it does not parse.
int XmlValueToInteger(const TVariant &value);
// The text read as a number with these separators (QChar() or '\0': no thousand
// separator); 0 when it does not parse.
double XmlValueToFloatSep(const TVariant &value, QChar thousandSeparator, QChar decimalSeparator);
// The text read as a number with the process-wide separators; 0 when it does not parse.
double XmlValueToFloat(const TVariant &value);
