/*
 * Keeps one journal file per input file, recording how many lines have been handled. Open must
 * come first: it takes an exclusive flock, makes sure the locked file is still the one the name
 * leads to, and either resumes a journal whose header matches the identity or writes a new header.
 * Record then appends 16-byte records at FOffset and syncs at most once a second. The run ends
 * with Clear, which removes the file without syncing, or Close, which syncs and keeps it. Error
 * texts collect in FErrorText through Fail.
 */
#include "sending/SendJournal.h"

#include "core/Folders.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include <array>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr char HeaderMagic[4] = {'P', 'C', 'S', 'J'};
constexpr char RecordMagic[4] = {'L', 'N', 'C', 'R'};
constexpr quint32 Version = 1;
// 4 bytes of magic, 8 bytes of count and 4 bytes of CRC.
constexpr qsizetype RecordSize = 16;
// The length of a SHA-256 digest.
constexpr qsizetype HashSize = 32;
constexpr auto SyncInterval = std::chrono::seconds(1);

// The common reflected CRC-32 (polynomial 0xEDB88320, start value and final XOR all ones). The
// 256-entry table is built once, on the first call.
quint32 Crc32(const char *Data, qsizetype Size)
{
    static const std::array<quint32, 256> Table = [] {
        std::array<quint32, 256> Result{};
        for (quint32 I = 0; I < 256; ++I) {
            quint32 Value = I;
            for (int Bit = 0; Bit < 8; ++Bit)
                Value = (Value & 1) ? 0xEDB88320u ^ (Value >> 1) : Value >> 1;
            Result[I] = Value;
        }
        return Result;
    }();
    quint32 Crc = 0xFFFFFFFFu;
    for (qsizetype I = 0; I < Size; ++I)
        Crc = Table[(Crc ^ quint8(Data[I])) & 0xFF] ^ (Crc >> 8);
    return Crc ^ 0xFFFFFFFFu;
}

template <typename T>
void Append(QByteArray &Bytes, T Value)
{
    // Values are written little-endian whatever the host's byte order, so journals read the same
    // on any machine.
    char Buffer[sizeof(T)];
    qToLittleEndian(Value, Buffer);
    Bytes.append(Buffer, sizeof(T));
}

template <typename T>
bool Take(const QByteArray &Bytes, qsizetype &Offset, T &Value)
{
    // Too few bytes left: false, and Offset is not moved.
    if (Bytes.size() - Offset < qsizetype(sizeof(T)))
        return false;
    Value = qFromLittleEndian<T>(Bytes.constData() + Offset);
    Offset += sizeof(T);
    return true;
}

bool SyncFolder(const QString &Folder)
{
    const int Handle = ::open(QFile::encodeName(Folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (Handle < 0)
        return false;
    // fsync on the folder itself makes a newly created entry in it durable; fsync on the file
    // alone does not.
    const bool Ok = ::fsync(Handle) == 0;
    ::close(Handle);
    return Ok;
}

} // namespace

QString SendJournalFolder()
{
    const QString Data = DataFolder();
    // An empty result leads Open to fail with "no data folder".
    return Data.isEmpty() ? QString() : Data + u"/SendJournal"_s;
}

TSendJournal::TSendJournal(QString Folder)
    : FFolder(std::move(Folder))
{
}

TSendJournal::~TSendJournal()
{
    Close();
}

QString TSendJournal::JournalFileName(const QString &InputFileName) const
{
    // The first 16 bytes of the SHA-256 of the full input name give 32 hex digits, so the same
    // name always leads to the same journal file, and two spellings of one path lead to two
    // journals.
    const QByteArray Hash = QCryptographicHash::hash(InputFileName.toUtf8(), QCryptographicHash::Sha256);
    return FFolder + u'/' + QString::fromLatin1(Hash.left(16).toHex()) + u".journal"_s;
}

QByteArray TSendJournal::Header(const TJournalIdentity &Identity)
{
    QByteArray Bytes(HeaderMagic, 4);
    Append<quint32>(Bytes, Version);
    const QByteArray Name = Identity.FileName.toUtf8();
    Append<quint32>(Bytes, quint32(Name.size()));
    Bytes += Name;
    Append<qint64>(Bytes, Identity.Size);
    Append<qint64>(Bytes, Identity.ModifiedNs);
    // The hash is padded with zero bytes or cut so that exactly 32 bytes follow the times.
    // Example: a one-byte name gives a header of 4+4+4+1+8+8+32+4 = 65 bytes.
    Bytes += Identity.ContentHash.leftJustified(HashSize, '\0', true);
    // The CRC covers every header byte before it, the magic included.
    Append<quint32>(Bytes, Crc32(Bytes.constData(), Bytes.size()));
    return Bytes;
}

QByteArray TSendJournal::RecordBytes(qint64 Lines)
{
    QByteArray Bytes(RecordMagic, 4);
    // Example: Lines = 5 gives the magic, 05 followed by seven zero bytes, and the CRC of those 12
    // bytes: 16 bytes in all.
    Append<quint64>(Bytes, quint64(Lines));
    Append<quint32>(Bytes, Crc32(Bytes.constData(), Bytes.size()));
    return Bytes;
}

bool TSendJournal::ReadJournalFile(const QByteArray &Bytes, TJournalIdentity &Identity, qint64 &HandledLines,
                                   qsizetype &GoodLength)
{
    HandledLines = 0;
    GoodLength = 0;
    // The magic is checked by startsWith below, so reading starts after it; each Take fails rather
    // than reading past the end.
    qsizetype Offset = 4;
    quint32 FileVersion = 0;
    quint32 NameSize = 0;
    if (!Bytes.startsWith(QByteArrayView(HeaderMagic, 4)) || !Take(Bytes, Offset, FileVersion) ||
        FileVersion != Version || !Take(Bytes, Offset, NameSize) || Bytes.size() - Offset < qsizetype(NameSize))
        return false;
    Identity.FileName = QString::fromUtf8(Bytes.constData() + Offset, NameSize);
    Offset += NameSize;
    if (!Take(Bytes, Offset, Identity.Size) || !Take(Bytes, Offset, Identity.ModifiedNs) ||
        Bytes.size() - Offset < HashSize)
        return false;
    Identity.ContentHash = Bytes.mid(Offset, HashSize);
    Offset += HashSize;
    // Checked is the length the header CRC covers.
    const qsizetype Checked = Offset;
    quint32 Crc = 0;
    if (!Take(Bytes, Offset, Crc) || Crc != Crc32(Bytes.constData(), Checked))
        return false;
    // Records follow until the end or the first damaged one (a write cut short).
    while (Bytes.size() - Offset >= RecordSize) {
        const char *Record = Bytes.constData() + Offset;
        if (std::memcmp(Record, RecordMagic, 4) != 0 ||
            qFromLittleEndian<quint32>(Record + 12) != Crc32(Record, RecordSize - 4))
            break;
        // Each good record overwrites the count, so the last good record wins.
        HandledLines = qint64(qFromLittleEndian<quint64>(Record + 4));
        Offset += RecordSize;
    }
    // The end of the last good record, or of the header when there are none; Open cuts the file
    // back to this length.
    GoodLength = Offset;
    return true;
}

bool TSendJournal::Fail(const QString &What)
{
    // It reads errno, so it must run before any other call can change errno. It returns false so
    // that a caller can write "return Fail(...)".
    FErrorText = What + u": "_s + QString::fromLocal8Bit(std::strerror(errno));
    return false;
}

bool TSendJournal::WriteAt(qint64 Offset, const QByteArray &Bytes)
{
    qsizetype Done = 0;
    while (Done < Bytes.size()) {
        // pwrite at an explicit offset does not depend on the handle's file position; the loop
        // goes on after partial writes and when interrupted by a signal.
        const ssize_t Count = ::pwrite(FHandle, Bytes.constData() + Done, size_t(Bytes.size() - Done), Offset + Done);
        if (Count < 0 && errno == EINTR)
            continue;
        if (Count <= 0)
            return Fail(FFileName);
        Done += Count;
    }
    return true;
}

TSendJournal::TOpenResult TSendJournal::Open(const TJournalIdentity &Identity)
{
    Close();
    FErrorText.clear();
    FHandledLines = 0;
    if (FFolder.isEmpty()) {
        FErrorText = u"no data folder"_s;
        return TOpenResult::Failed;
    }
    if (!QDir().mkpath(FFolder) || !QFileInfo(FFolder).isDir()) {
        // mkpath does not always set errno, so ENOTDIR gives the error text a reason.
        errno = ENOTDIR;
        Fail(FFolder);
        return TOpenResult::Failed;
    }
    FFileName = JournalFileName(Identity.FileName);
    const QByteArray Name = QFile::encodeName(FFileName);
    // The lock guards the file only while the name still leads to it: a holder removes the file (Clear)
    // before it lets go, so a lock won on a removed file is dropped and the name opened again.
    for (int Attempt = 0;; ++Attempt) {
        // 0600: only the owner can read or write the journal.
        FHandle = ::open(Name.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (FHandle < 0) {
            Fail(FFileName);
            return TOpenResult::Failed;
        }
        // Non-blocking: a lock held by another process gives EWOULDBLOCK and the result Busy,
        // while any other flock error is a failure.
        if (::flock(FHandle, LOCK_EX | LOCK_NB) != 0) {
            const bool Busy = errno == EWOULDBLOCK;
            Fail(FFileName);
            ::close(FHandle);
            FHandle = -1;
            return Busy ? TOpenResult::Busy : TOpenResult::Failed;
        }
        struct stat Opened, Named;
        // The device and inode of the open handle must equal those the name leads to now.
        // Otherwise the file was removed by a Clear, or replaced, after it was opened, and the
        // name is opened again.
        if (::fstat(FHandle, &Opened) == 0 && ::stat(Name.constData(), &Named) == 0 && Opened.st_dev == Named.st_dev &&
            Opened.st_ino == Named.st_ino)
            break;
        ::close(FHandle);
        FHandle = -1;
        // Attempts 0 to 3: after four opens that each lost the file, the input is treated as busy.
        if (Attempt == 3) {
            errno = EAGAIN;
            Fail(FFileName);
            return TOpenResult::Busy;
        }
    }

    QByteArray Existing;
    {
        QFile File;
        // DontCloseHandle leaves FHandle open when File goes out of scope; a failed read leaves
        // Existing empty, and a new header is written.
        if (File.open(FHandle, QIODevice::ReadOnly, QFileDevice::DontCloseHandle))
            Existing = File.readAll();
    }
    TJournalIdentity Previous;
    qint64 Handled = 0;
    qsizetype GoodLength = 0;
    // Counts are resumed only when the header is intact and its name, size, time and hash all
    // equal Identity.
    if (ReadJournalFile(Existing, Previous, Handled, GoodLength) && Previous == Identity) {
        FHandledLines = Handled;
        FOffset = GoodLength;
        // A damaged tail is cut off so that new records follow the last good one.
        if (GoodLength < Existing.size() && ::ftruncate(FHandle, GoodLength) != 0) {
            Fail(FFileName);
            Close();
            return TOpenResult::Failed;
        }
        // The file was already in the folder when it was opened, so Sync does not sync the folder
        // for it.
        FFolderSynced = true;
    } else {
        const QByteArray Start = Header(Identity);
        // A new file is not truncated: on ext4 a truncate to zero followed by writes starts a write-back
        // on close (the replace-by-truncate heuristic), which would cost every small input file a disk wait.
        if ((!Existing.isEmpty() && ::ftruncate(FHandle, 0) != 0) || !WriteAt(0, Start)) {
            Fail(FFileName);
            Close();
            return TOpenResult::Failed;
        }
        FOffset = Start.size();
        // Dirty, so the new header reaches the disk with the first Sync or with Close.
        FDirty = true;
        FFolderSynced = false;
    }
    // The one-second interval of Record is counted from the opening.
    FLastSync = std::chrono::steady_clock::now();
    return TOpenResult::Opened;
}

bool TSendJournal::Record(qint64 Lines)
{
    if (FHandle < 0)
        return false;
    // FOffset moves only after a complete write, so a record that failed is overwritten by the
    // next one.
    if (!WriteAt(FOffset, RecordBytes(Lines)))
        return false;
    FOffset += RecordSize;
    FHandledLines = Lines;
    FDirty = true;
    // Example: records at 0.3 s and 0.6 s after the last sync are only written; one at 1.05 s also
    // syncs.
    if (std::chrono::steady_clock::now() - FLastSync >= SyncInterval)
        return Sync();
    return true;
}

bool TSendJournal::Sync()
{
    // Nothing open or nothing pending counts as success.
    if (FHandle < 0 || !FDirty)
        return true;
    // fdatasync writes the data and the file size through, without timestamps that are not needed
    // to read it back.
    if (::fdatasync(FHandle) != 0)
        return Fail(FFileName);
    // A new journal file is durable only once its folder entry is.
    if (!FFolderSynced) {
        if (!SyncFolder(FFolder))
            return Fail(FFolder);
        FFolderSynced = true;
    }
    FDirty = false;
    FLastSync = std::chrono::steady_clock::now();
    return true;
}

void TSendJournal::Clear()
{
    if (FHandle < 0)
        return;
    ::unlink(QFile::encodeName(FFileName).constData());
    ::close(FHandle);
    FHandle = -1;
    FDirty = false;
    FHandledLines = 0;
}

void TSendJournal::Close()
{
    if (FHandle < 0)
        return;
    // The result of Sync is not returned; its failure is left in ErrorText.
    Sync();
    ::close(FHandle);
    FHandle = -1;
    FDirty = false;
}
