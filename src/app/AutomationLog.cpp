/*
 * Wraps one function-local TLogFile so that every call reaches the same log. Opening is ignored
 * while a log is open, and writing is ignored while none is.
 */
#include "app/AutomationLog.h"

#include "core/TextLog.h"

namespace {

TLogFile &AutomationLogFile()
{
    // A function-local static is built on the first call, so no log object exists until one of
    // these functions needs it.
    static TLogFile LogFile;
    return LogFile;
}

} // namespace

void OpenAutomationLog(const QString &FileName)
{
    if (AutomationLogIsOpen() || FileName.isEmpty())
        return;
    OpenLogFile(FileName, AutomationLogFile());
}

void WriteAutomationLog(const QString &Text)
{
    if (AutomationLogIsOpen())
        WriteLogLine(AutomationLogFile(), Text);
}

void CloseAutomationLog()
{
    CloseLogFile(AutomationLogFile());
}

bool AutomationLogIsOpen()
{
    return AutomationLogFile().IsOpen();
}

QString AutomationLogFileName()
{
    return AutomationLogIsOpen() ? AutomationLogFile().FileName() : QString();
}
