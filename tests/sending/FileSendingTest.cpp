/*
 * Tests sending messages from text files one at a time through a sandbox gateway. It covers the
 * order in which files are taken, retries, what happens to a file stopped part-way, copying, files
 * still being written, and the journal that remembers handled lines. The fixture points the data
 * folder into a temporary directory, turns the account's packets off and provides a logged-in
 * sender. Run passes the options to SendMessagesFromFiles and returns the log. A child process of
 * the same test binary checks that a run killed mid-way and then resumed from its journal sends at
 * most one line twice.
 */
#include "sending/FileSending.h"

#include "core/Folders.h"
#include "sending/SendJournal.h"
#include "sending/Sender.h"
#include "sending/SmsErrors.h"
#include "tests/sending/FileTestSupport.h"
#include "tests/support/SandboxFixture.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <chrono>
#include <fcntl.h>
#include <sys/file.h>
#include <thread>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr qint64 BaseTimeNs = 1'700'000'000'000'000'000;
// One second in nanoseconds, used to space out modification times.
constexpr qint64 SecondNs = 1'000'000'000;

const QString BadPhone =
    u"Некорректный номер телефона получателя\r\nНомер телефона должен быть задан в виде \"+79001234567\"."_s;
const QString DatabaseOffline = u"Сервер базы данных недоступен"_s;
const QString LowBalance = u"Недостаточный баланс\r\nПополните баланс и завершите рассылку."_s;

// Wraps a file name in double quotes, the way the log lines name files.
QString Quoted(const QString &Name)
{
    return u'"' + Name + u'"';
}

// A sandbox operator, a gateway sender on the demo account, an input folder and a data folder of its own
// (the crash journal lives there).
class FileSendingTest : public SandboxTest
{
protected:
    void SetUp() override
    {
        SandboxTest::SetUp();
        // These runs send one message at a time; the packet runs switch packets on themselves.
        Sandbox->SetPacketsEnabled(DemoUser(), false);
        ASSERT_TRUE(Temp.isValid());
        // The old value and whether it was set are both kept, so TearDown can unset the variable
        // if it was absent.
        FSavedDataHome = qgetenv("XDG_DATA_HOME");
        FHadDataHome = qEnvironmentVariableIsSet("XDG_DATA_HOME");
        // Not created: the run makes the data folder when it needs it.
        qputenv("XDG_DATA_HOME", QFile::encodeName(Temp.filePath(u"home"_s)));
        // Recomputes the folders, so the data folder and the journal folder inside it now lie in
        // Temp.
        ComputeFolders();
        In = Temp.filePath(u"in"_s);
        ASSERT_TRUE(QDir().mkpath(In));
        Sender = std::make_unique<TSender>(Deployment);
        TSMSGatewayProperties Properties;
        Properties.UserName = DemoUser();
        Properties.Password = DemoPassword();
        Properties.Address = u"TESTSMS"_s;
        Sender->Initialize(Properties);
    }

    void TearDown() override
    {
        if (FHadDataHome)
            qputenv("XDG_DATA_HOME", FSavedDataHome);
        else
            qunsetenv("XDG_DATA_HOME");
        // The folders go back to the real ones for later tests.
        ComputeFolders();
    }

    struct TRun
    {
        QStringList Paths;
        QString CopyDir;
        bool Delete = false;
        // How many times a failed message may be tried again; it is passed as the fifth argument.
        int RetryCount = 0;
        std::function<void(const QString &)> OnLog; // sees each line as it is written
    };

    // The log of one run; an EFileActionError is caught and its message left in ActionError.
    QStringList Run(const TRun &Options)
    {
        QStringList Log;
        ActionError.clear();
        try {
            // With no Paths, the input folder itself is sent.
            Sender->SendMessagesFromFiles(Options.Paths.isEmpty() ? QStringList{In} : Options.Paths, Options.CopyDir,
                                          Options.Delete, 0, Options.RetryCount, 0, 0, [&](const QString &Text) {
                                              Log.append(Text);
                                              if (Options.OnLog)
                                                  Options.OnLog(Text);
                                          });
        } catch (const EFileActionError &Error) {
            // The log lines written up to the error are still returned.
            ActionError = Error.Message();
        }
        return Log;
    }

    QString Input(const QString &Name) const { return In + u'/' + Name; }

    // Tests pass later or earlier times to control the order in which files are taken.
    QString WriteInput(const QString &Name, const QByteArray &Bytes, qint64 ModifiedNs = BaseTimeNs)
    {
        EXPECT_TRUE(WriteBytes(Input(Name), Bytes, ModifiedNs));
        return Input(Name);
    }

    QStringList SentPhones() const
    {
        QStringList Phones;
        for (const TSandboxMessage &Message : Sandbox->Messages())
            Phones.append(Message.Phone);
        return Phones;
    }

    // The modification time in nanoseconds as QueryFileIdentity reports it; a failed query fails
    // the test.
    static qint64 ModifiedNs(const QString &FileName)
    {
        TFileIdentity Identity;
        EXPECT_TRUE(QueryFileIdentity(FileName, Identity));
        return Identity.ModifiedNs;
    }

    // Lines "+7900000000N;Сообщение N" for N = 1 ... Count, with CR LF line ends.
    static QString NumberedLines(int Count)
    {
        QString Text;
        for (int I = 1; I <= Count; ++I)
            Text += u"+7900000%1;Сообщение %2\r\n"_s.arg(I, 4, 10, QChar(u'0')).arg(I);
        return Text;
    }

    static QString Phone(int Number) { return u"7900000%1"_s.arg(Number, 4, 10, QChar(u'0')); }

    QTemporaryDir Temp;
    QString In;
    std::unique_ptr<TSender> Sender;
    QString ActionError;

private:
    QByteArray FSavedDataHome;
    bool FHadDataHome = false;
};

} // namespace

TEST_F(FileSendingTest, ASmallRunLogsEveryStep)
{
    // In a.txt the first phone is normalized and the escaped \n becomes a line break. The line
    // without a phone is skipped with no log line, and 12345678 is reported as +12345678. In b.txt
    // a comma separates the phone, and the text keeps its own semicolon.
    const QString A =
        WriteInput(u"a.txt"_s, "8 (900) 123-45-67;Hello\\nworld\r\n;no phone\r\n12345678;Short\r\n", BaseTimeNs);
    const QString B = WriteInput(u"b.txt"_s, "79001234568,Hi; there\n", BaseTimeNs + SecondNs);
    const QStringList Log = Run({.Delete = true});
    EXPECT_EQ(Log, (QStringList{
                       u"Выполняется рассылка сообщений по файлу "_s + Quoted(A) + u'.',
                       u"Отправляется сообщение на номер +79001234567"_s,
                       u"+79001234567: Сообщение отправлено успешно."_s,
                       u"Отправляется сообщение на номер +12345678"_s,
                       u"+12345678: Сообщение не отправлено. Ошибка: "_s + BadPhone,
                       u"Рассылка по файлу "_s + Quoted(A) + u" выполнена."_s,
                       u"Файл "_s + Quoted(A) + u" удален."_s,
                       u"Выполняется рассылка сообщений по файлу "_s + Quoted(B) + u'.',
                       u"Отправляется сообщение на номер +79001234568"_s,
                       u"+79001234568: Сообщение отправлено успешно."_s,
                       u"Рассылка по файлу "_s + Quoted(B) + u" выполнена."_s,
                       u"Файл "_s + Quoted(B) + u" удален."_s,
                   }));
    const QList<TSandboxMessage> Messages = Sandbox->Messages();
    ASSERT_EQ(Messages.size(), 2);
    EXPECT_EQ(Messages[0].Phone, u"79001234567"_s);
    EXPECT_EQ(Messages[0].Text, u"Hello\nworld"_s);
    EXPECT_EQ(Messages[1].Phone, u"79001234568"_s);
    EXPECT_EQ(Messages[1].Text, u"Hi; there"_s);
    EXPECT_FALSE(QFile::exists(A));
    EXPECT_FALSE(QFile::exists(B));
    // Dealt with: no journal is left behind.
    EXPECT_TRUE(QDir(SendJournalFolder()).isEmpty(QDir::Files | QDir::Hidden));
}

TEST_F(FileSendingTest, FilesAreSentOldestFirstAndAFileReachedTwiceTwice)
{
    // a.txt and b.txt share a time and go in name order, and C.txt is 1 ns later. old.log is the
    // oldest and goes first, even though it is not a .txt file.
    const struct
    {
        QString Name;
        qint64 ModifiedNs;
    } Files[] = {
        {u"b.txt"_s, BaseTimeNs},
        {u"a.txt"_s, BaseTimeNs},
        {u"C.txt"_s, BaseTimeNs + 1},
        {u"old.log"_s, BaseTimeNs - SecondNs},
    };
    for (int I = 0; I < 4; ++I)
        WriteInput(Files[I].Name, (Phone(I + 1) + u";x"_s).toUtf8(), Files[I].ModifiedNs);
    // Without copying or deleting, the files stay and each appearance is sent.
    const QStringList Log = Run({.Paths = {In, Input(u"a.txt"_s)}});
    // Takes the file name from the quoted path in each start line.
    QStringList Started;
    for (const QString &Line : Log) {
        if (Line.startsWith(u"Выполняется"_s))
            Started.append(QFileInfo(Line.section(u'"', 1, 1)).fileName());
    }
    // The folder and the explicit a.txt fall into one order, so the two a.txt runs come side by
    // side.
    EXPECT_EQ(Started, (QStringList{u"old.log"_s, u"a.txt"_s, u"a.txt"_s, u"b.txt"_s, u"C.txt"_s}));
    EXPECT_EQ(SentPhones(), (QStringList{Phone(4), Phone(2), Phone(2), Phone(1), Phone(3)}));
    for (const auto &File : Files)
        EXPECT_TRUE(QFile::exists(Input(File.Name)));
}

TEST_F(FileSendingTest, FatalErrorsAreRetriedWithinTheBudget)
{
    // Faults is the number of injected failures and RetryCount the number of retries allowed. Two
    // faults with one retry fail again on the retry, so nothing goes.
    const struct
    {
        int Faults;
        int RetryCount;
        int Retries; // "пробуем еще раз" lines
        bool Sent;
    } Cases[] = {{1, 1, 1, true}, {2, 2, 2, true}, {2, 1, 1, false}, {1, 0, 0, false}};
    for (const auto &Case : Cases) {
        SCOPED_TRACE(testing::Message() << Case.Faults << " faults, " << Case.RetryCount << " retries");
        // The faults and requests of the previous case are cleared first.
        Sandbox->ClearFaults();
        Sandbox->ClearRequests();
        const int Before = int(Sandbox->Messages().size());
        const QByteArray Content = "+79001234567;Повтор\r\n+79001234568;Второе\r\n";
        const QString File = WriteInput(u"retry.txt"_s, Content);
        TSandboxFault Fault;
        Fault.ResultCode = u"DatabaseOffline"_s;
        Fault.Operation = u"SendRoubleMessage"_s;
        Fault.Count = Case.Faults;
        Sandbox->InjectFault(Fault);
        const QStringList Log = Run({.Delete = true, .RetryCount = Case.RetryCount});
        // Each retry is logged as the error followed by the retry phrase.
        EXPECT_EQ(Log.count(u"Ошибка: "_s + DatabaseOffline + u"; пробуем еще раз"_s), Case.Retries);
        if (Case.Sent) {
            EXPECT_EQ(Sandbox->Messages().size(), Before + 2);
            EXPECT_FALSE(QFile::exists(File));
        } else {
            // The first line never went: the file is left as it was.
            EXPECT_TRUE(Log.contains(u"Ошибка: "_s + DatabaseOffline));
            EXPECT_EQ(Sandbox->Messages().size(), Before);
            EXPECT_EQ(ReadBytes(File), Content);
            EXPECT_FALSE(Log.join(u'\n').contains(u"удален"_s));
            // The untouched file is removed, so the next case starts without it.
            QFile::remove(File);
        }
    }
}

TEST_F(FileSendingTest, AStoppedFileLosesItsProcessedLinesAndKeepsItsEncodingAndTime)
{
    // Unicode holds an emoji and CJK characters for the UTF cases, and the Windows-1251 case uses
    // Cyrillic text instead.
    const QString Unicode = u"Привет 😀 中文"_s;
    const QString Cyrillic = u"Привет №"_s;
    enum class TStop
    {
        Fatal,      // database offline with no retries
        LowBalance, // final
    };
    const struct
    {
        const char *Name;
        TTextEncoding Encoding;
        bool Bom;
        QString Text;
        TStop Stop;
    } Cases[] = {
        {"UTF-8 with BOM", TTextEncoding::Utf8, true, Unicode, TStop::Fatal},
        {"UTF-8", TTextEncoding::Utf8, false, Unicode, TStop::LowBalance},
        {"UTF-16 LE", TTextEncoding::Utf16LE, true, Unicode, TStop::Fatal},
        {"UTF-16 BE", TTextEncoding::Utf16BE, true, Unicode, TStop::LowBalance},
        {"Windows-1251", TTextEncoding::Windows1251, false, Cyrillic, TStop::Fatal},
    };
    for (const auto &Case : Cases) {
        SCOPED_TRACE(Case.Name);
        Sandbox->ClearFaults();
        Sandbox->SetBalance(DemoUser(), TOperatorSandbox::DemoBalance());
        const qsizetype Before = Sandbox->Messages().size();
        QString Lines[5];
        for (int I = 0; I < 5; ++I)
            Lines[I] = Phone(I + 1) + u';' + Case.Text + QString::number(I + 1);
        // Read with LF line ends, written back with CR LF.
        const QString File =
            WriteInput(u"stop.txt"_s, EncodeText(QStringList(Lines, Lines + 5).join(u'\n'), Case.Encoding, Case.Bom),
                       BaseTimeNs + 123'456'789);
        // Counts the send lines. The fault or the zero balance is set as the third send is
        // announced, so that line fails.
        int Started = 0;
        const QStringList Log = Run({.Delete = true, .OnLog = [&](const QString &Line) {
                                         // The third message is the one that fails.
                                         if (!Line.startsWith(u"Отправляется"_s) || ++Started != 3)
                                             return;
                                         if (Case.Stop == TStop::LowBalance) {
                                             Sandbox->SetBalance(DemoUser(), Currency::FromInteger(0));
                                             return;
                                         }
                                         TSandboxFault Fault;
                                         Fault.ResultCode = u"DatabaseOffline"_s;
                                         Fault.Operation = u"SendRoubleMessage"_s;
                                         Sandbox->InjectFault(Fault);
                                     }});
        // The run ends with the error, the done line and the line saying the processed lines were
        // removed.
        const QStringList Tail{
            u"Ошибка: "_s + (Case.Stop == TStop::Fatal ? DatabaseOffline : LowBalance),
            u"Рассылка по файлу "_s + Quoted(File) + u" выполнена."_s,
            u"Обработанные строки из файла "_s + Quoted(File) + u" удалены."_s,
        };
        EXPECT_EQ(Log.mid(Log.size() - 3), Tail);
        EXPECT_EQ(ReadBytes(File),
                  EncodeText(QStringList(Lines + 2, Lines + 5).join(u"\r\n"_s) + u"\r\n"_s, Case.Encoding, Case.Bom));
        // The rewritten file keeps its original modification time to the nanosecond.
        EXPECT_EQ(ModifiedNs(File), BaseTimeNs + 123'456'789);
        EXPECT_EQ(Sandbox->Messages().size(), Before + 2);
        QFile::remove(File);
    }
}

TEST_F(FileSendingTest, AFinalErrorOnTheFirstLineLeavesTheFileUntouched)
{
    // Refused by the message service itself: a wrong password would already be answered by the packet
    // service, which takes any account's question.
    TSandboxFault Fault;
    Fault.ResultCode = u"InvalidCredentials"_s;
    Fault.Operation = u"SendRoubleMessage"_s;
    Sandbox->InjectFault(Fault);
    const QByteArray Content = "+79001234567;Раз\r\n+79001234568;Два\r\n";
    const QString File = WriteInput(u"a.txt"_s, Content, BaseTimeNs);
    const QStringList Log = Run({.CopyDir = Temp.path(), .Delete = true});
    // Four lines: the file start, the send, the error and the done line. There is no copy or
    // delete line, although both were asked for.
    ASSERT_EQ(Log.size(), 4);
    EXPECT_TRUE(Log[2].startsWith(u"Ошибка: "_s));
    EXPECT_EQ(Log[3], u"Рассылка по файлу "_s + Quoted(File) + u" выполнена."_s);
    EXPECT_EQ(ReadBytes(File), Content);
    EXPECT_EQ(ModifiedNs(File), BaseTimeNs);
    EXPECT_TRUE(Sandbox->Messages().isEmpty());
    EXPECT_TRUE(QDir(SendJournalFolder()).isEmpty(QDir::Files | QDir::Hidden));
}

TEST_F(FileSendingTest, AMissingCopyFolderEndsTheRunBeforeAnythingIsDeleted)
{
    const QString A = WriteInput(u"a.txt"_s, "+79001234567;Раз\r\n", BaseTimeNs);
    WriteInput(u"b.txt"_s, "+79001234568;Два\r\n", BaseTimeNs + SecondNs);
    // The copy folder does not exist, so copying the first file after its message went fails. The
    // run then ends with EFileActionError.
    const QStringList Log = Run({.CopyDir = Temp.filePath(u"missing"_s), .Delete = true});
    const QString Message = u"Невозможно скопировать файл "_s + Quoted(A);
    EXPECT_EQ(ActionError, Message);
    ASSERT_FALSE(Log.isEmpty());
    EXPECT_EQ(Log.back(), u"Ошибка: "_s + Message);
    // b.txt, one second newer, is never started.
    EXPECT_FALSE(Log.join(u'\n').contains(u"b.txt"_s));
    EXPECT_TRUE(QFile::exists(A));
    EXPECT_EQ(SentPhones(), QStringList{u"79001234567"_s});
    // The sent line is remembered: the next run does not send it again, and copies and deletes the file.
    const QString Archive = Temp.filePath(u"archive"_s);
    ASSERT_TRUE(QDir().mkpath(Archive));
    const QStringList Next = Run({.CopyDir = Archive, .Delete = true});
    EXPECT_TRUE(ActionError.isEmpty());
    EXPECT_TRUE(Next.contains(u"Строка 1 файла "_s + Quoted(A) + u" уже обработана ранее."_s));
    EXPECT_EQ(SentPhones(), (QStringList{u"79001234567"_s, u"79001234568"_s}));
    EXPECT_FALSE(QFile::exists(A));
}

TEST_F(FileSendingTest, CopiesGetFreeNamesAndHoldWholeFilesOrTheProcessedLines)
{
    const QString Archive = Temp.filePath(u"archive"_s);
    ASSERT_TRUE(QDir().mkpath(Archive));
    // An older a.txt in the archive forces the copy onto another name.
    ASSERT_TRUE(WriteBytes(Archive + u"/a.txt"_s, "older"));
    // A whole file: byte for byte, line ends and all.
    const QByteArray Whole = "\xEF\xBB\xBF+79001234567;Раз\n\n+79001234568;Два";
    const QString A = WriteInput(u"a.txt"_s, Whole);
    QStringList Log = Run({.CopyDir = Archive, .Delete = true});
    EXPECT_TRUE(
        Log.contains(u"Файл "_s + Quoted(A) + u" скопирован в файл "_s + Quoted(Archive + u"/a (2).txt"_s) + u'.'));
    EXPECT_EQ(ReadBytes(Archive + u"/a (2).txt"_s), Whole);
    EXPECT_FALSE(QFile::exists(A));

    // Stopped part-way, without deleting: the processed lines are copied in the file's encoding, and the
    // file stays whole, to be sent again by the next run.
    const QString Text = u"+79001234567;Раз 😀\n+79001234568;Два\n+79001234569;Три\n"_s;
    const QByteArray Partial = EncodeText(Text, TTextEncoding::Utf16LE, true);
    WriteInput(u"a.txt"_s, Partial);
    int Started = 0;
    Log = Run({.CopyDir = Archive, .OnLog = [&](const QString &Line) {
                   if (Line.startsWith(u"Отправляется"_s) && ++Started == 2) {
                       TSandboxFault Fault;
                       Fault.ResultCode = u"InvalidCredentials"_s;
                       Sandbox->InjectFault(Fault);
                   }
               }});
    // The name becomes a (3).txt, since a (2).txt now exists.
    EXPECT_TRUE(Log.contains(u"Обработанные строки из файла "_s + Quoted(A) + u" скопированы в файл "_s +
                             Quoted(Archive + u"/a (3).txt"_s) + u'.'));
    EXPECT_EQ(ReadBytes(Archive + u"/a (3).txt"_s),
              EncodeText(u"+79001234567;Раз 😀\r\n"_s, TTextEncoding::Utf16LE, true));
    EXPECT_EQ(ReadBytes(A), Partial);
    EXPECT_EQ(ReadBytes(Archive + u"/a.txt"_s), QByteArray("older"));
    Run({});
    EXPECT_EQ(SentPhones().count(u"79001234567"_s), 3);
}

TEST_F(FileSendingTest, FilesStillBeingWrittenWaitForALaterRun)
{
    const QString Locked = WriteInput(u"locked.txt"_s, "+79001234567;x\r\n", BaseTimeNs);
    const QString Growing = WriteInput(u"growing.txt"_s, "+79001234568;y\r\n", BaseTimeNs + SecondNs);
    // An exclusive flock on a raw descriptor stands for another program that is still writing
    // locked.txt.
    const int Writer = ::open(QFile::encodeName(Locked).constData(), O_WRONLY);
    ASSERT_GE(Writer, 0);
    ASSERT_EQ(::flock(Writer, LOCK_EX), 0);
    // Another writer appends to the second file while the run is busy with the first.
    WriteInput(u"first.txt"_s, "+79001234560;z\r\n", BaseTimeNs - SecondNs);
    QStringList Log = Run({.Delete = true, .OnLog = [&](const QString &Line) {
                               if (Line.startsWith(u"Выполняется"_s) && Line.contains(u"first.txt"_s)) {
                                   // Appends a line to growing.txt while the run is busy with
                                   // first.txt.
                                   QFile File(Growing);
                                   ASSERT_TRUE(File.open(QIODevice::Append));
                                   File.write("+79001234569;more\r\n");
                               }
                           }});
    // The locked file is passed over without a log line, and the grown file gets the
    // still-being-written line.
    EXPECT_FALSE(Log.join(u'\n').contains(u"locked.txt"_s));
    EXPECT_TRUE(
        Log.contains(u"Файл "_s + Quoted(Growing) + u" еще записывается другой программой и будет обработан позже."_s));
    EXPECT_EQ(SentPhones(), QStringList{u"79001234560"_s});
    ::close(Writer);
    // With the lock released, this run takes locked.txt and then growing.txt, whose appended line
    // goes too.
    Log = Run({.Delete = true});
    EXPECT_EQ(SentPhones(), (QStringList{u"79001234560"_s, u"79001234567"_s, u"79001234568"_s, u"79001234569"_s}));
    EXPECT_FALSE(QFile::exists(Locked));
    EXPECT_FALSE(QFile::exists(Growing));
}

TEST_F(FileSendingTest, LinesAJournalShowsHandledAreNotSentAgain)
{
    const QByteArray Content = NumberedLines(5).toUtf8();
    const QString File = WriteInput(u"a.txt"_s, Content);
    TFileIdentity Stat;
    ASSERT_TRUE(QueryFileIdentity(File, Stat));
    // The journal identity is the path, size, modification time and SHA-256 of the content.
    TJournalIdentity Identity{File, Stat.Size, Stat.ModifiedNs,
                              QCryptographicHash::hash(Content, QCryptographicHash::Sha256)};
    const struct
    {
        const char *Name;
        bool Stale;
        qint64 Handled;
        QStringList Sent;
    } Cases[] = {
        {"three handled", false, 3, {Phone(4), Phone(5)}},
        {"all handled", false, 5, {}},
        {"changed since", true, 3, {Phone(1), Phone(2), Phone(3), Phone(4), Phone(5)}},
    };
    for (const auto &Case : Cases) {
        SCOPED_TRACE(Case.Name);
        WriteInput(u"a.txt"_s, Content);
        // What a run killed after its third message leaves behind.
        {
            // A stale case keeps the size and time but records a different content hash.
            TJournalIdentity Written = Identity;
            if (Case.Stale)
                Written.ContentHash = QCryptographicHash::hash("other", QCryptographicHash::Sha256);
            // The journal object goes out of scope at the end of this block, before the run uses
            // the journal.
            TSendJournal Journal(SendJournalFolder());
            ASSERT_EQ(Journal.Open(Written), TSendJournal::TOpenResult::Opened);
            for (int I = 1; I <= Case.Handled; ++I)
                ASSERT_TRUE(Journal.Record(I));
        }
        Sandbox->ClearRequests();
        const qsizetype Before = Sandbox->Messages().size();
        const QStringList Log = Run({.Delete = true});
        // The range is written with an en dash, for example 1–3 for three handled lines.
        const QString Resumed =
            u"Строки 1–"_s + QString::number(Case.Handled) + u" файла "_s + Quoted(File) + u" уже обработаны ранее."_s;
        // A stale journal is not reported as resumed, and every line is sent again.
        EXPECT_EQ(Log.contains(Resumed), !Case.Stale);
        EXPECT_EQ(SentPhones().mid(Before), Case.Sent);
        EXPECT_FALSE(QFile::exists(File));
        // In every case the journal is removed once the file is done.
        EXPECT_TRUE(QDir(SendJournalFolder()).isEmpty(QDir::Files | QDir::Hidden));
    }
}

TEST_F(FileSendingTest, WithoutAJournalNothingIsSent)
{
    // Something that is not a folder stands where the journal folder should be.
    ASSERT_TRUE(QDir().mkpath(DataFolder()));
    ASSERT_TRUE(WriteBytes(SendJournalFolder(), "not a folder"));
    const QByteArray Content = "+79001234567;x\r\n";
    const QString File = WriteInput(u"a.txt"_s, Content);
    const QStringList Log = Run({.Delete = true});
    // The error naming a path inside the journal folder is the second of the three lines.
    ASSERT_EQ(Log.size(), 3);
    EXPECT_TRUE(Log[1].startsWith(u"Ошибка: Невозможно записать журнал рассылки \""_s + SendJournalFolder() + u'/'))
        << Log[1].toStdString();
    EXPECT_TRUE(Sandbox->Messages().isEmpty());
    EXPECT_EQ(ReadBytes(File), Content);
}

// A run in a process of its own that the test kills part-way; see AKilledRunSendsNoLineTwice.
TEST(FileSendingChild, SendsTheFolderItIsGiven)
{
    // The variable is empty unless AKilledRunSendsNoLineTwice sets it, so in an ordinary test run
    // this test is skipped.
    const QString Folder = qEnvironmentVariable("PELICAST_TEST_CHILD_FOLDER");
    if (Folder.isEmpty())
        GTEST_SKIP() << "run only as the child of AKilledRunSendsNoLineTwice";
    TDeployment Deployment;
    Deployment.GatewayHost = qEnvironmentVariable("PELICAST_TEST_CHILD_GATEWAY");
    Deployment.GatewayNamespace = qEnvironmentVariable("PELICAST_TEST_CHILD_NAMESPACE");
    TSender Sender(Deployment);
    // The demo credentials fill the first two fields and the sender address the sixth; the others
    // are left empty.
    Sender.Initialize(TSMSGatewayProperties{QString::fromLatin1(TOperatorSandbox::DemoUserName),
                                            QString::fromLatin1(TOperatorSandbox::DemoPassword),
                                            {},
                                            {},
                                            {},
                                            u"TESTSMS"_s});
    // Deletes the files when done and passes no log callback.
    Sender.SendMessagesFromFiles(Folder, QString(), true, 0, 0, 0, 0, nullptr);
}

TEST_F(FileSendingTest, AKilledRunSendsNoLineTwice)
{
    constexpr int Count = 60;
    const QString File = WriteInput(u"long.txt"_s, NumberedLines(Count).toUtf8());
    // Each of up to 1000 requests is held for 20 ms, so 60 messages take long enough for the child
    // to be killed part-way.
    TSandboxFault Slow;
    Slow.Kind = TSandboxFault::TKind::Delay;
    Slow.DelayMs = 20;
    Slow.Count = 1000;
    Sandbox->InjectFault(Slow);

    QProcess Child;
    QProcessEnvironment Environment = QProcessEnvironment::systemEnvironment();
    // The child shares the data folder, and so the journal, with this process.
    Environment.insert(u"XDG_DATA_HOME"_s, Temp.filePath(u"home"_s));
    Environment.insert(u"PELICAST_TEST_CHILD_FOLDER"_s, In);
    Environment.insert(u"PELICAST_TEST_CHILD_GATEWAY"_s, Deployment.GatewayHost);
    Environment.insert(u"PELICAST_TEST_CHILD_NAMESPACE"_s, Deployment.GatewayNamespace);
    Child.setProcessEnvironment(Environment);
    Child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // Starts this same test binary, filtered to run only the child test.
    Child.start(QCoreApplication::applicationFilePath(),
                {u"--gtest_filter=FileSendingChild.SendsTheFolderItIsGiven"_s});
    ASSERT_TRUE(Child.waitForStarted());
    const auto Deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // Waits until the child has sent at least 10 messages, the child exits, or 60 seconds pass.
    while (Sandbox->Messages().size() < 10 && std::chrono::steady_clock::now() < Deadline &&
           Child.state() == QProcess::Running)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // QProcess::kill ends the child at once, without giving it a chance to tidy up.
    Child.kill();
    ASSERT_TRUE(Child.waitForFinished());
    const qsizetype SentByChild = Sandbox->Messages().size();
    ASSERT_GE(SentByChild, 10);
    // A child that finished all 60 lines would leave nothing to resume.
    ASSERT_LT(SentByChild, Count) << "the child finished before it was killed";
    ASSERT_TRUE(QFile::exists(File));

    // Without the delay, this process finishes the file from the child's journal.
    Sandbox->ClearFaults();
    const QStringList Log = Run({.Delete = true});
    EXPECT_TRUE(Log.join(u'\n').contains(u"уже обработаны ранее"_s));
    const QStringList Sent = SentPhones();
    int Twice = 0;
    for (int I = 1; I <= Count; ++I) {
        EXPECT_GE(Sent.count(Phone(I)), 1) << I;
        EXPECT_LE(Sent.count(Phone(I)), 2) << I;
        // Counts the phones that were sent twice.
        Twice += Sent.count(Phone(I)) == 2;
    }
    // Only the message in flight when the child was killed may have gone twice.
    EXPECT_LE(Twice, 1);
    EXPECT_FALSE(QFile::exists(File));
}
