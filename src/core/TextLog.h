#pragma once

#include <QDateTime>
#include <QFile>
#include <QString>

// A text log the user reads: one time-stamped entry per call, written in the system's encoding with CR LF
// line ends. Each line is flushed at once, so the log is complete up to the moment a run is cut short.
class TLogFile
{
public:
    TLogFile() = default;
    TLogFile(const TLogFile &) = delete;
    TLogFile &operator=(const TLogFile &) = delete;

    bool IsOpen() const { return FFile.isOpen(); }
    QString FileName() const { return FFile.fileName(); }

private:
    friend bool OpenLogFile(const QString &FileName, TLogFile &LogFile);
    friend void CloseLogFile(TLogFile &LogFile);
    friend void WriteLogLine(TLogFile &LogFile, const QString &Text, const QDateTime &Stamp);

    QFile FFile;
};

// Creates the file anew (an existing one is truncated) and opens it for writing. Returns true; a file
// that cannot be created throws EInOutError rather than returning false.
bool OpenLogFile(const QString &FileName, TLogFile &LogFile);

// Closes the file; nothing happens when it is not open.
void CloseLogFile(TLogFile &LogFile);

// Writes "dd.MM.yyyy hh:mm:ss", two spaces and Text. A Text of several lines (split at CR LF) continues on
// further lines indented by 21 spaces, so that they line up under the first; a final line break adds no
// empty line. Throws EInOutError when the file is not open or cannot be written.
void WriteLogLine(TLogFile &LogFile, const QString &Text);
// The same with the time stamp given, for callers that already hold the time (and for tests).
void WriteLogLine(TLogFile &LogFile, const QString &Text, const QDateTime &Stamp);
