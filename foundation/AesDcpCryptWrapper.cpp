/*
 * Provides AES encryption for stored settings. A block-cipher class drives OpenSSL single-block
 * ECB contexts and builds CBC, CFB, OFB, CTR and ECB on top of them, plus a CBC variant whose
 * partial tail is XORed with a generated table image. TAES static helpers pad the data, run a mode
 * in place and strip the padding. The chaining value cv is the state every mode reads and
 * advances: Init stores the vector, and Reset copies it into cv, so each separate message needs
 * Init or Reset. Credentials go through EncryptWithSaltedKey, then AesEncryptToBase64, then the
 * CBC variant with a zero vector, and finally Base64 lines; decryption runs the same path
 * backwards.
 */
#include "foundation/AesDcpCryptWrapper.h"

#include "foundation/qzSecretSettings.h"
#include "platform/rtl/rtlCodePage1250.h"
#include "platform/rtl/rtlExceptions.h"
#include "platform/rtl/rtlProgram.h"
#include "platform/rtl/rtlStrings.h"

#include <QCryptographicHash>
#include <QUuid>

#include <openssl/evp.h>

#include <cstring>

// ---- lookup tables ---------------------------------------------------------

namespace {

uint8_t XTime(uint8_t a)
{
    // Multiplies by x in GF(2^8) by shifting left and reducing with 0x1B when the top bit was set.
    // For example, 0x80 gives 0x1B and 0x57 gives 0xAE.
    return uint8_t((a << 1) ^ ((a & 0x80) ? 0x1B : 0x00));
}

// Multiplication in GF(2^8) modulo x^8 + x^4 + x^3 + x + 1.
uint8_t GfMul(uint8_t a, uint8_t b)
{
    // Shift and add: for each set bit of b, a times the matching power of x is XORed in. For
    // example, GfMul(0x57, 0x83) gives 0xC1.
    uint8_t result = 0;
    while (b) {
        if (b & 1)
            result ^= a;
        a = XTime(a);
        b >>= 1;
    }
    return result;
}

uint32_t RotL(uint32_t w, int n)
{
    // Only called with 8, 16 or 24, so the right shift never reaches 32.
    return (w << n) | (w >> (32 - n));
}

TAesTables MakeTables()
{
    TAesTables t{};
    // S-box: multiplicative inverse followed by the affine map.
    for (int i = 0; i < 256; ++i) {
        uint8_t inv = 0;
        // The inverse is found by trying all 255 nonzero values, and 0 keeps the inverse 0.
        if (i != 0)
            for (int j = 1; j < 256; ++j)
                if (GfMul(uint8_t(i), uint8_t(j)) == 1) {
                    inv = uint8_t(j);
                    break;
                }
        uint8_t s = inv;
        // This is the affine map: XOR of the inverse with its rotations by 1 to 4, then 0x63. For
        // example, i=0 gives 0x63, and i=1 gives 0x1F ^ 0x63 = 0x7C.
        for (int r = 1; r <= 4; ++r)
            s ^= uint8_t((inv << r) | (inv >> (8 - r)));
        t.sbox[i] = uint8_t(s ^ 0x63);
    }
    for (int i = 0; i < 256; ++i)
        t.invSbox[t.sbox[i]] = uint8_t(i);

    auto put = [&](int table, int index, uint32_t word) {
        // Table t starts at byte t*1024, and entry i takes 4 bytes there, lowest byte first.
        uint8_t *p = t.image.data() + table * 1024 + index * 4;
        for (int b = 0; b < 4; ++b)
            p[b] = uint8_t(word >> (8 * b));
    };
    for (int i = 0; i < 256; ++i) {
        const uint8_t s = t.sbox[i];
        // The encryption word holds bytes 2s, s, s, 3s. The decryption word below uses the
        // coefficients 0E, 09, 0D, 0B on the inverse S-box value.
        const uint32_t te = uint32_t(GfMul(s, 2)) | uint32_t(s) << 8 | uint32_t(s) << 16
                            | uint32_t(GfMul(s, 3)) << 24;
        const uint8_t m = t.invSbox[i];
        const uint32_t td = uint32_t(GfMul(m, 0x0E)) | uint32_t(GfMul(m, 0x09)) << 8
                            | uint32_t(GfMul(m, 0x0D)) << 16 | uint32_t(GfMul(m, 0x0B)) << 24;
        // Tables 0 to 3 hold the decryption word rotated by 0, 8, 16 and 24 bits, and tables 4 to
        // 7 the encryption word likewise.
        put(0, i, td);
        put(1, i, RotL(td, 8));
        put(2, i, RotL(td, 16));
        put(3, i, RotL(td, 24));
        put(4, i, te);
        put(5, i, RotL(te, 8));
        put(6, i, RotL(te, 16));
        put(7, i, RotL(te, 24));
    }
    return t;
}

constexpr int BlockSize = 16;
using TBlock = std::array<uint8_t, BlockSize>;

void XorBlock(TBlock &a, const uint8_t *b)
{
    for (int i = 0; i < BlockSize; ++i)
        a[i] ^= b[i];
}

} // namespace

const TAesTables &BuildAesTables()
{
    // The function-local static is built once, on first use, so the brute-force inverse search
    // runs only once per process.
    static const TAesTables tables = MakeTables();
    return tables;
}

// ---- block cipher ----------------------------------------------------------

struct TAesBlockCipher::TPrivate
{
    EVP_CIPHER_CTX *enc = nullptr;
    EVP_CIPHER_CTX *dec = nullptr;
    // iv is the vector from Init, and cv is the chaining value that every mode reads and updates.
    TBlock iv{};
    TBlock cv{};

    ~TPrivate()
    {
        // OpenSSL's free ignores null, so an object that was never initialised destructs without
        // error.
        EVP_CIPHER_CTX_free(enc);
        EVP_CIPHER_CTX_free(dec);
    }
};

// The contexts start null, so every mode throws through CheckInitialized until Init succeeds.
TAesBlockCipher::TAesBlockCipher() : d(std::make_unique<TPrivate>()) {}

TAesBlockCipher::~TAesBlockCipher() = default;

void TAesBlockCipher::Init(const QByteArray &key, int keySizeBits, const QByteArray &iv)
{
    const EVP_CIPHER *cipher = nullptr;
    switch (keySizeBits) {
    case 128: cipher = EVP_aes_128_ecb(); break;
    case 192: cipher = EVP_aes_192_ecb(); break;
    case 256: cipher = EVP_aes_256_ecb(); break;
    default: throw Exception(QStringLiteral("Invalid key size"));
    }
    // A longer key is accepted, and the cipher then uses only its first keySizeBits/8 bytes.
    if (key.size() < keySizeBits / 8)
        throw Exception(QStringLiteral("Key too short for the key size"));

    // The new state replaces d only once everything has succeeded, so a failed Init keeps the
    // previous key. If it throws, fresh's destructor frees any contexts already made.
    auto fresh = std::make_unique<TPrivate>();
    fresh->enc = EVP_CIPHER_CTX_new();
    fresh->dec = EVP_CIPHER_CTX_new();
    const auto *k = reinterpret_cast<const unsigned char *>(key.constData());
    // Padding is switched off so that each update turns exactly 16 bytes in into 16 bytes out,
    // which the length checks below depend on.
    if (!fresh->enc || !fresh->dec || EVP_EncryptInit_ex(fresh->enc, cipher, nullptr, k, nullptr) != 1
        || EVP_DecryptInit_ex(fresh->dec, cipher, nullptr, k, nullptr) != 1
        || EVP_CIPHER_CTX_set_padding(fresh->enc, 0) != 1 || EVP_CIPHER_CTX_set_padding(fresh->dec, 0) != 1)
        throw Exception(QStringLiteral("Cipher initialisation failed"));
    // A shorter vector leaves the remaining bytes zero, and a longer one is cut at 16 bytes.
    std::memcpy(fresh->iv.data(), iv.constData(), std::min<qsizetype>(iv.size(), BlockSize));
    d = std::move(fresh);
    Reset();
}

void TAesBlockCipher::Reset()
{
    d->cv = d->iv;
}

void TAesBlockCipher::CheckInitialized() const
{
    if (!d->enc)
        throw Exception(QStringLiteral("Cipher not initialized"));
}

void TAesBlockCipher::EncryptECB(const uint8_t *in, uint8_t *out)
{
    CheckInitialized();
    // Going through a local block lets in and out be the same buffer, as when cv is enciphered in
    // place.
    TBlock result;
    int len = 0;
    if (EVP_EncryptUpdate(d->enc, result.data(), &len, in, BlockSize) != 1 || len != BlockSize)
        throw Exception(QStringLiteral("Cipher failure"));
    std::memcpy(out, result.data(), BlockSize);
}

void TAesBlockCipher::DecryptECB(const uint8_t *in, uint8_t *out)
{
    CheckInitialized();
    TBlock result;
    int len = 0;
    if (EVP_DecryptUpdate(d->dec, result.data(), &len, in, BlockSize) != 1 || len != BlockSize)
        throw Exception(QStringLiteral("Cipher failure"));
    std::memcpy(out, result.data(), BlockSize);
}

// Enciphers the chaining value in place and XORs up to one block with it: the
// tail of the block modes and every block of OFB.
void TAesBlockCipher::XorWithNextKeyStream(const uint8_t *in, uint8_t *out, qsizetype count)
{
    EncryptECB(d->cv.data(), d->cv.data());
    // Callers pass a count of at most 16.
    for (qsizetype k = 0; k < count; ++k)
        out[k] = in[k] ^ d->cv[k];
}

void TAesBlockCipher::EncryptCBC(const uint8_t *in, uint8_t *out, qsizetype size)
{
    CheckInitialized();
    qsizetype i = 0;
    // For example, 20 bytes give one chained block, and the last 4 bytes are XORed with the
    // encryption of that first cipher block.
    for (; i + BlockSize <= size; i += BlockSize) {
        XorBlock(d->cv, in + i);
        EncryptECB(d->cv.data(), d->cv.data());
        std::memcpy(out + i, d->cv.data(), BlockSize);
    }
    if (i < size)
        XorWithNextKeyStream(in + i, out + i, size - i);
}

void TAesBlockCipher::DecryptCBC(const uint8_t *in, uint8_t *out, qsizetype size)
{
    CheckInitialized();
    qsizetype i = 0;
    for (; i + BlockSize <= size; i += BlockSize) {
        TBlock input, plain;
        // Run works in place, so the cipher block is saved before out overwrites it; cv must take
        // the cipher block, not the plain one.
        std::memcpy(input.data(), in + i, BlockSize);
        DecryptECB(input.data(), plain.data());
        XorBlock(plain, d->cv.data());
        std::memcpy(out + i, plain.data(), BlockSize);
        d->cv = input;
    }
    // The tail uses the same keystream as in EncryptCBC, so the two tails undo each other.
    if (i < size)
        XorWithNextKeyStream(in + i, out + i, size - i);
}

void TAesBlockCipher::EncryptCFB8bit(const uint8_t *in, uint8_t *out, qsizetype size)
{
    CheckInitialized();
    // Each byte costs one block encryption. The register then shifts left by one byte, and the new
    // cipher byte enters at the end.
    for (qsizetype i = 0; i < size; ++i) {
        TBlock stream;
        EncryptECB(d->cv.data(), stream.data());
        const uint8_t c = in[i] ^ stream[0];
        std::memmove(d->cv.data(), d->cv.data() + 1, BlockSize - 1);
        d->cv[BlockSize - 1] = c;
        out[i] = c;
    }
}

void TAesBlockCipher::DecryptCFB8bit(const uint8_t *in, uint8_t *out, qsizetype size)
{
    CheckInitialized();
    for (qsizetype i = 0; i < size; ++i) {
        TBlock stream;
        EncryptECB(d->cv.data(), stream.data());
        // The received cipher byte, not the decrypted one, feeds the register, which keeps it in
        // step with encryption.
        const uint8_t c = in[i];
        std::memmove(d->cv.data(), d->cv.data() + 1, BlockSize - 1);
        d->cv[BlockSize - 1] = c;
        out[i] = c ^ stream[0];
    }
}

void TAesBlockCipher::EncryptCFBblock(const uint8_t *in, uint8_t *out, qsizetype size)
{
    CheckInitialized();
    for (qsizetype i = 0; i < size; i += BlockSize) {
        // For a partial last block, only the first n bytes of cv are replaced.
        const qsizetype n = std::min<qsizetype>(BlockSize, size - i);
        EncryptECB(d->cv.data(), d->cv.data());
        for (qsizetype k = 0; k < n; ++k) {
            d->cv[k] ^= in[i + k];
            out[i + k] = d->cv[k];
        }
    }
}

void TAesBlockCipher::DecryptCFBblock(const uint8_t *in, uint8_t *out, qsizetype size)
{
    CheckInitialized();
    for (qsizetype i = 0; i < size; i += BlockSize) {
        const qsizetype n = std::min<qsizetype>(BlockSize, size - i);
        TBlock stream;
        EncryptECB(d->cv.data(), stream.data());
        for (qsizetype k = 0; k < n; ++k) {
            const uint8_t c = in[i + k];
            d->cv[k] = c;
            out[i + k] = c ^ stream[k];
        }
    }
}

void TAesBlockCipher::EncryptOFB(const uint8_t *in, uint8_t *out, qsizetype size)
{
    CheckInitialized();
    // cv is only re-enciphered and never mixed with the data, so the same routine decrypts.
    for (qsizetype i = 0; i < size; i += BlockSize)
        XorWithNextKeyStream(in + i, out + i, qMin<qsizetype>(BlockSize, size - i));
}

void TAesBlockCipher::DecryptOFB(const uint8_t *in, uint8_t *out, qsizetype size)
{
    EncryptOFB(in, out, size);
}

void TAesBlockCipher::EncryptCTR(const uint8_t *in, uint8_t *out, qsizetype size)
{
    CheckInitialized();
    for (qsizetype i = 0; i < size; i += BlockSize) {
        TBlock stream;
        EncryptECB(d->cv.data(), stream.data());
        for (qsizetype k = 0; k < BlockSize && i + k < size; ++k)
            out[i + k] = in[i + k] ^ stream[k];
        // Big-endian 128-bit counter.
        for (int k = BlockSize - 1; k >= 0 && ++d->cv[k] == 0; --k) {
        }
    }
}

void TAesBlockCipher::DecryptCTR(const uint8_t *in, uint8_t *out, qsizetype size)
{
    EncryptCTR(in, out, size);
}

void TAesBlockCipher::EncryptCBCMormot(const uint8_t *in, uint8_t *out, qsizetype size)
{
    // The length is rounded down to whole blocks. For example, 20 bytes give 16, which go through
    // CBC, and a 4-byte tail.
    const qsizetype whole = size - size % BlockSize;
    EncryptCBC(in, out, whole);
    const auto &image = BuildAesTables().image;
    // Each tail byte is XORed with the image byte at its own offset, so 20 bytes use image bytes
    // 16 to 19. Applying the same XOR again restores them.
    for (qsizetype k = 0; whole + k < size; ++k)
        out[whole + k] = in[whole + k] ^ image[(whole + k) % image.size()];
}

void TAesBlockCipher::DecryptCBCMormot(const uint8_t *in, uint8_t *out, qsizetype size)
{
    const qsizetype whole = size - size % BlockSize;
    DecryptCBC(in, out, whole);
    const auto &image = BuildAesTables().image;
    for (qsizetype k = 0; whole + k < size; ++k)
        out[whole + k] = in[whole + k] ^ image[(whole + k) % image.size()];
}

void TAesBlockCipher::EncryptECBblock(const uint8_t *in, uint8_t *out, qsizetype size)
{
    CheckInitialized();
    qsizetype i = 0;
    for (; i + BlockSize <= size; i += BlockSize) {
        EncryptECB(in + i, out + i);
        // cv tracks the last cipher block, and the tail encryption below starts from it.
        std::memcpy(d->cv.data(), out + i, BlockSize);
    }
    if (i < size) {
        EncryptECB(d->cv.data(), d->cv.data());
        // The tail bytes are copied over as they are, after cv has been advanced.
        std::memmove(out + i, in + i, size - i);
    }
}

void TAesBlockCipher::DecryptECBblock(const uint8_t *in, uint8_t *out, qsizetype size)
{
    CheckInitialized();
    qsizetype i = 0;
    for (; i + BlockSize <= size; i += BlockSize) {
        // cv has to be set before the in-place decrypt overwrites the input block.
        std::memcpy(d->cv.data(), in + i, BlockSize);
        DecryptECB(in + i, out + i);
    }
    if (i < size) {
        EncryptECB(d->cv.data(), d->cv.data());
        std::memmove(out + i, in + i, size - i);
    }
}

// ---- TAES ------------------------------------------------------------------

namespace {

uint8_t *Bytes(QByteArray &data)
{
    // data() on a non-const QByteArray detaches it from any shared copy.
    return reinterpret_cast<uint8_t *>(data.data());
}

void Run(TAesBlockCipher &cipher, TChainingMode mode, bool encrypt, QByteArray &data)
{
    uint8_t *p = Bytes(data);
    const qsizetype n = data.size();
    switch (mode) {
    // Every mode runs in place, with the same pointer for input and output.
    case cmCBC: encrypt ? cipher.EncryptCBC(p, p, n) : cipher.DecryptCBC(p, p, n); break;
    case cmCFB8bit: encrypt ? cipher.EncryptCFB8bit(p, p, n) : cipher.DecryptCFB8bit(p, p, n); break;
    case cmCFBblock: encrypt ? cipher.EncryptCFBblock(p, p, n) : cipher.DecryptCFBblock(p, p, n); break;
    case cmOFB: encrypt ? cipher.EncryptOFB(p, p, n) : cipher.DecryptOFB(p, p, n); break;
    case cmCTR: encrypt ? cipher.EncryptCTR(p, p, n) : cipher.DecryptCTR(p, p, n); break;
    case cmECB: encrypt ? cipher.EncryptECBblock(p, p, n) : cipher.DecryptECBblock(p, p, n); break;
    case cmCbCMormot: encrypt ? cipher.EncryptCBCMormot(p, p, n) : cipher.DecryptCBCMormot(p, p, n); break;
    }
}

} // namespace

QByteArray TAES::PadData(const QByteArray &Data, TPaddingMode PaddingMode)
{
    const qsizetype length = Data.size();
    // Zero and random padding add nothing to data that is already aligned. The other modes then
    // add a whole block.
    if ((PaddingMode == pmZeroPadding || PaddingMode == pmRandomPadding) && length % BlockSize == 0)
        return Data;
    // n is always from 1 to 16. For example, 10 bytes give 6, and 32 bytes give 16.
    const qsizetype n = BlockSize * (length / BlockSize + 1) - length;
    QByteArray pad(n, '\0');
    switch (PaddingMode) {
    case pmZeroPadding: break;
    // ANSI X9.23 is zeros followed by the count, e.g. five zeros and then 0x06.
    case pmANSIX923: pad[n - 1] = char(n); break;
    case pmISO10126:
        for (qsizetype i = 0; i < n - 1; ++i)
            pad[i] = char(Random(255));
        pad[n - 1] = char(n);
        break;
    // ISO 7816 is 0x80 followed by zeros.
    case pmISO7816: pad[0] = char(0x80); break;
    case pmPKCS7: pad.fill(char(n)); break;
    case pmRandomPadding:
        for (qsizetype i = 0; i < n; ++i)
            pad[i] = char(Random(255));
        break;
    }
    return Data + pad;
}

QByteArray TAES::Encrypt(const QByteArray &Data, const QByteArray &Key, int KeySize, const QByteArray &InitVector,
                         TChainingMode ChainingMode, TPaddingMode PaddingMode)
{
    TAesBlockCipher cipher;
    cipher.Init(Key, KeySize, InitVector);
    // Only CBC and ECB are padded; every other mode, the CBC variant included, keeps the input
    // length.
    QByteArray data = (ChainingMode == cmCBC || ChainingMode == cmECB) ? PadData(Data, PaddingMode) : Data;
    // This ensures the in-place run never writes into a buffer still shared with the caller's
    // Data.
    data.detach();
    Run(cipher, ChainingMode, true, data);
    return data;
}

QByteArray TAES::Decrypt(const QByteArray &Crypt, const QByteArray &Key, int KeySize, const QByteArray &InitVector,
                         TChainingMode ChainingMode, TPaddingMode PaddingMode)
{
    // Empty input gives an empty result for the CBC variant, and every other mode throws.
    if (Crypt.isEmpty()) {
        if (ChainingMode == cmCbCMormot)
            return QByteArray();
        throw Exception(QStringLiteral("Range check error"));
    }
    TAesBlockCipher cipher;
    cipher.Init(Key, KeySize, InitVector);
    QByteArray data = Crypt;
    data.detach();
    Run(cipher, ChainingMode, false, data);
    // Padding is stripped only for CBC and ECB, and zero padding leaves any trailing zero bytes in
    // place.
    if (ChainingMode == cmCBC || ChainingMode == cmECB) {
        switch (PaddingMode) {
        case pmANSIX923:
        case pmISO10126:
        case pmPKCS7: {
            // A wrong key gives any last byte: never cut more than there is.
            const qsizetype n = std::min<qsizetype>(uint8_t(data.back()), data.size());
            // For example, a last byte of 0x06 removes six bytes.
            data.chop(n);
            break;
        }
        case pmISO7816: {
            // The last 0x80 is taken as the pad mark. Data without one is returned whole.
            const qsizetype at = data.lastIndexOf(char(0x80));
            if (at >= 0)
                data.truncate(at);
            break;
        }
        case pmZeroPadding:
        case pmRandomPadding: break;
        }
    }
    return data;
}

QByteArray TAES::EncryptCBC(const QByteArray &AData, const QByteArray &AKey, int AKeySize, TPaddingMode APaddingMode)
{
    // The 16 bytes of a fresh random UUID are placed in front of the data and also used as the
    // vector. For example, 10 bytes of data become 26, and PKCS7 pads them to 32.
    const QByteArray iv = QUuid::createUuid().toRfc4122();
    return Encrypt(iv + AData, AKey, AKeySize, iv, cmCBC, APaddingMode);
}

QByteArray TAES::DecryptCBC(const QByteArray &ACrypt, const QByteArray &AKey, int AKeySize, TPaddingMode APaddingMode)
{
    // The first block only carried the vector: any vector will do.
    const QByteArray iv = QUuid::createUuid().toRfc4122();
    // Dropping the first 16 plain bytes removes the prepended block, whose decryption depends on
    // the vector chosen here.
    return Decrypt(ACrypt, AKey, AKeySize, iv, cmCBC, APaddingMode).mid(BlockSize);
}

// ---- stored form -----------------------------------------------------------

namespace {

QByteArray AesKeyOf(const QByteArray &keyText)
{
    // The block is taken as a text in the ANSI code page and hashed over its UTF-8
    // bytes; for the usual ASCII key texts these are the block's own bytes.
    const QByteArray block = MakeKeyBlock256(keyText);
    // The 32-byte SHA-256 digest is exactly the AES-256 key length.
    return QCryptographicHash::hash(Cp1250ToString(block).toUtf8(), QCryptographicHash::Sha256);
}

QByteArray Base64Lines(const QByteArray &bytes)
{
    const QByteArray text = bytes.toBase64();
    QByteArray result;
    // Two bytes are reserved for each full 76-character line, which is an upper bound on the
    // CRLFs. For example, 152 characters make two lines with one CRLF between them.
    result.reserve(text.size() + text.size() / 76 * 2);
    for (qsizetype i = 0; i < text.size(); i += 76) {
        if (i > 0)
            result += "\r\n";
        result += text.mid(i, 76);
    }
    return result;
}

QString Md5Hex(const QString &text)
{
    // The result is always 32 lowercase hex characters.
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5).toHex());
}

QByteArray WorkingKey(const QString &keyText)
{
    // Two digests joined give 64 Latin-1 characters, which becomes the key text for AesKeyOf.
    return (Md5Hex(keyText) + Md5Hex(keyText + SettingsKeySalt())).toLatin1();
}

} // namespace

QByteArray MakeKeyBlock256(const QByteArray &keyText)
{
    // Exactly 256 bytes are still allowed; the fill byte then wraps, but every byte is overwritten
    // by the copy.
    if (keyText.size() > 256)
        throw Exception(QStringLiteral("The key text is longer than 256 bytes"));
    // Bytes after the key text hold its length. For example, a 64-byte working key leaves bytes 64
    // to 255 set to 0x40.
    QByteArray block(256, char(uint8_t(keyText.size())));
    std::memcpy(block.data(), keyText.constData(), keyText.size());
    return block;
}

QByteArray AesEncryptToBase64(const QByteArray &plainText, const QByteArray &keyText)
{
    // The vector is all zeros and the mode is the CBC variant, so Encrypt adds no padding and the
    // result is as long as the plain text.
    const QByteArray crypt = TAES::Encrypt(plainText, AesKeyOf(keyText), 256, QByteArray(BlockSize, '\0'),
                                           cmCbCMormot, pmZeroPadding);
    return Base64Lines(crypt);
}

QByteArray AesDecryptFromBase64(const QByteArray &cipherText, const QByteArray &keyText)
{
    // The decoder skips the line breaks (and any other character outside the alphabet).
    const QByteArray crypt = QByteArray::fromBase64(cipherText);
    return TAES::Decrypt(crypt, AesKeyOf(keyText), 256, QByteArray(BlockSize, '\0'), cmCbCMormot, pmZeroPadding);
}

QString GetSettingsCryptKey()
{
    const QString constant = SettingsKeyConstant();
    // Joins the 16 characters that Copy takes from position 16 with the 16 it takes from position
    // 1.
    return Copy(constant, 16, 16) + Copy(constant, 1, 16);
}

QString EncryptWithSaltedKey(const QString &keyText, const QString &plainText)
{
    // The plain text is encoded in code page 1250 before enciphering. The Base64 output is ASCII,
    // so fromLatin1 keeps it unchanged.
    return QString::fromLatin1(AesEncryptToBase64(StringToCp1250(plainText), WorkingKey(keyText)));
}

QString DecryptWithSaltedKey(const QString &keyText, const QString &cipherText)
{
    // The stored text is read as Latin-1, deciphered, and the code page 1250 bytes are turned back
    // into a string.
    return Cp1250ToString(AesDecryptFromBase64(cipherText.toLatin1(), WorkingKey(keyText)));
}
