/*
 * Tests ReadSpreadsheet and ConvertSpreadsheet on .xlsx and .xls workbooks. Workbooks are made in
 * the fixture's temporary folder with libxlsxwriter or, for layouts it cannot write, as raw parts
 * zipped with libzip; an .xls fixture comes from the test data folder. Read rows come back as
 * text: numbers with a comma decimal separator, dates as dd.mm.yyyy, empty rows left out and
 * shorter rows padded with empty cells. A converted file is UTF-8 with a BOM, separated by
 * semicolons and ended with CRLF, and is fed to TPhoneList and ImportContacts. Failures are
 * checked by EImportError's message.
 */
#include "store/Spreadsheet.h"

#include "ContactStoreFixture.h"
#include "ImportExportSupport.h"
#include "core/Platform.h"
#include "store/ContactImport.h"
#include "store/ImportError.h"
#include "store/PhoneList.h"
#include "store/SheetSink.h"
#include "tests/core/QtPrinters.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <xlsxwriter.h>
#include <zip.h>

using namespace Qt::Literals::StringLiterals;

namespace {

QString ImportErrorOf(const QString &FileName)
{
    // The "no error" text stands for a file that read without error. Exceptions of other types
    // pass through to the test.
    try {
        ReadSpreadsheet(FileName);
    } catch (const EImportError &Error) {
        return Error.Message();
    }
    return u"no error"_s;
}

// A workbook of the Office Open XML format from the given parts, written with libzip.
void WriteZip(const QString &FileName, const QList<std::pair<const char *, QByteArray>> &Parts)
{
    int Error = 0;
    // ZIP_TRUNCATE replaces any archive of the same name, so callers can reuse one file name.
    zip_t *Archive = zip_open(QFile::encodeName(FileName).constData(), ZIP_CREATE | ZIP_TRUNCATE, &Error);
    ASSERT_NE(Archive, nullptr);
    // zip_source_buffer with 0 as its last argument does not take ownership of the buffer, and
    // libzip reads the data only at zip_close. Keep holds each part's bytes alive until then. An
    // ASSERT here returns from this helper only.
    std::vector<QByteArray> Keep;
    for (const auto &[Name, Data] : Parts) {
        Keep.push_back(Data);
        zip_source_t *Source = zip_source_buffer(Archive, Keep.back().constData(), zip_uint64_t(Data.size()), 0);
        ASSERT_GE(zip_file_add(Archive, Name, Source, ZIP_FL_ENC_UTF_8), 0);
    }
    ASSERT_EQ(zip_close(Archive), 0);
}

class SpreadsheetTest : public ContactStoreTest
{
protected:
    QString Path(const QString &Name) const { return FFolder.filePath(Name); }

    // A workbook written by libxlsxwriter: the contacts on the second sheet, which is the active one.
    QString WriteXlsx()
    {
        const QString FileName = Path(u"contacts.xlsx"_s);
        lxw_workbook *Workbook = workbook_new(QFile::encodeName(FileName).constData());
        // A decoy first sheet: its text in a result would show that the wrong sheet was read.
        lxw_worksheet *Other = workbook_add_worksheet(Workbook, "Прочее");
        worksheet_write_string(Other, 0, 0, "не этот лист", nullptr);
        lxw_worksheet *Sheet = workbook_add_worksheet(Workbook, "Контакты");
        worksheet_activate(Sheet);
        lxw_format *Date = workbook_add_format(Workbook);
        format_set_num_format(Date, "dd.mm.yyyy");
        lxw_format *DateTime = workbook_add_format(Workbook);
        // A locale-prefixed date-time format with an escaped space. It must still be recognised as
        // a date-time and read as "06.05.2020 13:45:30".
        format_set_num_format(DateTime, "[$-419]dd/mm/yyyy\\ h:mm;@");
        lxw_format *Money = workbook_add_format(Workbook);
        // A currency format with a text suffix. The value is read as the plain number 3,5, without
        // the suffix.
        format_set_num_format(Money, "#,##0.00\" руб.\"");
        const char *Headings[] = {"Телефон", "Имя", "День рождения", "Сумма", "Клиент", "Визит"};
        for (int I = 0; I < 6; ++I)
            worksheet_write_string(Sheet, 0, lxw_col_t(I), Headings[I], nullptr);
        // A phone stored as a number must come back as all its digits.
        worksheet_write_number(Sheet, 1, 0, 79001234567.0, nullptr);
        worksheet_write_string(Sheet, 1, 1, "Иванов, Пётр", nullptr);
        lxw_datetime Birthday = {1990, 2, 1, 0, 0, 0};
        worksheet_write_datetime(Sheet, 1, 2, &Birthday, Date);
        worksheet_write_number(Sheet, 1, 3, 3.5, Money);
        worksheet_write_boolean(Sheet, 1, 4, 1, nullptr);
        lxw_datetime Visit = {2020, 5, 6, 13, 45, 30};
        worksheet_write_datetime(Sheet, 1, 5, &Visit, DateTime);
        worksheet_write_string(Sheet, 3, 0, "+79001234568", nullptr);
        // "007" is a string, so its leading zeros survive. Row index 2 stays empty.
        worksheet_write_string(Sheet, 3, 1, "007", nullptr);
        worksheet_write_number(Sheet, 3, 3, -12, nullptr);
        worksheet_write_number(Sheet, 3, 4, 1234567.25, nullptr);
        EXPECT_EQ(workbook_close(Workbook), LXW_NO_ERROR);
        return FileName;
    }
};

TEST_F(SpreadsheetTest, XlsxWrittenByLibxlsxwriterIsReadFromItsActiveSheet)
{
    const TSheetRows Rows = ReadSpreadsheet(WriteXlsx());
    // The last row has no date or visit, yet it is padded to the header's six cells. The boolean
    // cell reads as TRUE.
    ASSERT_EQ(Rows.size(), 3); // the empty third row is left out
    EXPECT_EQ(Rows[0], (QStringList{u"Телефон"_s, u"Имя"_s, u"День рождения"_s, u"Сумма"_s, u"Клиент"_s, u"Визит"_s}));
    EXPECT_EQ(Rows[1], (QStringList{u"79001234567"_s, u"Иванов, Пётр"_s, u"01.02.1990"_s, u"3,5"_s, u"TRUE"_s,
                                    u"06.05.2020 13:45:30"_s}));
    EXPECT_EQ(Rows[2], (QStringList{u"+79001234568"_s, u"007"_s, QString(), u"-12"_s, u"1234567,25"_s, QString()}));
}

TEST_F(SpreadsheetTest, XlsxWithInlineStringsAndNoSharedStringsFoundThroughItsRelationships)
{
    // Another writer's layout: the workbook part under its own name, prefixed element names, no shared
    // strings, no styles, rows and cells without references, an absolute relationship target.
    const QString FileName = Path(u"inline.xlsm"_s);
    WriteZip(
        FileName,
        {{"_rels/.rels",
          R"(<?xml version="1.0"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">
<Relationship Id="r1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="book/main.xml"/></Relationships>)"},
         {"book/main.xml",
          R"(<?xml version="1.0"?><x:workbook xmlns:x="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">
<x:bookViews><x:workbookView activeTab="1"/></x:bookViews>
<x:sheets><x:sheet name="A" sheetId="1" r:id="s1"/><x:sheet name="B" sheetId="2" r:id="s2"/></x:sheets></x:workbook>)"},
         {"book/_rels/main.xml.rels",
          R"(<?xml version="1.0"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">
<Relationship Id="s1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="sheets/one.xml"/>
<Relationship Id="s2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="/book/sheets/two.xml"/></Relationships>)"},
         {"book/sheets/one.xml",
          R"(<x:worksheet xmlns:x="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><x:sheetData><x:row><x:c t="inlineStr"><x:is><x:t>wrong sheet</x:t></x:is></x:c></x:row></x:sheetData></x:worksheet>)"},
         {"book/sheets/two.xml",
          R"(<x:worksheet xmlns:x="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><x:sheetData>
<x:row><x:c t="inlineStr"><x:is><x:t>Телефон</x:t></x:is></x:c><x:c t="inlineStr"><x:is><x:r><x:t>Им</x:t></x:r><x:r><x:t xml:space="preserve">я </x:t></x:r></x:is></x:c></x:row>
<x:row><x:c><x:v>89001234567</x:v></x:c><x:c t="inlineStr"><x:is><x:t xml:space="preserve"> </x:t></x:is></x:c><x:c r="E2" t="str"><x:v>a_x000D_b</x:v></x:c></x:row>
</x:sheetData></x:worksheet>)"}});
    const TSheetRows Rows = ReadSpreadsheet(FileName);
    ASSERT_EQ(Rows.size(), 2);
    // The rich-text runs "Им" and "я " are joined with their kept space. Both rows are padded to
    // five cells because the r="E2" cell reaches column E.
    EXPECT_EQ(Rows[0], (QStringList{u"Телефон"_s, u"Имя "_s, QString(), QString(), QString()}));
    // Cells without a reference take the next column, and r="E2" jumps to E. The _x000D_ escape
    // becomes a carriage return.
    EXPECT_EQ(Rows[1], (QStringList{u"89001234567"_s, u" "_s, QString(), QString(), u"a\rb"_s}));
}

TEST_F(SpreadsheetTest, XlsFixtureIsReadWithCyrillicDatesAndNumbers)
{
    const TSheetRows Rows = ReadSpreadsheet(QStringLiteral(PELICAST_TEST_DATA_DIR) + u"/import/contacts.xls"_s);
    ASSERT_EQ(Rows.size(), 4); // the empty row is left out; the second sheet is not read
    EXPECT_EQ(Rows[0], (QStringList{u"Телефон"_s, u"Имя"_s, u"День рождения"_s, u"Сумма"_s}));
    EXPECT_EQ(Rows[1], (QStringList{u"8 (900) 123-45-67"_s, u"Иван; \"Ваня\""_s, u"01.02.1990"_s, u"3,5"_s}));
    EXPECT_EQ(Rows[2], (QStringList{u"79001234568"_s, u"Пётр"_s, u"31.12.2001"_s, u"12"_s}));
    EXPECT_EQ(Rows[3], (QStringList{u"+380441234567"_s, u"Олена"_s, QString(), QString()}));
}

TEST_F(SpreadsheetTest, ConvertedWorkbookIsImportedLikeAContactFile)
{
    // The reader's version text names the FreeXL library.
    ASSERT_FALSE(GetExcelVersion().isEmpty());
    EXPECT_TRUE(GetExcelVersion().contains(u"FreeXL"_s)) << GetExcelVersion().toStdString();
    const QString Converted = ConvertSpreadsheet(QStringLiteral(PELICAST_TEST_DATA_DIR) + u"/import/contacts.xls"_s);
    ASSERT_FALSE(Converted.isEmpty());
    EXPECT_TRUE(ReadBytes(Converted).startsWith("\xEF\xBB\xBF"));
    TPhoneList List;
    List.Load(Converted);
    EXPECT_EQ(List.Delimiter(), u';');
    // The converted file is guessed as semicolon-separated with a header, with phone item 0 and
    // birthday item 3.
    EXPECT_TRUE(List.HeaderGuess());
    EXPECT_EQ(List.PhoneItemIndex(), 0);
    EXPECT_EQ(List.BirthdayItemIndex(), 3);

    TImportRequest Request;
    Request.FileName = Converted;
    Request.Header = true;
    Request.PhoneCode = u"7"_s;
    Request.BirthdayColumn = 2;
    const TImportResult Result = ImportContacts(FDatabase, u"Customers"_s, Request);
    // The converted file is removed before the checks, so a failing expectation does not leave it
    // behind.
    QFile::remove(Converted);
    EXPECT_EQ(Result.Imported, 3);
    EXPECT_FALSE(Result.NotAllData);
    const TDbRows Rows = FDatabase.Query(u"SELECT Phone, Birthday, Field0, Field1 FROM Customers ORDER BY ID"_s);
    ASSERT_EQ(Rows.Count(), 3);
    EXPECT_EQ(Rows.Value(0, u"Phone"_s).ToString(), u"+79001234567"_s);
    EXPECT_EQ(Rows.Value(0, u"Birthday"_s).ToString(), u"1990-02-01"_s);
    EXPECT_EQ(Rows.Value(0, u"Field0"_s).ToString(), u"Иван; \"Ваня\""_s);
    // The amount column is stored as a real number: 3.5 here and 12.0 for the second row.
    EXPECT_EQ(Rows.Value(0, u"Field1"_s), TDbValue(3.5));
    EXPECT_EQ(Rows.Value(1, u"Phone"_s).ToString(), u"+79001234568"_s);
    EXPECT_EQ(Rows.Value(1, u"Field1"_s), TDbValue(12.0));
    EXPECT_EQ(Rows.Value(2, u"Phone"_s).ToString(), u"+380441234567"_s);
    EXPECT_EQ(Result.Columns[2].Title, u"B - День рождения"_s);
    EXPECT_EQ(Result.Columns[4].Title, u"D - Сумма"_s);
}

TEST_F(SpreadsheetTest, UnreadableDamagedOrForeignFilesGiveTheirMessages)
{
    const QString Busy = EImportError::FileBusyMessage();
    const QString BadFormat = u"Файл имеет неправильный формат!"_s;
    // A missing file and a folder named like a workbook both give the busy-file message, not the
    // format one.
    EXPECT_EQ(ImportErrorOf(Path(u"missing.xlsx"_s)), Busy);
    ASSERT_TRUE(QDir(FFolder.path()).mkdir(u"folder.xls"_s));
    EXPECT_EQ(ImportErrorOf(Path(u"folder.xls"_s)), Busy);

    WriteBytes(Path(u"text.xlsx"_s), "Телефон;Имя\n89001234567;Иван\n");
    EXPECT_EQ(ImportErrorOf(Path(u"text.xlsx"_s)), BadFormat);
    const QByteArray Workbook = ReadBytes(WriteXlsx());
    // Half of a valid workbook loses the zip's central directory, which sits at the end of the
    // archive.
    WriteBytes(Path(u"cut.xlsx"_s), Workbook.left(Workbook.size() / 2));
    EXPECT_EQ(ImportErrorOf(Path(u"cut.xlsx"_s)), BadFormat);
    WriteZip(Path(u"nobook.xlsx"_s), {{"hello.txt", "hi"}});
    EXPECT_EQ(ImportErrorOf(Path(u"nobook.xlsx"_s)), BadFormat);
    QByteArray Xls = ReadBytes(QStringLiteral(PELICAST_TEST_DATA_DIR) + u"/import/contacts.xls"_s);
    WriteBytes(Path(u"cut.xls"_s), Xls.left(600));
    EXPECT_EQ(ImportErrorOf(Path(u"cut.xls"_s)), BadFormat);

    const QString Empty = Path(u"empty.xlsx"_s);
    lxw_workbook *Book = workbook_new(QFile::encodeName(Empty).constData());
    workbook_add_worksheet(Book, nullptr);
    ASSERT_EQ(workbook_close(Book), LXW_NO_ERROR);
    // One sheet with no cells is not a format error; it gives the no-data message.
    EXPECT_EQ(ImportErrorOf(Empty), u"Файл не содержит данных!"_s);
    try {
        ConvertSpreadsheet(Path(u"text.xlsx"_s));
        ADD_FAILURE() << "converted a text file";
    } catch (const EImportError &Error) {
        EXPECT_EQ(Error.Message(), BadFormat);
    }
}

} // namespace

// Numbers in the "General" format LibreOffice writes as a custom code, or in a scientific format, stay
// numbers; dates stay their calendar day also where a daylight-saving change skips local midnight.
TEST_F(SpreadsheetTest, NumbersStayNumbersAndDatesKeepTheirDayInAnyTimeZone)
{
    // Moscow time is set with tzset so that local conversions meet the midnight gaps. The old TZ
    // is restored right after reading, before the result checks.
    const QByteArray OldZone = qgetenv("TZ");
    qputenv("TZ", "Europe/Moscow");
    tzset();
    const QString FileName = Path(u"formats.xlsx"_s);
    lxw_workbook *Workbook = workbook_new(QFile::encodeName(FileName).constData());
    lxw_worksheet *Sheet = workbook_add_worksheet(Workbook, nullptr);
    lxw_format *General = workbook_add_format(Workbook);
    format_set_num_format(General, "General");
    lxw_format *Scientific = workbook_add_format(Workbook);
    format_set_num_format(Scientific, "0.0E+00");
    lxw_format *Date = workbook_add_format(Workbook);
    format_set_num_format(Date, "dd.mm.yyyy");
    // 42 under the explicit "General" code reads as "42", and the phone under a scientific format
    // comes back in full digits.
    worksheet_write_number(Sheet, 0, 0, 42, General);
    worksheet_write_number(Sheet, 0, 1, 79001234567.0, Scientific);
    // Midnight of 1 April 1981 and 1984 did not exist in Moscow: clocks went from 23:59:59 to 01:00.
    lxw_datetime Gap1981 = {1981, 4, 1, 0, 0, 0};
    lxw_datetime Gap1984 = {1984, 4, 1, 0, 0, 0};
    worksheet_write_datetime(Sheet, 0, 2, &Gap1981, Date);
    worksheet_write_datetime(Sheet, 0, 3, &Gap1984, Date);
    ASSERT_EQ(workbook_close(Workbook), LXW_NO_ERROR);
    const TSheetRows Rows = ReadSpreadsheet(FileName);
    if (OldZone.isNull())
        qunsetenv("TZ");
    else
        qputenv("TZ", OldZone);
    tzset();
    ASSERT_EQ(Rows.size(), 1);
    EXPECT_EQ(Rows[0], (QStringList{u"42"_s, u"79001234567"_s, u"01.04.1981"_s, u"01.04.1984"_s}));
}

// Numbers a workbook holds are shown in plain digits, as a spreadsheet shows them: never in exponent form.
TEST_F(SpreadsheetTest, LargeAndTinyNumbersAreWrittenInPlainDigits)
{
    const QString FileName = Path(u"numbers.xlsx"_s);
    lxw_workbook *Workbook = workbook_new(QFile::encodeName(FileName).constData());
    lxw_worksheet *Sheet = workbook_add_worksheet(Workbook, nullptr);
    // 0.1 + 0.2 is not exactly 0.3 as a double, yet it reads as "0,3". 0.00001 reads without an
    // exponent.
    const double Values[] = {12345678901234567.0, 0.00001, 1234567.25, 0.1 + 0.2, -0.5};
    for (int I = 0; I < 5; ++I)
        worksheet_write_number(Sheet, 0, lxw_col_t(I), Values[I], nullptr);
    ASSERT_EQ(workbook_close(Workbook), LXW_NO_ERROR);
    const TSheetRows Rows = ReadSpreadsheet(FileName);
    ASSERT_EQ(Rows.size(), 1);
    // The writer keeps 16 significant digits of the large one: 1.234567890123457E+16.
    EXPECT_EQ(Rows[0], (QStringList{u"12345678901234570"_s, u"0,00001"_s, u"1234567,25"_s, u"0,3"_s, u"-0,5"_s}));
}

namespace {

// A minimal .xlsx whose only sheet has the given rows inside its sheetData.
void WriteSheetXml(const QString &FileName, const QByteArray &Rows)
{
    // Only the workbook, its relationships and one sheet are written, with no package relationship
    // part, so the reader must find xl/workbook.xml at its usual path.
    WriteZip(
        FileName,
        {{"xl/workbook.xml",
          R"(<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><sheets><sheet name="A" sheetId="1" r:id="s1"/></sheets></workbook>)"},
         {"xl/_rels/workbook.xml.rels",
          R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="s1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/></Relationships>)"},
         {"xl/worksheets/sheet1.xml",
          R"(<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>)" + Rows +
              "</sheetData></worksheet>"}});
}

QByteArray TextCell(const char *Reference, const char *Text)
{
    // An empty Reference leaves out the r attribute, so the cell takes the next column.
    const QByteArray At = *Reference ? QByteArray(" r=\"") + Reference + '"' : QByteArray();
    return "<c" + At + " t=\"inlineStr\"><is><t>" + Text + "</t></is></c>";
}

} // namespace

// One value in column XFD made every row 16 384 cells wide in memory and in the converted file: a 39 KB
// workbook took gigabytes. Rows now go out as long as their last value, and a value beyond column IV,
// more than a group takes, is refused with a clear error; an empty styled cell there costs nothing.
TEST_F(SpreadsheetTest, ColumnsAreBoundedAndRowsAreNotPadded)
{
    // Writes a header in column 0 and in LastColumn, 5000 phone rows with a bold blank cell in the
    // last column (index 16383), and "x" at LastColumn on row 5000. FarValue adds real text in
    // that last column on row 2. ASSERT_EQ returns from the lambda only.
    const auto Write = [&](const QString &FileName, int LastColumn, bool FarValue) {
        lxw_workbook *Workbook = workbook_new(QFile::encodeName(FileName).constData());
        lxw_worksheet *Sheet = workbook_add_worksheet(Workbook, nullptr);
        lxw_format *Bold = workbook_add_format(Workbook);
        format_set_bold(Bold);
        worksheet_write_string(Sheet, 0, 0, "Телефон", nullptr);
        worksheet_write_string(Sheet, 0, lxw_col_t(LastColumn), "Последний", nullptr);
        for (int Row = 1; Row <= 5000; ++Row) {
            worksheet_write_string(Sheet, lxw_row_t(Row), 0, QByteArray::number(79000000000LL + Row).constData(),
                                   nullptr);
            worksheet_write_blank(Sheet, lxw_row_t(Row), 16383, Bold);
        }
        worksheet_write_string(Sheet, 5000, lxw_col_t(LastColumn), "x", nullptr);
        if (FarValue)
            worksheet_write_string(Sheet, 2, 16383, "далеко", nullptr);
        ASSERT_EQ(workbook_close(Workbook), LXW_NO_ERROR);
    };

    // LastColumn = MaxSheetColumns - 1 is the widest sheet that is accepted.
    Write(Path(u"wide.xlsx"_s), MaxSheetColumns - 1, false);
    const QString Converted = ConvertSpreadsheet(Path(u"wide.xlsx"_s));
    const QList<QByteArray> Lines = ReadBytes(Converted).split('\n');
    // 5001 lines plus the empty text after the final line break.
    ASSERT_EQ(Lines.size(), 5002); // and the empty rest after the last line break
    // The header is MaxSheetColumns cells: Телефон, MaxSheetColumns - 2 empty cells and Последний,
    // joined by MaxSheetColumns - 1 semicolons. Splitting on '\n' leaves the CR of each CRLF.
    EXPECT_EQ(Lines[0], "\xEF\xBB\xBF" + u"Телефон"_s.toUtf8() + QByteArray(MaxSheetColumns - 2, ';') + ";" +
                            u"Последний\r"_s.toUtf8());
    // The styled blank in the last column adds no separators: the row ends at its phone.
    EXPECT_EQ(Lines[1], "79000000001\r");
    EXPECT_EQ(Lines[5000], "79000005000" + QByteArray(MaxSheetColumns - 1, ';') + "x\r");

    // The widest sheet read is one a group takes: a column for each.
    TImportRequest Request;
    Request.FileName = Converted;
    Request.Header = true;
    Request.PhoneCode = u"7"_s;
    const TImportResult Result = ImportContacts(FDatabase, u"Customers"_s, Request);
    QFile::remove(Converted);
    EXPECT_EQ(Result.Imported, 5000);
    const TDbRows Columns = FDatabase.Query(u"PRAGMA table_info(Customers)"_s);
    int FieldColumns = 0;
    for (qsizetype I = 0; I < Columns.Count(); ++I)
        FieldColumns += Columns.Value(I, u"name"_s).ToString().startsWith(u"Field"_s) ? 1 : 0;
    // One Field column per non-phone column of the widest allowed sheet.
    EXPECT_EQ(FieldColumns, MaxSheetColumns - 1);

    const TSheetRows Rows = ReadSpreadsheet(Path(u"wide.xlsx"_s));
    ASSERT_EQ(Rows.size(), 5001);
    // ReadSpreadsheet, unlike the converted file, pads each row to the widest row.
    EXPECT_EQ(Rows[1].size(), MaxSheetColumns);

    // One column more than allowed, and then one value in the last column, are both refused with
    // TooManyColumnsMessage, on read and on convert.
    Write(Path(u"wider.xlsx"_s), MaxSheetColumns, false);
    EXPECT_EQ(ImportErrorOf(Path(u"wider.xlsx"_s)), TooManyColumnsMessage());
    Write(Path(u"far.xlsx"_s), 1, true);
    EXPECT_EQ(ImportErrorOf(Path(u"far.xlsx"_s)), TooManyColumnsMessage());
    try {
        ConvertSpreadsheet(Path(u"far.xlsx"_s));
        ADD_FAILURE() << "converted a sheet too wide";
    } catch (const EImportError &Error) {
        EXPECT_EQ(Error.Message(), TooManyColumnsMessage());
    }
}

// Row and cell numbers are read with their bounds checked: a row numbered 9223372036854775807 made the next
// one overflow the counter. Numbers beyond the largest sheet, rows out of order and cells of another row are
// a damaged file; rows however far apart cost nothing in between.
TEST_F(SpreadsheetTest, RowNumbersAreCheckedAndGapsCostNothing)
{
    const QByteArray A = TextCell("", "a");
    const QByteArray B = TextCell("", "b");
    // Each case is a damaged file: an overflow after the largest 64-bit row number, numbers beyond
    // or below the sheet's range, a suffix after the digits, rows out of order or repeated, a cell
    // of another row, and cell references past the last row or last column.
    const QByteArray Damaged[] = {
        "<row r=\"9223372036854775807\">" + A + "</row><row>" + B + "</row>",
        "<row r=\"99999999999999999999\">" + A + "</row>",
        "<row r=\"1048577\">" + A + "</row>",
        "<row r=\"1048576\">" + A + "</row><row>" + B + "</row>",
        "<row r=\"0\">" + A + "</row>",
        "<row r=\"-3\">" + A + "</row>",
        "<row r=\"2x\">" + A + "</row>",
        "<row r=\"2\">" + A + "</row><row r=\"1\">" + B + "</row>",
        "<row r=\"2\">" + A + "</row><row r=\"2\">" + B + "</row>",
        "<row r=\"1\">" + TextCell("A2", "a") + "</row>",
        "<row>" + TextCell("A9223372036854775808", "a") + "</row>",
        "<row>" + TextCell("XFE1", "a") + "</row>",
    };
    for (const QByteArray &Rows : Damaged) {
        SCOPED_TRACE(Rows.toStdString());
        // The same file name is rewritten for each case, and WriteZip truncates it each time.
        WriteSheetXml(Path(u"rows.xlsx"_s), Rows);
        EXPECT_EQ(ImportErrorOf(Path(u"rows.xlsx"_s)), u"Файл имеет неправильный формат!"_s);
    }

    // The first and the last row of the largest sheet, rows without a number after numbered ones, and a row
    // that takes its number from its first cell.
    WriteSheetXml(Path(u"gaps.xlsx"_s), "<row r=\"1\">" + TextCell("", "first") + "</row><row r=\"500000\">" +
                                            TextCell("C500000", "c") + "</row><row>" + TextCell("", "next") +
                                            "</row><row>" + TextCell("B900000", "b") + "</row><row r=\"1048576\">" +
                                            TextCell("B1048576", "last") + "</row>");
    // No lines are written for the gaps. The unnumbered rows become 500001 and, from the B900000
    // cell, 900000. Each converted line is only as long as its last value, while ReadSpreadsheet
    // pads every row to three cells.
    const QString Converted = ConvertSpreadsheet(Path(u"gaps.xlsx"_s));
    EXPECT_EQ(ReadBytes(Converted), "\xEF\xBB\xBF"
                                    "first\r\n;;c\r\nnext\r\n;b\r\n;last\r\n");
    QFile::remove(Converted);
    const TSheetRows Rows = ReadSpreadsheet(Path(u"gaps.xlsx"_s));
    EXPECT_EQ(Rows, (TSheetRows{{u"first"_s, QString(), QString()},
                                {QString(), QString(), u"c"_s},
                                {u"next"_s, QString(), QString()},
                                {QString(), u"b"_s, QString()},
                                {QString(), u"last"_s, QString()}}));
}
