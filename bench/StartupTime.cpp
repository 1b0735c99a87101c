// The program's start with its window: from the window side's objects (the person, the progress host, the
// session, the main window) through the start-up to the first painted main window, on the offscreen
// platform. Measured with an empty contact store and with a million contacts in the first group, beside a
// bare main window with a central widget shown the same way. The operator is the embedded sandbox and no
// login is stored, so the start-up makes no request; each store has been started once before, so no
// first-start wizard opens. Every measured start has a session and a window of its own, and each round
// starts with another of the three.

#include "BenchSupport.h"
#include "ContactFill.h"
#include "OffscreenWindows.h"
#include "ShellBaseline.h"
#include "app/AppSession.h"
#include "core/Folders.h"
#include "core/Startup.h"
#include "sandbox/OperatorSandbox.h"
#include "ui/Application.h"
#include "ui/MainWindow.h"
#include "ui/ProgressWindow.h"
#include "ui/WindowInteraction.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMainWindow>
#include <QTemporaryDir>
#include <QWindow>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr int MillionContacts = 1'000'000;

// Notes the first paint of a window.
class TPaintWatch : public QObject
{
public:
    explicit TPaintWatch(QWidget &Window)
        : FWindow(Window)
    {
        FWindow.installEventFilter(this);
    }
    ~TPaintWatch() override { FWindow.removeEventFilter(this); }

    bool Painted() const { return FPainted; }

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override
    {
        if (Watched == &FWindow && Event->type() == QEvent::Paint)
            FPainted = true;
        return false;
    }

private:
    QWidget &FWindow;
    bool FPainted = false;
};

// Shows Window and lets the events run until it is exposed and has painted once, then handles what is
// left queued. Ends the benchmark when that takes more than ten seconds.
void ShowAndWait(QWidget &Window)
{
    const TPaintWatch Watch(Window);
    Window.show();
    QElapsedTimer Waited;
    Waited.start();
    while (!Watch.Painted() || Window.windowHandle() == nullptr || !Window.windowHandle()->isExposed()) {
        if (Waited.elapsed() > 10'000) {
            std::fprintf(stderr, "the window was not painted within ten seconds\n");
            std::exit(1);
        }
        QCoreApplication::processEvents();
    }
    QCoreApplication::processEvents();
}

// What a closed window left queued is handled before the next start.
void Settle()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

// The data home of the next start: XDG_DATA_HOME and the folders worked out again.
void UseDataHome(const QString &Home)
{
    qputenv("XDG_DATA_HOME", QFile::encodeName(Home));
    ComputeFolders();
}

// A start before the measured ones: the store is created (unless it exists) and the settings written.
// Returns the contacts of the group the window opens with.
qsizetype FirstStart(const TDeployment &Deployment)
{
    TWindowInteraction Interaction;
    TAppSession Session(Deployment, Interaction, nullptr);
    if (Session.Startup({}) != TAppSession::TStartupEnd::Ready) {
        std::fprintf(stderr, "the first start in %s failed\n", qUtf8Printable(DataFolder()));
        std::exit(1);
    }
    const qsizetype Contacts = Session.Groups().tblCustomers().RecordCount();
    Session.Close();
    return Contacts;
}

// The time to the first painted main window of a bare QMainWindow.
double BareWindowStart()
{
    const auto Start = std::chrono::steady_clock::now();
    QMainWindow Window;
    Window.setCentralWidget(new QWidget(&Window));
    Window.resize(980, 680);
    ShowAndWait(Window);
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - Start).count();
}

// The time to the first painted main window of the program in the current data home; the window is closed
// as the person closes it (the session saves its settings) after the clock has stopped.
double ProgramStart(const TDeployment &Deployment, const TfrmMain::TOptions &Options)
{
    const auto Start = std::chrono::steady_clock::now();
    TWindowInteraction Interaction;
    TWindowProgressHost ProgressHost;
    TAppSession Session(Deployment, Interaction, &ProgressHost);
    TfrmMain Window(Session, Interaction, ProgressHost, Options);
    if (!Window.Start()) {
        std::fprintf(stderr, "the start-up in %s ended early\n", qUtf8Printable(DataFolder()));
        std::exit(1);
    }
    ShowAndWait(Window);
    const double Time = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - Start).count();
    if (Window.FirstStartWizardQueued()) {
        std::fprintf(stderr, "the start in %s took itself for the first one\n", qUtf8Printable(DataFolder()));
        std::exit(1);
    }
    Window.close();
    return Time;
}

} // namespace

int main(int argc, char **argv)
{
    UseOffscreenWindows();
    TApplication Application(argc, argv);
    QCoreApplication::setApplicationName(u"Pelicast"_s);
    InitializeHelpers();
    const int Rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;

    TOperatorSandbox Sandbox;
    Sandbox.AddDemoAccount();
    if (!Sandbox.Start()) {
        std::fprintf(stderr, "sandbox: %s\n", qUtf8Printable(Sandbox.ErrorText()));
        return 1;
    }
    TDeployment Deployment;
    Sandbox.FillDeployment(Deployment);
    Deployment.AccountSite = Sandbox.AccountSiteUrl();
    Deployment.VersionFileUrl = Sandbox.VersionFileUrl();
    Deployment.DownloadPageUrl = Sandbox.DownloadPageUrl();
    TfrmMain::TOptions Options;
    Options.Sandbox = true;
    Options.SandboxCode = [&Sandbox](const QString &Login) { return Sandbox.RegistrationCode(Login); };

    QTemporaryDir Folder;
    if (!Folder.isValid())
        return 1;
    const QString EmptyHome = Folder.filePath(u"empty"_s);
    const QString MillionHome = Folder.filePath(u"million"_s);

    // The empty store is created by its first start; the million contacts are written into a complete store
    // (schema version, every table, the black list) before the first start of theirs.
    UseDataHome(EmptyHome);
    const qsizetype EmptyContacts = FirstStart(Deployment);
    UseDataHome(MillionHome);
    QDir().mkpath(DataFolder());
    const double FillTime = Milliseconds([] { CreateContactDatabase(GetDatabaseFileName(), MillionContacts); });
    const qsizetype MillionGroup = FirstStart(Deployment);
    std::printf("%d contacts written in %.0f ms; the first group holds %lld and %lld contacts; %d rounds\n",
                MillionContacts, FillTime, static_cast<long long>(EmptyContacts), static_cast<long long>(MillionGroup),
                Rounds);

    const std::array<std::function<double()>, 3> Starts = {
        [] { return BareWindowStart(); },
        [&] {
            UseDataHome(EmptyHome);
            return ProgramStart(Deployment, Options);
        },
        [&] {
            UseDataHome(MillionHome);
            return ProgramStart(Deployment, Options);
        },
    };
    // The first window of the process sets up fonts and styles: one start of each before the clock counts.
    for (const auto &Start : Starts) {
        Start();
        Settle();
    }
    std::array<std::vector<double>, 3> Times;
    for (int Round = 0; Round < Rounds; ++Round) {
        for (size_t I = 0; I < Starts.size(); ++I) {
            const size_t Which = (Round + I) % Starts.size();
            Times[Which].push_back(Starts[Which]());
            Settle();
        }
        std::printf("round %d: bare window %.1f ms, empty store %.1f ms, %d contacts %.1f ms\n", Round + 1,
                    Times[0].back(), Times[1].back(), MillionContacts, Times[2].back());
    }

    const double Bare = Median(Times[0]);
    const double Empty = Median(Times[1]);
    const double Million = Median(Times[2]);
    std::printf("median: bare window %.1f ms, empty store %.1f ms (+%.1f ms), %d contacts %.1f ms (+%.1f ms; goal "
                "<= +300 ms: %s)\n",
                Bare, Empty, Empty - Bare, MillionContacts, Million, Million - Bare,
                Million - Bare <= 300 ? "met" : "MISSED");
    return 0;
}
