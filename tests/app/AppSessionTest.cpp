#include "app/AppSession.h"

#include "core/Folders.h"
#include "core/IniFile.h"
#include "core/ProxySettings.h"
#include "core/SettingsKeys.h"
#include "store/DatabaseError.h"
#include "store/Schema.h"
#include "tests/app/AppFixture.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace K = SettingsKeys;

// The main window's start-up and closing without the window: a session on the sandbox operator in a
// temporary home, with the scripted person.
class AppSessionTest : public SandboxTest
{
protected:
    void SetUp() override
    {
        SandboxTest::SetUp();
        ResetProxySettings();
        Deployment.AccountSite = Sandbox->AccountSiteUrl();
        Deployment.VersionFileUrl = Sandbox->VersionFileUrl();
        Deployment.DownloadPageUrl = Sandbox->DownloadPageUrl();
        QDir().mkpath(SettingsFolder());
    }
    void TearDown() override { ResetProxySettings(); }

    std::unique_ptr<TAppSession> NewSession()
    {
        return std::make_unique<TAppSession>(Deployment, Interaction, nullptr);
    }

    void WriteSetting(const QString &Section, const QString &Key, const QString &Value)
    {
        TIniFile Ini(GetIniFileName());
        Ini.WriteString(Section, Key, Value);
        Ini.UpdateFile();
    }
    QString Setting(const QString &Section, const QString &Key) const
    {
        return TIniFile(GetIniFileName()).ReadString(Section, Key);
    }
    void StoreDemoLogin(const QString &Balance)
    {
        WriteSetting(K::SectionSettings, K::GatewayUser, DemoUser());
        WriteSetting(K::SectionSettings, K::GatewayPassword, DemoPassword());
        WriteSetting(K::SectionSettings, K::Balance, Balance);
        WriteSetting(K::SectionSettings, K::Tariff, u"2.5"_s);
    }

    TTemporaryDataHome Home;
    TAppInteraction Interaction;
};

TEST_F(AppSessionTest, FirstStartCreatesTheStoreAndTheNextStartIsNotFirst)
{
    {
        const auto Session = NewSession();
        ASSERT_EQ(Session->Startup({}), TAppSession::TStartupEnd::Ready);
        EXPECT_TRUE(Session->Started());
        EXPECT_FALSE(Session->DoesSettingsExists());
        EXPECT_TRUE(QFile::exists(GetDatabaseFileName()));
        // The group tabs are open on the first group, the black list last.
        ASSERT_GE(Session->Groups().Tabs().size(), 2);
        EXPECT_EQ(Session->Groups().CurrentTableName(), StoreTables::Customers);
        EXPECT_FALSE(Session->State().LoggedIn());
        Session->Close();
    }
    // Step 10 and closing both saved the settings file.
    EXPECT_EQ(Setting(K::SectionVersion, K::NewVersion), K::DefaultNewVersion);
    const auto Again = NewSession();
    ASSERT_EQ(Again->Startup({}), TAppSession::TStartupEnd::Ready);
    EXPECT_TRUE(Again->DoesSettingsExists());
    EXPECT_TRUE(Interaction.Boxes.isEmpty());
}

// Each early end stops the start-up exactly where it is: nothing of a later step happens.
TEST_F(AppSessionTest, EarlyEndsStopBeforeTheLaterSteps)
{
    // A newer release known from an earlier run: the question, and no database is opened.
    WriteSetting(K::SectionVersion, K::NewVersion, u"02.10.2013"_s);
    Interaction.BoxAnswers = {TMsgResult::No};
    {
        const auto Session = NewSession();
        EXPECT_EQ(Session->Startup({}), TAppSession::TStartupEnd::NewVersionRequired);
        EXPECT_FALSE(Session->Started());
    }
    ASSERT_EQ(Interaction.Boxes.size(), 1);
    EXPECT_EQ(Interaction.Boxes[0].Text, TAppState::NewVersionQuestion());
    EXPECT_FALSE(QFile::exists(GetDatabaseFileName()));
    WriteSetting(K::SectionVersion, K::NewVersion, K::DefaultNewVersion);

    // An encrypted database whose password is not given: no login, no settings saved.
    {
        TDatabase Encrypted;
        Encrypted.Create(GetDatabaseFileName(), u"secret"_s);
        WriteSchemaVersion(Encrypted);
        EnsureTables(Encrypted);
    }
    StoreDemoLogin(u"10"_s);
    int Asked = 0;
    {
        const auto Session = NewSession();
        EXPECT_EQ(Session->Startup([&Asked](TPasswordReason) {
            ++Asked;
            return TPasswordAnswer{TPasswordAnswer::Cancel, QString()};
        }),
                  TAppSession::TStartupEnd::NoDatabase);
        EXPECT_FALSE(Session->Started());
    }
    EXPECT_EQ(Asked, 1);
    EXPECT_EQ(RequestCount(u"GetRoubleBalance"_s), 0);
    EXPECT_EQ(Setting(K::SectionSettings, K::Balance), u"10"_s);

    // The right password opens it; then the start-up login's online check finds a newer release.
    Sandbox->SetVersionFile("02.10.2013");
    Interaction.BoxAnswers = {TMsgResult::No};
    {
        const auto Session = NewSession();
        EXPECT_EQ(Session->Startup([](TPasswordReason) {
            return TPasswordAnswer{TPasswordAnswer::Retry, u"secret"_s};
        }),
                  TAppSession::TStartupEnd::ClosedByLogin);
        EXPECT_FALSE(Session->Started());
        EXPECT_TRUE(Session->State().Closing());
    }
    EXPECT_EQ(RequestCount(u"GetRoubleBalance"_s), 0);
}

TEST_F(AppSessionTest, StartupLoginDecidesFromTheStoredBalance)
{
    // A stored balance of −1: logged out without asking the gateway, and the settings say so at once.
    StoreDemoLogin(u"-1"_s);
    {
        const auto Session = NewSession();
        ASSERT_EQ(Session->Startup({}), TAppSession::TStartupEnd::Ready);
        EXPECT_FALSE(Session->State().LoggedIn());
    }
    EXPECT_EQ(RequestCount(u"GetRoubleBalance"_s), 0);
    EXPECT_TRUE(Setting(K::SectionSettings, K::GatewayUser).isEmpty());

    // A trusted login: the gateway's balance and tariff, and the panel shows the login.
    StoreDemoLogin(u"1"_s);
    const auto Session = NewSession();
    ASSERT_EQ(Session->Startup({}), TAppSession::TStartupEnd::Ready);
    EXPECT_TRUE(Session->State().LoginPanel().LoggedIn);
    EXPECT_EQ(Session->State().RoubleBalance(), TOperatorSandbox::DemoBalance());
    EXPECT_EQ(RequestCount(u"GetRoubleBalance"_s), 1);
}

TEST_F(AppSessionTest, ClosingPostsThePendingEditAndAFailingPostKeepsItOpen)
{
    const auto Session = NewSession();
    ASSERT_EQ(Session->Startup({}), TAppSession::TStartupEnd::Ready);
    TTableView &Grid = Session->Groups().tblCustomersGrid();
    Grid.Append();
    Grid.SetValue(u"Phone"_s, u"+79001234567"_s);
    Session->Close();
    EXPECT_FALSE(Grid.IsEditing());
    EXPECT_EQ(Grid.RecordCount(), 1);

    // The same phone again breaks the group's unique phone index: the post fails, nothing is saved.
    WriteSetting(K::SectionVersion, K::NewVersion, u"01.01.2000"_s);
    Grid.Append();
    Grid.SetValue(u"Phone"_s, u"+79001234567"_s);
    EXPECT_THROW(Session->Close(), EDatabaseError);
    EXPECT_TRUE(Grid.IsEditing());
    EXPECT_EQ(Setting(K::SectionVersion, K::NewVersion), u"01.01.2000"_s);
    Grid.Cancel();
}

// The settings file holds passwords and the database private contacts: both, their folder and a backup
// copy are their owner's only.
TEST_F(AppSessionTest, SettingsAndDatabaseAreReadableByTheirOwnerOnly)
{
    ASSERT_TRUE(QDir().rmdir(SettingsFolder())); // made afresh by the program
    const auto Session = NewSession();
    ASSERT_EQ(Session->Startup({}), TAppSession::TStartupEnd::Ready);
    Session->State().SetCredentials(DemoUser(), u"секрет"_s);
    Session->Close();
    const QString Backup = BackupDatabase(Session->Database());
    const auto Others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                        QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    const QStringList Paths = {GetIniFileName(), GetDatabaseFileName(), GetDatabaseFileName() + u"-wal"_s, Backup,
                               SettingsFolder()};
    for (const QString &Path : Paths) {
        SCOPED_TRACE(Path.toStdString());
        ASSERT_TRUE(QFileInfo::exists(Path));
        EXPECT_EQ(QFileInfo(Path).permissions() & Others, QFileDevice::Permissions());
    }
    QFile::remove(Backup);
}
