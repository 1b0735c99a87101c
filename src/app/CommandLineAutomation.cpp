/*
 * Turns a command line into a headless sending run. The arguments first become a switch list in
 * which a bare path is an "auto:" entry. PlanCommandLineAutomation combines that list, switch
 * values read from the raw command line and the settings file into one TAutomationPlan.
 * RunCommandLineAutomation then opens the log, the operator environment and the sender in that
 * order, checks the balance and sends the files, while two scope guards close the log and finalise
 * the sender on every way out. The raw command line is either the one last set or is rebuilt from
 * the application's arguments, quoted so that GetSwitchValue reads it back.
 */
#include "app/CommandLineAutomation.h"

#include "app/AutomationLog.h"
#include "app/OperatorEnvironment.h"
#include "core/Folders.h"
#include "core/IniFile.h"
#include "core/Platform.h"
#include "core/SettingsKeys.h"
#include "core/Startup.h"
#include "modem/ComPorts.h"
#include "sending/SmsErrors.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTextStream>

#include <algorithm>
#include <memory>
#include <optional>

using namespace Qt::Literals::StringLiterals;

namespace {

// Holds the line given to SetRawCommandLine; while it is empty, RawCommandLine rebuilds the line
// on every call.
std::optional<QString> FRawCommandLine;

bool IsBlankChar(QChar Ch)
{
    return Ch == u' ' || Ch == u'\t';
}

bool NeedsQuotes(const QString &Text)
{
    // An empty argument is quoted too, so that it stays visible as "" in the joined line.
    return Text.isEmpty() ||
           std::any_of(Text.begin(), Text.end(), [](QChar Ch) { return IsBlankChar(Ch) || Ch == u'"'; });
}

QString Quoted(const QString &Text)
{
    QString Inner = Text;
    // Each quote is doubled, matching GetSwitchValue's reading of a doubled quote as one: a"b
    // becomes "a""b".
    Inner.replace(u'"', u"\"\""_s);
    return u'"' + Inner + u'"';
}

QString QuoteArgument(const QString &Argument)
{
    if (!NeedsQuotes(Argument))
        return Argument;
    // "-name:value": quote the value only, the way a user writes -password:"a b" on a Windows command line.
    const qsizetype Colon = Argument.indexOf(u':');
    // Example: -password:a b gives Head "-password:", which needs no quotes, so the result is
    // -password:"a b".
    if ((Argument.startsWith(u'-') || Argument.startsWith(u'/')) && Colon > 0) {
        const QString Head = Argument.left(Colon + 1);
        if (!NeedsQuotes(Head))
            return Head + Quoted(Argument.mid(Colon + 1));
    }
    // Plain arguments, and switches whose name part itself holds a blank or a quote, are quoted
    // whole: C:\My Files becomes "C:\My Files".
    return Quoted(Argument);
}

// A bare path on a platform whose absolute paths start with "/": an existing file or folder is taken as
// an input path rather than as a switch.
bool IsSwitch(const QString &Argument)
{
    if (Argument.startsWith(u'-'))
        return true;
    // An existing /home/u/in is an input path, while a /autodelete that names nothing on disk
    // stays a switch; a missing path starting with "/" is therefore read as a switch.
    if (Argument.startsWith(u'/'))
        return !QFileInfo::exists(Argument);
    return false;
}

QString SwitchName(const QString &Entry)
{
    const qsizetype Colon = Entry.indexOf(u':');
    // Only the first colon splits the entry, so "autolog:C:\logs" has the name "autolog" and the
    // value "C:\logs", with the later colon kept.
    return Colon < 0 ? Entry : Entry.left(Colon);
}

// The value of a "name:value" entry; nothing for a bare name.
std::optional<QString> SwitchValue(const QString &Entry)
{
    const qsizetype Colon = Entry.indexOf(u':');
    if (Colon < 0)
        return std::nullopt;
    return Entry.mid(Colon + 1);
}

bool HasName(const QString &Entry, const QString &Name)
{
    // Names in the switch list match in any letter case, unlike GetSwitchValue.
    return SwitchName(Entry).compare(Name, Qt::CaseInsensitive) == 0;
}

QString Absolute(const QString &Path)
{
    // A relative path is resolved against the working directory at planning time, and "." and ".."
    // parts are removed.
    return QDir::cleanPath(QDir::current().absoluteFilePath(Path));
}

bool IsExistingFolder(const QString &Path)
{
    // An empty setting counts as no folder, so the fallbacks that use it are skipped.
    return !Path.isEmpty() && QFileInfo(Path).isDir();
}

QString ErrorLine(const QString &Message)
{
    return Translate("Ошибка: %1").arg(Message);
}

// Closes the automation log on every way out of a run.
class TAutomationLogCloser
{
public:
    TAutomationLogCloser() = default;
    // CloseAutomationLog does nothing when no log is open, so the closer is harmless even when
    // opening threw.
    ~TAutomationLogCloser() { CloseAutomationLog(); }
    TAutomationLogCloser(const TAutomationLogCloser &) = delete;
    TAutomationLogCloser &operator=(const TAutomationLogCloser &) = delete;
};

// Finalises a connected sender on every way out of a run.
class TSenderFinalizer
{
public:
    explicit TSenderFinalizer(TSender &Sender)
        : FSender(Sender)
    {
    }
    ~TSenderFinalizer()
    {
        try {
            FSender.Finalize();
        } catch (...) {
            // Disconnecting at the end of a run has nothing left to protect, and an error here must not
            // replace the one that may be passing through.
        }
    }
    TSenderFinalizer(const TSenderFinalizer &) = delete;
    TSenderFinalizer &operator=(const TSenderFinalizer &) = delete;

private:
    // The finalizer is declared after the sender's unique_ptr in RunCommandLineAutomation, so it
    // runs before the sender is freed.
    TSender &FSender;
};

} // namespace

QString BuildRawCommandLine(const QStringList &ArgumentsWithProgram)
{
    QStringList Parts;
    Parts.reserve(ArgumentsWithProgram.size());
    for (const QString &Argument : ArgumentsWithProgram)
        Parts.append(QuoteArgument(Argument));
    // Example: {pelicast, -auto:/in, -password:a b} gives pelicast -auto:/in -password:"a b".
    return Parts.join(u' ');
}

void SetRawCommandLine(const QString &CommandLine)
{
    if (CommandLine.isEmpty())
        FRawCommandLine.reset();
    else
        FRawCommandLine = CommandLine;
}

QString RawCommandLine()
{
    if (FRawCommandLine)
        return *FRawCommandLine;
    // Without a set line or an application object the result is empty, so every GetSwitchValue
    // lookup finds nothing.
    return QCoreApplication::instance() != nullptr ? BuildRawCommandLine(QCoreApplication::arguments()) : QString();
}

QString GetSwitchValue(const QString &CommandLine, const QString &Name)
{
    const QString Line = CommandLine.trimmed();
    qsizetype Found = -1;
    // Both prefixes are searched case-sensitively, and the leftmost hit wins: in "/login:x
    // -login:y" the value is x.
    for (const QChar Prefix : {u'-', u'/'}) {
        const qsizetype At = Line.indexOf(Prefix + Name + u':');
        if (At >= 0 && (Found < 0 || At < Found))
            Found = At;
    }
    if (Found < 0)
        return QString();

    // The start skips the prefix, the name and the colon: for "-login:bob", Found is 0 and Name
    // has 5 characters, so Start is 7, at the b.
    const qsizetype Start = Found + Name.size() + 2;
    if (Start < Line.size() && Line[Start] == u'"') {
        QString Value;
        // Example: -password:"a""b c" yields a"b c. Without a closing quote, the value runs to the
        // end of the line.
        for (qsizetype I = Start + 1; I < Line.size(); ++I) {
            if (Line[I] != u'"') {
                Value += Line[I];
            } else if (I + 1 < Line.size() && Line[I + 1] == u'"') {
                Value += u'"';
                ++I;
            } else {
                break;
            }
        }
        return Value;
    }
    qsizetype End = Start;
    // An unquoted value stops at a space or a tab, so "-login: x" yields an empty value.
    while (End < Line.size() && !IsBlankChar(Line[End]))
        ++End;
    return Line.mid(Start, End - Start);
}

QString GetSwitchValue(const QString &Name)
{
    return GetSwitchValue(RawCommandLine(), Name);
}

QStringList BuildSwitchList(const QStringList &Arguments)
{
    QStringList Switches;
    Switches.reserve(Arguments.size());
    for (const QString &Argument : Arguments)
        Switches.append(IsSwitch(Argument) ? Argument.mid(1) : u"auto:"_s + Argument);
    return Switches;
}

void GetComPorts(QStringList &List)
{
    // The system's serial devices and the virtual ones the deployment names.
    const std::optional<TDeployment> Deployment = TDeployment::Load(TDeployment::DefaultFileName());
    // Without a readable deployment file, only the system's ports are listed.
    GetComPorts(List, Deployment ? Deployment->ExtraSerialPorts : QStringList());
}

namespace {

bool HasAutoSwitch(const QStringList &Switches)
{
    return std::any_of(Switches.begin(), Switches.end(),
                       [](const QString &Entry) { return HasName(Entry, u"auto"_s); });
}

} // namespace

bool IsAutomationRequested(const QStringList &Arguments)
{
    return HasAutoSwitch(BuildSwitchList(Arguments));
}

TAutomationPlan PlanCommandLineAutomation(const QStringList &Arguments)
{
    namespace K = SettingsKeys;
    TAutomationPlan Plan;
    const QStringList Switches = BuildSwitchList(Arguments);
    Plan.AutomationRequested = HasAutoSwitch(Switches);
    if (!Plan.AutomationRequested)
        return Plan;

    const TIniFile Settings(GetIniFileName());

    // Any auto entry with a colon counts, even an empty one. "-auto" alone falls back to
    // FolderToMonitor, but "-auto:" adds no path and blocks the fallback, leaving nothing to do.
    bool AnyAutoValue = false;
    for (const QString &Entry : Switches) {
        if (!HasName(Entry, u"auto"_s))
            continue;
        const std::optional<QString> Value = SwitchValue(Entry);
        if (!Value)
            continue;
        AnyAutoValue = true;
        if (!Value->isEmpty())
            Plan.InputPaths.append(Absolute(*Value));
    }
    if (!AnyAutoValue) {
        const QString FolderToMonitor = Settings.ReadString(K::SectionAutomatization, K::FolderToMonitor);
        if (IsExistingFolder(FolderToMonitor))
            Plan.InputPaths.append(FolderToMonitor);
    }
    // With no input path, no sender settings are read, and RunCommandLineAutomation ends without
    // opening a log.
    if (Plan.InputPaths.isEmpty())
        return Plan;

    // The log target, the copy folder and the delete flag: the first switch of each kind counts.
    std::optional<QString> AutoLog;
    // The outer optional is empty until an autocopy switch is seen; the inner one is empty for a
    // bare "-autocopy" and holds a possibly empty string for "-autocopy:value".
    std::optional<std::optional<QString>> AutoCopy;
    for (const QString &Entry : Switches) {
        // A bare "-autolog" stores an empty string, which falls back to LogFolder below. Only an
        // exact "autodelete", in any letter case, sets the flag; "autodelete:x" does not.
        if (HasName(Entry, u"autolog"_s) && !AutoLog)
            AutoLog = SwitchValue(Entry).value_or(QString());
        else if (HasName(Entry, u"autocopy"_s) && !AutoCopy)
            AutoCopy = SwitchValue(Entry);
        else if (Entry.compare(u"autodelete"_s, Qt::CaseInsensitive) == 0)
            Plan.DeleteFiles = true;
    }
    if (AutoLog && !AutoLog->isEmpty()) {
        Plan.LogTarget = Absolute(*AutoLog);
    } else {
        const QString LogFolder = Settings.ReadString(K::SectionAutomatization, K::LogFolder);
        // A LogFolder that does not exist leaves LogTarget empty, and ChooseAutomationLogFileName
        // then uses the data folder.
        if (IsExistingFolder(LogFolder))
            Plan.LogTarget = LogFolder;
    }
    if (AutoCopy) {
        // ":" names no folder: copying then fails and the run stops at the first processed file.
        if (!*AutoCopy) {
            const QString MoveToFolder = Settings.ReadString(K::SectionAutomatization, K::MoveToFolder);
            Plan.CopyFilesToDirName = MoveToFolder.isEmpty() ? u":"_s : MoveToFolder;
        } else {
            Plan.CopyFilesToDirName = (*AutoCopy)->isEmpty() ? u":"_s : Absolute(**AutoCopy);
        }
    }
    // Only the GSM-modem settings page selects the modem; any other page value selects the
    // gateway.
    Plan.SenderType =
        Settings.ReadInteger(K::SectionSettings, K::SettingsPage, K::DefaultSettingsPage) == K::SettingsPageGSMModem
            ? TSenderType::stGSMModem
            : TSenderType::stSMSGateway;

    TSMSGatewayProperties &Gateway = Plan.GatewayProperties;
    Gateway.UserName = GetSwitchValue(u"login"_s);
    Gateway.Password = GetSwitchValue(u"password"_s);
    // A login and a password from the command line are used only as a pair. If either is missing
    // or empty, both come from the settings, so a lone -login: is dropped.
    if (Gateway.UserName.isEmpty() || Gateway.Password.isEmpty()) {
        Gateway.UserName = Settings.ReadString(K::SectionSettings, K::GatewayUser);
        Gateway.Password = Settings.ReadString(K::SectionSettings, K::GatewayPassword);
    }
    // A command-line run uses no proxy credentials.
    if (Settings.ReadBool(K::SectionSettings, K::UseProxy, K::DefaultUseProxy))
        Gateway.Proxy = Settings.ReadString(K::SectionSettings, K::Proxy);
    Gateway.Address = GetSwitchValue(u"address"_s);
    // The sender address falls back on its own, independently of the account.
    if (Gateway.Address.isEmpty())
        Gateway.Address = Settings.ReadString(K::SectionSettings, K::GatewayFrom, K::DefaultGatewayFrom);

    TGSMModemProperties &Modem = Plan.ModemProperties;
    Modem.ComPort = Settings.ReadString(K::SectionSettings, K::ComPort);
    if (!Modem.ComPort.isEmpty()) {
        QStringList Ports;
        GetComPorts(Ports);
        // A port that is not there is detected automatically instead.
        if (!Ports.contains(Modem.ComPort, Qt::CaseInsensitive))
            Modem.ComPort.clear();
    }
    Modem.BaudRate = Settings.ReadInteger(K::SectionComPort, K::BaudRate, K::DefaultBaudRate);
    Modem.Parity = Settings.ReadInteger(K::SectionComPort, K::Parity, K::DefaultParity);
    Modem.FlowControl = Settings.ReadInteger(K::SectionComPort, K::FlowControl, K::DefaultFlowControl);
    Modem.LogFileName.clear();

    // Only a modem run reads these settings; a gateway run keeps the plan's defaults (delay 0, 3
    // retries, retry delay 1, severity -1).
    if (Plan.SenderType == TSenderType::stGSMModem) {
        Plan.SendDelay = Settings.ReadInteger(K::SectionSettings, K::SendDelay, K::DefaultSendDelay);
        // One attempt (or a nonsensical count below one) means no retries.
        Plan.SendRetryCount = std::max(
            0,
            Settings.ReadInteger(K::SectionSettings, K::FailedSendAttemptCount, K::DefaultFailedSendAttemptCount) - 1);
        Plan.SendRetryDelay =
            Settings.ReadInteger(K::SectionSettings, K::FailedSendAttemptDelay, K::DefaultFailedSendAttemptDelay);
        Plan.SendError500Severity =
            Settings.ReadInteger(K::SectionSettings, K::SendError500Severity, K::DefaultSendError500Severity);
    }
    return Plan;
}

QString ChooseAutomationLogFileName(const QString &LogTarget, const QDateTime &Now)
{
    const QString StampedName = u"Pelicast"_s + Now.toString(u"_yyyy-MM-dd_hh-mm-ss"_s) + u".log"_s;
    if (IsExistingFolder(LogTarget))
        return QDir(LogTarget).filePath(StampedName);
    // A LogTarget such as /var/log/run.log whose folder exists is used as the file itself, even
    // though the file is not there yet.
    if (!LogTarget.isEmpty() && QFileInfo(QFileInfo(LogTarget).absolutePath()).isDir())
        return LogTarget;
    if (DataFolder().isEmpty())
        return QString();
    // On a first run the data folder may not exist yet; the log must still be written.
    QDir().mkpath(DataFolder());
    return GetDataFilePath(StampedName);
}

bool RunCommandLineAutomation(const QStringList &Arguments)
{
    const TAutomationPlan Plan = PlanCommandLineAutomation(Arguments);
    if (!Plan.AutomationRequested)
        return false;
    // Automation was requested but there is nothing to send: no log is opened, and the run counts
    // as handled.
    if (Plan.InputPaths.isEmpty())
        return true;

    // The closer is built before the log is opened, so the log is closed on every return and throw
    // below.
    TAutomationLogCloser LogCloser;
    // A log that cannot be created throws here, before the operator is touched, and
    // RunAutomationProgram turns that into exit code 1.
    OpenAutomationLog(ChooseAutomationLogFileName(Plan.LogTarget, QDateTime::currentDateTime()));

    TOperatorEnvironment Operator;
    QString OperatorError;
    // The error is written to the log before the throw, because the closer closes the log as the
    // exception leaves.
    if (!Operator.Open(QString(), &OperatorError)) {
        WriteAutomationLog(ErrorLine(OperatorError));
        throw EAutomationError(OperatorError);
    }
    if (Operator.UsesSandbox())
        WriteAutomationLog(Operator.SandboxNotice());

    // Freed on every way out; when connecting fails it is freed without Finalize.
    const auto Sender = std::make_unique<TSender>(Operator.Deployment());
    try {
        if (Plan.SenderType == TSenderType::stGSMModem) {
            WriteAutomationLog(Translate("Подключение к устройству..."));
            Sender->Initialize(Plan.ModemProperties);
            WriteAutomationLog(Translate("Подключение к устройству прошло успешно."));
        } else {
            WriteAutomationLog(Translate("Подключение к интернет-шлюзу..."));
            Sender->Initialize(Plan.GatewayProperties);
            WriteAutomationLog(Translate("Подключение к интернет-шлюзу прошло успешно."));
        }
    } catch (const Exception &Error) {
        WriteAutomationLog(ErrorLine(Error.Message()));
        return true;
    }

    // The finalizer exists only after Initialize succeeded, so a sender that never connected is
    // not finalised.
    const TSenderFinalizer Finalizer(*Sender);
    try {
        // A zero rouble balance stops the run before any file is read.
        if (Sender->GetRoubleBalance() == Currency::FromUnits(0))
            throw ESMSFinalFatalException(Translate("Нулевой баланс\r\nПополните баланс и выполните рассылку."));
    } catch (const Exception &Error) {
        WriteAutomationLog(ErrorLine(Error.Message()));
        return true;
    }

    try {
        // Each progress line of the sending goes to the log through WriteAutomationLog.
        Sender->SendMessagesFromFiles(Plan.InputPaths, Plan.CopyFilesToDirName, Plan.DeleteFiles, Plan.SendDelay,
                                      Plan.SendRetryCount, Plan.SendRetryDelay, Plan.SendError500Severity,
                                      WriteAutomationLog);
    } catch (const EFileActionError &) {
        // Already in the log; the files after it stay for the next run.
    }
    return true;
}

int RunAutomationProgram(int &argc, char **argv)
{
    // A plain QCoreApplication supplies the arguments and the event machinery without any widgets.
    QCoreApplication Application(argc, argv);
    QCoreApplication::setApplicationName(u"Pelicast"_s);
    QCoreApplication::setApplicationVersion(QStringLiteral(PELICAST_VERSION));
    InitializeHelpers();

    QTextStream Err(stderr);
    try {
        // The program path is dropped. The result is ignored, so a command line without automation
        // also exits with 0.
        RunCommandLineAutomation(QCoreApplication::arguments().mid(1));
        return 0;
    } catch (const Exception &Error) {
        // A log that cannot be created or an unusable operator: nothing has been sent.
        Err << ErrorLine(Error.Message()) << Qt::endl;
    } catch (const std::exception &Error) {
        // Errors outside the program's own Exception hierarchy are reported with their what()
        // text.
        Err << "Exception: " << Error.what() << Qt::endl;
    }
    // Every caught error ends the program with exit code 1.
    return 1;
}
