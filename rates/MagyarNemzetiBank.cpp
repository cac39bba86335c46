/*
 * Pulls the error message out of the central bank's rate page by string search and supplies its
 * sample properties.
 */
#include "rates/MagyarNemzetiBank.h"

#include "platform/rtl/rtlStrings.h"

void GetMNBPageError(const QStringList &lines, QString &text)
{
    // Emptied first so a call without lines leaves no stale message.
    text.clear();
    if (!lines.isEmpty())
        GetMNBPageErrorInText(JoinListText(lines), text);
}

void GetMNBPageErrorInText(const QString &page, QString &text)
{
    text.clear();
    const qsizetype marker = page.indexOf(QStringLiteral("MNBRatesTable_Error_Main"));
    if (marker < 0)
        return;
    QString rest = page.mid(marker);
    const qsizetype span = UpperCaseAscii(rest).indexOf(QStringLiteral("<SPAN"));
    if (span < 0)
        return;
    rest = rest.mid(span);
    const qsizetype close = UpperCaseAscii(rest).indexOf(QStringLiteral("</SPAN>"));
    // Seven is the length of "</SPAN>", so the closing tag stays and the next "<" ends the
    // message; for <span class="e">No data</span> the text after the first ">" gives "No data".
    if (close >= 0)
        rest.truncate(close + 7);
    rest = rest.mid(rest.indexOf(QLatin1Char('>')) + 1);
    const qsizetype next = rest.indexOf(QLatin1Char('<'));
    text = next >= 0 ? rest.left(next) : rest;
}

void FillMNBSampleProperties(TCurrencySamplePropertyList &list)
{
    AddSampleProperty(list, QStringLiteral("{CurrencyCode}"), cftString, 0, QChar(), 3, 10);
    AddSampleProperty(list, QStringLiteral("{CurrencyName}"), cftString, 0, QChar(), 1, 40);
    AddSampleProperty(list, QStringLiteral("{CurrencyPriceQty}"), cftInteger, 0, QChar(), 1, 4);
    AddSampleProperty(list, QStringLiteral("{CurrencyPrice}"), cftDouble, 2, QLatin1Char(','), 1, 6);
}
