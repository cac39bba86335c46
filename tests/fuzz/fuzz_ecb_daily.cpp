// The ECB daily reference-rate file read into forint prices, with the wizard's
// number settings (a decimal point, as the file writes its rates).

#include "platform/rtl/rtlExceptions.h"
#include "platform/rtl/rtlFormat.h"
#include "platform/rtl/rtlStrings.h"
#include "rates/EKB.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    TFormatSettings settings = TFormatSettings::Hungarian();
    settings.DecimalSeparator = QLatin1Char('.');
    settings.ThousandSeparator = QLatin1Char(',');
    TFormatSettingsGuard guard(settings);

    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    TEKBCurrencyRecordList records;
    QString joined;
    try {
        ReadECBDailyRates(SplitListText(text), records, joined);
    } catch (const Exception &) {
        // A refused document is the reader's answer to bad input.
    }
    return 0;
}
