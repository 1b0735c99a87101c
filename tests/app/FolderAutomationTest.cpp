#include "core/SettingsKeys.h"
#include "tests/app/AppFixture.h"

#include <QDir>
#include <QFile>
#include <QStringDecoder>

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

    void WriteInput(const QString &Name, const QByteArray &Content)
    {
        QFile File(QDir(In).filePath(Name));
        ASSERT_TRUE(File.open(QIODevice::WriteOnly));
        File.write(Content);
    }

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
