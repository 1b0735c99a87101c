/*
 * Sends the messages of input files through a TSender, one file at a time, keeping each file's
 * progress in a send journal so that a crash resumes after the last recorded line.
 * SendMessagesFromFiles loads, decodes and journals each collected file, then SendMessagesFromFile
 * tries one packet when the gateway allows it and otherwise sends line by line. The resulting
 * count (−1 for the whole file, 0 for nothing, n for the first n lines) then drives CopyProcessed
 * and DeleteProcessed. The journal is cleared only after both succeed, so any throw leaves it for
 * the next run. Free helpers parse "phone;text" lines, build and write packet files, pick free
 * file names and raise modem error 500 at a configured weight.
 */
#include "sending/FileSending.h"

#include "core/Exception.h"
#include "core/Folders.h"
#include "core/MessageText.h"
#include "core/Phone.h"
#include "core/Platform.h"
#include "core/StringUtils.h"
#include "sending/SendJournal.h"
#include "sending/SmsErrors.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>
#include <chrono>
#include <thread>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

namespace {

QString Quoted(const QString &Name)
{
    return u'"' + Name + u'"';
}

// Creates a new file under the first free variant of Wanted (GetUniqueFileName) and writes Bytes into it,
// synced to disk: the copy is what remains of a file that is deleted next.
bool WriteNewFile(const QString &Wanted, const QByteArray &Bytes, QString &Target)
{
    // Each attempt asks for a free name and opens it with NewOnly, so a name created by someone
    // else between the check and the open makes the open fail. That case moves on to the next free
    // name, and any other open failure ends at once. After 100 such races the copy is given up.
    for (int Attempt = 0; Attempt < 100; ++Attempt) {
        Target = GetUniqueFileName(Wanted);
        QFile File(Target);
        if (!File.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            if (QFileInfo(Target).exists() || QFileInfo(Target).isSymLink())
                continue; // taken meanwhile by someone else
            return false;
        }
        // The fsync forces the bytes to disk before the source may be deleted or cut. On a short
        // write or a failed flush or sync, the partial copy is removed so no half file is left.
        if (File.write(Bytes) != Bytes.size() || !File.flush() || ::fsync(File.handle()) != 0) {
            File.close();
            File.remove();
            return false;
        }
        return true;
    }
    return false;
}

// Replaces the content of FileName at once (a crash leaves the old or the new content, never a part) and
// gives it back its modification time, so that it keeps its place in the oldest-first order.
bool RewriteFile(const QString &FileName, const QByteArray &Bytes, qint64 ModifiedNs)
{
    // QSaveFile writes a new file and renames it over the old one, so the permissions are read
    // first and carried over before commit.
    const QFileDevice::Permissions Permissions = QFile::permissions(FileName);
    QSaveFile File(FileName);
    if (!File.open(QIODevice::WriteOnly) || File.write(Bytes) != Bytes.size()) {
        File.cancelWriting();
        return false;
    }
    File.setPermissions(Permissions);
    // The time is set only after commit, because the rename gives the file a fresh modification
    // time.
    return File.commit() && SetFileModifiedNs(FileName, ModifiedNs);
}

} // namespace

// Only the first "," or ";" splits, so the text may hold more of them: "123;a,b" gives phone "123"
// and text "a,b". With no separator the whole line is the phone and the text is normalised from an
// empty string.
TInputLine ParseInputLine(const QString &Line)
{
    qsizetype Separator = -1;
    for (qsizetype I = 0; I < Line.size(); ++I) {
        if (Line[I] == u',' || Line[I] == u';') {
            Separator = I;
            break;
        }
    }
    TInputLine Result;
    if (Separator < 0) {
        Result.Phone = NormalizeRecipientPhone(Line);
        Result.Text = NormalizeMessageText(QString(), false);
    } else {
        Result.Phone = NormalizeRecipientPhone(Line.left(Separator));
        Result.Text = NormalizeMessageText(UnescapeLineBreaks(Line.mid(Separator + 1)), false);
    }
    return Result;
}

QList<TPacketLine> BuildPacketLines(const QStringList &Lines, qsizetype From,
                                    const std::function<void(const QString &Text, const QString &Phone)> &CheckValid,
                                    int &SegmentsCount, QList<TRejectedLine> *Rejected)
{
    QList<TPacketLine> Packet;
    SegmentsCount = 0;
    // A negative From is clamped to 0. LineNumber keeps the numbering of the whole input file:
    // with From 3, the first candidate is index 3 and gets number 4.
    for (qsizetype I = std::max<qsizetype>(From, 0); I < Lines.size(); ++I) {
        TInputLine Line = ParseInputLine(Lines.at(I));
        // Lines without a phone are dropped silently and are not listed in Rejected.
        if (Line.Phone.isEmpty())
            continue;
        try {
            CheckValid(Line.Text, Line.Phone);
        } catch (const ESMSException &Raised) {
            if (Rejected != nullptr)
                Rejected->append({Line.Phone, Raised.Message()});
            continue;
        }
        // Only accepted lines add their SMS parts to SegmentsCount.
        SegmentsCount += CountSmsParts(Line.Text);
        Packet.append(TPacketLine{int(I + 1), std::move(Line.Phone), std::move(Line.Text)});
    }
    return Packet;
}

bool WritePacketFile(const QString &FileName, const QList<TPacketLine> &Lines)
{
    QString Text;
    for (const TPacketLine &Line : Lines) {
        Text += QString::number(Line.LineNumber) + u';' +
                (Line.Phone.startsWith(u'+') ? Line.Phone.mid(1) : Line.Phone) + u';' + EscapeLineBreaks(Line.Text) +
                u"\r\n"_s;
    }
    const QByteArray Bytes = QByteArrayLiteral("\xEF\xBB\xBF") + Text.toUtf8();
    QFile File(FileName);
    return File.open(QIODevice::WriteOnly | QIODevice::Truncate) && File.write(Bytes) == Bytes.size() && File.flush();
}

QString GetUniqueFileName(const QString &FileName)
{
    // A dangling symbolic link does not "exist", but it still blocks the name, so it counts as
    // taken.
    const auto Taken = [](const QString &Name) { return QFileInfo(Name).exists() || QFileInfo(Name).isSymLink(); };
    if (!Taken(FileName))
        return FileName;
    const qsizetype Slash = FileName.lastIndexOf(u'/');
    qsizetype Dot = FileName.lastIndexOf(u'.');
    // A last dot at or before the last slash belongs to a folder name or is absent, so the number
    // goes at the end. "/in/a.txt" gives "/in/a (2).txt", and "/in.d/a" gives "/in.d/a (2)".
    if (Dot <= Slash)
        Dot = FileName.size();
    for (int Number = 2;; ++Number) {
        const QString Candidate = FileName.left(Dot) + u" ("_s + QString::number(Number) + u')' + FileName.mid(Dot);
        if (!Taken(Candidate))
            return Candidate;
    }
}

void RaiseError500(const QString &Message, int Severity)
{
    switch (Severity) {
    case 0:
        throw ESMSException(Message);
    case 1:
        throw ESMSFatalException(Message);
    case 2:
        throw ESMSFinalFatalException(Message);
    default:
        throw ESMSError500(Message);
    }
}

// Per-file state made fresh for each file. Input keeps the file's handle open until Close, and
// Journal writes into the folder given.
struct TFileSender::TFileState
{
    explicit TFileState(const QString &JournalFolder)
        : Journal(JournalFolder)
    {
    }

    TInputFile Input;
    TInputFileText Text;
    TSendJournal Journal;
};

TFileSender::TFileSender(TSender &Sender, TFileSendingOptions Options)
    : FSender(Sender)
    , FOptions(std::move(Options))
    , FJournalFolder(SendJournalFolder())
    , FSleep([](int Seconds) { std::this_thread::sleep_for(std::chrono::seconds(Seconds)); })
{
}

void TFileSender::Log(const QString &Text) const
{
    if (FOptions.OnWriteToLog)
        FOptions.OnWriteToLog(Text);
}

bool TFileSender::Stopping() const
{
    // Without a callback the run is never stopped.
    return FOptions.StopRequested && FOptions.StopRequested();
}

void TFileSender::Wait(int Seconds)
{
    // A zero or negative delay, or an unset sleep, waits nothing.
    if (Seconds > 0 && FSleep)
        FSleep(Seconds);
}

void TFileSender::SendMessagesFromFiles(const QStringList &FilePaths)
{
    const QList<TCollectedFile> Files = CollectInputFiles(FilePaths);
    for (const TCollectedFile &File : Files) {
        // Checked before each file, so files not begun stay untouched.
        if (Stopping())
            return;
        const QString Name = Quoted(File.FileName);
        const QString Done = FormatText(Translate("Рассылка по файлу %s выполнена."), {Name});
        Log(FormatText(Translate("Выполняется рассылка сообщений по файлу %s."), {Name}));
        TFileState State(FJournalFolder);
        int Result = 0;
        try {
            Result = SendMessagesFromFile(File, State);
        } catch (...) {
            // The closing message is logged on a throw too, so each start message has its end.
            Log(Done);
            throw; // the journal stays, synced, for the next run
        }
        Log(Done);
        // 0 means nothing was handled: the file is neither copied nor cut. The copy is made before
        // the delete, so a failed copy throws before the source is touched.
        if (Result != 0) {
            CopyProcessed(State, Result);
            DeleteProcessed(State, Result);
        }
        State.Input.Close();
        // Dealt with: copied and/or cleaned as asked, or (with neither) to be sent again by the next run.
        State.Journal.Clear();
    }
}

int TFileSender::SendMessagesFromFile(const TCollectedFile &File, TFileState &State)
{
    const QString Name = Quoted(File.FileName);
    // Passing the identity seen at collection makes Load report Busy when the file changed since
    // then, so it waits for a later run.
    switch (State.Input.Load(File.FileName, &File.Identity)) {
    case TInputFile::TLoadResult::Loaded:
        break;
    case TInputFile::TLoadResult::Busy:
        Log(FormatText(Translate("Файл %s еще записывается другой программой и будет обработан позже."), {Name}));
        return 0;
    case TInputFile::TLoadResult::Unreadable:
        Log(Translate("Ошибка: %1").arg(FormatText(Translate("Невозможно загрузить файл %s"), {Name})));
        return 0;
    }
    if (!DecodeInputFile(State.Input.Bytes(), State.Text)) {
        Log(Translate("Ошибка: %1").arg(FormatText(Translate("Невозможно загрузить файл %s"), {Name})));
        return 0;
    }

    // The journal's identity is built from what was actually read: size, modification time and a
    // SHA-256 of the bytes.
    TJournalIdentity Identity;
    Identity.FileName = File.FileName;
    Identity.Size = State.Input.Identity().Size;
    Identity.ModifiedNs = State.Input.Identity().ModifiedNs;
    Identity.ContentHash = State.Input.ContentHash();
    switch (State.Journal.Open(Identity)) {
    case TSendJournal::TOpenResult::Opened:
        break;
    case TSendJournal::TOpenResult::Busy:
        Log(FormatText(Translate("Файл %s обрабатывается другой копией программы и будет обработан позже."), {Name}));
        return 0;
    case TSendJournal::TOpenResult::Failed:
        // Without the journal a crash would send the file again from its first line: nothing is sent.
        Log(Translate("Ошибка: %1")
                .arg(FormatText(Translate("Невозможно записать журнал рассылки %s: %s"),
                                {Quoted(State.Journal.JournalFileName(File.FileName)), State.Journal.ErrorText()})));
        return 0;
    }

    const qsizetype Total = State.Text.Lines.size();
    // A journal that claims more lines than the file holds is clamped. If it says 5 and the file
    // has 3, From is 3: no packet is tried, the one-by-one loop does not run, and the whole file
    // counts as processed.
    const qsizetype From = std::min<qsizetype>(State.Journal.HandledLines(), Total);
    if (From == 1)
        Log(FormatText(Translate("Строка 1 файла %s уже обработана ранее."), {Name}));
    else if (From > 1)
        Log(FormatText(Translate("Строки 1–%s файла %s уже обработаны ранее."), {QString::number(From), Name}));

    // A packet needs gateway support, at least one unhandled line and packet sending enabled. When
    // SendPacket returns false, the same lines go one by one from the same From.
    if (FSender.PacketSendingSupported(TSenderType::stSMSGateway) && Total - From >= 1 &&
        FSender.SendMessagesPacketEnabled()) {
        int Result = 0;
        if (SendPacket(State, From, Result))
            return Result;
    }
    return SendOneByOne(State, From);
}

bool TFileSender::SendPacket(TFileState &State, qsizetype From, int &Result)
{
    Log(Translate("Формируется пакет сообщений."));
    int SegmentsCount = 0;
    QList<TRejectedLine> Rejected;
    const QList<TPacketLine> Lines = BuildPacketLines(
        State.Text.Lines, From,
        [this](const QString &Text, const QString &Phone) { FSender.CheckValidMessage(Text, Phone); }, SegmentsCount,
        &Rejected);
    // The service refuses an empty packet for good, which would leave such a file in place for ever; one by
    // one, each of its lines is reported as not sent and the file is done.
    if (Lines.isEmpty())
        return false;
    struct TPacketFile
    {
        // An empty name means no temporary file could be had, and it is refused just below. The
        // destructor removes the packet file on every exit, throws included.
        QString Name = GetTempFileName();
        ~TPacketFile()
        {
            if (!Name.isEmpty())
                QFile::remove(Name);
        }
    } Packet;
    try {
        if (Packet.Name.isEmpty() || !WritePacketFile(Packet.Name, Lines))
            throw EInOutError(Translate("Невозможно записать файл пакета"));
        Log(Translate("Передается пакет сообщений."));
        FSender.SendRoubleMessagesPacket(Packet.Name, SegmentsCount);
        // The packet is out: the file counts as done whatever the journal manages to record, and whatever
        // happens from here on.
        State.Journal.Record(State.Text.Lines.size());
        Log(Translate("Пакет сообщений передан успешно."));
        // The lines left out of the packet are never sent: each is reported as the one-by-one sending does.
        for (const TRejectedLine &Line : Rejected)
            Log(Translate("%1: Сообщение не отправлено. Ошибка: %2").arg(Line.Phone, Line.Message));
        if (!Rejected.isEmpty())
            Log(FormatText(Translate("Не отправлено сообщений из файла: %s."), {QString::number(Rejected.size())}));
    } catch (const ESMSFinalFatalException &Raised) {
        Log(Translate("Ошибка: %1").arg(Raised.Message()));
        // A final fatal error keeps only the lines handled before this run: with From 0 the result
        // is 0, and the file is neither copied nor cut. True suppresses the one-by-one fallback.
        Result = int(From);
        return true;
    } catch (const std::exception &) {
        Log(Translate("Пакет сообщений не передан. Отправляем сообщения по одному..."));
        return false;
    }
    Result = -1;
    return true;
}

void TFileSender::SendMessage(const QString &Text, const QString &Phone, int &SentCount)
{
    try {
        FSender.SendRoubleMessage(Text, Phone, SentCount);
    } catch (const ESMSError500 &Raised) {
        // Only error 500 is re-raised, at the configured weight, from inside this handler; every
        // other exception passes through unchanged.
        RaiseError500(Raised.Message(), FOptions.SendError500Severity);
    }
}

int TFileSender::SendOneByOne(TFileState &State, qsizetype From)
{
    const QStringList &Lines = State.Text.Lines;
    // Processed counts lines handled from the start of the file (sent, failed or without a phone),
    // and Recorded is the last count the journal accepted.
    qsizetype Processed = From;
    qsizetype Recorded = From;
    // Ends the file: lines skipped since the last record are recorded too. The caller either removes the
    // journal (the file is dealt with) or closes it, which syncs it to disk.
    const auto Finish = [&](int Result) {
        if (Processed > Recorded)
            State.Journal.Record(Processed);
        return Result;
    };
    for (qsizetype I = From; I < Lines.size(); ++I) {
        // A stop before the first line with From 0 returns 0, so nothing is copied or cut.
        if (Stopping())
            return Finish(int(Processed));
        const TInputLine Line = ParseInputLine(Lines.at(I));
        if (Line.Phone.isEmpty()) {
            // A line without a phone is counted but not recorded at once; the next Record, or
            // Finish, covers it.
            Processed = I + 1;
            continue;
        }
        Log(Translate("Отправляется сообщение на номер %1").arg(Line.Phone));
        // The pause comes before every message, the first included.
        if (FOptions.SendDelay > 0) {
            State.Journal.Sync(); // nothing waits unsynced through a pause
            Wait(FOptions.SendDelay);
        }
        QString ErrorText;
        bool Failed = false;
        int SentCount = 0;
        // Attempts counts only retries after fatal errors. With SendRetryCount 2, the third fatal
        // failure ends the file: 0, 1 and 2 tries fail, and 2 ≥ 2 stops.
        for (int Attempts = 0;;) {
            try {
                SentCount = 0;
                SendMessage(Line.Text, Line.Phone, SentCount);
            } catch (const ESMSFinalFatalException &Raised) {
                Log(Translate("Ошибка: %1").arg(Raised.Message()));
                // The line in flight is not counted, so it stays in the file and is sent again by
                // a later run. The same holds when retries run out.
                return Finish(int(Processed));
            } catch (const ESMSFatalException &Raised) {
                if (Attempts >= FOptions.SendRetryCount) {
                    Log(Translate("Ошибка: %1").arg(Raised.Message()));
                    return Finish(int(Processed));
                }
                Log(Translate("Ошибка: %1; пробуем еще раз").arg(Raised.Message()));
                ++Attempts;
                State.Journal.Sync();
                try {
                    // The retry delay in seconds becomes milliseconds, with negatives clamped to
                    // 0: 5 gives 5000.
                    FSender.Reinitialize(unsigned(std::max(FOptions.SendRetryDelay, 0)) * 1000u);
                } catch (...) {
                    // A failed reconnect shows in the retry itself.
                }
                continue;
            } catch (const Exception &Raised) {
                // Any other error marks only this message as failed; the line counts as processed
                // and sending goes on.
                ErrorText = Raised.Message();
                Failed = true;
            } catch (const std::exception &Raised) {
                ErrorText = QString::fromUtf8(Raised.what());
                Failed = true;
            }
            break;
        }
        // Success also needs a positive SentCount; a call that returns quietly having sent nothing
        // is reported as not sent.
        if (!Failed && SentCount > 0)
            Log(Translate("%1: Сообщение отправлено успешно.").arg(Line.Phone));
        else
            Log(Translate("%1: Сообщение не отправлено. Ошибка: %2").arg(Line.Phone, ErrorText));
        Processed = I + 1;
        if (!State.Journal.Record(Processed)) {
            // Going on unrecorded would give up the guarantee against sending twice after a crash.
            Log(Translate("Ошибка: %1")
                    .arg(FormatText(
                        Translate("Невозможно записать журнал рассылки %s: %s"),
                        {Quoted(State.Journal.JournalFileName(State.Input.FileName())), State.Journal.ErrorText()})));
            return Processed < Lines.size() ? int(Processed) : -1;
        }
        Recorded = Processed;
    }
    return Finish(-1);
}

void TFileSender::CopyProcessed(const TFileState &State, int Result)
{
    if (FOptions.CopyFilesToDirName.isEmpty())
        return;
    // The whole file is copied byte for byte. A part is re-encoded as lines [0, Result) in the
    // file's own encoding, so Result 4 copies the first four lines.
    const bool Whole = Result < 0;
    const QString &Source = State.Input.FileName();
    const QString Message = FormatText(Whole ? Translate("Невозможно скопировать файл %s")
                                             : Translate("Невозможно скопировать обработанные строки из файла %s"),
                                       {Quoted(Source)});
    QByteArray Bytes;
    QString Target;
    // The target must be an existing folder. The copy keeps the source's file name there, made
    // unique by WriteNewFile.
    bool Ok = QFileInfo(FOptions.CopyFilesToDirName).isDir();
    if (Ok && Whole)
        Bytes = State.Input.Bytes();
    else if (Ok)
        Ok = EncodeInputLines(State.Text, 0, Result, Bytes);
    if (Ok) {
        Ok = WriteNewFile(QFileInfo(FOptions.CopyFilesToDirName).absoluteFilePath() + u'/' +
                              QFileInfo(Source).fileName(),
                          Bytes, Target);
    }
    if (!Ok) {
        Log(Translate("Ошибка: %1").arg(Message));
        // The throw ends the run before DeleteProcessed, and the journal stays.
        throw EFileActionError(Message);
    }
    Log(FormatText(Whole ? Translate("Файл %s скопирован в файл %s.")
                         : Translate("Обработанные строки из файла %s скопированы в файл %s."),
                   {Quoted(Source), Quoted(Target)}));
}

void TFileSender::DeleteProcessed(const TFileState &State, int Result)
{
    if (!FOptions.DeleteFiles)
        return;
    const bool Whole = Result < 0;
    const QString &Source = State.Input.FileName();
    // A file changed since it was read holds lines nobody has seen: it is neither deleted nor cut.
    bool Ok = !State.Input.ChangedOnDisk();
    if (Ok && Whole) {
        Ok = QFile::remove(Source);
    } else if (Ok) {
        QByteArray Bytes;
        Ok = EncodeInputLines(State.Text, Result, State.Text.Lines.size() - Result, Bytes) &&
             RewriteFile(Source, Bytes, State.Input.Identity().ModifiedNs);
    }
    if (!Ok) {
        const QString Message = FormatText(Whole ? Translate("Невозможно удалить файл %s")
                                                 : Translate("Невозможно удалить обработанные строки из файла %s"),
                                           {Quoted(Source)});
        Log(Translate("Ошибка: %1").arg(Message));
        throw EFileActionError(Message);
    }
    Log(FormatText(Whole ? Translate("Файл %s удален.") : Translate("Обработанные строки из файла %s удалены."),
                   {Quoted(Source)}));
}
