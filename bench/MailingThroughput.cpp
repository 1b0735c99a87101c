// A mailing's work on a group of a million contacts with the default template: counting the SMS parts,
// one preview page, writing the packet file with its row marks, and applying a packet's statistics to
// every row, each beside the sqlite3 shell doing the equivalent bulk query or update on the same file.

#include "BenchMailing.h"
#include "BenchSupport.h"
#include "ContactFill.h"
#include "ShellBaseline.h"
#include "compose/MessageComposer.h"
#include "compose/MessagePreview.h"
#include "runs/MailingRun.h"
#include "runs/StatusUpdate.h"
#include "runs/WorkerProgressHost.h"
#include "sandbox/OperatorSandbox.h"
#include "store/BlackListSet.h"
#include "store/ContactGroups.h"
#include "store/Schema.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr int ContactCount = 1'000'000;

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication Application(argc, argv);
    QTemporaryDir Folder;
    if (!Folder.isValid())
        return 1;
    const QString FileName = Folder.filePath(u"Pelicast.db"_s);
    TBenchGroup Group(FileName, ContactCount);
    TContactGroups &Groups = Group.Groups;
    TMessageComposer &Composer = Group.Composer;

    // (a) The SMS parts of the whole group, against the shell reading the same columns.
    TBlackListSet BlackList;
    int Parts = 0;
    const double PartsTime = Milliseconds([&] { Parts = Composer.GetSMSPartsCount(BlackList); });
    const double ShellPartsTime = Shell(FileName, u"SELECT Phone, FName FROM Customers ORDER BY ID;"_s);
    Composer.SetSMSPartsCount(Parts);

    // (b) One preview page in the middle of the group.
    TMessagePreview Preview(Composer, BlackList);
    Preview.SetMessagePreviewPageNo(ContactCount / 100);
    TPreviewPage Page;
    const double PreviewTime = Milliseconds([&] { Page = Preview.ShowPreviewPage(); });
    const double ShellPreviewTime =
        Shell(FileName, u"SELECT Phone, FName FROM Customers ORDER BY ID LIMIT 50 OFFSET "_s +
                            QString::number(ContactCount / 2) + u";"_s);

    // "parts" as the argument: only the two above.
    if (argc > 1 && qstrcmp(argv[1], "parts") == 0) {
        PrintRow("SMS parts of the group", PartsTime, ShellPartsTime, 3.0, "<= 3x");
        PrintRow("one preview page", PreviewTime, ShellPreviewTime, -50, "<= 50 ms");
        return 0;
    }

    // (c) The packet run as "Разослать" starts it, up to the start of the upload: the reset of every row's
    // status, the checks, the file written and the rows marked. The price is known, as after the preview
    // page, so the confirmation does not count the parts again. The sandbox holds the packet back so that
    // the upload does not send a million messages.
    Composer.SetSMSPartPrice(Currency::FromUnits(100));
    TSandboxOptions Options;
    Options.PacketProcessingDelay = std::chrono::hours(24);
    TOperatorSandbox Sandbox(Options);
    if (!StartBenchSandbox(Sandbox, true))
        return 1;
    const TDeployment Deployment = SandboxDeployment(Sandbox, true);
    TSender Sender(Deployment);
    TQuietInteraction Interaction;
    TBenchAccount Login;
    TWorkerProgressHost Progress;
    TRunContext Context{Groups, Composer, Sender, Interaction, Login, &Progress, 1000, Folder.path()};
    TMailingRun Mailing(Context);
    std::chrono::steady_clock::time_point UploadStart;
    Progress.SetObserver([&](const TWorkerProgressHost::TReport &Report, const std::function<void()> &) {
        if (Report.Kind == TWorkerProgressHost::TReport::TKind::Show && UploadStart == decltype(UploadStart)())
            UploadStart = std::chrono::steady_clock::now();
    });
    const auto RunStart = std::chrono::steady_clock::now();
    Mailing.StartMailing();
    const auto RunEnd = std::chrono::steady_clock::now();
    const double CollectTime = std::chrono::duration<double, std::milli>(UploadStart - RunStart).count();
    const double RunTime = std::chrono::duration<double, std::milli>(RunEnd - RunStart).count();
    const QString ShellPacketFile = Folder.filePath(u"shell-packet.txt"_s);
    const double ShellPacketTime =
        Shell(FileName, u"UPDATE Customers SET SentDate = NULL, SentTime = NULL, MessageIds = NULL, ToSend = 0, Sent "
                        u"= 0, Delivered = NULL, SendError = NULL;\nUPDATE Customers SET ToSend = 1;\n.output '"_s +
                            ShellPacketFile +
                            u"'\nSELECT ID || ';' || substr(Phone, 2) || ';' || FName || ', приглашаем Вас на "
                            u"распродажу - скидки до 50%!' FROM Customers ORDER BY ID;\n"_s);

    // (d) A packet's statistics applied to every row, against the shell importing the same lines into a
    // temporary table and updating from it.
    QStringList Lines;
    Lines.reserve(ContactCount);
    for (int Id = 1; Id <= ContactCount; ++Id)
        Lines.append(QString::number(Id) + u";;1;"_s + QString::number(900000000 + Id) +
                     (Id % 7 == 0 ? u";Undelivered"_s : u";Delivered"_s));
    const QString StatisticsFile = Folder.filePath(u"statistics.txt"_s);
    {
        QFile File(StatisticsFile);
        if (!File.open(QIODevice::WriteOnly))
            return 1;
        File.write(Lines.join(u"\r\n"_s).toUtf8());
    }
    TStatusUpdate Status(Context, Mailing);
    Sender.Initialize(Login.Properties);
    qint64 Written = 0;
    const double StatisticsTime = Milliseconds([&] { Written = Status.ApplyStatistics(Lines); });
    Sender.Finalize();
    const double ShellStatisticsTime = Shell(
        FileName, u"CREATE TEMP TABLE S (ID INTEGER PRIMARY KEY, Code TEXT, Parts INTEGER, MessageId TEXT, State "
                  u"TEXT);\n.mode csv\n.separator ;\n.import '"_s +
                      StatisticsFile +
                      u"' S\nUPDATE Customers SET MessageIds = S.MessageId, Delivered = (S.State = 'Delivered'), Sent "
                      u"= S.Parts, SendError = NULL FROM S WHERE Customers.ID = S.ID;\n"_s);

    std::printf("\n%d contacts, %d SMS parts; preview page of %lld lines (%s); packet of %d messages; "
                "statistics wrote %lld rows\n\n",
                ContactCount, Parts, static_cast<long long>(Page.Lines.size()), Page.Heading.toUtf8().constData(),
                Mailing.PacketMessagesCount(), static_cast<long long>(Written));
    PrintRow("SMS parts of the group", PartsTime, ShellPartsTime, 3.0, "<= 3x");
    PrintRow("one preview page", PreviewTime, ShellPreviewTime, -50, "<= 50 ms");
    PrintRow("packet run up to the upload", CollectTime, ShellPacketTime, 0, "(no goal)");
    std::printf("%-38s %9.1f ms\n", "whole packet run with upload", RunTime);
    PrintRow("statistics applied to every row", StatisticsTime, ShellStatisticsTime, 3.0, "<= 3x");
    return 0;
}
