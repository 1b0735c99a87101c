// Contact import and export on a million contacts: a CSV file (phone, name, birthday, a number column)
// imported into a new group, with phone normalisation and type detection, side by side with the sqlite3
// shell's .import of the same file into a table with the same unique phone index; then the group exported
// to CSV, side by side with the shell's ".mode csv" output of the same columns from the same file.

#include "ContactFile.h"
#include "ShellBaseline.h"
#include "store/ContactExport.h"
#include "store/ContactGroups.h"
#include "store/ContactImport.h"
#include "store/Database.h"
#include "store/Schema.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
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
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    QTemporaryDir Folder;
    if (!Folder.isValid())
        return 1;
    const QString Csv = Folder.filePath(u"contacts.csv"_s);
    WriteContactsFile(Csv, ContactCount);
    std::printf("contact file: %d rows, %.1f MB\n", ContactCount, QFileInfo(Csv).size() / 1048576.0);

    // (a) Import into a new group: the file read, the separator and types detected, every phone normalised,
    // the table made anew with its unique phone index and filled in one transaction, the views reopened.
    TDatabase Database;
    const QString FileName = Folder.filePath(u"Pelicast.db"_s);
    Database.Create(FileName);
    WriteSchemaVersion(Database);
    EnsureTables(Database);
    TContactGroups Groups(Database);
    Groups.LoadGroupTabs();
    Groups.AddGroup(u"Импорт"_s);
    TImportRequest Request;
    Request.FileName = Csv;
    Request.Header = true;
    Request.PhoneColumn = 0;
    Request.PhoneCode = u"7"_s;
    Request.BirthdayColumn = 2;
    TImportResult Result;
    const double ImportTime = Milliseconds([&] { ImportFile(Groups, Request, nullptr, &Result); });
    const QString Table = Groups.CurrentTableName();
    std::printf("imported %lld rows into %s (%lld duplicates), first phone %s\n",
                static_cast<long long>(Result.Imported), Table.toUtf8().constData(),
                static_cast<long long>(Result.Duplicates),
                Database.QueryValue(u"SELECT Phone FROM "_s + Table + u" ORDER BY ID LIMIT 1"_s)
                    .ToString()
                    .toUtf8()
                    .constData());

    const double ShellImportTime =
        Shell(Folder.filePath(u"shell.db"_s),
              u"CREATE TABLE Contacts (Phone VARCHAR(20), Name TEXT, Birthday TEXT, Points BIGINT);\n"
              u"CREATE UNIQUE INDEX idxPhone ON Contacts (Phone);\n"
              u".mode csv\n.separator ;\n.import --skip 1 '"_s +
                  Csv + u"' Contacts\n"_s);

    // (b) Export of the whole group with all its columns, against the shell writing the same columns.
    QList<int> All;
    for (int I = 0; I < Groups.Columns().size(); ++I)
        All.append(I);
    const QList<TExportColumn> Columns = ExportColumns(Groups.Columns(), All);
    QStringList Select;
    for (const TExportColumn &Column : Columns)
        Select.append(Column.FieldName == u"DeliveredString"_s ? u"Delivered"_s : Column.FieldName);
    const QString Exported = Folder.filePath(u"export.csv"_s);
    const double ExportTime =
        Milliseconds([&] { ExportToCsv(Groups.tblCustomers(), Groups.Columns(), All, Exported); });
    const QString ShellExported = Folder.filePath(u"shell-export.csv"_s);
    const double ShellExportTime =
        Shell(FileName, u".mode csv\n.headers on\n.output '"_s + ShellExported + u"'\nSELECT "_s +
                            Select.join(u", "_s) + u" FROM "_s + Table + u" ORDER BY ID;\n"_s);
    std::printf("export: %d columns, %.1f MB written, shell %.1f MB\n\n", int(Columns.size()),
                QFileInfo(Exported).size() / 1048576.0, QFileInfo(ShellExported).size() / 1048576.0);

    PrintRow("import 1M rows (normalise, types)", ImportTime, ShellImportTime, 2.0, "<= 2x");
    PrintRow("export 1M rows to CSV", ExportTime, ShellExportTime, 1.5, "<= 1.5x");
    return 0;
}
