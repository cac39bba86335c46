/*
 * Catalogue of the business system's products and modules. Each product has a short code, a long
 * name, a sort constant and a colour, and each module a short code, a long name and a colour, held
 * in parallel arrays indexed by the two enums; index 0 of each stands for "none". The
 * TQuenlorPrograms lookups take a product and a module and use the module's entry whenever one is
 * given, the product's otherwise. TQuenlorProgramInformation supplies the vendor captions and
 * texts shown on an about page as name-value pairs.
 */
#include "foundation/qzQuenlorProgramConsts.h"

#include "platform/rtl/rtlStrings.h"

// Order must match the product enum, since ProgramIndexByName turns a position here into that
// enum.
const char *const QuenlorProgramShortNames[QuenlorProgramCount] = {
    "NINCS", "KONY", "BERP", "SZLA", "KESZ", "TESZ", "PENZ", "BANK", "ARFO",
    "IKTA",  "GEPJ", "SZER", "KONT", "ADAT", "EAFA", "REND", "SZRV", "KOZO",
};
const char *const QuenlorProgramLongNames[QuenlorProgramCount] = {
    "Nincs program",
    "Quenlor Könyvelés",
    "Quenlor Bérszámfejtés",
    "Quenlor Számlázás",
    "Quenlor Készletnyilvántartás",
    "Quenlor Tárgyi eszköz",
    "Quenlor Pénztár",
    "Quenlor Bank",
    "Quenlor Árfolyamletöltő",
    "Quenlor Iktató",
    "Quenlor Gépjármű-nyilvántartás",
    "Quenlor Szerződés-nyilvántartás",
    "Quenlor Kontrolling",
    "Quenlor Adatszolgáltatás",
    "Quenlor e-ÁFA",
    "Quenlor Rendeléskezelés",
    "Quenlor Szerviz",
    "Quenlor Közös beállítások",
};
// Used by SortConst when no module is given; each entry is the short code with a leading "Q",
// except index 0.
const char *const QuenlorProgramSortConsts[QuenlorProgramCount] = {
    "QNONE", "QKONY", "QBERP", "QSZLA", "QKESZ", "QTESZ", "QPENZ", "QBANK", "QARFO",
    "QIKTA", "QGEPJ", "QSZER", "QKONT", "QADAT", "QEAFA", "QREND", "QSZRV", "QKOZO",
};
// One colour value per product, in the same order as the names.
const uint32_t QuenlorProgramColors[QuenlorProgramCount] = {
    0x00FFFFFF, 0x00F0D0B0, 0x00B0F0D0, 0x00D0B0F0, 0x00B0D0F0, 0x00F0B0D0, 0x00D0F0B0, 0x00C0C0F0, 0x00C0F0C0,
    0x00F0C0C0, 0x00E0E0B0, 0x00B0E0E0, 0x00E0B0E0, 0x00D0D0D0, 0x00A0E0F0, 0x00F0E0A0, 0x00E0A0F0, 0x00F0F0E0,
};
// Index 0 is empty because it stands for "no module", which the lookups never read from these
// tables.
const char *const QuenlorModulShortNames[QuenlorModulCount] = {
    "", "FOKO", "VEVO", "SZAL", "AFAM", "KOLT", "LELT", "MERL", "JELE",
};
const char *const QuenlorModulLongNames[QuenlorModulCount] = {
    "", "Főkönyv", "Vevők", "Szállítók", "ÁFA", "Költségek", "Leltár", "Mérleg", "Jelentések",
};
const uint32_t QuenlorModulColors[QuenlorModulCount] = {
    0x00FFFFFF, 0x00E8D8C8, 0x00C8E8D8, 0x00D8C8E8, 0x00C8D8E8, 0x00E8C8D8, 0x00D8E8C8, 0x00D0D0E8, 0x00D0E8D0,
};

// Both arguments are ignored, so every product and module gets the same vendor texts; the version,
// last-update and other fields are not set here.
TQuenlorProgramInformation::TQuenlorProgramInformation(TQuenlorProgramokType, TQuenlorProgramModulsType)
    : forgalmazoCaption(QStringLiteral("Kizárólagos forgalmazó:")),
      forgalmazo(QStringLiteral("Quenlor Szoftver Kft., 1111 Budapest, Minta utca 1.")),
      telefonCaption(QStringLiteral(" Telefon: ")),
      telefon(QStringLiteral("+36 1 555 0100, fax: +36 1 555 0101")),
      emailCaption(QStringLiteral("Email: ")),
      email(QStringLiteral("info@quenlor.example")),
      internetCaption(QStringLiteral("Internet:")),
      internet(QStringLiteral("www.quenlor.example")),
      facebookCaption(QStringLiteral("Facebook:")),
      facebook(QStringLiteral("facebook.com/quenlor.example")),
      verzioCaption(QStringLiteral("Verzió:")),
      utolsoFrissitesCaption(QStringLiteral("Utolsó frissítés:"))
{
}

std::unique_ptr<TConstNameValueObjectList> TQuenlorProgramInformation::GetInfoNameValue() const
{
    auto list = std::make_unique<TConstNameValueObjectList>();
    // Nine caption-value pairs in the order they are listed; pointers avoid copying the fields
    // just to build the table.
    const QString *pairs[][2] = {
        {&forgalmazoCaption, &forgalmazo}, {&telefonCaption, &telefon},   {&emailCaption, &email},
        {&internetCaption, &internet},     {&facebookCaption, &facebook}, {&verzioCaption, &verzio},
        {&utolsoFrissitesCaption, &utolsoFrissites}, {&egyeb1Caption, &egyeb1}, {&egyeb2Caption, &egyeb2},
    };
    for (const auto &p : pairs)
        list->Add(NewConstNameValue(*p[0], TVariant::FromString(*p[1])));
    return list;
}

TQuenlorProgramokType ProgramIndexByName(const QString &name)
{
    // ASCII upper-casing on both sides makes "kony" and "KONY" both give index 1; any name not
    // listed gives 0.
    const QString wanted = UpperCaseAscii(name);
    for (int i = 0; i < QuenlorProgramCount; ++i)
        if (UpperCaseAscii(QString::fromUtf8(QuenlorProgramShortNames[i])) == wanted)
            return TQuenlorProgramokType(i);
    return TQuenlorProgramokType(0);
}

std::unique_ptr<TQuenlorProgramInformation> TQuenlorPrograms::getConstantInformation(TQuenlorProgramokType product,
                                                                                    TQuenlorProgramModulsType modul)
{
    return std::make_unique<TQuenlorProgramInformation>(product, modul);
}

uint32_t TQuenlorPrograms::GetColor(TQuenlorProgramokType product, TQuenlorProgramModulsType modul)
{
    // The arguments index the tables directly, so both must lie within their counts; a module
    // other than qmNincs wins over the product.
    return modul != qmNincs ? QuenlorModulColors[modul] : QuenlorProgramColors[product];
}

QString TQuenlorPrograms::SortConst(TQuenlorProgramokType product, TQuenlorProgramModulsType modul)
{
    // With a module, the sort constant is the module's short code, since modules have no
    // sort-constant table.
    return QString::fromUtf8(modul != qmNincs ? QuenlorModulShortNames[modul] : QuenlorProgramSortConsts[product]);
}

QString TQuenlorPrograms::SortName(TQuenlorProgramokType product, TQuenlorProgramModulsType modul)
{
    return QString::fromUtf8(modul != qmNincs ? QuenlorModulShortNames[modul] : QuenlorProgramShortNames[product]);
}

QString TQuenlorPrograms::LongName(TQuenlorProgramokType product, TQuenlorProgramModulsType modul)
{
    return QString::fromUtf8(modul != qmNincs ? QuenlorModulLongNames[modul] : QuenlorProgramLongNames[product]);
}
