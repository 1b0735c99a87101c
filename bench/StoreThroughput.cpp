// The contact store on a group of a million contacts: opening the group's view and reading its first rows,
// counting the rows a "Содержит" filter lets through, and walking every row through the view, each side by
// side with the sqlite3 shell running the same query on the same file.

#include "store/ContactGroups.h"
#include "store/Database.h"
#include "store/FilterCompiler.h"
#include "store/Schema.h"

#include <QCoreApplication>
#include <QDate>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <functional>

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr int ContactCount = 1'000'000;

double Milliseconds(const std::function<void()> &Work)
{
    const auto Start = std::chrono::steady_clock::now();
    Work();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - Start).count();
}

// The resident memory of this process, in kB.
qint64 ResidentKb()
{
    QFile Status(u"/proc/self/status"_s);
    if (!Status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &Line : Status.readAll().split('\n'))
        if (Line.startsWith("VmRSS:"))
            return Line.mid(6).trimmed().split(' ').first().toLongLong();
    return -1;
}

void Fill(TDatabase &Database)
{
    const QStringList LastNames = {u"Иванов"_s,  u"Петров"_s,  u"Сидоров"_s,  u"Кузнецов"_s, u"Смирнов"_s,
                                   u"Попов"_s,   u"Соколов"_s, u"Лебедев"_s,  u"Козлов"_s,   u"Новиков"_s,
                                   u"Морозов"_s, u"Волков"_s,  u"Smith"_s,    u"Johnson"_s,  u"Müller"_s,
                                   u"Brown"_s,   u"Garcia"_s,  u"Шевченко"_s, u"Ким"_s,      u"Тарасюк"_s};
    const QStringList MaleNames = {u"Иван"_s, u"Пётр"_s, u"Алексей"_s, u"Дмитрий"_s, u"John"_s, u"Михаил"_s};
    const QStringList FemaleNames = {u"Анна"_s, u"Мария"_s, u"Елена"_s, u"Ольга"_s, u"Mary"_s, u"Наталья"_s};
    const QStringList Patronymics = {u"Иванович"_s, u"Петрович"_s, u"Сергеевич"_s, QString()};
    QRandomGenerator Random(20260101);
    TDbTransaction Transaction(Database);
    TDbStatement Insert(Database, u"INSERT INTO Customers (Phone, LName, FName, MName, Birthday, Sent, Delivered, "
                                  u"SendError) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"_s);
    const QDate FirstBirthday(1950, 1, 1);
    for (int I = 0; I < ContactCount; ++I) {
        const bool Female = Random.bounded(2) == 1;
        QString LastName = LastNames[Random.bounded(int(LastNames.size()))];
        // Russian surnames in -ов/-ев/-ин take -а for women; Latin ones stay as they are.
        if (Female && (LastName.endsWith(u"ов"_s) || LastName.endsWith(u"ев"_s)))
            LastName += u'а';
        const QStringList &Names = Female ? FemaleNames : MaleNames;
        Insert.Bind(1, QString(u"79"_s + QString::number(100000000 + I)));
        Insert.Bind(2, LastName);
        Insert.Bind(3, Names[Random.bounded(int(Names.size()))]);
        Insert.Bind(4, Patronymics[Random.bounded(int(Patronymics.size()))]);
        Insert.Bind(5, Random.bounded(10) == 0 ? TDbValue() : TDbValue(FirstBirthday.addDays(Random.bounded(20000))));
        const int Sent = Random.bounded(4) == 0 ? 0 : 1 + Random.bounded(3);
        Insert.Bind(6, Sent);
        Insert.Bind(7, Sent == 0 ? TDbValue() : TDbValue(Random.bounded(5) != 0));
        Insert.Bind(8, Sent == 0 && Random.bounded(3) == 0 ? TDbValue(u"Нет ответа оператора"_s) : TDbValue());
        Insert.Execute();
        Insert.Reset();
    }
    Transaction.Commit();
}

// Runs the sqlite3 shell on the file; returns its time in ms and its output (unless it goes to /dev/null).
double Shell(const QString &FileName, const QString &Sql, QByteArray *Output)
{
    QProcess Process;
    if (!Output)
        Process.setStandardOutputFile(QProcess::nullDevice());
    const double Time = Milliseconds([&] {
        Process.start(u"sqlite3"_s, {FileName, Sql});
        Process.waitForFinished(-1);
    });
    if (Process.exitStatus() != QProcess::NormalExit || Process.exitCode() != 0) {
        std::fprintf(stderr, "sqlite3 failed: %s\n", Process.readAllStandardError().constData());
        std::exit(1);
    }
    if (Output)
        *Output = Process.readAllStandardOutput().trimmed();
    return Time;
}

void PrintRow(const char *What, double Ours, double TheShell, double Goal, const char *GoalText)
{
    const double Ratio = Ours / TheShell;
    std::printf("%-34s %9.1f ms   shell %9.1f ms   ratio %5.2f   goal %s: %s\n", What, Ours, TheShell, Ratio, GoalText,
                (Goal > 0 ? Ratio <= Goal : Ours <= -Goal) ? "met" : "MISSED");
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication Application(argc, argv);
    QTemporaryDir Folder;
    if (!Folder.isValid())
        return 1;
    const QString FileName = Folder.filePath(u"Pelicast.db"_s);
    {
        TDatabase Database;
        Database.Create(FileName);
        WriteSchemaVersion(Database);
        EnsureTables(Database);
        const double FillTime = Milliseconds([&] { Fill(Database); });
        std::printf("%d contacts written in one transaction: %.0f ms\n", ContactCount, FillTime);
    } // closing checkpoints the log, so that both readers start from the same file

    TDatabase Database;
    Database.Open(FileName);
    // The value's letter case matches the stored names, so that the shell's LIKE (which folds only ASCII
    // letters) counts the same rows as the view's LIKE (which folds every alphabet).
    const QString LikeValue = u"ова"_s;

    // (a) The group's view opened and its first 50 rows read.
    const qint64 RssBefore = ResidentKb();
    TTableView View(Database, StoreTables::Customers);
    View.SetDeliveredString(true);
    QString FirstRows;
    const double OpenTime = Milliseconds([&] {
        View.Open();
        for (int I = 0; I < 50 && !View.Eof(); ++I, View.Next())
            FirstRows += View.Value(u"Phone"_s).ToString();
    });
    const qint64 RssOpen = ResidentKb();
    QByteArray ShellFirst;
    const double ShellFirstTime = Shell(FileName, u"SELECT * FROM Customers ORDER BY ID LIMIT 50"_s, &ShellFirst);

    // The whole group as the program opens it: both views of the group and its grid columns.
    const double GroupTime = Milliseconds([&] {
        TContactGroups Groups(Database);
        Groups.LoadGroupTabs();
    });

    // (b) A "Содержит" filter on LName, compiled and put on the view, then counted.
    qint64 FilterCount = 0;
    const double FilterTime = Milliseconds([&] {
        const TCompiledFilter Filter = CompileFilter(u"LName LIKE '%"_s + LikeValue + u"%' ESCAPE '\\'"_s,
                                                     Database.ListColumns(StoreTables::Customers));
        View.SetFilter(Filter.Sql, Filter.Params);
        FilterCount = View.RecordCount();
    });
    QByteArray ShellCount;
    const double ShellCountTime =
        Shell(FileName, u"SELECT count(*) FROM Customers WHERE LName LIKE '%"_s + LikeValue + u"%'"_s, &ShellCount);
    View.ClearFilter();

    // (c) Every row walked through the view, two columns read.
    qint64 Walked = 0;
    qint64 Checksum = 0;
    const qint64 RssBeforeWalk = ResidentKb();
    const double WalkTime = Milliseconds([&] {
        // As the processing loops do: the columns are looked up once.
        const int Id = View.FieldIndex(u"ID"_s);
        const int Phone = View.FieldIndex(u"Phone"_s);
        for (View.First(); !View.Eof(); View.Next()) {
            Checksum += View.ValueAt(Id).ToInt64();
            Checksum += View.ValueAt(Phone).ToString().size();
            ++Walked;
        }
    });
    const qint64 RssAfterWalk = ResidentKb();
    const double ShellWalkTime = Shell(FileName, u"SELECT ID, Phone FROM Customers ORDER BY ID"_s, nullptr);

    std::printf("\nfirst rows: %lld of %d phones read, shell printed %lld lines\n",
                static_cast<long long>(FirstRows.size() / 11), 50, static_cast<long long>(ShellFirst.count('\n') + 1));
    std::printf("filter LName LIKE '%%%s%%': view %lld rows, shell %s rows%s\n", LikeValue.toUtf8().constData(),
                static_cast<long long>(FilterCount), ShellCount.constData(),
                QByteArray::number(FilterCount) == ShellCount ? "" : "  (DIFFERENT)");
    std::printf("walk: %lld rows (checksum %lld)\n\n", static_cast<long long>(Walked),
                static_cast<long long>(Checksum));
    PrintRow("open view + first 50 rows", OpenTime, ShellFirstTime, -100, "<= 100 ms");
    std::printf("%-34s %9.1f ms\n", "open group (both views, columns)", GroupTime);
    PrintRow("filter LIKE + count", FilterTime, ShellCountTime, 1.5, "<= 1.5x");
    PrintRow("walk all rows, ID + Phone", WalkTime, ShellWalkTime, 2.0, "<= 2x");
    std::printf("\nmemory (VmRSS): open view +%lld kB, walk +%lld kB, total %lld kB\n",
                static_cast<long long>(RssOpen - RssBefore), static_cast<long long>(RssAfterWalk - RssBeforeWalk),
                static_cast<long long>(RssAfterWalk));
    return 0;
}
