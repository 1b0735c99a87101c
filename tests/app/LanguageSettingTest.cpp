#include "app/LanguageSetting.h"

#include "core/SettingsKeys.h"
#include "tests/app/TemporaryDataHome.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace K = SettingsKeys;

// What the next start reads from the stored value: the known codes, whatever their case and blanks; anything
// else means Russian.
TEST(LanguageSettingTest, TheNextStartReadsAKnownLanguageOrRussian)
{
    const struct
    {
        const char *Name;
        QString Stored; // null: no key at all
        QString Read;
    } Cases[] = {
        {"absent", QString(), u"ru"_s}, {"english", u"en"_s, u"en"_s}, {"upper case", u" EN "_s, u"en"_s},
        {"russian", u"ru"_s, u"ru"_s},  {"unknown", u"de"_s, u"ru"_s}, {"empty", u""_s, u"ru"_s},
    };
    for (const auto &Case : Cases) {
        SCOPED_TRACE(Case.Name);
        const TTemporaryDataHome Home;
        if (!Case.Stored.isNull())
            WriteSettings({{K::SectionSettings, K::Language, Case.Stored}});
        EXPECT_EQ(TLanguageSetting::Read(), Case.Read);
    }
}

// A stored choice changes that key alone: the other settings and comments of the file stay as they were.
TEST(LanguageSettingTest, StoringAChoiceKeepsTheRestOfTheFile)
{
    const TTemporaryDataHome Home;
    WriteSettings(
        {{K::SectionSettings, K::GatewayUser, u"shop"_s}, {K::SectionVersion, K::NewVersion, u"01.10.2013"_s}});
    QString Error;
    ASSERT_TRUE(TLanguageSetting::Write(u"en"_s, &Error)) << Error.toStdString();
    EXPECT_EQ(TLanguageSetting::Read(), u"en"_s);
    const TIniFile Ini(GetIniFileName());
    EXPECT_EQ(Ini.ReadString(K::SectionSettings, K::Language), u"en"_s);
    EXPECT_EQ(Ini.ReadString(K::SectionSettings, K::GatewayUser), u"shop"_s);
    EXPECT_EQ(Ini.ReadString(K::SectionVersion, K::NewVersion), u"01.10.2013"_s);
    ASSERT_TRUE(TLanguageSetting::Write(u"ru"_s, &Error)) << Error.toStdString();
    EXPECT_EQ(TLanguageSetting::Read(), u"ru"_s);
}

// A code the program does not speak, and a settings file that cannot be written, are refused with the reason;
// the stored language stays.
TEST(LanguageSettingTest, AnUnknownCodeOrAnUnwritableFileIsRefused)
{
    {
        const TTemporaryDataHome Home;
        WriteSettings({{K::SectionSettings, K::Language, u"en"_s}});
        QString Error;
        EXPECT_FALSE(TLanguageSetting::Write(u"de"_s, &Error));
        EXPECT_TRUE(Error.contains(u"de"_s)) << Error.toStdString();
        EXPECT_EQ(TLanguageSetting::Read(), u"en"_s);
    }
    {
        // A folder where the settings file should be: it can be neither read nor replaced.
        const TTemporaryDataHome Home;
        ASSERT_TRUE(QDir().mkpath(GetIniFileName()));
        QString Error;
        EXPECT_FALSE(TLanguageSetting::Write(u"en"_s, &Error));
        EXPECT_FALSE(Error.isEmpty());
        EXPECT_TRUE(QFileInfo(GetIniFileName()).isDir());
        EXPECT_EQ(TLanguageSetting::Read(), u"ru"_s);
    }
}
