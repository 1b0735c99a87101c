#include "app/ImportActions.h"

#include "app/AppSession.h"
#include "core/Folders.h"
#include "core/IniFile.h"
#include "runs/WorkerProgressHost.h"
#include "store/Schema.h"
#include "tests/app/AppFixture.h"
#include "tests/support/PythonTools.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// Workbooks of 97-2003 are read by the reader program of this build.
const bool XlsReaderOfTheBuild = qputenv("PELICAST_XLS_READER", PELICAST_XLS_READER);

// Contact files written by Python, independently of the program: the same three contacts in each kind. The
// names hold a quote, a separator and (where the kind can) a line break; phones are typed as people type them
// or, in workbooks, stored as a number; birthdays are texts or date cells.
const char *const ContactWriter = R"(
import sys, csv, datetime
kind, path, count = sys.argv[1], sys.argv[2], int(sys.argv[3])
header = ['Телефон', 'Имя', 'День рождения']
multiline = kind != 'cp1251'
rows = [['8 900 123-45-67', 'Иван Петров', datetime.date(1990, 2, 1)],
        [89001234568, 'Пётр "Большой"', ''],
        ['+7 (900) 123-45-69', 'Анна;\nМария' if multiline else 'Анна; Мария', '15.12.1985']]
rows += [['8%010d' % (9100000000 + i), 'Контакт %d' % i, ''] for i in range(count)]
def text(value):
    return value.strftime('%d.%m.%Y') if isinstance(value, datetime.date) else str(value)
if kind == 'cp1251':
    with open(path, 'w', newline='', encoding='cp1251') as f:
        w = csv.writer(f, delimiter=';')
        w.writerow(header)
        w.writerows([[text(v) for v in row] for row in rows])
elif kind == 'utf8':
    with open(path, 'w', newline='', encoding='utf-8') as f:
        w = csv.writer(f)
        w.writerow(header)
        w.writerows([[text(v) for v in row] for row in rows])
elif kind == 'xlsx':
    import openpyxl
    book = openpyxl.Workbook()
    sheet = book.active
    sheet.append(header)
    for row in rows:
        sheet.append(row)
    sheet['C2'].number_format = 'DD.MM.YYYY'
    book.save(path)
elif kind == 'xls':
    import xlwt
    book = xlwt.Workbook(encoding='utf-8')
    sheet = book.add_sheet('Контакты')
    date = xlwt.easyxf(num_format_str='DD.MM.YYYY')
    for r, row in enumerate([header] + rows):
        for c, value in enumerate(row):
            if isinstance(value, datetime.date):
                sheet.write(r, c, value, date)
            else:
                sheet.write(r, c, value)
    book.save(path)
)";

struct TFileKind
{
    const char *Name;
    const char *Writer; // the kind the writer above takes
    const char *Extension;
    const char *Module; // what the writer needs
    bool Spreadsheet;
};

const TFileKind FileKinds[] = {
    {"Windows1251Csv", "cp1251", "csv", "csv", false},
    {"Utf8CsvWithLineBreaks", "utf8", "csv", "csv", false},
    {"Xlsx", "xlsx", "xlsx", "openpyxl", true},
    {"Xls", "xls", "xls", "xlwt", true},
};

void PrintTo(const TFileKind &Kind, std::ostream *Out)
{
    *Out << Kind.Name;
}

// The import of the Contacts page on a started session (a new store in a temporary home): the work runs on a
// worker thread of the progress host, as under the window; the scripted person answers.
class ImportActionsTest : public SandboxTest
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(XlsReaderOfTheBuild);
        SandboxTest::SetUp();
        Deployment.VersionFileUrl = Sandbox->VersionFileUrl();
        QDir().mkpath(SettingsFolder());
        Session = std::make_unique<TAppSession>(Deployment, Interaction, &Host);
        ASSERT_EQ(Session->Startup({}), TAppSession::TStartupEnd::Ready);
        Actions = std::make_unique<TImportActions>(*Session);
    }

    // The contact file of the kind written by Python with Extra contacts after the three; empty (and the
    // test skipped) without the writer's module.
    QString WriteContacts(const TFileKind &Kind, int Extra = 0)
    {
        const QString Python = PythonWith(QString::fromLatin1(Kind.Module));
        if (Python.isEmpty())
            return QString();
        const QString FileName = Folder.filePath(u"contacts%1.%2"_s.arg(++Files).arg(QLatin1String(Kind.Extension)));
        QProcess Process;
        Process.start(Python, {u"-c"_s, QString::fromUtf8(ContactWriter), QString::fromLatin1(Kind.Writer), FileName,
                               QString::number(Extra)});
        EXPECT_TRUE(Process.waitForFinished(120000));
        EXPECT_EQ(Process.exitCode(), 0) << Process.readAllStandardError().toStdString();
        return FileName;
    }

    void AddGroup(const QString &Name)
    {
        Groups().SaveColumnLayout();
        Groups().AddGroup(Name);
    }
    void OpenBlackList() { Groups().OpenGroup(int(Groups().Tabs().size()) - 1); }
    void AddContacts(const QStringList &Phones)
    {
        for (const QString &Phone : Phones)
            Session->Database().Execute(u"INSERT INTO "_s + Groups().CurrentTableName() + u" (Phone) VALUES (:P)"_s,
                                        {{u":P"_s, Phone}});
        Groups().tblCustomers().Refresh();
        Groups().tblCustomersGrid().Refresh();
    }

    // One column of the current group in ID order, "<null>" for Null.
    QStringList Column(const QString &Name)
    {
        const TDbRows Rows =
            Session->Database().Query(u"SELECT "_s + QuoteIdentifier(Name) + u" FROM "_s +
                                      QuoteIdentifier(Groups().CurrentTableName()) + u" ORDER BY ID"_s);
        QStringList Result;
        for (const auto &Row : Rows.Rows)
            Result.append(Row.front().IsNull() ? u"<null>"_s : Row.front().ToString());
        return Result;
    }
    QStringList ColumnNames()
    {
        QStringList Names;
        for (const TColumnDef &Column : Session->Database().ListColumns(Groups().CurrentTableName()))
            Names.append(Column.Name);
        return Names;
    }
    QStringList BoxTexts() const { return Interaction.Texts(); }
    TContactGroups &Groups() { return Session->Groups(); }

    // The dialog's state for the current group with File chosen.
    std::unique_ptr<TImportDialogState> Choose(const QString &File)
    {
        std::unique_ptr<TImportDialogState> State = Actions->NewDialogState();
        EXPECT_EQ(State->ChooseFile(File), QString());
        return State;
    }

    TTemporaryDataHome Home;
    QTemporaryDir Folder;
    int Files = 0;
    TAppInteraction Interaction;
    TWorkerProgressHost Host;
    std::unique_ptr<TAppSession> Session;
    std::unique_ptr<TImportActions> Actions;
};

const QStringList ThePhones = {u"+79001234567"_s, u"+79001234568"_s, u"+79001234569"_s};
const QStringList TheNames = {u"Иван Петров"_s, u"Пётр \"Большой\""_s, u"Анна; Мария"_s};

class ImportOfEveryKindTest : public ImportActionsTest, public ::testing::WithParamInterface<TFileKind>
{
};

// Each kind of file, written by an independent writer, goes into a new group (guessed as the dialog guesses it),
// is appended to it with and without duplicates, and fills the black list; the temporary text file of a
// workbook is there while the dialog is open and gone after every import.
TEST_P(ImportOfEveryKindTest, ReplacesAGroupAppendsAndFillsTheBlackList)
{
    const TFileKind &Kind = GetParam();
    const QString File = WriteContacts(Kind);
    if (File.isEmpty())
        GTEST_SKIP() << "python3 with " << Kind.Module << " is not installed";
    AddGroup(u"Импорт"_s);

    // A new group: no question; the header, the phone and the birthday column as guessed.
    std::unique_ptr<TImportDialogState> State = Choose(File);
    EXPECT_EQ(State->TempFileName().isEmpty(), !Kind.Spreadsheet);
    const QString Temp = State->TempFileName();
    if (Kind.Spreadsheet) {
        EXPECT_TRUE(QFile::exists(Temp));
    }
    EXPECT_TRUE(State->Header());
    EXPECT_EQ(State->PhoneColumn(), 0);
    EXPECT_EQ(State->ExtraItem(), 3);
    EXPECT_FALSE(State->NeedsReplaceConfirmation());
    EXPECT_EQ(Actions->Import(*State), TImportActions::TOutcome::Imported);
    EXPECT_TRUE(State->TempFileName().isEmpty());
    if (Kind.Spreadsheet) {
        EXPECT_FALSE(QFile::exists(Temp));
    }
    EXPECT_EQ(Column(u"Phone"_s), ThePhones);
    EXPECT_EQ(Column(u"Field0"_s), TheNames);
    EXPECT_EQ(Column(u"Birthday"_s), (QStringList{u"1990-02-01"_s, u"<null>"_s, u"1985-12-15"_s}));
    EXPECT_EQ(Groups().Columns().value(2).Title, u"B - День рождения"_s);
    EXPECT_EQ(Groups().Columns().value(3).Title, u"C - Имя"_s);
    EXPECT_EQ(BoxTexts(), QStringList());

    // Appended to a table whose phone index is unique: every phone is a duplicate, and the box says so.
    State = Choose(File);
    ASSERT_TRUE(State->Controls().Append);
    State->SetAppend(true);
    EXPECT_FALSE(State->KeepDuplicates());
    EXPECT_EQ(Actions->Import(*State), TImportActions::TOutcome::Imported);
    EXPECT_EQ(Column(u"Phone"_s), ThePhones);
    EXPECT_EQ(BoxTexts(), QStringList{u"Не импортировано дублирующихся номеров: 3."_s});

    // Replaced (after the question) keeping duplicates, then appended: the rows are there twice.
    Interaction.BoxAnswers = {TMsgResult::Yes};
    State = Choose(File);
    State->SetKeepDuplicates(true);
    ASSERT_TRUE(State->NeedsReplaceConfirmation());
    EXPECT_EQ(Actions->Import(*State), TImportActions::TOutcome::Imported);
    State = Choose(File);
    State->SetAppend(true);
    EXPECT_TRUE(State->KeepDuplicates());
    EXPECT_EQ(Actions->Import(*State), TImportActions::TOutcome::Imported);
    EXPECT_EQ(Column(u"Phone"_s), ThePhones + ThePhones);
    EXPECT_EQ(Column(u"Field0"_s), TheNames + TheNames);
    ASSERT_EQ(Interaction.Boxes.size(), 2);
    EXPECT_EQ(Interaction.Boxes[1].Title, u"Подтверждение"_s);
    EXPECT_EQ(Interaction.Boxes[1].Buttons, TMsgButtons::YesNo);

    // The black list: today's date on every row, the name column is no reason unless chosen.
    OpenBlackList();
    State = Choose(File);
    EXPECT_EQ(State->ExtraItem(), 0);
    State->SetExtraItem(2);
    EXPECT_EQ(Actions->Import(*State), TImportActions::TOutcome::Imported);
    EXPECT_EQ(Column(u"Phone"_s), ThePhones);
    const QString Today = QDate::currentDate().toString(u"yyyy-MM-dd"_s);
    EXPECT_EQ(Column(u"CreatedDate"_s), (QStringList{Today, Today, Today}));
    EXPECT_EQ(Column(u"Reason"_s), TheNames);
}

INSTANTIATE_TEST_SUITE_P(Files, ImportOfEveryKindTest, ::testing::ValuesIn(FileKinds),
                         [](const auto &Info) { return std::string(Info.param.Name); });

// "Нет" to the replace question: the group keeps its rows and the converted file goes.
TEST_F(ImportActionsTest, ReplaceRefusedLeavesTheGroupAndDeletesTheConvertedFile)
{
    const QString File = WriteContacts(FileKinds[2]);
    if (File.isEmpty())
        GTEST_SKIP() << "python3-openpyxl is not installed";
    AddContacts({u"+79000000001"_s});
    std::unique_ptr<TImportDialogState> State = Choose(File);
    const QString Temp = State->TempFileName();
    ASSERT_TRUE(QFile::exists(Temp));
    Interaction.BoxAnswers = {TMsgResult::No};
    EXPECT_EQ(Actions->Import(*State), TImportActions::TOutcome::NotConfirmed);
    EXPECT_EQ(BoxTexts(), QStringList{ReplaceConfirmationText()});
    EXPECT_FALSE(QFile::exists(Temp));
    EXPECT_EQ(Column(u"Phone"_s), QStringList{u"+79000000001"_s});
    EXPECT_EQ(Host.RunCount(), 0);
}

// The stop button of a long import, replacing or appending, on a text file or a workbook: the group is as it
// was (rows, columns, grid), and the converted file is gone.
TEST_F(ImportActionsTest, StoppedImportLeavesTheGroupAsItWas)
{
    for (const TFileKind &Kind : {FileKinds[0], FileKinds[2]}) {
        for (const bool Append : {false, true}) {
            SCOPED_TRACE(std::string(Kind.Name) + (Append ? " append" : " replace"));
            const QString File = WriteContacts(Kind, 30000);
            if (File.isEmpty())
                continue;
            AddGroup(u"Большая"_s);
            AddContacts({u"+79000000001"_s, u"+79000000002"_s});
            const QStringList Columns = ColumnNames();
            const QStringList Titles = [this] {
                QStringList Result;
                for (const TGridColumn &Column : Groups().Columns())
                    Result.append(Column.Title);
                return Result;
            }();

            std::unique_ptr<TImportDialogState> State = Choose(File);
            const QString Temp = State->TempFileName();
            State->SetAppend(Append);
            Interaction.BoxAnswers = {TMsgResult::Yes};
            Actions->SetProgressDelay(0);
            int Steps = 0;
            Host.SetObserver([&Steps](const TWorkerProgressHost::TReport &Report, const auto &PressStop) {
                if (Report.Kind == TWorkerProgressHost::TReport::TKind::Step && ++Steps == 2)
                    PressStop();
            });
            EXPECT_EQ(Actions->Import(*State), TImportActions::TOutcome::Stopped);
            Host.SetObserver({});
            EXPECT_EQ(Steps, 2);
            EXPECT_TRUE(Actions->LastResult().Stopped);
            EXPECT_EQ(Column(u"Phone"_s), (QStringList{u"+79000000001"_s, u"+79000000002"_s}));
            EXPECT_EQ(ColumnNames(), Columns);
            QStringList TitlesAfter;
            for (const TGridColumn &Column : Groups().Columns())
                TitlesAfter.append(Column.Title);
            EXPECT_EQ(TitlesAfter, Titles);
            EXPECT_EQ(Groups().tblCustomersGrid().RecordCount(), 2);
            EXPECT_TRUE(QFile::exists(File));
            if (Kind.Spreadsheet) {
                EXPECT_FALSE(QFile::exists(Temp));
            }
        }
    }
    // The window showed the import's title, a bar and the time left.
    const QList<TWorkerProgressHost::TReport> Reports = Host.Reports();
    ASSERT_FALSE(Reports.isEmpty());
    EXPECT_EQ(Reports.front().Title, u"Импорт контактов"_s);
    EXPECT_EQ(Reports.front().Max, 1000);
    EXPECT_TRUE(Reports[1].Msg2.startsWith(u"До конца осталось"_s));
}

// A short import shows no window at all: the window appears only after the delay. (No child process here, so
// that the thread sanitizer looks at the import's worker.)
TEST_F(ImportActionsTest, ShortImportReportsNothing)
{
    const QString File = Folder.filePath(u"short.csv"_s);
    QByteArray Text;
    for (int I = 0; I < 10003; ++I)
        Text += "8900" + QByteArray::number(1000000 + I) + ";Имя\r\n";
    QFile Out(File);
    ASSERT_TRUE(Out.open(QIODevice::WriteOnly));
    Out.write(Text);
    Out.close();
    std::unique_ptr<TImportDialogState> State = Choose(File);
    Actions->SetProgressDelay(60000);
    EXPECT_EQ(Actions->Import(*State), TImportActions::TOutcome::Imported);
    EXPECT_EQ(Host.RunCount(), 1);
    EXPECT_TRUE(Host.Reports().isEmpty());
    EXPECT_EQ(Column(u"Phone"_s).size(), 10003);
}

// The store refuses the import (another program holds the database): the error is shown, nothing changed,
// the converted file gone.
TEST_F(ImportActionsTest, ImportTheStoreRefusesIsShownAndDeletesTheConvertedFile)
{
    const QString File = WriteContacts(FileKinds[3]);
    if (File.isEmpty())
        GTEST_SKIP() << "python3-xlwt is not installed";
    AddContacts({u"+79000000001"_s});
    std::unique_ptr<TImportDialogState> State = Choose(File);
    const QString Temp = State->TempFileName();
    ASSERT_TRUE(QFile::exists(Temp));
    State->SetAppend(true);
    {
        TDatabase Other;
        Other.Open(Session->Database().FileName());
        Other.Execute(u"BEGIN IMMEDIATE"_s);
        EXPECT_EQ(Actions->Import(*State), TImportActions::TOutcome::Failed);
        Other.Execute(u"ROLLBACK"_s);
    }
    ASSERT_EQ(Interaction.Boxes.size(), 1);
    EXPECT_EQ(Interaction.Boxes[0].Title, u"Ошибка"_s);
    EXPECT_FALSE(QFile::exists(Temp));
    EXPECT_EQ(Column(u"Phone"_s), QStringList{u"+79000000001"_s});
}

// A file that cannot be imported leaves the dialog as it was, with the file chosen before.
TEST_F(ImportActionsTest, BadFileKeepsTheFileChosenBefore)
{
    const QString Good = Folder.filePath(u"good.csv"_s);
    const QString Empty = Folder.filePath(u"empty.csv"_s);
    const QString Broken = Folder.filePath(u"broken.xlsx"_s);
    for (const auto &[Name, Bytes] : {std::pair{Good, QByteArray("89001234567;Иван\n")}, std::pair{Empty, QByteArray()},
                                      std::pair{Broken, QByteArray("PK\x03\x04 not a workbook")}}) {
        QFile Out(Name);
        ASSERT_TRUE(Out.open(QIODevice::WriteOnly));
        Out.write(Bytes);
    }
    std::unique_ptr<TImportDialogState> State = Actions->NewDialogState();
    EXPECT_EQ(State->ChooseFile(Empty), EImportError::NoDataMessage());
    EXPECT_FALSE(State->IsLoaded());
    EXPECT_FALSE(State->Controls().Ok);
    EXPECT_EQ(State->ChooseFile(Good), QString());
    EXPECT_EQ(State->ChooseFile(Broken), EImportError::BadFormatMessage());
    EXPECT_EQ(State->FileName(), Good);
    EXPECT_TRUE(State->TempFileName().isEmpty());
    EXPECT_EQ(State->PreviewRows(), (QList<QStringList>{{u"+79001234567"_s, u"Иван"_s}}));
    EXPECT_EQ(State->ChooseFile(Folder.filePath(u"missing.csv"_s)), EImportError::FileBusyMessage());
}

// Ticking append remembers the keep-duplicates box and shows what the table's own index does; unticking gives
// the remembered value back.
TEST_F(ImportActionsTest, AppendShowsTheTablesOwnDuplicateRule)
{
    struct TCase
    {
        bool UniqueIndex;
        bool KeepBefore;
        bool KeepWhileAppending;
    };
    for (const TCase &Case :
         {TCase{true, false, false}, TCase{true, true, false}, TCase{false, false, true}, TCase{false, true, true}}) {
        TImportDialogState State({false, true, Case.UniqueIndex}, u"7"_s);
        State.SetKeepDuplicates(Case.KeepBefore);
        State.SetAppend(true);
        EXPECT_EQ(State.KeepDuplicates(), Case.KeepWhileAppending);
        State.SetAppend(false);
        EXPECT_EQ(State.KeepDuplicates(), Case.KeepBefore);
    }
}

// The program's phone code selects its country in the dialog, and the one the dialog ends with is the
// program's and is in the settings file.
TEST_F(ImportActionsTest, PhoneCodeIsTakenFromAndWrittenBackToTheSettings)
{
    Session->State().SetPhoneCode(u"38"_s);
    std::unique_ptr<TImportDialogState> State = Actions->NewDialogState();
    EXPECT_EQ(State->CountryItem(), 1);
    EXPECT_EQ(State->PhoneCode(), u"38"_s);
    State->SetCountryItem(0);
    Actions->KeepPhoneCode(*State);
    EXPECT_EQ(Session->State().PhoneCode(), u"7"_s);
    EXPECT_EQ(TIniFile(GetIniFileName()).ReadString(u"Settings"_s, u"PhoneCode"_s), u"7"_s);
    // Without the box ticked the phones keep their 8.
    const QString File = Folder.filePath(u"eight.csv"_s);
    QFile Out(File);
    ASSERT_TRUE(Out.open(QIODevice::WriteOnly));
    Out.write("89001234567\n");
    Out.close();
    ASSERT_EQ(State->ChooseFile(File), QString());
    State->SetUseCountryCode(false);
    EXPECT_EQ(State->Request().PhoneCode, QString());
    EXPECT_EQ(State->PreviewRows().value(0).value(0), u"89001234567"_s);
}

} // namespace
