// The Mailing and Message pages on a group of a million contacts, on the offscreen platform:
//  - the Mailing page shown with the default template: the time from showing it to its cost line counted,
//    beside the sqlite3 shell counting the group's rows on the same file, and the longest gap between two
//    frames of the event loop meanwhile (a 16-ms timer, as a screen's frames, records them; a 0-ms timer
//    would keep this thread busy and take a core from the count);
//  - a keystroke in the Message page's template editor holding a template of 3000 characters (one typed,
//    one erased, alternately): the time until the counter, the example and the highlight are updated and
//    painted, beside the same keystroke in a plain QPlainTextEdit holding the same text.
//
// Arguments: [rounds] [--keystrokes] [--contacts=N]. --keystrokes measures only the keystrokes (b);
// --contacts fills the group with N contacts instead of a million (a quicker start for profiling).

#include "BenchSupport.h"
#include "ContactFill.h"
#include "OffscreenWindows.h"
#include "ShellBaseline.h"
#include "app/AppSession.h"
#include "compose/MessageComposer.h"
#include "core/Folders.h"
#include "core/SettingsKeys.h"
#include "core/Startup.h"
#include "runs/CostCount.h"
#include "sandbox/OperatorSandbox.h"
#include "ui/Application.h"
#include "ui/MailingPage.h"
#include "ui/MessagePage.h"
#include "ui/ProgressWindow.h"
#include "ui/TemplateEditor.h"
#include "ui/WindowInteraction.h"

#include <QDir>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <vector>

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr int MillionContacts = 1'000'000;
constexpr int Keystrokes = 200;

struct TShowTimes
{
    double ReadyMs = 0;   // from showing to the cost line counted
    double MaxGapMs = 0;  // between two frames of the event loop meanwhile
    double PaintedMs = 0; // the page painted with "counting" in the cost line
    double CpuMs = 0;     // processor time of the whole program meanwhile (every thread): apart from the load
                          // of the machine
};

// The page shown on a new page object (so that nothing counted before is reused), the event loop run until
// its cost line is counted.
TShowTimes ShowMailingPage(TAppSession &Session)
{
    TMailingPage Page(Session);
    Page.SessionStarted();
    Page.resize(1000, 700);
    Page.show();
    QCoreApplication::processEvents();
    QEventLoop Loop;
    bool Ready = false;
    Page.SetCostShownHandler([&] {
        Ready = true;
        Loop.quit();
    });
    TShowTimes Times;
    QElapsedTimer Clock;
    std::clock_t CpuStart = 0;
    QElapsedTimer Gap;
    QTimer Frames;
    Frames.setInterval(16);
    Frames.setTimerType(Qt::PreciseTimer);
    QObject::connect(&Frames, &QTimer::timeout, [&] {
        Times.MaxGapMs = std::max(Times.MaxGapMs, Gap.nsecsElapsed() / 1e6);
        Gap.start();
    });
    QTimer::singleShot(0, &Page, [&] {
        Clock.start();
        CpuStart = std::clock();
        Gap.start();
        Frames.start();
        Page.PageShown();
        Page.repaint();
        Times.PaintedMs = Clock.nsecsElapsed() / 1e6;
    });
    Loop.exec();
    Page.repaint();
    Times.ReadyMs = Clock.nsecsElapsed() / 1e6;
    Times.CpuMs = double(std::clock() - CpuStart) * 1000.0 / CLOCKS_PER_SEC;
    Frames.stop();
    if (!Ready || Page.CostLine()->text() == TMailingPage::CountingText()) {
        std::fprintf(stderr, "the cost line was not counted\n");
        std::exit(1);
    }
    return Times;
}

// The processor time of this thread so far, in milliseconds: apart from the load of the machine.
double ThreadCpuMs()
{
    timespec Now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &Now);
    return double(Now.tv_sec) * 1e3 + double(Now.tv_nsec) / 1e6;
}

// One keystroke into Editor and the widget Painted painted: a character typed when Type, Backspace
// otherwise. The milliseconds it took; its processor time added to Cpu.
double Keystroke(QWidget &Editor, QWidget &Painted, bool Type, std::vector<double> &Cpu)
{
    const double CpuStart = ThreadCpuMs();
    const double Wall = Milliseconds([&] {
        const int Key = Type ? Qt::Key_A : Qt::Key_Backspace;
        const QString Text = Type ? u"а"_s : QString();
        QKeyEvent Press(QEvent::KeyPress, Key, Qt::NoModifier, Text);
        QApplication::sendEvent(&Editor, &Press);
        QKeyEvent Release(QEvent::KeyRelease, Key, Qt::NoModifier, Text);
        QApplication::sendEvent(&Editor, &Release);
        // What the widgets left for the next turn of the event loop (the page's example and counter) is part
        // of the keystroke.
        QCoreApplication::processEvents();
        Painted.repaint();
    });
    Cpu.push_back(ThreadCpuMs() - CpuStart);
    return Wall;
}

// A template of Length characters: Russian text with placeholders, a few characters of the GSM extension
// table and one outside the GSM alphabet, so that the counter, the example and the marks all have work.
QString LongTemplate(qsizetype Length)
{
    const QString Piece = u"((D)), приглашаем Вас на распродажу [зимней] коллекции - скидки до 50%€! «Ждём» "_s;
    QString Text;
    while (Text.size() < Length)
        Text += Piece;
    return Text.left(Length);
}

void PutCursorInTheMiddle(QPlainTextEdit &Editor)
{
    QTextCursor Cursor = Editor.textCursor();
    Cursor.setPosition(int(Editor.document()->characterCount() / 2));
    Editor.setTextCursor(Cursor);
}

// (a) The Mailing page shown Rounds times on the group of Contacts contacts in FileName, and the direct
// count of small groups.
void MeasureMailingPage(TAppSession &Session, const QTemporaryDir &Folder, const QString &FileName, int Contacts,
                        int Rounds)
{
    std::vector<double> Ready, Gaps, Shells;
    for (int Round = 0; Round < Rounds; ++Round) {
        const TShowTimes Times = ShowMailingPage(Session);
        Ready.push_back(Times.ReadyMs);
        Gaps.push_back(Times.MaxGapMs);
        Shells.push_back(Shell(FileName, u"SELECT count(*) FROM Customers;\n"_s));
        std::printf("round %d: painted %.1f ms, cost line ready %.1f ms (processor %.1f ms), longest gap between "
                    "16-ms frames %.1f ms (shell count(*) %.1f ms)\n",
                    Round + 1, Times.PaintedMs, Times.ReadyMs, Times.CpuMs, Times.MaxGapMs, Shells.back());
    }
    std::printf("%d contacts, template \"%s\", medians of %d rounds:\n", Contacts,
                qUtf8Printable(Session.Composer().Template()), Rounds);
    PrintRow("Mailing page: cost line ready", Median(Ready), Median(Shells), -1500, "<= 1.5 s");
    const double WorstGap = *std::max_element(Gaps.begin(), Gaps.end());
    std::printf("longest gap between 16-ms frames while counting: median %.1f ms, worst %.1f ms (goal <= 100 ms: %s)\n",
                Median(Gaps), WorstGap, WorstGap <= 100 ? "met" : "MISSED");

    // The direct count of a small group on this thread, which the page does below its threshold.
    for (const int Small : {1000, int(TMailingPage::DefaultDirectCountRows), 20000}) {
        const QString SmallFile = Folder.filePath(u"small-%1.db"_s.arg(Small));
        CreateContactDatabase(SmallFile, Small);
        TDatabase Database;
        Database.Open(SmallFile);
        TContactGroups Groups(Database);
        Groups.LoadGroupTabs();
        TMessageComposer Composer(Groups);
        Composer.SetTemplate(SettingsKeys::DefaultTemplate());
        const TCostCountRequest Request = TCostCountRequest::Of(Composer);
        const std::atomic<bool> NotCancelled{false};
        std::vector<double> Times;
        for (int I = 0; I < 5; ++I)
            Times.push_back(Milliseconds([&] { TCostCount::Count(Database, Request, NotCancelled); }));
        std::printf("direct count of %d contacts on the window's thread: median %.1f ms\n", Small, Median(Times));
    }
}

} // namespace

int main(int argc, char **argv)
{
    UseOffscreenWindows();
    TApplication Application(argc, argv);
    QCoreApplication::setApplicationName(u"Pelicast"_s);
    InitializeHelpers();
    int Rounds = 3;
    bool KeystrokesOnly = false;
    int Contacts = MillionContacts;
    for (int I = 1; I < argc; ++I) {
        const QByteArray Argument = argv[I];
        if (Argument == "--keystrokes")
            KeystrokesOnly = true;
        else if (Argument.startsWith("--contacts="))
            Contacts = std::max(1, Argument.mid(11).toInt());
        else
            Rounds = std::max(1, Argument.toInt());
    }

    TOperatorSandbox Sandbox;
    if (!Sandbox.Start()) {
        std::fprintf(stderr, "sandbox: %s\n", qUtf8Printable(Sandbox.ErrorText()));
        return 1;
    }
    TDeployment Deployment;
    Sandbox.FillDeployment(Deployment);
    Deployment.VersionFileUrl = Sandbox.VersionFileUrl();

    QTemporaryDir Folder;
    if (!Folder.isValid())
        return 1;
    qputenv("XDG_DATA_HOME", QFile::encodeName(Folder.path()));
    ComputeFolders();
    QDir().mkpath(DataFolder());
    CreateContactDatabase(GetDatabaseFileName(), Contacts);
    const QString FileName = GetDatabaseFileName();

    TWindowInteraction Interaction;
    TWindowProgressHost ProgressHost;
    TAppSession Session(Deployment, Interaction, &ProgressHost);
    if (Session.Startup({}) != TAppSession::TStartupEnd::Ready) {
        std::fprintf(stderr, "the start in %s failed\n", qUtf8Printable(DataFolder()));
        return 1;
    }

    if (!KeystrokesOnly)
        MeasureMailingPage(Session, Folder, FileName, Contacts, Rounds);

    // (b) A keystroke in the template editor of the Message page, beside a plain editor.
    TMessagePage Message(Session);
    Message.SessionStarted();
    Message.resize(1000, 700);
    Message.show();
    Message.PageShown();
    QCoreApplication::processEvents();
    TTemplateEditor &Editor = *Message.Editor();
    Editor.SetText(LongTemplate(2999));
    PutCursorInTheMiddle(Editor);
    QPlainTextEdit Plain;
    Plain.resize(Editor.size());
    Plain.setPlainText(LongTemplate(2999));
    Plain.show();
    PutCursorInTheMiddle(Plain);
    QCoreApplication::processEvents();
    const QString CounterBefore = Message.CounterLabel()->text();
    std::vector<double> Ours, Plains, OursCpu, PlainsCpu;
    for (int I = 0; I < Keystrokes; ++I) {
        const bool Type = I % 2 == 0;
        Ours.push_back(Keystroke(Editor, Message, Type, OursCpu));
        Plains.push_back(Keystroke(Plain, Plain, Type, PlainsCpu));
        if (Type && Message.CounterLabel()->text() == CounterBefore) {
            std::fprintf(stderr, "the counter did not follow the keystroke\n");
            return 1;
        }
    }
    const double OursMedian = Median(Ours);
    const double PlainMedian = Median(Plains);
    std::printf("Message page, %lld-character template, %d keystrokes: median %.2f ms (goal <= 16 ms: %s), "
                "max %.2f ms; plain QPlainTextEdit median %.2f ms; ratio %.2f\n",
                static_cast<long long>(Editor.Text().size()), Keystrokes, OursMedian,
                OursMedian <= 16 ? "met" : "MISSED", *std::max_element(Ours.begin(), Ours.end()), PlainMedian,
                OursMedian / PlainMedian);
    std::printf("processor time of a keystroke: median %.2f ms, plain QPlainTextEdit %.2f ms; ratio %.2f\n",
                Median(OursCpu), Median(PlainsCpu), Median(OursCpu) / Median(PlainsCpu));
    Session.Close();
    return 0;
}
