// The SOAP envelope of an answer: its result text, fault or refusal.
// The first byte picks the HTTP status (even: 200, odd: 500), the rest is the body.

#include "platform/net/netSoap.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    TWebResponse response;
    response.StatusCode = data[0] % 2 == 0 ? 200 : 500;
    response.ReasonPhrase = response.StatusCode == 200 ? "OK" : "Internal Server Error";
    response.Body = QByteArray(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    try {
        const QString result = ReadSoapResponse(response);
        (void)result;
    } catch (const ESoapFault &fault) {
        (void)fault.DetailText();
    } catch (const Exception &) {
        // Not an envelope, or another status: refused.
    }
    return 0;
}
