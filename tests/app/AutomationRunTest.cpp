/*
 * Runs the real program as a child process against the test's sandbox operator. Each case gets its
 * own temporary home, input folder, log folder and deployment file. The checks cover the exit
 * code, standard error, the log lines, the messages and requests the sandbox recorded, and whether
 * the input file survives. SetUp points the deployment at the sandbox and stores the demo login,
 * which a case may overwrite with WriteSettings before calling Run. LogLines strips the time
 * stamps so expected logs compare as plain text, and Run removes the display variables so that
 * only the headless path can work.
 */
#include "core/Folders.h"
#include "core/IniFile.h"
#include "sandbox/OperatorSandbox.h"
#include "tests/app/TemporaryDataHome.h"
#include "tests/core/QtPrinters.h"
#include "tests/support/SandboxFixture.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStringDecoder>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// The width of a log line's time stamp with its two blanks, 19 + 2, which is what Stamp matches
// below; continuation lines begin with this many blanks.
const QString Indent(21, u' ');

struct TRunResult
{
    // Stays -1 when the process did not exit normally, for example when it crashed, so no exit
    // code is read in that case.
    int ExitCode = -1;
    QString StdErr;
};

QByteArray Utf8WithBom(const QString &Text)
{
    // Prepends the UTF-8 byte order mark, so the program has to skip it before reading the first
    // phone.
    return QByteArray("\xEF\xBB\xBF") + Text.toUtf8();
}

// The lines of a log without their time stamps; a line without a well-formed stamp is kept whole and
// marked, so that the comparison shows it.
QStringList LogLines(const QString &FileName)
{
    QFile File(FileName);
    if (!File.open(QIODevice::ReadOnly))
        return {u"<no log file " + FileName + u'>'};
    QStringDecoder Decoder(QStringConverter::System);
    const QString Text = Decoder.decode(File.readAll());
    // The log ends its lines only with CRLF. A final CRLF leaves an empty last element, which is
    // dropped next.
    QStringList Lines = Text.split(u"\r\n"_s);
    if (!Lines.isEmpty() && Lines.back().isEmpty())
        Lines.removeLast();
    static const QRegularExpression Stamp(u"^\\d\\d\\.\\d\\d\\.\\d{4} \\d\\d:\\d\\d:\\d\\d  "_s);
    for (QString &Line : Lines) {
        // Continuation lines carry no stamp and keep their indent, which the expected lists
        // include as well.
        if (Line.startsWith(Indent))
            continue;
        const QRegularExpressionMatch Match = Stamp.match(Line);
        // A matched stamp, 21 characters with its blanks, is cut off, and the message text is what
        // remains.
        Line = Match.hasMatch() ? Line.mid(Match.capturedLength()) : u"<no time stamp> "_s + Line;
    }
    return Lines;
}

QStringList FilesIn(const QString &Folder)
{
    // Names only, sorted, so a check for a single log file compares one fixed entry.
    return QDir(Folder).entryList(QDir::Files, QDir::Name);
}

} // namespace

// The real program against a sandbox operator of the test, with settings and data in a temporary home.
class AutomationRunTest : public SandboxTest
{
protected:
    void SetUp() override
    {
        SandboxTest::SetUp();
        In = Home.Folder(u"in"_s);
        Logs = Home.Folder(u"logs"_s);
        DeploymentFile = Home.Path() + u"/deployment.ini"_s;
        TIniFile Ini(DeploymentFile);
        Ini.WriteString(u"Operator"_s, u"GatewayHost"_s, Sandbox->BaseUrl());
        Ini.WriteString(u"Operator"_s, u"GatewayNamespace"_s, Sandbox->Namespace());
        Ini.UpdateFile();
        // Every run starts with the demo login stored; cases that need other credentials overwrite
        // these keys.
        WriteSettings(
            {{u"Settings"_s, u"GatewayUser"_s, DemoUser()}, {u"Settings"_s, u"GatewayPassword"_s, DemoPassword()}});
    }

    QString WriteInput(const QString &Name, const QByteArray &Content)
    {
        const QString FileName = In + u'/' + Name;
        QFile File(FileName);
        // EXPECT rather than ASSERT, because gtest's fatal assertions can only be used in
        // functions that return void. File is closed when it goes out of scope, before Run starts.
        EXPECT_TRUE(File.open(QIODevice::WriteOnly));
        File.write(Content);
        return FileName;
    }

    // Runs pelicast with Arguments; Deployment empty means no operator configured at all.
    TRunResult Run(const QStringList &Arguments, const QString &Deployment)
    {
        QProcess Process;
        QProcessEnvironment Environment = QProcessEnvironment::systemEnvironment();
        Environment.insert(u"XDG_DATA_HOME"_s, Home.Path());
        // No display: the automation needs none, and the window must say that it cannot open.
        for (const QString &Name : {u"DISPLAY"_s, u"WAYLAND_DISPLAY"_s, u"QT_QPA_PLATFORM"_s})
            Environment.remove(Name);
        // An empty Deployment also removes a value inherited from the test's own environment, so
        // the program sees no operator at all.
        if (Deployment.isEmpty())
            Environment.remove(u"PELICAST_DEPLOYMENT"_s);
        else
            Environment.insert(u"PELICAST_DEPLOYMENT"_s, Deployment);
        Process.setProcessEnvironment(Environment);
        Process.start(QStringLiteral(PELICAST_BINARY), Arguments);
        EXPECT_TRUE(Process.waitForFinished(120000)) << Process.errorString().toStdString();
        TRunResult Result;
        Result.ExitCode = Process.exitStatus() == QProcess::NormalExit ? Process.exitCode() : -1;
        Result.StdErr = QString::fromUtf8(Process.readAllStandardError());
        return Result;
    }
    // Ordinary runs use the sandbox deployment written in SetUp.
    TRunResult Run(const QStringList &Arguments) { return Run(Arguments, DeploymentFile); }

    TTemporaryDataHome Home;
    QString In;
    QString Logs;
    QString DeploymentFile;
};

TEST_F(AutomationRunTest, SendsTheFilesAndLogsEveryStep)
{
    // The first line is a formatted local number with an escaped \n that becomes a real line
    // break. It is followed by an empty line and a line whose phone is not a number. The last line
    // separates its phone with a comma, so its text keeps the semicolon. Only the first and last
    // lines are sent, and the other two leave nothing in the log.
    const QString Input = WriteInput(u"a.txt"_s, Utf8WithBom(u"8 (900) 123-45-67;Привет\\nмир\r\n"
                                                             u"\r\n"
                                                             u"abc;no phone\r\n"
                                                             u"+79001234568,Hi; there\r\n"_s));
    const TRunResult Result = Run({u"-auto:"_s + In, u"-autolog:"_s + Logs, u"-autodelete"_s});
    EXPECT_EQ(Result.ExitCode, 0) << Result.StdErr.toStdString();

    const QStringList LogFiles = FilesIn(Logs);
    ASSERT_EQ(LogFiles.size(), 1);
    // Given only a folder, the program names the log after the run's date and time.
    static const QRegularExpression Naming(u"^Pelicast_\\d{4}-\\d\\d-\\d\\d_\\d\\d-\\d\\d-\\d\\d\\.log$"_s);
    EXPECT_TRUE(Naming.match(LogFiles.front()).hasMatch()) << LogFiles.front().toStdString();
    EXPECT_EQ(LogLines(Logs + u'/' + LogFiles.front()),
              (QStringList{
                  u"Подключение к интернет-шлюзу..."_s, u"Подключение к интернет-шлюзу прошло успешно."_s,
                  u"Выполняется рассылка сообщений по файлу \""_s + Input + u"\"."_s,
                  u"Отправляется сообщение на номер +79001234567"_s, u"+79001234567: Сообщение отправлено успешно."_s,
                  u"Отправляется сообщение на номер +79001234568"_s, u"+79001234568: Сообщение отправлено успешно."_s,
                  u"Рассылка по файлу \""_s + Input + u"\" выполнена."_s, u"Файл \""_s + Input + u"\" удален."_s}));

    const QList<TSandboxMessage> Messages = Sandbox->Messages();
    ASSERT_EQ(Messages.size(), 2);
    EXPECT_EQ(Messages[0].Text, u"Привет\nмир"_s);
    // With no address switch and no stored GatewayFrom, the sender is the default address that the
    // planning tests also expect.
    EXPECT_EQ(Messages[0].Sender, u"TESTSMS"_s);
    EXPECT_EQ(Messages[1].Text, u"Hi; there"_s);
    EXPECT_FALSE(QFile::exists(Input));
}

TEST_F(AutomationRunTest, ZeroBalanceStopsBeforeSendingAndOverwritesTheNamedLog)
{
    // A default Currency is a zero balance. The program still connects, then stops with the
    // balance error before any line is sent.
    Sandbox->SetBalance(DemoUser(), Currency());
    const QString Input = WriteInput(u"a.txt"_s, "79001234567;Hello\r\n");
    const QString Log = Logs + u"/run.log"_s;
    // An existing log with this name is overwritten, not appended to, so the old line must not
    // show up in LogLines.
    QFile Old(Log);
    ASSERT_TRUE(Old.open(QIODevice::WriteOnly));
    Old.write("old content of the log\r\n");
    Old.close();

    const TRunResult Result = Run({u"-auto:"_s + In, u"-autolog:"_s + Log, u"-autodelete"_s});
    EXPECT_EQ(Result.ExitCode, 0) << Result.StdErr.toStdString();
    EXPECT_EQ(LogLines(Log),
              (QStringList{u"Подключение к интернет-шлюзу..."_s, u"Подключение к интернет-шлюзу прошло успешно."_s,
                           u"Ошибка: Нулевой баланс"_s, Indent + u"Пополните баланс и выполните рассылку."_s}));
    // A named log file replaces the stamped one, so run.log is the only file in the folder.
    EXPECT_EQ(FilesIn(Logs), QStringList{u"run.log"_s});
    EXPECT_TRUE(Sandbox->Messages().isEmpty());
    // Nothing was sent, so the input survives even with -autodelete.
    EXPECT_TRUE(QFile::exists(Input));
}

TEST_F(AutomationRunTest, ConnectionFailuresAreLoggedAndNothingIsSent)
{
    const struct
    {
        const char *Name;
        std::vector<TSettingValue> Settings;
        QStringList ExpectedLog;
    } Cases[] = {
        {"wrong password",
         {{u"Settings"_s, u"GatewayPassword"_s, u"wrong"_s}},
         {u"Подключение к интернет-шлюзу..."_s, u"Подключение к интернет-шлюзу прошло успешно."_s,
          u"Ошибка: Неправильный логин или пароль"_s,
          Indent + u"Если вы забыли свой пароль, сообщите нам, и мы вам его напомним."_s}},
        // A port the machine lacks is looked for among the ports it has; whatever those are, none is a
        // modem that answers here.
        {"modem without a device",
         {{u"Settings"_s, u"SettingsPage"_s, u"1"_s}, {u"Settings"_s, u"ComPort"_s, u"COM3"_s}},
         {u"Подключение к устройству..."_s, u"Ошибка: "_s}},
    };
    const QString Input = WriteInput(u"a.txt"_s, "79001234567;Hello\r\n");
    for (const auto &Case : Cases) {
        SCOPED_TRACE(Case.Name);
        // Each case's keys are written over the demo login, and the end of the loop resets them,
        // so one case does not carry into the next.
        WriteSettings(Case.Settings);
        const QString Log = Logs + u"/run.log"_s;
        const TRunResult Result = Run({u"-auto:"_s + In, u"-autolog:"_s + Log, u"-autodelete"_s});
        EXPECT_EQ(Result.ExitCode, 0) << Result.StdErr.toStdString();
        const QStringList Lines = LogLines(Log);
        // An expected log that ends with the bare error prefix marks the modem case. Its error
        // text depends on the machine's ports, so only the first line and the start of the second
        // are compared.
        if (Case.ExpectedLog.last() == u"Ошибка: "_s) {
            ASSERT_GE(Lines.size(), 2);
            EXPECT_EQ(Lines[0], Case.ExpectedLog[0]);
            EXPECT_TRUE(Lines[1].startsWith(Case.ExpectedLog[1])) << Lines[1].toStdString();
        } else {
            EXPECT_EQ(Lines, Case.ExpectedLog);
        }
        EXPECT_TRUE(Sandbox->Messages().isEmpty());
        // All cases reuse the same input file, and it must survive each failure.
        EXPECT_TRUE(QFile::exists(Input));
        // Restores the demo password and page 0, the web gateway, undoing whichever case just ran.
        WriteSettings(
            {{u"Settings"_s, u"GatewayPassword"_s, DemoPassword()}, {u"Settings"_s, u"SettingsPage"_s, u"0"_s}});
    }
    // The modem route never reached the operator.
    for (const TRecordedRequest &Request : Sandbox->Requests())
        EXPECT_NE(Request.Operation, u"SendRoubleMessage"_s);
}

TEST_F(AutomationRunTest, LogThatCannotBeCreatedEndsTheProgramBeforeSending)
{
    const QString Input = WriteInput(u"a.txt"_s, "79001234567;Hello\r\n");
    // A name in an existing folder that leads nowhere: even the superuser cannot create it.
    const QString Log = Logs + u"/dangling.log"_s;
    // The symbolic link points into a folder that does not exist, so opening the log for writing
    // fails for any user.
    ASSERT_TRUE(QFile::link(Home.Path() + u"/no/such/folder/x.log"_s, Log));

    const TRunResult Result = Run({u"-auto:"_s + In, u"-autolog:"_s + Log, u"-autodelete"_s});
    // The log cannot report its own failure, so the error goes to standard error, and the program
    // exits non-zero without sending a single request.
    EXPECT_NE(Result.ExitCode, 0);
    EXPECT_TRUE(Result.StdErr.contains(u"Не удалось создать файл журнала"_s)) << Result.StdErr.toStdString();
    EXPECT_TRUE(Result.StdErr.contains(Log)) << Result.StdErr.toStdString();
    EXPECT_TRUE(Sandbox->Requests().isEmpty());
    EXPECT_TRUE(QFile::exists(Input));
}

TEST_F(AutomationRunTest, UnusableDeploymentEndsTheProgramBeforeSending)
{
    const QString Input = WriteInput(u"a.txt"_s, "79001234567;Hello\r\n");
    const QString BadDeployment = Home.Path() + u"/bad.ini"_s;
    TIniFile Ini(BadDeployment);
    // An ftp address for the gateway host makes the deployment unusable. Standard error names the
    // key, and the log's only line starts with the deployment file's path.
    Ini.WriteString(u"Operator"_s, u"GatewayHost"_s, u"ftp://sms.example.org"_s);
    Ini.UpdateFile();
    const QString Log = Logs + u"/run.log"_s;

    const TRunResult Result = Run({u"-auto:"_s + In, u"-autolog:"_s + Log}, BadDeployment);
    EXPECT_NE(Result.ExitCode, 0);
    EXPECT_TRUE(Result.StdErr.contains(u"GatewayHost"_s)) << Result.StdErr.toStdString();
    const QStringList Lines = LogLines(Log);
    ASSERT_EQ(Lines.size(), 1);
    EXPECT_TRUE(Lines.front().startsWith(u"Ошибка: "_s + BadDeployment)) << Lines.front().toStdString();
    EXPECT_TRUE(QFile::exists(Input));
}

TEST_F(AutomationRunTest, WithoutAnOperatorTheEmbeddedSandboxIsNamedFirst)
{
    const QString Input = WriteInput(u"a.txt"_s, "79001234567;Hello\r\n");
    // No log target: the log goes into the data folder.
    const TRunResult Result = Run({In, u"-autodelete"_s}, QString());
    EXPECT_EQ(Result.ExitCode, 0) << Result.StdErr.toStdString();

    // Without -autolog, the stamped log goes into the data folder of the temporary home.
    const QStringList LogFiles = QDir(DataFolder()).entryList({u"Pelicast_*.log"_s}, QDir::Files);
    ASSERT_EQ(LogFiles.size(), 1);
    const QStringList Lines = LogLines(DataFolder() + u'/' + LogFiles.front());
    ASSERT_FALSE(Lines.isEmpty());
    // The first line names the embedded sandbox's local address; its port is not fixed, so only
    // the prefix is compared.
    EXPECT_TRUE(Lines[0].startsWith(u"Оператор не настроен: сообщения уходят в песочницу (http://127.0.0.1:"_s))
        << Lines[0].toStdString();
    EXPECT_EQ(
        Lines.mid(1),
        (QStringList{u"Подключение к интернет-шлюзу..."_s, u"Подключение к интернет-шлюзу прошло успешно."_s,
                     u"Выполняется рассылка сообщений по файлу \""_s + Input + u"\"."_s,
                     // The demo account of the embedded operator takes packets.
                     u"Формируется пакет сообщений."_s, u"Передается пакет сообщений."_s,
                     u"Пакет сообщений передан успешно."_s, u"Рассылка по файлу \""_s + Input + u"\" выполнена."_s,
                     u"Файл \""_s + Input + u"\" удален."_s}));

    // The message reached the embedded operator, whose state is kept in the data folder.
    TSandboxOptions Options;
    // The embedded operator kept its state in this file, so a second sandbox loaded from it shows
    // what the child process delivered.
    Options.StateFile = GetDataFilePath(u"Sandbox.json"_s);
    const TOperatorSandbox Embedded(Options);
    const QList<TSandboxMessage> Messages = Embedded.Messages();
    ASSERT_EQ(Messages.size(), 1);
    EXPECT_EQ(Messages.front().Text, u"Hello"_s);
    // The test's own sandbox received no request at all.
    EXPECT_TRUE(Sandbox->Requests().isEmpty());
}

TEST_F(AutomationRunTest, RunsWithoutInputEndQuietly)
{
    const struct
    {
        const char *Name;
        QStringList Arguments;
        int ExitCode;
    } Cases[] = {
        {"no switches: the window cannot open without a display", {}, 1},
        {"no auto switch", {u"-autodelete"_s}, 1},
        {"bare auto without FolderToMonitor", {u"-auto"_s, u"-autolog:"_s + Logs}, 0},
        {"empty auto value", {u"-auto:"_s, u"-autolog:"_s + Logs}, 0},
    };
    for (const auto &Case : Cases) {
        SCOPED_TRACE(Case.Name);
        const TRunResult Result = Run(Case.Arguments);
        EXPECT_EQ(Result.ExitCode, Case.ExitCode) << Result.StdErr.toStdString();
        // Standard error is empty exactly when the exit code is 0: the runs that cannot open a
        // window explain why, while the runs with an empty auto switch say nothing.
        EXPECT_EQ(Result.StdErr.isEmpty(), Case.ExitCode == 0) << Result.StdErr.toStdString();
        if (Case.ExitCode == 1) { // the message names the headless way
            EXPECT_TRUE(Result.StdErr.contains(u"pelicast -auto:"_s)) << Result.StdErr.toStdString();
        }
    }
    EXPECT_TRUE(FilesIn(Logs).isEmpty());
    // No run wrote a log, neither in the logs folder nor in the data folder if that folder exists.
    EXPECT_FALSE(QFileInfo::exists(DataFolder()) && !FilesIn(DataFolder()).filter(u".log"_s).isEmpty());
    EXPECT_TRUE(Sandbox->Requests().isEmpty());
}

TEST_F(AutomationRunTest, BareAutocopyWithoutMoveToFolderStopsAtTheFirstFile)
{
    const QString Input = WriteInput(u"a.txt"_s, "79001234567;Hello\r\n");
    const QString Log = Logs + u"/run.log"_s;
    // A bare -autocopy with no MoveToFolder gives the copy folder ":" in the plan, and copying to
    // it fails.
    const TRunResult Result = Run({u"-auto:"_s + In, u"-autolog:"_s + Log, u"-autocopy"_s, u"-autodelete"_s});
    EXPECT_EQ(Result.ExitCode, 0) << Result.StdErr.toStdString();
    const QStringList Lines = LogLines(Log);
    ASSERT_FALSE(Lines.isEmpty());
    EXPECT_EQ(Lines.back(), u"Ошибка: Невозможно скопировать файл \""_s + Input + u'"');
    // The line was sent before the copy failed, so exactly one message reached the sandbox.
    EXPECT_EQ(Sandbox->Messages().size(), 1);
    EXPECT_TRUE(QFile::exists(Input)) << "a file that could not be copied is not deleted";
}
