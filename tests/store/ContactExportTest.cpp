/*
 * Checks exporting a group's contacts to CSV and to a workbook, and keeping grid column widths.
 * ExportColumns turns chosen grid positions into export columns in grid order with the ID column
 * first, and each heading comes from the column title. ExportToCsv and ExportToSpreadsheet then
 * write the view's rows, filter included, as the grid displays them. CsvQuote quotes and disarms
 * single values, and WorksheetName makes a group name usable as a sheet name. ApplyColumnChoice,
 * ShowStatusColumns and the hidden-width functions store and restore widths in a settings file
 * section named after the table.
 */
#include "store/ContactExport.h"

#include "ContactStoreFixture.h"
#include "ImportExportSupport.h"
#include "core/IniFile.h"
#include "store/ColumnWidths.h"
#include "store/ContactGroups.h"
#include "store/ContactImport.h"
#include "store/Spreadsheet.h"
#include "store/TableView.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>

using namespace Qt::Literals::StringLiterals;

namespace {

// The grid position of the column titled Title.
int PositionOf(const TGridColumns &Columns, const QString &Title)
{
    // The first match wins; -1 is returned when no title matches, and Choice passes it on
    // unchanged.
    for (int I = 0; I < Columns.size(); ++I)
        if (Columns[I].Title == Title)
            return I;
    return -1;
}

QStringList Headings(const QList<TExportColumn> &Columns)
{
    QStringList Result;
    for (const TExportColumn &Column : Columns)
        Result.append(Column.Heading);
    return Result;
}

class ContactExportTest : public ContactStoreTest
{
protected:
    void SetUp() override
    {
        ContactStoreTest::SetUp();
        // The three contacts cover what the CSV rule must handle: a comma in a name, quotes,
        // leading spaces, a line break, and NULL dates and Delivered values.
        FDatabase.Execute(u"INSERT INTO Customers (Phone, FName, LName, Birthday, Delivered, Sent, SentDate) VALUES "
                          u"('+79001234567', 'Иванов, Пётр', 'Сидоров', '1990-02-01', 1, 2, '2024-03-05'), "
                          u"('+79001234568', 'Анна \"Аня\"', NULL, NULL, 0, 1, NULL), "
                          u"('89001234569', '  Ольга', 'Line\nbreak', NULL, NULL, 0, NULL)"_s);
        FGroups.LoadGroupTabs();
    }

    // Grid positions for the titles in the order given; ExportColumns reorders them, so the order
    // here does not affect the output.
    QList<int> Choice(const QStringList &Titles)
    {
        QList<int> Result;
        for (const QString &Title : Titles)
            Result.append(PositionOf(FGroups.Columns(), Title));
        return Result;
    }

    TContactGroups FGroups{FDatabase};
};

TEST_F(ContactExportTest, ColumnsGoIdFirstThenContactsThenStatusInGridOrder)
{
    const TGridColumns &Columns = FGroups.Columns();
    // Chosen as Имя then Код, the export still starts with Код.
    EXPECT_EQ(Headings(ExportColumns(Columns, Choice({u"D - Имя"_s, u"Код"_s}))), (QStringList{u"Код"_s, u"Имя"_s}));
    EXPECT_EQ(Headings(ExportColumns(Columns, Choice({u"K - Доставлено"_s, u"D - Имя"_s, u"A - Телефон"_s,
                                                      u"L - Дата отправки"_s, u"Код"_s}))),
              (QStringList{u"Код"_s, u"Телефон"_s, u"Имя"_s, u"Доставлено"_s, u"Дата отправки"_s}));
    // A column bound to a field that is never exported, and a title without " - ".
    TGridColumns Custom = Columns;
    Custom.append(TGridColumn{u"MessageIds"_s, u"P - Идентификаторы"_s});
    Custom.append(TGridColumn{u"Rest0"_s, u"Прочее"_s});
    // The two appended columns are chosen by their positions at the end of the list.
    const QList<TExportColumn> Export = ExportColumns(Custom, {int(Custom.size()) - 2, int(Custom.size()) - 1});
    ASSERT_EQ(Export.size(), 1);
    EXPECT_EQ(Export[0].FieldName, u"Rest0"_s);
    // Only Rest0 is exported, and because its title "Прочее" has no " - ", its heading is empty.
    EXPECT_EQ(Export[0].Heading, QString());
}

TEST_F(ContactExportTest, CsvRuleQuotesSeparatorsAndLineBreaksAndDisarmsFormulas)
{
    // The rule: quote a value that holds a comma, a quote or a line break, and double its quotes.
    // Prefix "'" when the value starts with =, @, - or +, unless it is a plain number or phone.
    // Leave leading and trailing spaces and the empty value as they are.
    const struct
    {
        const char16_t *Value;
        const char16_t *Written;
    } Cases[] = {{u"Иванов", u"Иванов"},
                 {u"Иванов, Пётр", u"\"Иванов, Пётр\""},
                 {u"Анна \"Аня\"", u"\"Анна \"\"Аня\"\"\""},
                 {u"two\nlines", u"\"two\nlines\""},
                 {u"two\r\nlines", u"\"two\r\nlines\""},
                 {u"  spaced ", u"  spaced "},
                 {u"", u""},
                 // A spreadsheet would evaluate these: a "'" keeps them text.
                 {u"=HYPERLINK(\"http://x\")", u"\"'=HYPERLINK(\"\"http://x\"\")\""},
                 {u"@SUM(A1)", u"'@SUM(A1)"},
                 {u"-2+3", u"'-2+3"},
                 {u"+7 (900) 123", u"'+7 (900) 123"},
                 // Numbers and phones stay as they are.
                 {u"+79001234567", u"+79001234567"},
                 {u"-5", u"-5"},
                 {u"1,5", u"\"1,5\""}};
    for (const auto &Case : Cases)
        EXPECT_EQ(CsvQuote(QString::fromUtf16(Case.Value)), QString::fromUtf16(Case.Written));
}

TEST_F(ContactExportTest, CsvHoldsTheFilteredRowsAsDisplayed)
{
    TTableView &View = FGroups.tblCustomers();
    // Sent > 0 keeps the first two contacts, so the third contact, with Sent 0, must be missing
    // from the file.
    View.SetFilter(u"Sent > :Sent"_s, {{u":Sent"_s, 0}});
    const QString FileName = FFolder.filePath(u"pelicast.csv"_s);
    // The file is first filled with longer content, so an export that did not truncate the file
    // would leave that content's tail behind.
    WriteBytes(FileName, "old content that is longer than the new one ............................................");
    // Records end in CRLF; dates appear as dd.MM.yyyy, Delivered 1 and 0 as Да and Нет, and NULLs
    // as empty fields.
    ExportToCsv(View, FGroups.Columns(),
                Choice({u"Код"_s, u"A - Телефон"_s, u"B - День рождения"_s, u"D - Имя"_s, u"K - Доставлено"_s,
                        u"L - Дата отправки"_s, u"N - Отправлено частей"_s}),
                FileName);
    // The byte-order mark first, so that spreadsheet programs read the Cyrillic texts as UTF-8.
    EXPECT_EQ(ReadBytes(FileName),
              "\xEF\xBB\xBF" + u"Код,Телефон,День рождения,Имя,Доставлено,Дата отправки,Отправлено частей\r\n"
                               u"1,+79001234567,01.02.1990,\"Иванов, Пётр\",Да,05.03.2024,2\r\n"
                               u"2,+79001234568,,\"Анна \"\"Аня\"\"\",Нет,,1\r\n"_s.toUtf8());

    View.ClearFilter();
    // After ClearFilter all three contacts are written; the line break stays inside its quoted
    // field, and the leading spaces of "  Ольга" stay unquoted.
    ExportToCsv(View, FGroups.Columns(), Choice({u"C - Фамилия"_s, u"D - Имя"_s}), FileName);
    EXPECT_EQ(ReadBytes(FileName),
              "\xEF\xBB\xBF" +
                  u"Фамилия,Имя\r\nСидоров,\"Иванов, Пётр\"\r\n,\"Анна \"\"Аня\"\"\"\r\n\"Line\nbreak\",  Ольга\r\n"_s
                      .toUtf8());

    // Python's csv module, an independent reader, reads every record whole.
    QProcess Python;
    // With utf-8-sig, Python skips the byte-order mark, and newline='' lets its reader see the
    // line break inside the quoted field.
    Python.start(u"python3"_s, {u"-c"_s,
                                u"import csv, json, sys\n"
                                u"with open(sys.argv[1], newline='', encoding='utf-8-sig') as f:\n"
                                u"    print(json.dumps(list(csv.reader(f))))"_s,
                                FileName});
    ASSERT_TRUE(Python.waitForFinished(30000));
    ASSERT_EQ(Python.exitCode(), 0) << Python.readAllStandardError().toStdString();
    const QJsonArray Records = QJsonDocument::fromJson(Python.readAllStandardOutput()).array();
    // One heading record and three contacts; a field split at its line break would give more
    // records.
    ASSERT_EQ(Records.size(), 4);
    EXPECT_EQ(Records[3].toArray()[0].toString(), u"Line\nbreak"_s);
    EXPECT_EQ(Records[2].toArray()[1].toString(), u"Анна \"Аня\""_s);
}

TEST_F(ContactExportTest, WriteFailureIsShownAsAnError)
{
    const QString FileName = FFolder.filePath(u"no/such/folder/pelicast.csv"_s);
    TScriptedInteraction Interaction;
    // Given an interaction object, the CSV export reports the failure in one box and returns
    // false, while the spreadsheet export below throws EInOutError instead.
    EXPECT_FALSE(ExportToCsv(FGroups.tblCustomers(), FGroups.Columns(), {0}, FileName, Interaction));
    ASSERT_EQ(Interaction.Boxes.size(), 1);
    EXPECT_EQ(Interaction.Boxes[0].Text, u"Ошибка при записи в файл."_s);
    EXPECT_EQ(Interaction.Boxes[0].Title, u"Ошибка"_s);
    EXPECT_EQ(Interaction.Boxes[0].Icon, TMsgIcon::Error);
    EXPECT_THROW(ExportToSpreadsheet(FGroups.tblCustomers(), FGroups.Columns(), {0}, u"Группа"_s, FileName),
                 EInOutError);
}

TEST_F(ContactExportTest, WorkbookKeepsTextsDatesAndNumbers)
{
    // An imported group: a float column and a text column with leading zeros.
    const QString Csv = FFolder.filePath(u"in.csv"_s);
    // Semicolon-separated and without a header: a phone, a number column holding 3,5 and 12, a
    // text column where 007 and +7 keep their form, and the birthday at index 3.
    WriteBytes(Csv, "89001234567;3,5;007;01.02.1990\n+79001234568;12;+7;\n");
    TImportRequest Request;
    Request.FileName = Csv;
    Request.PhoneCode = u"7"_s;
    Request.BirthdayColumn = 3;
    ASSERT_TRUE(ImportFile(FGroups, Request, nullptr));
    // Row 1 gets Delivered and Sent, so the status columns hold values in one row and none in the
    // other.
    FDatabase.Execute(u"UPDATE Customers SET Delivered = 1, Sent = 2 WHERE ID = 1"_s);
    const QString FileName = FFolder.filePath(u"export.xlsx"_s);
    QList<int> All;
    for (int I = 0; I < FGroups.Columns().size(); ++I)
        All.append(I);
    // The sheet name holds characters that no worksheet name may have, so the export relies on
    // WorksheetName to clean it.
    ExportToSpreadsheet(FGroups.tblCustomers(), FGroups.Columns(), All, u"Группа [1]: *?/\\"_s, FileName);
    const TSheetRows Rows = ReadSpreadsheet(FileName);
    ASSERT_EQ(Rows.size(), 3);
    EXPECT_EQ(Rows[0],
              (QStringList{u"Код"_s, u"Телефон"_s, u"День рождения"_s, u"Поле 1"_s, u"Поле 2"_s, u"Доставлено"_s,
                           u"Дата отправки"_s, u"Время отправки"_s, u"Отправлено частей"_s, u"Ошибка отправки"_s}));
    // The float 3,5 reads back with its decimal comma and 12 without a fraction; 007 keeps its
    // leading zeros.
    EXPECT_EQ(Rows[1], (QStringList{u"1"_s, u"+79001234567"_s, u"01.02.1990"_s, u"3,5"_s, u"007"_s, u"Да"_s, QString(),
                                    QString(), u"2"_s, QString()}));
    EXPECT_EQ(Rows[2], (QStringList{u"2"_s, u"+79001234568"_s, QString(), u"12"_s, u"+7"_s, QString(), QString(),
                                    QString(), QString(), QString()}));
    // The same rows as CSV: a float with the decimal comma is quoted, a whole float has no fraction.
    const QString CsvOut = FFolder.filePath(u"out.csv"_s);
    ExportToCsv(FGroups.tblCustomers(), FGroups.Columns(), All, CsvOut);
    // Splitting on '\n' alone leaves the '\r' of each CRLF at the end of its line.
    const QList<QByteArray> Lines = ReadBytes(CsvOut).split('\n');
    ASSERT_GE(Lines.size(), 3);
    EXPECT_EQ(Lines[1], "1,+79001234567,01.02.1990,\"3,5\",007,Да,,,2,\r");
    EXPECT_EQ(Lines[2], "2,+79001234568,,12,+7,,,,,\r");
}

TEST_F(ContactExportTest, WorksheetNamesAreMadeValid)
{
    // A name that is already valid comes back unchanged.
    EXPECT_EQ(WorksheetName(u"Группа 1"_s), u"Группа 1"_s);
    EXPECT_EQ(WorksheetName(u"Клиенты [VIP]: *Москва*/СПб?\\"_s), u"Клиенты VIP МоскваСПб"_s);
    // Apostrophes at both ends are stripped.
    EXPECT_EQ(WorksheetName(u"'цитата'"_s), u"цитата"_s);
    // Names are cut to 31 characters.
    EXPECT_EQ(WorksheetName(QString(40, u'я')), QString(31, u'я'));
    // A name with nothing left falls back to "Группа".
    EXPECT_EQ(WorksheetName(u"[]"_s), u"Группа"_s);
    // "history" gets " 1" appended.
    EXPECT_EQ(WorksheetName(u"history"_s), u"history 1"_s);
}

TEST_F(ContactExportTest, HiddenColumnWidthsRoundTripThroughTheSettingsFile)
{
    const QString IniName = FFolder.filePath(u"Pelicast.ini"_s);
    TGridColumns Columns = FGroups.Columns();
    const int Name = PositionOf(Columns, u"D - Имя"_s);
    const int Sent = PositionOf(Columns, u"N - Отправлено частей"_s);
    Columns[Name].Width = 120;
    // Every column except Имя stays ticked, so the first choice hides only Имя.
    QList<int> Ticked;
    for (int I = 0; I < Columns.size(); ++I)
        if (I != Name)
            Ticked.append(I);
    {
        TIniFile Ini(IniName);
        // Hiding Имя stores its width of 120 in the file under ColumnWidth plus the column
        // position and sets its grid width to 0.
        EXPECT_TRUE(ApplyColumnChoice(Columns, Ticked, Ini, u"Customers"_s));
    }
    EXPECT_FALSE(Columns[Name].Visible);
    EXPECT_EQ(Columns[Name].Width, 0);
    // A status column created with width 0 is visible all the same: ticking it changes nothing.
    EXPECT_TRUE(Columns[Sent].Visible);
    EXPECT_EQ(Columns[Sent].Width, 0);
    {
        const TIniFile Ini(IniName); // written to the file
        EXPECT_EQ(Ini.ReadInteger(u"Customers"_s, u"ColumnWidth"_s + QString::number(Name), -1), 120);
    }
    // Sent is marked hidden by hand at width 0; ticking it again gives it the default 75 because
    // the file holds no width for it.
    Columns[Sent].Visible = false;
    Ticked.append(Name);
    TIniFile Ini(IniName);
    // Returns true because Имя and Sent change; the repeat call below returns false because
    // nothing is left to change.
    EXPECT_TRUE(ApplyColumnChoice(Columns, Ticked, Ini, u"Customers"_s));
    EXPECT_TRUE(Columns[Name].Visible);
    EXPECT_EQ(Columns[Name].Width, 120);
    EXPECT_TRUE(Columns[Sent].Visible);
    EXPECT_EQ(Columns[Sent].Width, 75); // never hidden through the chooser
    EXPECT_FALSE(ApplyColumnChoice(Columns, Ticked, Ini, u"Customers"_s));
    // Another table keeps its own widths.
    EXPECT_EQ(ReadHiddenColumnWidth(Ini, u"Table1"_s, Name), 75);
}

TEST_F(ContactExportTest, ShowStatusColumnsBringsBackHiddenOnes)
{
    const QString IniName = FFolder.filePath(u"Pelicast.ini"_s);
    TIniFile Ini(IniName);
    TGridColumns &Columns = FGroups.Columns();
    const int Delivered = PositionOf(Columns, u"K - Доставлено"_s);
    const int Error = PositionOf(Columns, u"O - Ошибка отправки"_s);
    const int Sent = PositionOf(Columns, u"N - Отправлено частей"_s);
    // Delivered is hidden with no stored width, while Error stays visible at width 0 with 140
    // stored for it.
    Columns[Delivered].Visible = false;
    Columns[Delivered].Width = 0;
    WriteHiddenColumnWidth(Ini, u"Customers"_s, Error, 140);
    ASSERT_EQ(Columns[Error].Width, 0);
    // The field names are joined by ';'. Delivered comes back at the default 75 and Error at its
    // stored 140, while the named ID leaves column 0 at width 0.
    EXPECT_TRUE(ShowStatusColumns(FGroups, u"DeliveredString;SendError;ID"_s, Ini));
    EXPECT_TRUE(Columns[Delivered].Visible);
    EXPECT_EQ(Columns[Delivered].Width, 75);
    EXPECT_EQ(Columns[Error].Width, 140);
    EXPECT_EQ(Columns[Sent].Width, 0); // not named
    EXPECT_EQ(Columns[0].Width, 0);    // the ID column in front is never touched
    TGridColumns Saved;
    // The changed layout is saved as well, so loading it for Customers gives back the columns as
    // they now are.
    ASSERT_TRUE(LoadColumnLayout(FDatabase, u"Customers"_s, FGroups.tblCustomersGrid().FieldNames(), Saved));
    EXPECT_EQ(Saved, Columns);
    // Visible and wide already: nothing changes.
    Columns[Delivered].Width = 33;
    // Delivered at width 33 is already visible and not at width 0, so the call changes nothing and
    // returns false.
    EXPECT_FALSE(ShowStatusColumns(FGroups, u"DeliveredString"_s, Ini));
    EXPECT_EQ(Columns[Delivered].Width, 33);
}

} // namespace
