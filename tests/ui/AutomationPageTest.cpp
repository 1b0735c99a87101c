#include "ui/AutomationPage.h"

#include "app/AutomationTicker.h"
#include "app/FolderAutomation.h"
#include "core/Folders.h"
#include "core/IniFile.h"
#include "core/ProxySettings.h"
#include "core/SettingsKeys.h"
#include "tests/app/TemporaryDataHome.h"
#include "tests/support/SandboxFixture.h"
#include "tests/ui/UiTestSupport.h"
#include "tests/ui/WindowSandboxTest.h"
#include "ui/AccountWizardDialog.h"
#include "ui/LoginPanel.h"
#include "ui/MainWindow.h"
#include "ui/MessageBoxes.h"
#include "ui/ProgressWindow.h"
#include "ui/StatusPanels.h"
#include "ui/StepMenu.h"
#include "ui/WindowInteraction.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QStringDecoder>
#include <QToolButton>

#include <gtest/gtest.h>
#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace K = SettingsKeys;

namespace {

QStringList FileLines(const QString &FileName)
{
    QFile File(FileName);
    if (!File.open(QIODevice::ReadOnly))
        return {u"<no file "_s + FileName + u'>'};
    QStringDecoder Decoder(QStringConverter::System);
    QStringList Lines = QString(Decoder.decode(File.readAll())).split(u"\r\n"_s);
    if (!Lines.isEmpty() && Lines.back().isEmpty())
        Lines.removeLast();
    return Lines;
}

// The events without their time stamps ("01.10.2013 14:05:09: ").
QStringList WithoutStamps(const QStringList &Lines)
{
    QStringList Result;
    for (const QString &Line : Lines)
        Result.append(Line.section(u": "_s, 1));
    return Result;
}

} // namespace

// The main window on the sandbox operator, logged in with the demo account, its Automation page watching a
// folder of a temporary home (the page's settings come from the settings file). The gateway takes messages
// one by one.
class AutomationPageTest : public WindowSandboxTest
{
protected:
    void SetUp() override
    {
        WindowSandboxTest::SetUp();
        Sandbox->SetPacketsEnabled(DemoUser(), false);
        StartOnceBefore();
        In = Home.Folder(u"входящие"_s);
        Moved = Home.Folder(u"отправленные"_s);
        Logs = Home.Folder(u"журналы"_s);
        WriteSettings({{K::SectionAutomatization, K::FolderToMonitor, In},
                       {K::SectionAutomatization, K::MoveToFolder, Moved},
                       {K::SectionAutomatization, K::LogFolder, Logs},
                       {K::SectionAutomatization, K::FileAction, u"1"_s}});

        Session = std::make_unique<TAppSession>(Deployment, Interaction, &Progress);
        TfrmMain::TOptions Options;
        Options.Sandbox = true;
        Options.SandboxCode = TfrmAccountWizard::SandboxCodes(Sandbox.get());
        Window = std::make_unique<TfrmMain>(*Session, Interaction, Progress, Options);
        ASSERT_TRUE(Window->Start());
        Session->State().SetCredentials(DemoUser(), DemoPassword());
        Session->State().UpdateLoginPanel();
        Window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Window.get()));
        ClickStep(TStepNavigator::AutomationPage);
        ASSERT_EQ(Window->Navigator().CurrentPage(), TStepNavigator::AutomationPage);
    }
    void TearDown() override
    {
        Window.reset();
        Session.reset();
        WindowSandboxTest::TearDown();
    }

    TAutomationPage &Page() const { return *Window->AutomationPage(); }
    void ClickStep(int Page) { QTest::mouseClick(Window->StepMenu()->Label(Window->StepOfPage(Page)), Qt::LeftButton); }
    QStringList ListLines() const
    {
        QStringList Lines;
        for (int I = 0; I < Page().LogList()->count(); ++I)
            Lines.append(Page().LogList()->item(I)->text());
        return Lines;
    }
    bool ListHas(const QString &Event) const { return WithoutStamps(ListLines()).contains(Event); }

    void WriteInput(const QString &Name, const QByteArray &Content, int MinutesAgo)
    {
        QFile File(QDir(In).filePath(Name));
        ASSERT_TRUE(File.open(QIODevice::WriteOnly));
        File.write(Content);
        ASSERT_TRUE(File.setFileTime(QDateTime::currentDateTime().addSecs(-60 * MinutesAgo),
                                     QFileDevice::FileModificationTime));
    }
    QStringList FilesIn(const QString &Folder) const { return QDir(Folder).entryList(QDir::Files, QDir::Name); }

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

    // "Старт" pressed; the first scan follows within a second.
    void StartAndWaitForTheMessage(const QString &Phone)
    {
        QTest::mouseClick(Page().StartButton(), Qt::LeftButton);
        ASSERT_TRUE(Page().Running());
        ASSERT_TRUE(WaitUntil([&] { return ListHas(u"Отправляется сообщение на номер "_s + Phone); }));
    }

    std::unique_ptr<TAppSession> Session;
    std::unique_ptr<TfrmMain> Window;
    QString In;
    QString Moved;
    QString Logs;
};

// The page shows the settings; the move-to folder follows the file action; "Старт" needs the folder.
TEST_F(AutomationPageTest, FieldsFollowTheSettingsAndTheFileAction)
{
    EXPECT_EQ(Page().FolderToMonitorEdit()->text(), In);
    EXPECT_EQ(Page().MoveToFolderEdit()->text(), Moved);
    EXPECT_EQ(Page().LogFolderEdit()->text(), Logs);
    EXPECT_EQ(Page().FileActionBox()->currentIndex(), 1);
    EXPECT_TRUE(Page().MoveToFolderEdit()->isEnabled());
    EXPECT_TRUE(Page().StartButton()->isEnabled());
    EXPECT_FALSE(Page().StopButton()->isEnabled());
    EXPECT_EQ(Window->StatusPanels()->Panel3Width(), 400);

    Page().FileActionBox()->setCurrentIndex(0);
    EXPECT_FALSE(Page().MoveToFolderEdit()->isEnabled());
    EXPECT_FALSE(Page().MoveToFolderButton()->isEnabled());
    EXPECT_EQ(Session->State().FileAction(), K::FileActionDelete);

    Page().FolderToMonitorEdit()->setText(Home.Path() + u"/нет такой папки"_s);
    EXPECT_FALSE(Page().StartButton()->isEnabled());
    Page().FolderToMonitorEdit()->setText(In);
    EXPECT_TRUE(Page().StartButton()->isEnabled());
    EXPECT_EQ(Session->State().FolderToMonitor(), In);
}

// A run sends the watched folder on a worker while the window goes on answering: a click and a timer are
// handled while the gateway takes its time; the step menu and the header's account actions wait for the end
// of the run; the status bar says what goes on.
TEST_F(AutomationPageTest, SendsTheFolderWhileTheWindowAnswers)
{
    WriteInput(u"a.txt"_s, "+79001234561;Один\r\n+79001234562;Два\r\n", 10);
    SlowMessages(500, 2);
    StartAndWaitForTheMessage(u"+79001234561"_s);
    EXPECT_EQ(Window->StatusPanels()->Panel3()->text(), u"Автоматизация запущена");
    EXPECT_FALSE(Page().StartButton()->isEnabled());
    EXPECT_TRUE(Page().StopButton()->isEnabled());
    EXPECT_FALSE(Page().FolderToMonitorEdit()->isEnabled());
    EXPECT_FALSE(Page().FileActionBox()->isEnabled());
    EXPECT_FALSE(Page().LogFolderButton()->isEnabled());
    EXPECT_FALSE(Window->LoginPanel()->isEnabled());

    // Handled on the user-interface thread while the first answer is awaited.
    ASSERT_TRUE(Page().Scanning());
    bool TimerRan = false;
    QTimer::singleShot(10, Window.get(), [&] { TimerRan = Page().Scanning(); });
    ASSERT_TRUE(WaitUntil([&] { return TimerRan; }));
    QListWidget *List = Page().LogList();
    QTest::mouseClick(List->viewport(), Qt::LeftButton, {}, List->visualItemRect(List->item(0)).center());
    EXPECT_EQ(List->currentRow(), 0);
    EXPECT_TRUE(Page().Scanning());
    EXPECT_LT(Sandbox->Messages().size(), 2);

    // The step menu is locked while it runs.
    ClickStep(TStepNavigator::ContactsPage);
    EXPECT_EQ(Window->Navigator().CurrentPage(), TStepNavigator::AutomationPage);

    ASSERT_TRUE(WaitUntil([&] { return !Page().Scanning(); }));
    EXPECT_EQ(Sandbox->Messages().size(), 2);
    EXPECT_TRUE(FilesIn(In).isEmpty());
    EXPECT_EQ(FilesIn(Moved), QStringList({u"a.txt"_s}));
    EXPECT_TRUE(ListHas(u"+79001234562: Сообщение отправлено успешно."_s));
    EXPECT_EQ(ListLines(), Session->Automation().LogLines());
    const QString LogFile = Session->Automation().AutomatizationLogFileName();
    EXPECT_TRUE(LogFile.startsWith(Logs + u"/Pelicast_"_s)) << LogFile.toStdString();
    EXPECT_EQ(FileLines(LogFile), ListLines());

    QTest::mouseClick(Page().StopButton(), Qt::LeftButton);
    EXPECT_FALSE(Page().Running());
    EXPECT_EQ(Window->StatusPanels()->Panel3()->text(), u"Автоматизация остановлена");
    EXPECT_EQ(WithoutStamps(ListLines()).back(), u"Сканер остановлен.");
    EXPECT_TRUE(Page().StartButton()->isEnabled());
    EXPECT_TRUE(Window->LoginPanel()->isEnabled());
    ClickStep(TStepNavigator::ContactsPage);
    EXPECT_EQ(Window->Navigator().CurrentPage(), TStepNavigator::ContactsPage);
}

// "Стоп" in the middle of a folder: the message in flight is sent, its processed line moved; the rest of
// that file and the file not begun stay for the next run.
TEST_F(AutomationPageTest, StopMidFolderLeavesTheRestOfTheFiles)
{
    WriteInput(u"a.txt"_s, "+79001234561;Один\r\n+79001234562;Два\r\n", 20);
    WriteInput(u"b.txt"_s, "+79001234563;Три\r\n", 10);
    SlowMessages(400, 1);
    StartAndWaitForTheMessage(u"+79001234561"_s);
    QTest::mouseClick(Page().StopButton(), Qt::LeftButton);
    EXPECT_FALSE(Page().StopButton()->isEnabled());
    EXPECT_TRUE(Page().Running()); // until the message in flight is done
    ASSERT_TRUE(WaitUntil([&] { return !Page().Running(); }));

    ASSERT_EQ(Sandbox->Messages().size(), 1);
    EXPECT_EQ(Sandbox->Messages()[0].Text, u"Один");
    EXPECT_EQ(FilesIn(In), QStringList({u"a.txt"_s, u"b.txt"_s}));
    EXPECT_EQ(FileLines(In + u"/a.txt"_s), QStringList({u"+79001234562;Два"_s}));
    EXPECT_EQ(FileLines(In + u"/b.txt"_s), QStringList({u"+79001234563;Три"_s}));
    EXPECT_EQ(FileLines(Moved + u"/a.txt"_s), QStringList({u"+79001234561;Один"_s}));
    EXPECT_EQ(WithoutStamps(ListLines()).back(), u"Сканер остановлен.");
    EXPECT_EQ(Window->StatusPanels()->Panel3()->text(), u"Автоматизация остановлена");
    EXPECT_TRUE(Page().StartButton()->isEnabled());
    EXPECT_FALSE(Page().StopButton()->isEnabled());
    EXPECT_FALSE(Page().Ticker().Timer().isActive());
}

// The list keeps the last 500 events, as the automation does.
TEST_F(AutomationPageTest, TheListKeepsTheLast500Events)
{
    for (int I = 1; I <= 510; ++I)
        Session->Automation().WriteAutomationEvent(u"событие "_s + QString::number(I), true, false);
    ASSERT_EQ(Page().LogList()->count(), 500);
    EXPECT_EQ(WithoutStamps(ListLines()).front(), u"событие 11");
    EXPECT_EQ(WithoutStamps(ListLines()).back(), u"событие 510");
    EXPECT_EQ(ListLines(), Session->Automation().LogLines());
    // The newest event is in view.
    const QScrollBar *Bar = Page().LogList()->verticalScrollBar();
    EXPECT_TRUE(WaitUntil([&] { return Bar->maximum() > 0 && Bar->value() == Bar->maximum(); }));
}

// Closing the window during a scan: it closes once the message in flight is done; every event is in the log
// file, the sender is finalised and the page's settings saved.
TEST_F(AutomationPageTest, ClosingDuringARunStopsAfterTheMessageInFlight)
{
    WriteInput(u"a.txt"_s, "+79001234561;Один\r\n+79001234562;Два\r\n", 10);
    SlowMessages(400, 1);
    StartAndWaitForTheMessage(u"+79001234561"_s);
    Window->close();
    EXPECT_TRUE(Window->isVisible()); // waits for the message in flight
    ASSERT_TRUE(WaitUntil([&] { return !Window->isVisible(); }));

    EXPECT_EQ(Sandbox->Messages().size(), 1);
    EXPECT_EQ(FileLines(In + u"/a.txt"_s), QStringList({u"+79001234562;Два"_s}));
    EXPECT_EQ(Session->Automation().Sender().SenderType(), TSenderType::stUnknown);
    const QStringList Events = WithoutStamps(FileLines(Session->Automation().AutomatizationLogFileName()));
    EXPECT_TRUE(Events.contains(u"+79001234561: Сообщение отправлено успешно."_s));
    EXPECT_EQ(Events.back(), u"Сканер остановлен.");
    EXPECT_EQ(Events, WithoutStamps(Session->Automation().LogLines()));
    EXPECT_EQ(TIniFile(GetIniFileName()).ReadString(K::SectionAutomatization, K::FolderToMonitor), In);
}

// A sent file that cannot be moved ends the run with the error box of the window; the page is unlocked.
TEST_F(AutomationPageTest, AFileThatCannotBeMovedEndsTheRunWithABox)
{
    Page().MoveToFolderEdit()->setText(Home.Path() + u"/нет такой папки"_s);
    WriteInput(u"a.txt"_s, "+79001234561;Один\r\n", 10);
    TMessageBoxes::QueueAnswer(TMsgResult::Ok);
    QTest::mouseClick(Page().StartButton(), Qt::LeftButton);
    ASSERT_TRUE(WaitUntil([&] { return !Page().Running(); }));

    ASSERT_EQ(TMessageBoxes::Shown().size(), 1u);
    EXPECT_EQ(TMessageBoxes::Shown().front().Icon, TMsgIcon::Error);
    EXPECT_TRUE(TMessageBoxes::Shown().front().Text.startsWith(u"Ошибка: Невозможно скопировать файл"_s));
    EXPECT_EQ(Window->StatusPanels()->Panel3()->text(), u"Автоматизация закончена");
    EXPECT_EQ(WithoutStamps(ListLines()).back(), u"Сканер остановлен");
    EXPECT_EQ(FilesIn(In), QStringList({u"a.txt"_s}));
    EXPECT_TRUE(Page().StartButton()->isEnabled());
    EXPECT_TRUE(Page().MoveToFolderEdit()->isEnabled());
    EXPECT_FALSE(Page().Ticker().Timer().isActive());
    EXPECT_EQ(Session->Automation().Sender().SenderType(), TSenderType::stUnknown);
}
