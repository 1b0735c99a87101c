#include "core/ProxySettings.h"
#include "gateways/HttpTransport.h"
#include "sandbox/ForwardingProxy.h"
#include "store/Database.h"
#include "tests/app/AppFixture.h"
#include "tests/core/QtPrinters.h"

#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QUrl>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace {

// Distinctive passwords: the right ones and the wrong ones typed in their place. None may be seen anywhere.
const QString GatewayPassword = u"Gw7-Zq_Secret41"_s;
const QString WrongGatewayPassword = u"Gw7-Zq_Wrong99"_s;
const QString ProxyPassword = u"Px9-Kv_Secret52"_s;
const QString WrongProxyPassword = u"Px9-Kv_Wrong88"_s;
const QString DatabasePassword = u"Db3-Mn_Secret63"_s;
const QString WrongDatabasePassword = u"Db3-Mn_Wrong77"_s;
const QString UserName = u"keeper"_s;
const QString ProxyUser = u"proxyuser"_s;

const QStringList Passwords = {GatewayPassword,    WrongGatewayPassword, ProxyPassword,
                               WrongProxyPassword, DatabasePassword,     WrongDatabasePassword};

// Every password that Text holds, also as its percent-encoding or its Base64 form.
QStringList PasswordsIn(const QString &Text)
{
    QStringList Found;
    for (const QString &Password : Passwords) {
        const QString Forms[] = {Password, QString::fromLatin1(QUrl::toPercentEncoding(Password)),
                                 QString::fromLatin1(Password.toUtf8().toBase64())};
        for (const QString &Form : Forms)
            if (Text.contains(Form, Qt::CaseInsensitive))
                Found.append(Form);
        Found.removeDuplicates();
    }
    return Found;
}

} // namespace

// Representative work with known passwords: logins with a wrong and a right gateway password, through a
// proxy that wants its own, a mailing from an encrypted database, the command-line automation with
// -password:, proxy addresses that carry credentials, and the database opened with a wrong password. Then
// every log the work wrote and every error text it got is searched for the passwords.
// The modem route takes no password; its trace is covered by the modem tests.
class SecretsAtRestTest : public AppTest
{
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        TSandboxAccount Keeper;
        Keeper.UserName = UserName;
        Keeper.Password = GatewayPassword;
        Keeper.Balance = Currency::FromInteger(500);
        Keeper.Tariff = TOperatorSandbox::DemoTariff();
        Sandbox->AddAccount(Keeper);
        Proxy.SetCredentials(ProxyUser, ProxyPassword);
        ASSERT_TRUE(Proxy.Start());
    }

    void UseProxy(const QString &Password)
    {
        ProxySettings().SetUseProxy(true);
        ProxySettings().SetProxy(Proxy.Address());
        ProxySettings().SetProxyUserName(ProxyUser);
        ProxySettings().SetProxyPassword(Password);
    }

    // Runs the automation program on a file of one message; its output is kept as an error text.
    void RunAutomation(const QString &Password, const QString &Log)
    {
        const QString In = Home.Folder(u"in"_s);
        QFile Input(In + u"/outbox.txt"_s);
        ASSERT_TRUE(Input.open(QIODevice::WriteOnly));
        Input.write("+79001234567;Automation run\r\n");
        Input.close();
        QProcess Process;
        QProcessEnvironment Environment = QProcessEnvironment::systemEnvironment();
        Environment.insert(u"XDG_DATA_HOME"_s, Home.Path());
        Environment.insert(u"PELICAST_DEPLOYMENT"_s, DeploymentFile);
        for (const QString &Name : {u"DISPLAY"_s, u"WAYLAND_DISPLAY"_s, u"QT_QPA_PLATFORM"_s})
            Environment.remove(Name);
        Process.setProcessEnvironment(Environment);
        Process.start(QStringLiteral(PELICAST_BINARY), {u"-auto:"_s + In, u"-autolog:"_s + Log, u"-autodelete"_s,
                                                        u"-login:"_s + UserName, u"-password:"_s + Password});
        ASSERT_TRUE(Process.waitForFinished(120000));
        Texts.append(QString::fromUtf8(Process.readAllStandardOutput()));
        Texts.append(QString::fromUtf8(Process.readAllStandardError()));
    }

    void WriteDeployment()
    {
        DeploymentFile = Home.Path() + u"/deployment.ini"_s;
        TIniFile Ini(DeploymentFile);
        Ini.WriteString(u"Operator"_s, u"GatewayHost"_s, Sandbox->BaseUrl());
        Ini.WriteString(u"Operator"_s, u"GatewayNamespace"_s, Sandbox->Namespace());
        Ini.UpdateFile();
    }

    TForwardingProxy Proxy;
    QString DeploymentFile;
    QStringList Texts; // every error text and program output of the work
};

TEST_F(SecretsAtRestTest, NoPasswordInAnyLogOrErrorText)
{
    // Logins: a wrong password, then the right one, both through the proxy with its credentials; then a
    // wrong proxy password.
    UseProxy(ProxyPassword);
    Currency Tariff = Currency::NotAvailable();
    State->SetCredentials(UserName, WrongGatewayPassword);
    EXPECT_EQ(State->Login().QueryBalance(Tariff), Currency::NotAvailable());
    State->SetCredentials(UserName, GatewayPassword);
    EXPECT_EQ(State->Login().QueryBalance(Tariff), Currency::FromInteger(500));
    // The proxy refuses the wrong one; the person says no proxy is used, and the login goes on without it.
    UseProxy(WrongProxyPassword);
    State->Login().QueryBalance(Tariff);
    const QList<TForwardingProxy::TEntry> Entries = Proxy.Entries();
    EXPECT_TRUE(std::any_of(Entries.begin(), Entries.end(), [](const auto &Entry) { return Entry.Allowed; }));
    EXPECT_TRUE(std::any_of(Entries.begin(), Entries.end(), [](const auto &Entry) { return !Entry.Allowed; }));
    ResetProxySettings();

    // A mailing through the proxy from an encrypted database.
    TComposeStore Encrypted(DatabasePassword);
    const QString DatabaseFile = Encrypted.Database.FileName();
    Encrypted.Composer.SetTemplate(u"((D)), привет!"_s);
    Encrypted.AddContact({{u"Phone"_s, u"+79001110001"_s}, {u"FName"_s, u"Анна"_s}});
    Encrypted.AddContact({{u"Phone"_s, u"+79001110002"_s}, {u"FName"_s, u"Борис"_s}});
    TTestAccount Account;
    Account.Properties = {UserName, GatewayPassword, Proxy.Address(), ProxyUser, ProxyPassword, u"TESTSMS"_s};
    TSender MailingSender(Deployment);
    TRunsInteraction RunInteraction;
    TWorkerProgressHost Progress;
    TRunContext Context{
        Encrypted.Groups,       Encrypted.Composer, MailingSender, RunInteraction, Account, &Progress, 10,
        Home.Folder(u"locks"_s)};
    TMailingRun Mailing(Context);
    TBlackListSet BlackList;
    Encrypted.Composer.SetSMSPartsCount(Encrypted.Composer.GetSMSPartsCount(BlackList));
    Encrypted.Composer.SetSMSPartPrice(TOperatorSandbox::DemoTariff());
    RunInteraction.BoxAnswers.push_back(TMsgResult::Yes);
    Mailing.StartMailing();
    EXPECT_EQ(Sandbox->Messages().size(), 2) << RunInteraction.Texts().join(u" | "_s).toStdString();
    // The same mailing with a wrong proxy password fails with an error.
    Account.Properties.ProxyPassword = WrongProxyPassword;
    RunInteraction.BoxAnswers.push_back(TMsgResult::Yes);
    Mailing.StartMailing();
    Texts += RunInteraction.Texts();

    // The window's folder automation through the proxy: a wrong password, then the right one.
    const QString Watched = Home.Folder(u"watched"_s);
    State->SetFolderToMonitor(Watched);
    State->SetLogFolder(Home.Folder(u"window-logs"_s));
    QDateTime Now(QDate(2024, 5, 1), QTime(10, 0, 0));
    State->SetClock([&Now] { return Now; });
    State->SetSenderAddresses({u"TESTSMS"_s}, 0);
    UseProxy(ProxyPassword);
    for (const QString &Password : {WrongGatewayPassword, GatewayPassword}) {
        State->SetCredentials(UserName, Password);
        QFile Input(Watched + u"/outbox.txt"_s);
        ASSERT_TRUE(Input.open(QIODevice::WriteOnly));
        Input.write("+79001234567;Folder run\r\n");
        Input.close();
        TFolderAutomation &Automation = State->Automation();
        Automation.PageShown();
        Automation.Start();
        Automation.Tick();
        if (Automation.StopEnabled())
            Automation.Stop();
        Now = Now.addSecs(60);
    }
    Texts += State->Automation().LogLines();
    State->SetClock({});
    ResetProxySettings();
    EXPECT_EQ(Sandbox->Messages().size(), 3);

    // Proxy addresses with credentials in them, one the network library cannot even read.
    const QStringList ProxyAddresses = {
        u"http://"_s + ProxyUser + u':' + ProxyPassword + u" @127.0.0.1:1"_s,
        u"socks9://"_s + ProxyUser + u':' + WrongProxyPassword + u"@127.0.0.1:1"_s,
        ProxyUser + u':' + ProxyPassword + u"@[::1"_s,
    };
    for (const QString &Address : ProxyAddresses) {
        THttpTransport Transport(HttpOptionsOf(Deployment));
        Transport.SetProxy(MakeHttpProxy(Address, QString(), QString()));
        try {
            Transport.Post(Sandbox->BaseUrl(), QByteArray(), {});
            ADD_FAILURE() << "no error through " << Address.toStdString();
        } catch (const EHttpError &Error) {
            Texts.append(Error.Message());
        }
        TSender Sender(Deployment);
        try {
            Sender.Initialize(TSMSGatewayProperties{UserName, GatewayPassword, Address, ProxyUser, ProxyPassword, {}});
            Sender.GetRoubleBalance();
            ADD_FAILURE() << "no error through " << Address.toStdString();
        } catch (const Exception &Error) {
            Texts.append(Error.Message());
        }
    }

    // The automation with -password:, a wrong one and the right one.
    WriteDeployment();
    const QString Logs = Home.Folder(u"logs"_s);
    RunAutomation(WrongGatewayPassword, Logs + u"/wrong.log"_s);
    RunAutomation(GatewayPassword, Logs + u"/right.log"_s);
    EXPECT_EQ(Sandbox->Messages().size(), 4);

    // The encrypted database opened again with a wrong password, without and with the password question.
    for (const bool Ask : {false, true}) {
        TDatabase Database;
        try {
            Database.Open(DatabaseFile, WrongDatabasePassword,
                          Ask ? TPasswordCallback([](TPasswordReason) {
                              return TPasswordAnswer{TPasswordAnswer::Cancel, QString()};
                          })
                              : TPasswordCallback());
            ADD_FAILURE() << "opened with a wrong password";
        } catch (const Exception &Error) {
            Texts.append(Error.Message());
        }
    }

    Texts += Interaction.Texts();
    // The work did meet errors: the checks below have something to look at.
    EXPECT_GE(Texts.size(), 10);
    for (const QString &Text : Texts)
        EXPECT_EQ(PasswordsIn(Text), QStringList()) << Text.toStdString();

    // Every log file the work wrote, wherever it went in the test's home.
    int Logged = 0;
    for (QDirIterator It(Home.Path(), {u"*.log"_s}, QDir::Files, QDirIterator::Subdirectories); It.hasNext();) {
        QFile File(It.next());
        ASSERT_TRUE(File.open(QIODevice::ReadOnly));
        const QByteArray Bytes = File.readAll();
        EXPECT_FALSE(Bytes.isEmpty()) << File.fileName().toStdString();
        const QString Content = QString::fromUtf8(Bytes) + QString::fromLocal8Bit(Bytes);
        EXPECT_EQ(PasswordsIn(Content), QStringList()) << File.fileName().toStdString();
        ++Logged;
    }
    EXPECT_GE(Logged, 4);
}
