#pragma once

#include "core/Exception.h"
#include "sending/Sender.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

// The headless automation of the program: "pelicast -auto:<folder>" sends the messages found in the text
// files of one or more folders and ends without a window.
//
// Switches (an argument starting with "-" or "/"; any other argument is an input path, as after "-auto:"):
//   -auto:<path> (repeatable) or -auto   input paths; bare: the folder of FolderToMonitor
//   -autolog:<folder or file>            where the log goes
//   -autocopy:<folder> or -autocopy      copy processed files there; bare: MoveToFolder
//   -autodelete                          delete processed files (or their processed lines)
//   -login:, -password:, -address:       gateway account and sender address, read from the raw command
//                                        line, lower case only
// Switch names of the list compare without regard to letter case. On this platform an argument starting
// with "/" that names an existing file or folder is an input path, not a switch.

// The automation cannot start at all (the operator is not usable); the text says why.
class EAutomationError : public Exception
{
public:
    using Exception::Exception;
};

// The raw command line, program path included, as the design of the switches expects it: arguments
// that hold blanks or double quotes are quoted with doubled quotes inside; for a "-name:value" switch
// only the value is quoted ("-password:"a b""), so that GetSwitchValue reads it back unchanged.
QString BuildRawCommandLine(const QStringList &ArgumentsWithProgram);
// Makes RawCommandLine() return CommandLine; an empty CommandLine goes back to rebuilding it from
// QCoreApplication::arguments().
void SetRawCommandLine(const QString &CommandLine);
QString RawCommandLine();

// The value of "-Name:" or "/Name:" (exact letter case, leftmost occurrence) in CommandLine: a quoted
// value ends at its closing quote, a doubled quote inside standing for one; an unquoted value ends at the
// first blank. Empty when absent.
QString GetSwitchValue(const QString &CommandLine, const QString &Name);
// The same on RawCommandLine().
QString GetSwitchValue(const QString &Name);

// One entry per argument, in order: a switch without its first character, any other argument as
// "auto:" + the argument.
QStringList BuildSwitchList(const QStringList &Arguments);

// The serial ports present: on this platform the existing /dev/ttyS*, /dev/ttyUSB* and /dev/ttyACM*
// devices, in natural order.
void GetComPorts(QStringList &List);

// Everything a run needs, worked out from the arguments, the raw command line and the settings file.
struct TAutomationPlan
{
    bool AutomationRequested = false; // an "auto" switch is present
    QStringList InputPaths;           // empty: there is nothing to do
    QString LogTarget;                // a folder, a file name or empty
    QString CopyFilesToDirName;       // empty: no copying; ":" names no folder
    bool DeleteFiles = false;
    TSenderType SenderType = TSenderType::stSMSGateway;
    TSMSGatewayProperties GatewayProperties;
    TGSMModemProperties ModemProperties;
    int SendDelay = 0;
    int SendRetryCount = 3;
    int SendRetryDelay = 1;
    int SendError500Severity = -1;
};

// An "auto" switch (or a bare path) is on the command line (without the program path). Needs no
// application object and reads no file but the paths' existence.
bool IsAutomationRequested(const QStringList &Arguments);

// The program without a window: an application object without widgets, the automation, the exit code
// (0 when the run ended normally, 1 when the log could not be created or the operator is unusable).
int RunAutomationProgram(int &argc, char **argv);

// Reads the settings file (GetIniFileName()) only when automation is requested. Throws EInOutError
// when the settings file exists but cannot be read.
TAutomationPlan PlanCommandLineAutomation(const QStringList &Arguments);

// The log file of a run: an existing folder LogTarget gets a file "Pelicast_yyyy-MM-dd_hh-mm-ss.log"
// (Now); a LogTarget whose folder exists is the file itself; otherwise the time-stamped file goes into
// DataFolder(), which is created when missing. Empty when there is no data folder either.
QString ChooseAutomationLogFileName(const QString &LogTarget, const QDateTime &Now);

// Runs the automation when Arguments (the command line without the program path) ask for it and
// returns true; returns false at once otherwise. Throws EInOutError when the log file cannot be
// created and EAutomationError when the operator is not usable, in both cases before anything is sent.
bool RunCommandLineAutomation(const QStringList &Arguments);
