/*
 * Checks that sending from an input file goes through the sandbox's packet service when the
 * account allows it. Valid lines are gathered into a packet file in the temporary folder and
 * uploaded as a header and chunks, and the lines left out are reported. The fixture points the
 * data and temporary folders into a private directory, creates a sender on the demo account, and
 * reads back the requests, packets and messages the sandbox recorded. Other tests cover the
 * fallback to one-by-one sending when the upload fails, final refusals that leave the file alone,
 * routes without packets, and removal of the packet file when an exception passes through.
 */
#include "core/Folders.h"
#include "core/MessageText.h"
#include "gateways/XmlText.h"
#include "sending/FileSending.h"
#include "sending/SendJournal.h"
#include "sending/Sender.h"
#include "sending/SmsErrors.h"
#include "tests/sending/FileTestSupport.h"
#include "tests/support/SandboxFixture.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

using namespace Qt::Literals::StringLiterals;

namespace {

// A modem on a port that does not exist: connecting fails at once, and the route is the modem's.
TGSMModemProperties MissingModem()
{
    TGSMModemProperties Properties;
    Properties.ComPort = u"/nonexistent/ttyPelicast0"_s;
    return Properties;
}

// A fixed modification time, in nanoseconds, given to every input file.
constexpr qint64 BaseTimeNs = 1'700'000'000'000'000'000;

const QString BadPhone =
    u"Некорректный номер телефона получателя\r\nНомер телефона должен быть задан в виде \"+79001234567\"."_s;
const QString EmptyMessage = u"Пустое сообщение\r\nТекст сообщения должен быть задан."_s;

// The packet lines of a run's log: forming and passing, then either success or the fallback.
const QString Forming = u"Формируется пакет сообщений."_s;
const QString Passing = u"Передается пакет сообщений."_s;
const QString Passed = u"Пакет сообщений передан успешно."_s;
const QString FallBack = u"Пакет сообщений не передан. Отправляем сообщения по одному..."_s;

// Wraps a file name in double quotes, the way the log lines name files.
QString Quoted(const QString &Name)
{
    return u'"' + Name + u'"';
}

// Thrown by a log callback: no std::exception, so nothing on the way catches it.
struct TLogAborted
{
};

// A sandbox operator whose demo account has the packet service, a gateway sender on it, an input folder,
// a data folder for the crash journal and a temporary folder of their own (TMPDIR), where the packet file
// is written while it exists.
class FilePacketSendingTest : public SandboxTest
{
protected:
    void SetUp() override
    {
        SandboxTest::SetUp();
        // Packets are switched on for the demo account before anything is sent.
        Sandbox->SetPacketsEnabled(DemoUser(), true);
        ASSERT_TRUE(Temp.isValid());
        // Both variables are saved together with whether they were set at all, so TearDown can
        // unset a variable that was absent rather than leave it empty.
        Saved = {{"XDG_DATA_HOME", qgetenv("XDG_DATA_HOME"), qEnvironmentVariableIsSet("XDG_DATA_HOME")},
                 {"TMPDIR", qgetenv("TMPDIR"), qEnvironmentVariableIsSet("TMPDIR")}};
        qputenv("XDG_DATA_HOME", QFile::encodeName(Temp.filePath(u"home"_s)));
        TmpDir = Temp.filePath(u"tmp"_s);
        ASSERT_TRUE(QDir().mkpath(TmpDir));
        qputenv("TMPDIR", QFile::encodeName(TmpDir));
        // The folders are recomputed after the variables change, and the assertion that follows
        // checks that the temporary folder now resolves to TmpDir.
        ComputeFolders();
        ASSERT_EQ(QDir(GetTempFolder()).absolutePath(), QDir(TmpDir).absolutePath());
        In = Temp.filePath(u"in"_s);
        Archive = Temp.filePath(u"archive"_s);
        ASSERT_TRUE(QDir().mkpath(In));
        ASSERT_TRUE(QDir().mkpath(Archive));
        // The sender is built only after the folders point into Temp.
        Sender = std::make_unique<TSender>(Deployment);
        InitializeDemo(DemoPassword());
    }

    void TearDown() override
    {
        // Restores each variable and then recomputes the folders, so later tests see the real
        // ones.
        for (const TSavedVariable &Variable : Saved) {
            if (Variable.WasSet)
                qputenv(Variable.Name, Variable.Value);
            else
                qunsetenv(Variable.Name);
        }
        ComputeFolders();
    }

    // Reinitializes the gateway sender on the demo account. Tests pass a wrong password to provoke
    // a refusal, then call it again with the right one to recover.
    void InitializeDemo(const QString &Password)
    {
        TSMSGatewayProperties Properties;
        Properties.UserName = DemoUser();
        Properties.Password = Password;
        Properties.Address = u"TESTSMS"_s;
        Sender->Initialize(Properties);
    }

    struct TRun
    {
        QString CopyDir;
        // By default the file is deleted once it has been dealt with.
        bool Delete = true;
        std::function<void(const QString &)> OnLog; // sees each line as it is written
    };

    QStringList Run() { return Run(TRun()); }
    // Hands the input folder to the sender, with the remaining numeric options at 0. Each log line
    // is appended to the log before it is forwarded to OnLog.
    QStringList Run(const TRun &Options)
    {
        QStringList Log;
        Sender->SendMessagesFromFiles(In, Options.CopyDir, Options.Delete, 0, 0, 0, 0, [&](const QString &Text) {
            Log.append(Text);
            if (Options.OnLog)
                Options.OnLog(Text);
        });
        return Log;
    }

    QString WriteInput(const QString &Name, const QByteArray &Bytes)
    {
        // Every input file gets BaseTimeNs as its modification time.
        const QString FileName = In + u'/' + Name;
        EXPECT_TRUE(WriteBytes(FileName, Bytes, BaseTimeNs));
        return FileName;
    }

    // The files in the temporary folder: a packet file while it exists.
    QStringList TemporaryFiles() const { return QDir(TmpDir).entryList(QDir::Files | QDir::Hidden | QDir::System); }

    // A value of the last packet header the operator received.
    QString HeaderValue(const QString &Name) const
    {
        // Body is overwritten on each match, so the most recent packet header wins.
        QString Body;
        for (const TRecordedRequest &Request : Sandbox->Requests()) {
            if (Request.Operation == u"SendRoublePacketHeader"_s)
                Body = QString::fromUtf8(Request.Body);
        }
        return ExtractBetween(Body, u'<' + Name + u'>', u"</"_s + Name + u'>');
    }

    int PacketUploadRequests() const
    {
        // Header and chunk posts are counted alike, so a run that never touched the packet service
        // gives 0.
        int Count = 0;
        for (const TRecordedRequest &Request : Sandbox->Requests()) {
            if (Request.Operation == u"SendRoublePacketHeader"_s || Request.Operation == u"SendPacketChunk"_s)
                ++Count;
        }
        return Count;
    }

    QStringList SentPhones() const
    {
        QStringList Phones;
        for (const TSandboxMessage &Message : Sandbox->Messages())
            Phones.append(Message.Phone);
        return Phones;
    }

    QStringList SentTexts() const
    {
        QStringList Texts;
        for (const TSandboxMessage &Message : Sandbox->Messages())
            Texts.append(Message.Text);
        return Texts;
    }

    // The log of a file sent in one piece and deleted; Middle is what comes between the two file lines.
    static QStringList FileLog(const QString &File, const QStringList &Middle, bool Deleted)
    {
        QStringList Log{u"Выполняется рассылка сообщений по файлу "_s + Quoted(File) + u'.'};
        Log += Middle;
        Log += u"Рассылка по файлу "_s + Quoted(File) + u" выполнена."_s;
        // The deletion line is expected only when Deleted is set.
        if (Deleted)
            Log += u"Файл "_s + Quoted(File) + u" удален."_s;
        return Log;
    }

    struct TSavedVariable
    {
        const char *Name;
        QByteArray Value;
        bool WasSet;
    };
    // The values the environment variables had before SetUp changed them.
    QList<TSavedVariable> Saved;
    QTemporaryDir Temp;
    QString TmpDir;
    QString In;
    QString Archive;
    std::unique_ptr<TSender> Sender;
};

} // namespace

TEST_F(FilePacketSendingTest, AFileGoesAsOnePacketOfItsValidLines)
{
    // The repeated text holds semicolons and a percent sign, and it is long enough for more than
    // one SMS part.
    const QString Long = QString(u"Ваш заказ; скидка 10%. "_s).repeated(6).trimmed();
    const QByteArray Content = "8 (900) 123-45-67;Привет\\nмир\r\n" // 1
                               "12345678;Короткий номер\r\n"        // 2: no valid phone
                               "+79001234568;" +
                               Long.toUtf8() +         // 3
                               "\r\n;без номера\r\n"   // 4: no phone at all
                               "+79001234569;   \r\n"; // 5: no text
    const QString File = WriteInput(u"mailing.txt"_s, Content);
    QByteArray PacketFile;
    // Captures the packet file at the moment the passing line is logged, while the file still
    // exists.
    const QStringList Log = Run({.OnLog = [&](const QString &Line) {
        if (Line != Passing)
            return;
        // The packet file exists while it is sent, in the temporary folder.
        const QStringList Files = TemporaryFiles();
        // An ASSERT inside the lambda returns only from the lambda; the run goes on.
        ASSERT_EQ(Files.size(), 1);
        EXPECT_TRUE(Files[0].startsWith(u"tmp"_s));
        PacketFile = ReadBytes(TmpDir + u'/' + Files[0]);
    }});

    // The lines left out of the packet are reported, each as the one-by-one sending reports it, and counted.
    EXPECT_EQ(Log, FileLog(File,
                           {Forming, Passing, Passed,
                            u"+12345678: Сообщение не отправлено. Ошибка: Некорректный номер телефона получателя\r\n"
                            u"Номер телефона должен быть задан в виде \"+79001234567\"."_s,
                            u"+79001234569: Сообщение не отправлено. Ошибка: Пустое сообщение\r\n"
                            u"Текст сообщения должен быть задан."_s,
                            u"Не отправлено сообщений из файла: 2."_s},
                           true));
    // The packet file starts with a UTF-8 BOM and holds the line number, the normalized phone and
    // the text. Here the escaped \n stays two characters, while the text actually sent gets a real
    // line break.
    EXPECT_EQ(PacketFile, "\xEF\xBB\xBF"
                          "1;79001234567;Привет\\nмир\r\n"
                          "3;79001234568;" +
                              Long.toUtf8() + "\r\n");
    const QList<TSandboxPacket> Packets = Sandbox->Packets();
    ASSERT_EQ(Packets.size(), 1);
    EXPECT_TRUE(Packets[0].Complete);
    EXPECT_EQ(Packets[0].LineNumbers, (QList<int>{1, 3}));
    // The segment count in the header is the sum of the SMS parts of each message.
    const int Segments = CountSmsParts(u"Привет\nмир"_s) + CountSmsParts(Long);
    EXPECT_GT(CountSmsParts(Long), 1);
    EXPECT_EQ(HeaderValue(u"segmentsNumber"_s), QString::number(Segments));
    EXPECT_EQ(Packets[0].Segments, Segments);
    // The default lifetime of 168 hours, in minutes.
    EXPECT_EQ(HeaderValue(u"lifeTime"_s), u"10080"_s);
    EXPECT_EQ(HeaderValue(u"isFlash"_s), u"false"_s);
    EXPECT_EQ(SentPhones(), (QStringList{u"79001234567"_s, u"79001234568"_s}));
    EXPECT_EQ(SentTexts(), (QStringList{u"Привет\nмир"_s, Long}));
    // After success the input is deleted, the packet file is gone and no journal is left.
    EXPECT_FALSE(QFile::exists(File));
    EXPECT_TRUE(TemporaryFiles().isEmpty());
    EXPECT_TRUE(QDir(SendJournalFolder()).isEmpty(QDir::Files | QDir::Hidden));
}

TEST_F(FilePacketSendingTest, EvenOneLineGoesAsAPacketAndLinesKeepTheirNumbers)
{
    const QString Long = QString(u"Длинное сообщение "_s).repeated(10).trimmed();
    const struct
    {
        const char *Name;
        QByteArray Content;
        QList<int> Numbers;
        QStringList Texts;
        QStringList LeftOut; // the report of the lines left out of the packet
    } Cases[] = {
        {"one line", "+79001234567;Один", {1}, {u"Один"_s}, {}},
        {"UTF-16 with CR ends and gaps",
         EncodeText(u"\r;пусто\r+79001234567;Два\r+7 900;нет\r79001234568;Три"_s, TTextEncoding::Utf16LE, true),
         {3, 5},
         {u"Два"_s, u"Три"_s},
         {u"+7900: Сообщение не отправлено. Ошибка: Некорректный номер телефона получателя\r\n"
          u"Номер телефона должен быть задан в виде \"+79001234567\"."_s,
          u"Не отправлено сообщений из файла: 1."_s}},
        {"Windows-1251, several parts",
         EncodeText(u"\n\n\n\n\n\n\n\n\n89001234567;"_s + Long, TTextEncoding::Windows1251, false),
         {10},
         {Long},
         {}},
    };
    for (const auto &Case : Cases) {
        SCOPED_TRACE(Case.Name);
        // The sandbox keeps the messages and packets of earlier cases, so counts taken here
        // isolate this case's share.
        const qsizetype MessagesBefore = Sandbox->Messages().size();
        const qsizetype PacketsBefore = Sandbox->Packets().size();
        const QString File = WriteInput(u"in.txt"_s, Case.Content);
        const QStringList Log = Run();
        EXPECT_EQ(Log, FileLog(File, QStringList{Forming, Passing, Passed} + Case.LeftOut, true));
        const QList<TSandboxPacket> Packets = Sandbox->Packets();
        ASSERT_EQ(Packets.size(), PacketsBefore + 1);
        EXPECT_EQ(Packets.back().LineNumbers, Case.Numbers);
        int Segments = 0;
        for (const QString &Text : Case.Texts)
            Segments += CountSmsParts(Text);
        // HeaderValue reads the newest header, which belongs to this case's packet.
        EXPECT_EQ(HeaderValue(u"segmentsNumber"_s), QString::number(Segments));
        EXPECT_EQ(SentTexts().mid(MessagesBefore), Case.Texts);
        EXPECT_FALSE(QFile::exists(File));
        EXPECT_TRUE(TemporaryFiles().isEmpty());
    }
}

TEST_F(FilePacketSendingTest, APacketThatFailsOtherwiseIsSentMessageByMessage)
{
    using TKind = TSandboxFault::TKind;
    const struct
    {
        const char *Name;
        TKind Kind;
        QString ResultCode;
        QString Operation;
    } Cases[] = {
        {"header: database offline", TKind::ResultCode, u"DatabaseOffline"_s, u"SendRoublePacketHeader"_s},
        {"header: connection dropped", TKind::DropConnection, {}, u"SendRoublePacketHeader"_s},
        {"header: unknown error", TKind::ResultCode, u"Error"_s, u"SendRoublePacketHeader"_s},
        {"chunk: database offline", TKind::ResultCode, u"DatabaseOffline"_s, u"SendPacketChunk"_s},
        {"chunk: HTTP 500", TKind::HttpStatus, {}, u"SendPacketChunk"_s},
    };
    for (const auto &Case : Cases) {
        SCOPED_TRACE(Case.Name);
        const qsizetype Before = Sandbox->Messages().size();
        const QString File = WriteInput(u"in.txt"_s, "+79001234567;Раз\r\n12345678;Два\r\n+79001234568;Три\r\n");
        TSandboxFault Fault;
        Fault.Kind = Case.Kind;
        Fault.ResultCode = Case.ResultCode;
        Fault.Operation = Case.Operation;
        // A kept-alive connection closed without an answer is tried once more on a new one.
        Fault.Count = Case.Kind == TKind::DropConnection ? 2 : 1;
        // Faults left from the previous case are cleared first, so only this case's fault applies.
        Sandbox->ClearFaults();
        Sandbox->InjectFault(Fault);
        const QStringList Log = Run();
        EXPECT_EQ(Log, FileLog(File,
                               {Forming, Passing, FallBack, u"Отправляется сообщение на номер +79001234567"_s,
                                u"+79001234567: Сообщение отправлено успешно."_s,
                                u"Отправляется сообщение на номер +12345678"_s,
                                u"+12345678: Сообщение не отправлено. Ошибка: "_s + BadPhone,
                                u"Отправляется сообщение на номер +79001234568"_s,
                                u"+79001234568: Сообщение отправлено успешно."_s},
                               true));
        EXPECT_EQ(SentPhones().mid(Before), (QStringList{u"79001234567"_s, u"79001234568"_s}));
        // No packet in the sandbox may be complete, including those from earlier cases.
        for (const TSandboxPacket &Packet : Sandbox->Packets())
            EXPECT_FALSE(Packet.Complete);
        EXPECT_FALSE(QFile::exists(File));
        EXPECT_TRUE(TemporaryFiles().isEmpty());
    }
}

TEST_F(FilePacketSendingTest, AFinalRefusalLeavesTheFileUntouched)
{
    const struct
    {
        const char *Name;
        std::function<void()> Refuse;
        QString Message;
    } Cases[] = {
        {"low balance", [this] { Sandbox->SetBalance(DemoUser(), Currency::FromInteger(0)); },
         u"Недостаточный баланс\r\nПополните баланс и завершите рассылку."_s},
        {"wrong password", [this] { InitializeDemo(u"wrong"_s); },
         u"Неправильный логин или пароль\r\nЕсли вы забыли свой пароль, сообщите нам, и мы вам его напомним."_s},
        {"blocked login", [this] { Sandbox->SetEnabled(DemoUser(), false); },
         u"Логин заблокирован\r\nПожалуйста, свяжитесь с нами, чтобы устранить проблему."_s},
        {"chunk refused",
         [this] {
             TSandboxFault Fault;
             Fault.ResultCode = u"InvalidPacketID"_s;
             Fault.Operation = u"SendPacketChunk"_s;
             Sandbox->InjectFault(Fault);
         },
         u"Некорректный идентификатор пакета сообщений"_s},
    };
    // The same two-line input, with a UTF-8 BOM, is written afresh for each refusal.
    const QByteArray Content = "\xEF\xBB\xBF+79001234567;Раз\r\n+79001234568;Два\r\n";
    for (const auto &Case : Cases) {
        SCOPED_TRACE(Case.Name);
        const QString File = WriteInput(u"in.txt"_s, Content);
        Case.Refuse();
        // Copying and deleting are both asked for, so an empty archive and an unchanged file show
        // that neither happened.
        const QStringList Log = Run({.CopyDir = Archive, .Delete = true});
        EXPECT_EQ(Log, FileLog(File, {Forming, Passing, u"Ошибка: "_s + Case.Message}, false));
        EXPECT_EQ(ReadBytes(File), Content);
        EXPECT_TRUE(QDir(Archive).isEmpty());
        EXPECT_TRUE(Sandbox->Messages().isEmpty());
        EXPECT_TRUE(TemporaryFiles().isEmpty());
        EXPECT_TRUE(QDir(SendJournalFolder()).isEmpty(QDir::Files | QDir::Hidden));

        // Undoes every kind of refusal, so the next case starts from a working account.
        Sandbox->ClearFaults();
        Sandbox->SetBalance(DemoUser(), TOperatorSandbox::DemoBalance());
        Sandbox->SetEnabled(DemoUser(), true);
        InitializeDemo(DemoPassword());
    }
}

TEST_F(FilePacketSendingTest, WithoutThePacketServiceMessagesGoOneByOne)
{
    // A copy of the deployment with no packet host, for the case that builds its own sender.
    TDeployment NoPacketHost = Deployment;
    NoPacketHost.PacketHost.clear();
    const struct
    {
        const char *Name;
        std::function<void()> Prepare;
        bool Sent; // the gateway carries the messages
    } Cases[] = {
        {"packets disabled for the account", [this] { Sandbox->SetPacketsEnabled(DemoUser(), false); }, true},
        {"no packet service in the deployment",
         [&] {
             // Replaces the fixture's sender. The end of the loop puts back a sender built on the
             // full deployment.
             Sender = std::make_unique<TSender>(NoPacketHost);
             InitializeDemo(DemoPassword());
         },
         true},
        {"modem selected",
         [this] {
             try {
                 Sender->Initialize(MissingModem());
             } catch (const Exception &) {
                 // The port does not exist: the route is the modem's all the same.
             }
             // A failed ASSERT here ends only the lambda, not the loop.
             ASSERT_EQ(Sender->SenderType(), TSenderType::stGSMModem);
         },
         false},
    };
    for (const auto &Case : Cases) {
        SCOPED_TRACE(Case.Name);
        // Requests are cleared so that PacketUploadRequests sees only this case.
        Sandbox->ClearRequests();
        const qsizetype Before = Sandbox->Messages().size();
        Case.Prepare();
        WriteInput(u"one.txt"_s, "+79001234567;Один\r\n");
        // The file is kept, and the next case overwrites it.
        const QStringList Log = Run({.Delete = false});
        ASSERT_GE(Log.size(), 2);
        // The line right after the file's start line is already a single send, which shows no
        // packet was formed.
        EXPECT_EQ(Log[1], u"Отправляется сообщение на номер +79001234567"_s);
        EXPECT_FALSE(Log.contains(Forming));
        EXPECT_EQ(PacketUploadRequests(), 0);
        EXPECT_TRUE(Sandbox->Packets().isEmpty());
        // Through the missing modem, nothing reaches the sandbox.
        EXPECT_EQ(SentPhones().mid(Before), Case.Sent ? QStringList{u"79001234567"_s} : QStringList{});
        EXPECT_TRUE(TemporaryFiles().isEmpty());

        // Restores packets and a gateway sender on the full deployment for the next case.
        Sandbox->SetPacketsEnabled(DemoUser(), true);
        Sender = std::make_unique<TSender>(Deployment);
        InitializeDemo(DemoPassword());
    }
}

TEST_F(FilePacketSendingTest, AFileWithoutAValidLineIsReportedLineByLine)
{
    // The service would refuse an empty packet for good and the file would stay for ever.
    const QString File = WriteInput(u"in.txt"_s, "12345678;Короткий номер\r\n;без номера\r\n+79001234567;  \r\n");
    // Forming is logged, but nothing is passed. Each line then goes one by one, and the line
    // without a phone gets no report.
    const QStringList Log = Run();
    EXPECT_EQ(Log, FileLog(File,
                           {Forming, u"Отправляется сообщение на номер +12345678"_s,
                            u"+12345678: Сообщение не отправлено. Ошибка: "_s + BadPhone,
                            u"Отправляется сообщение на номер +79001234567"_s,
                            u"+79001234567: Сообщение не отправлено. Ошибка: "_s + EmptyMessage},
                           true));
    EXPECT_EQ(PacketUploadRequests(), 0);
    EXPECT_TRUE(Sandbox->Messages().isEmpty());
    EXPECT_FALSE(QFile::exists(File));
    EXPECT_TRUE(TemporaryFiles().isEmpty());
}

TEST_F(FilePacketSendingTest, ThePacketFileGoesAlsoWhenAnExceptionPassesThrough)
{
    const QByteArray Content = "+79001234567;Раз\r\n";
    const QString File = WriteInput(u"in.txt"_s, Content);
    // The first round breaks while the packet is being passed, the second right after it was
    // passed. Both rounds leave the input file in place for the next one.
    for (const QString &Breaking : {Passing, Passed}) {
        SCOPED_TRACE(Breaking.toStdString());
        EXPECT_THROW(Run({.OnLog =
                              [&](const QString &Line) {
                                  if (Line == Breaking) {
                                      // The packet file still exists at this point, and the check
                                      // after the throw shows it was removed on the way out.
                                      EXPECT_EQ(TemporaryFiles().size(), 1);
                                      throw TLogAborted{};
                                  }
                              }}),
                     TLogAborted);
        EXPECT_TRUE(TemporaryFiles().isEmpty());
        EXPECT_EQ(ReadBytes(File), Content);
    }
}
