// The ECB data service's SDMX-ML generic answer (the rate history) read into
// forint prices and rate objects.

#include "platform/rtl/rtlExceptions.h"
#include "platform/rtl/rtlStrings.h"
#include "rates/EKB.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    TEKBCurrencyHistoryRecordList records;
    try {
        ReadECBHistoryRates(SplitListText(text), records);
        std::unique_ptr<TCurrencyObjectList> list;
        ECBHistoryToCurrencyObjects(records, list);
    } catch (const Exception &) {
        // A refused document is the reader's answer to bad input.
    }
    return 0;
}
