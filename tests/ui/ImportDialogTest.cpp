/*
 * Tests the import dialog end to end on a main window opened in a sandbox: contact files are
 * written by Python or as raw bytes, the dialog is driven through WhenModal callbacks set up
 * before the action that opens it, and the results are read back from the grid model, its column
 * titles and the step menu. Questions and errors go through TMessageBoxes, whose answers are
 * queued before the click that raises them and whose shown boxes are recorded for checking
 * afterwards. A last, table-driven test builds the dialog alone on a TImportDialogState and checks
 * which controls are enabled for each target and sequence of clicks.
 */
#include "ui/ImportDialog.h"

#include "app/ImportActions.h"
#include "core/Folders.h"
#include "core/ProxySettings.h"
#include "store/Schema.h"
#include "tests/app/TemporaryDataHome.h"
#include "tests/support/PythonTools.h"
#include "tests/support/SandboxFixture.h"
#include "tests/support/ScriptedInteraction.h"
#include "tests/ui/UiTestSupport.h"
#include "tests/ui/WindowSandboxTest.h"
#include "ui/ContactGridModel.h"
#include "ui/ContactsPage.h"
#include "ui/MainWindow.h"
#include "ui/MessageBoxes.h"
#include "ui/ProgressWindow.h"
#include "ui/StepMenu.h"
#include "ui/WindowInteraction.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>
#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace {

// Workbooks of 97-2003 are read by the reader program of this build.
const bool XlsReaderOfTheBuild = qputenv("PELICAST_XLS_READER", PELICAST_XLS_READER);

// Files written by Python, independently of the program: a Windows-1251 CSV (";" between fields, the name
// quoted for its ";") and a workbook (the phone of the second row a number, the first birthday a date cell).
const char *const ContactWriter = R"(
import sys, csv, datetime
kind, path = sys.argv[1], sys.argv[2]
header = ['Телефон', 'Имя', 'День рождения']
rows = [['8 900 123-45-67', 'Иван Петров', '01.02.1990'],
        ['89001234568', 'Пётр', ''],
        ['+7 (900) 123-45-69', 'Анна; Мария', '15.12.1985']]
if kind == 'cp1251':
    with open(path, 'w', newline='', encoding='cp1251') as f:
        w = csv.writer(f, delimiter=';')
        w.writerow(header)
        w.writerows(rows)
else:
    import openpyxl
    rows[0][2] = datetime.date(1990, 2, 1)
    rows[1][0] = 89001234568
    book = openpyxl.Workbook()
    book.active.append(header)
    for row in rows:
        book.active.append(row)
    book.active['C2'].number_format = 'DD.MM.YYYY'
    book.save(path)
)";

// The three phones of ContactWriter's rows as the program stores them with phone code 7: "8 900
// 123-45-67" loses its punctuation and its leading 8 and gains "+7", giving "+79001234567".
const QStringList ThePhones = {u"+79001234567"_s, u"+79001234568"_s, u"+79001234569"_s};

// The main window on the sandbox operator in a temporary home, opened on its Contacts page; the import
// dialog is driven as a person drives it.
class ImportDialogTest : public WindowSandboxTest
{
protected:
    void SetUp() override
    {
        // qputenv returns false when the variable could not be set, so every test stops here
        // rather than later failing to read a workbook.
        ASSERT_TRUE(XlsReaderOfTheBuild);
        WindowSandboxTest::SetUp();
        StartOnceBefore();
    }
    void TearDown() override
    {
        // The window was built on a reference to *Session, so it is destroyed first, and both are
        // destroyed before the base fixture tears down its sandbox.
        Window.reset();
        Session.reset();
        WindowSandboxTest::TearDown();
    }

    void OpenWindow()
    {
        // The session shares the fixture's Interaction and Progress with the window, so the
        // Progress window polled in the stop-button test is the one the import shows.
        Session = std::make_unique<TAppSession>(Deployment, Interaction, &Progress);
        TfrmMain::TOptions Options;
        Options.Sandbox = true;
        Window = std::make_unique<TfrmMain>(*Session, Interaction, Progress, Options);
        ASSERT_TRUE(Window->Start());
        Window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Window.get()));
    }

    TContactsPage *Page() const { return Window->ContactsPage(); }
    TContactGridModel *Model() const { return Page()->GridModel(); }
    // Found by its Russian text among the page's actions; null when no action has that text, which
    // the first test asserts against before using it.
    QAction *ImportAction() const
    {
        for (QAction *Action : Page()->findChildren<QAction *>())
            if (Action->text() == u"Импорт..."_s)
                return Action;
        return nullptr;
    }
    // Inserts straight into the current group's table, bypassing the import, so that a test starts
    // with a group that has rows; Refresh makes the grid show them.
    void AddContacts(const QStringList &Phones)
    {
        for (const QString &Phone : Phones)
            Session->Database().Execute(u"INSERT INTO "_s + Session->Groups().CurrentTableName() +
                                            u" (Phone, FName) VALUES (:P, 'Старый')"_s,
                                        {{u":P"_s, Phone}});
        Page()->Refresh();
    }
    // Takes the last column whose FieldName matches; if none matches, Column stays -1, the index
    // is invalid and every cell reads as an empty string.
    QStringList GridColumn(const QString &Field) const
    {
        const TGridColumns &Columns = Session->Groups().Columns();
        int Column = -1;
        for (int I = 0; I < Columns.size(); ++I)
            if (Columns[I].FieldName == Field)
                Column = I;
        QStringList Cells;
        for (int Row = 0; Row < Model()->rowCount(); ++Row)
            Cells.append(Model()->data(Model()->index(Row, Column)).toString());
        return Cells;
    }
    QStringList Titles() const
    {
        QStringList Result;
        for (const TGridColumn &Column : Session->Groups().Columns())
            Result.append(Column.Title);
        return Result;
    }
    // An empty list means the operation asked no question and showed no error.
    static QStringList BoxTexts()
    {
        QStringList Texts;
        for (const TMessageBoxes::TShownBox &Box : TMessageBoxes::Shown())
            Texts.append(Box.Text);
        return Texts;
    }

    // The contact file of the kind ("cp1251" or "xlsx") written by Python; empty without its module.
    QString WriteContacts(const QString &Kind)
    {
        // The CSV only needs Python's csv module, while the workbook needs openpyxl; an empty path
        // lets the caller skip the test.
        const QString Python = PythonWith(Kind == u"xlsx"_s ? u"openpyxl"_s : u"csv"_s);
        if (Python.isEmpty())
            return QString();
        const QString FileName = Folder.filePath(u"Контакты."_s + (Kind == u"xlsx"_s ? u"xlsx"_s : u"csv"_s));
        QProcess Process;
        // The script receives the kind and the path as sys.argv[1] and sys.argv[2]; a nonzero exit
        // prints Python's stderr with the failure.
        Process.start(Python, {u"-c"_s, QString::fromUtf8(ContactWriter), Kind, FileName});
        EXPECT_TRUE(Process.waitForFinished(60000));
        EXPECT_EQ(Process.exitCode(), 0) << Process.readAllStandardError().toStdString();
        return FileName;
    }
    // The bytes are written unchanged, so the test alone decides the file's encoding and line
    // endings.
    QString WriteText(const QString &Name, const QByteArray &Bytes)
    {
        const QString FileName = Folder.filePath(Name);
        QFile File(FileName);
        EXPECT_TRUE(File.open(QIODevice::WriteOnly));
        File.write(Bytes);
        return FileName;
    }

    QTemporaryDir Folder;
    std::unique_ptr<TAppSession> Session;
    std::unique_ptr<TfrmMain> Window;
};

// "Импорт..." of the toolbar with a Cyrillic CSV chosen in the file dialog: the preview shows the file as it will
// be stored, "ОК" imports it into the empty group without a question, and the page shows the new rows, columns
// and count.
TEST_F(ImportDialogTest, CyrillicCsvChosenInTheFileDialogFillsTheGroup)
{
    const QString File = WriteContacts(u"cp1251"_s);
    if (File.isEmpty())
        GTEST_SKIP() << "python3 is not installed";
    OpenWindow();
    ASSERT_NE(ImportAction(), nullptr);
    QStringList Header;
    QList<QStringList> Rows;
    // Starts true so that a callback that never runs still fails the check on it.
    bool OkEnabledBefore = true;
    WhenModal<TfrmImport>([&](TfrmImport &Dialog) {
        OkEnabledBefore = Dialog.OkButton()->isEnabled();
        // Set up inside the import dialog's callback, because the chooser only opens when
        // ChooseButton is clicked below.
        WhenModal<QFileDialog>([&](QFileDialog &Chooser) {
            Chooser.selectFile(File);
            // Called through QDialog's public accept(), which dispatches virtually to the
            // chooser's own accept and so takes the selected file.
            static_cast<QDialog &>(Chooser).accept();
        });
        Dialog.ChooseButton()->click();
        // The preview is read while the dialog is still open, since it exists only inside this
        // callback.
        QTableWidget *Preview = Dialog.Preview();
        for (int K = 0; K < Preview->columnCount(); ++K)
            Header.append(Preview->horizontalHeaderItem(K)->text());
        for (int Row = 0; Row < Preview->rowCount(); ++Row) {
            QStringList Cells;
            for (int K = 0; K < Preview->columnCount(); ++K)
                Cells.append(Preview->item(Row, K)->text());
            Rows.append(Cells);
        }
        EXPECT_EQ(Dialog.FileNameField()->text(), File);
        EXPECT_TRUE(Dialog.HeaderBox()->isChecked());
        // No combo box is touched, so the birthday column C must already be chosen when the file
        // loads.
        EXPECT_EQ(Dialog.BirthdayList()->currentText(), u"C - День рождения"_s);
        Dialog.OkButton()->click();
    });
    ImportAction()->trigger();

    EXPECT_FALSE(OkEnabledBefore);
    EXPECT_EQ(Header, (QStringList{u"A - Телефон"_s, u"B - Имя"_s, u"C - День рождения"_s}));
    // The quoted "Анна; Мария" stays one field despite its ";", and Пётр's empty birthday shows as
    // an empty cell.
    EXPECT_EQ(Rows, (QList<QStringList>{{ThePhones[0], u"Иван Петров"_s, u"01.02.1990"_s},
                                        {ThePhones[1], u"Пётр"_s, QString()},
                                        {ThePhones[2], u"Анна; Мария"_s, u"15.12.1985"_s}}));
    // The group was empty, so the import must ask nothing before filling it.
    EXPECT_EQ(BoxTexts(), QStringList());
    EXPECT_EQ(Model()->rowCount(), 3);
    EXPECT_EQ(GridColumn(u"Phone"_s), ThePhones);
    EXPECT_EQ(GridColumn(u"Field0"_s), (QStringList{u"Иван Петров"_s, u"Пётр"_s, u"Анна; Мария"_s}));
    EXPECT_TRUE(Titles().contains(u"C - Имя"_s));
    EXPECT_TRUE(Window->StepMenu()->Label(0)->text().contains(u"(3)"_s));
}

// A workbook over a group with rows: the replace question, answered No, leaves the group and deletes the
// converted file; answered Yes, the workbook's rows replace the group's.
TEST_F(ImportDialogTest, WorkbookReplacesTheGroupOnlyAfterTheQuestion)
{
    const QString File = WriteContacts(u"xlsx"_s);
    if (File.isEmpty())
        GTEST_SKIP() << "python3-openpyxl is not installed";
    OpenWindow();
    AddContacts({u"+79000000001"_s, u"+79000000002"_s});
    // Each round clears the recorded boxes and queues a single answer, so exactly one question is
    // expected; No runs first so that Yes leaves the final state checked below.
    for (const TMsgResult Answer : {TMsgResult::No, TMsgResult::Yes}) {
        TMessageBoxes::Reset();
        TMessageBoxes::QueueAnswer(Answer);
        QString Temp;
        WhenModal<TfrmImport>([&](TfrmImport &Dialog) {
            ASSERT_TRUE(Dialog.LoadFile(File));
            // The workbook is converted to a temporary file on loading; its name is kept so that
            // its removal can be checked after the dialog closes.
            Temp = Dialog.State().TempFileName();
            EXPECT_TRUE(QFile::exists(Temp));
            // Appending is offered only because the group already holds the two rows added above.
            EXPECT_TRUE(Dialog.AppendBox()->isEnabled());
            Dialog.OkButton()->click();
        });
        ImportAction()->trigger();
        EXPECT_EQ(BoxTexts(), QStringList{ReplaceConfirmationText()});
        EXPECT_FALSE(Temp.isEmpty());
        EXPECT_FALSE(QFile::exists(Temp));
    }
    // Only the workbook's three phones remain, so Yes replaced the two rows rather than appending
    // to them.
    EXPECT_EQ(GridColumn(u"Phone"_s), ThePhones);
    EXPECT_TRUE(Titles().contains(u"B - День рождения"_s));
    EXPECT_TRUE(Window->StepMenu()->Label(0)->text().contains(u"(3)"_s));
}

// Cancelling the dialog after a workbook was chosen: the converted file goes, nothing is imported, and the
// country chosen becomes the program's phone code.
TEST_F(ImportDialogTest, CancelDeletesTheConvertedFileAndKeepsTheCountry)
{
    const QString File = WriteContacts(u"xlsx"_s);
    if (File.isEmpty())
        GTEST_SKIP() << "python3-openpyxl is not installed";
    OpenWindow();
    QString Temp;
    QString SecondPhone;
    WhenModal<TfrmImport>([&](TfrmImport &Dialog) {
        ASSERT_TRUE(Dialog.LoadFile(File));
        Temp = Dialog.State().TempFileName();
        // Index 1 of the country list is phone code 38, and the preview follows at once:
        // 89001234568 drops its leading 8 and becomes "+38" followed by 9001234568.
        Dialog.CountryCodeList()->setCurrentIndex(1);
        SecondPhone = Dialog.Preview()->item(1, 0)->text();
        Dialog.reject();
    });
    ImportAction()->trigger();
    EXPECT_EQ(SecondPhone, u"+389001234568"_s);
    EXPECT_FALSE(Temp.isEmpty());
    EXPECT_FALSE(QFile::exists(Temp));
    EXPECT_EQ(Model()->rowCount(), 0);
    // The country chosen is kept as the program's phone code even though nothing was imported.
    EXPECT_EQ(Session->State().PhoneCode(), u"38"_s);
}

// "ОК" with a birthday column whose first value is no date: the message, and the dialog stays open until the
// column is set right.
TEST_F(ImportDialogTest, BirthdayColumnThatIsNoDateKeepsTheDialogOpen)
{
    // No header row; 31.02.1990 is not a real date, while the second row's date is valid.
    const QString File = WriteText(u"dates.csv"_s, "89001234567;31.02.1990\n89001234568;01.03.1990\n");
    OpenWindow();
    bool StillOpen = false;
    WhenModal<TfrmImport>([&](TfrmImport &Dialog) {
        ASSERT_TRUE(Dialog.LoadFile(File));
        EXPECT_EQ(Dialog.BirthdayList()->currentIndex(), 0);
        // Index 2 picks the column of dates; index 0, set again below, leaves no birthday column
        // and lets the import go through.
        Dialog.BirthdayList()->setCurrentIndex(2);
        // Queued before the click, because the error box is shown while OK is being handled.
        TMessageBoxes::QueueAnswer(TMsgResult::Ok);
        Dialog.OkButton()->click();
        // Read straight after the click: after the date error the dialog must still be open for
        // the second try.
        StillOpen = Dialog.isVisible();
        Dialog.BirthdayList()->setCurrentIndex(0);
        Dialog.OkButton()->click();
    });
    ImportAction()->trigger();
    EXPECT_TRUE(StillOpen);
    ASSERT_EQ(TMessageBoxes::Shown().size(), 1);
    EXPECT_EQ(TMessageBoxes::Shown()[0].Text, u"Неправильный формат даты. Дата должна быть в формате dd.MM.yyyy"_s);
    EXPECT_EQ(TMessageBoxes::Shown()[0].Title, u"Ошибка"_s);
    EXPECT_EQ(Model()->rowCount(), 2);
}

// A long import shows the progress window; its stop button leaves the group exactly as it was.
TEST_F(ImportDialogTest, StopButtonOfALongImportLeavesTheGroup)
{
    // 100000 rows of distinct eleven-digit phones, "8910" followed by 1000000 + I, so the import
    // runs long enough for its stop button to be clicked.
    QByteArray Text = "Телефон;Имя\r\n";
    for (int I = 0; I < 100000; ++I)
        Text += "8910" + QByteArray::number(1000000 + I) + ";Имя " + QByteArray::number(I) + "\r\n";
    const QString File = WriteText(u"large.csv"_s, Text);
    OpenWindow();
    AddContacts({u"+79000000001"_s, u"+79000000002"_s});
    const QStringList TitlesBefore = Titles();
    // A zero delay shows the progress window as soon as the import starts instead of after a wait.
    Page()->ImportActions().SetProgressDelay(0);
    bool StopShown = false;
    // Parented to the window so that it is deleted with it; it stops itself before clicking, so
    // stop is pressed only once.
    auto *Poll = new QTimer(Window.get());
    QObject::connect(Poll, &QTimer::timeout, Window.get(), [&] {
        TfrmProgress *Current = Progress.CurrentWindow();
        if (Current != nullptr && Current->isVisible() && Current->StopButtonVisible()) {
            StopShown = true;
            Poll->stop();
            Current->StopButton()->click();
        }
    });
    Poll->start(5);
    // Answers the replace question, which comes up because the group holds two rows.
    TMessageBoxes::QueueAnswer(TMsgResult::Yes);
    WhenModal<TfrmImport>([&](TfrmImport &Dialog) {
        ASSERT_TRUE(Dialog.LoadFile(File));
        Dialog.OkButton()->click();
    });
    ImportAction()->trigger();
    EXPECT_TRUE(StopShown);
    EXPECT_TRUE(Page()->ImportActions().LastResult().Stopped);
    EXPECT_EQ(GridColumn(u"Phone"_s), (QStringList{u"+79000000001"_s, u"+79000000002"_s}));
    EXPECT_EQ(Titles(), TitlesBefore);
    // Counted in the database itself, not the grid, so rows written before the stop and not yet
    // shown would still be caught.
    EXPECT_EQ(Session->Database().QueryValue(u"SELECT COUNT(*) FROM Customers"_s).ToString(), u"2"_s);
    EXPECT_TRUE(Window->StepMenu()->Label(0)->text().contains(u"(2)"_s));
}

// What the dialog enables, for each target and state, with its controls clicked as a person clicks them.
TEST(ImportDialogControlsTest, EnablingFollowsTheTargetAndTheChoices)
{
    // The dialog runs on its own state and a scripted person, with no main window or session.
    QTemporaryDir Folder;
    const QString File = Folder.filePath(u"contacts.csv"_s);
    {
        QFile Out(File);
        ASSERT_TRUE(Out.open(QIODevice::WriteOnly));
        Out.write("Телефон;Имя\n89001234567;Иван\n");
    }
    enum TStep
    {
        Load,
        TickAppend,
        UntickCountry,
        UntickAppend
    };
    struct TCase
    {
        const char *Name;
        TImportDialogState::TTarget Target;
        QList<TStep> Steps;
        // Expected: header, phone list, country box, country list, birthday/reason list, append, keep
        // duplicates, OK; the birthday list shown (else the reason list); keep duplicates ticked.
        const char *Enabled; // '1' enabled, '0' not
        bool BirthdayShown;
        bool KeepTicked;
    };
    // Each Enabled string follows the widget order of the loop below; for example EmptyGroup's
    // "11111011" has append disabled, and AppendToUniquePhones' "11111101" shows that ticking
    // append disables keep duplicates.
    const QList<TCase> Cases = {
        {"BeforeAFile", {false, true, true}, {}, "00000000", true, false},
        {"EmptyGroup", {false, false, true}, {Load}, "11111011", true, false},
        {"GroupWithRows", {false, true, true}, {Load}, "11111111", true, false},
        {"AppendToUniquePhones", {false, true, true}, {Load, TickAppend}, "11111101", true, false},
        {"AppendToKeptDuplicates", {false, true, false}, {Load, TickAppend}, "11111101", true, true},
        {"AppendUnticked", {false, true, false}, {Load, TickAppend, UntickAppend}, "11111111", true, false},
        {"NoCountryCode", {false, false, true}, {Load, UntickCountry}, "11101011", true, false},
        {"BlackList", {true, true, true}, {Load}, "11111111", false, false},
        {"BlackListBeforeAFile", {true, false, true}, {}, "00000000", false, false},
    };
    for (const TCase &Case : Cases) {
        SCOPED_TRACE(Case.Name);
        // Every case starts with phone code 7.
        TImportDialogState State(Case.Target, u"7"_s);
        TScriptedInteraction Person;
        TfrmImport Dialog(State, Person);
        Dialog.show();
        for (const TStep Step : Case.Steps) {
            switch (Step) {
            case Load:
                ASSERT_TRUE(Dialog.LoadFile(File));
                break;
            case TickAppend:
            // Both steps click the same box, so whether a click ticks or unticks it depends only
            // on its place in the sequence.
            case UntickAppend:
                Dialog.AppendBox()->click();
                break;
            case UntickCountry:
                Dialog.CountryCodeBox()->click();
                break;
            }
        }
        // The target's IsBlackList decides whether the reason list or the birthday list takes the
        // fifth place of the Enabled string.
        QComboBox *Extra = Case.Target.IsBlackList ? Dialog.ReasonList() : Dialog.BirthdayList();
        QString Enabled;
        // This order must match the order of the characters in each case's Enabled string.
        for (const QWidget *Widget : std::initializer_list<const QWidget *>{
                 Dialog.HeaderBox(), Dialog.PhoneColumnList(), Dialog.CountryCodeBox(), Dialog.CountryCodeList(), Extra,
                 Dialog.AppendBox(), Dialog.KeepDuplicatesBox(), Dialog.OkButton()})
            Enabled += Widget->isEnabled() ? u'1' : u'0';
        EXPECT_EQ(Enabled, QString::fromLatin1(Case.Enabled));
        EXPECT_TRUE(Dialog.ChooseButton()->isEnabled());
        // isVisible is only meaningful because the dialog was shown above; on a hidden dialog both
        // lists would read as not visible.
        EXPECT_EQ(Dialog.BirthdayList()->isVisible(), Case.BirthdayShown);
        EXPECT_EQ(Dialog.ReasonList()->isVisible(), !Case.BirthdayShown);
        EXPECT_EQ(Dialog.KeepDuplicatesBox()->isChecked(), Case.KeepTicked);
        // Neither loading a file nor any click may raise a message box in these cases.
        EXPECT_TRUE(Person.Boxes.isEmpty());
        // The description tells what to do next.
        EXPECT_EQ(Dialog.DescriptionLabel()->text().startsWith(u"Выберите CSV файл"_s), Case.Steps.isEmpty());
    }
}

} // namespace
