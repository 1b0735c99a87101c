// The installed program: the build tree installed into a temporary prefix (cmake --install, nothing is
// built), then started from an unrelated working folder with a home of its own, as a user's desktop would.

#include "tests/core/QtPrinters.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <gtest/gtest.h>
#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace {

// Result of one child process. ExitCode stays -1 when the process timed out, did not start or did
// not exit normally, so a test that compares it with 0 or 1 fails in those cases.
struct TRun
{
    int ExitCode = -1;
    QString Output; // standard output and standard error
};

// Runs Program to completion with standard output and standard error merged into one channel. An
// empty WorkingFolder keeps the test's own working folder.
TRun RunProcess(const QString &Program, const QStringList &Arguments, const QString &WorkingFolder = QString(),
                const QProcessEnvironment &Environment = QProcessEnvironment::systemEnvironment())
{
    QProcess Process;
    Process.setProcessChannelMode(QProcess::MergedChannels);
    Process.setProcessEnvironment(Environment);
    if (!WorkingFolder.isEmpty())
        Process.setWorkingDirectory(WorkingFolder);
    Process.start(Program, Arguments);
    TRun Run;
    // Waits up to 120000 ms, two minutes. On a timeout, or when the program never started, the
    // child is killed and reaped, and Output carries the program path with Qt's error text instead
    // of the child's output.
    if (!Process.waitForFinished(120000)) {
        Process.kill();
        Process.waitForFinished();
        Run.Output = Program + u": "_s + Process.errorString();
        return Run;
    }
    // A crash counts as -1 rather than whatever exitCode() holds after an abnormal exit.
    Run.ExitCode = Process.exitStatus() == QProcess::NormalExit ? Process.exitCode() : -1;
    Run.Output = QString::fromUtf8(Process.readAll());
    return Run;
}

// Installs once per test suite into a temporary prefix and gives each test a fresh home. The
// derived fixtures below inherit SetUpTestSuite, so each of their suites installs again into a new
// prefix.
class InstallationTest : public testing::Test
{
protected:
    // The install result is kept rather than asserted here, so every test of the suite fails in
    // SetUp and shows cmake's output when the install did not succeed. PELICAST_CMAKE and
    // PELICAST_BUILD_DIR are string-literal macros naming the cmake program and the build tree.
    static void SetUpTestSuite()
    {
        FPrefix = std::make_unique<QTemporaryDir>();
        ASSERT_TRUE(FPrefix->isValid());
        const TRun Install =
            RunProcess(QStringLiteral(PELICAST_CMAKE),
                       {u"--install"_s, QStringLiteral(PELICAST_BUILD_DIR), u"--prefix"_s, FPrefix->path()});
        FInstallOutput = Install.Output;
        FInstalled = Install.ExitCode == 0;
    }

    // Deleting the temporary folder removes everything installed into it once the suite ends.
    static void TearDownTestSuite() { FPrefix.reset(); }

    // FHome is a member, so each test gets its own empty home. data/Pelicast is the data folder
    // under the XDG_DATA_HOME that RunInstalled sets, and elsewhere is the unrelated working
    // folder.
    void SetUp() override
    {
        ASSERT_TRUE(FInstalled) << FInstallOutput.toStdString();
        ASSERT_TRUE(FHome.isValid());
        ASSERT_TRUE(QDir(FHome.path()).mkpath(u"data/Pelicast"_s));
        ASSERT_TRUE(QDir(FHome.path()).mkpath(u"elsewhere"_s));
    }

    // Needs FPrefix from SetUpTestSuite. Paths are relative to the prefix, such as bin/pelicast.
    static QString Installed(const QString &Path) { return FPrefix->filePath(Path); }
    QString Home(const QString &Path) const { return FHome.filePath(Path); }

    // Replaces Pelicast.ini in the program's data folder. The file is closed when File leaves
    // scope, before any run starts.
    void WriteSettings(const QByteArray &Text) const
    {
        QFile File(Home(u"data/Pelicast/Pelicast.ini"_s));
        ASSERT_TRUE(File.open(QIODevice::WriteOnly));
        File.write(Text);
    }

    // The installed program with a home of its own, no display, no deployment file and no reader override,
    // started in a folder that holds nothing of the program's.
    TRun RunInstalled(const QStringList &Arguments) const
    {
        // Removing the display variables leaves the window program no display to open. Removing
        // PELICAST_DEPLOYMENT and PELICAST_XLS_READER keeps the test machine's own values out of
        // the run.
        QProcessEnvironment Environment = QProcessEnvironment::systemEnvironment();
        for (const QString &Name : {u"DISPLAY"_s, u"WAYLAND_DISPLAY"_s, u"QT_QPA_PLATFORM"_s, u"PELICAST_DEPLOYMENT"_s,
                                    u"PELICAST_XLS_READER"_s, u"LANGUAGE"_s})
            Environment.remove(Name);
        // HOME and XDG_DATA_HOME point into FHome, so settings and data are read and written
        // there. LC_ALL is fixed and LANGUAGE removed so that the system locale does not choose
        // the language, which leaves the choice to Pelicast.ini.
        Environment.insert(u"HOME"_s, FHome.path());
        Environment.insert(u"XDG_DATA_HOME"_s, Home(u"data"_s));
        Environment.insert(u"LC_ALL"_s, u"C.UTF-8"_s);
        return RunProcess(Installed(u"bin/pelicast"_s), Arguments, Home(u"elsewhere"_s), Environment);
    }

    // These are static so SetUpTestSuite can fill them and every test of the suite reads the same
    // installation.
    static inline std::unique_ptr<QTemporaryDir> FPrefix;
    static inline bool FInstalled = false;
    static inline QString FInstallOutput;
    QTemporaryDir FHome;
};

TEST_F(InstallationTest, PutsEveryFileWhereTheProgramAndTheDesktopLookForIt)
{
    // Each executable is checked for the execute permission. A missing file also fails, because
    // QFileInfo reports it as not executable.
    const QStringList Executables = {u"bin/pelicast"_s, u"bin/pelicast-send"_s, u"lib/pelicast/pelicast-xls-reader"_s};
    for (const QString &Path : Executables)
        EXPECT_TRUE(QFileInfo(Installed(Path)).isExecutable()) << Path.toStdString();
    QStringList Files = {u"share/pelicast/translations/pelicast_en.qm"_s,
                         u"share/applications/pelicast.desktop"_s,
                         u"share/metainfo/org.example.Pelicast.metainfo.xml"_s,
                         u"share/icons/hicolor/scalable/apps/pelicast.svg"_s,
                         u"share/man/man1/pelicast.1.gz"_s,
                         u"share/man/man1/pelicast-send.1.gz"_s,
                         u"share/doc/pelicast/copyright"_s};
    // One PNG icon per listed size, for example share/icons/hicolor/48x48/apps/pelicast.png.
    for (const int Size : {16, 32, 48, 64, 128, 256})
        Files.append(u"share/icons/hicolor/%1x%1/apps/pelicast.png"_s.arg(Size));
    for (const QString &Path : Files)
        EXPECT_GT(QFileInfo(Installed(Path)).size(), 0) << Path.toStdString();
}

TEST_F(InstallationTest, InstalledAutomationRunsFromAnyWorkingFolder)
{
    ASSERT_TRUE(QDir(FHome.path()).mkpath(u"outbox"_s));
    ASSERT_TRUE(QDir(FHome.path()).mkpath(u"log"_s));
    // Each folder follows its option's colon with no space. The outbox is empty, yet the run exits
    // with 0 and writes exactly one log file named Pelicast_*.log.
    const TRun Run = RunInstalled({u"-auto:"_s + Home(u"outbox"_s), u"-autolog:"_s + Home(u"log"_s)});
    EXPECT_EQ(Run.ExitCode, 0) << Run.Output.toStdString();
    EXPECT_EQ(QDir(Home(u"log"_s)).entryList({u"Pelicast_*.log"_s}, QDir::Files).size(), 1);
    // Nothing lands in the working folder: the data folder is the user's.
    EXPECT_TRUE(QDir(Home(u"elsewhere"_s)).isEmpty());
    EXPECT_TRUE(QFileInfo::exists(Home(u"data/Pelicast"_s)));
}

// One language run: the settings text written before the start, whether the installed translations
// folder is hidden for the run, and a text the output has to contain.
struct TLanguageCase
{
    const char *Name;
    QByteArray Settings;
    bool RemoveCatalogues;
    QString Expected;
};

// Lets gtest print a case by its name rather than by its raw bytes.
void PrintTo(const TLanguageCase &Case, std::ostream *Stream)
{
    *Stream << Case.Name;
}

class InstalledLanguageTest : public InstallationTest, public testing::WithParamInterface<TLanguageCase>
{
};

// Without a display the window program says why in the chosen language: the English text can only come from
// the catalogue of the installation's share/pelicast.
TEST_P(InstalledLanguageTest, WindowProgramSpeaksTheChosenLanguage)
{
    const TLanguageCase &Case = GetParam();
    WriteSettings(Case.Settings);
    const QString Catalogues = Installed(u"share/pelicast/translations"_s);
    const QString Hidden = Installed(u"share/pelicast/hidden-translations"_s);
    // The translations folder is renamed away only for this run and renamed back right after it,
    // so the tests that follow see the whole installation.
    if (Case.RemoveCatalogues) {
        ASSERT_TRUE(QDir().rename(Catalogues, Hidden));
    }
    const TRun Run = RunInstalled({});
    if (Case.RemoveCatalogues) {
        ASSERT_TRUE(QDir().rename(Hidden, Catalogues));
    }
    // The window program is expected to exit with 1 when it cannot open for lack of a display.
    EXPECT_EQ(Run.ExitCode, 1);
    EXPECT_TRUE(Run.Output.contains(Case.Expected)) << Run.Output.toStdString();
}

// The third case expects the Russian text even though English is chosen, because with its
// catalogue hidden the program has no English text to show.
INSTANTIATE_TEST_SUITE_P(
    Languages, InstalledLanguageTest,
    testing::Values(TLanguageCase{"English", "[Settings]\nLanguage=en\n", false,
                                  u"The program window cannot open: there is no graphical display"_s},
                    TLanguageCase{"Russian", "[Settings]\nLanguage=ru\n", false,
                                  u"Окно программы не может открыться: нет графического дисплея"_s},
                    TLanguageCase{"EnglishWithoutItsCatalogue", "[Settings]\nLanguage=en\n", true,
                                  u"Окно программы не может открыться: нет графического дисплея"_s}),
    [](const testing::TestParamInfo<TLanguageCase> &Info) { return std::string(Info.param.Name); });

struct TValidatorCase
{
    const char *Name;
    QString Tool;
    QStringList Arguments;
    QString File;
};

void PrintTo(const TValidatorCase &Case, std::ostream *Stream)
{
    *Stream << Case.Name;
}

class DesktopFilesTest : public InstallationTest, public testing::WithParamInterface<TValidatorCase>
{
};

TEST_P(DesktopFilesTest, PassTheirValidator)
{
    const TValidatorCase &Case = GetParam();
    // The validators are looked up on PATH, and a machine without one skips that case instead of
    // failing it.
    const QString Tool = QStandardPaths::findExecutable(Case.Tool);
    if (Tool.isEmpty())
        GTEST_SKIP() << Case.Tool.toStdString() << " is not installed (scripts/install-deps installs it)";
    const TRun Run = RunProcess(Tool, Case.Arguments + QStringList{Installed(Case.File)});
    EXPECT_EQ(Run.ExitCode, 0) << Run.Output.toStdString();
    // A validator can report problems and still exit with 0, so any "error" in the output, in any
    // letter case, also fails the test.
    EXPECT_FALSE(Run.Output.contains(u"error"_s, Qt::CaseInsensitive)) << Run.Output.toStdString();
}

// --no-net keeps appstreamcli from checking anything over the network.
INSTANTIATE_TEST_SUITE_P(
    Validators, DesktopFilesTest,
    testing::Values(
        TValidatorCase{"DesktopEntry", u"desktop-file-validate"_s, {}, u"share/applications/pelicast.desktop"_s},
        TValidatorCase{"Metainfo",
                       u"appstreamcli"_s,
                       {u"validate"_s, u"--no-net"_s},
                       u"share/metainfo/org.example.Pelicast.metainfo.xml"_s}),
    [](const testing::TestParamInfo<TValidatorCase> &Info) { return std::string(Info.param.Name); });

// The newest release the software centres show is the version the program reports.
TEST_F(InstallationTest, MetainfoNamesTheProgramVersionAsItsNewestRelease)
{
    QFile File(Installed(u"share/metainfo/org.example.Pelicast.metainfo.xml"_s));
    ASSERT_TRUE(File.open(QIODevice::ReadOnly));
    QXmlStreamReader Xml(&File);
    QString Newest;
    // The loop ends at the first release element in document order. If none is found, Newest stays
    // empty and the comparison below fails.
    while (!Xml.atEnd() && Newest.isEmpty()) {
        if (Xml.readNextStartElement() && Xml.name() == u"release"_s)
            Newest = Xml.attributes().value(u"version"_s).toString();
    }
    // A parse error also ends the loop early, so it is checked before the version.
    ASSERT_FALSE(Xml.hasError()) << Xml.errorString().toStdString();
    EXPECT_EQ(Newest, QStringLiteral(PELICAST_VERSION));
}

} // namespace
