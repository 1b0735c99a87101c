#pragma once

#include "sending/InputFile.h"
#include "sending/InputFileCollector.h"
#include "sending/Sender.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class TSendJournal;

// One line of an input file: the phone before the first "," or ";" (normalised, empty when the line
// names none) and the text after it (escapes resolved, normalised).
struct TInputLine
{
    QString Phone;
    QString Text;
};
TInputLine ParseInputLine(const QString &Line);

// One line of a packet file.
struct TPacketLine
{
    int LineNumber = 0; // 1-based number of the line in the input file
    QString Phone;      // normalised, with its "+"
    QString Text;
};

// A line left out of a packet because CheckValidMessage rejected it.
struct TRejectedLine
{
    QString Phone;
    QString Message; // why
};

// The packet lines of input lines [From, end): lines without a phone, and lines CheckValidMessage rejects
// (it throws), are left out; the rejected ones are listed in Rejected when it is given. SegmentsCount
// receives the total of the packet's SMS parts.
QList<TPacketLine> BuildPacketLines(const QStringList &Lines, qsizetype From,
                                    const std::function<void(const QString &Text, const QString &Phone)> &CheckValid,
                                    int &SegmentsCount, QList<TRejectedLine> *Rejected = nullptr);

// Writes a packet file: UTF-8 with a byte-order mark, "number;phone without +;escaped text" lines ending in
// CR LF. False when the file cannot be written.
bool WritePacketFile(const QString &FileName, const QList<TPacketLine> &Lines);

// FileName when no such file exists; otherwise the first free name with " (2)", " (3)", ... inserted before
// the extension.
QString GetUniqueFileName(const QString &FileName);

// The weight a modem error 500 is given: Severity 0 raises it as ESMSException, 1 as ESMSFatalException,
// 2 as ESMSFinalFatalException; any other value raises it as ESMSError500 again. Always throws.
[[noreturn]] void RaiseError500(const QString &Message, int Severity);

struct TFileSendingOptions
{
    QString CopyFilesToDirName; // empty: no copies
    bool DeleteFiles = false;
    int SendDelay = 0; // seconds before each message
    int SendRetryCount = 0;
    int SendRetryDelay = 0; // seconds, inside the reconnect before a retry
    int SendError500Severity = 0;
    TWriteToLogEvent OnWriteToLog;
    // Asked before each file and each message: true ends the run after the message in flight. The lines
    // sent so far are dealt with as after any other early end (copied and/or cut as asked); the files not
    // begun stay as they are. Called on the thread of the run.
    std::function<bool()> StopRequested;
};

// Sends the messages of automation input files through a sender: one run of
// TSender::SendMessagesFromFiles. Progress within a file is kept in the crash journal (SendJournal.h), so
// that lines handled before a crash are not sent again.
class TFileSender
{
public:
    using TSleep = std::function<void(int Seconds)>;

    TFileSender(TSender &Sender, TFileSendingOptions Options);

    // Where the journal files go; SendJournalFolder() unless set.
    void SetJournalFolder(const QString &Folder) { FJournalFolder = Folder; }
    // How the delay before a message is waited; a real sleep unless set.
    void SetSleep(TSleep Sleep) { FSleep = std::move(Sleep); }

    // The whole run: every collected file is sent, then copied and/or cleaned as asked. Throws
    // EFileActionError when a processed file cannot be copied or deleted (the run ends there).
    void SendMessagesFromFiles(const QStringList &FilePaths);

private:
    struct TFileState;

    // −1: the whole file was processed; 0: nothing was; n > 0: the first n lines were, then it stopped.
    int SendMessagesFromFile(const TCollectedFile &File, TFileState &State);
    bool SendPacket(TFileState &State, qsizetype From, int &Result);
    int SendOneByOne(TFileState &State, qsizetype From);
    void SendMessage(const QString &Text, const QString &Phone, int &SentCount);
    void CopyProcessed(const TFileState &State, int Result);
    void DeleteProcessed(const TFileState &State, int Result);
    void Wait(int Seconds);
    bool Stopping() const;
    void Log(const QString &Text) const;

    TSender &FSender;
    TFileSendingOptions FOptions;
    QString FJournalFolder;
    TSleep FSleep;
};
