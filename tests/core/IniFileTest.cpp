/*
 * Checks TIniFile, which reads its file when constructed and keeps every change in memory until
 * UpdateFile writes the whole file out. An absent file reads as empty, while something that exists
 * but cannot be read throws EInOutError. Names match without letter case, and a rewrite keeps
 * comments, unknown keys, odd lines and spelling it does not change. The fixture's file lies in a
 * subfolder that does not exist yet, so a first UpdateFile must create it; WriteRaw and ReadRaw
 * get round the class to set up and inspect the exact bytes. TFileSizeLimit makes a write fail
 * half-way to show the old file survives.
 */
#include "core/IniFile.h"

#include "core/Exception.h"
#include "tests/core/QtPrinters.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <csignal>
#include <gtest/gtest.h>
#include <limits>
#include <sys/resource.h>

using namespace Qt::Literals::StringLiterals;

namespace {

class IniFileTest : public testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(FFolder.isValid()); }

    void WriteRaw(const QByteArray &Content) const
    {
        ASSERT_TRUE(QDir().mkpath(QFileInfo(FFileName).path()));
        QFile File(FFileName);
        ASSERT_TRUE(File.open(QIODevice::WriteOnly));
        ASSERT_EQ(File.write(Content), Content.size());
    }

    QByteArray ReadRaw() const
    {
        QFile File(FFileName);
        // A marker in place of the contents makes a missing file fail any comparison, even one
        // with empty expected contents.
        return File.open(QIODevice::ReadOnly) ? File.readAll() : QByteArray("<unreadable>");
    }

    QTemporaryDir FFolder;
    // Declared after FFolder so that FFolder is initialised first; the subfolder named here is
    // never created by the fixture.
    const QString FFileName = FFolder.filePath(u"Настройки/Pelicast.ini"_s);
};

TEST_F(IniFileTest, AbsentFileIsEmpty)
{
    const TIniFile Ini(FFileName);
    EXPECT_EQ(Ini.ReadString(u"Settings"_s, u"GatewayUser"_s, u"default"_s), u"default"_s);
    EXPECT_TRUE(Ini.ReadSections().isEmpty());
    // Reading must not create the file.
    EXPECT_FALSE(QFile::exists(FFileName));
}

TEST_F(IniFileTest, EveryTypeSurvivesARoundTrip)
{
    {
        TIniFile Ini(FFileName);
        Ini.WriteString(u"Settings"_s, u"GatewayUser"_s, u"Пётр Иванов"_s);
        Ini.WriteString(u"Settings"_s, u"Empty"_s, QString());
        // Written as an expression because the literal 2147483648 does not fit an int before the
        // minus is applied.
        Ini.WriteInteger(u"Settings"_s, u"Count"_s, -2147483647 - 1);
        Ini.WriteBool(u"Settings"_s, u"On"_s, true);
        Ini.WriteBool(u"Settings"_s, u"Off"_s, false);
        Ini.WriteFloat(u"Settings"_s, u"Ratio"_s, 0.1 + 0.2);
        Ini.WriteFloat(u"Settings"_s, u"Big"_s, 123456789012.5);
        Ini.WriteCurrency(u"Settings"_s, u"Balance"_s, Currency::FromUnits(123456789));
        Ini.WriteCurrency(u"Settings"_s, u"Tariff"_s, Currency::NotAvailable());
        Ini.UpdateFile();
    }
    const TIniFile Ini(FFileName);
    EXPECT_EQ(Ini.ReadString(u"Settings"_s, u"GatewayUser"_s), u"Пётр Иванов"_s);
    // A key that is present but empty gives the empty value, not the default.
    EXPECT_EQ(Ini.ReadString(u"Settings"_s, u"Empty"_s, u"default"_s), QString()) << "present but empty";
    EXPECT_EQ(Ini.ReadInteger(u"Settings"_s, u"Count"_s, 0), -2147483647 - 1);
    EXPECT_TRUE(Ini.ReadBool(u"Settings"_s, u"On"_s, false));
    EXPECT_FALSE(Ini.ReadBool(u"Settings"_s, u"Off"_s, true));
    // 0.1 + 0.2 is not exactly 0.3 in binary, so the comparison allows a few units in the last
    // place.
    EXPECT_DOUBLE_EQ(Ini.ReadFloat(u"Settings"_s, u"Ratio"_s, 0), 0.3);
    EXPECT_DOUBLE_EQ(Ini.ReadFloat(u"Settings"_s, u"Big"_s, 0), 123456789012.5);
    EXPECT_EQ(Ini.ReadCurrency(u"Settings"_s, u"Balance"_s, Currency()), Currency::FromUnits(123456789));
    EXPECT_EQ(Ini.ReadCurrency(u"Settings"_s, u"Tariff"_s, Currency()), Currency::NotAvailable());
}

TEST_F(IniFileTest, WritesTheCommonLayoutWithRussianDecimalComma)
{
    TIniFile Ini(FFileName);
    Ini.WriteString(u"Version"_s, u"NewVersion"_s, u"01.10.2013"_s);
    Ini.WriteFloat(u"Settings"_s, u"Ratio"_s, 1234567.25);
    Ini.WriteCurrency(u"Settings"_s, u"Balance"_s, Currency::FromUnits(1250000));
    Ini.WriteCurrency(u"Settings"_s, u"Tariff"_s, Currency::FromUnits(4500));
    Ini.WriteBool(u"Settings"_s, u"UsePackets"_s, true);
    Ini.WriteInteger(u"Version"_s, u"Build"_s, 42);
    Ini.UpdateFile();
    // A key added later to an existing section goes into it, so Build follows NewVersion; 1250000
    // units is written as 125 with no decimals, 4500 as 0,45, and true as 1, each line ending in
    // CRLF.
    EXPECT_EQ(ReadRaw(),
              QByteArray("[Version]\r\nNewVersion=01.10.2013\r\nBuild=42\r\n"
                         "[Settings]\r\nRatio=1234567,25\r\nBalance=125\r\nTariff=0,45\r\nUsePackets=1\r\n"));
}

TEST_F(IniFileTest, ReadsIntegersInDecimalAndHexadecimal)
{
    WriteRaw("[N]\nDec=42\nNeg=-7\nPlus=+5\nHex=0x1F\nUpperHex=0X1f\nNegHex=-0x10\nAllBits=0xFFFFFFFF\n"
             "Padded=  12  \nEmpty=\nWord=abc\nTrailing=12abc\nHexOnlyPrefix=0x\nHuge=99999999999\nFraction=1,5\n"
             "MinHex=-0x80000000\n");
    const TIniFile Ini(FFileName);
    const struct
    {
        const char *Key;
        int Expected;
    } Cases[] = {
        {"Dec", 42},      {"Neg", -7},      {"Plus", 5},      {"Hex", 31},
        {"UpperHex", 31}, {"NegHex", -16},  {"AllBits", -1},  {"Padded", 12},
        {"Empty", 99},    {"Word", 99},     {"Trailing", 99}, {"HexOnlyPrefix", 99},
        {"Huge", 99},     {"Fraction", 99}, {"Absent", 99},   {"MinHex", std::numeric_limits<int>::min()},
    };
    for (const auto &Case : Cases)
        EXPECT_EQ(Ini.ReadInteger(u"N"_s, QString::fromLatin1(Case.Key), 99), Case.Expected) << Case.Key;
}

TEST_F(IniFileTest, ReadsBooleansAsIntegers)
{
    WriteRaw("[B]\nOne=1\nZero=0\nTwo=2\nMinus=-1\nHex=0x0\nWord=true\nEmpty=\n");
    const TIniFile Ini(FFileName);
    const struct
    {
        const char *Key;
        bool Expected;
    } Cases[] = {{"One", true}, {"Zero", false}, {"Two", true}, {"Minus", true}, {"Hex", false}};
    for (const auto &Case : Cases) {
        EXPECT_EQ(Ini.ReadBool(u"B"_s, QString::fromLatin1(Case.Key), !Case.Expected), Case.Expected) << Case.Key;
    }
    for (const char *Key : {"Word", "Empty", "Absent"}) {
        // Text that is not an integer, an empty value and an absent key all return whatever
        // default is given.
        EXPECT_TRUE(Ini.ReadBool(u"B"_s, QString::fromLatin1(Key), true)) << Key;
        EXPECT_FALSE(Ini.ReadBool(u"B"_s, QString::fromLatin1(Key), false)) << Key;
    }
}

TEST_F(IniFileTest, ReadsDecimalsWithTheLocaleSeparator)
{
    WriteRaw("[D]\nComma=12,5\nNegative=-0,25\nInteger=3\nPoint=12.5\nEmpty=\nWord=x\n"
             "Money=0,12346\nMoneyDown=1,00004\nMoneyNegative=-1\nMoneyHuge=1e300\n");
    const TIniFile Ini(FFileName);
    EXPECT_DOUBLE_EQ(Ini.ReadFloat(u"D"_s, u"Comma"_s, 0), 12.5);
    EXPECT_DOUBLE_EQ(Ini.ReadFloat(u"D"_s, u"Negative"_s, 0), -0.25);
    EXPECT_DOUBLE_EQ(Ini.ReadFloat(u"D"_s, u"Integer"_s, 0), 3);
    // Only the comma is taken as the separator, so 12.5 gives the default.
    for (const QString &Key : {u"Point"_s, u"Empty"_s, u"Word"_s, u"Absent"_s})
        EXPECT_DOUBLE_EQ(Ini.ReadFloat(u"D"_s, Key, 7.5), 7.5) << Key.toStdString();

    const Currency Default = Currency::FromUnits(1);
    EXPECT_EQ(Ini.ReadCurrency(u"D"_s, u"Comma"_s, Default), Currency::FromUnits(125000));
    // Money is rounded to four decimals: 0,12346 becomes 1235 units, 1,00004 becomes 10000.
    EXPECT_EQ(Ini.ReadCurrency(u"D"_s, u"Money"_s, Default), Currency::FromUnits(1235));
    EXPECT_EQ(Ini.ReadCurrency(u"D"_s, u"MoneyDown"_s, Default), Currency::FromUnits(10000));
    EXPECT_EQ(Ini.ReadCurrency(u"D"_s, u"MoneyNegative"_s, Default), Currency::NotAvailable());
    // An amount too large for the units gives the default.
    EXPECT_EQ(Ini.ReadCurrency(u"D"_s, u"MoneyHuge"_s, Default), Default);
    EXPECT_EQ(Ini.ReadCurrency(u"D"_s, u"Point"_s, Default), Default);
}

TEST_F(IniFileTest, NamesCompareWithoutLetterCase)
{
    // Cyrillic names are folded for case as well as Latin ones.
    WriteRaw(u"[Группа]\nКлюч=1\n[Settings]\nGatewayUser=ivan\n"_s.toUtf8());
    TIniFile Ini(FFileName);
    EXPECT_EQ(Ini.ReadString(u"SETTINGS"_s, u"gatewayuser"_s), u"ivan"_s);
    EXPECT_EQ(Ini.ReadString(u"группа"_s, u"КЛЮЧ"_s), u"1"_s);
    EXPECT_TRUE(Ini.SectionExists(u"settings"_s));
    EXPECT_TRUE(Ini.ValueExists(u"settings"_s, u"GATEWAYUSER"_s));

    Ini.WriteString(u"settings"_s, u"GATEWAYUSER"_s, u"petr"_s);
    Ini.UpdateFile();
    EXPECT_EQ(ReadRaw(), u"[Группа]\r\nКлюч=1\r\n[Settings]\r\nGatewayUser=petr\r\n"_s.toUtf8())
        << "the existing spelling is kept";
}

TEST_F(IniFileTest, RewriteKeepsEverythingItDoesNotChange)
{
    // Covers comments, a key before any section, padding round a key, an unknown key, a line
    // without an equals sign, blank lines and a trailing comment.
    WriteRaw("; written by hand\r\n"
             "loose=line before any section\r\n"
             "\r\n"
             "[Settings]\r\n"
             "  GatewayUser = ivan  \r\n"
             "# the next key is unknown to the program\r\n"
             "Unknown=keep me\r\n"
             "no equals sign here\r\n"
             "\r\n"
             "[Customers]\r\n"
             "Width=10\r\n"
             "Obsolete=1\r\n"
             "\r\n"
             "; trailing comment\r\n");
    TIniFile Ini(FFileName);
    EXPECT_EQ(Ini.ReadString(u"Settings"_s, u"GatewayUser"_s), u"ivan"_s) << "blanks are trimmed";
    Ini.WriteString(u"Settings"_s, u"GatewayUser"_s, u"petr"_s);
    Ini.WriteString(u"Settings"_s, u"GatewayFrom"_s, u"TESTSMS"_s);
    Ini.DeleteKey(u"Customers"_s, u"Obsolete"_s);
    Ini.WriteInteger(u"Table2"_s, u"Width"_s, 20);
    Ini.UpdateFile();
    // The changed key is written back trimmed; a new key goes after the section's last non-blank
    // line, a deleted key's line goes, and a new section is appended at the end of the file.
    EXPECT_EQ(ReadRaw(), QByteArray("; written by hand\r\n"
                                    "loose=line before any section\r\n"
                                    "\r\n"
                                    "[Settings]\r\n"
                                    "GatewayUser=petr\r\n"
                                    "# the next key is unknown to the program\r\n"
                                    "Unknown=keep me\r\n"
                                    "no equals sign here\r\n"
                                    "GatewayFrom=TESTSMS\r\n"
                                    "\r\n"
                                    "[Customers]\r\n"
                                    "Width=10\r\n"
                                    "\r\n"
                                    "; trailing comment\r\n"
                                    "[Table2]\r\n"
                                    "Width=20\r\n"));
    EXPECT_FALSE(Ini.ValueExists(u""_s, u"loose"_s)) << "lines before the first section belong to none";
}

TEST_F(IniFileTest, ListsSectionsAndKeysInFileOrder)
{
    WriteRaw("[B]\nz=1\n; a=comment\na=2\n[A]\nk=3\n[b]\nZ=4\nm=5\n");
    const TIniFile Ini(FFileName);
    EXPECT_EQ(Ini.ReadSections(), QStringList({u"B"_s, u"A"_s}));
    // B and b are one section, listed once under its first spelling; its keys come in file order,
    // with the repeated Z and the comment line not listed.
    EXPECT_EQ(Ini.ReadSection(u"b"_s), QStringList({u"z"_s, u"a"_s, u"m"_s}));
    EXPECT_EQ(Ini.ReadString(u"B"_s, u"Z"_s), u"1"_s) << "the first occurrence wins";
    EXPECT_TRUE(Ini.ReadSection(u"missing"_s).isEmpty());
}

TEST_F(IniFileTest, DeletesKeysAndErasesSections)
{
    WriteRaw("[A]\nx=1\ny=2\n[B]\nx=3\n[a]\nX=4\n");
    TIniFile Ini(FFileName);
    Ini.DeleteKey(u"A"_s, u"x"_s);
    // Only the sections spelled A or a lose x; [B] keeps its own.
    EXPECT_FALSE(Ini.ValueExists(u"A"_s, u"x"_s)) << "every occurrence goes";
    EXPECT_TRUE(Ini.ValueExists(u"B"_s, u"x"_s));
    // Erasing by one spelling removes both A and a sections.
    Ini.EraseSection(u"a"_s);
    EXPECT_FALSE(Ini.SectionExists(u"A"_s));
    EXPECT_EQ(Ini.ReadSections(), QStringList({u"B"_s}));
    Ini.UpdateFile();
    EXPECT_EQ(ReadRaw(), QByteArray("[B]\r\nx=3\r\n"));
}

TEST_F(IniFileTest, ReadsUtf8WithByteOrderMarkAndAnyLineEnds)
{
    // The byte order mark is skipped, and a lone CR, a lone LF and CRLF each end a line.
    WriteRaw("\xEF\xBB\xBF[Settings]\rA=1\nB=\xD0\x96\r\n");
    const TIniFile Ini(FFileName);
    EXPECT_EQ(Ini.ReadSections(), QStringList({u"Settings"_s}));
    EXPECT_EQ(Ini.ReadString(u"Settings"_s, u"A"_s), u"1"_s);
    EXPECT_EQ(Ini.ReadString(u"Settings"_s, u"B"_s), u"Ж"_s);
}

TEST_F(IniFileTest, ValuesStayOnOneLine)
{
    TIniFile Ini(FFileName);
    Ini.WriteString(u"S"_s, u"Text"_s, u"a\r\nb\rc\nd"_s);
    Ini.WriteString(u"S"_s, u"Next"_s, u"[Injected]"_s);
    Ini.UpdateFile();
    const TIniFile Reread(FFileName);
    // Each line break becomes a space, so the value stays on one line.
    EXPECT_EQ(Reread.ReadString(u"S"_s, u"Text"_s), u"a b c d"_s);
    // Written after a key and an equals sign, the bracketed text stays a value and starts no
    // section.
    EXPECT_EQ(Reread.ReadSections(), QStringList({u"S"_s}));
    EXPECT_EQ(Reread.ReadSection(u"S"_s), QStringList({u"Text"_s, u"Next"_s}));
}

TEST_F(IniFileTest, UpdateLeavesNoTemporaryFilesBehind)
{
    TIniFile Ini(FFileName);
    Ini.WriteString(u"S"_s, u"K"_s, u"V"_s);
    Ini.UpdateFile();
    Ini.UpdateFile();
    // Writing twice still leaves only the settings file in the folder.
    EXPECT_EQ(QDir(FFolder.filePath(u"Настройки"_s)).entryList(QDir::Files), QStringList({u"Pelicast.ini"_s}));
}

TEST_F(IniFileTest, FolderThatCannotBeCreatedFailsCleanly)
{
    const QString Blocker = FFolder.filePath(u"file"_s);
    QFile File(Blocker);
    ASSERT_TRUE(File.open(QIODevice::WriteOnly));
    File.close();
    // A plain file stands where the settings folder would be created, so UpdateFile cannot make
    // the folder.
    TIniFile Ini(Blocker + u"/Pelicast.ini"_s);
    Ini.WriteString(u"S"_s, u"K"_s, u"V"_s);
    EXPECT_THROW(Ini.UpdateFile(), EInOutError);
}

// Limits the size of files this process may write, so that a write fails half-way even for a
// privileged user, who would ignore a read-only folder.
class TFileSizeLimit
{
public:
    explicit TFileSizeLimit(rlim_t Bytes)
    {
        getrlimit(RLIMIT_FSIZE, &FSaved);
        // Ignoring SIGXFSZ makes a write beyond the limit fail with an error rather than end the
        // process.
        FSavedHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit Limit = FSaved;
        Limit.rlim_cur = Bytes;
        // The limit may be refused; the test asserts on Active instead of running without it.
        FActive = setrlimit(RLIMIT_FSIZE, &Limit) == 0;
    }
    ~TFileSizeLimit()
    {
        // The saved limit and handler come back when the object leaves scope, before the test
        // checks the file.
        setrlimit(RLIMIT_FSIZE, &FSaved);
        std::signal(SIGXFSZ, FSavedHandler);
    }
    bool Active() const { return FActive; }

private:
    rlimit FSaved{};
    void (*FSavedHandler)(int) = nullptr;
    bool FActive = false;
};

TEST_F(IniFileTest, FailedWriteKeepsTheOldFileIntact)
{
    {
        TIniFile Ini(FFileName);
        Ini.WriteString(u"Settings"_s, u"GatewayUser"_s, u"ivan"_s);
        Ini.UpdateFile();
    }
    const QByteArray Before = ReadRaw();

    TIniFile Ini(FFileName);
    // The 100000-character value makes the new file far larger than the 4096-byte limit set below.
    Ini.WriteString(u"Settings"_s, u"Template"_s, QString(100000, u'x'));
    {
        TFileSizeLimit Limit(4096);
        ASSERT_TRUE(Limit.Active());
        EXPECT_THROW(Ini.UpdateFile(), EInOutError);
    }
    EXPECT_EQ(ReadRaw(), Before);
    // After the failed write the old contents are unchanged and no partial file is left in the
    // folder.
    EXPECT_EQ(QDir(FFolder.filePath(u"Настройки"_s)).entryList(QDir::Files), QStringList({u"Pelicast.ini"_s}));
}

TEST_F(IniFileTest, ExistingButUnreadableFileIsAnError)
{
    // A folder in place of the file makes construction throw instead of reading as empty.
    ASSERT_TRUE(QDir().mkpath(FFileName)); // a folder in place of the file
    EXPECT_THROW(TIniFile Ini(FFileName), EInOutError);
}

} // namespace
