/*
 * Maps source numbers to a fixed table of sources, and list items to source numbers, and installs
 * the wizard's format settings process-wide. SourceAt holds the table in a function-local static
 * built on first use, and ZorvantSource range-checks the number before indexing it.
 * ZorvantFormatSettings copies a base and overrides separators, formats and names.
 * InitZorvantFormatSettings applies that to FormatSettings once, guarded by gFormatInstalled,
 * which DoneZorvantFormatSettings clears so a later Init applies it again.
 */
#include "wizard/ZorvantSources.h"

#include "platform/rtl/rtlExceptions.h"

namespace {
const TZorvantSource &SourceAt(int number)
{
    // Entries are in number order, so each index equals the entry's Number; only 0, 1 and 8 have a
    // list text.
    static const TZorvantSource sources[ZorvantSourceCount] = {
        {0, QStringLiteral("Magyar Nemzeti Bank (MNB)"), QStringLiteral("MNB"), QStringLiteral("Magyar Nemzeti Bank"),
         QStringLiteral("Magyar Nemzeti Bank")},
        {1, QStringLiteral("OTP Bank (OTP)"), QStringLiteral("OTP"), QStringLiteral("OTP Bank"),
         QStringLiteral("Országos TakarékPénztár")},
        {2, QString(), QStringLiteral("BB"), QStringLiteral("Budapest Bank"), QStringLiteral("Budapest Bank")},
        {3, QString(), QStringLiteral("CITI"), QStringLiteral("Citi Bank"), QStringLiteral("Citi Bank")},
        {4, QString(), QStringLiteral("KHB"), QStringLiteral("Kereskedelmi és Hitel Bank"),
         QStringLiteral("Kereskedelmi és HitelBank")},
        {5, QString(), QStringLiteral("MKB"), QStringLiteral("Magyar Külkereskedelmi Bank"),
         QStringLiteral("Magyar Külkereskedelmi Bank")},
        {6, QString(), QStringLiteral("CIB"), QStringLiteral("CIB Bank"), QStringLiteral("CIB Bank")},
        {7, QString(), QStringLiteral("SOPBA"), QStringLiteral("Sopron Bank"), QStringLiteral("Sopron Bank")},
        {8, QStringLiteral("Európai Központi Bank (EKB)"), QStringLiteral("EKB"),
         QStringLiteral("Európai Központi Bank"), QStringLiteral("Európai Központi Bank")},
    };
    // No bounds check here; ZorvantSource checks before calling.
    return sources[number];
}

bool gFormatInstalled = false;
} // namespace

const TZorvantSource &ZorvantSource(int number)
{
    if (number < 0 || number >= ZorvantSourceCount)
        throw EListError(QStringLiteral("List index out of bounds (%1)").arg(number));
    return SourceAt(number);
}

int ZorvantSourceOfListItem(int item)
{
    // Item 2 maps to source 8, not 2; item 3 or -1 gives -1.
    static const int sources[ZorvantSourceListItemCount] = {0, 1, 8};
    if (item < 0 || item >= ZorvantSourceListItemCount)
        return -1;
    return sources[item];
}

TFormatSettings ZorvantFormatSettings(const TFormatSettings &base)
{
    // Fields not set below keep the base's values.
    TFormatSettings s = base;
    s.CurrencyString = QStringLiteral("Ft");
    s.CurrencyFormat = 0;
    s.NegCurrFormat = 1;
    s.ThousandSeparator = QLatin1Char(',');
    s.DecimalSeparator = QLatin1Char('.');
    s.DateSeparator = QLatin1Char('.');
    s.ShortDateFormat = QStringLiteral("yyyy.MM.dd");
    s.LongDateFormat = QStringLiteral("yyyy MMMM dd, dddd");
    s.TimeSeparator = QLatin1Char(':');
    s.TimeAMString = QStringLiteral("de");
    s.TimePMString = QStringLiteral("du");
    s.ShortTimeFormat = QStringLiteral("hh:mm");
    s.LongTimeFormat = QStringLiteral("hh:mm:ss");
    // The month names are those of a Hungarian desktop; the day names are the wizard's own.
    const TFormatSettings hungarian = TFormatSettings::Hungarian();
    s.ShortMonthNames = hungarian.ShortMonthNames;
    s.LongMonthNames = hungarian.LongMonthNames;
    // Both day lists start with Sunday, as the long names show.
    s.ShortDayNames = {QStringLiteral("Vas"), QStringLiteral("Hét"), QStringLiteral("Kedd"), QStringLiteral("Szer"),
                       QStringLiteral("Csüt"), QStringLiteral("Pén"), QStringLiteral("Szom")};
    s.LongDayNames = {QStringLiteral("Vasárnap"), QStringLiteral("Hétfô"), QStringLiteral("Kedd"),
                      QStringLiteral("Szerda"), QStringLiteral("Csütörtök"), QStringLiteral("Péntek"),
                      QStringLiteral("Szombat")};
    return s;
}

void InitZorvantFormatSettings()
{
    // Later calls leave FormatSettings as the first call set it, even if it has changed since.
    if (gFormatInstalled)
        return;
    FormatSettings = ZorvantFormatSettings(FormatSettings);
    gFormatInstalled = true;
}

void DoneZorvantFormatSettings()
{
    // Only the flag is reset; FormatSettings keeps the wizard's values until the next Init lays
    // them over whatever is current then.
    gFormatInstalled = false;
}
