/*
 * Tests that entries in the "[Web Addresses]" section of an ini file replace the built-in base
 * addresses. Section and key names match in any case, a trailing "/" is cut, and an empty value
 * keeps the built-in address. An address with a scheme other than http or https, a path or user
 * info is refused with an Exception. Each test resets the shared addresses before it starts.
 */
#include "rates/RateSourceAddresses.h"

#include "platform/rtl/rtlExceptions.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {
// Writes the bytes to one fixed file name in the directory, replacing the text of any earlier
// call, and returns its path.
QString WriteIni(const QTemporaryDir &dir, const QByteArray &text)
{
    const QString name = dir.filePath(QStringLiteral("zorvant.ini"));
    QFile file(name);
    file.open(QIODevice::WriteOnly);
    file.write(text);
    return name;
}
} // namespace

TEST(RateSourceAddressesTest, ProgramIniOverridesTheBuiltInAddresses)
{
    QTemporaryDir dir;
    ResetRateSourceAddresses();
    // The lower-case section and key still match. The empty ECBRates value leaves that base at its
    // default.
    LoadRateSourceAddresses(WriteIni(dir, "[web addresses]\r\nmnbservice=http://127.0.0.1:8080/\r\nECBRates=\r\n"));
    EXPECT_EQ(MNBServiceBase(), QStringLiteral("http://127.0.0.1:8080"));
    EXPECT_EQ(ECBRatesBase(), DefaultECBRatesBase);
    EXPECT_EQ(ECBDataServiceBase(), DefaultECBDataServiceBase);

    // A missing file keeps the built-in addresses.
    ResetRateSourceAddresses();
    LoadRateSourceAddresses(dir.filePath(QStringLiteral("missing.ini")));
    EXPECT_EQ(MNBServiceBase(), DefaultMNBServiceBase);
}

TEST(RateSourceAddressesTest, AnAddressThatIsNotABaseIsRefused)
{
    QTemporaryDir dir;
    ResetRateSourceAddresses();
    // A non-http scheme, a path, ftp, and user name with password are each refused.
    for (const char *bad : {"file:///etc/passwd", "http://host/path", "ftp://host", "http://user:pw@host"}) {
        const QString ini = WriteIni(dir, QByteArray("[Web Addresses]\r\nECBDataService=") + bad + "\r\n");
        try {
            LoadRateSourceAddresses(ini);
            ADD_FAILURE() << bad;
        } catch (const Exception &e) {
            // The user is told which setting of which file to mend.
            EXPECT_EQ(e.Message(), QStringLiteral("Invalid address in [Web Addresses] ECBDataService of \"%1\": %2")
                                       .arg(ini, QString::fromLatin1(bad)))
                << bad;
        }
        // A refused value leaves the earlier address in place.
        EXPECT_EQ(ECBDataServiceBase(), DefaultECBDataServiceBase) << bad;
    }
}

TEST(RateSourceAddressesTest, BankHostsHaveBuiltInAddressesAndCanBeOverridden)
{
    QTemporaryDir dir;
    ResetRateSourceAddresses();
    EXPECT_EQ(OTPDownloadBase(), QStringLiteral("https://www.otpbank.hu"));
    EXPECT_EQ(CitibankBase(), QStringLiteral("http://www.citibank.hu"));
    LoadRateSourceAddresses(WriteIni(dir, "[Web Addresses]\r\nOTPDownload=http://127.0.0.1:9000\r\n"
                                          "BudapestBank=https://bb.test\r\nCitibank=http://citi.test/\r\n"
                                          "KHBank=https://kh.test\r\nMKBBank=https://mkb.test\r\nCIBBank=https://cib.test\r\n"));
    EXPECT_EQ(OTPDownloadBase(), QStringLiteral("http://127.0.0.1:9000"));
    EXPECT_EQ(BudapestBankBase(), QStringLiteral("https://bb.test"));
    EXPECT_EQ(CitibankBase(), QStringLiteral("http://citi.test"));
    EXPECT_EQ(KHBankBase(), QStringLiteral("https://kh.test"));
    EXPECT_EQ(MKBBankBase(), QStringLiteral("https://mkb.test"));
    EXPECT_EQ(CIBBankBase(), QStringLiteral("https://cib.test"));
    // A path after the host is refused here too.
    EXPECT_THROW(LoadRateSourceAddresses(WriteIni(dir, "[Web Addresses]\r\nCIBBank=https://cib.test/x\r\n")), Exception);
    // Reset so that later tests start from the built-in addresses.
    ResetRateSourceAddresses();
    EXPECT_EQ(CIBBankBase(), DefaultCIBBankBase);
}
