/*
 * Tests the operator settings. TDeployment::Load reads a deployment INI file into checked values,
 * or refuses the file and names the reason. TOperatorEnvironment opens that operator or, when
 * there is no file, an embedded sandbox that TSender reaches over HTTP on 127.0.0.1. The sandbox
 * test opens two environments, one after the other, on the same temporary XDG_DATA_HOME, which
 * shows that the sandbox's messages and balance outlast the first environment.
 */
#include "app/OperatorEnvironment.h"

#include "app/WebRequests.h"
#include "core/Folders.h"
#include "sandbox/OperatorSandbox.h"
#include "sending/Sender.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// Writes Content into Folder and returns the full path, ready to pass to Load.
QString WriteFile(const QTemporaryDir &Folder, const QString &Name, const QByteArray &Content)
{
    const QString FileName = Folder.filePath(Name);
    QFile File(FileName);
    if (File.open(QIODevice::WriteOnly))
        File.write(Content);
    return FileName;
}

} // namespace

TEST(DeploymentTest, ReadsEveryKeyWithoutRegardToCase)
{
    QTemporaryDir Folder;
    // The CA file only has to exist; this test never reads its content.
    const QString CaFile = WriteFile(Folder, u"ca.pem"_s, "not checked here");
    // The section and key names are written in mixed case ([operator], GATEWAYHOST), and the first
    // value has blanks around "=". Load still finds every key, and the expected values carry no
    // blanks.
    const QString FileName = WriteFile(Folder, u"deployment.ini"_s,
                                       "; operator of the test\n"
                                       "[operator]\n"
                                       "GATEWAYHOST = https://sms.example.org\n"
                                       "GatewayNamespace=https://sms.example.org/\n"
                                       "PacketHost=https://packets.example.org\n"
                                       "OperatorName=Пример\n"
                                       "Dealer=d42\n"
                                       "[TLS]\n"
                                       "CaFile=" +
                                           CaFile.toUtf8() +
                                           "\n"
                                           "[Network]\n"
                                           "ConnectTimeout=3\n");
    QString Error;
    const std::optional<TDeployment> Deployment = TDeployment::Load(FileName, &Error);
    ASSERT_TRUE(Deployment) << Error.toStdString();
    EXPECT_EQ(Deployment->GatewayHost, u"https://sms.example.org"_s);
    EXPECT_EQ(Deployment->GatewayNamespace, u"https://sms.example.org/"_s);
    EXPECT_EQ(Deployment->PacketHost, u"https://packets.example.org"_s);
    EXPECT_EQ(Deployment->OperatorName, u"Пример"_s);
    EXPECT_EQ(Deployment->Dealer, u"d42"_s);
    // Keys missing from the file keep their defaults, such as CustomerComments and a stall
    // time-out of 60 seconds. A gateway host is given, so the sandbox is not used.
    EXPECT_EQ(Deployment->CustomerComments, u"!customercomments"_s);
    EXPECT_EQ(Deployment->CaFile, CaFile);
    EXPECT_EQ(Deployment->ConnectTimeoutSeconds, 3);
    EXPECT_EQ(Deployment->StallTimeoutSeconds, 60);
    EXPECT_FALSE(Deployment->UsesSandbox());
}

TEST(DeploymentTest, UnusableValuesAreRefusedWithTheReason)
{
    // Each bad file comes with the key its error text has to name. For example, a gateway host
    // without a scheme is refused as GatewayHost, and StallTimeout=0 is refused as StallTimeout.
    const struct
    {
        const char *Name;
        QByteArray Content;
        QString Reason;
    } Cases[] = {
        {"no scheme", "[Operator]\nGatewayHost=sms.example.org\nGatewayNamespace=x/\n", u"GatewayHost"_s},
        {"no namespace", "[Operator]\nGatewayHost=https://sms.example.org\n", u"GatewayNamespace"_s},
        {"missing CA file", "[Tls]\nCaFile=/nonexistent/ca.pem\n", u"CaFile"_s},
        {"zero time-out", "[Network]\nStallTimeout=0\n", u"StallTimeout"_s},
    };
    QTemporaryDir Folder;
    for (const auto &Case : Cases) {
        SCOPED_TRACE(Case.Name);
        QString Error;
        // The same d.ini is rewritten for each case, and opening it WriteOnly drops the previous
        // case's content.
        EXPECT_FALSE(TDeployment::Load(WriteFile(Folder, u"d.ini"_s, Case.Content), &Error));
        EXPECT_TRUE(Error.contains(Case.Reason)) << Error.toStdString();
    }
    // No file at all: the defaults, which mean the embedded sandbox.
    const std::optional<TDeployment> Absent = TDeployment::Load(Folder.filePath(u"absent.ini"_s));
    ASSERT_TRUE(Absent);
    EXPECT_TRUE(Absent->UsesSandbox());
    EXPECT_EQ(Absent->Dealer, u"!dealer"_s);
}

TEST(OperatorEnvironmentTest, WithoutAnOperatorTheEmbeddedSandboxServesTheDemoAccount)
{
    QTemporaryDir Home;
    // ComputeFolders is called after each change of XDG_DATA_HOME so that the program's folders
    // follow the temporary home.
    qputenv("XDG_DATA_HOME", Home.path().toUtf8());
    ComputeFolders();

    QString Error;
    QString MessageId;
    {
        // This scope ensures the first environment, and its sandbox, is destroyed before Later
        // opens, so only what it stored can carry over.
        TOperatorEnvironment Operator;
        ASSERT_TRUE(Operator.Open(Home.filePath(u"absent.ini"_s), &Error)) << Error.toStdString();
        ASSERT_TRUE(Operator.UsesSandbox());
        // The notice names the local address the sandbox listens on.
        EXPECT_TRUE(Operator.SandboxNotice().contains(Operator.Deployment().GatewayHost));
        EXPECT_TRUE(Operator.Deployment().GatewayHost.startsWith(u"http://127.0.0.1:"_s));
        // The sandbox also stands in for the account site and the release file.
        EXPECT_TRUE(Operator.Deployment().AccountSite.startsWith(Operator.Deployment().GatewayHost));
        // The release file is also served by the sandbox, which answers with its fixed version
        // text.
        EXPECT_EQ(GetWebText(Operator.Deployment().VersionFileUrl, Operator.Deployment()), QByteArray("01.10.2013"));

        {
            TSender Sender(Operator.Deployment());
            // Signs in with the sandbox's demo credentials and the sender name TESTSMS; the three
            // empty fields keep their defaults.
            Sender.Initialize(TSMSGatewayProperties{QString::fromLatin1(TOperatorSandbox::DemoUserName),
                                                    QString::fromLatin1(TOperatorSandbox::DemoPassword),
                                                    {},
                                                    {},
                                                    {},
                                                    u"TESTSMS"_s});
            int SentCount = 0;
            Sender.SendRoubleMessage(u"Проверка"_s, u"+79001234567"_s, SentCount, MessageId);
            EXPECT_EQ(SentCount, 1);
            // One message sent leaves the demo balance less one tariff.
            EXPECT_EQ(Sender.GetRoubleBalance(), TOperatorSandbox::DemoBalance() - TOperatorSandbox::DemoTariff());
        }
    }

    // A later run of the program finds the message and the balance where the first one left them.
    TOperatorEnvironment Later;
    ASSERT_TRUE(Later.Open(Home.filePath(u"absent.ini"_s), &Error)) << Error.toStdString();
    TSender Sender(Later.Deployment());
    Sender.Initialize(TSMSGatewayProperties{QString::fromLatin1(TOperatorSandbox::DemoUserName),
                                            QString::fromLatin1(TOperatorSandbox::DemoPassword),
                                            {},
                                            {},
                                            {},
                                            u"TESTSMS"_s});
    // The second sandbox still knows the message id from the first run, and the balance was not
    // reset to the demo value.
    EXPECT_TRUE(Sender.GetMessageStatus(MessageId));
    EXPECT_EQ(Sender.GetRoubleBalance(), TOperatorSandbox::DemoBalance() - TOperatorSandbox::DemoTariff());

    // Restores the environment and the folders for the tests that follow in the same program.
    qunsetenv("XDG_DATA_HOME");
    ComputeFolders();
}
