#include "ImportExportSupport.h"
#include "store/ImportError.h"
#include "store/Spreadsheet.h"
#include "store/XlsReaderProcess.h"
#include "store/XlsReaderProtocol.h"
#include "tests/core/QtPrinters.h"
#include "tests/support/PythonTools.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QTemporaryDir>

#include <cstring>
#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// The store's tests read .xls workbooks with the reader program of the build, which is not next to them.
const bool XlsReaderOfTheBuild = qputenv("PELICAST_XLS_READER", PELICAST_XLS_READER);

const QString BadFormat = u"Файл имеет неправильный формат!"_s;

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool SanitizedBuild = true;
#elif defined(__has_feature)
constexpr bool SanitizedBuild = __has_feature(address_sanitizer) || __has_feature(thread_sanitizer);
#else
constexpr bool SanitizedBuild = false;
#endif

QString Fixture()
{
    return QStringLiteral(PELICAST_TEST_DATA_DIR) + u"/import/contacts.xls"_s;
}

// The rows of the fixture as the reader gives them.
const TSheetRows FixtureRows = {
    {u"Телефон"_s, u"Имя"_s, u"День рождения"_s, u"Сумма"_s},
    {u"8 (900) 123-45-67"_s, u"Иван; \"Ваня\""_s, u"01.02.1990"_s, u"3,5"_s},
    {u"79001234568"_s, u"Пётр"_s, u"31.12.2001"_s, u"12"_s},
    {u"+380441234567"_s, u"Олена"_s},
};

// Collects what the reader process sends.
class TCollectedRows : public TSheetSink
{
public:
    TSheetRows Rows;

protected:
    void Write(const QStringList &Cells) override { Rows.append(Cells); }
};

template <class TWork>
QString ImportErrorOf(TWork Work)
{
    try {
        Work();
    } catch (const EImportError &Error) {
        return Error.Message();
    }
    return u"no error"_s;
}

// A Python interpreter that has the module, or an empty name. The system's own comes first: Debian's
// python3-xlwt and python3-xlrd install there, also where another python3 is first on the path.
class XlsReaderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(XlsReaderOfTheBuild);
        ASSERT_TRUE(FFolder.isValid());
    }
    void TearDown() override { qunsetenv("PELICAST_XLS_READER_FAULT"); }

    QString Path(const QString &Name) const { return FFolder.filePath(Name); }

    QTemporaryDir FFolder;
};

// FreeXL 1.0.6 reads outside its buffers on this file (one record length of the fixture made 0xFF) and
// dies of it; in the program that was the end of the program. Now only the reader process dies, and the
// file is damaged.
TEST_F(XlsReaderTest, WorkbookThatCrashesFreeXlIsADamagedFile)
{
    QByteArray Data = ReadBytes(Fixture());
    ASSERT_EQ(Data[1884], '\x05');
    Data[1884] = '\xFF';
    WriteBytes(Path(u"crash.xls"_s), Data);
    EXPECT_EQ(ImportErrorOf([&] { ReadSpreadsheet(Path(u"crash.xls"_s)); }), BadFormat);
    EXPECT_EQ(ImportErrorOf([&] { ConvertSpreadsheet(Path(u"crash.xls"_s)); }), BadFormat);

    // Cut or overwritten anywhere, the workbook reads as damaged, or as whatever rows FreeXL still finds.
    const QByteArray Whole = ReadBytes(Fixture());
    for (const qsizetype Cut : {600, 1536, 2100, 3000, 4500, 5000}) {
        WriteBytes(Path(u"cut.xls"_s), Whole.left(Cut));
        EXPECT_EQ(ImportErrorOf([&] { ReadSpreadsheet(Path(u"cut.xls"_s)); }), BadFormat) << Cut;
    }
    for (qsizetype Offset = 512; Offset < Whole.size(); Offset += 97) {
        QByteArray Mangled = Whole;
        Mangled[Offset] = char(~Mangled[Offset]);
        WriteBytes(Path(u"mangled.xls"_s), Mangled);
        const QString Error = ImportErrorOf([&] { ReadSpreadsheet(Path(u"mangled.xls"_s)); });
        EXPECT_TRUE(Error == BadFormat || Error == u"no error"_s || Error == EImportError::NoDataMessage() ||
                    Error == TooManyColumnsMessage())
            << Offset << ": " << Error.toStdString();
    }
}

// The reader process ends in every way a damaged file can make it end: each is a damaged file, in time.
TEST_F(XlsReaderTest, ReaderThatCrashesHangsOrTalksNonsenseMeansADamagedFile)
{
    TXlsReaderProcess Reader;
    Reader.SetProgram(QStringLiteral(PELICAST_XLS_READER_FAULTS));
    {
        // Without a fault this build reads as the real one.
        TCollectedRows Sink;
        Reader.Read(Fixture(), Sink);
        EXPECT_EQ(Sink.Rows, FixtureRows);
    }
    const char *Faults[] = {
        "abort",      // killed by a signal
        "garbage",    // exits normally after output that is no valid UTF-8
        "unfinished", // exits normally before its output is complete
        "memory",     // needs more memory than the limit lets it have
    };
    for (const char *Fault : Faults) {
        SCOPED_TRACE(Fault);
        // Sanitized builds run the reader without the memory limit (XlsReaderProcess.cpp).
        if (std::strcmp(Fault, "memory") == 0 && SanitizedBuild)
            continue;
        qputenv("PELICAST_XLS_READER_FAULT", Fault);
        TCollectedRows Sink;
        EXPECT_EQ(ImportErrorOf([&] { Reader.Read(Fixture(), Sink); }), BadFormat);
    }

    qputenv("PELICAST_XLS_READER_FAULT", "hang");
    Reader.SetTimeLimit(std::chrono::milliseconds(300));
    QElapsedTimer Clock;
    Clock.start();
    TCollectedRows Sink;
    EXPECT_EQ(ImportErrorOf([&] { Reader.Read(Fixture(), Sink); }), BadFormat);
    EXPECT_GE(Clock.elapsed(), 300);
}

TEST_F(XlsReaderTest, MissingReaderProgramMeansNoSpreadsheetSupport)
{
    TXlsReaderProcess Reader;
    Reader.SetProgram(Path(u"no-such-reader"_s));
    TCollectedRows Sink;
    EXPECT_EQ(ImportErrorOf([&] { Reader.Read(Fixture(), Sink); }), EImportError::NoSpreadsheetSupportMessage());
}

// Writes with xlwt a workbook of formulas, then puts in the results the workbook saves with them, as Excel
// does: xlwt itself saves none (an empty text for every formula), and no other writer here saves them in an
// .xls. A text result goes into a STRING record after its formula, written over the number cells xlwt put
// there for the room; a longer one goes on in a CONTINUE record. The file's records keep their sizes, so
// the rest of the workbook stays as xlwt made it. Prints the cells as xlrd reads them when it is there.
const char *FormulaWorkbookScript = R"PY(
import json, struct, sys, xlwt
out = sys.argv[1]
book = xlwt.Workbook(encoding='utf-8')
sheet = book.add_sheet('Контакты')
date = xlwt.easyxf(num_format_str='dd.mm.yyyy')
for column, title in enumerate(['Телефон', 'Имя', 'Сумма', 'Клиент', 'День рождения', 'Ошибка', 'Пусто']):
    sheet.write(0, column, title)
sheet.write(1, 0, xlwt.Formula('"7900"&"1234567"'))
sheet.write(1, 1, 0.123456789)
sheet.write(1, 2, xlwt.Formula('7/2'))
sheet.write(1, 3, xlwt.Formula('1=1'))
sheet.write(1, 4, xlwt.Formula('DATE(1990;2;1)'), date)
sheet.write(1, 5, xlwt.Formula('1/0'))
sheet.write(1, 6, xlwt.Formula('""'))
sheet.write(2, 0, '+79001234568')
sheet.write(2, 1, xlwt.Formula('"Анна "&"Петрова"'))
sheet.write(2, 2, 0.123456789)
sheet.write(2, 3, 0.987654321)
sheet.write(2, 4, True)
sheet.write(2, 5, False)
book.save(out)

data = bytearray(open(out, 'rb').read())
def record(pos):
    return struct.unpack_from('<HH', data, pos)
# xlwt puts the workbook stream right after the header, in one piece.
formulas, pos = [], 512
while pos + 4 <= len(data):
    kind, size = record(pos)
    if kind == 0x0006:
        formulas.append(pos)
    if kind == 0x000A and formulas:
        break
    pos += 4 + size
assert len(formulas) == 7, formulas
def result(pos, raw):
    data[pos + 10:pos + 18] = raw
def after(pos):
    return pos + 4 + record(pos)[1]
text, number, boolean, day, error, empty, name = formulas
result(text, bytes([0, 0, 0, 0, 0, 0, 0xFF, 0xFF]))
room = after(text)
assert record(room) == (0x0203, 14)
data[room:room + 18] = struct.pack('<HHHB', 0x0207, 14, 11, 0) + b'79001234567'
result(number, struct.pack('<d', 3.5))
result(boolean, bytes([1, 0, 1, 0, 0, 0, 0xFF, 0xFF]))
result(day, struct.pack('<d', 32905.0))
result(error, bytes([2, 0, 7, 0, 0, 0, 0xFF, 0xFF]))
result(name, bytes([0, 0, 0, 0, 0, 0, 0xFF, 0xFF]))
room = after(name)
assert record(room) == (0x0203, 14) and record(room + 18) == (0x0203, 14)
first, rest = 'Анна ', 'Петрова'
data[room:room + 36] = (struct.pack('<HHHB', 0x0207, 13, 12, 1) + first.encode('utf-16-le') +
                        struct.pack('<HHB', 0x003C, 15, 1) + rest.encode('utf-16-le'))
open(out, 'wb').write(data)

try:
    import xlrd
except ImportError:
    sys.exit(0)
sheet = xlrd.open_workbook(out).sheet_by_index(0)
print(json.dumps([[[cell.ctype, cell.value] for cell in sheet.row(row)] for row in range(sheet.nrows)]))
)PY";

// Formula cells come with the result the workbook saved, booleans read TRUE and FALSE as in an .xlsx, an
// error as its code; xlrd, another reader, finds the same values in the file.
TEST_F(XlsReaderTest, FormulasGiveTheirSavedResultsAndBooleansReadAsInXlsx)
{
    const QString Python = PythonWith(u"xlwt"_s);
    if (Python.isEmpty())
        GTEST_SKIP() << "python3-xlwt is not installed";
    const QString FileName = Path(u"formulas.xls"_s);
    QProcess Script;
    Script.start(Python, {u"-c"_s, QString::fromUtf8(FormulaWorkbookScript), FileName});
    ASSERT_TRUE(Script.waitForFinished(60000));
    ASSERT_EQ(Script.exitCode(), 0) << Script.readAllStandardError().toStdString();
    const QByteArray Xlrd = Script.readAllStandardOutput().trimmed();
    if (!Xlrd.isEmpty()) {
        // Types: 1 text, 2 number, 3 date, 4 boolean, 5 error, 0 empty.
        EXPECT_EQ(QJsonDocument::fromJson(Xlrd).toJson(QJsonDocument::Compact).toStdString(),
                  QJsonDocument::fromJson(u"[[[1,\"Телефон\"],[1,\"Имя\"],[1,\"Сумма\"],[1,\"Клиент\"],"
                                          u"[1,\"День рождения\"],[1,\"Ошибка\"],[1,\"Пусто\"]],"
                                          u"[[1,\"79001234567\"],[0,\"\"],[2,3.5],[4,1],[3,32905.0],[5,7],[1,\"\"]],"
                                          u"[[1,\"+79001234568\"],[1,\"Анна Петрова\"],[0,\"\"],[0,\"\"],[4,1],[4,0],"
                                          u"[0,\"\"]]]"_s.toUtf8())
                      .toJson(QJsonDocument::Compact)
                      .toStdString());
    }
    const TSheetRows Rows = ReadSpreadsheet(FileName);
    ASSERT_EQ(Rows.size(), 3);
    EXPECT_EQ(Rows[0], (QStringList{u"Телефон"_s, u"Имя"_s, u"Сумма"_s, u"Клиент"_s, u"День рождения"_s, u"Ошибка"_s,
                                    u"Пусто"_s}));
    EXPECT_EQ(Rows[1], (QStringList{u"79001234567"_s, QString(), u"3,5"_s, u"TRUE"_s, u"01.02.1990"_s, u"#DIV/0!"_s,
                                    QString()}));
    EXPECT_EQ(Rows[2], (QStringList{u"+79001234568"_s, u"Анна Петрова"_s, QString(), QString(), u"TRUE"_s, u"FALSE"_s,
                                    QString()}));
}

// The cells the reader writes read back as the program's cell texts, in its locale and date system.
TEST(XlsReaderOutputTest, ReadersLinesReadBackAsCellTexts)
{
    std::vector<TXlsCell> Cells(7);
    Cells[0] = {TXlsCell::TKind::Text, u"a\tb\\c\nd\r"_s};
    Cells[1] = {TXlsCell::TKind::Number, QString(), 79001234567.0};
    Cells[2] = {TXlsCell::TKind::Number, QString(), 0.1 + 0.2};
    Cells[3] = {TXlsCell::TKind::SerialDate, QString(), 32905.5};
    Cells[4] = {TXlsCell::TKind::Boolean, QString(), 1};
    Cells[6] = {TXlsCell::TKind::IsoDate, u"2001-12-31"_s};
    TXlsReaderOutput Output;
    QStringList Row;
    EXPECT_EQ(Output.Read(XlsDateSystemLine(true), Row), TXlsReaderOutput::TLine::Header);
    EXPECT_EQ(Output.Read(XlsRowLine(Cells), Row), TXlsReaderOutput::TLine::Row);
    EXPECT_EQ(Row, (QStringList{u"a\tb\\c\nd\r"_s, u"79001234567"_s, u"0,3"_s, u"02.02.1994 12:00:00"_s, u"TRUE"_s,
                                QString(), u"31.12.2001"_s}));
    EXPECT_FALSE(Output.Complete());
    EXPECT_EQ(Output.Read(XlsEndLine(1), Row), TXlsReaderOutput::TLine::End);
    EXPECT_TRUE(Output.Complete());
}

// Anything but the reader's own output is broken, however it starts.
TEST(XlsReaderOutputTest, AnythingElseIsBroken)
{
    QByteArray TooWide("R");
    for (int I = 0; I <= MaxSheetColumns; ++I)
        TooWide += "\tn1";
    const QList<QByteArray> Cases[] = {
        {"R\tta"},                     // a row before the date system
        {"W\t2000"},                   // no date system
        {"W\t1900", "R\tta\\q"},       // an escape the reader does not write
        {"W\t1900", "R\tt\xFF\xFE"},   // no UTF-8
        {"W\t1900", "R\tt"},           // a text without text
        {"W\t1900", "R\tn1e999"},      // no finite number
        {"W\t1900", "R\tn12abc"},      // no number
        {"W\t1900", "R\tb2"},          // no boolean
        {"W\t1900", "R\tx1"},          // no kind of cell
        {"W\t1900", "R\t\t"},          // a row without a value
        {"W\t1900", TooWide},          // a row wider than the import takes
        {"W\t1900", "R\tta", "E\t2"},  // rows lost on the way
        {"W\t1900", "E\t0", "R\tta"},  // anything after the end
        {"W\t1900", "R\tta", "E\t-1"}, // no count
    };
    for (const QList<QByteArray> &Lines : Cases) {
        SCOPED_TRACE(Lines.join('|').toStdString());
        TXlsReaderOutput Output;
        QStringList Row;
        for (qsizetype I = 0; I + 1 < Lines.size(); ++I)
            ASSERT_NE(Output.Read(Lines[I], Row), TXlsReaderOutput::TLine::Broken);
        EXPECT_EQ(Output.Read(Lines.back(), Row), TXlsReaderOutput::TLine::Broken);
        EXPECT_FALSE(Output.Complete());
    }
}

} // namespace
