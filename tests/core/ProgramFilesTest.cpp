#include "core/ProgramFiles.h"

#include "tests/core/QtPrinters.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

struct TLayoutCase
{
    const char *Name;
    QStringList Folders;   // created below the root
    QStringList Files;     // created below the root, empty
    QString ProgramFolder; // below the root
    QString ExpectedData;  // below the root; empty: none found
};

void PrintTo(const TLayoutCase &Case, std::ostream *Stream)
{
    *Stream << Case.Name;
}

class ProgramDataFolderTest : public testing::TestWithParam<TLayoutCase>
{
};

TEST_P(ProgramDataFolderTest, FindsTheShippedFilesRelativeToTheProgram)
{
    const TLayoutCase &Case = GetParam();
    QTemporaryDir Root;
    ASSERT_TRUE(Root.isValid());
    const QDir Dir(Root.path());
    for (const QString &Folder : Case.Folders)
        ASSERT_TRUE(Dir.mkpath(Folder));
    for (const QString &File : Case.Files) {
        QFile Empty(Dir.filePath(File));
        ASSERT_TRUE(Empty.open(QIODevice::WriteOnly));
    }
    const QString Expected = Case.ExpectedData.isEmpty() ? QString() : QDir::cleanPath(Dir.filePath(Case.ExpectedData));
    EXPECT_EQ(ProgramDataFolder(Dir.filePath(Case.ProgramFolder)), Expected);
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, ProgramDataFolderTest,
    testing::Values(TLayoutCase{"Installed",
                                {u"usr/bin"_s, u"usr/share/pelicast/translations"_s},
                                {},
                                u"usr/bin"_s,
                                u"usr/share/pelicast"_s},
                    TLayoutCase{"InstalledWithoutDataFiles", {u"opt/bin"_s}, {}, u"opt/bin"_s, QString()},
                    TLayoutCase{"BuildTreeProgram",
                                {u"build/src/app"_s, u"build/share/pelicast/translations"_s},
                                {u"build/CMakeCache.txt"_s},
                                u"build/src/app"_s,
                                u"build/share/pelicast"_s},
                    TLayoutCase{"BuildTreeTestProgram",
                                {u"build/tests"_s, u"build/share/pelicast"_s},
                                {u"build/CMakeCache.txt"_s},
                                u"build/tests"_s,
                                u"build/share/pelicast"_s},
                    // The nearest build tree counts: a program of one build never takes another build's files.
                    TLayoutCase{"NearestBuildTree",
                                {u"outer/inner/src/app"_s, u"outer/share/pelicast"_s},
                                {u"outer/CMakeCache.txt"_s, u"outer/inner/CMakeCache.txt"_s},
                                u"outer/inner/src/app"_s,
                                QString()},
                    TLayoutCase{"FolderFarBelowABuildTree",
                                {u"build/a/b/c/d"_s, u"build/share/pelicast"_s},
                                {u"build/CMakeCache.txt"_s},
                                u"build/a/b/c/d"_s,
                                QString()},
                    // A file where the folder belongs is no data folder.
                    TLayoutCase{"FileInPlaceOfTheFolder",
                                {u"usr/bin"_s, u"usr/share"_s},
                                {u"usr/share/pelicast"_s},
                                u"usr/bin"_s,
                                QString()}),
    [](const testing::TestParamInfo<TLayoutCase> &Info) { return std::string(Info.param.Name); });

TEST(HelperProgramPathTest, PrefersTheHelperBesideTheProgramElseTheInstalledHelperFolder)
{
    QTemporaryDir Root;
    ASSERT_TRUE(Root.isValid());
    const QDir Dir(Root.path());
    ASSERT_TRUE(Dir.mkpath(u"bin"_s));
    const QString ProgramFolder = Dir.filePath(u"bin"_s);

    EXPECT_EQ(HelperProgramPath(ProgramFolder, u"pelicast-xls-reader"_s),
              QDir::cleanPath(Dir.filePath(u"lib/pelicast/pelicast-xls-reader"_s)));

    QFile Beside(Dir.filePath(u"bin/pelicast-xls-reader"_s));
    ASSERT_TRUE(Beside.open(QIODevice::WriteOnly));
    Beside.close();
    EXPECT_EQ(HelperProgramPath(ProgramFolder, u"pelicast-xls-reader"_s), Beside.fileName());

    // A folder of that name is not the helper.
    ASSERT_TRUE(Dir.mkpath(u"bin/other-helper"_s));
    EXPECT_EQ(HelperProgramPath(ProgramFolder, u"other-helper"_s),
              QDir::cleanPath(Dir.filePath(u"lib/pelicast/other-helper"_s)));
}

} // namespace
