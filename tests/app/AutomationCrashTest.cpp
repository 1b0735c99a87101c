/*
 * Runs the real program twice on one 300-line input file against the sandbox operator. The first
 * run is slowed by injected delays and killed once the sandbox has recorded 40 messages; the
 * second runs to the end after the faults are cleared. Both runs share one temporary home, one
 * deployment file and one argument list, so the second run starts from whatever settings, data and
 * input the killed run left behind. The final check counts sends per phone: every line must
 * arrive, no phone may get more than two sends, and at most one phone may get two.
 */
#include "core/IniFile.h"
#include "tests/app/TemporaryDataHome.h"
#include "tests/support/SandboxFixture.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QThread>

using namespace Qt::Literals::StringLiterals;

// The real program killed in the middle of a file: the next run must not send again what the killed
// one had sent, except at most the message that was on its way.
TEST_F(SandboxTest, AKilledAutomationRunDoesNotSendLinesTwice)
{
    // Home's data folder is handed to both child processes, so the later run sees the state that
    // the killed run left.
    TTemporaryDataHome Home;
    const QString In = Home.Folder(u"in"_s);
    const QString Logs = Home.Folder(u"logs"_s);
    const QString DeploymentFile = Home.Path() + u"/deployment.ini"_s;
    {
        TIniFile Ini(DeploymentFile);
        // The deployment points the program's gateway at the sandbox and reaches both runs through
        // the environment below.
        Ini.WriteString(u"Operator"_s, u"GatewayHost"_s, Sandbox->BaseUrl());
        Ini.WriteString(u"Operator"_s, u"GatewayNamespace"_s, Sandbox->Namespace());
        Ini.UpdateFile();
    }
    constexpr int LineCount = 300;
    QByteArray Content;
    for (int I = 0; I < LineCount; ++I)
        Content += u"+7900555%1;Сообщение %2\r\n"_s.arg(1000 + I).arg(I).toUtf8();
    QFile Input(In + u"/mailing.txt"_s);
    ASSERT_TRUE(Input.open(QIODevice::WriteOnly));
    Input.write(Content);
    Input.close();

    Sandbox->SetBalance(DemoUser(), Currency::FromInteger(100000));
    // Slow answers, so that the kill lands in the middle of the file.
    TSandboxFault Slow;
    Slow.Kind = TSandboxFault::TKind::Delay;
    Slow.DelayMs = 15;
    Slow.Operation = u"SendRoubleMessage"_s;
    // The count allows two delayed answers per line, which is more than the killed run can use;
    // ClearFaults drops the rest before the second run.
    Slow.Count = LineCount * 2;
    Sandbox->InjectFault(Slow);

    QProcessEnvironment Environment = QProcessEnvironment::systemEnvironment();
    Environment.insert(u"XDG_DATA_HOME"_s, Home.Path());
    Environment.insert(u"PELICAST_DEPLOYMENT"_s, DeploymentFile);
    const QStringList Arguments = {u"-auto:"_s + In, u"-autolog:"_s + Logs, u"-autodelete"_s, u"-login:"_s + DemoUser(),
                                   u"-password:"_s + DemoPassword()};
    QProcess Killed;
    Killed.setProcessEnvironment(Environment);
    Killed.start(QStringLiteral(PELICAST_BINARY), Arguments);
    ASSERT_TRUE(Killed.waitForStarted());
    QDeadlineTimer Deadline(60000);
    // Polls every 5 ms and stops when 40 messages are recorded, when the 60-second deadline
    // passes, or when the process ends on its own. The assert below rejects the last case.
    while (Sandbox->Messages().size() < 40 && !Deadline.hasExpired() && Killed.state() == QProcess::Running)
        QThread::msleep(5);
    ASSERT_EQ(Killed.state(), QProcess::Running) << "the first run ended before it could be killed";
    Killed.kill();
    ASSERT_TRUE(Killed.waitForFinished());
    const qsizetype SentBeforeKill = Sandbox->Messages().size();
    // Fewer than 300 sends and an input file that still exists show that the kill landed in the
    // middle of the file.
    ASSERT_LT(SentBeforeKill, LineCount);
    EXPECT_TRUE(QFile::exists(Input.fileName()));

    Sandbox->ClearFaults();
    QProcess Later;
    Later.setProcessEnvironment(Environment);
    Later.start(QStringLiteral(PELICAST_BINARY), Arguments);
    // Up to two minutes for the rest of the file; because of -autodelete, a finished file is
    // removed.
    ASSERT_TRUE(Later.waitForFinished(120000));
    EXPECT_EQ(Later.exitCode(), 0);
    EXPECT_FALSE(QFile::exists(Input.fileName()));

    QHash<QString, int> Sends;
    for (const TSandboxMessage &Message : Sandbox->Messages())
        ++Sends[Message.Phone];
    // All 300 phones must appear, so no line is lost across the kill.
    EXPECT_EQ(Sends.size(), LineCount);
    int Twice = 0;
    for (auto It = Sends.cbegin(); It != Sends.cend(); ++It) {
        EXPECT_LE(It.value(), 2) << It.key().toStdString();
        if (It.value() == 2)
            ++Twice;
    }
    // Only the message that was on its way at the kill may go out again, so at most one phone is
    // sent twice.
    EXPECT_LE(Twice, 1);
}
