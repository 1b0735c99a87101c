#include "app/AutomationTicker.h"
#include "core/SettingsKeys.h"
#include "tests/app/AppFixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QStringDecoder>
#include <QThread>
#include <QTimer>

using namespace Qt::Literals::StringLiterals;

namespace K = SettingsKeys;

namespace {

QStringList FilesIn(const QString &Folder)
{
    return QDir(Folder).entryList(QDir::Files, QDir::Name);
}

QStringList FileLines(const QString &FileName)
{
    QFile File(FileName);
    if (!File.open(QIODevice::ReadOnly))
        return {u"<no file " + FileName + u'>'};
    QStringDecoder Decoder(QStringConverter::System);
    QStringList Lines = QString(Decoder.decode(File.readAll())).split(u"\r\n"_s);
    if (!Lines.isEmpty() && Lines.back().isEmpty())
        Lines.removeLast();
    return Lines;
}

// The events of a list or file without their time stamps ("01.10.2013 14:05:09: ").
QStringList WithoutStamps(const QStringList &Lines)
{
    QStringList Result;
    for (const QString &Line : Lines)
        Result.append(Line.section(u": "_s, 1));
    return Result;
}

// Lets the thread's events run until Done holds or TimeoutMs passed; true when it holds.
bool WaitFor(const std::function<bool()> &Done, int TimeoutMs = 10000)
{
    QElapsedTimer Waited;
    Waited.start();
    while (!Done()) {
        if (Waited.elapsed() > TimeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
    return true;
}

} // namespace

class FolderAutomationTest : public AppTest
{
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        In = Home.Folder(u"входящие"_s);
        Moved = Home.Folder(u"отправленные"_s);
        Logs = Home.Folder(u"журналы"_s);
        State->SetFolderToMonitor(In);
        State->SetMoveToFolder(Moved);
        State->SetLogFolder(Logs);
        State->SetClock([this] { return Now; });
        LogInAsDemo();
        State->SetSenderAddresses({u"TESTSMS"_s}, 0);
        Automation().PageShown();
    }

    TFolderAutomation &Automation() { return State->Automation(); }

    // Minutes: the files are taken oldest first.
    void WriteInput(const QString &Name, const QByteArray &Content, int MinutesAgo = 10)
    {
        QFile File(QDir(In).filePath(Name));
        ASSERT_TRUE(File.open(QIODevice::WriteOnly));
        File.write(Content);
        ASSERT_TRUE(File.setFileTime(QDateTime::currentDateTime().addSecs(-60 * MinutesAgo),
                                     QFileDevice::FileModificationTime));
    }

    // The answer to each of the next Count messages takes DelayMs.
    void SlowMessages(int DelayMs, int Count)
    {
        TSandboxFault Slow;
        Slow.Kind = TSandboxFault::TKind::Delay;
        Slow.DelayMs = DelayMs;
        Slow.Operation = u"SendRoubleMessage"_s;
        Slow.Count = Count;
        Sandbox->InjectFault(Slow);
    }

    bool ListHas(const QString &Event) const { return WithoutStamps(State->Automation().LogLines()).contains(Event); }

    QString In;
    QString Moved;
    QString Logs;
    QDateTime Now = QDateTime(QDate(2013, 10, 1), QTime(14, 5, 9));
};

TEST_F(FolderAutomationTest, ListKeepsTheLast500Events)
{
    for (int I = 1; I <= 501; ++I)
        Automation().WriteAutomationEvent(u"событие "_s + QString::number(I), true, false);
    const QStringList &Lines = Automation().LogLines();
    ASSERT_EQ(Lines.size(), 500);
    EXPECT_EQ(Lines.front(), u"01.10.2013 14:05:09: событие 2");
    EXPECT_EQ(Lines.back(), u"01.10.2013 14:05:09: событие 501");
}

// A run from start to stop: the page locked while it runs, the log file named by the start time and
// written event by event, the messages of the watched folder sent and the files deleted.
TEST_F(FolderAutomationTest, RunSendsTheFolderAndLogsEveryEvent)
{
    WriteInput(u"a.txt"_s, "+79001234567;Привет\r\n");
    Automation().Start();
    EXPECT_TRUE(Automation().TimerEnabled());
    EXPECT_FALSE(Automation().SwitchTabsEnabled());
    EXPECT_FALSE(Automation().StartEnabled());
    EXPECT_TRUE(Automation().StopEnabled());
    EXPECT_FALSE(Automation().InputsEnabled());
    EXPECT_EQ(Automation().StatusText(), u"Автоматизация запущена");
    const QString LogFile = Logs + u"/Pelicast_2013-10-01_14-05-09.log"_s;
    EXPECT_EQ(Automation().AutomatizationLogFileName(), LogFile);
    EXPECT_EQ(WithoutStamps(FileLines(LogFile)),
              QStringList({u"Подключение к интернет-шлюзу..."_s, u"Подключение к интернет-шлюзу прошло успешно."_s,
                           u"Сканер запущен."_s}));

    Automation().Tick();
    EXPECT_TRUE(Automation().TimerEnabled());
    EXPECT_TRUE(Automation().StopEnabled());
    ASSERT_EQ(Sandbox->Messages().size(), 1);
    EXPECT_EQ(Sandbox->Messages()[0].Text, u"Привет");
    EXPECT_TRUE(FilesIn(In).isEmpty());
    EXPECT_TRUE(FilesIn(Moved).isEmpty());
    EXPECT_EQ(FileLines(LogFile).size(), Automation().LogLines().size());

    Sandbox->SetBalance(DemoUser(), Currency::FromInteger(42));
    Automation().Stop();
    EXPECT_FALSE(Automation().TimerEnabled());
    EXPECT_TRUE(Automation().SwitchTabsEnabled());
    EXPECT_TRUE(Automation().StartEnabled());
    EXPECT_FALSE(Automation().StopEnabled());
    EXPECT_FALSE(Automation().MoveToFolderEnabled());
    EXPECT_EQ(Automation().StatusText(), u"Автоматизация остановлена");
    EXPECT_EQ(WithoutStamps(FileLines(LogFile)).back(), u"Сканер остановлен.");
    EXPECT_EQ(State->RoubleBalance(), Currency::FromInteger(42));
    EXPECT_EQ(State->BalanceDisplay().Value, u"42,00");
}

// "Удалить файл" deletes even with a move-to folder filled in; "Переместить" copies first.
TEST_F(FolderAutomationTest, FileActionDeleteOrMove)
{
    const struct
    {
        const char *Name;
        int FileAction;
        QStringList MovedFiles;
    } Cases[] = {
        {"delete", K::FileActionDelete, {}},
        {"move", K::FileActionMove, {u"b.txt"_s}},
    };
    for (const auto &Case : Cases) {
        SCOPED_TRACE(Case.Name);
        Automation().FileActionChanged(Case.FileAction);
        EXPECT_EQ(Automation().MoveToFolderEnabled(), Case.FileAction == K::FileActionMove);
        WriteInput(u"b.txt"_s, "+79001234567;Текст\r\n");
        Automation().Start();
        Automation().Tick();
        Automation().Stop();
        EXPECT_TRUE(FilesIn(In).isEmpty());
        EXPECT_EQ(FilesIn(Moved), Case.MovedFiles);
    }
    EXPECT_EQ(Sandbox->Messages().size(), 2);
}

// A file that cannot be moved ends the run: the error is shown, the balance read again, the page unlocked.
TEST_F(FolderAutomationTest, FileActionErrorEndsTheRun)
{
    State->SetMoveToFolder(Home.Path() + u"/нет такой папки"_s);
    Automation().FileActionChanged(K::FileActionMove);
    WriteInput(u"c.txt"_s, "+79001234567;Текст\r\n");
    State->SetRoubleBalance(Currency::NotAvailable());
    Automation().Start();
    Automation().Tick();

    EXPECT_FALSE(Automation().TimerEnabled());
    EXPECT_TRUE(Automation().SwitchTabsEnabled());
    EXPECT_TRUE(Automation().StartEnabled());
    EXPECT_FALSE(Automation().StopEnabled());
    EXPECT_TRUE(Automation().MoveToFolderEnabled());
    EXPECT_EQ(Automation().StatusText(), u"Автоматизация закончена");
    EXPECT_EQ(WithoutStamps(Automation().LogLines()).back(), u"Сканер остановлен");
    ASSERT_EQ(Interaction.Boxes.size(), 1);
    EXPECT_EQ(Interaction.Boxes[0].Icon, TMsgIcon::Error);
    EXPECT_TRUE(Interaction.Boxes[0].Text.startsWith(u"Ошибка: Невозможно скопировать файл"_s));
    EXPECT_EQ(State->RoubleBalance(), Sandbox->Account(DemoUser())->Balance);
    EXPECT_EQ(FilesIn(In), QStringList({u"c.txt"_s})); // the file stays for the next run
}

// The balance at start: exactly zero does not start, a negative one does.
TEST_F(FolderAutomationTest, ZeroBalanceDoesNotStart)
{
    Sandbox->SetBalance(DemoUser(), Currency());
    Automation().Start();
    EXPECT_FALSE(Automation().TimerEnabled());
    EXPECT_TRUE(Automation().SwitchTabsEnabled());
    EXPECT_TRUE(Automation().StartEnabled());
    EXPECT_EQ(Automation().StatusText(), u"Автоматизация закончена");
    EXPECT_EQ(WithoutStamps(Automation().LogLines()).back(),
              u"Ошибка: Нулевой баланс\r\nПополните баланс и выполните рассылку.");

    Sandbox->SetBalance(DemoUser(), Currency::FromInteger(-5));
    Automation().Start();
    EXPECT_TRUE(Automation().TimerEnabled());
    EXPECT_EQ(Automation().StatusText(), u"Автоматизация запущена");
}

// Without a log folder the events go to the list only.
TEST_F(FolderAutomationTest, MissingLogFolderKeepsTheListOnly)
{
    State->SetLogFolder(Home.Path() + u"/нет журналов"_s);
    Automation().Start();
    EXPECT_TRUE(Automation().AutomatizationLogFileName().isEmpty());
    EXPECT_EQ(Automation().LogLines().size(), 3);
    EXPECT_FALSE(QDir(Home.Path() + u"/нет журналов"_s).exists());
    EXPECT_TRUE(FilesIn(Logs).isEmpty());
}

// A log file that can no longer be written loses its lines, not the run.
TEST_F(FolderAutomationTest, LogFileErrorsAreIgnored)
{
    Automation().Start();
    ASSERT_TRUE(QDir(Logs).removeRecursively());
    Automation().Stop();
    EXPECT_EQ(WithoutStamps(Automation().LogLines()).back(), u"Сканер остановлен.");
    EXPECT_FALSE(QDir(Logs).exists());
    EXPECT_TRUE(Automation().SwitchTabsEnabled());
}

// Two starts in the same second write to one log file; the second appends.
TEST_F(FolderAutomationTest, StartsInOneSecondShareTheLogFile)
{
    Automation().Start();
    Automation().Stop();
    Automation().Start();
    EXPECT_EQ(FilesIn(Logs), QStringList({u"Pelicast_2013-10-01_14-05-09.log"_s}));
    EXPECT_EQ(WithoutStamps(FileLines(Logs + u"/Pelicast_2013-10-01_14-05-09.log"_s)),
              QStringList({u"Подключение к интернет-шлюзу..."_s, u"Подключение к интернет-шлюзу прошло успешно."_s,
                           u"Сканер запущен."_s, u"Сканер остановлен."_s, u"Подключение к интернет-шлюзу..."_s,
                           u"Подключение к интернет-шлюзу прошло успешно."_s, u"Сканер запущен."_s}));
}

// Nothing starts without the watched folder or without a login.
TEST_F(FolderAutomationTest, StartNeedsTheFolderAndALogin)
{
    State->SetFolderToMonitor(Home.Path() + u"/нет папки"_s);
    Automation().FolderToMonitorChanged();
    EXPECT_FALSE(Automation().StartEnabled());
    Automation().Start();
    EXPECT_TRUE(Automation().LogLines().isEmpty());

    State->SetFolderToMonitor(In);
    Automation().FolderToMonitorChanged();
    EXPECT_TRUE(Automation().StartEnabled());
    State->SetCredentials(QString(), QString());
    AnswerWizardWith({WizardResult::Cancel, {}, {}, {}, {}});
    Automation().Start();
    EXPECT_EQ(WizardStarts.size(), 1);
    EXPECT_FALSE(Automation().TimerEnabled());
    EXPECT_TRUE(Automation().SwitchTabsEnabled());
    EXPECT_TRUE(Automation().LogLines().isEmpty());
}

// The ticker sends on a worker: while the gateway takes its time over a message, the thread of the caller
// goes on handling its events (and may use the gateway itself), and a tick that comes meanwhile starts no
// second scan.
TEST_F(FolderAutomationTest, TickerSendsOnAWorkerWhileTheCallerAnswers)
{
    Sandbox->SetPacketsEnabled(DemoUser(), false);
    WriteInput(u"a.txt"_s, "+79001234567;Первое\r\n+79001234568;Второе\r\n");
    SlowMessages(400, 2);
    TAutomationTicker Ticker(Automation());
    int Changes = 0;
    Ticker.SetChangedHandler([&] { ++Changes; });
    Ticker.Start();
    ASSERT_TRUE(Ticker.Running());
    EXPECT_TRUE(Ticker.Timer().isActive());
    EXPECT_EQ(Ticker.Timer().interval(), 1000);

    Ticker.Tick();
    ASSERT_TRUE(Ticker.Scanning());
    EXPECT_FALSE(Ticker.Timer().isActive());
    EXPECT_TRUE(Automation().StopEnabled()); // "Стоп" can end the scan
    EXPECT_EQ(Automation().Sender().SenderType(), TSenderType::stSMSGateway);
    // Meanwhile the window asks the gateway through its own connection, which the scan does not share.
    bool AnsweredDuringTheScan = false;
    Currency WindowBalance;
    QTimer::singleShot(50, [&] {
        Sender->Initialize(State->GetGatewayProperties());
        WindowBalance = Sender->GetRoubleBalance();
        AnsweredDuringTheScan = Ticker.Scanning() && Sandbox->Messages().size() < 2;
        Ticker.Tick(); // ignored: a scan runs
    });
    ASSERT_TRUE(WaitFor([&] { return !Ticker.Scanning(); }, 10000));
    EXPECT_TRUE(AnsweredDuringTheScan);
    EXPECT_EQ(WindowBalance, TOperatorSandbox::DemoBalance());
    EXPECT_EQ(Sandbox->Messages().size(), 2);
    EXPECT_TRUE(FilesIn(In).isEmpty());
    EXPECT_EQ(WithoutStamps(Automation().LogLines())
                  .count(u"Выполняется рассылка сообщений по файлу \"" + In + u"/a.txt\"."_s),
              1);
    // The events reached the list in their order, and the log file line by line.
    const QStringList Events = WithoutStamps(Automation().LogLines());
    EXPECT_LT(Events.indexOf(u"+79001234567: Сообщение отправлено успешно."_s),
              Events.indexOf(u"+79001234568: Сообщение отправлено успешно."_s));
    EXPECT_EQ(WithoutStamps(FileLines(Automation().AutomatizationLogFileName())), Events);
    EXPECT_TRUE(Ticker.Timer().isActive()); // the next tick in a second
    EXPECT_TRUE(Automation().TimerEnabled());
    EXPECT_GE(Changes, 3);

    Ticker.Stop();
    EXPECT_FALSE(Ticker.Running());
    EXPECT_FALSE(Ticker.Timer().isActive());
}

// "Стоп" during a scan: the message in flight is sent, then the scan ends; the rest of the file and the
// files not begun stay, and the stop is completed (logged, balance read, sender finalised, page unlocked).
TEST_F(FolderAutomationTest, StopDuringAScanEndsAfterTheMessageInFlight)
{
    Sandbox->SetPacketsEnabled(DemoUser(), false);
    WriteInput(u"a.txt"_s, "+79001234561;Один\r\n+79001234562;Два\r\n+79001234563;Три\r\n", 20);
    WriteInput(u"b.txt"_s, "+79001234564;Четыре\r\n", 10);
    SlowMessages(300, 1);
    TAutomationTicker Ticker(Automation());
    Ticker.Start();
    Ticker.Tick();
    ASSERT_TRUE(WaitFor([&] { return ListHas(u"Отправляется сообщение на номер +79001234561"_s); }, 5000));
    Ticker.Stop();
    EXPECT_TRUE(Ticker.Running()); // until the message in flight is done
    EXPECT_FALSE(Automation().StopEnabled());
    ASSERT_TRUE(WaitFor([&] { return !Ticker.Running(); }, 10000));

    ASSERT_EQ(Sandbox->Messages().size(), 1);
    EXPECT_EQ(Sandbox->Messages()[0].Text, u"Один");
    EXPECT_EQ(FilesIn(In), QStringList({u"a.txt"_s, u"b.txt"_s}));
    EXPECT_EQ(FileLines(In + u"/a.txt"_s), QStringList({u"+79001234562;Два"_s, u"+79001234563;Три"_s}));
    EXPECT_EQ(FileLines(In + u"/b.txt"_s), QStringList({u"+79001234564;Четыре"_s}));
    EXPECT_EQ(WithoutStamps(Automation().LogLines()).back(), u"Сканер остановлен.");
    EXPECT_EQ(Automation().StatusText(), u"Автоматизация остановлена");
    EXPECT_EQ(Automation().Sender().SenderType(), TSenderType::stUnknown);
    EXPECT_TRUE(Automation().SwitchTabsEnabled());
    EXPECT_TRUE(Automation().StartEnabled());
    EXPECT_FALSE(Automation().StopEnabled());
    EXPECT_FALSE(Ticker.Timer().isActive());
    EXPECT_EQ(WithoutStamps(FileLines(Automation().AutomatizationLogFileName())),
              WithoutStamps(Automation().LogLines()));
}

// A ticker that goes while a scan runs (a window destroyed in the middle): it stops after the message in
// flight, every event reaches the list and the log file, and the sender is finalised.
TEST_F(FolderAutomationTest, TickerGoingDuringAScanLosesNoEvent)
{
    Sandbox->SetPacketsEnabled(DemoUser(), false);
    WriteInput(u"a.txt"_s, "+79001234561;Один\r\n+79001234562;Два\r\n");
    SlowMessages(300, 1);
    {
        TAutomationTicker Ticker(Automation());
        Ticker.Start();
        Ticker.Tick();
        ASSERT_TRUE(WaitFor([&] { return ListHas(u"Отправляется сообщение на номер +79001234561"_s); }, 5000));
    }
    EXPECT_EQ(Sandbox->Messages().size(), 1);
    EXPECT_FALSE(Automation().Running());
    EXPECT_FALSE(Automation().Scanning());
    EXPECT_EQ(Automation().Sender().SenderType(), TSenderType::stUnknown);
    const QStringList Events = WithoutStamps(Automation().LogLines());
    EXPECT_TRUE(Events.contains(u"+79001234561: Сообщение отправлено успешно."_s));
    EXPECT_EQ(Events.back(), u"Сканер остановлен.");
    EXPECT_EQ(WithoutStamps(FileLines(Automation().AutomatizationLogFileName())), Events);
    EXPECT_EQ(FileLines(In + u"/a.txt"_s), QStringList({u"+79001234562;Два"_s}));
}
