/*
 * Tests the contacts page by driving the real main window on a sandbox session kept in a temporary
 * home. Each test opens the window with OpenWindow, fills the current group's table straight
 * through the database with AddContacts, then acts through the grid, keys, menus and dialogs. It
 * checks the model, the grid, the step menu and status texts, the message boxes shown, and the
 * rows read back with Stored. A modal dialog is answered by a handler queued with WhenModal before
 * the call that opens it, and message box answers are queued with TMessageBoxes::QueueAnswer in
 * the same way. Several tests close and reopen the window to check what a restart keeps.
 */
#include "ui/ContactsPage.h"

#include "app/AccountWizard.h"
#include "core/Folders.h"
#include "core/ProxySettings.h"
#include "sending/Sender.h"
#include "store/GridEditing.h"
#include "store/Schema.h"
#include "tests/app/TemporaryDataHome.h"
#include "tests/support/PythonTools.h"
#include "tests/support/SandboxFixture.h"
#include "tests/ui/UiTestSupport.h"
#include "tests/ui/WindowSandboxTest.h"
#include "ui/AccountWizardDialog.h"
#include "ui/ContactGrid.h"
#include "ui/ContactGridModel.h"
#include "ui/DbPasswordDialog.h"
#include "ui/DbSettingsDialog.h"
#include "ui/FieldSelectionDialog.h"
#include "ui/FilterDialog.h"
#include "ui/HeaderBand.h"
#include "ui/MainWindow.h"
#include "ui/MessageBoxes.h"
#include "ui/NameDialog.h"
#include "ui/ProgressWindow.h"
#include "ui/SendMessageDialog.h"
#include "ui/StatusPanels.h"
#include "ui/StepMenu.h"
#include "ui/WindowInteraction.h"

#include <QAbstractItemModelTester>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTabBar>
#include <QTest>

#include <gtest/gtest.h>
#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace {

// The main window on the sandbox operator in a temporary home, opened on its Contacts page.
class ContactsPageTest : public WindowSandboxTest
{
protected:
    void SetUp() override
    {
        WindowSandboxTest::SetUp();
        StartOnceBefore();
    }
    // The window is built on *Session, so it is destroyed first and never outlives that session;
    // both go before the base fixture tears down.
    void TearDown() override
    {
        Window.reset();
        Session.reset();
        WindowSandboxTest::TearDown();
    }

    // Builds a fresh session and a sandbox window whose file opening and save-name questions land
    // in the fixture's lists instead of the desktop. Call it again to simulate a restart on the
    // same data home.
    void OpenWindow()
    {
        // Dropping the old window first keeps it from outliving the session that the next line
        // replaces.
        Window.reset();
        Session = std::make_unique<TAppSession>(Deployment, Interaction, &Progress);
        TfrmMain::TOptions Options;
        Options.Sandbox = true;
        Options.SandboxCode = TfrmAccountWizard::SandboxCodes(Sandbox.get());
        // Files the window asks to open are only recorded, so the export test can check that the
        // workbook was opened after it was written.
        Options.OpenFile = [this](const QString &FileName) { OpenedFiles.append(FileName); };
        // Each save question is recorded as "filter default-name" and answered with SaveAs, which
        // a test sets before exporting.
        Options.AskSaveFileName = [this](const QString &Filter, const QString &DefaultName) {
            SaveQuestions.append(Filter + u" "_s + DefaultName);
            return SaveAs;
        };
        Window = std::make_unique<TfrmMain>(*Session, Interaction, Progress, Options);
        ASSERT_TRUE(Window->Start());
        Window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Window.get()));
        Window->activateWindow();
        // The grid takes the focus from the start, because tests send Insert, Delete, Up and wheel
        // events to it.
        Grid()->setFocus();
    }

    void AddContacts(int Count, const QString &Table = StoreTables::Customers)
    {
        TDatabase &Database = Session->Database();
        const bool BlackList = Table == StoreTables::BlackList;
        TDbTransaction Transaction(Database);
        TDbStatement Insert(Database, BlackList
                                          ? u"INSERT INTO BlackList (Phone) VALUES (:Phone)"_s
                                          : u"INSERT INTO "_s + Table + u" (Phone, FName) VALUES (:Phone, :Name)"_s);
        for (int I = 1; I <= Count; ++I) {
            // I = 3 pads to 0000003 and gives +79000000003; I = 600 gives +79000000600.
            Insert.Bind(u":Phone"_s, u"+7900%1"_s.arg(I, 7, 10, QChar(u'0')));
            if (!BlackList)
                Insert.Bind(u":Name"_s, u"Имя %1"_s.arg(I));
            Insert.Execute();
            // Reset lets the same statement run again with the next row's values.
            Insert.Reset();
        }
        Transaction.Commit();
        Page()->Refresh();
    }

    TContactsPage *Page() const { return Window->ContactsPage(); }
    TContactGrid *Grid() const { return Page()->Grid(); }
    TContactGridModel *Model() const { return Page()->GridModel(); }
    // The table view behind the customers grid, whose RecNo and State tests read to see the cursor
    // and whether an edit is pending.
    TTableView &View() { return Session->Groups().tblCustomersGrid(); }
    // Looks the field up in the session's column list and returns its position, or -1 if it is
    // absent. After a column is moved by its heading, this reports the new position.
    int Column(const QString &Field) const
    {
        const TGridColumns &Columns = Session->Groups().Columns();
        for (int I = 0; I < Columns.size(); ++I)
            if (Columns[I].FieldName == Field)
                return I;
        return -1;
    }
    // Reads the display text through the model, so it shows pending, not yet written edits.
    QString Cell(int Row, const QString &Field) const
    {
        return Model()->data(Model()->index(Row, Column(Field))).toString();
    }
    // Reads straight from the database, so it shows only what has been written, never a pending
    // edit.
    QString Stored(const QString &Sql) { return Session->Database().QueryValue(Sql).ToString(); }
    // Types Text into the cell (an editor opened, the text typed, the editor left open).
    QLineEdit *TypeInto(int Row, const QString &Field, const QString &Text)
    {
        const QModelIndex Index = Model()->index(Row, Column(Field));
        Grid()->setCurrentIndex(Index);
        Grid()->edit(Index);
        QLineEdit *Editor = nullptr;
        // The open editor is taken to be the last visible line edit under the viewport. If the
        // cell opened none, the caller gets nullptr.
        for (QLineEdit *Candidate : Grid()->viewport()->findChildren<QLineEdit *>())
            if (Candidate->isVisible())
                Editor = Candidate;
        if (Editor == nullptr)
            return nullptr;
        // Selecting everything first makes the typed text replace the cell's content instead of
        // adding to it.
        Editor->selectAll();
        QTest::keyClicks(Editor, Text);
        return Editor;
    }
    // Enter in a cell editor: the delegate hands the text over and closes the editor on the next turn of the
    // event loop.
    static void PressEnter(QLineEdit *Editor)
    {
        QTest::keyClick(Editor, Qt::Key_Return);
        QCoreApplication::processEvents();
    }
    // Texts of the boxes recorded since the last TMessageBoxes::Reset, in recorded order.
    QStringList BoxTexts() const
    {
        QStringList Texts;
        for (const TMessageBoxes::TShownBox &Box : TMessageBoxes::Shown())
            Texts.append(Box.Text);
        return Texts;
    }

    std::unique_ptr<TAppSession> Session;
    std::unique_ptr<TfrmMain> Window;
    // Collected by the OpenFile hook that OpenWindow installs; SaveQuestions is filled by the
    // AskSaveFileName hook.
    QStringList OpenedFiles;
    QStringList SaveQuestions;
    QString SaveAs; // the answer to the export's save dialog
};

// Three rows give a count of "(3)" on the first step label and put the group's name at the end of
// the window title. Headings carry a letter code before the field's title, and the second status
// panel shows that no filter is active.
TEST_F(ContactsPageTest, ShowsTheGroupWithItsCountTitleAndColumns)
{
    OpenWindow();
    AddContacts(3);
    EXPECT_EQ(Model()->rowCount(), 3);
    EXPECT_EQ(Cell(2, u"Phone"_s), u"+79000000003"_s);
    EXPECT_EQ(Window->StepMenu()->Label(0)->text().contains(u"(3)"_s), true);
    EXPECT_TRUE(Window->windowTitle().endsWith(u" - Группа 1"_s));
    // The ID column is kept in the list but out of sight; the titles carry the codes.
    EXPECT_TRUE(Grid()->isColumnHidden(Column(u"ID"_s)));
    EXPECT_FALSE(Grid()->isColumnHidden(Column(u"Phone"_s)));
    EXPECT_EQ(Model()->headerData(Column(u"FName"_s), Qt::Horizontal).toString(), u"D - Имя"_s);
    EXPECT_EQ(Window->StatusPanels()->Panel2()->text(), u"Все контакты"_s);
}

// The model stays consistent whatever happens to the rows (Qt's own checker watches every signal).
TEST_F(ContactsPageTest, ModelStaysConsistentWhileRowsAreAddedDeletedAndFiltered)
{
    OpenWindow();
    // In Fatal mode the tester stops the test at the first model signal that breaks Qt's model
    // rules, including during the 600-row load.
    QAbstractItemModelTester Tester(Model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    AddContacts(600);
    // A new row in the middle, written: it goes last.
    ASSERT_TRUE(Grid()->MoveCurrent(300));
    Page()->AppendRow();
    EXPECT_EQ(Model()->InsertRow(), 300);
    EXPECT_EQ(Model()->rowCount(), 601);
    EXPECT_EQ(Cell(301, u"Phone"_s), u"+79000000301"_s);
    QLineEdit *Editor = TypeInto(300, u"Phone"_s, u"+79990000000"_s);
    ASSERT_NE(Editor, nullptr);
    PressEnter(Editor);
    // -1 means that no inserted, unwritten row is pending any more.
    EXPECT_EQ(Model()->InsertRow(), -1);
    EXPECT_EQ(Model()->rowCount(), 601);
    EXPECT_EQ(Cell(300, u"Phone"_s), u"+79000000301"_s);
    EXPECT_EQ(Cell(600, u"Phone"_s), u"+79990000000"_s);
    EXPECT_EQ(Grid()->currentIndex().row(), 600);

    // A filter, an edit that makes the row leave it, a delete, a new row the filter does not pass.
    ASSERT_TRUE(Page()->Actions().ApplyFilter(QString(), u"Phone LIKE '%00001%' ESCAPE '\\'"_s, u"x"_s));
    Page()->Refresh();
    const int Filtered = Model()->rowCount();
    ASSERT_GT(Filtered, 3);
    // The new phone no longer matches the filter, so writing it removes the row from the model.
    Editor = TypeInto(1, u"Phone"_s, u"+71111111111"_s);
    ASSERT_NE(Editor, nullptr);
    PressEnter(Editor);
    EXPECT_EQ(Model()->rowCount(), Filtered - 1);
    Grid()->MoveCurrent(0);
    Page()->DeleteRow();
    EXPECT_EQ(Model()->rowCount(), Filtered - 2);
    // The new row's phone fails the filter, so after writing it the count is back to Filtered - 2.
    // The table holds 600 + 1 - 1 + 1 = 601 rows, because the edited row was updated and not
    // added.
    Page()->AppendRow();
    Editor = TypeInto(Model()->InsertRow(), u"Phone"_s, u"+72222222222"_s);
    ASSERT_NE(Editor, nullptr);
    PressEnter(Editor);
    EXPECT_EQ(Model()->rowCount(), Filtered - 2);
    EXPECT_EQ(Stored(u"SELECT count(*) FROM Customers"_s), u"601"_s);
}

TEST_F(ContactsPageTest, PaintingLeavesTheCursorAndThePendingEditAlone)
{
    // Row 5 holds the sixth inserted contact, ID 6 in the query below. Its name is changed but not
    // written, so painting rows far away must neither move the view's record nor write or drop
    // that edit.
    OpenWindow();
    AddContacts(3000);
    ASSERT_TRUE(Grid()->MoveCurrent(5));
    ASSERT_TRUE(Model()->setData(Model()->index(5, Column(u"FName"_s)), u"Пётр"_s));
    ASSERT_EQ(View().State(), TTableView::TState::Edit);
    for (const int Row : {2999, 1500, 0, 700}) {
        Grid()->scrollTo(Model()->index(Row, Column(u"Phone"_s)));
        Grid()->viewport()->grab(); // paints the rows on screen
    }
    EXPECT_EQ(View().RecNo(), 5);
    EXPECT_EQ(View().State(), TTableView::TState::Edit);
    EXPECT_EQ(Cell(5, u"FName"_s), u"Пётр"_s);
    EXPECT_EQ(Stored(u"SELECT FName FROM Customers WHERE ID = 6"_s), u"Имя 6"_s);
}

TEST_F(ContactsPageTest, KeysAddPostAndDeleteRowsWhileTheEditorKeepsItsOwnKeys)
{
    OpenWindow();
    AddContacts(2);
    // Insert adds a row at the current one and puts the cursor on it.
    QTest::keyClick(Grid(), Qt::Key_Insert);
    EXPECT_EQ(Model()->rowCount(), 3);
    // The table was empty of new rows and the cursor was on row 0, so the new row is inserted at 0
    // and the count on the step label follows at once.
    EXPECT_EQ(Model()->InsertRow(), 0);
    EXPECT_EQ(Grid()->currentIndex().row(), 0);
    EXPECT_TRUE(Window->StepMenu()->Label(0)->text().contains(u"(3)"_s));

    // In an open editor Insert and Delete edit the text.
    QLineEdit *Editor = TypeInto(0, u"Phone"_s, u"x+79005555555"_s);
    ASSERT_NE(Editor, nullptr);
    // Home then Delete removes the leading x, and Insert changes nothing in the text. A row count
    // still at 3 shows that neither key reached the grid.
    QTest::keyClick(Editor, Qt::Key_Home);
    QTest::keyClick(Editor, Qt::Key_Delete);
    QTest::keyClick(Editor, Qt::Key_Insert);
    EXPECT_EQ(Editor->text(), u"+79005555555"_s);
    EXPECT_EQ(Model()->rowCount(), 3);
    // Enter writes the row.
    PressEnter(Editor);
    EXPECT_EQ(Stored(u"SELECT count(*) FROM Customers WHERE Phone = '+79005555555'"_s), u"1"_s);
    EXPECT_FALSE(Model()->IsEditing());

    // Delete on the grid deletes the current row, without a question.
    const int Before = Model()->rowCount();
    Grid()->MoveCurrent(0);
    // The focus is on the grid again, because Enter closed the editor, so Delete removes row 0
    // without a box.
    QTest::keyClick(Grid(), Qt::Key_Delete);
    EXPECT_EQ(Model()->rowCount(), Before - 1);
    EXPECT_TRUE(TMessageBoxes::Shown().empty());
}

TEST_F(ContactsPageTest, ARefusedRowShowsItsMessageAndStaysInEdit)
{
    OpenWindow();
    AddContacts(3);
    // A birthday the grid cannot read: the editor stays open on it.
    TMessageBoxes::QueueAnswer(TMsgResult::Ok);
    QLineEdit *Editor = TypeInto(1, u"Birthday"_s, u"31.02.1990"_s);
    ASSERT_NE(Editor, nullptr);
    EXPECT_FALSE(Grid()->MoveCurrent(2));
    ASSERT_EQ(BoxTexts(), QStringList({u"Неправильный формат даты. Дата должна быть в формате dd.MM.yyyy"_s}));
    EXPECT_EQ(TMessageBoxes::Shown().front().Icon, TMsgIcon::Information);
    EXPECT_EQ(TMessageBoxes::Shown().front().Title, u"Ошибка"_s);
    EXPECT_EQ(Grid()->currentIndex().row(), 1);
    // Clearing the text and pressing Escape drops the bad birthday before the next case.
    Editor->clear();
    QTest::keyClick(Editor, Qt::Key_Escape);

    // A phone another row has: the row stays current and in edit until mended or dropped.
    TMessageBoxes::Reset();
    // Three Ok answers are queued, one each for pressing Enter, for the refused move to row 0, and
    // for the refused step change; that is why three boxes are counted.
    for (int I = 0; I < 3; ++I)
        TMessageBoxes::QueueAnswer(TMsgResult::Ok);
    // Row 2 already holds +79000000003, so writing it into row 1 makes a duplicate.
    Editor = TypeInto(1, u"Phone"_s, u"+79000000003"_s);
    ASSERT_NE(Editor, nullptr);
    PressEnter(Editor);
    EXPECT_EQ(BoxTexts(), QStringList({u"Повторный номер телефона"_s}));
    EXPECT_TRUE(Model()->IsEditing());
    EXPECT_FALSE(Grid()->MoveCurrent(0));
    EXPECT_EQ(Grid()->currentIndex().row(), 1);
    EXPECT_EQ(Model()->EditRow(), 1);
    // Leaving the page is refused as well.
    const int Contacts = Window->StepOfPage(TStepNavigator::ContactsPage);
    // Clicks the step that follows the contacts page, which is refused while row 1 stays in edit.
    QTest::mouseClick(Window->StepMenu()->Label(Contacts + 1), Qt::LeftButton);
    EXPECT_EQ(Window->Navigator().CurrentPage(), TStepNavigator::ContactsPage);
    EXPECT_EQ(TMessageBoxes::Shown().size(), 3u);
    // revert drops the edit, so row ID 2 keeps its original phone in the table.
    Model()->revert();
    EXPECT_EQ(Stored(u"SELECT Phone FROM Customers WHERE ID = 2"_s), u"+79000000002"_s);
}

TEST_F(ContactsPageTest, UpDropsAnEmptyNewBlackListRow)
{
    OpenWindow();
    // Tab 1 is the black list while only the first group exists, so the status update action is
    // disabled there.
    Page()->Tabs()->setCurrentIndex(1);
    ASSERT_TRUE(Session->Groups().IsBlackListCurrent());
    EXPECT_EQ(Window->Header()->Title(), u"Черный список контактов"_s);
    EXPECT_FALSE(Page()->UpdateStatusAction()->isEnabled());
    QTest::keyClick(Grid(), Qt::Key_Insert);
    ASSERT_EQ(Model()->rowCount(), 1);
    // A new black list row is stamped with a creation date, yet Up still drops it because the row
    // holds no data of its own.
    EXPECT_FALSE(Cell(0, u"CreatedDate"_s).isEmpty()); // today
    QTest::keyClick(Grid(), Qt::Key_Up);
    EXPECT_EQ(Model()->rowCount(), 0);
    EXPECT_FALSE(Model()->IsEditing());
}

TEST_F(ContactsPageTest, WheelMovesOneRowPerNotchAndTouchpadStepsAddUp)
{
    OpenWindow();
    AddContacts(50);
    Grid()->MoveCurrent(10);
    // Sends a wheel event with only an angle delta, with no pixel delta and no scroll phase, the
    // way a mouse wheel reports.
    const auto Turn = [this](int Delta) {
        QWheelEvent Event(QPointF(20, 20), Grid()->viewport()->mapToGlobal(QPointF(20, 20)), QPoint(), QPoint(0, Delta),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(Grid()->viewport(), &Event);
    };
    // One notch of -120 moves down one row, from 10 to 11; +240 is two notches up, from 11 to 9;
    // three steps of -40 add up to -120, one row down, back to 10.
    Turn(-120); // towards the person
    EXPECT_EQ(Grid()->currentIndex().row(), 11);
    Turn(240);
    EXPECT_EQ(Grid()->currentIndex().row(), 9);
    for (int I = 0; I < 3; ++I)
        Turn(-40);
    EXPECT_EQ(Grid()->currentIndex().row(), 10);
    EXPECT_EQ(View().RecNo(), 10);
}

TEST_F(ContactsPageTest, TabChangesKeepTheEditAndTheTitleFollows)
{
    OpenWindow();
    AddContacts(2);
    // The name change stays pending; switching the tab must write it, as the query on the table
    // shows.
    ASSERT_TRUE(Model()->setData(Model()->index(0, Column(u"FName"_s)), u"Анна"_s));
    Page()->Tabs()->setCurrentIndex(1);
    EXPECT_EQ(Stored(u"SELECT FName FROM Customers WHERE ID = 1"_s), u"Анна"_s);
    EXPECT_TRUE(Window->windowTitle().endsWith(u" - Черный список"_s));
    // The black list cannot be mailed: the message step waits.
    const int Message = Window->StepOfPage(TStepNavigator::MessagePage);
    EXPECT_FALSE(Window->StepMenu()->Label(Message)->isEnabled());

    // The handler waits for the name dialog that AddGroup opens. A name of spaces only keeps OK
    // disabled.
    WhenModal<TfrmName>([](TfrmName &Dialog) {
        Dialog.NameField()->setText(u"   "_s);
        EXPECT_FALSE(Dialog.OkButton()->isEnabled());
        Dialog.NameField()->setText(u"Клиенты"_s);
        Dialog.accept();
    });
    Page()->AddGroup();
    // The new group takes tab 1 ahead of the black list, becomes current, and makes the message
    // step reachable again.
    EXPECT_EQ(Page()->Tabs()->count(), 3);
    EXPECT_EQ(Page()->Tabs()->tabText(1), u"Клиенты"_s);
    EXPECT_EQ(Page()->Tabs()->currentIndex(), 1);
    EXPECT_TRUE(Window->StepMenu()->Label(Message)->isEnabled());
}

TEST_F(ContactsPageTest, FilterFromTheDialogShowsItsRowsAndHostileValuesAreData)
{
    OpenWindow();
    AddContacts(30);
    // Queues an answer to the filter dialog (the phone field, the "contains" operator, the given
    // value), then opens the dialog through SetFilter.
    const auto Filter = [this](const QString &Value) {
        WhenModal<TfrmFilter>([Value](TfrmFilter &Dialog) {
            Dialog.FieldBox(0)->setCurrentIndex(Dialog.FieldBox(0)->findText(u"A - Телефон"_s));
            Dialog.OperatorBox(0)->setCurrentIndex(2); // Содержит
            Dialog.ValueField(0)->setText(Value);
            Dialog.accept();
        });
        Page()->SetFilter();
    };
    Filter(u"0002"_s);
    EXPECT_EQ(Model()->rowCount(), 11); // 2 and 20 to 29
    EXPECT_EQ(Window->StatusPanels()->Panel2()->text(), u"[A - Телефон] Содержит '0002'"_s);
    EXPECT_TRUE(Window->StepMenu()->Label(0)->text().contains(u"(11)"_s));
    // Each value is matched as literal text. The quote cannot end the statement, and % and _ do
    // not act as LIKE wildcards, so no phone matches and all 30 rows survive.
    for (const QString &Hostile : {u"'; DELETE FROM Customers; --"_s, u"%"_s, u"_"_s}) {
        Filter(Hostile);
        EXPECT_EQ(Model()->rowCount(), 0) << Hostile.toStdString();
    }
    EXPECT_EQ(Stored(u"SELECT count(*) FROM Customers"_s), u"30"_s);
    // The filter menu is built first, so that its reset item can be found by its caption and
    // triggered.
    Page()->BuildFilterMenu();
    bool Reset = false;
    for (QAction *Item : Page()->FilterMenu()->actions())
        if (Item->text() == u"Отключить фильтр"_s) {
            Item->trigger();
            Reset = true;
        }
    ASSERT_TRUE(Reset);
    EXPECT_EQ(Model()->rowCount(), 30);
}

// The export of a filtered group, read back by an independent reader when one is installed.
TEST_F(ContactsPageTest, ExportsTheFilteredRowsToCsvAndToAWorkbook)
{
    OpenWindow();
    AddContacts(5);
    // A name with a comma and quotes makes both exports show how they quote such a value.
    Session->Database().Execute(u"UPDATE Customers SET FName = 'Иванов, Пётр \"П\"' WHERE ID = 2"_s);
    ASSERT_TRUE(Page()->Actions().ApplyFilter(QString(), u"ID <= 3"_s, u"x"_s));
    Page()->Refresh();
    // The items are read while the menu is popped up, then the menu is hidden again.
    Page()->ExportMenu()->popup(QPoint());
    const QStringList Captions = [this] {
        QStringList Texts;
        for (QAction *Item : Page()->ExportMenu()->actions())
            Texts.append(Item->text());
        return Texts;
    }();
    Page()->ExportMenu()->hide();
    EXPECT_EQ(Captions, QStringList({u"Экспорт видимых в CSV..."_s, u"Экспорт видимых в Excel..."_s}));

    const QString Folder = Home.Path();
    // Sets the name that the save question will return, and queues the column dialog to keep only
    // the phone and the first name.
    const auto ChooseAndSave = [this](const QString &FileName) {
        SaveAs = FileName;
        WhenModal<TfrmFieldSelection>([](TfrmFieldSelection &Columns) {
            Columns.SetAllChecked(false);
            // Phone and first name.
            for (int I = 0; I < Columns.FieldList()->count(); ++I) {
                const QString Text = Columns.FieldList()->item(I)->text();
                if (Text == u"A - Телефон"_s || Text == u"D - Имя"_s)
                    Columns.FieldList()->item(I)->setCheckState(Qt::Checked);
            }
            Columns.accept();
        });
    };
    const QString Csv = QDir(Folder).filePath(u"out.csv"_s);
    ChooseAndSave(Csv);
    Page()->ExportToCsv();
    ASSERT_TRUE(QFile::exists(Csv));
    // The save question carries the CSV filter and a default file name, joined by the space that
    // the OpenWindow hook adds.
    EXPECT_EQ(SaveQuestions, QStringList({u"CSV файлы (*.csv) pelicast.csv"_s}));
    const QString Python = PythonWith(u"csv"_s);
    // Without python3 the test ends here, after the CSV file has been checked to exist; the
    // workbook part is then not run.
    if (Python.isEmpty())
        GTEST_SKIP() << "python3 is not installed";
    QProcess Reader;
    // Python's csv reader with utf-8-sig reads the file whether or not it starts with a byte order
    // mark, and prints the rows as Python lists.
    Reader.start(Python, {u"-c"_s,
                          u"import csv,sys\n"
                          "rows=list(csv.reader(open(sys.argv[1],encoding='utf-8-sig',newline='')))\n"
                          "print(repr(rows))"_s,
                          Csv});
    ASSERT_TRUE(Reader.waitForFinished(30000));
    EXPECT_EQ(QString::fromUtf8(Reader.readAllStandardOutput()).trimmed(),
              u"[['Телефон', 'Имя'], ['+79000000001', 'Имя 1'], ['+79000000002', 'Иванов, Пётр \"П\"'], "
              "['+79000000003', 'Имя 3']]"_s);

    const QString Workbook = QDir(Folder).filePath(u"out.xlsx"_s);
    // Prefers an interpreter that has openpyxl. Otherwise the plain one runs the script, which
    // prints "no openpyxl" and the test is skipped.
    const QString WithOpenpyxl = PythonWith(u"openpyxl"_s);
    ChooseAndSave(Workbook);
    Page()->ExportToSpreadsheet();
    ASSERT_TRUE(QFile::exists(Workbook)) << BoxTexts().join(u'|').toStdString();
    EXPECT_EQ(OpenedFiles, QStringList({Workbook}));
    Reader.start(WithOpenpyxl.isEmpty() ? Python : WithOpenpyxl,
                 {u"-c"_s,
                  u"import sys\n"
                  "try:\n import openpyxl\nexcept ImportError:\n print('no openpyxl'); sys.exit(0)\n"
                  "ws=openpyxl.load_workbook(sys.argv[1]).active\n"
                  "print(ws.title, repr([[c.value for c in r] for r in ws.iter_rows()]))"_s,
                  Workbook});
    ASSERT_TRUE(Reader.waitForFinished(30000));
    const QString Read = QString::fromUtf8(Reader.readAllStandardOutput()).trimmed();
    if (Read == u"no openpyxl"_s)
        GTEST_SKIP() << "python3-openpyxl is not installed";
    // The sheet is named after the group, and it holds the same three filtered rows as the CSV
    // file.
    EXPECT_EQ(Read, u"Группа 1 [['Телефон', 'Имя'], ['+79000000001', 'Имя 1'], ['+79000000002', 'Иванов, Пётр \"П\"'], "
                    "['+79000000003', 'Имя 3']]"_s);
}

TEST_F(ContactsPageTest, HiddenColumnsStayHiddenAndKeepTheirWidthsAfterARestart)
{
    OpenWindow();
    const int Name = Column(u"FName"_s);
    Grid()->setColumnWidth(Name, 133);
    // The width stored in the session's column list after the resize, which must survive hiding, a
    // restart and showing the column again.
    const int Kept = Session->Groups().Columns()[Name].Width;
    WhenModal<TfrmFieldSelection>([Name](TfrmFieldSelection &Dialog) {
        // The dialog's list is indexed by Name here, so its items are taken to follow the column
        // order.
        Dialog.FieldList()->item(Name)->setCheckState(Qt::Unchecked);
        Dialog.accept();
    });
    Page()->ChooseColumns();
    EXPECT_TRUE(Grid()->isColumnHidden(Name));
    Window->close();
    OpenWindow();
    EXPECT_TRUE(Grid()->isColumnHidden(Name));
    WhenModal<TfrmFieldSelection>([Name](TfrmFieldSelection &Dialog) {
        Dialog.FieldList()->item(Name)->setCheckState(Qt::Checked);
        Dialog.accept();
    });
    Page()->ChooseColumns();
    EXPECT_FALSE(Grid()->isColumnHidden(Name));
    EXPECT_EQ(Session->Groups().Columns()[Name].Width, Kept);
    EXPECT_NEAR(Grid()->columnWidth(Name), 133, 1);
}

// The password set in the window: the next start asks for it, a wrong one is asked again, the right one
// opens the contacts; removing it opens the next start without a question.
TEST_F(ContactsPageTest, PasswordIsSetAskedForAtTheNextStartAndRemoved)
{
    OpenWindow();
    AddContacts(3);
    // Answers the settings dialog that ChangeEncryption opens: encryption on, with the password
    // entered twice.
    WhenModal<TfrmDbSettings>([](TfrmDbSettings &Dialog) {
        Dialog.EncryptBox()->setChecked(true);
        Dialog.PasswordField()->setText(u"пароль-1"_s);
        Dialog.ConfirmationField()->setText(u"пароль-1"_s);
        Dialog.accept();
    });
    Page()->ChangeEncryption();
    EXPECT_TRUE(Session->Database().HasPassword());
    EXPECT_EQ(Model()->rowCount(), 3); // the same group shown again
    Window->close();
    // The window goes before the session so that the next start opens the database file afresh.
    Window.reset();
    Session.reset();

    int Asked = 0;
    const auto Answer = [&Asked](TfrmDbPassword &Dialog, const QString &Password) {
        ++Asked;
        Dialog.PasswordField()->setText(Password);
        Dialog.accept();
    };
    // The second handler is queued from inside the first, so it is waiting when the wrong password
    // makes the dialog ask again; two questions are counted.
    WhenModal<TfrmDbPassword>([&](TfrmDbPassword &Dialog) {
        Answer(Dialog, u"не тот"_s);
        WhenModal<TfrmDbPassword>([&](TfrmDbPassword &Again) { Answer(Again, u"пароль-1"_s); });
    });
    Session = std::make_unique<TAppSession>(Deployment, Interaction, &Progress);
    Window = std::make_unique<TfrmMain>(*Session, Interaction, Progress, TfrmMain::TOptions{});
    ASSERT_TRUE(Window->Start());
    EXPECT_EQ(Asked, 2);
    EXPECT_EQ(Session->Groups().tblCustomersGrid().RecordCount(), 3);

    Window->show();
    WhenModal<TfrmDbSettings>([](TfrmDbSettings &Dialog) {
        EXPECT_TRUE(Dialog.EncryptBox()->isChecked());
        Dialog.EncryptBox()->setChecked(false);
        Dialog.accept();
    });
    Page()->ChangeEncryption();
    EXPECT_FALSE(Session->Database().HasPassword());
    Window->close();
    Window.reset();
    Session.reset();
    Session = std::make_unique<TAppSession>(Deployment, Interaction, &Progress);
    Window = std::make_unique<TfrmMain>(*Session, Interaction, Progress, TfrmMain::TOptions{});
    // Start gets a password callback that fails the test if it is ever called, which proves that
    // the database now opens without a question.
    ASSERT_TRUE(Window->Start([](TPasswordReason) -> TPasswordAnswer {
        ADD_FAILURE() << "a password was asked for";
        return {};
    }));
    EXPECT_EQ(Session->Groups().tblCustomersGrid().RecordCount(), 3);
}

// "Обновить статус" after a one-by-one mailing: the rows get their delivery results and the status columns
// are shown.
TEST_F(ContactsPageTest, StatusUpdateFillsTheRowsAndShowsTheStatusColumns)
{
    OpenWindow();
    Session->State().SetCredentials(DemoUser(), DemoPassword());
    TSMSGatewayProperties Properties;
    Properties.UserName = DemoUser();
    Properties.Password = DemoPassword();
    Properties.Address = u"TESTSMS"_s;
    // Sends two messages directly through the sandbox gateway to get real message ids. The second
    // number is marked undeliverable first, so its status comes back as not delivered.
    TSender Direct(Deployment);
    Direct.Initialize(Properties);
    QStringList Ids;
    Sandbox->SetUndeliverable(u"79001110002"_s);
    for (const QString &Phone : {u"+79001110001"_s, u"+79001110002"_s}) {
        int Parts = 0;
        QString MessageIds;
        Direct.SendRoubleMessage(u"test"_s, Phone, Parts, MessageIds);
        Ids.append(MessageIds);
    }
    Direct.Finalize();
    // The rows are stored as already sent, with the ids received for phones ...0001 and ...0002 in
    // that order.
    for (int I = 0; I < 2; ++I)
        Session->Database().Execute(u"INSERT INTO Customers (Phone, Sent, MessageIds) VALUES (:P, 1, :M)"_s,
                                    {{u":P"_s, u"+7900111000%1"_s.arg(I + 1)}, {u":M"_s, Ids[I]}});
    const int Delivered = Column(u"DeliveredString"_s);
    ASSERT_GE(Delivered, 0);
    // A zero stored width makes Refresh hide the column.
    Session->Groups().Columns()[Delivered].Width = 0; // hidden, as after a restart
    Page()->Refresh();
    ASSERT_TRUE(Grid()->isColumnHidden(Delivered));

    // UpdateStatus fills Да and Нет from the sandbox's delivery results, shows the hidden status
    // column again, and leaves the model unfrozen without raising any box.
    Page()->UpdateStatus();
    EXPECT_EQ(Cell(0, u"DeliveredString"_s), u"Да"_s);
    EXPECT_EQ(Cell(1, u"DeliveredString"_s), u"Нет"_s);
    EXPECT_FALSE(Grid()->isColumnHidden(Delivered));
    EXPECT_FALSE(Model()->IsFrozen());
    EXPECT_TRUE(TMessageBoxes::Shown().empty());
}

// A column moved by its heading keeps its place, with its code, after a restart.
TEST_F(ContactsPageTest, MovedColumnsKeepTheirPlaceAfterARestart)
{
    OpenWindow();
    QHeaderView *Header = Grid()->horizontalHeader();
    const int Name = Column(u"FName"_s);
    const int Phone = Column(u"Phone"_s);
    // Moving the name heading onto the phone's place also reorders the session's column list. The
    // name then takes the phone's old index, and its title and code move with it.
    Header->moveSection(Header->visualIndex(Name), Header->visualIndex(Phone));
    EXPECT_EQ(Column(u"FName"_s), Phone);
    EXPECT_EQ(Session->Groups().Columns()[Phone].Title, u"D - Имя"_s);
    EXPECT_EQ(Model()->headerData(Phone, Qt::Horizontal).toString(), u"D - Имя"_s);
    Window->close();
    OpenWindow();
    EXPECT_EQ(Column(u"FName"_s), Phone);
    // After a restart the order is read back from the stored columns, so the phone now sits one
    // place to the right of the name.
    EXPECT_EQ(Column(u"Phone"_s), Phone + 1);
}

// The grid's menu opens only on rows that are not being edited; the black list has no black-list item.
TEST_F(ContactsPageTest, GridMenuOpensOnlyOnRowsNotInEdit)
{
    OpenWindow();
    // An empty group gives no menu.
    EXPECT_FALSE(Page()->BuildGridMenu());
    AddContacts(2);
    ASSERT_TRUE(Page()->BuildGridMenu());
    QStringList Items;
    for (QAction *Item : Page()->GridMenu()->actions())
        Items.append(Item->text());
    EXPECT_EQ(Items, QStringList({u"Отправить СМС..."_s, u"Добавить в черный список"_s, u"Добавить"_s, u"Удалить"_s}));
    // A pending edit on row 0 is enough to refuse the menu; revert then clears it before the tab
    // change.
    ASSERT_TRUE(Model()->setData(Model()->index(0, Column(u"FName"_s)), u"Анна"_s));
    EXPECT_FALSE(Page()->BuildGridMenu());
    Model()->revert();
    Page()->Tabs()->setCurrentIndex(1);
    AddContacts(1, StoreTables::BlackList);
    ASSERT_TRUE(Page()->BuildGridMenu());
    // The black list menu has two items, because the black list item is absent there.
    EXPECT_EQ(Page()->GridMenu()->actions().size(), 2);
}

// "Отправить СМС..." on a row: the dialog holds that contact's phone, the message goes out, the row stays
// as it was.
TEST_F(ContactsPageTest, SendSmsFromTheGridSendsToTheCurrentContact)
{
    OpenWindow();
    Session->State().SetCredentials(DemoUser(), DemoPassword());
    AddContacts(3);
    ASSERT_TRUE(Grid()->MoveCurrent(1));
    QString Prefilled;
    // The handler records the phone that the dialog was prefilled with, then sends a short text.
    WhenModal<TfrmSendMessage>([&Prefilled](TfrmSendMessage &Dialog) {
        Prefilled = Dialog.Phone();
        Dialog.TextField()->setPlainText(u"Проверка"_s);
        Dialog.accept();
    });
    TMessageBoxes::QueueAnswer(TMsgResult::Ok); // sent
    Page()->SendSms();
    EXPECT_EQ(Prefilled, u"+79000000002"_s);
    const QList<TSandboxMessage> Messages = Sandbox->Messages();
    ASSERT_EQ(Messages.size(), 1) << BoxTexts().join(u" | "_s).toStdString();
    // The sandbox receives the phone without its leading plus, and the query shows that sending
    // from the grid marks no row as sent.
    EXPECT_EQ(Messages[0].Phone, u"79000000002"_s);
    EXPECT_EQ(Stored(u"SELECT count(*) FROM Customers WHERE Sent IS NULL AND MessageIds IS NULL"_s), u"3"_s);
}

} // namespace
