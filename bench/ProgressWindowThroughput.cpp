// A one-by-one mailing of a group through the progress window, beside the same mailing through the
// headless host that only keeps the reports. Every row reports its step, so the run shows what the window's
// report path costs: the reporter's lock and clock on each row, the hand-over to the user-interface thread
// at most every 40 ms, and the painting of the window on the offscreen platform meanwhile. Each run gets a
// sandbox of its own (the sandbox keeps every message it receives), and the rounds alternate which host
// goes first; the figure to quote is the median ratio. Beside the wall-clock times the processor time of
// each run is printed, and that of the user-interface thread while the window runs: what the window itself
// costs, independent of the noise of a shared machine.
//
// Each sent row is committed on its own with a full sync, so on a disk the run waits for the disk about
// as long as for the sandbox, and the window's share disappears in that wait. The database therefore lives
// on the memory file system /dev/shm when there is one; "disk" as the third argument keeps it in the
// temporary folder instead.

#include "BenchMailing.h"
#include "BenchSupport.h"
#include "ContactFill.h"
#include "OffscreenWindows.h"
#include "ShellBaseline.h"
#include "compose/MessageComposer.h"
#include "core/Startup.h"
#include "runs/MailingRun.h"
#include "runs/WorkerProgressHost.h"
#include "sandbox/OperatorSandbox.h"
#include "store/BlackListSet.h"
#include "store/ContactGroups.h"
#include "ui/Application.h"
#include "ui/ProgressWindow.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <vector>

using namespace Qt::Literals::StringLiterals;

namespace {

// The processor time of the whole process or of the calling thread, in ms.
double CpuMilliseconds(clockid_t Clock)
{
    timespec Time{};
    clock_gettime(Clock, &Time);
    return Time.tv_sec * 1000.0 + Time.tv_nsec / 1e6;
}

struct TRunTimes
{
    double Work = 0;        // the run in its host
    double WorkCpu = 0;     // processor time of the process meanwhile (sandbox included)
    double CallerCpu = 0;   // processor time of the user-interface thread meanwhile
    double Button = 0;      // all that "Разослать" does
    qsizetype Messages = 0; // what the sandbox received
};

// Passes the works on to another host and adds up the time they take there: the run proper, from the
// worker's start to its end, without the checks, the confirmation and the reset before it.
class TTimedHost : public TProgressHost
{
public:
    explicit TTimedHost(TProgressHost &Inner)
        : FInner(Inner)
    {
    }

    std::optional<TResult> Run(const TProgressWork &Work, const TAbortAction &Abort,
                               const QString &AbortCaption = QString()) override
    {
        const double ProcessStart = CpuMilliseconds(CLOCK_PROCESS_CPUTIME_ID);
        const double CallerStart = CpuMilliseconds(CLOCK_THREAD_CPUTIME_ID);
        std::optional<TResult> Result;
        FTimes.Work += Milliseconds([&] { Result = FInner.Run(Work, Abort, AbortCaption); });
        FTimes.WorkCpu += CpuMilliseconds(CLOCK_PROCESS_CPUTIME_ID) - ProcessStart;
        FTimes.CallerCpu += CpuMilliseconds(CLOCK_THREAD_CPUTIME_ID) - CallerStart;
        return Result;
    }

    const TRunTimes &Times() const { return FTimes; }

private:
    TProgressHost &FInner;
    TRunTimes FTimes;
};

// One mailing of the current group as "Разослать" starts it, through Host, against a sandbox of its own.
TRunTimes MailGroup(TContactGroups &Groups, TMessageComposer &Composer, TProgressHost &Host, const QString &Folder)
{
    TOperatorSandbox Sandbox;
    if (!StartBenchSandbox(Sandbox, false))
        std::exit(1);
    const TDeployment Deployment = SandboxDeployment(Sandbox, false);
    TSender Sender(Deployment);
    TQuietInteraction Interaction;
    TBenchAccount Login;
    TTimedHost Timed(Host);
    TRunContext Context{Groups, Composer, Sender, Interaction, Login, &Timed, 1000, Folder};
    TMailingRun Mailing(Context);
    const double Button = Milliseconds([&] { Mailing.StartMailing(); });
    TRunTimes Times = Timed.Times();
    Times.Button = Button;
    Times.Messages = Sandbox.Messages().size();
    return Times;
}

TRunTimes MailInWindow(TContactGroups &Groups, TMessageComposer &Composer, QWidget &MainWindow, const QString &Folder,
                       int &AppliedReports)
{
    TWindowProgressHost Host(&MainWindow);
    const TRunTimes Times = MailGroup(Groups, Composer, Host, Folder);
    AppliedReports = Host.AppliedReports();
    return Times;
}

TRunTimes MailHeadless(TContactGroups &Groups, TMessageComposer &Composer, const QString &Folder, qsizetype &Reports)
{
    // A host of its own each run: it keeps every report.
    TWorkerProgressHost Host;
    const TRunTimes Times = MailGroup(Groups, Composer, Host, Folder);
    Reports = Host.Reports().size();
    return Times;
}

} // namespace

int main(int argc, char **argv)
{
    UseOffscreenWindows();
    TApplication Application(argc, argv);
    const int Rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const int ContactCount = argc > 2 ? std::max(1, std::atoi(argv[2])) : 100'000;
    const bool OnDisk = argc > 3 && qstrcmp(argv[3], "disk") == 0;

    // The settings and data folders of the run are its own.
    QTemporaryDir Folder;
    if (!Folder.isValid())
        return 1;
    qputenv("XDG_DATA_HOME", QFile::encodeName(Folder.filePath(u"home"_s)));
    InitializeHelpers();

    const QString MemoryFolder = u"/dev/shm"_s;
    const bool InMemory = !OnDisk && QFileInfo(MemoryFolder).isDir() && QFileInfo(MemoryFolder).isWritable();
    QTemporaryDir DatabaseFolder(InMemory ? MemoryFolder + u"/pelicast-bench-XXXXXX"_s
                                          : QDir::tempPath() + u"/pelicast-bench-XXXXXX"_s);
    if (!DatabaseFolder.isValid())
        return 1;
    const QString FileName = DatabaseFolder.filePath(u"Pelicast.db"_s);
    TBenchGroup Group(FileName, ContactCount);
    TContactGroups &Groups = Group.Groups;
    TMessageComposer &Composer = Group.Composer;
    // The price is known, as after the preview page, so that the confirmation does not count the parts.
    TBlackListSet BlackList;
    Composer.SetSMSPartsCount(Composer.GetSMSPartsCount(BlackList));
    Composer.SetSMSPartPrice(Currency::FromUnits(100));

    // The window the progress windows centre on, shown as the main window is.
    QWidget MainWindow;
    MainWindow.resize(980, 680);
    MainWindow.show();
    while (MainWindow.windowHandle() == nullptr || !MainWindow.windowHandle()->isExposed())
        QCoreApplication::processEvents();

    std::printf("one-by-one mailing of %d contacts, %d rounds, database in %s\n", ContactCount, Rounds,
                qUtf8Printable(DatabaseFolder.path()));
    std::vector<double> Window, Headless, WindowCpu, HeadlessCpu, UiThreadCpu, WindowButton, HeadlessButton, Ratios,
        CpuRatios;
    for (int Round = 0; Round < Rounds; ++Round) {
        TRunTimes InWindow, Alone;
        int Applied = 0;
        qsizetype Reports = 0;
        // Each round swaps which of the two goes first.
        if (Round % 2 == 0) {
            InWindow = MailInWindow(Groups, Composer, MainWindow, Folder.path(), Applied);
            Alone = MailHeadless(Groups, Composer, Folder.path(), Reports);
        } else {
            Alone = MailHeadless(Groups, Composer, Folder.path(), Reports);
            InWindow = MailInWindow(Groups, Composer, MainWindow, Folder.path(), Applied);
        }
        if (InWindow.Messages != ContactCount || Alone.Messages != ContactCount) {
            std::fprintf(stderr, "round %d: the sandbox received %lld (window) and %lld (headless) of %d messages\n",
                         Round + 1, static_cast<long long>(InWindow.Messages), static_cast<long long>(Alone.Messages),
                         ContactCount);
            return 1;
        }
        Window.push_back(InWindow.Work);
        Headless.push_back(Alone.Work);
        WindowCpu.push_back(InWindow.WorkCpu);
        HeadlessCpu.push_back(Alone.WorkCpu);
        UiThreadCpu.push_back(InWindow.CallerCpu);
        WindowButton.push_back(InWindow.Button);
        HeadlessButton.push_back(Alone.Button);
        Ratios.push_back(InWindow.Work / Alone.Work);
        CpuRatios.push_back(InWindow.WorkCpu / Alone.WorkCpu);
        std::printf("round %d: window %.0f ms (%.0f msg/s, cpu %.0f ms, window thread %.0f ms, %d reports applied), "
                    "headless %.0f ms (%.0f msg/s, cpu %.0f ms, %lld reports), ratio %.3f\n",
                    Round + 1, InWindow.Work, ContactCount * 1000.0 / InWindow.Work, InWindow.WorkCpu,
                    InWindow.CallerCpu, Applied, Alone.Work, ContactCount * 1000.0 / Alone.Work, Alone.WorkCpu,
                    static_cast<long long>(Reports), Ratios.back());
    }
    std::printf("median run: window %.0f ms, headless %.0f ms, ratio window/headless %.3f (min %.3f, max %.3f; goal "
                "<= 1.1: %s)\n",
                Median(Window), Median(Headless), Median(Ratios), *std::min_element(Ratios.begin(), Ratios.end()),
                *std::max_element(Ratios.begin(), Ratios.end()), Median(Ratios) <= 1.1 ? "met" : "MISSED");
    // Noise of a shared machine only slows a run down: the fastest run of each is the other estimate.
    const double BestWindow = *std::min_element(Window.begin(), Window.end());
    const double BestHeadless = *std::min_element(Headless.begin(), Headless.end());
    std::printf("fastest run: window %.0f ms, headless %.0f ms, ratio %.3f\n", BestWindow, BestHeadless,
                BestWindow / BestHeadless);
    std::printf("median processor time of the run: window %.0f ms, headless %.0f ms, ratio %.3f; the window's "
                "thread %.0f ms\n",
                Median(WindowCpu), Median(HeadlessCpu), Median(CpuRatios), Median(UiThreadCpu));
    std::printf("median with the reset and the checks before the run: window %.0f ms, headless %.0f ms\n",
                Median(WindowButton), Median(HeadlessButton));
    return 0;
}
