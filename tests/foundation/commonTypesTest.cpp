/*
 * Checks the name-value list behind constant information and the catalogue of programs and
 * modules. The list keeps insertion order and lets Add store duplicate names. addOrUpdate removes
 * every entry with that name and appends one new entry, and saveTofile appends a line per entry in
 * the chosen encoding. The catalogue maps short names to program indices and returns names,
 * constants, colours and an information list for each program and module pair.
 */
#include "foundation/qzCommonTypes.h"
#include "foundation/qzQuenlorProgramConsts.h"

#include "platform/rtl/rtlExceptions.h"
#include "platform/rtl/rtlFolders.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TEST(NameValueList, AddOrUpdateDeleteAndFind)
{
    TConstNameValueObjectList list;
    // Trace: Add makes [A=1, b, A=2]. addOrUpdate removes both A entries and appends A=3, giving
    // [b, A=3].
    list.Add(NewConstNameValue("A", TVariant::FromInteger(1)));
    list.Add(NewConstNameValue("b", TVariant::FromString("x")));
    list.Add(NewConstNameValue("A", TVariant::FromInteger(2)));
    list.addOrUpdate(NewConstNameValue("A", TVariant::FromInteger(3)));
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list.Items(0).name, QStringLiteral("b"));
    EXPECT_EQ(list.Items(1).name, QStringLiteral("A"));  // the new one, at the end
    EXPECT_EQ(list.Items(1).value.AsInteger(), 3);
    // An index past the end throws EListError.
    EXPECT_THROW(list.Items(2), EListError);

    EXPECT_EQ(list.FindValuebyname("A").AsInteger(), 3);
    // A missing name yields an empty string variant rather than an error.
    const TVariant missing = list.FindValuebyname("a");  // case-sensitive
    EXPECT_TRUE(missing.IsString());
    EXPECT_EQ(missing.AsString(), QString());

    TConstNameValueObjectList copy;
    copy.CopyValuesFrom(&list);
    // A null source leaves the target unchanged.
    copy.CopyValuesFrom(nullptr);
    list.deleteValueByName("B");  // exact name only
    EXPECT_EQ(list.Count(), 2);
    list.deleteValueByName("b");
    EXPECT_EQ(list.Count(), 1);
    ASSERT_EQ(copy.Count(), 2);  // copies, not shared items
    EXPECT_EQ(copy.Items(0).value.AsString(), QStringLiteral("x"));

    // Copying a list into itself appends only the two items it held before the call.
    copy.CopyValuesFrom(&copy);  // its own items once more, in order
    ASSERT_EQ(copy.Count(), 4);
    EXPECT_EQ(copy.Items(2).name, QStringLiteral("b"));
    EXPECT_EQ(copy.Items(3).value.AsInteger(), 3);
}

TEST(NameValueList, SaveToFileAppendsWithThePreamble)
{
    QTemporaryDir dir(PrivateTempDir() + QStringLiteral("nvTest-XXXXXX"));
    const QString path = dir.filePath(QStringLiteral("about.txt"));
    TConstNameValueObjectList list;
    list.Add(NewConstNameValue(QStringLiteral("Verzió:"), TVariant::FromString("27")));

    EXPECT_FALSE(list.saveTofile(path, QStringLiteral(" "), TTextEncoding::UTF8));
    EXPECT_FALSE(list.saveTofile(path, QStringLiteral("="), TTextEncoding::UTF8));
    list.saveTofile(path, QStringLiteral("\t"), TTextEncoding::Ansi);
    // With an empty separator the name and value are joined directly. Unicode writes UTF-16LE with
    // an FF FE mark, and the line end is two single bytes.
    list.saveTofile(path, QString(), TTextEncoding::Unicode);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The size adds up the pieces: 3 + 13 for each UTF-8 line (ó takes two bytes), 12 for the code
    // page line, then 2 + 18 + 2 for the UTF-16 mark, text and line end.
    EXPECT_EQ(f.readAll(), QByteArray("\xEF\xBB\xBFVerzi\xC3\xB3: 27\r\n"
                                      "\xEF\xBB\xBFVerzi\xC3\xB3:=27\r\n"
                                      "Verzi\xF3:\t27\r\n"
                                      "\xFF\xFEV\0e\0r\0z\0i\0\xF3\0:\0"
                                      "2\0"
                                      "7\0\r\n",
                                      3 + 13 + 3 + 13 + 12 + 2 + 18 + 2));
}

TEST(ProgramCatalogue, LookupAndEntries)
{
    EXPECT_EQ(ProgramIndexByName("kony"), qpKonyveles);
    // Lookup is exact: a leading space gives qpNincs, and an unknown name gives index 0.
    EXPECT_EQ(ProgramIndexByName(" KONY"), qpNincs);  // no trimming
    EXPECT_EQ(ProgramIndexByName("nothing"), TQuenlorProgramokType(0));
    EXPECT_EQ(TQuenlorPrograms::SortName(qpBank, qmNincs), QStringLiteral("BANK"));
    EXPECT_EQ(TQuenlorPrograms::SortConst(qpBank, qmNincs), QStringLiteral("QBANK"));
    EXPECT_EQ(TQuenlorPrograms::SortConst(qpBank, qmVevo), QStringLiteral("VEVO"));  // the module's entry
    EXPECT_EQ(TQuenlorPrograms::LongName(qpKonyveles, qmFokonyv), QStringLiteral("Főkönyv"));
    EXPECT_EQ(TQuenlorPrograms::GetColor(qpBank, qmNincs), QuenlorProgramColors[qpBank]);

    const auto info = TQuenlorPrograms::getConstantInformation(qpKonyveles, qmNincs);
    const auto items = info->GetInfoNameValue();
    // The information list has nine entries, and the version entry in sixth place has an empty
    // value.
    ASSERT_EQ(items->Count(), 9);
    EXPECT_EQ(items->Items(0).name, QStringLiteral("Kizárólagos forgalmazó:"));
    EXPECT_EQ(items->Items(1).name, QStringLiteral(" Telefon: "));
    EXPECT_EQ(items->Items(5).name, QStringLiteral("Verzió:"));
    EXPECT_EQ(items->Items(5).value.AsString(), QString());
    EXPECT_EQ(items->Items(6).name, QStringLiteral("Utolsó frissítés:"));
}

} // namespace
