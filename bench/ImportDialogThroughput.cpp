// The import of a million-row CSV file as the import dialog's "ОК" runs it: the dialog's choices (guessed from
// the file), the import on the progress window's worker thread with its stop flag and bar (the window shows
// itself after a second, on the offscreen platform), the views reopened; beside the engine's import alone on
// the same file with the same choices, and beside the sqlite3 shell's .import of the file into a table with
// the same unique phone index. Reading the file for the preview ("Выбрать...") is timed on its own line.

#include "ContactFile.h"
#include "OffscreenWindows.h"
#include "ShellBaseline.h"
#include "app/AppSession.h"
#include "app/ImportActions.h"
#include "core/Folders.h"
#include "core/Startup.h"
#include "sandbox/OperatorSandbox.h"
#include "store/ContactGroups.h"
#include "store/ContactImport.h"
#include "ui/Application.h"
#include "ui/ProgressWindow.h"
#include "ui/WindowInteraction.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <thread>

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr int ContactCount = 1'000'000;

void Fail(const char *What)
{
    std::fprintf(stderr, "%s\n", What);
    std::exit(1);
}

} // namespace

int main(int argc, char **argv)
{
    UseOffscreenWindows();
    TApplication Application(argc, argv);
    QCoreApplication::setApplicationName(u"Pelicast"_s);
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    const int Rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 2;

    QTemporaryDir Folder;
    if (!Folder.isValid())
        return 1;
    qputenv("XDG_DATA_HOME", QFile::encodeName(Folder.filePath(u"home"_s)));
    InitializeHelpers();
    TOperatorSandbox Sandbox;
    if (!Sandbox.Start())
        Fail("the sandbox did not start");
    TDeployment Deployment;
    Sandbox.FillDeployment(Deployment);
    Deployment.VersionFileUrl = Sandbox.VersionFileUrl();

    const QString Csv = Folder.filePath(u"contacts.csv"_s);
    WriteContactsFile(Csv, ContactCount);
    std::printf("contact file: %d rows, %.1f MB, %d rounds (best kept)\n", ContactCount,
                QFileInfo(Csv).size() / 1048576.0, Rounds);

    // The window's session with its progress host, as the program has them.
    TWindowInteraction Interaction;
    TWindowProgressHost ProgressHost;
    TAppSession Session(Deployment, Interaction, &ProgressHost);
    if (Session.Startup({}) != TAppSession::TStartupEnd::Ready)
        Fail("the session did not start");
    TImportActions Actions(Session);

    double ChooseTime = 1e300;
    double DialogTime = 1e300;
    double EngineTime = 1e300;
    qint64 Imported = 0;
    // The two alternate which goes first, so that neither always finds the other's pages in the cache.
    // Each import goes into a new group of the same store; the engine alone is given the dialog's choices.
    TContactGroups &Groups = Session.Groups();
    for (int Round = 0; Round < Rounds; ++Round) {
        Groups.AddGroup(u"Диалог "_s + QString::number(Round + 1));
        std::unique_ptr<TImportDialogState> State = Actions.NewDialogState();
        ChooseTime = std::min(ChooseTime, Milliseconds([&] {
                                  if (!State->ChooseFile(Csv).isEmpty())
                                      Fail("the file was refused");
                              }));
        if (!State->Header() || State->PhoneColumn() != 0 || State->ExtraItem() != 3)
            Fail("the file's layout was not guessed");
        const TImportRequest Request = State->Request();
        const auto ThroughTheDialog = [&] {
            if (Round % 2 == 1)
                Groups.AddGroup(u"Диалог "_s + QString::number(Round + 1) + u"+"_s);
            DialogTime = std::min(DialogTime, Milliseconds([&] {
                                      if (Actions.Import(*State) != TImportActions::TOutcome::Imported)
                                          Fail("the dialog's import failed");
                                  }));
            Imported = Actions.LastResult().Imported;
        };
        const auto EngineAlone = [&] {
            Groups.AddGroup(u"Движок "_s + QString::number(Round + 1));
            TImportResult Result;
            // On a thread of its own, as the dialog's import runs.
            EngineTime = std::min(EngineTime, Milliseconds([&] {
                                      std::thread Worker([&] { ImportFile(Groups, Request, nullptr, &Result); });
                                      Worker.join();
                                  }));
            if (Result.Imported != ContactCount)
                Fail("the engine imported another number of rows");
        };
        if (Round % 2 == 0) {
            ThroughTheDialog();
            EngineAlone();
        } else {
            EngineAlone();
            ThroughTheDialog();
        }
    }
    std::printf("imported %lld rows into %s, first phone %s\n", static_cast<long long>(Imported),
                qUtf8Printable(Session.Groups().CurrentTableName()),
                qUtf8Printable(Session.Database()
                                   .QueryValue(u"SELECT Phone FROM "_s + Session.Groups().CurrentTableName() +
                                               u" ORDER BY ID LIMIT 1"_s)
                                   .ToString()));

    double ShellTime = 1e300;
    for (int Round = 0; Round < Rounds; ++Round)
        ShellTime = std::min(ShellTime, Shell(Folder.filePath(u"shell%1.db"_s.arg(Round)),
                                              u"CREATE TABLE Contacts (Phone VARCHAR(20), Name TEXT, Birthday TEXT, "
                                              u"Points BIGINT);\n"
                                              u"CREATE UNIQUE INDEX idxPhone ON Contacts (Phone);\n"
                                              u".mode csv\n.separator ;\n.import --skip 1 '"_s +
                                                  Csv + u"' Contacts\n"_s));

    std::printf("\n%-38s %9.1f ms\n", "choose the file (preview, guesses)", ChooseTime);
    const double Ratio = DialogTime / EngineTime;
    std::printf("%-38s %9.1f ms   engine %8.1f ms   ratio %5.2f   goal <= 1.1x: %s\n", "import 1M rows, dialog's path",
                DialogTime, EngineTime, Ratio, Ratio <= 1.1 ? "met" : "MISSED");
    PrintRow("import 1M rows, dialog's path", DialogTime, ShellTime, 0, "none");
    return 0;
}
