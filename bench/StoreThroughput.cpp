// The contact store on a group of a million contacts: opening the group's view and reading its first rows,
// counting the rows a "Содержит" filter lets through, and walking every row through the view, each side by
// side with the sqlite3 shell running the same query on the same file.

#include "ContactFill.h"
#include "ShellBaseline.h"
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

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication Application(argc, argv);
    QTemporaryDir Folder;
    if (!Folder.isValid())
        return 1;
    const QString FileName = Folder.filePath(u"Pelicast.db"_s);
    const double FillTime = Milliseconds([&] { CreateContactDatabase(FileName, ContactCount); });
    std::printf("%d contacts written in one transaction: %.0f ms\n", ContactCount, FillTime);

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
    const double ShellFirstTime = Shell(FileName, u"SELECT * FROM Customers ORDER BY ID LIMIT 50;"_s, &ShellFirst);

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
        Shell(FileName, u"SELECT count(*) FROM Customers WHERE LName LIKE '%"_s + LikeValue + u"%';"_s, &ShellCount);
    View.ClearFilter();

    // (c) Every row walked through the view, two columns read.
    qint64 Walked = 0;
    qint64 Checksum = 0;
    const qint64 RssBeforeWalk = ResidentKb();
    const double WalkTime = Milliseconds([&] {
        // As the processing loops do: all identifiers read first, the columns looked up once.
        View.ReadAllIds();
        const int Id = View.FieldIndex(u"ID"_s);
        const int Phone = View.FieldIndex(u"Phone"_s);
        for (View.First(); !View.Eof(); View.Next()) {
            Checksum += View.ValueAt(Id).ToInt64();
            Checksum += View.ValueAt(Phone).ToString().size();
            ++Walked;
        }
    });
    const qint64 RssAfterWalk = ResidentKb();
    const double ShellWalkTime = Shell(FileName, u"SELECT ID, Phone FROM Customers ORDER BY ID;"_s, nullptr);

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
