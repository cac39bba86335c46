// Known answers were computed outside the code under test:
//   working key = md5sum("Teszt-kulcs-2026") + md5sum("Teszt-kulcs-2026KpVeno")
//     = a3671fa60397bde64e706f659cefed0f864d87fa44f128eccb25f7a8067aa769
//   AES key = sha256sum(working key + 192 x "@")
//     = 277b216ae08785b5321f66ec5e7534af1058714f9f0cb46593932a5197cd8f86
//   AES key of the key text "abc" = sha256sum("abc" + 253 x 0x03)
//     = 1d1e91b8b6d76ecb5c5ada16126230499fd2698ef5b8c8d94403e8a198a0b47a
//   whole blocks: openssl enc -aes-256-cbc -nopad -K <key> -iv 00..00
//   tail: XOR with the table image built by a separate log/antilog script,
//   whose SHA-256 is 6a7b6233...cb98; Base64 by base64 -w 76 with CR LF.
//   library modes: openssl enc -aes-256-{cbc,cfb8,cfb,ofb,ctr,ecb} -K <key "abc"> -iv 000102..0f

#include "foundation/AesDcpCryptWrapper.h"
#include "foundation/qzSecretSettings.h"
#include "platform/ini/iniFile.h"
#include "platform/rtl/rtlExceptions.h"
#include "platform/rtl/rtlFolders.h"
#include "platform/rtl/rtlProgram.h"

#include <QCryptographicHash>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QByteArray Hex(const char *hex)
{
    return QByteArray::fromHex(hex);
}

// Points the program (and so its ini file) into a private folder.
class CipherTest : public ::testing::Test
{
protected:
    QTemporaryDir dir{PrivateTempDir() + QStringLiteral("cipherTest-XXXXXX")};
    // Pointing the program path into the fixture folder makes ProgramIniFileName resolve there.
    // TearDown clears the path again so later tests don't read this folder's ini.
    void SetUp() override { SetProgramFilePath(dir.filePath(QStringLiteral("zorvant"))); }
    void TearDown() override { SetProgramFilePath(QString()); }
};

TEST(AesTables, ImageHasTheKnownWords)
{
    // The image holds the decryption table words from offset 0 and the encryption table words from
    // offset 4096. The hash fixes every byte, which matters because short values are masked with
    // the image's bytes.
    const auto &t = BuildAesTables();
    const QByteArray image(reinterpret_cast<const char *>(t.image.data()), qsizetype(t.image.size()));
    EXPECT_EQ(image.left(8).toHex(), "51f4a7507e416553");        // Td0[0], Td0[1]
    EXPECT_EQ(image.mid(4096, 8).toHex(), "c66363a5f87c7c84");   // Te0[0], Te0[1]
    EXPECT_EQ(QCryptographicHash::hash(image, QCryptographicHash::Sha256).toHex(),
              "6a7b62339ea7bc0e0e42b9f8f52b6f83a9a7e6db1fb410c26e9450be1443cb98");
    // A spot check that sbox and invSbox undo each other.
    EXPECT_EQ(t.sbox[0x53], 0xED);
    EXPECT_EQ(t.invSbox[0xED], 0x53);
}

TEST_F(CipherTest, StoredFormKnownAnswers)
{
    const QString keyText = QStringLiteral("Teszt-kulcs-2026");
    struct
    {
        const char *plain;
        const char *stored;
    } cases[] = {
        {"", ""},
        {"Titok", "BZ3TPxU="},                                        // tail only: masked, not enciphered
        {"0123456789ABCDEF", "HPJuc1kY7L2OTifjH0JYxQ=="},             // one whole block
        {"masterkey-masterkey21", "xeZ77oVO1QEDA5PWu7riOIHEQbep"},    // block + 5-byte tail
        {"A 64-byte credential: 0123456789012345678901234567890123456789ab",
         "v3uGJ+zzts3lPlqtHYO4YGo1722eIFUS0t/L2at2mDkjmHFBCKBbuWxmolsHP/6+OdKCdhmmxhWp\r\n94IR0VLSIg=="},
        {"Seventy bytes of credential text, long enough for two Base64 lines!!",
         "bBk4gAqZLLI8NUidJdTGwGvIJCUTbwthZKKkaGsnEopxV8W/VFUe9Y4JMwuzACTj1o23zajWvRxx\r\nEUAPys/aprvCe2g="},
    };
    // Each case is checked in both directions. Encryption must reproduce the stored text exactly,
    // so output does not vary between runs, and decryption must give back the plain text. The 64-
    // and 70-byte cases are long enough for the Base64 to break onto a second CR LF line.
    for (const auto &c : cases) {
        const QString plain = QString::fromLatin1(c.plain);
        const QString stored = QString::fromLatin1(c.stored);
        EXPECT_EQ(EncryptWithSaltedKey(keyText, plain), stored) << c.plain;
        EXPECT_EQ(DecryptWithSaltedKey(keyText, stored), plain) << c.plain;
    }
}

TEST(Cipher, ShortValuesAreMaskedWhateverTheKey)
{
    // With fewer than 16 bytes no block is enciphered and the key plays no part. The output is the
    // text XORed with the first image bytes, the same for every key, including the empty one.
    const QByteArray plain("Titok");
    const QByteArray expected = QByteArray::fromHex("05 9d d3 3f 15");  // "Titok" XOR 51 f4 a7 50 7e
    for (const char *key : {"abc", "another key", ""})
        EXPECT_EQ(QByteArray::fromBase64(AesEncryptToBase64(plain, key)), expected) << key;
    // A 21-byte value: first block enciphered, the tail XORed with image bytes 16-20.
    EXPECT_EQ(AesEncryptToBase64("masterkey-masterkey21", "abc"), QByteArray("emBKdKd4W2lIXWPiBehB1PHCKcci"));
}

TEST(Cipher, RoundTripsEveryLengthAndCodePage1250)
{
    QByteArray plain;
    for (int n = 0; n <= 100; ++n) {
        // The vector is fixed, so encrypting twice gives the same text. A CR LF appears from 58
        // bytes upward: 57 bytes make exactly 76 Base64 characters, and 58 make 80, which breaks
        // the line.
        const QByteArray stored = AesEncryptToBase64(plain, "k");
        EXPECT_EQ(stored, AesEncryptToBase64(plain, "k"));  // fixed vector: deterministic
        EXPECT_EQ(stored.contains("\r\n"), n > 57) << n;
        EXPECT_EQ(AesDecryptFromBase64(stored, "k"), plain) << n;
        // Byte values step by 37 starting at 11, so values above 0x7F are covered along with
        // ASCII.
        plain.append(char(n * 37 + 11));
    }
}

TEST_F(CipherTest, CredentialsGoThroughCodePage1250)
{
    // The fixture's folder has no ini, so the key comes from the built-in values.
    const QString key = GetSettingsCryptKey();
    const QString password = QStringLiteral("Árvíztűrő-tükörfúrógép");
    const QString stored = EncryptWithSaltedKey(key, password);
    // 22 characters give 22 stored bytes, so each accented letter travels as one code page 1250
    // byte rather than as UTF-8. That is one enciphered block plus a 6-byte tail.
    EXPECT_EQ(QByteArray::fromBase64(stored.toLatin1()).size(), 22);  // one byte per character
    EXPECT_EQ(DecryptWithSaltedKey(key, stored), password);
}

TEST(Cipher, LibraryModesMatchOpenSsl)
{
    // CBC and ECB pad the 25-byte text to 32 bytes, while the stream-like modes return 25 bytes
    // whatever padding is named. CFB block, OFB and CTR share their first 16 bytes because each
    // begins by enciphering the same vector.
    const QByteArray key = Hex("1d1e91b8b6d76ecb5c5ada16126230499fd2698ef5b8c8d94403e8a198a0b47a");
    const QByteArray iv = Hex("000102030405060708090a0b0c0d0e0f");
    const QByteArray plain("The quick brown fox jumps");
    struct
    {
        TChainingMode mode;
        TPaddingMode padding;
        const char *expected;
    } cases[] = {
        {cmCBC, pmPKCS7, "25f96ffc4b90c2af84ca415231f66ad77d386885605c2ae4ff61fef414c31213"},
        {cmECB, pmPKCS7, "bf5f24dd5cdd63a8d4c3022c8967a6ab6cc0776a6b297e440f6c79ec595403f1"},
        {cmCFB8bit, pmPKCS7, "cdfdfed221856a3914e70214b73d5b7ef00af616ef706c0fd0"},
        {cmCFBblock, pmPKCS7, "cd0774463b02a61b3ca361a3e0861d12935dcebd89a8f71359"},
        {cmOFB, pmPKCS7, "cd0774463b02a61b3ca361a3e0861d12805837a71fb3415feb"},
        {cmCTR, pmPKCS7, "cd0774463b02a61b3ca361a3e0861d12a0ae5a08fd1b62afd0"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(TAES::Encrypt(plain, key, 256, iv, c.mode, c.padding).toHex(), QByteArray(c.expected)) << c.mode;
        EXPECT_EQ(TAES::Decrypt(Hex(c.expected), key, 256, iv, c.mode, c.padding), plain) << c.mode;
    }
}

TEST(Cipher, EveryModeAndPaddingRoundTrips)
{
    const QByteArray key(32, 'K');
    const QByteArray iv(16, '\x5a');
    // cmCbCMormot has no known answer in LibraryModesMatchOpenSsl and is only round-tripped here.
    const TChainingMode modes[] = {cmCBC, cmCFB8bit, cmCFBblock, cmOFB, cmCTR, cmECB, cmCbCMormot};
    const TPaddingMode removable[] = {pmANSIX923, pmISO10126, pmISO7816, pmPKCS7};
    QByteArray plain;
    for (int n = 1; n <= 40; ++n) {
        // Every byte is 0x81 or above, and lengths 1 to 40 cover short input, exactly one block,
        // exactly two blocks and lengths in between for each padding that can be removed.
        plain.append(char(0x80 + n));
        for (TChainingMode mode : modes)
            for (TPaddingMode padding : removable)
                EXPECT_EQ(TAES::Decrypt(TAES::Encrypt(plain, key, 256, iv, mode, padding), key, 256, iv, mode, padding),
                          plain)
                    << n << " " << mode << " " << padding;
        // The CBC shortcut pair takes no vector argument and is run with key size 128.
        for (TPaddingMode padding : removable)
            EXPECT_EQ(TAES::DecryptCBC(TAES::EncryptCBC(plain, key, 128, padding), key, 128, padding), plain);
    }
}

TEST(Cipher, PadData)
{
    const QByteArray block(16, 'x');
    // A full block gets a whole extra block of 0x10 under PKCS7, while zero and random padding add
    // nothing to it.
    EXPECT_EQ(TAES::PadData(block, pmPKCS7), block + QByteArray(16, '\x10'));
    EXPECT_EQ(TAES::PadData(block, pmZeroPadding), block);
    EXPECT_EQ(TAES::PadData(block, pmRandomPadding), block);
    // Five bytes need 11 bytes of padding: all zeros, or zeros ending in 0x0b (11), or 0x80
    // followed by zeros. ISO 10126 fills with random bytes, so only the length and the final count
    // are checked.
    EXPECT_EQ(TAES::PadData("abcde", pmZeroPadding), QByteArray("abcde") + QByteArray(11, '\0'));
    EXPECT_EQ(TAES::PadData("abcde", pmANSIX923), QByteArray("abcde") + QByteArray(10, '\0') + '\x0b');
    EXPECT_EQ(TAES::PadData("abcde", pmISO7816), QByteArray("abcde") + '\x80' + QByteArray(10, '\0'));
    const QByteArray iso = TAES::PadData("abcde", pmISO10126);
    EXPECT_EQ(iso.size(), 16);
    EXPECT_EQ(iso.back(), '\x0b');
}

TEST(Cipher, EmptyInput)
{
    const QByteArray key(32, 'K');
    // Empty input decrypts to nothing with cmCbCMormot and zero padding, while CBC with PKCS7
    // throws.
    EXPECT_TRUE(TAES::Decrypt(QByteArray(), key, 256, QByteArray(16, '\0'), cmCbCMormot, pmZeroPadding).isEmpty());
    EXPECT_THROW(TAES::Decrypt(QByteArray(), key, 256, QByteArray(16, '\0'), cmCBC, pmPKCS7), Exception);
    EXPECT_TRUE(AesDecryptFromBase64("", "k").isEmpty());
}

TEST(Cipher, PaddingRemovalStaysInsideTheData)
{
    // A block whose deciphered last byte says 255: a wrong key does that. The count
    // is clamped to the data, never read or cut past it.
    const QByteArray key(32, 'K');
    const QByteArray iv(16, '\0');
    // The final 0xFF claims 255 padding bytes. Zero padding adds nothing to a full block, so crypt
    // stays at exactly 16 bytes.
    const QByteArray plain = QByteArray(15, 'a') + '\xff';
    const QByteArray crypt = TAES::Encrypt(plain, key, 256, iv, cmCBC, pmZeroPadding);
    ASSERT_EQ(crypt.size(), 16);
    // Each count-based padding removes at most the 16 bytes that are present, which leaves an
    // empty result.
    for (TPaddingMode padding : {pmANSIX923, pmISO10126, pmPKCS7})
        EXPECT_TRUE(TAES::Decrypt(crypt, key, 256, iv, cmCBC, padding).isEmpty());
    // A wrong key gives arbitrary bytes, not a crash.
    EXPECT_LE(TAES::Decrypt(crypt, QByteArray(32, 'W'), 256, iv, cmECB, pmPKCS7).size(), 16);
}

TEST(Cipher, KeyTextLongerThanItsBlockRaises)
{
    // 256 bytes pass through unchanged. "ab" is filled out with 254 bytes of 0x02, and 257 bytes
    // throw, as does a 300-byte key passed through AesEncryptToBase64.
    EXPECT_EQ(MakeKeyBlock256(QByteArray(256, 'k')), QByteArray(256, 'k'));
    EXPECT_EQ(MakeKeyBlock256("ab"), QByteArray("ab") + QByteArray(254, '\x02'));
    EXPECT_THROW(MakeKeyBlock256(QByteArray(257, 'k')), Exception);
    EXPECT_THROW(AesEncryptToBase64("x", QByteArray(300, 'k')), Exception);
}

TEST(Cipher, UninitialisedCipherRaises)
{
    TAesBlockCipher cipher;
    uint8_t block[16] = {};
    // A try/catch is used instead of EXPECT_THROW so the exception's message can be checked.
    try {
        cipher.EncryptCBCMormot(block, block, 16);
        FAIL() << "no exception";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Cipher not initialized"));
    }
}

TEST_F(CipherTest, KeyMaterialComesFromTheProgramIni)
{
    // Built-in defaults without an ini file.
    EXPECT_EQ(SettingsKeySalt(), QStringLiteral("KpVeno"));
    EXPECT_EQ(Fb40PasswordSalt(), QStringLiteral("QevoMurk_"));
    // builtIn is 32 lowercase hex characters. stored is kept so later steps can show that ini
    // values change the result.
    const QString builtIn = SettingsKeyConstant();
    EXPECT_EQ(builtIn.size(), 32);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9a-f]{32}$")).match(builtIn).hasMatch());
    const QString stored = EncryptWithSaltedKey(GetSettingsCryptKey(), QStringLiteral("a 16-byte secret"));

    TIniFile ini(ProgramIniFileName());
    EXPECT_EQ(ProgramIniFileName(), dir.filePath(QStringLiteral("zorvant.ini")));
    // The key constant is written through TIniFile to ProgramIniFileName, and the very next
    // GetSettingsCryptKey already reflects it.
    ini.WriteString("CredentialCipher", "KeyConstant", "0123456789abcdefghijklmnopqrstuv");
    // Characters 16-31, then 1-16: the 16th twice, the 32nd never.
    EXPECT_EQ(GetSettingsCryptKey(), QStringLiteral("fghijklmnopqrstu0123456789abcdef"));
    EXPECT_NE(EncryptWithSaltedKey(GetSettingsCryptKey(), QStringLiteral("a 16-byte secret")), stored);

    ini.WriteString("CredentialCipher", "KeyConstant", "");  // empty: the built-in value
    EXPECT_EQ(SettingsKeyConstant(), builtIn);
    // Changing only the salt also changes the cipher text.
    ini.WriteString("CredentialCipher", "KeySalt", "Other");
    EXPECT_EQ(SettingsKeySalt(), QStringLiteral("Other"));
    EXPECT_NE(EncryptWithSaltedKey(GetSettingsCryptKey(), QStringLiteral("a 16-byte secret")), stored);
}

} // namespace
