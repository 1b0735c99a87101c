#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// Automation input files: text files of one message per line, dropped into a folder by other programs.

enum class TTextEncoding
{
    Utf8,
    Utf16LE,
    Utf16BE,
    Windows1251, // files of older Windows programs: no byte-order mark and not valid UTF-8
};

// The decoded lines of a file and the encoding they were read in, so that lines written back (or copied)
// come out in the same encoding: a UTF-8 file may hold characters the 8-bit code page lacks.
struct TInputFileText
{
    QStringList Lines;
    TTextEncoding Encoding = TTextEncoding::Utf8;
    bool HasByteOrderMark = false;
};

// A byte-order mark decides the encoding; without one, bytes that are valid UTF-8 are UTF-8 and any
// others Windows-1251. Lines end in CR LF, LF or CR; a final line end adds no empty line. False when the
// bytes cannot be decoded (broken UTF-16, no Windows-1251 codec).
bool DecodeInputFile(const QByteArray &Bytes, TInputFileText &Text);

// Lines [From, From + Count) of Text in Text's encoding (with its byte-order mark), each ending in CR LF.
// False when a character has no representation in that encoding.
bool EncodeInputLines(const TInputFileText &Text, qsizetype From, qsizetype Count, QByteArray &Bytes);

// What tells one state of a file from another without reading it.
struct TFileIdentity
{
    qint64 Size = -1;
    qint64 ModifiedNs = 0; // last modification, nanoseconds since the epoch
    quint64 Device = 0;
    quint64 Inode = 0;

    friend bool operator==(const TFileIdentity &, const TFileIdentity &) = default;
};

// The identity of the file FileName names now (symbolic links followed); false when it cannot be asked.
bool QueryFileIdentity(const QString &FileName, TFileIdentity &Identity);

// True when another process holds an exclusive lock (flock) on the file: it is still being written.
bool IsFileLockedExclusively(const QString &FileName);

// Sets the last-modification time of FileName, leaving the access time alone.
bool SetFileModifiedNs(const QString &FileName, qint64 ModifiedNs);

// An input file opened for one run: read whole under a shared lock that is kept until Close, so that a
// writer that locks its files cannot start on it while its messages are being sent.
class TInputFile
{
public:
    enum class TLoadResult
    {
        Loaded,
        Busy,       // locked by a writer, or changed while it was looked at: take it in a later run
        Unreadable, // missing, not a regular file, or a read error
    };

    TInputFile() = default;
    ~TInputFile();
    TInputFile(const TInputFile &) = delete;
    TInputFile &operator=(const TInputFile &) = delete;

    // Reads FileName. Expected, when given, is the identity seen when the file was collected: a file that
    // no longer has it is Busy, as is one whose size or time changes during the read.
    TLoadResult Load(const QString &FileName, const TFileIdentity *Expected = nullptr);
    void Close();

    const QString &FileName() const { return FFileName; }
    const QByteArray &Bytes() const { return FBytes; }
    const TFileIdentity &Identity() const { return FIdentity; }
    // SHA-256 of the bytes read.
    QByteArray ContentHash() const;
    // True when the file at FileName is no longer the one read (changed, replaced or gone).
    bool ChangedOnDisk() const;

private:
    QString FFileName;
    int FHandle = -1;
    QByteArray FBytes;
    TFileIdentity FIdentity;
};
