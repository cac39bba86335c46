// Delimited batch input: rows of code page 1250 text read into parameters.
#include "database/qzSql.h"

#include "platform/rtl/rtlCodePage1250.h"
#include "platform/rtl/rtlExceptions.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class BatchInputTest : public ::testing::Test
{
protected:
    // Writes the bytes to a file of the given name in the temporary folder and returns its full
    // path. Opening write-only truncates, so a later call with the same name replaces the earlier
    // contents, and the cases below rely on that when they reuse the default name or "bad.txt".
    QString Write(const QByteArray &bytes, const QString &name = QStringLiteral("in.txt"))
    {
        const QString path = dir.filePath(name);
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        return path;
    }
    // Every row as "v1|v2|...", nulls as <null>.
    QStringList ReadAll(TQZInputDelimitedFile &in, int paramCount)
    {
        // The parameter list is rebuilt on every call, so one fixture can read several files with
        // different parameter counts. Names run P1, P2 and so on, and the pairs in types are
        // applied afterwards by zero-based index.
        params.Clear();
        for (int i = 0; i < paramCount; ++i)
            params.Add(QStringLiteral("P%1").arg(i + 1));
        for (auto &[index, type] : types)
            params.Param(index)->SetDataType(type);
        in.Params = &params;
        // Params must be set before ReadyFile, and ReadyFile must run before the first
        // ReadParameters.
        in.ReadyFile();
        QStringList rows;
        while (in.ReadParameters()) {
            QStringList cells;
            for (int i = 0; i < params.Count(); ++i)
                cells << (params.Param(i)->IsNull() ? QStringLiteral("<null>") : params.Param(i)->AsString());
            rows << cells.join(QLatin1Char('|'));
            // Each parameter is cleared after its row is recorded, so a value from one row cannot
            // show up in the next.
            for (int i = 0; i < params.Count(); ++i)
                params.Param(i)->Clear();
        }
        return rows;
    }

    QTemporaryDir dir;
    TParams params;
    // Pairs of zero-based parameter index and data type that ReadAll applies after building the
    // list. When it is empty, every parameter keeps its default type.
    std::vector<std::pair<int, TFieldType>> types;
};

TEST_F(BatchInputTest, RowsColumnsAndLineEnds)
{
    // One table row: a label for the failure message, the file bytes, the parameter count and the
    // expected rows in ReadAll's form.
    struct TCase
    {
        const char *name;
        QByteArray bytes;
        int params;
        QStringList rows;
    } cases[] = {
        {"tab and CR LF", "a\tb\r\nc\td\r\n", 2, {"a|b", "c|d"}},
        {"lone CR", "a\tb\rc\td\r\n", 2, {"a|b", "c|d"}},
        {"last line without delimiter", "a\tb\r\nc\td", 2, {"a|b", "c|d"}},
        {"short last line", "a\tb\r\nc", 2, {"a|b"}},
        {"extra columns ignored", "a\tb\tz\r\n", 2, {"a|b"}},
        {"empty file", "", 2, {}},
        {"code page 1250", StringToCp1250(QStringLiteral("árvíztűrő\tŐ\r\n")), 2, {"árvíztűrő|Ő"}},
    };
    // A short row is dropped only when it is the unterminated last line: "a\tb\r\nc" yields just
    // "a|b". Extra values are ignored, and a lone CR ends a row just as CR LF does.
    for (const TCase &c : cases) {
        TQZInputDelimitedFile in;
        in.SetFilename(Write(c.bytes));
        EXPECT_EQ(ReadAll(in, c.params), c.rows) << c.name;
    }
    // CR ends a column by itself: the LF after it is the row delimiter, not part of it.
    TQZInputDelimitedFile crColumns;
    crColumns.ColDelimiter = QStringLiteral("\r");
    crColumns.RowDelimiter = QStringLiteral("\n");
    crColumns.SetFilename(Write("a\r\nb\r\n", QStringLiteral("cr.txt")));
    // Each line holds a single column, so the second parameter stays null in both rows.
    EXPECT_EQ(ReadAll(crColumns, 2), (QStringList{"a|<null>", "b|<null>"}));
}

TEST_F(BatchInputTest, TitlesBlanksAndNulls)
{
    TQZInputDelimitedFile in;
    // SkipTitles skips one value per parameter. T1 and T2 are consumed, T3 opens the first row,
    // and the row delimiter ends that row with P2 null. In "a\t\tc" the empty value also reads as
    // null for an untyped parameter, and c is ignored.
    in.SetFilename(Write("T1\tT2\tT3\r\na\t\tc\r\n"));
    in.SkipTitles = true;
    // Two parameters: the third title is left to the first row.
    EXPECT_EQ(ReadAll(in, 2), (QStringList{"T3|<null>", "a|<null>"}));

    TQZInputDelimitedFile blanks;
    blanks.SetFilename(Write("a\t\tc\r\n", QStringLiteral("b.txt")));
    // The same file is read three times. With ReadBlanksAsNull the empty middle value is null
    // whatever its type; without it, an ftInteger parameter still reads it as null.
    blanks.ReadBlanksAsNull = true;
    EXPECT_EQ(ReadAll(blanks, 3), QStringList{"a|<null>|c"});
    blanks.ReadBlanksAsNull = false;
    types = {{1, ftInteger}};
    EXPECT_EQ(ReadAll(blanks, 3), QStringList{"a|<null>|c"});  // only text takes an empty string
    types = {{1, ftString}};
    EXPECT_EQ(ReadAll(blanks, 3), QStringList{"a||c"});
}

// A short row never takes the values of the row before it.
TEST_F(BatchInputTest, ShortRowLeavesNoValueOfThePreviousRow)
{
    // The second row has a single value. P2 must come out empty but not null, and the integer P3
    // must come out null, although the first row gave them b and 1.
    TQZInputDelimitedFile in;
    in.SetFilename(Write("a\tb\t1\r\nc\r\n"));
    params.Add(QStringLiteral("P1"));
    params.Add(QStringLiteral("P2"))->SetDataType(ftString);
    params.Add(QStringLiteral("P3"))->SetDataType(ftInteger);
    in.Params = &params;
    // Unlike ReadAll, nothing clears the parameters between the two reads, so any value left over
    // from the first row would show here.
    in.ReadyFile();
    ASSERT_TRUE(in.ReadParameters());
    EXPECT_EQ(params.Param(1)->AsString(), QStringLiteral("b"));
    ASSERT_TRUE(in.ReadParameters());
    EXPECT_EQ(params.Param(0)->AsString(), QStringLiteral("c"));
    EXPECT_FALSE(params.Param(1)->IsNull());
    EXPECT_EQ(params.Param(1)->AsString(), QString());
    EXPECT_TRUE(params.Param(2)->IsNull());
    // The file ends after the second row delimiter, so a third read returns false.
    EXPECT_FALSE(in.ReadParameters());
}

TEST_F(BatchInputTest, BlobFilesStayInsideTheirFolder)
{
    Write("tartalom", QStringLiteral("blob1.bin"));
    TQZInputDelimitedFile in;
    // With ReadBlobFromFolder, the value of an ftBlob parameter is taken as a file name under
    // BlobFolder, and the parameter receives that file's contents. The folder path keeps its
    // trailing slash.
    in.ReadBlobFromFolder = true;
    in.BlobFolder = dir.path() + QLatin1Char('/');
    types = {{1, ftBlob}};
    in.SetFilename(Write("1\tblob1.bin\r\n"));
    EXPECT_EQ(ReadAll(in, 2), QStringList{"1|tartalom"});
    // Parent steps, an absolute path, a backslash and a bare ".." each raise Exception instead of
    // reading a file.
    for (const char *name : {"../blob1.bin", "/etc/passwd", "sub\\x", ".."}) {
        in.SetFilename(Write(QByteArray("2\t") + name + "\r\n", QStringLiteral("bad.txt")));
        EXPECT_THROW(ReadAll(in, 2), Exception) << name;
    }
    // A link inside the folder that leads out of it.
    QTemporaryDir outside;
    QFile secret(outside.filePath(QStringLiteral("secret.bin")));
    secret.open(QIODevice::WriteOnly);
    secret.write("titok");
    secret.close();
    // link.bin is a symbolic link inside the folder whose target lies outside it. The test stops
    // here if the platform cannot create the link.
    ASSERT_TRUE(QFile::link(secret.fileName(), dir.filePath(QStringLiteral("link.bin"))));
    in.SetFilename(Write("4\tlink.bin\r\n", QStringLiteral("link.txt")));
    EXPECT_THROW(ReadAll(in, 2), Exception);
    // A name with no file behind it raises as well.
    in.SetFilename(Write("3\tnincs.bin\r\n", QStringLiteral("missing.txt")));
    EXPECT_THROW(ReadAll(in, 2), Exception);
}

} // namespace
