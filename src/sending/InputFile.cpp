#include "sending/InputFile.h"

#include <QCryptographicHash>
#include <QFile>
#include <QStringDecoder>
#include <QStringEncoder>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

namespace {

const char Windows1251Name[] = "windows-1251";
const QByteArray Utf8Bom = QByteArrayLiteral("\xEF\xBB\xBF");
const QByteArray Utf16LEBom = QByteArrayLiteral("\xFF\xFE");
const QByteArray Utf16BEBom = QByteArrayLiteral("\xFE\xFF");

QStringList SplitLines(QStringView Text)
{
    QStringList Lines;
    qsizetype Start = 0;
    const qsizetype Size = Text.size();
    for (qsizetype I = 0; I < Size; ++I) {
        const QChar Ch = Text[I];
        if (Ch != u'\r' && Ch != u'\n')
            continue;
        Lines.append(Text.mid(Start, I - Start).toString());
        if (Ch == u'\r' && I + 1 < Size && Text[I + 1] == u'\n')
            ++I;
        Start = I + 1;
    }
    if (Start < Size)
        Lines.append(Text.mid(Start).toString());
    return Lines;
}

bool Decode(QStringDecoder &Decoder, QByteArrayView Bytes, QString &Text)
{
    if (!Decoder.isValid())
        return false;
    Text = Decoder.decode(Bytes);
    return !Decoder.hasError();
}

// The UTF-16 decoder copies a surrogate without its other half as it is: such a text is damaged, and no
// encoding could send it or write it back.
bool HasLoneSurrogate(const QString &Text)
{
    for (qsizetype I = 0; I < Text.size(); ++I) {
        if (Text[I].isHighSurrogate() && I + 1 < Text.size() && Text[I + 1].isLowSurrogate())
            ++I;
        else if (Text[I].isSurrogate())
            return true;
    }
    return false;
}

TFileIdentity IdentityOf(const struct stat &Info)
{
    TFileIdentity Identity;
    Identity.Size = Info.st_size;
    Identity.ModifiedNs = qint64(Info.st_mtim.tv_sec) * 1'000'000'000 + Info.st_mtim.tv_nsec;
    Identity.Device = Info.st_dev;
    Identity.Inode = Info.st_ino;
    return Identity;
}

} // namespace

bool DecodeInputFile(const QByteArray &Bytes, TInputFileText &Text)
{
    // The file's byte-order mark is cut off before decoding; a U+FEFF after it is a character of the first
    // line (a remainder written back may start with one), which the decoders would otherwise drop as well.
    constexpr QStringConverter::Flags KeepInitialMark =
        QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom;
    QString Decoded;
    bool Ok = false;
    Text.HasByteOrderMark = true;
    if (Bytes.startsWith(Utf8Bom)) {
        Text.Encoding = TTextEncoding::Utf8;
        QStringDecoder Decoder(QStringConverter::Utf8, KeepInitialMark);
        Ok = Decode(Decoder, QByteArrayView(Bytes).sliced(Utf8Bom.size()), Decoded);
    } else if (Bytes.startsWith(Utf16LEBom) || Bytes.startsWith(Utf16BEBom)) {
        const bool Little = Bytes.startsWith(Utf16LEBom);
        Text.Encoding = Little ? TTextEncoding::Utf16LE : TTextEncoding::Utf16BE;
        QStringDecoder Decoder(Little ? QStringConverter::Utf16LE : QStringConverter::Utf16BE, KeepInitialMark);
        // An odd byte count is a file cut short, not a text.
        Ok = Bytes.size() % 2 == 0 && Decode(Decoder, QByteArrayView(Bytes).sliced(2), Decoded) &&
             !HasLoneSurrogate(Decoded);
    } else {
        Text.HasByteOrderMark = false;
        QStringDecoder Utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
        Ok = Decode(Utf8, Bytes, Decoded);
        Text.Encoding = TTextEncoding::Utf8;
        if (!Ok) {
            Text.Encoding = TTextEncoding::Windows1251;
            QStringDecoder Windows1251(Windows1251Name, QStringConverter::Flag::Stateless);
            Ok = Decode(Windows1251, Bytes, Decoded);
        }
    }
    if (!Ok)
        return false;
    Text.Lines = SplitLines(Decoded);
    return true;
}

bool EncodeInputLines(const TInputFileText &Text, qsizetype From, qsizetype Count, QByteArray &Bytes)
{
    const char *Name = Windows1251Name;
    switch (Text.Encoding) {
    case TTextEncoding::Utf8:
        Name = "UTF-8";
        break;
    case TTextEncoding::Utf16LE:
        Name = "UTF-16LE";
        break;
    case TTextEncoding::Utf16BE:
        Name = "UTF-16BE";
        break;
    case TTextEncoding::Windows1251:
        break;
    }
    QStringEncoder Encoder(Name, QStringConverter::Flag::Stateless);
    if (!Encoder.isValid())
        return false;
    QString Joined;
    qsizetype Length = 0;
    for (qsizetype I = From; I < From + Count; ++I)
        Length += Text.Lines.at(I).size() + 2;
    Joined.reserve(Length);
    for (qsizetype I = From; I < From + Count; ++I) {
        Joined += Text.Lines.at(I);
        Joined += u"\r\n"_s;
    }
    Bytes.clear();
    if (Text.HasByteOrderMark) {
        switch (Text.Encoding) {
        case TTextEncoding::Utf8:
            Bytes = Utf8Bom;
            break;
        case TTextEncoding::Utf16LE:
            Bytes = Utf16LEBom;
            break;
        case TTextEncoding::Utf16BE:
            Bytes = Utf16BEBom;
            break;
        case TTextEncoding::Windows1251:
            break;
        }
    }
    Bytes += Encoder.encode(Joined);
    if (Encoder.hasError())
        return false;
    // The remainder must read back as the same lines. In Windows-1251 it may not: a text beginning "яю" or
    // "п»ї" looks like a byte-order mark, and some texts are valid UTF-8 as well. UTF-8 with its mark always
    // reads back, so such a remainder is written that way.
    TInputFileText Check;
    if (!DecodeInputFile(Bytes, Check) || Check.Lines != Text.Lines.mid(From, Count))
        Bytes = Utf8Bom + Joined.toUtf8();
    return true;
}

bool QueryFileIdentity(const QString &FileName, TFileIdentity &Identity)
{
    struct stat Info;
    if (::stat(QFile::encodeName(FileName).constData(), &Info) != 0)
        return false;
    Identity = IdentityOf(Info);
    return true;
}

bool IsFileLockedExclusively(const QString &FileName)
{
    const int Handle = ::open(QFile::encodeName(FileName).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (Handle < 0)
        return false;
    // A shared lock is refused only while someone holds an exclusive one.
    const bool Locked = ::flock(Handle, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(Handle); // also drops the shared lock just taken
    return Locked;
}

bool SetFileModifiedNs(const QString &FileName, qint64 ModifiedNs)
{
    struct timespec Times[2];
    Times[0].tv_sec = 0;
    Times[0].tv_nsec = UTIME_OMIT;
    Times[1].tv_sec = ModifiedNs / 1'000'000'000;
    Times[1].tv_nsec = ModifiedNs % 1'000'000'000;
    return ::utimensat(AT_FDCWD, QFile::encodeName(FileName).constData(), Times, 0) == 0;
}

TInputFile::~TInputFile()
{
    Close();
}

void TInputFile::Close()
{
    if (FHandle >= 0)
        ::close(FHandle);
    FHandle = -1;
}

TInputFile::TLoadResult TInputFile::Load(const QString &FileName, const TFileIdentity *Expected)
{
    Close();
    FFileName = FileName;
    FBytes.clear();
    const QByteArray Name = QFile::encodeName(FileName);
    FHandle = ::open(Name.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (FHandle < 0)
        return TLoadResult::Unreadable;
    if (::flock(FHandle, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
        Close();
        return TLoadResult::Busy;
    }
    // Other flock failures (a file system without locks) leave only the size and time checks below.
    struct stat Before;
    if (::fstat(FHandle, &Before) != 0 || !S_ISREG(Before.st_mode)) {
        Close();
        return TLoadResult::Unreadable;
    }
    FIdentity = IdentityOf(Before);
    if (Expected && !(*Expected == FIdentity)) {
        Close();
        return TLoadResult::Busy;
    }
    FBytes.resize(Before.st_size);
    qsizetype Done = 0;
    for (;;) {
        if (Done == FBytes.size())
            FBytes.resize(FBytes.size() + 4096); // it grew: caught by the check below
        const ssize_t Count = ::read(FHandle, FBytes.data() + Done, size_t(FBytes.size() - Done));
        if (Count < 0 && errno == EINTR)
            continue;
        if (Count < 0) {
            Close();
            FBytes.clear();
            return TLoadResult::Unreadable;
        }
        if (Count == 0)
            break;
        Done += Count;
    }
    FBytes.truncate(Done);
    struct stat After;
    TFileIdentity Now;
    if (::fstat(FHandle, &After) != 0 || !(IdentityOf(After) == FIdentity) || Done != FIdentity.Size ||
        !QueryFileIdentity(FileName, Now) || !(Now == FIdentity)) {
        Close();
        FBytes.clear();
        return TLoadResult::Busy;
    }
    return TLoadResult::Loaded;
}

QByteArray TInputFile::ContentHash() const
{
    return QCryptographicHash::hash(FBytes, QCryptographicHash::Sha256);
}

bool TInputFile::ChangedOnDisk() const
{
    TFileIdentity Now;
    return !QueryFileIdentity(FFileName, Now) || !(Now == FIdentity);
}
