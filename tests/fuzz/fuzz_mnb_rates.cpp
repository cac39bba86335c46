// The central bank's rates document (the SOAP result text) read into rate objects.

#include "rates/MagyarNemzetiBankObject.h"

#include <cstddef>
#include <cstdint>

namespace {

// A service whose every answer is the fuzzer's document.
class TFixedAnswer : public MNBArfolyamServiceSoap
{
public:
    explicit TFixedAnswer(QString answer) : fAnswer(std::move(answer)) {}
    QString GetCurrencies() override { return fAnswer; }
    QString GetCurrencyUnits(const QString &) override { return fAnswer; }
    QString GetCurrentExchangeRates() override { return fAnswer; }
    QString GetDateInterval() override { return fAnswer; }
    QString GetExchangeRates(const QString &, const QString &, const QString &) override { return fAnswer; }
    QString GetInfo() override { return fAnswer; }

private:
    QString fAnswer;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString answer = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    TMagyarNemzetiBankObject bank(std::make_shared<TFixedAnswer>(answer));
    try {
        bank.GetCurrentExchangeRates();
        const TCurrencyObjectList &list = *bank.GetCurrencyObjectList();
        double sum = 0;
        for (int i = 0; i < list.ListCount(); ++i)
            sum += list.GetCurrency(i)->Middle() + list.GetCurrency(i)->CurrencyUnit();
        (void)sum;
    } catch (const Exception &) {
        // A refused document is the reader's answer to bad input.
    }
    return 0;
}
