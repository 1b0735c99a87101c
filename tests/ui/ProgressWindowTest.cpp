/*
 * Tests of the progress host: each runs a work function through TWindowProgressHost::Run while the
 * host's window is driven by the event loop. The work reads the window's state through OnWindow,
 * and tests that press keys or buttons do so through WhenModal, registered before Run so that it
 * acts once the progress window is up as a modal widget. Together they check when the window
 * appears, its shape, stopping with and without a stop action, how often reports are applied, and
 * message boxes asked from inside the work.
 */
#include "ui/ProgressWindow.h"

#include "tests/ui/UiTestSupport.h"
#include "ui/MessageBoxes.h"
#include "ui/UiThread.h"
#include "ui/WindowInteraction.h"

#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QThread>

#include <atomic>
#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

// Each test gets a shown main window that parents the host, with the message-box state reset
// before and after.
class ProgressWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TMessageBoxes::Reset();
        MainWindow.resize(800, 600);
        MainWindow.show();
    }
    void TearDown() override { TMessageBoxes::Reset(); }

    // Reads the window as the user-interface thread sees it, from the work.
    template <typename TValue>
    TValue OnWindow(const std::function<TValue(TfrmProgress &)> &Read)
    {
        // TValue must be default-constructible and copy-assignable; Host.CurrentWindow() is
        // dereferenced, so call this only while the host holds a window, that is from inside a
        // running work.
        TValue Value{};
        RunOnUiThread([&] { Value = Read(*Host.CurrentWindow()); });
        return Value;
    }

    QWidget MainWindow;
    TWindowProgressHost Host{&MainWindow};
};

TEST_F(ProgressWindowTest, AWorkThatNeverReportsShowsNothing)
{
    bool SeenVisible = true;
    const auto Result = Host.Run(
        [&](TProgressReporter *) {
            // The work reports nothing, so even after 50 ms the window must stay hidden and no
            // report is counted; after Run the host holds no window.
            QThread::msleep(50);
            SeenVisible = OnWindow<bool>([](TfrmProgress &Window) { return Window.isVisible(); });
        },
        {});
    EXPECT_EQ(Result, TProgressHost::TResult::Ok);
    EXPECT_FALSE(SeenVisible);
    EXPECT_EQ(Host.AppliedReports(), 0);
    EXPECT_EQ(Host.CurrentWindow(), nullptr);
}

TEST_F(ProgressWindowTest, ReportsShowTheWindowAndShapeIt)
{
    int OneLine = 0, TwoLines = 0, WithBar = 0, BarHeight = 0;
    bool Visible = false, NoBarAtFirst = false, CloseButton = true;
    QString Shown;
    Host.Run(
        [&](TProgressReporter *Progress) {
            // A zero last argument leaves the progress bar hidden; the window starts without a
            // close button.
            Progress->ShowProgress(u"Ожидание"_s, u"Пелиcаст"_s, 0);
            Visible = OnWindow<bool>([](TfrmProgress &Window) { return Window.isVisible(); });
            NoBarAtFirst = !OnWindow<bool>([](TfrmProgress &Window) { return Window.BarVisible(); });
            CloseButton = OnWindow<bool>(
                [](TfrmProgress &Window) { return Window.windowFlags().testFlag(Qt::WindowCloseButtonHint); });
            OneLine = OnWindow<int>([](TfrmProgress &Window) { return Window.height(); });
            // A message broken by \r\n must grow the window by at least one line of the
            // application font.
            Progress->ShowProgress(u"Первая строка\r\nвторая строка"_s, QString(), 0);
            TwoLines = OnWindow<int>([](TfrmProgress &Window) { return Window.height(); });
            // The same message with 100 as last argument shows the bar, which must add at least
            // its own height.
            Progress->ShowProgress(u"Первая строка\r\nвторая строка"_s, QString(), 100);
            WithBar = OnWindow<int>([](TfrmProgress &Window) { return Window.height(); });
            BarHeight =
                OnWindow<int>([](TfrmProgress &Window) { return Window.findChild<QProgressBar *>()->height(); });
            Shown = OnWindow<QString>([](TfrmProgress &Window) { return Window.Message1(); });
        },
        {});
    EXPECT_TRUE(Visible);
    EXPECT_TRUE(NoBarAtFirst);
    EXPECT_FALSE(CloseButton);
    // The checks use at-least comparisons so that layout spacing may add more than a line or a
    // bar.
    EXPECT_GE(TwoLines - OneLine, QFontMetrics(QApplication::font()).height());
    EXPECT_GE(WithBar - TwoLines, BarHeight);
    EXPECT_EQ(Shown, u"Первая строка\r\nвторая строка"_s);
}

// The stop button and Escape end the run as Cancelled, but only once the work has seen its flag and
// ended: nothing the work uses is released under it.
TEST_F(ProgressWindowTest, StopWaitsForTheWorkToEnd)
{
    // Both ways of stopping run in one test; SCOPED_TRACE tells which one failed.
    for (const bool ByEscape : {false, true}) {
        SCOPED_TRACE(ByEscape ? "Escape" : "button");
        std::atomic<bool> Stop = false;
        std::atomic<bool> Ended = false;
        QString Caption;
        // The action is queued before Run and fires only once the progress window is modal.
        WhenModal<TfrmProgress>([&](TfrmProgress &Window) {
            Caption = Window.StopButton()->text();
            if (ByEscape)
                QTest::keyClick(&Window, Qt::Key_Escape);
            else
                QTest::mouseClick(Window.StopButton(), Qt::LeftButton);
        });
        const auto Result = Host.Run(
            [&](TProgressReporter *Progress) {
                Progress->ShowProgress(u"Рассылка"_s, QString(), 0);
                while (!Stop)
                    QThread::msleep(5);
                // This delay after the flag is what makes a Run that returned before the work
                // ended show up as Ended false.
                QThread::msleep(100); // the work takes its time to stop
                Ended = true;
            },
            [&] { Stop = true; }, ByEscape ? u"Отменить"_s : QString());
        EXPECT_EQ(Result, TProgressHost::TResult::Cancelled);
        EXPECT_TRUE(Ended);
        EXPECT_EQ(Caption, ByEscape ? u"Отменить"_s : u"Остановить"_s);
    }
}

// With an empty stop action there is no stop button, and Escape and close() leave the window
// visible; only Release lets the work end, and the result is Ok.
TEST_F(ProgressWindowTest, WithoutAStopActionNeitherEscapeNorClosingStopsIt)
{
    std::atomic<bool> Release = false;
    bool StopButton = true;
    bool StillVisible = false;
    WhenModal<TfrmProgress>([&](TfrmProgress &Window) {
        StopButton = Window.StopButtonVisible();
        QTest::keyClick(&Window, Qt::Key_Escape);
        Window.close();
        StillVisible = Window.isVisible();
        Release = true;
    });
    const auto Result = Host.Run(
        [&](TProgressReporter *Progress) {
            Progress->ShowProgress(u"Обновление"_s, QString(), 0);
            while (!Release)
                QThread::msleep(5);
        },
        {});
    EXPECT_EQ(Result, TProgressHost::TResult::Ok);
    EXPECT_FALSE(StopButton);
    EXPECT_TRUE(StillVisible);
}

// A million-row run reports every row; the window applies a few of them, and always the last.
TEST_F(ProgressWindowTest, ReportsAreThrottledButTheLastIsApplied)
{
    // Every row is reported, yet fewer than one report in ten may be applied, and the last applied
    // one must carry the final text and position.
    constexpr int Rows = 20000;
    QString LastShown;
    Host.Run(
        [&](TProgressReporter *Progress) {
            Progress->ShowProgress(u"Рассылка"_s, QString(), 0, Rows, 0, QString());
            for (int Row = 1; Row <= Rows; ++Row)
                Progress->StepProgress(u"Осталось: %1"_s.arg(Rows - Row), Row);
        },
        {});
    EXPECT_LT(Host.AppliedReports(), Rows / 10);
    EXPECT_EQ(Host.LastApplied().Msg2, u"Осталось: 0"_s);
    EXPECT_EQ(Host.LastApplied().Pos, Rows);
}

// A question of the work while its window is hidden is a real box on the user-interface thread; the
// work goes on with the answer, and the next report shows the window again.
TEST_F(ProgressWindowTest, AWorkersQuestionIsAskedOnTheUserInterfaceThread)
{
    TWindowInteraction Interaction;
    // Parenting the interaction to the main window keeps its boxes off the hidden progress window.
    Interaction.SetParentWindow(&MainWindow);
    QThread *AskedOn = nullptr;
    bool HiddenWhileAsked = false;
    WhenModal<QMessageBox>([&](QMessageBox &Box) {
        AskedOn = QThread::currentThread();
        // The host must still hold its window while the box is up, only hidden.
        HiddenWhileAsked = Host.CurrentWindow() != nullptr && !Host.CurrentWindow()->isVisible();
        QTest::mouseClick(Box.button(QMessageBox::Yes), Qt::LeftButton);
    });
    TMsgResult Answer = TMsgResult::Cancel;
    bool VisibleAgain = false;
    Host.Run(
        [&](TProgressReporter *Progress) {
            Progress->ShowProgress(u"Рассылка"_s, QString(), 0);
            // The work hides its window itself before asking; the next ShowProgress must bring it
            // back.
            Progress->HideProgress();
            Answer = Interaction.ShowMessageBox(u"Вы используете прокси-сервер?"_s, u"Ошибка"_s, TMsgButtons::YesNo,
                                                TMsgIcon::Error);
            Progress->ShowProgress(u"Рассылка"_s, QString(), 0);
            VisibleAgain = OnWindow<bool>([](TfrmProgress &Window) { return Window.isVisible(); });
        },
        {});
    EXPECT_EQ(Answer, TMsgResult::Yes);
    EXPECT_EQ(AskedOn, qApp->thread());
    EXPECT_TRUE(HiddenWhileAsked);
    EXPECT_TRUE(VisibleAgain);
}
