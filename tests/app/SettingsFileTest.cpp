/*
 * Checks how the main window's settings are written to and read back from the INI file named by
 * GetIniFileName. Each test either seeds the file with WriteSettings or sets values in memory and
 * calls SaveSettings, then builds a fresh state with NewState, calls LoadSettings and compares.
 * Stored and StoredExists read the file directly, so checks see the exact stored text rather than
 * what loading makes of it. The composer template and the proxy settings live outside the state
 * object, so tests clear them before loading to show that the load restores them.
 */
#include "core/SettingsKeys.h"
#include "tests/app/AppFixture.h"

#include <QFile>

using namespace Qt::Literals::StringLiterals;

namespace K = SettingsKeys;

namespace {

// Opens the file anew on each call, so it sees what the last save wrote. A missing key yields
// "<absent>", which keeps absence apart from an empty stored value.
QString Stored(const QString &Section, const QString &Key)
{
    return TIniFile(GetIniFileName()).ReadString(Section, Key, u"<absent>"_s);
}

// True whenever the key is present in the section, even with an empty value, which is what the
// checks for removed keys need.
bool StoredExists(const QString &Section, const QString &Key)
{
    return TIniFile(GetIniFileName()).ValueExists(Section, Key);
}

// The parse result is dereferenced unchecked, so Text must be a decimal the parser accepts,
// written with a point as in "12.5".
Currency Money(const char *Text)
{
    return *Currency::FromDecimalText(QString::fromLatin1(Text));
}

} // namespace

// Adds nothing to AppTest; it only gives these tests their own suite name.
class SettingsFileTest : public AppTest
{
};

// Everything the main window keeps survives a save and the load of the next start, Cyrillic included.
TEST_F(SettingsFileTest, EveryValueSurvivesSaveAndLoad)
{
    // The account makes the stored credentials name a real sandbox login, so the loaded state can
    // show itself logged in at the end.
    TSandboxAccount Shop;
    Shop.UserName = u"shop"_s;
    Shop.Password = u"пароль 1"_s;
    Shop.Balance = Money("12.5");
    Shop.Tariff = Money("0.35");
    Shop.SenderAddresses = {u"SHOP"_s, u"OTHER"_s};
    Sandbox->AddAccount(Shop);

    State->SetCredentials(Shop.UserName, Shop.Password);
    State->SetRoubleBalance(Shop.Balance);
    State->SetTariff(Shop.Tariff);
    State->SetNewVersion(u"15.09.2013"_s);
    // Cyrillic folder names check that paths survive the file's encoding. Each Home.Folder path
    // starts with Home.Path(), as the checks after loading expect.
    State->SetFolderToMonitor(Home.Folder(u"входящие"_s));
    State->SetMoveToFolder(Home.Folder(u"отправленные"_s));
    State->SetLogFolder(Home.Folder(u"журналы"_s));
    State->SetFileAction(K::FileActionMove);
    State->SetPhoneConversionRules({u"8;7 9"_s, u"495;7 495"_s});
    State->SetPhoneCode(u"375"_s);
    // Index 1 selects "SHOP", which loading must restore as the box text.
    State->SetSenderAddresses({u"TESTSMS"_s, u"SHOP"_s, u"OTHER"_s}, 1);
    Store->Composer.SetTemplate(u"Здравствуйте, ((D))!\r\nСкидки до 50%."_s);
    Store->Composer.SetTransliterateMessage(true);
    ProxySettings().SetUseProxy(true);
    ProxySettings().SetProxy(u"proxy.local:3128"_s);
    ProxySettings().SetProxyUserName(u"пользователь"_s);
    ProxySettings().SetProxyPassword(u"секрет"_s);
    State->SaveSettings();

    // The balance 12.5 is stored with a decimal comma as "12,5". The template's CR LF pair becomes
    // the marker "<CR>", keeping it on one line.
    EXPECT_EQ(Stored(K::SectionSettings, K::Balance), u"12,5");
    EXPECT_EQ(Stored(K::SectionSettings, K::Template), u"Здравствуйте, ((D))!<CR>Скидки до 50%.");

    // These values live in shared objects rather than in the state, so they are cleared here. The
    // checks after loading can then pass only if LoadSettings restored them from the file.
    Store->Composer.SetTemplate(QString());
    Store->Composer.SetTransliterateMessage(false);
    ResetProxySettings();
    const std::unique_ptr<TAppState> Loaded = NewState();
    Loaded->LoadSettings();

    EXPECT_EQ(Loaded->UserName(), u"shop");
    EXPECT_EQ(Loaded->Password(), u"пароль 1");
    EXPECT_EQ(Loaded->RoubleBalance(), Money("12.5"));
    EXPECT_EQ(Loaded->Tariff(), Money("0.35"));
    EXPECT_EQ(Loaded->NewVersion(), u"15.09.2013");
    EXPECT_EQ(Loaded->FolderToMonitor(), Home.Path() + u"/входящие");
    EXPECT_EQ(Loaded->MoveToFolder(), Home.Path() + u"/отправленные");
    EXPECT_EQ(Loaded->LogFolder(), Home.Path() + u"/журналы");
    EXPECT_EQ(Loaded->FileAction(), K::FileActionMove);
    EXPECT_EQ(Loaded->PhoneConversionRules(), QStringList({u"8;7 9"_s, u"495;7 495"_s}));
    EXPECT_EQ(Loaded->PhoneCode(), u"375");
    EXPECT_EQ(Loaded->SenderAddressBox().Items, QStringList({u"TESTSMS"_s, u"SHOP"_s, u"OTHER"_s}));
    EXPECT_EQ(Loaded->SenderAddressBox().Text, u"SHOP");
    EXPECT_EQ(Store->Composer.Template(), u"Здравствуйте, ((D))!\r\nСкидки до 50%.");
    EXPECT_TRUE(Store->Composer.TransliterateMessage());
    EXPECT_TRUE(ProxySettings().UseProxy());
    EXPECT_EQ(ProxySettings().Proxy(), u"proxy.local:3128");
    EXPECT_EQ(ProxySettings().ProxyUserName(), u"пользователь");
    EXPECT_EQ(ProxySettings().ProxyPassword(), u"секрет");
    // The header shows the loaded login.
    EXPECT_TRUE(Loaded->LoginPanel().LoggedIn);
    // The display shows two decimals, "12,50", while the file holds "12,5".
    EXPECT_EQ(Loaded->BalanceDisplay().Value, u"12,50");
}

// A file of the first start, or one with keys of no use: the defaults of the table.
TEST_F(SettingsFileTest, MissingAndUnreadableValuesGiveTheDefaults)
{
    // Every case must load to the same defaults. In the second case the tariff "0,5" is readable,
    // yet it still loads as not available beside an unreadable balance.
    const struct
    {
        const char *Name;
        std::vector<TSettingValue> File;
    } Cases[] = {
        {"no file", {}},
        {"blank and unparsable values",
         {{K::SectionVersion, K::NewVersion, u"   "_s},
          {K::SectionSettings, K::Balance, u"много"_s},
          {K::SectionSettings, K::Tariff, u"0,5"_s},
          {K::SectionSettings, K::PhoneCode, QString()},
          {K::SectionAutomatization, K::FileAction, u"7"_s},
          {K::SectionSettings, K::TransliterateMessage, u"да"_s}}},
    };
    for (const auto &Case : Cases) {
        SCOPED_TRACE(Case.Name);
        // Each case starts without the file the previous case left.
        QFile::remove(GetIniFileName());
        WriteSettings(Case.File);
        // The template sits in the shared composer, not in the new state, so it is reset here.
        // Loading must then leave it at the default.
        Store->Composer.SetTemplate(K::DefaultTemplate());
        const std::unique_ptr<TAppState> Loaded = NewState();
        Loaded->LoadSettings();
        EXPECT_EQ(Loaded->NewVersion(), u"01.10.2013");
        EXPECT_TRUE(Loaded->UserName().isEmpty());
        EXPECT_EQ(Loaded->RoubleBalance(), Currency::NotAvailable());
        EXPECT_EQ(Loaded->Tariff(), Currency::NotAvailable());
        EXPECT_EQ(Loaded->PhoneCode(), u"7");
        EXPECT_EQ(Loaded->FileAction(), K::FileActionDelete);
        EXPECT_TRUE(Loaded->PhoneConversionRules().isEmpty());
        EXPECT_EQ(Loaded->SenderAddressBox().Text, u"TESTSMS");
        EXPECT_EQ(Store->Composer.Template(), K::DefaultTemplate());
        EXPECT_FALSE(Store->Composer.TransliterateMessage());
        EXPECT_FALSE(Loaded->LoginPanel().LoggedIn);
    }
}

// A stored balance of −1 leaves the stored tariff unread, and the next save writes the tariff as −1.
TEST_F(SettingsFileTest, NegativeBalanceKeepsTheTariffUnread)
{
    // A balance of -1 is stored, with a readable tariff beside it that loading must ignore.
    WriteSettings({{K::SectionSettings, K::Balance, u"-1"_s}, {K::SectionSettings, K::Tariff, u"0,5"_s}});
    State->LoadSettings();
    EXPECT_EQ(State->Tariff(), Currency::NotAvailable());

    State->SetTariff(Money("0.5")); // a tariff in memory is not written beside a negative balance either
    State->SaveSettings();
    // Trace: the balance loaded as -1 and the tariff was set to 0.5 in memory, yet the save writes
    // "-1".
    EXPECT_EQ(Stored(K::SectionSettings, K::Tariff), u"-1");
}

// Rules that do not match are dropped on loading; a save closes up the numbering and removes the keys of a
// longer list.
TEST_F(SettingsFileTest, PhoneRulesArePrunedAndRenumbered)
{
    // Each case gives the rules in the file, what loading keeps, and what is then set and saved.
    // For "two spaces and a gap", key 1 holds "8;7  9", which is dropped, and key 2 holds "8;7 9",
    // which loads as the only rule.
    const struct
    {
        const char *Name;
        QStringList File;
        QStringList Loaded;
        QStringList InMemory;
    } Cases[] = {
        {"letters dropped", {u"8;7 9"_s, u"abc"_s}, {u"8;7 9"_s}, {u"8;7 9"_s}},
        {"longer list in the file",
         {u"1;7 1"_s, u"2;7 2"_s, u"3;7 3"_s, u"4;7 4"_s, u"5;7 5"_s},
         {u"1;7 1"_s, u"2;7 2"_s, u"3;7 3"_s, u"4;7 4"_s, u"5;7 5"_s},
         {u"6;7 6"_s, u"7;7 7"_s}},
        {"two spaces and a gap", {u"8;7  9"_s, u"8;7 9"_s}, {u"8;7 9"_s}, {u"8;7 9"_s}},
    };
    for (const auto &Case : Cases) {
        SCOPED_TRACE(Case.Name);
        QFile::remove(GetIniFileName());
        std::vector<TSettingValue> File;
        // Rule keys are numbered from 1.
        for (int I = 0; I < Case.File.size(); ++I)
            File.push_back({K::SectionSettings, K::PhoneConversionRule(I + 1), Case.File[I]});
        WriteSettings(File);

        const std::unique_ptr<TAppState> Loaded = NewState();
        Loaded->LoadSettings();
        EXPECT_EQ(Loaded->PhoneConversionRules(), Case.Loaded);
        Loaded->SetPhoneConversionRules(Case.InMemory);
        Loaded->SaveSettings();
        for (int I = 0; I < Case.InMemory.size(); ++I)
            EXPECT_EQ(Stored(K::SectionSettings, K::PhoneConversionRule(I + 1)), Case.InMemory[I]);
        // Keys after the saved rules must be gone. In the longer-list case two rules are saved, so
        // keys 3 to 5 from the file must be removed; 6 covers every key any case writes.
        for (int I = Case.InMemory.size() + 1; I <= 6; ++I)
            EXPECT_FALSE(StoredExists(K::SectionSettings, K::PhoneConversionRule(I))) << I;
    }
}

// The template on one line with "<CR>" for its line breaks.
TEST_F(SettingsFileTest, TemplateLineBreaksTravelAsCrMarkers)
{
    // A lone LF or CR is stored as a marker just like CR LF. A break at the very end is dropped. A
    // literal "<CR>" typed in the template cannot be told apart from a break and loads back as CR
    // LF.
    const struct
    {
        const char *Name;
        QString Template;
        QString StoredText;
        QString LoadedBack;
    } Cases[] = {
        {"two lines", u"a\r\nb"_s, u"a<CR>b"_s, u"a\r\nb"_s},
        {"final line break is lost", u"a\r\nb\r\n"_s, u"a<CR>b"_s, u"a\r\nb"_s},
        {"literal marker becomes a line break", u"a<CR>b"_s, u"a<CR>b"_s, u"a\r\nb"_s},
        {"editor line feeds", u"a\nb\rc"_s, u"a<CR>b<CR>c"_s, u"a\r\nb\r\nc"_s},
    };
    for (const auto &Case : Cases) {
        SCOPED_TRACE(Case.Name);
        Store->Composer.SetTemplate(Case.Template);
        State->SaveSettings();
        EXPECT_EQ(Stored(K::SectionSettings, K::Template), Case.StoredText);
        Store->Composer.SetTemplate(QString());
        // The new state's load writes into the shared composer, which is why the result is read
        // from Store rather than from the discarded state.
        NewState()->LoadSettings();
        EXPECT_EQ(Store->Composer.Template(), Case.LoadedBack);
    }
}

// Keys of earlier versions are removed by every save; keys the program never writes stay.
TEST_F(SettingsFileTest, SaveDeletesObsoleteKeysAndKeepsHandSetOnes)
{
    // Three keys the program no longer uses are seeded beside two it never writes. Only the first
    // three may be deleted by the save.
    WriteSettings({{K::SectionSettings, K::FlashSMS, u"1"_s},
                   {K::SectionSettings, K::LifeTime, u"24"_s},
                   {K::SectionSettings, K::TestFlashSMS, u"1"_s},
                   {K::SectionSettings, K::FailedSendAttemptCount, u"1"_s},
                   {K::SectionComPort, K::BaudRate, u"9600"_s}});
    State->LoadSettings();
    State->SaveSettings();
    for (const QString &Key : {K::FlashSMS, K::LifeTime, K::TestFlashSMS})
        EXPECT_FALSE(StoredExists(K::SectionSettings, Key)) << Key.toStdString();
    EXPECT_EQ(Stored(K::SectionSettings, K::FailedSendAttemptCount), u"1");
    EXPECT_EQ(Stored(K::SectionComPort, K::BaudRate), u"9600");
}

// The stored sender address is selected when the gateway still lists it, else "TESTSMS".
TEST_F(SettingsFileTest, StoredSenderAddressIsSelectedWhileListed)
{
    TSandboxAccount Shop;
    Shop.UserName = u"shop"_s;
    Shop.Password = u"secret"_s;
    Shop.Balance = Money("10");
    Shop.Tariff = Money("1");
    Shop.SenderAddresses = {u"SHOP"_s};
    Sandbox->AddAccount(Shop);

    // The match against the gateway's list is case-sensitive: "shop" does not select the listed
    // "SHOP" and falls back to "TESTSMS".
    const struct
    {
        const char *Name;
        QString GatewayFrom;
        QString Selected;
    } Cases[] = {
        {"listed", u"SHOP"_s, u"SHOP"_s},
        {"no longer listed", u"GONE"_s, u"TESTSMS"_s},
        {"case differs", u"shop"_s, u"TESTSMS"_s},
    };
    for (const auto &Case : Cases) {
        SCOPED_TRACE(Case.Name);
        WriteSettings({{K::SectionSettings, K::GatewayUser, Shop.UserName},
                       {K::SectionSettings, K::GatewayPassword, Shop.Password},
                       {K::SectionSettings, K::GatewayFrom, Case.GatewayFrom}});
        const std::unique_ptr<TAppState> Loaded = NewState();
        Loaded->LoadSettings();
        EXPECT_EQ(Loaded->SenderAddressBox().Text, Case.Selected);
        // The gateway properties carry the same address as the box, so messages go out from the
        // selected sender.
        EXPECT_EQ(Loaded->GetGatewayProperties().Address, Case.Selected);
    }
}
