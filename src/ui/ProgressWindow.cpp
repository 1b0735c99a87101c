#include "ui/ProgressWindow.h"

#include "app/AboutInfo.h"
#include "core/OnExit.h"
#include "core/Platform.h"
#include "ui/UiThread.h"

#include <QApplication>
#include <QCloseEvent>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QThread>
#include <QVBoxLayout>

#include <atomic>
#include <exception>
#include <mutex>

TfrmProgress::TfrmProgress(QWidget *Parent)
    : QDialog(Parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setWindowModality(Qt::ApplicationModal);
    setWindowTitle(TAboutInfo::ProgramTitle());
    auto *Layout = new QVBoxLayout(this);
    Layout->setSizeConstraint(QLayout::SetFixedSize);
    lblProgress1 = new QLabel(this);
    lblProgress1->setAlignment(Qt::AlignCenter);
    lblProgress1->setMinimumWidth(360);
    pbProgress = new QProgressBar(this);
    pbProgress->setRange(0, 0);
    pbProgress->setTextVisible(false);
    pbProgress->hide();
    lblProgress2 = new QLabel(this);
    lblProgress2->setAlignment(Qt::AlignCenter);
    btnAbort = new QPushButton(Translate("Остановить"), this);
    btnAbort->hide();
    Layout->addWidget(lblProgress1);
    Layout->addWidget(pbProgress);
    Layout->addWidget(lblProgress2);
    Layout->addWidget(btnAbort, 0, Qt::AlignHCenter);
    connect(btnAbort, &QPushButton::clicked, this, [this] { PressStop(); });
}

void TfrmProgress::SetStopAction(std::function<void()> Stop, const QString &Caption)
{
    FStop = std::move(Stop);
    btnAbort->setText(Caption.isEmpty() ? Translate("Остановить") : Caption);
    btnAbort->setVisible(static_cast<bool>(FStop));
    FitKeepingCentre();
}

void TfrmProgress::ShowStopping()
{
    btnAbort->setEnabled(false);
}

QString TfrmProgress::Message1() const
{
    return lblProgress1->text();
}

QString TfrmProgress::Message2() const
{
    return lblProgress2->text();
}

bool TfrmProgress::BarVisible() const
{
    return !pbProgress->isHidden();
}

bool TfrmProgress::StopButtonVisible() const
{
    return !btnAbort->isHidden();
}

void TfrmProgress::Apply(const TProgressState &State)
{
    if (!State.Title.isEmpty())
        setWindowTitle(State.Title);
    if (!State.Msg1.isEmpty())
        lblProgress1->setText(State.Msg1);
    const bool Bar = State.Min < State.Max;
    pbProgress->setVisible(Bar);
    if (Bar) {
        pbProgress->setRange(State.Min, State.Max);
        pbProgress->setValue(qBound(State.Min, State.Pos, State.Max));
    }
    lblProgress2->setText(State.Msg2);
    lblProgress2->setVisible(!State.Msg2.isEmpty());
    if (isVisible()) {
        FitKeepingCentre();
        raise();
        return;
    }
    adjustSize();
    QRect Area = parentWidget() != nullptr ? parentWidget()->window()->frameGeometry() : QRect();
    if (Area.isEmpty() && screen() != nullptr)
        Area = screen()->availableGeometry();
    move(Area.center() - rect().center());
    show();
}

void TfrmProgress::HideProgress()
{
    hide();
}

void TfrmProgress::FitKeepingCentre()
{
    const QPoint Centre = geometry().center();
    adjustSize();
    if (!isVisible())
        return;
    QPoint TopLeft = Centre - rect().center();
    move(QPoint(qMax(0, TopLeft.x()), qMax(0, TopLeft.y())));
}

void TfrmProgress::PressStop()
{
    if (!FStop || !btnAbort->isEnabled())
        return;
    ShowStopping();
    FStop();
}

void TfrmProgress::reject()
{
    // Escape: a stop only where there is a stop button; the window closes when the work ends.
    PressStop();
}

void TfrmProgress::closeEvent(QCloseEvent *Event)
{
    Event->ignore();
    PressStop();
}

// The work's side of the window: reports are kept here and handed to the window on the user-interface
// thread, at most one each MinReportIntervalMs unless the window must change its shape or show itself.
class TWindowProgressHost::TReporter : public TProgressReporter
{
public:
    TReporter(TfrmProgress &Window, TWindowProgressHost &Host)
        : FWindow(Window)
        , FHost(Host)
    {
        FSinceApplied.start();
    }

    void ShowProgress(const QString &Msg1, const QString &Msg2, int Pos, int Max, int Min,
                      const QString &Title) override
    {
        std::unique_lock Lock(FMutex);
        const bool Shape = !FShown || (!Msg1.isEmpty() && Msg1 != FState.Msg1) || Max != FState.Max ||
                           Min != FState.Min || (!Title.isEmpty() && Title != FState.Title);
        if (!Msg1.isEmpty())
            FState.Msg1 = Msg1;
        if (!Title.isEmpty())
            FState.Title = Title;
        FState.Msg2 = Msg2;
        FState.Pos = Pos;
        FState.Max = Max;
        FState.Min = Min;
        ApplyNow(Lock, Shape);
    }

    void StepProgress(const QString &Msg, int Pos) override
    {
        std::unique_lock Lock(FMutex);
        const bool Shape = !FShown || Msg.isEmpty() != FState.Msg2.isEmpty();
        FState.Msg2 = Msg;
        FState.Pos = Pos;
        ApplyNow(Lock, Shape);
    }

    int Position() const override
    {
        const std::lock_guard Lock(FMutex);
        return FState.Pos;
    }

    void HideProgress() override
    {
        {
            const std::lock_guard Lock(FMutex);
            FShown = false;
            FPending = false;
        }
        RunOnUiThread([this] { FWindow.HideProgress(); });
    }

    // The work has ended: the last report is shown before the window closes.
    void Flush()
    {
        std::unique_lock Lock(FMutex);
        if (FPending)
            ApplyNow(Lock, true);
    }

private:
    void ApplyNow(std::unique_lock<std::mutex> &Lock, bool Force)
    {
        FPending = true;
        if (!Force && FSinceApplied.elapsed() < MinReportIntervalMs)
            return;
        const TProgressState State = FState;
        FPending = false;
        FShown = true;
        FSinceApplied.restart();
        Lock.unlock();
        RunOnUiThread([this, &State] {
            FWindow.Apply(State);
            ++FHost.FAppliedReports;
            FHost.FLastApplied = State;
        });
    }

    TfrmProgress &FWindow;
    TWindowProgressHost &FHost;
    mutable std::mutex FMutex;
    TProgressState FState;
    bool FShown = false;
    bool FPending = false;
    QElapsedTimer FSinceApplied;
};

namespace {

// While the window is still invisible (or hidden for a question), the program's other windows ignore the
// mouse and the keyboard as they do while the modal window is shown.
class TInputBlocker : public QObject
{
public:
    explicit TInputBlocker(QWidget &Allowed)
        : FAllowed(Allowed)
    {
        qApp->installEventFilter(this);
    }
    ~TInputBlocker() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override
    {
        switch (Event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::Wheel:
        case QEvent::Shortcut:
        case QEvent::ShortcutOverride: {
            // The questions of the work are modal boxes of their own and take their input.
            const auto *Widget = qobject_cast<QWidget *>(Watched);
            if (Widget == nullptr)
                return false;
            const QWidget *Window = Widget->window();
            return Window != &FAllowed && !Window->isModal();
        }
        default:
            return false;
        }
    }

private:
    QWidget &FAllowed;
};

} // namespace

TWindowProgressHost::TWindowProgressHost(QWidget *MainWindow)
    : FMainWindow(MainWindow)
{
}

std::optional<TProgressHost::TResult> TWindowProgressHost::Run(const TProgressWork &Work, const TAbortAction &Abort,
                                                               const QString &AbortCaption)
{
    if (QCoreApplication::instance() == nullptr || !OnUiThread())
        return std::nullopt;
    TfrmProgress Window(FMainWindow);
    // The windows behind stop reading the store the work uses, until it has ended.
    if (FWorkObserver && FDepth++ == 0)
        FWorkObserver(true);
    const TOnExit Ended([this] {
        if (FWorkObserver && --FDepth == 0)
            FWorkObserver(false);
    });
    FAppliedReports = 0;
    FLastApplied = {};
    bool Stopped = false;
    if (Abort)
        Window.SetStopAction(
            [&Stopped, &Abort] {
                Stopped = true;
                Abort();
            },
            AbortCaption);
    TReporter Reporter(Window, *this);
    std::exception_ptr Error;
    // Set last by the worker and read after its end: the end of a QThread is waited for inside Qt, where the
    // thread sanitizer cannot see it, so this is what orders the worker's writes (Error) before the reads here.
    std::atomic<bool> WorkerDone = false;
    QThread *Worker = QThread::create([&] {
        try {
            Work(&Reporter);
        } catch (...) {
            Error = std::current_exception();
        }
        try {
            Reporter.Flush();
        } catch (...) {
        }
        WorkerDone.store(true, std::memory_order_release);
    });
    QEventLoop Loop;
    QObject::connect(Worker, &QThread::finished, &Loop, &QEventLoop::quit);
    FCurrent = &Window;
    {
        const TInputBlocker Blocker(Window);
        QApplication::setOverrideCursor(Qt::BusyCursor);
        Worker->start();
        Loop.exec();
        QApplication::restoreOverrideCursor();
    }
    // The worker has said that it ends: this wait is its last few instructions.
    Worker->wait();
    delete Worker;
    WorkerDone.load(std::memory_order_acquire);
    FCurrent = nullptr;
    Window.hide();
    if (Error)
        std::rethrow_exception(Error);
    return Stopped ? TResult::Cancelled : TResult::Ok;
}
