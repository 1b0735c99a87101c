#pragma once

#include <QByteArray>
#include <QString>

#include <chrono>

// The crash journal of file-driven sending. Processed lines leave an input file only when the file is
// finished, so without a record of progress a crash, kill or power cut in the middle of a long file would
// send every line again on the next run. Each input file being worked on has one small journal file:
//
//   header  "PCSJ", u32 version 1, u32 n, n bytes of the input's full name in UTF-8, i64 size,
//           i64 modification time in ns, 32 bytes SHA-256 of the content, u32 CRC-32 of all before it
//   record  u32 "LNCR", u64 lines handled, u32 CRC-32 of the 12 bytes before it   (16 bytes, appended)
//
// The file is only ever appended to after its header, so a torn write spoils at most the record being
// written and the last good record stays readable. A record is written after every message and the file
// is synced to disk when a second has passed since the last sync, and whenever it is closed to be left
// behind for the next run (copy or delete failed, an error passed through). A journal removed because its
// input file has been dealt with is not synced first: what it held is no longer needed. So a kill loses
// nothing and a power cut at most the records of the last second. Counts from an earlier run are used only
// when the input's name, size, time and content hash all match. An exclusive lock on the journal file
// keeps a second copy of the program off an input file that is being worked on.

// The folder of the journal files: DataFolder()/SendJournal.
QString SendJournalFolder();

struct TJournalIdentity
{
    QString FileName; // full name of the input file
    qint64 Size = 0;
    qint64 ModifiedNs = 0;
    QByteArray ContentHash; // SHA-256

    friend bool operator==(const TJournalIdentity &, const TJournalIdentity &) = default;
};

class TSendJournal
{
public:
    enum class TOpenResult
    {
        Opened,
        Busy,   // another copy of the program is working on this input file
        Failed, // the journal cannot be written: sending without it would give up the guarantee
    };

    explicit TSendJournal(QString Folder);
    ~TSendJournal(); // Close()
    TSendJournal(const TSendJournal &) = delete;
    TSendJournal &operator=(const TSendJournal &) = delete;

    // Opens (creating the folder and the file when needed) the journal of Identity.FileName. A journal of
    // the same identity keeps its count; any other is started anew with a count of 0.
    TOpenResult Open(const TJournalIdentity &Identity);
    bool IsOpen() const { return FHandle >= 0; }
    // The lines already handled according to the journal.
    qint64 HandledLines() const { return FHandledLines; }
    // Records that the first Lines lines are handled; syncs when a second has passed since the last sync.
    bool Record(qint64 Lines);
    // Writes what is recorded through to the disk, if anything is pending.
    bool Sync();
    // The input file is dealt with: the journal file is removed.
    void Clear();
    // Syncs and closes; the journal file stays for the next run.
    void Close();

    // The journal file of an input file, and the text of the last failure (for the log).
    QString JournalFileName(const QString &InputFileName) const;
    const QString &ErrorText() const { return FErrorText; }

    // Reads a journal file: the identity of its header and the last good count. False when the header is
    // missing or damaged.
    static bool ReadJournalFile(const QByteArray &Bytes, TJournalIdentity &Identity, qint64 &HandledLines,
                                qsizetype &GoodLength);
    static QByteArray Header(const TJournalIdentity &Identity);
    static QByteArray RecordBytes(qint64 Lines);

private:
    bool Fail(const QString &What);
    bool WriteAt(qint64 Offset, const QByteArray &Bytes);

    QString FFolder;
    QString FFileName;
    int FHandle = -1;
    qint64 FOffset = 0;
    qint64 FHandledLines = 0;
    bool FDirty = false;
    bool FFolderSynced = false;
    std::chrono::steady_clock::time_point FLastSync;
    QString FErrorText;
};
