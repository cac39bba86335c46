#pragma once
// The catalogue of the maker's programs and modules: short name, long name,
// key text (used in file names) and colour of each, and the "about" details.

#include "foundation/qzCommonTypes.h"

#include <QString>

#include <cstdint>
#include <memory>

enum TQuenlorProgramokType {
    qpNincs,  // no product
    qpKonyveles,
    qpBerszamfejtes,
    qpSzamlazas,
    qpKeszlet,
    qpTargyiEszkoz,
    qpPenztar,
    qpBank,
    qpArfolyam,
    qpIktato,
    qpGepjarmu,
    qpSzerzodes,
    qpKontrolling,
    qpAdatszolgaltatas,
    qpEAfa,
    qpRendeles,
    qpSzerviz,
    qpKozos,
};
inline constexpr int QuenlorProgramCount = 18;

enum TQuenlorProgramModulsType {
    qmNincs,  // no module
    qmFokonyv,
    qmVevo,
    qmSzallito,
    qmAfa,
    qmKoltseg,
    qmLeltar,
    qmMerleg,
    qmJelentes,
};
inline constexpr int QuenlorModulCount = 9;

// Indexed by product.
extern const char *const QuenlorProgramShortNames[QuenlorProgramCount];
extern const char *const QuenlorProgramLongNames[QuenlorProgramCount];
extern const char *const QuenlorProgramSortConsts[QuenlorProgramCount];
extern const uint32_t QuenlorProgramColors[QuenlorProgramCount];
// Indexed by module; the short name is also the key text.
extern const char *const QuenlorModulShortNames[QuenlorModulCount];
extern const char *const QuenlorModulLongNames[QuenlorModulCount];
extern const uint32_t QuenlorModulColors[QuenlorModulCount];

// Contact details of a product, each value with its caption.
class TQuenlorProgramInformation
{
public:
    TQuenlorProgramInformation(TQuenlorProgramokType product, TQuenlorProgramModulsType modul);

    QString forgalmazoCaption, forgalmazo;
    QString telefonCaption, telefon;
    QString emailCaption, email;
    QString internetCaption, internet;
    QString facebookCaption, facebook;
    QString verzioCaption, verzio;
    QString utolsoFrissitesCaption, utolsoFrissites;
    QString egyeb1Caption, egyeb1;
    QString egyeb2Caption, egyeb2;

    // Caption → value items in the order above; the caller owns the list.
    std::unique_ptr<TConstNameValueObjectList> GetInfoNameValue() const;
};

// The first product whose short name equals the name (ASCII case folded); 0 when none.
TQuenlorProgramokType ProgramIndexByName(const QString &name);

class TQuenlorPrograms
{
public:
    static std::unique_ptr<TQuenlorProgramInformation> getConstantInformation(TQuenlorProgramokType product,
                                                                             TQuenlorProgramModulsType modul);
    // The module's entry when a module is given, else the product's.
    static uint32_t GetColor(TQuenlorProgramokType product, TQuenlorProgramModulsType modul);
    static QString SortConst(TQuenlorProgramokType product, TQuenlorProgramModulsType modul);
    static QString SortName(TQuenlorProgramokType product, TQuenlorProgramModulsType modul);
    static QString LongName(TQuenlorProgramokType product, TQuenlorProgramModulsType modul);
};
