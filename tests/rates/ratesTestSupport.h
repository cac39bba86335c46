#pragma once
// Shared bits of the rate tests.

#include "platform/rtl/rtlFormat.h"
#include "platform/rtl/rtlStrings.h"
#include "tests/support/zvQtPrinters.h"

#include <QByteArray>
#include <QStringList>

#include <cstdlib>
#include <string>
#include <vector>

// A downloaded document as the readers get it: UTF-8 text split into lines.
inline QStringList LinesOf(const QByteArray &bytes) { return SplitListText(QString::fromUtf8(bytes)); }

// The codes of a reader's records, in list order.
template <typename RecordList>
QStringList RecordCodes(const RecordList &records)
{
    QStringList codes;
    for (const auto &record : records)
        codes.append(record->Code);
    return codes;
}

// The wizard's process-wide number format: "." as the decimal separator.
inline TFormatSettings WizardFormat()
{
    TFormatSettings s = TFormatSettings::Hungarian();
    s.DecimalSeparator = QLatin1Char('.');
    s.ThousandSeparator = QLatin1Char(',');
    s.DateSeparator = QLatin1Char('.');
    s.ShortDateFormat = QStringLiteral("yyyy.MM.dd");
    return s;
}

// Clears the proxy environment for one scope, so loopback calls go straight.
class TNoProxyEnvironment
{
public:
    TNoProxyEnvironment()
    {
        for (const char *name : {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"}) {
            const char *value = std::getenv(name);
            fSaved.push_back({name, value ? std::string(value) : std::string(), value != nullptr});
            unsetenv(name);
        }
    }
    ~TNoProxyEnvironment()
    {
        for (const auto &s : fSaved)
            if (s.set)
                setenv(s.name, s.value.c_str(), 1);
    }

private:
    struct Saved { const char *name; std::string value; bool set; };
    std::vector<Saved> fSaved;
};
