/*
 * Tests the parts of command-line automation that start no process. These are reading one switch
 * from the raw command line, rebuilding that raw line from arguments, planning a run from the
 * arguments and the stored settings, and choosing the log file's name. The planner reads login,
 * password and address from the raw line set by SetRawCommandLine, and everything else from the
 * settings file in the temporary home. Each case therefore writes both before planning and clears
 * the raw line afterwards. TCommandLineScope also makes the case's folder current, and relative
 * paths are resolved against that folder.
 */
#include "app/CommandLineAutomation.h"
#include "core/Folders.h"
#include "tests/app/TemporaryDataHome.h"
#include "tests/core/QtPrinters.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// Restores the raw command line and the current folder that a case changed.
class TCommandLineScope
{
public:
    // Remembers the current folder before switching, so that the destructor can go back to it.
    explicit TCommandLineScope(const QString &Folder)
        : FOldFolder(QDir::currentPath())
    {
        QDir::setCurrent(Folder);
    }
    ~TCommandLineScope()
    {
        // Clears the raw line set for the case, so that a later planning call does not see its
        // switches.
        SetRawCommandLine(QString());
        QDir::setCurrent(FOldFolder);
    }
    // Not copyable: a copy would clear the raw line and restore the folder a second time.
    TCommandLineScope(const TCommandLineScope &) = delete;
    TCommandLineScope &operator=(const TCommandLineScope &) = delete;

private:
    QString FOldFolder;
};

} // namespace

TEST(GetSwitchValueTest, ReadsTheRawCommandLineAsWritten)
{
    // The cases show that GetSwitchValue takes both - and / prefixes, compares names with case,
    // and returns the leftmost match. A quoted value reads doubled quotes as one quote, so "say
    // ""hi""" yields say "hi". An unquoted value stops at the first blank, so a colon followed
    // only by blanks gives an empty value.
    const struct
    {
        const char *Name;
        QString CommandLine;
        QString Switch;
        QString Expected;
    } Cases[] = {
        {"unquoted value ends at the first blank", u"prog.exe -password:abc def"_s, u"password"_s, u"abc"_s},
        {"quoted value keeps its blanks", u"prog.exe -password:\"a b\" -x"_s, u"password"_s, u"a b"_s},
        {"doubled quote is one quote", u"\"C:\\Program Files\\p.exe\" /password:\"say \"\"hi\"\"\" -x"_s, u"password"_s,
         u"say \"hi\""_s},
        {"text after the closing quote is ignored", u"p -address:\"Shop\"tail"_s, u"address"_s, u"Shop"_s},
        {"unterminated quote runs to the end", u"p -password:\"a b"_s, u"password"_s, u"a b"_s},
        {"colon last on the line", u"p -auto:x -password:  "_s, u"password"_s, QString()},
        {"leftmost of both prefixes", u"p /login:first -login:second"_s, u"login"_s, u"first"_s},
        {"names are case-sensitive", u"p -LOGIN:x -Login:y"_s, u"login"_s, QString()},
        {"absent", u"p -auto:x"_s, u"address"_s, QString()},
        {"empty value", u"p -login: -password:x"_s, u"login"_s, QString()},
    };
    for (const auto &Case : Cases) {
        SCOPED_TRACE(Case.Name);
        EXPECT_EQ(GetSwitchValue(Case.CommandLine, Case.Switch), Case.Expected);
    }
}

TEST(BuildRawCommandLineTest, QuotesLikeAWindowsCommandLine)
{
    const struct
    {
        const char *Name;
        QStringList Arguments;
        QString Expected;
    } Cases[] = {
        {"plain", {u"/bin/pelicast"_s, u"-auto:/in"_s, u"-autodelete"_s}, u"/bin/pelicast -auto:/in -autodelete"_s},
        {"switch value with blanks", {u"p"_s, u"-password:a b"_s}, u"p -password:\"a b\""_s},
        {"switch value with quotes", {u"p"_s, u"/address:say \"hi\""_s}, u"p /address:\"say \"\"hi\"\"\""_s},
        {"path with blanks", {u"/my dir/pelicast"_s, u"/in box"_s}, u"\"/my dir/pelicast\" \"/in box\""_s},
        {"blank before the colon", {u"p"_s, u"-a b:c"_s}, u"p \"-a b:c\""_s},
        {"empty argument", {u"p"_s, QString()}, u"p \"\""_s},
    };
    for (const auto &Case : Cases) {
        SCOPED_TRACE(Case.Name);
        EXPECT_EQ(BuildRawCommandLine(Case.Arguments), Case.Expected);
    }
}

// One row per command line: what the run would do with it. "{root}" stands for a temporary folder that
// holds the folders in, in2, logs, copy, monitor and move, and is the current folder.
TEST(PlanCommandLineAutomationTest, SwitchesAndSettingsGiveTheRun)
{
    // The defaults are the stored login from the base settings and the default sender, so a case
    // lists only what differs from them.
    struct TExpected
    {
        bool Requested = true;
        QStringList InputPaths;
        QString LogTarget;
        QString CopyFolder;
        bool DeleteFiles = false;
        QString UserName = u"stored-user"_s;
        QString Password = u"stored-password"_s;
        QString Address = u"TESTSMS"_s;
    };
    const struct
    {
        const char *Name;
        QStringList Arguments;
        std::vector<TSettingValue> Settings;
        TExpected Expected;
        // When set, this raw line differs from the arguments on purpose, because login, password
        // and address are read from it and not from Arguments.
        QString RawCommandLine = {}; // empty: rebuilt from the arguments
    } Cases[] = {
        {"no auto switch", {u"-autodelete"_s, u"-login:a"_s}, {}, {.Requested = false}},
        {"no arguments", {}, {}, {.Requested = false}},
        {"bare existing path is an input path", {u"{root}/in"_s}, {}, {.InputPaths = {u"{root}/in"_s}}},
        {"bare missing path starting with a slash is a switch", {u"/no/such/folder"_s}, {}, {.Requested = false}},
        {"relative bare path is made absolute", {u"in"_s}, {}, {.InputPaths = {u"{root}/in"_s}}},
        {"switch names are case-insensitive",
         {u"/AUTO:{root}/in"_s, u"/AutoDelete"_s},
         {},
         {.InputPaths = {u"{root}/in"_s}, .DeleteFiles = true}},
        {"autodelete with a value does not delete",
         {u"-auto:{root}/in"_s, u"-autodelete:yes"_s},
         {},
         {.InputPaths = {u"{root}/in"_s}}},
        {"two auto paths in order, made absolute",
         {u"-auto:{root}/in2"_s, u"-auto:sub/../in/*.txt"_s},
         {},
         {.InputPaths = {u"{root}/in2"_s, u"{root}/in/*.txt"_s}}},
        {"empty auto values give nothing to do", {u"-auto:"_s, u"-auto"_s}, {}, {}},
        {"bare auto takes an existing FolderToMonitor",
         {u"-auto"_s},
         {{u"Automatization"_s, u"FolderToMonitor"_s, u"{root}/monitor"_s}},
         {.InputPaths = {u"{root}/monitor"_s}}},
        {"bare auto with a missing FolderToMonitor does nothing",
         {u"-auto"_s},
         {{u"Automatization"_s, u"FolderToMonitor"_s, u"{root}/gone"_s}},
         {}},
        {"autolog names the log",
         {u"-auto:{root}/in"_s, u"-autolog:logs/run.log"_s},
         {{u"Automatization"_s, u"LogFolder"_s, u"{root}/in"_s}},
         {.InputPaths = {u"{root}/in"_s}, .LogTarget = u"{root}/logs/run.log"_s}},
        {"existing LogFolder without autolog",
         {u"-auto:{root}/in"_s},
         {{u"Automatization"_s, u"LogFolder"_s, u"{root}/logs"_s}},
         {.InputPaths = {u"{root}/in"_s}, .LogTarget = u"{root}/logs"_s}},
        {"missing LogFolder is ignored",
         {u"-auto:{root}/in"_s},
         {{u"Automatization"_s, u"LogFolder"_s, u"{root}/gone"_s}},
         {.InputPaths = {u"{root}/in"_s}}},
        {"autocopy with a folder",
         {u"-auto:{root}/in"_s, u"-autocopy:copy"_s},
         {},
         {.InputPaths = {u"{root}/in"_s}, .CopyFolder = u"{root}/copy"_s}},
        {"empty autocopy names no folder",
         {u"-auto:{root}/in"_s, u"-autocopy:"_s},
         {{u"Automatization"_s, u"MoveToFolder"_s, u"{root}/move"_s}},
         {.InputPaths = {u"{root}/in"_s}, .CopyFolder = u":"_s}},
        {"bare autocopy takes MoveToFolder",
         {u"-auto:{root}/in"_s, u"-autocopy"_s},
         {{u"Automatization"_s, u"MoveToFolder"_s, u"{root}/move"_s}},
         {.InputPaths = {u"{root}/in"_s}, .CopyFolder = u"{root}/move"_s}},
        {"bare autocopy without MoveToFolder names no folder",
         {u"-auto:{root}/in"_s, u"-autocopy"_s},
         {},
         {.InputPaths = {u"{root}/in"_s}, .CopyFolder = u":"_s}},
        {"login, password and address from the command line",
         {u"-auto:{root}/in"_s, u"-login:alice"_s, u"-password:secret"_s, u"-address:Shop"_s},
         {{u"Settings"_s, u"GatewayFrom"_s, u"Stored"_s}},
         {.InputPaths = {u"{root}/in"_s}, .UserName = u"alice"_s, .Password = u"secret"_s, .Address = u"Shop"_s}},
        {"quoted values with blanks and quotes survive the rebuilt command line",
         {u"-auto:{root}/in"_s, u"-login:alice"_s, u"-password:a \"b\" c"_s, u"-address:My Shop"_s},
         {},
         {.InputPaths = {u"{root}/in"_s}, .UserName = u"alice"_s, .Password = u"a \"b\" c"_s, .Address = u"My Shop"_s}},
        {"unquoted value ends at the first blank",
         {u"-auto:{root}/in"_s, u"-login:alice"_s, u"-password:abc"_s, u"-address:x"_s},
         {},
         {.InputPaths = {u"{root}/in"_s}, .UserName = u"alice"_s, .Password = u"abc"_s, .Address = u"x"_s},
         u"pelicast.exe -auto:{root}/in -login:alice -password:abc -address:x"_s},
        {"upper-case login is not the login switch",
         {u"-auto:{root}/in"_s, u"-LOGIN:x"_s, u"-password:p"_s},
         {{u"Settings"_s, u"GatewayUser"_s, u"stored-user"_s},
          {u"Settings"_s, u"GatewayPassword"_s, u"stored-password"_s}},
         {.InputPaths = {u"{root}/in"_s}}},
        {"login without password takes both from the settings",
         {u"-auto:{root}/in"_s, u"-login:alice"_s},
         {{u"Settings"_s, u"GatewayUser"_s, u"stored-user"_s},
          {u"Settings"_s, u"GatewayPassword"_s, u"stored-password"_s}},
         {.InputPaths = {u"{root}/in"_s}}},
    };

    TTemporaryDataHome Home;
    // The resolved path, so that expected paths built from Root match the absolute paths the
    // planner makes from the current folder.
    const QString Root = QDir(Home.Folder(u"root"_s)).canonicalPath();
    for (const QString &Name : {u"in"_s, u"in2"_s, u"logs"_s, u"copy"_s, u"monitor"_s, u"move"_s, u"sub"_s})
        QDir().mkpath(Root + u'/' + Name);
    // Replaces every {root} in a copy of the text with the resolved root.
    const auto Expand = [&Root](QString Text) { return Text.replace(u"{root}"_s, Root); };
    const auto ExpandAll = [&Expand](QStringList List) {
        for (QString &Text : List)
            Text = Expand(Text);
        return List;
    };

    for (const auto &Case : Cases) {
        SCOPED_TRACE(Case.Name);
        // Each case starts from a fresh settings file that holds only the base login and the
        // case's own values, so a key from an earlier case cannot leak into it.
        QFile::remove(GetIniFileName());
        std::vector<TSettingValue> Settings = {{u"Settings"_s, u"GatewayUser"_s, u"stored-user"_s},
                                               {u"Settings"_s, u"GatewayPassword"_s, u"stored-password"_s}};
        for (const TSettingValue &Value : Case.Settings)
            Settings.push_back({Value.Section, Value.Key, Expand(Value.Value)});
        WriteSettings(Settings);

        TCommandLineScope Scope(Root);
        const QStringList Arguments = ExpandAll(Case.Arguments);
        // Without a raw line of its own, the case's raw line is rebuilt from a program path and
        // the arguments, the way the process would see it.
        SetRawCommandLine(Case.RawCommandLine.isEmpty()
                              ? BuildRawCommandLine(QStringList{u"/usr/bin/pelicast"_s} + Arguments)
                              : Expand(Case.RawCommandLine));
        const TAutomationPlan Plan = PlanCommandLineAutomation(Arguments);

        // A missing path that starts with a slash is read as a /-switch, so it requests no
        // automation. An existing bare path, or a relative one made absolute against Root, counts
        // as an input path.
        EXPECT_EQ(Plan.AutomationRequested, Case.Expected.Requested);
        EXPECT_EQ(Plan.InputPaths, ExpandAll(Case.Expected.InputPaths));
        // A plan without input paths has nothing more to check, so its other fields are not
        // compared.
        if (Plan.InputPaths.isEmpty())
            continue;
        EXPECT_EQ(Plan.LogTarget, Expand(Case.Expected.LogTarget));
        // ":" is what both an empty -autocopy: and a bare -autocopy without MoveToFolder give,
        // even when MoveToFolder is set in the first case. AutomationRunTest shows that such a run
        // fails at the copy.
        EXPECT_EQ(Plan.CopyFilesToDirName, Expand(Case.Expected.CopyFolder));
        EXPECT_EQ(Plan.DeleteFiles, Case.Expected.DeleteFiles);
        // Login and password come from the raw line only when both are there and the switch is
        // written in lower case. The case with -login alone and the case with -LOGIN both keep the
        // stored pair.
        EXPECT_EQ(Plan.GatewayProperties.UserName, Case.Expected.UserName);
        EXPECT_EQ(Plan.GatewayProperties.Password, Case.Expected.Password);
        EXPECT_EQ(Plan.GatewayProperties.Address, Case.Expected.Address);
    }
}

TEST(PlanCommandLineAutomationTest, DeviceAndRunParametersComeFromTheSettings)
{
    const struct
    {
        const char *Name;
        std::vector<TSettingValue> Settings;
        TSenderType SenderType;
        int SendDelay, SendRetryCount, SendRetryDelay, SendError500Severity;
        QString Proxy;
        TGSMModemProperties Modem;
    } Cases[] = {
        {"defaults: the web gateway", {}, TSenderType::stSMSGateway, 0, 3, 1, -1, {}, {}},
        {"proxy without its credentials",
         {{u"Settings"_s, u"UseProxy"_s, u"1"_s},
          {u"Settings"_s, u"Proxy"_s, u"proxy:3128"_s},
          {u"Settings"_s, u"ProxyUser"_s, u"u"_s},
          {u"Settings"_s, u"ProxyPassword"_s, u"p"_s}},
         TSenderType::stSMSGateway,
         0,
         3,
         1,
         -1,
         u"proxy:3128"_s,
         {}},
        {"proxy switched off",
         {{u"Settings"_s, u"UseProxy"_s, u"0"_s}, {u"Settings"_s, u"Proxy"_s, u"proxy:3128"_s}},
         TSenderType::stSMSGateway,
         0,
         3,
         1,
         -1,
         {},
         {}},
        {"modem settings are ignored for the web gateway",
         {{u"Settings"_s, u"SettingsPage"_s, u"2"_s}, {u"Settings"_s, u"SendDelay"_s, u"7"_s}},
         TSenderType::stSMSGateway,
         0,
         3,
         1,
         -1,
         {},
         {}},
        {"modem with defaults",
         {{u"Settings"_s, u"SettingsPage"_s, u"1"_s}},
         TSenderType::stGSMModem,
         0,
         3,
         10,
         0,
         {},
         {}},
        {"modem with its settings; a missing port is detected automatically",
         {{u"Settings"_s, u"SettingsPage"_s, u"0x1"_s},
          {u"Settings"_s, u"ComPort"_s, u"COM3"_s},
          {u"Settings"_s, u"SendDelay"_s, u"2"_s},
          {u"Settings"_s, u"FailedSendAttemptCount"_s, u"1"_s},
          {u"Settings"_s, u"FailedSendAttemptDelay"_s, u"5"_s},
          {u"Settings"_s, u"SendError500Severity"_s, u"2"_s},
          {u"ComPort"_s, u"BaudRate"_s, u"115200"_s},
          {u"ComPort"_s, u"Parity"_s, u"2"_s},
          {u"ComPort"_s, u"FlowControl"_s, u"1"_s}},
         TSenderType::stGSMModem,
         2,
         0,
         5,
         2,
         {},
         {.ComPort = {}, .BaudRate = 115200, .Parity = 2, .FlowControl = 1}},
        {"unparsable numbers give the defaults",
         {{u"Settings"_s, u"SettingsPage"_s, u"1"_s},
          {u"Settings"_s, u"FailedSendAttemptCount"_s, u"many"_s},
          {u"ComPort"_s, u"BaudRate"_s, u"fast"_s}},
         TSenderType::stGSMModem,
         0,
         3,
         10,
         0,
         {},
         {}},
    };

    TTemporaryDataHome Home;
    const QString In = Home.Folder(u"in"_s);
    for (const auto &Case : Cases) {
        SCOPED_TRACE(Case.Name);
        QFile::remove(GetIniFileName());
        WriteSettings(Case.Settings);
        // The raw line holds only -auto, so no login or address switch reaches the plan.
        SetRawCommandLine(u"pelicast -auto:"_s + In);
        const TAutomationPlan Plan = PlanCommandLineAutomation({u"-auto:"_s + In});
        SetRawCommandLine(QString());

        // SettingsPage 1, also written as "0x1", selects the modem. Page 2 and the default keep
        // the web gateway, and the modem keys such as SendDelay 7 are then ignored.
        EXPECT_EQ(Plan.SenderType, Case.SenderType);
        EXPECT_EQ(Plan.SendDelay, Case.SendDelay);
        // The defaults differ by sender: the gateway gets retry delay 1 and severity -1, the modem
        // gets 10 and 0, and both get 3 retries and no send delay. Settings that cannot be parsed
        // fall back to these defaults.
        EXPECT_EQ(Plan.SendRetryCount, Case.SendRetryCount);
        EXPECT_EQ(Plan.SendRetryDelay, Case.SendRetryDelay);
        EXPECT_EQ(Plan.SendError500Severity, Case.SendError500Severity);
        // The proxy address is taken only with UseProxy 1, and every case expects the plan to
        // leave the proxy's user and password empty.
        EXPECT_EQ(Plan.GatewayProperties.Proxy, Case.Proxy);
        EXPECT_EQ(Plan.GatewayProperties.ProxyUserName, QString());
        EXPECT_EQ(Plan.GatewayProperties.ProxyPassword, QString());
        // A stored port that the machine lacks, COM3 here, is left empty so that the port is
        // detected; the next test keeps a port that is present.
        EXPECT_EQ(Plan.ModemProperties.ComPort, Case.Modem.ComPort);
        EXPECT_EQ(Plan.ModemProperties.BaudRate, Case.Modem.BaudRate);
        EXPECT_EQ(Plan.ModemProperties.Parity, Case.Modem.Parity);
        EXPECT_EQ(Plan.ModemProperties.FlowControl, Case.Modem.FlowControl);
        EXPECT_EQ(Plan.ModemProperties.LogFileName, QString());
    }
}

TEST(PlanCommandLineAutomationTest, PresentPortIsKeptWithoutRegardToCase)
{
    QStringList Ports;
    // Lists the machine's serial ports; without any, there is no present port to keep, and the
    // test is skipped.
    GetComPorts(Ports);
    if (Ports.isEmpty())
        GTEST_SKIP() << "no serial device on this machine";
    TTemporaryDataHome Home;
    const QString In = Home.Folder(u"in"_s);
    // Upper-cased, the stored name still matches the present port, and the plan keeps it exactly
    // as stored.
    WriteSettings({{u"Settings"_s, u"SettingsPage"_s, u"1"_s}, {u"Settings"_s, u"ComPort"_s, Ports.front().toUpper()}});
    SetRawCommandLine(u"pelicast"_s);
    const TAutomationPlan Plan = PlanCommandLineAutomation({In});
    SetRawCommandLine(QString());
    EXPECT_EQ(Plan.ModemProperties.ComPort, Ports.front().toUpper());
}

TEST(ChooseAutomationLogFileNameTest, FolderFileOrDataFolder)
{
    TTemporaryDataHome Home;
    const QString Logs = Home.Folder(u"logs"_s);
    // A fixed time, so the stamped file name is known in advance.
    const QDateTime Now(QDate(2013, 4, 5), QTime(9, 30, 0));
    const QString Stamped = u"Pelicast_2013-04-05_09-30-00.log"_s;
    // The data folder must not exist yet, so that the last check shows that choosing a name
    // creates it.
    ASSERT_FALSE(QFileInfo::exists(DataFolder()));

    const struct
    {
        const char *Name;
        QString Target;
        QString Expected;
    } Cases[] = {
        {"existing folder", Logs, Logs + u'/' + Stamped},
        {"file in an existing folder", Logs + u"/run.log"_s, Logs + u"/run.log"_s},
        {"file in a missing folder", Logs + u"/missing/x"_s, DataFolder() + u'/' + Stamped},
        {"no target", QString(), DataFolder() + u'/' + Stamped},
    };
    // An existing folder gets a stamped file inside it. A file path is used as it is when its
    // folder exists. Otherwise, and when there is no target, the stamped file goes into the data
    // folder.
    for (const auto &Case : Cases) {
        SCOPED_TRACE(Case.Name);
        EXPECT_EQ(ChooseAutomationLogFileName(Case.Target, Now), Case.Expected);
    }
    EXPECT_TRUE(QFileInfo(DataFolder()).isDir()) << "the data folder is created for the log";
}
