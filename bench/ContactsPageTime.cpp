// The Contacts page on a group of a million contacts, on the offscreen platform: the group opened from its
// tab with its first screen of rows painted, Ctrl+End and Ctrl+Home, 200 PageDown steps (each with its
// screen painted), a built-in filter chosen from the menu beside the sqlite3 shell counting the same rows
// on the same file, and the resident memory of the window with the group open beside the same window on an
// empty store.

#include "BenchSupport.h"
#include "ContactFill.h"
#include "OffscreenWindows.h"
#include "ShellBaseline.h"
#include "app/AppSession.h"
#include "core/Folders.h"
#include "core/Startup.h"
#include "sandbox/OperatorSandbox.h"
#include "ui/Application.h"
#include "ui/ContactGrid.h"
#include "ui/ContactGridModel.h"
#include "ui/ContactsPage.h"
#include "ui/MainWindow.h"
#include "ui/ProgressWindow.h"
#include "ui/WindowInteraction.h"

#include <QDir>
#include <QKeyEvent>
#include <QMenu>
#include <QTabBar>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr int MillionContacts = 1'000'000;

void UseDataHome(const QString &Home)
{
    qputenv("XDG_DATA_HOME", QFile::encodeName(Home));
    ComputeFolders();
}

void FirstStart(const TDeployment &Deployment)
{
    TWindowInteraction Interaction;
    TAppSession Session(Deployment, Interaction, nullptr);
    if (Session.Startup({}) != TAppSession::TStartupEnd::Ready) {
        std::fprintf(stderr, "the first start in %s failed\n", qUtf8Printable(DataFolder()));
        std::exit(1);
    }
    Session.Close();
}

// The program's window on the current data home, shown, on its Contacts page.
struct TProgramWindow
{
    TProgramWindow(const TDeployment &Deployment, const TfrmMain::TOptions &Options)
        : Session(Deployment, Interaction, &ProgressHost)
        , Window(Session, Interaction, ProgressHost, Options)
    {
        if (!Window.Start()) {
            std::fprintf(stderr, "the start-up in %s ended early\n", qUtf8Printable(DataFolder()));
            std::exit(1);
        }
        Window.resize(1100, 800);
        Window.show();
        Settle();
    }
    ~TProgramWindow() { Window.close(); }

    static void Settle()
    {
        for (int I = 0; I < 3; ++I)
            QCoreApplication::processEvents();
    }
    TContactsPage &Page() { return *Window.ContactsPage(); }
    TContactGrid &Grid() { return *Page().Grid(); }
    // The grid's screen painted now.
    void Paint() { Grid().viewport()->repaint(); }
    void Key(int Key, Qt::KeyboardModifiers Modifiers = Qt::NoModifier)
    {
        QKeyEvent Press(QEvent::KeyPress, Key, Modifiers);
        QApplication::sendEvent(&Grid(), &Press);
        QKeyEvent Release(QEvent::KeyRelease, Key, Modifiers);
        QApplication::sendEvent(&Grid(), &Release);
        Paint();
    }

    TWindowInteraction Interaction;
    TWindowProgressHost ProgressHost;
    TAppSession Session;
    TfrmMain Window;
};

} // namespace

int main(int argc, char **argv)
{
    UseOffscreenWindows();
    TApplication Application(argc, argv);
    QCoreApplication::setApplicationName(u"Pelicast"_s);
    InitializeHelpers();
    const int Rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;

    TOperatorSandbox Sandbox;
    if (!Sandbox.Start()) {
        std::fprintf(stderr, "sandbox: %s\n", qUtf8Printable(Sandbox.ErrorText()));
        return 1;
    }
    TDeployment Deployment;
    Sandbox.FillDeployment(Deployment);
    Deployment.VersionFileUrl = Sandbox.VersionFileUrl();
    TfrmMain::TOptions Options;
    Options.Sandbox = true;

    QTemporaryDir Folder;
    if (!Folder.isValid())
        return 1;
    const QString EmptyHome = Folder.filePath(u"empty"_s);
    const QString MillionHome = Folder.filePath(u"million"_s);
    UseDataHome(EmptyHome);
    FirstStart(Deployment);
    UseDataHome(MillionHome);
    QDir().mkpath(DataFolder());
    CreateContactDatabase(GetDatabaseFileName(), MillionContacts);
    FirstStart(Deployment);
    const QString MillionFile = GetDatabaseFileName();

    // Memory: the same window on the empty store and on the million.
    qint64 EmptyKb = 0;
    {
        UseDataHome(EmptyHome);
        TProgramWindow Empty(Deployment, Options);
        EmptyKb = ResidentKb();
    }
    TProgramWindow::Settle();
    UseDataHome(MillionHome);
    TProgramWindow Program(Deployment, Options);
    Program.Paint();
    const qint64 MillionKb = ResidentKb();

    std::vector<double> Opens, Ends, Homes, Steps, Filters, Shells;
    for (int Round = 0; Round < Rounds; ++Round) {
        // The group opened from its tab (from the black list): views, columns, the first screen.
        QTabBar &Tabs = *Program.Page().Tabs();
        Tabs.setCurrentIndex(Tabs.count() - 1);
        Program.Paint();
        Opens.push_back(Milliseconds([&] {
            Tabs.setCurrentIndex(0);
            Program.Paint();
        }));
        Ends.push_back(Milliseconds([&] { Program.Key(Qt::Key_End, Qt::ControlModifier); }));
        Homes.push_back(Milliseconds([&] { Program.Key(Qt::Key_Home, Qt::ControlModifier); }));
        for (int Step = 0; Step < 200; ++Step)
            Steps.push_back(Milliseconds([&] { Program.Key(Qt::Key_PageDown); }));
        // "Не отправлены" from the filter menu, then the filter removed again.
        Program.Page().BuildFilterMenu();
        QAction *NotSent = nullptr;
        for (QAction *Item : Program.Page().FilterMenu()->actions())
            if (Item->text() == u"Не отправлены"_s)
                NotSent = Item;
        if (NotSent == nullptr) {
            std::fprintf(stderr, "no built-in filter in the menu\n");
            return 1;
        }
        Filters.push_back(Milliseconds([&] {
            NotSent->trigger();
            Program.Paint();
        }));
        Program.Page().Actions().ResetFilter();
        Program.Page().Refresh();
        Shells.push_back(Shell(MillionFile, u"SELECT count(*) FROM Customers WHERE Sent = 0;\n"_s));
        std::printf("round %d: open %.1f ms, Ctrl+End %.1f ms, Ctrl+Home %.1f ms, filter %.1f ms (shell %.1f ms)\n",
                    Round + 1, Opens.back(), Ends.back(), Homes.back(), Filters.back(), Shells.back());
    }
    const double StepMedian = Median(Steps);
    const double StepMax = *std::max_element(Steps.begin(), Steps.end());
    std::printf("%d contacts, medians of %d rounds:\n", MillionContacts, Rounds);
    PrintRow("group opened, first screen painted", Median(Opens), Median(Shells), -100, "<= 100 ms");
    PrintRow("Ctrl+End", Median(Ends), Median(Shells), -100, "<= 100 ms");
    PrintRow("Ctrl+Home", Median(Homes), Median(Shells), -100, "<= 100 ms");
    std::printf("PageDown (%zu steps): median %.2f ms (goal <= 16 ms: %s), max %.2f ms (goal <= 50 ms: %s)\n",
                Steps.size(), StepMedian, StepMedian <= 16 ? "met" : "MISSED", StepMax,
                StepMax <= 50 ? "met" : "MISSED");
    PrintRow("filter \"Не отправлены\" from the menu", Median(Filters), Median(Shells), 1.5, "<= 1.5");
    std::printf("resident memory: %lld MB with an empty store, %lld MB with the group open (+%lld MB; goal <= +60 MB: "
                "%s)\n",
                EmptyKb / 1024, MillionKb / 1024, (MillionKb - EmptyKb) / 1024,
                MillionKb - EmptyKb <= 60 * 1024 ? "met" : "MISSED");
    return 0;
}
