#pragma once
// The credential cipher: AES with the chaining modes of the stored credential
// form, and the routines that turn a credential into its stored Base64 text
// and back. The stored form is shared with the business system's other
// programs and must stay bit for bit as it is:
// - whole 16-byte blocks are CBC under a zero vector;
// - a trailing partial block is not enciphered at all, only XORed with the
//   fixed image of the AES lookup tables (so short values are merely masked).

#include <QByteArray>
#include <QString>

#include <array>
#include <cstdint>
#include <memory>

enum TChainingMode { cmCBC, cmCFB8bit, cmCFBblock, cmOFB, cmCTR, cmECB, cmCbCMormot };
enum TPaddingMode { pmZeroPadding, pmANSIX923, pmISO10126, pmISO7816, pmPKCS7, pmRandomPadding };

// The AES lookup tables, built once: S-box, inverse S-box and the 8,192-byte
// image of Td0..Td3, Te0..Te3 as little-endian 32-bit words.
struct TAesTables
{
    std::array<uint8_t, 256> sbox;
    std::array<uint8_t, 256> invSbox;
    std::array<uint8_t, 8192> image;
};
const TAesTables &BuildAesTables();

// A 128-bit block cipher (AES, key of 128, 192 or 256 bits) with a chaining
// value, and the chaining modes over it.
class TAesBlockCipher
{
public:
    TAesBlockCipher();
    ~TAesBlockCipher();
    TAesBlockCipher(const TAesBlockCipher &) = delete;
    TAesBlockCipher &operator=(const TAesBlockCipher &) = delete;

    // key: at least keySizeBits / 8 bytes; iv: 16 bytes (a shorter one is
    // filled with zeros).
    void Init(const QByteArray &key, int keySizeBits, const QByteArray &iv);
    // The chaining value back to the initialisation vector.
    void Reset();

    void EncryptECB(const uint8_t *in, uint8_t *out);
    void DecryptECB(const uint8_t *in, uint8_t *out);

    // Every mode works in place or between two buffers of `size` bytes.
    void EncryptCBC(const uint8_t *in, uint8_t *out, qsizetype size);
    void DecryptCBC(const uint8_t *in, uint8_t *out, qsizetype size);
    void EncryptCFB8bit(const uint8_t *in, uint8_t *out, qsizetype size);
    void DecryptCFB8bit(const uint8_t *in, uint8_t *out, qsizetype size);
    void EncryptCFBblock(const uint8_t *in, uint8_t *out, qsizetype size);
    void DecryptCFBblock(const uint8_t *in, uint8_t *out, qsizetype size);
    void EncryptOFB(const uint8_t *in, uint8_t *out, qsizetype size);
    void DecryptOFB(const uint8_t *in, uint8_t *out, qsizetype size);
    void EncryptCTR(const uint8_t *in, uint8_t *out, qsizetype size);
    void DecryptCTR(const uint8_t *in, uint8_t *out, qsizetype size);
    // Whole blocks CBC; a partial tail is XORed with the table image.
    void EncryptCBCMormot(const uint8_t *in, uint8_t *out, qsizetype size);
    void DecryptCBCMormot(const uint8_t *in, uint8_t *out, qsizetype size);
    // Whole blocks each on their own; the chaining value follows the blocks.
    void EncryptECBblock(const uint8_t *in, uint8_t *out, qsizetype size);
    void DecryptECBblock(const uint8_t *in, uint8_t *out, qsizetype size);

private:
    void CheckInitialized() const;
    struct TPrivate;
    std::unique_ptr<TPrivate> d;
};

class TAES
{
public:
    static QByteArray Encrypt(const QByteArray &Data, const QByteArray &Key, int KeySize,
                              const QByteArray &InitVector, TChainingMode ChainingMode,
                              TPaddingMode PaddingMode);
    static QByteArray Decrypt(const QByteArray &Crypt, const QByteArray &Key, int KeySize,
                              const QByteArray &InitVector, TChainingMode ChainingMode,
                              TPaddingMode PaddingMode);
    // A random 16-byte vector in front of the data, all enciphered with cmCBC under it.
    static QByteArray EncryptCBC(const QByteArray &AData, const QByteArray &AKey, int AKeySize,
                                 TPaddingMode APaddingMode);
    static QByteArray DecryptCBC(const QByteArray &ACrypt, const QByteArray &AKey, int AKeySize,
                                 TPaddingMode APaddingMode);
    // Pads to whole 16-byte blocks as the padding mode says.
    static QByteArray PadData(const QByteArray &Data, TPaddingMode PaddingMode);
};

// The 256-byte key block: the key text's bytes, the rest filled with its length.
// A key text longer than 256 bytes raises.
QByteArray MakeKeyBlock256(const QByteArray &keyText);

// 8-bit texts in and out; the cipher text is Base64 in lines of at most 76
// characters separated by CR LF.
QByteArray AesEncryptToBase64(const QByteArray &plainText, const QByteArray &keyText);
QByteArray AesDecryptFromBase64(const QByteArray &cipherText, const QByteArray &keyText);

// The settings key text, made from the key constant when asked; never stored.
QString GetSettingsCryptKey();
// Salted key derivation, then the Base64 routines above. The credential is
// enciphered from its code page 1250 bytes and deciphered back to them.
QString EncryptWithSaltedKey(const QString &keyText, const QString &plainText);
QString DecryptWithSaltedKey(const QString &keyText, const QString &cipherText);
