/*
 * Runs the real program headless over a folder, with the modem selected in its settings and a
 * modem simulator on a pseudo-terminal. It then checks the log, the deletion of the input file,
 * and the parts the simulator decoded. The deployment names the pseudo-terminal as an extra port.
 * The settings file written into the temporary home picks the modem page and that port, and allows
 * one send attempt.
 */
#include "core/IniFile.h"
#include "sandbox/ModemSimulator.h"
#include "tests/app/TemporaryDataHome.h"

#include <QFile>
#include <QProcess>
#include <QStringDecoder>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

// The real program with the modem selected in its settings mails a folder through a simulated modem.
TEST(AutomationModemTest, TheHeadlessAutomationSendsThroughTheModem)
{
    TModemSimulator Modem;
    // If the simulator cannot start, the test stops here and shows the simulator's error text.
    ASSERT_TRUE(Modem.Start()) << Modem.ErrorText().toStdString();
    TTemporaryDataHome Home;
    const QString In = Home.Folder(u"in"_s);
    const QString Log = Home.Folder(u"logs"_s) + u"/run.log"_s;
    // The simulator's pseudo-terminal is not a device the system lists: the deployment names it.
    const QString DeploymentFile = Home.Path() + u"/deployment.ini"_s;
    {
        TIniFile Deployment(DeploymentFile);
        Deployment.WriteString(u"Serial"_s, u"ExtraPorts"_s, Modem.DeviceName());
        Deployment.UpdateFile();
        // This settings file lies under Home, where the child process looks once its data home is
        // pointed there.
        TIniFile Settings(Home.Folder(u"Pelicast"_s) + u"/Pelicast.ini"_s);
        // Page 1 selects the modem, as the planning tests in CommandLineSwitchesTest also expect.
        Settings.WriteInteger(u"Settings"_s, u"SettingsPage"_s, 1);
        Settings.WriteString(u"Settings"_s, u"ComPort"_s, Modem.DeviceName());
        Settings.WriteInteger(u"Settings"_s, u"FailedSendAttemptCount"_s, 1);
        Settings.UpdateFile();
    }
    // 170 characters do not fit in one 160-character SMS part, so this text must reach the
    // simulator as two parts.
    const QString LongText = QString(170, u'x');
    QFile Input(In + u"/m.txt"_s);
    ASSERT_TRUE(Input.open(QIODevice::WriteOnly));
    // The first number is given in the 8-prefixed form; both the log and the simulator show it as
    // +79001234567.
    Input.write("89001234567;Привет!\r\n+79001234568;" + LongText.toUtf8() + "\r\n");
    Input.close();

    QProcess Program;
    QProcessEnvironment Environment = QProcessEnvironment::systemEnvironment();
    Environment.insert(u"XDG_DATA_HOME"_s, Home.Path());
    Environment.insert(u"PELICAST_DEPLOYMENT"_s, DeploymentFile);
    Program.setProcessEnvironment(Environment);
    Program.start(QStringLiteral(PELICAST_BINARY), {u"-auto:"_s + In, u"-autolog:"_s + Log, u"-autodelete"_s});
    ASSERT_TRUE(Program.waitForFinished(60000));
    EXPECT_EQ(Program.exitCode(), 0) << Program.readAllStandardError().toStdString();

    QFile LogFile(Log);
    ASSERT_TRUE(LogFile.open(QIODevice::ReadOnly));
    // The log is written in the system encoding, so it is decoded with the same converter.
    const QString LogText = QStringDecoder(QStringConverter::System).decode(LogFile.readAll());
    for (const QString &Expected :
         {u"  Подключение к устройству..."_s, u"  Подключение к устройству прошло успешно."_s,
          u"  +79001234567: Сообщение отправлено успешно."_s, u"  +79001234568: Сообщение отправлено успешно."_s})
        EXPECT_TRUE(LogText.contains(Expected)) << Expected.toStdString() << "\n" << LogText.toStdString();
    EXPECT_FALSE(QFile::exists(Input.fileName()));

    const QList<TDecodedSms> Parts = Modem.Messages();
    // Two lines become three parts: one for the greeting and two for the long text, which are
    // joined again below.
    ASSERT_EQ(Parts.size(), 3);
    EXPECT_EQ(Parts[0].Text, u"Привет!"_s);
    EXPECT_EQ(Parts[0].Number, u"+79001234567"_s);
    EXPECT_EQ(Parts[1].Text + Parts[2].Text, LongText);
    EXPECT_TRUE(Modem.Problems().isEmpty()) << Modem.Problems().join(u'\n').toStdString();
}
