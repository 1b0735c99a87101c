/*
 * Packs the call's arguments into one TFileSendingOptions and hands them to a TFileSender built
 * over this sender, which does the work. The single-path form only wraps its path in a one-element
 * list.
 */
#include "sending/FileSending.h"
#include "sending/Sender.h"

void TSender::SendMessagesFromFiles(const QStringList &FilePaths, const QString &CopyFilesToDirName, bool DeleteFiles,
                                    int SendDelay, int SendRetryCount, int SendRetryDelay, int SendError500Severity,
                                    const TWriteToLogEvent &OnWriteToLog)
{
    TFileSendingOptions Options;
    Options.CopyFilesToDirName = CopyFilesToDirName;
    Options.DeleteFiles = DeleteFiles;
    Options.SendDelay = SendDelay;
    Options.SendRetryCount = SendRetryCount;
    Options.SendRetryDelay = SendRetryDelay;
    Options.SendError500Severity = SendError500Severity;
    Options.OnWriteToLog = OnWriteToLog;
    // The TFileSender is a temporary that lives only for this call; Options is handed over with
    // std::move and not used after this line.
    TFileSender(*this, std::move(Options)).SendMessagesFromFiles(FilePaths);
}

void TSender::SendMessagesFromFiles(const QString &FilePath, const QString &CopyFilesToDirName, bool DeleteFiles,
                                    int SendDelay, int SendRetryCount, int SendRetryDelay, int SendError500Severity,
                                    const TWriteToLogEvent &OnWriteToLog)
{
    SendMessagesFromFiles(QStringList{FilePath}, CopyFilesToDirName, DeleteFiles, SendDelay, SendRetryCount,
                          SendRetryDelay, SendError500Severity, OnWriteToLog);
}
