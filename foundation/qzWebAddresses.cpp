/*
 * Checks web addresses given as text or read from the ini file. WebUrl parses strictly and accepts
 * only http or https addresses with a host and no user info. The two normalizers narrow that
 * further and signal refusal with an empty text, which AssignWebAddress and ReadWebAddress test.
 */
#include "foundation/qzWebAddresses.h"

#include "platform/ini/iniFile.h"
#include "platform/rtl/rtlExceptions.h"
#include "platform/rtl/rtlStrings.h"

#include <QUrl>

namespace {

// A web address of a host without user info; invalid otherwise.
QUrl WebUrl(const QString &text)
{
    const QUrl url(text, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        || url.host().isEmpty() || !url.userInfo().isEmpty())
        return QUrl();
    return url;
}

} // namespace

QString NormalizeBaseAddress(const QString &address)
{
    QString text = Trim(address);
    while (text.endsWith(QLatin1Char('/')))
        text.chop(1);
    const QUrl url = WebUrl(text);
    if (!url.isValid() || !url.path().isEmpty() || url.hasQuery() || url.hasFragment())
        return QString();
    return text;
}

QString NormalizePageAddress(const QString &address)
{
    const QString text = Trim(address);
    return WebUrl(text).isValid() ? text : QString();
}

bool AssignWebAddress(QString &target, const QString &address, const QString &builtIn,
                      QString (*normalize)(const QString &))
{
    // A blank text takes the built-in address without calling normalize, so an empty setting is
    // never refused.
    if (Trim(address).isEmpty()) {
        target = builtIn;
        return true;
    }
    const QString normalized = normalize(address);
    if (normalized.isEmpty())
        return false;
    target = normalized;
    return true;
}

QString ReadWebAddress(const TIniFile &ini, const QString &key, QString (*normalize)(const QString &))
{
    const QString value = ini.ReadString(WebAddressSection, key, QString());
    // A missing key and an empty value both give an empty text rather than an exception.
    if (Trim(value).isEmpty())
        return QString();
    const QString address = normalize(value);
    if (address.isEmpty())
        throw Exception(QStringLiteral("Invalid address in [%1] %2 of \"%3\": %4")
                            .arg(WebAddressSection, key, ini.FileName(), value));
    return address;
}
