#pragma once

#include <QString>

// The log of a command-line automation run. At most one is open at a time; every line is a time-stamped
// WriteLogLine entry (core/TextLog.h).

// Creates FileName anew and keeps it open. Does nothing when a log is already open or FileName is empty.
// A file that cannot be created throws EInOutError.
void OpenAutomationLog(const QString &FileName);
// Writes one entry; does nothing when no log is open.
void WriteAutomationLog(const QString &Text);
// Closes the log if one is open.
void CloseAutomationLog();

bool AutomationLogIsOpen();
// The name of the open log, empty when none is open.
QString AutomationLogFileName();
