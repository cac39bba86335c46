// Stand-in steps of a build without the database, download and storing steps:
// every step reports that it is missing, so a run ends on the error page.

#include "wizard/ZorvantSteps.h"

namespace {
// Inserts the step's name, given as a UTF-8 literal, into the Hungarian error text as %1.
QString Missing(const char *step)
{
    return QString::fromUtf8("Ebben a változatban a(z) \"%1\" lépés nem érhető el.").arg(QString::fromUtf8(step));
}

// Every method returns Ok false with exactly one error and never touches the choices, rates or
// host, so no step line is ever marked.
class TMissingSteps : public IZorvantSteps
{
public:
    TZorvantBanksResult LoadBanks(const TZorvantRunChoices &, IZorvantStepHost &) override
    {
        TZorvantBanksResult r;
        r.Ok = false;
        r.Errors << Missing("Bankkódok betöltése");
        return r;
    }
    TZorvantCurrenciesResult LoadCurrencies(const TZorvantRunChoices &, IZorvantStepHost &) override
    {
        TZorvantCurrenciesResult r;
        r.Ok = false;
        r.Errors << Missing("Devizanemek betöltése");
        return r;
    }
    TZorvantStepResult FetchCurrentRates(const TZorvantRunChoices &, TZorvantRates &, IZorvantStepHost &) override
    {
        return Failed("Aktuális árfolyamok letöltése");
    }
    TZorvantStepResult FetchHistoryRates(const TZorvantRunChoices &, TZorvantRates &, IZorvantStepHost &) override
    {
        return Failed("Visszamenőleges árfolyamok letöltése");
    }
    TZorvantStepResult StoreCurrentRates(const TZorvantRunChoices &, TZorvantRates &, IZorvantStepHost &) override
    {
        return Failed("Aktuális árfolyamok tárolása");
    }
    TZorvantStepResult StoreHistoryRates(const TZorvantRunChoices &, TZorvantRates &, IZorvantStepHost &) override
    {
        return Failed("Visszamenőleges árfolyamok tárolása");
    }

private:
    // Shared by the four fetch and store methods; the two loaders build their derived result types
    // the same way.
    static TZorvantStepResult Failed(const char *step)
    {
        TZorvantStepResult r;
        r.Ok = false;
        r.Errors << Missing(step);
        return r;
    }
};
} // namespace

// Each call returns a new object; no state is shared between instances.
std::unique_ptr<IZorvantSteps> CreateZorvantSteps()
{
    return std::make_unique<TMissingSteps>();
}
