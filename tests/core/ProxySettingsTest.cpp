#include "core/ProxySettings.h"

#include "core/Folders.h"
#include "core/IniFile.h"
#include "core/SettingsKeys.h"
#include "tests/app/TemporaryDataHome.h"
#include "tests/core/QtPrinters.h"

#include <QFile>

#include <gtest/gtest.h>
#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace {

// Settings objects hold a lock, so they live on the heap here.
std::unique_ptr<TProxySettings> Make(bool UseProxy, const QString &Proxy, const QString &UserName,
                                     const QString &Password)
{
    auto Settings = std::make_unique<TProxySettings>();
    Settings->SetUseProxy(UseProxy);
    Settings->SetProxy(Proxy);
    Settings->SetProxyUserName(UserName);
    Settings->SetProxyPassword(Password);
    return Settings;
}

} // namespace

TEST(ProxySettingsTest, PropertiesShowOnlyUsableValues)
{
    const struct
    {
        const char *Name;
        bool UseProxy;
        QString Proxy, UserName, Password;
        QString ExpectedProxy, ExpectedUserName, ExpectedPassword;
    } Cases[] = {
        {"all set", true, u"proxy:3128"_s, u"user"_s, u"pw"_s, u"proxy:3128"_s, u"user"_s, u"pw"_s},
        {"switched off", false, u"proxy:3128"_s, u"user"_s, u"pw"_s, {}, {}, {}},
        {"blank proxy hides the credentials", true, u"  "_s, u"user"_s, u"pw"_s, {}, {}, {}},
        {"blank login hides the password", true, u"proxy:3128"_s, u" "_s, u"pw"_s, u"proxy:3128"_s, {}, {}},
        {"login without password", true, u"proxy:3128"_s, u"user"_s, {}, u"proxy:3128"_s, u"user"_s, {}},
        {"texts are returned untrimmed", true, u" proxy:3128 "_s, u" user "_s, u" pw "_s, u" proxy:3128 "_s,
         u" user "_s, u" pw "_s},
    };
    for (const auto &Case : Cases) {
        SCOPED_TRACE(Case.Name);
        const auto SettingsObject = Make(Case.UseProxy, Case.Proxy, Case.UserName, Case.Password);
        const TProxySettings &Settings = *SettingsObject;
        EXPECT_EQ(Settings.UseProxy(), Case.UseProxy);
        EXPECT_EQ(Settings.Proxy(), Case.ExpectedProxy);
        EXPECT_EQ(Settings.ProxyUserName(), Case.ExpectedUserName);
        EXPECT_EQ(Settings.ProxyPassword(), Case.ExpectedPassword);
        // The stored values stay as entered, whatever the properties show.
        EXPECT_EQ(Settings.StoredProxy(), Case.Proxy);
        EXPECT_EQ(Settings.StoredProxyUserName(), Case.UserName);
        EXPECT_EQ(Settings.StoredProxyPassword(), Case.Password);
    }
}

TEST(ProxySettingsTest, SavedKeysLoadBackIntoAnotherObject)
{
    TTemporaryDataHome Home;
    const QString FileName = Home.Path() + u"/other.ini"_s;
    {
        TIniFile Ini(FileName);
        Ini.WriteString(u"Settings"_s, u"GatewayUser"_s, u"keep me"_s);
        Make(true, u"прокси.example:8080"_s, u"пользователь"_s, u"p=a;ss"_s)->SaveToIniFile(&Ini);
        // With a file given, writing it is the caller's business.
        EXPECT_FALSE(QFile::exists(FileName));
        Ini.UpdateFile();
    }
    TIniFile Ini(FileName);
    EXPECT_EQ(Ini.ReadString(u"settings"_s, u"useproxy"_s), u"1"_s);
    EXPECT_EQ(Ini.ReadString(u"Settings"_s, u"ProxyUser"_s), u"пользователь"_s);
    EXPECT_EQ(Ini.ReadString(u"Settings"_s, u"GatewayUser"_s), u"keep me"_s);

    const std::unique_ptr<TProxySettings> LoadedObject = Make(false, u"old:1"_s, u"old"_s, u"old"_s);
    TProxySettings &Loaded = *LoadedObject;
    Loaded.LoadFromIniFile(&Ini);
    EXPECT_TRUE(Loaded.UseProxy());
    EXPECT_EQ(Loaded.Proxy(), u"прокси.example:8080"_s);
    EXPECT_EQ(Loaded.ProxyUserName(), u"пользователь"_s);
    EXPECT_EQ(Loaded.ProxyPassword(), u"p=a;ss"_s);

    // Missing keys switch the proxy off and empty every value.
    TIniFile Empty(Home.Path() + u"/empty.ini"_s);
    Loaded.LoadFromIniFile(&Empty);
    EXPECT_FALSE(Loaded.UseProxy());
    EXPECT_EQ(Loaded.StoredProxy(), QString());
    EXPECT_EQ(Loaded.StoredProxyUserName(), QString());
    EXPECT_EQ(Loaded.StoredProxyPassword(), QString());
}

TEST(ProxySettingsTest, WithoutAFileTheSettingsFileIsUsedAndWritten)
{
    TTemporaryDataHome Home;
    ResetProxySettings();
    TProxySettings &Shared = ProxySettings();
    EXPECT_EQ(&Shared, &ProxySettings());
    EXPECT_FALSE(Shared.UseProxy());

    Shared.SetUseProxy(true);
    Shared.SetProxy(u"10.0.0.1:3128"_s);
    Shared.SaveToIniFile();
    EXPECT_EQ(TIniFile(GetIniFileName()).ReadString(SettingsKeys::SectionSettings, SettingsKeys::Proxy),
              u"10.0.0.1:3128"_s);

    ResetProxySettings();
    EXPECT_EQ(ProxySettings().Proxy(), QString());
    ProxySettings().LoadFromIniFile();
    EXPECT_TRUE(ProxySettings().UseProxy());
    EXPECT_EQ(ProxySettings().Proxy(), u"10.0.0.1:3128"_s);
    ResetProxySettings();
}
