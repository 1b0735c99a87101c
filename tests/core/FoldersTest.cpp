/*
 * Checks how the program's folders are worked out from the user's data location and the settings
 * file. SetUp points XDG_DATA_HOME at a temporary folder; each test then calls InitializeHelpers,
 * as a fresh start would, and reads the folder functions. The settings folder is Pelicast under
 * that location, and the data folder follows DatabasePath in Pelicast.ini only when that folder
 * exists. TearDown restores the variable and works the folders out again; the temporary-file tests
 * need no fixture.
 */
#include "core/Folders.h"

#include "core/Startup.h"
#include "tests/core/QtPrinters.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// Points the user's data location at a temporary folder and works the folders out again, as a fresh start
// of the program would; the real folders come back afterwards.
class FoldersTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(FHome.isValid());
        FSavedDataHome = qgetenv("XDG_DATA_HOME");
        FHadDataHome = qEnvironmentVariableIsSet("XDG_DATA_HOME");
        // Only takes effect once a test calls InitializeHelpers; until then the folders of the
        // previous start stay.
        qputenv("XDG_DATA_HOME", QFile::encodeName(FHome.path()));
    }

    void TearDown() override
    {
        if (FHadDataHome)
            qputenv("XDG_DATA_HOME", FSavedDataHome);
        else
            qunsetenv("XDG_DATA_HOME");
        // Running after the variable is restored brings back the real folders for the tests that
        // follow.
        InitializeHelpers();
    }

    QString Settings() const { return FHome.path() + u"/Pelicast"_s; }

    void WriteIni(const QByteArray &Content)
    {
        ASSERT_TRUE(QDir().mkpath(Settings()));
        QFile File(Settings() + u"/Pelicast.ini"_s);
        ASSERT_TRUE(File.open(QIODevice::WriteOnly));
        File.write(Content);
    }

    QTemporaryDir FHome;

private:
    QByteArray FSavedDataHome;
    bool FHadDataHome = false;
};

TEST_F(FoldersTest, WithoutSettingsFileEverythingLivesInTheSettingsFolder)
{
    InitializeHelpers();
    EXPECT_EQ(SettingsFolder(), Settings());
    EXPECT_EQ(DataFolder(), Settings());
    EXPECT_EQ(GetIniFileName(), Settings() + u"/Pelicast.ini"_s);
    EXPECT_EQ(GetDatabaseFileName(), Settings() + u"/Pelicast.db"_s);
    EXPECT_EQ(GetDataFilePath(u"Customers.col"_s), Settings() + u"/Customers.col"_s);
    // Working the folders out must not create the settings folder.
    EXPECT_FALSE(QFileInfo::exists(Settings())) << "the settings folder is not created at start-up";
}

TEST_F(FoldersTest, DatabasePathMovesTheDataFolder)
{
    const QString Database = FHome.path() + u"/База данных"_s;
    ASSERT_TRUE(QDir().mkpath(Database));
    // Lower-case section and key names, blanks round the equals sign, a folder name in Cyrillic
    // and a trailing slash are all accepted; DataFolder comes back without the slash.
    WriteIni(u"[settings]\r\ndatabasepath = "_s.toUtf8() + Database.toUtf8() + "/\r\n");
    InitializeHelpers();
    EXPECT_EQ(SettingsFolder(), Settings());
    EXPECT_EQ(DataFolder(), Database);
    EXPECT_EQ(GetDatabaseFileName(), Database + u"/Pelicast.db"_s);
    EXPECT_EQ(GetIniFileName(), Settings() + u"/Pelicast.ini"_s);
}

TEST_F(FoldersTest, MissingDatabaseFolderFallsBackToTheSettingsFolder)
{
    WriteIni("[Settings]\nDatabasePath=" + QFile::encodeName(FHome.path()) + "/gone\n");
    InitializeHelpers();
    // The named folder does not exist, so the data folder stays at the settings folder.
    EXPECT_EQ(DataFolder(), Settings());
}

TEST_F(FoldersTest, FoldersStayFixedUntilTheNextStart)
{
    InitializeHelpers();
    const QString Database = FHome.path() + u"/db"_s;
    ASSERT_TRUE(QDir().mkpath(Database));
    WriteIni("[Settings]\nDatabasePath=" + QFile::encodeName(Database) + "\n");
    // The new settings file is not read until the next InitializeHelpers.
    EXPECT_EQ(DataFolder(), Settings());
    InitializeHelpers();
    EXPECT_EQ(DataFolder(), Database);
}

TEST(TempFolderTest, IsAnExistingFolderWithoutTrailingDelimiter)
{
    const QString Folder = GetTempFolder();
    EXPECT_TRUE(QFileInfo(Folder).isDir());
    // The root folder is the only one allowed to end in a slash.
    EXPECT_TRUE(Folder == u"/"_s || !Folder.endsWith(u'/')) << Folder.toStdString();
}

TEST(TempFileNameTest, CreatesDistinctEmptyFilesInTheFolder)
{
    QTemporaryDir Folder;
    ASSERT_TRUE(Folder.isValid());
    const QString First = GetTempFileName(Folder.path());
    // A folder given with a trailing slash must lead to the same folder.
    const QString Second = GetTempFileName(Folder.path() + u'/');
    for (const QString &Name : {First, Second}) {
        const QFileInfo Info(Name);
        EXPECT_TRUE(Info.isFile()) << Name.toStdString();
        EXPECT_EQ(Info.size(), 0);
        EXPECT_TRUE(Info.fileName().startsWith(u"tmp"_s));
        EXPECT_EQ(Info.absolutePath(), QFileInfo(Folder.path()).absoluteFilePath());
    }
    EXPECT_NE(First, Second);
}

TEST(TempFileNameTest, EmptyFolderMeansTheTempFolder)
{
    const QString Name = GetTempFileName();
    ASSERT_FALSE(Name.isEmpty());
    EXPECT_EQ(QFileInfo(Name).absolutePath(), QFileInfo(GetTempFolder()).absoluteFilePath());
    // The file was made in the real temporary folder, so the test removes it itself.
    EXPECT_TRUE(QFile::remove(Name));
}

TEST(TempFileNameTest, MissingFolderGivesEmpty)
{
    QTemporaryDir Folder;
    ASSERT_TRUE(Folder.isValid());
    EXPECT_EQ(GetTempFileName(Folder.path() + u"/missing"_s), QString());
}

} // namespace
