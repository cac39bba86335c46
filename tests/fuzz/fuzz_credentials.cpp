// The credential decipher: a stored credential text (Base64 of the cipher) read
// back with a key text. The input is <key text>"\n"<cipher text>. A credential
// enciphered by the program must decipher to exactly what was enciphered.

#include "foundation/AesDcpCryptWrapper.h"
#include "platform/rtl/rtlCodePage1250.h"
#include "platform/rtl/rtlExceptions.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));
    const qsizetype cut = input.indexOf('\n');
    const QByteArray keyText = cut < 0 ? QByteArray() : input.left(cut);
    const QByteArray cipherText = cut < 0 ? input : input.mid(cut + 1);
    try {
        const QByteArray plain = AesDecryptFromBase64(cipherText, keyText);
        if (AesDecryptFromBase64(AesEncryptToBase64(plain, keyText), keyText) != plain)
            std::abort();

        const QString key = Cp1250ToString(keyText);
        const QString credential = DecryptWithSaltedKey(key, QString::fromLatin1(cipherText));
        const QString stored = EncryptWithSaltedKey(key, credential);
        if (DecryptWithSaltedKey(key, stored) != credential)
            std::abort();
    } catch (const Exception &) {
        // A key text or cipher text that cannot be used is refused.
    }
    return 0;
}
