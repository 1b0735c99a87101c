/*
 * Runs the program's first use end to end through its main window, with the embedded sandbox as
 * the operator. An account is registered in the wizard, the sample contacts are imported, a
 * template is typed, and a mailing is sent and its delivery refreshed. An Excel export is read
 * back, and the automation page sends from a watched folder. A second start on the same home must
 * then find everything kept. The fixture owns the data home, window interaction and progress host,
 * and the operator, session and window, which StartProgram builds in that order and teardown
 * destroys in reverse; helpers click steps, toolbar actions and message boxes and count rows of
 * the current group's table with SQL.
 */
#include "app/AccountWizard.h"
#include "app/AppSession.h"
#include "app/OperatorEnvironment.h"
#include "core/Folders.h"
#include "core/ProxySettings.h"
#include "sandbox/OperatorSandbox.h"
#include "tests/app/TemporaryDataHome.h"
#include "tests/support/PythonTools.h"
#include "tests/ui/UiTestSupport.h"
#include "ui/AccountWizardDialog.h"
#include "ui/AutomationPage.h"
#include "ui/ContactGridModel.h"
#include "ui/ContactsPage.h"
#include "ui/FieldSelectionDialog.h"
#include "ui/ImportDialog.h"
#include "ui/LoginPanel.h"
#include "ui/MailingPage.h"
#include "ui/MainWindow.h"
#include "ui/MessageBoxes.h"
#include "ui/MessagePage.h"
#include "ui/ProgressWindow.h"
#include "ui/StepMenu.h"
#include "ui/TemplateEditor.h"
#include "ui/WindowInteraction.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStackedWidget>
#include <QTableWidget>
#include <QToolBar>
#include <QTreeWidget>

#include <gtest/gtest.h>
#include <iostream>
#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace {

using F = TWizardField;
using P = TWizardPage;

// What a newcomer types and chooses.
const QString Login = u"cvetochnyi"_s;
const QString Password = u"Roza#2013"_s;
// The name and patronymic of each contact (columns D and E of the imported file), then one offer.
const QString Template = u"((D)) ((E)), скидка 10% на букеты до воскресенья!"_s;
// The automation's input line is this phone and this text joined by a semicolon.
const QString AutomationPhone = u"+79005550199"_s;
const QString AutomationText = u"Ваш заказ №17 готов, ждём вас с 10:00"_s;

// samples/contacts.csv as a person reads it: 36 records, one of them the first contact typed again in
// another form and one with two numbers in its phone cell.
constexpr int SampleRecords = 36;
constexpr int ImportedRows = SampleRecords - 1; // the repeated phone is refused
// So 36 records give 35 rows in the group and 34 mailed messages.
constexpr int MailedRows = ImportedRows - 1;    // the row whose phone did not fit has none

// The first use of the program, from a fresh home to a second start: the embedded sandbox operator behind
// the window as the program starts it, every step through the window's own buttons, menus and dialogs.
class FirstUseScenarioTest : public ::testing::Test
{
protected:
    // Proxy settings and the message-box record are reset before and after, so neither carries
    // into or out of this test.
    void SetUp() override
    {
        ResetProxySettings();
        TMessageBoxes::Reset();
    }
    void TearDown() override
    {
        // Window, then session, then operator: the window is built on the session and the session
        // on the operator's deployment, so each goes before what it uses.
        Window.reset();
        Session.reset();
        Operator.reset();
        TMessageBoxes::Reset();
        ResetProxySettings();
    }

    // Starts the program on the home as the program's main does: the operator (no deployment file, so the
    // embedded sandbox keeping its state beside the database), the session, the window shown.
    void StartProgram()
    {
        Operator = std::make_unique<TOperatorEnvironment>();
        QString Error;
        // The path names a file that is not there; Open must still succeed and choose the embedded
        // sandbox, as the next assertion requires.
        ASSERT_TRUE(Operator->Open(Home.Path() + u"/no-deployment.ini"_s, &Error)) << Error.toStdString();
        ASSERT_TRUE(Operator->UsesSandbox());
        Session = std::make_unique<TAppSession>(Operator->Deployment(), Interaction, &Progress);
        TfrmMain::TOptions Options;
        Options.Sandbox = true;
        Options.SandboxCode = TfrmAccountWizard::SandboxCodes(Operator->Sandbox());
        // Files the program would open are only recorded. The save-file question records its
        // filter and default name and returns SaveAs, so the export needs no real dialog as long
        // as SaveAs is set first.
        Options.OpenFile = [this](const QString &FileName) { OpenedFiles.append(FileName); };
        Options.AskSaveFileName = [this](const QString &Filter, const QString &DefaultName) {
            SaveQuestions.append(Filter + u" "_s + DefaultName);
            return SaveAs;
        };
        Window = std::make_unique<TfrmMain>(*Session, Interaction, Progress, Options);
        ASSERT_TRUE(Window->Start());
        Window->show();
        // Waiting for exposure and activating the window lets the simulated clicks and keys reach
        // it.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Window.get()));
        Window->activateWindow();
    }
    // Valid only while an operator is open, from StartProgram until teardown or the reset before a
    // restart.
    TOperatorSandbox &Sandbox() const { return *Operator->Sandbox(); }

    void ClickStep(int Page)
    {
        // Step labels are indexed by step, which StepOfPage maps from the page number; the
        // assertion checks the click really switched pages.
        QTest::mouseClick(Window->StepMenu()->Label(Window->StepOfPage(Page)), Qt::LeftButton);
        ASSERT_EQ(Window->Navigator().CurrentPage(), Page);
    }
    // A toolbar action of a page clicked on its button.
    static void ClickToolbarAction(QWidget *Page, const QString &Text)
    {
        // Searches every toolbar of the page and clicks the button of the first action with
        // exactly that text; FAIL reports a missing one.
        for (QToolBar *Bar : Page->findChildren<QToolBar *>())
            for (QAction *Action : Bar->actions())
                if (Action->text() == Text) {
                    QWidget *Button = Bar->widgetForAction(Action);
                    ASSERT_NE(Button, nullptr) << Text.toStdString();
                    QTest::mouseClick(Button, Qt::LeftButton);
                    return;
                }
        FAIL() << "no toolbar action " << Text.toStdString();
    }
    // The next message box answered by a click on Button; its text goes to Text. Then, if given, Next.
    static void AnswerBox(QMessageBox::StandardButton Button, QString *Text, std::function<void()> Next = {})
    {
        // Next runs while this box is still open, so a handler it registers is in place before the
        // click closes the box and the program shows the following one, as with the mailing's
        // confirmation and summary.
        WhenModal<QMessageBox>([Button, Text, Next](QMessageBox &Box) {
            if (Text != nullptr)
                *Text = Box.text();
            if (Next)
                Next();
            QTest::mouseClick(Box.button(Button), Qt::LeftButton);
        });
    }
    static void Retype(QWidget *Field, const QString &Text)
    {
        Field->setFocus(Qt::OtherFocusReason);
        // Ctrl+A then Delete empties the field, so the typing replaces what it held instead of
        // appending.
        QTest::keyClick(Field, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(Field, Qt::Key_Delete);
        TypeText(Field, Text);
    }

    int Column(const QString &Field) const
    {
        // Position of the column with that field name among the current group's columns, or -1
        // when none has it.
        const TGridColumns &Columns = Session->Groups().Columns();
        for (int I = 0; I < Columns.size(); ++I)
            if (Columns[I].FieldName == Field)
                return I;
        return -1;
    }
    QStringList GridColumn(const QString &Field) const
    {
        // One column of the grid's model as display strings, top row first.
        TContactGridModel *Model = Window->ContactsPage()->GridModel();
        QStringList Cells;
        for (int Row = 0; Row < Model->rowCount(); ++Row)
            Cells.append(Model->data(Model->index(Row, Column(Field))).toString());
        return Cells;
    }
    qint64 Rows(const QString &Where)
    {
        // Counts rows of the current group's table; Where is pasted into the SQL as written, so
        // callers give literal SQL with quoted values.
        return Session->Database()
            .QueryValue(u"SELECT COUNT(*) FROM "_s + Session->Groups().CurrentTableName() + u" WHERE "_s + Where)
            .ToInteger();
    }
    QStringList Titles() const
    {
        // Titles of the current group's columns in their order, compared before and after the
        // restart.
        QStringList Result;
        for (const TGridColumn &Column : Session->Groups().Columns())
            Result.append(Column.Title);
        return Result;
    }

    TTemporaryDataHome Home;
    TWindowInteraction Interaction;
    TWindowProgressHost Progress;
    std::unique_ptr<TOperatorEnvironment> Operator;
    std::unique_ptr<TAppSession> Session;
    std::unique_ptr<TfrmMain> Window;
    // Answer to the save-file question; empty until the export sets it.
    QString SaveAs;
    QStringList SaveQuestions;
    QStringList OpenedFiles;
};

} // namespace

TEST_F(FirstUseScenarioTest, FromRegistrationToASecondStart)
{
    // The sample file comes from the samples folder given at build time.
    const QString Sample = QStringLiteral(PELICAST_SAMPLES_DIR) + u"/contacts.csv"_s;
    ASSERT_TRUE(QFile::exists(Sample)) << Sample.toStdString();

    // The first start: the account wizard opens once the window is up, and a new account is registered with
    // the code the sandbox shows in place of its SMS.
    QString CodeShown;
    bool WizardDone = false;
    // Registered before StartProgram, since the wizard opens modally as soon as the window is up.
    WhenModal<TfrmAccountWizard>([&](TfrmAccountWizard &Wizard) {
        const auto Shown = [&Wizard] { return static_cast<P>(Wizard.Pages()->currentIndex()); };
        EXPECT_EQ(Shown(), P::tsHaveAccount);
        EXPECT_TRUE(Wizard.NewAccountButton()->isChecked());
        // The first Next keeps the preselected new-account choice; the page after it asks for a
        // contact name before the account details.
        QTest::mouseClick(Wizard.NextButton(), Qt::LeftButton);
        TypeText(Wizard.Field(F::ContactName), u"Светлана"_s);
        QTest::mouseClick(Wizard.NextButton(), Qt::LeftButton);
        EXPECT_EQ(Shown(), P::tsNewAccount);
        for (const auto &[Field, Text] :
             {std::pair(F::NewEmail, u"svetlana@example.com"_s), std::pair(F::NewUserName, Login),
              std::pair(F::NewPassword, Password), std::pair(F::NewPassword2, Password)})
            TypeText(Wizard.Field(Field), Text);
        QTest::mouseClick(Wizard.NextButton(), Qt::LeftButton);
        EXPECT_EQ(Shown(), P::tsNewAccountPhone);
        TypeText(Wizard.Field(F::Phone), u"89161234567"_s);
        QTest::mouseClick(Wizard.NextButton(), Qt::LeftButton);
        EXPECT_EQ(Shown(), P::tsNewAccountCode);
        // The code is the run of digits ending the label's text; a label ending in 4821 gives
        // 4821.
        const QRegularExpressionMatch Code = QRegularExpression(u"(\\d+)$"_s).match(Wizard.SandboxCodeLabel()->text());
        CodeShown = Code.captured(1);
        TypeText(Wizard.Field(F::Code), CodeShown);
        QTest::mouseClick(Wizard.NextButton(), Qt::LeftButton);
        WizardDone = true;
    });
    StartProgram();
    ASSERT_TRUE(Window->FirstStartWizardQueued());
    ASSERT_TRUE(WaitUntil([&] { return WizardDone; }));
    // Waits for the wizard to close and the login to finish; on failure the number of message
    // boxes shown hints at an error box.
    ASSERT_TRUE(WaitUntil([&] { return QApplication::activeModalWidget() == nullptr && Session->State().LoggedIn(); }))
        << "boxes: " << TMessageBoxes::Shown().size();
    EXPECT_FALSE(CodeShown.isEmpty());
    ASSERT_TRUE(Sandbox().Account(Login).has_value());
    EXPECT_EQ(Sandbox().Account(Login)->Email, u"svetlana@example.com"_s);
    EXPECT_EQ(Session->State().UserName(), Login);
    EXPECT_TRUE(WaitUntil([&] { return Window->LoginPanel()->LoggedInPanel()->isVisible(); }));
    // The balance label leaves its ? placeholder once the balance is known.
    EXPECT_NE(Window->LoginPanel()->BalanceLabel()->text(), u"?"_s);
    // The free test messages of a new account would not cover the list: the newcomer pays for more.
    Sandbox().SetBalance(Login, Currency::FromInteger(500));

    // "Импорт..." with the sample chosen in the file dialog: the layout is guessed from the header.
    QString FileShown;
    QString ImportReport;
    QStringList PreviewHeader;
    QString FirstPreviewPhone;
    WhenModal<TfrmImport>([&](TfrmImport &Dialog) {
        // The file dialog's handler is registered inside the import dialog's, before Choose is
        // clicked, because Choose opens the file dialog modally.
        WhenModal<QFileDialog>([&](QFileDialog &Chooser) {
            Chooser.selectFile(Sample);
            // QFileDialog::accept is protected; calling it through the QDialog reference compiles
            // and still reaches the override by virtual dispatch.
            static_cast<QDialog &>(Chooser).accept();
        });
        QTest::mouseClick(Dialog.ChooseButton(), Qt::LeftButton);
        FileShown = Dialog.FileNameField()->text();
        for (int K = 0; K < Dialog.Preview()->columnCount(); ++K)
            PreviewHeader.append(Dialog.Preview()->horizontalHeaderItem(K)->text());
        if (Dialog.Preview()->rowCount() > 0)
            FirstPreviewPhone = Dialog.Preview()->item(0, 3)->text();
        // The header line and the phone and birthday columns are found without any choice by hand.
        EXPECT_TRUE(Dialog.HeaderBox()->isChecked());
        EXPECT_EQ(Dialog.PhoneColumnList()->currentText(), u"D - Телефон"_s);
        EXPECT_EQ(Dialog.BirthdayList()->currentText(), u"E - День рождения"_s);
        // The import's report, after the rows are in.
        AnswerBox(QMessageBox::Ok, &ImportReport);
        QTest::mouseClick(Dialog.OkButton(), Qt::LeftButton);
    });
    ClickToolbarAction(Window->ContactsPage(), u"Импорт..."_s);
    // Both dialogs have closed once no modal widget remains.
    ASSERT_TRUE(WaitUntil([] { return QApplication::activeModalWidget() == nullptr; }));
    EXPECT_EQ(FileShown, Sample);
    EXPECT_EQ(PreviewHeader, (QStringList{u"A - Фамилия"_s, u"B - Имя"_s, u"C - Отчество"_s, u"D - Телефон"_s,
                                          u"E - День рождения"_s, u"F - Примечание"_s}));
    EXPECT_EQ(FirstPreviewPhone, u"+79001234567"_s);
    EXPECT_TRUE(ImportReport.contains(u"Не импортировано дублирующихся номеров: 1."_s)) << ImportReport.toStdString();
    EXPECT_TRUE(ImportReport.contains(u"Не все данные были импортированы"_s)) << ImportReport.toStdString();
    EXPECT_EQ(Window->ContactsPage()->GridModel()->rowCount(), ImportedRows);
    // The first step's label carries the row count, as in (35).
    EXPECT_TRUE(Window->StepMenu()->Label(0)->text().contains(u"(%1)"_s.arg(ImportedRows)));
    // The store lays the columns out anew, with phone in A, birthday in B and the file's other
    // columns from C. The titles checked here and the mailing preview show the template's ((D))
    // and ((E)) picking first name and patronymic.
    const QStringList ImportedTitles = Titles();
    for (const QString &Title : {u"A - Телефон"_s, u"B - День рождения"_s, u"C - Фамилия"_s, u"D - Имя"_s,
                                 u"E - Отчество"_s, u"F - Примечание"_s})
        EXPECT_TRUE(ImportedTitles.contains(Title))
            << Title.toStdString() << " in " << ImportedTitles.join(u", "_s).toStdString();
    // Every form of phone became one international number; the birthday is a date of the store.
    EXPECT_EQ(Rows(u"Phone = '+79001234567' AND Field0 = 'Иванов' AND Birthday = '1985-03-12'"_s), 1);
    EXPECT_EQ(Rows(u"Phone = '+79001234569' AND Field1 = 'Алексей'"_s), 1); // 8(900)1234569
    EXPECT_EQ(Rows(u"Phone = '+79001234571' AND Field1 = 'Дмитрий'"_s), 1); // 8 900 123 45 71
    EXPECT_EQ(Rows(u"Phone = '+79001234570' AND Field1 = 'Мария'"_s), 1);   // 79001234570
    // Numbers of the form +7900123 and five digits, 12 characters long: 34 rows, the remaining one
    // having no phone.
    EXPECT_EQ(Rows(u"Phone LIKE '+7900123%' AND length(Phone) = 12"_s), MailedRows);
    // The cell with two numbers left this contact without any phone rather than one of them.
    EXPECT_EQ(Rows(u"Phone IS NULL AND Field0 = 'Кудрявцев'"_s), 1);
    EXPECT_EQ(Rows(u"Field3 = 'Повтор'"_s), 0);

    // The template typed into the Message page's editor; the example shows the current contact's message.
    ClickStep(TStepNavigator::MessagePage);
    TTemplateEditor *Editor = Window->MessagePage()->Editor();
    Retype(Editor, Template);
    EXPECT_EQ(Session->Composer().Template(), Template);

    // The Mailing page: every contact's own message.
    ClickStep(TStepNavigator::MailingPage);
    TMailingPage *Mailing = Window->MailingPage();
    // The page works out the cost in the background; its lines are read only after that ends.
    ASSERT_TRUE(WaitUntil([Mailing] { return !Mailing->CostPending(); }));
    EXPECT_EQ(Mailing->ContactsLine()->text(), u"Контактов: %1"_s.arg(ImportedRows));
    QStringList Preview;
    for (int I = 0; I < Mailing->PreviewList()->topLevelItemCount(); ++I)
        Preview.append(Mailing->PreviewList()->topLevelItem(I)->text(TMailingPage::MessageColumn));
    // The preview lists every row, the one without a phone included, each as phone: message.
    ASSERT_EQ(Preview.size(), ImportedRows);
    EXPECT_EQ(Preview[0], u"+79001234567: Иван Петрович, скидка 10% на букеты до воскресенья!"_s);
    EXPECT_TRUE(Preview.contains(u"+79001234568: Анна Сергеевна, скидка 10% на букеты до воскресенья!"_s));

    // "Разослать": the confirmation answered "Да", the run in the progress window, the summary.
    QString Confirmation;
    QString Summary;
    AnswerBox(QMessageBox::Yes, &Confirmation, [&] { AnswerBox(QMessageBox::Ok, &Summary); });
    QTest::mouseClick(Mailing->SendButton(), Qt::LeftButton);
    ASSERT_TRUE(WaitUntil([&] { return !Summary.isEmpty(); }));
    EXPECT_TRUE(Confirmation.contains(u"руб."_s)) << Confirmation.toStdString();
    // The progress host applied at least one report during the run.
    EXPECT_GE(Progress.AppliedReports(), 1);
    EXPECT_TRUE(Summary.startsWith(u"Рассылка успешно выполнена."_s)) << Summary.toStdString();
    const QList<TSandboxMessage> Sent = Sandbox().Messages();
    // 34 messages: the row without a phone is left out.
    ASSERT_EQ(Sent.size(), MailedRows) << Summary.toStdString();
    for (const TSandboxMessage &Message : Sent)
        EXPECT_EQ(Message.UserName, Login);
    // The sandbox keeps phones without the leading plus.
    EXPECT_EQ(Sent[0].Phone, u"79001234567"_s);
    EXPECT_EQ(Sent[0].Text, u"Иван Петрович, скидка 10% на букеты до воскресенья!"_s);
    // Each sent row is marked and keeps its message ids.
    EXPECT_EQ(Rows(u"Sent = 1 AND MessageIds IS NOT NULL"_s), MailedRows);
    // The contact without a phone is passed over, as the import's report warned.
    EXPECT_EQ(Rows(u"Phone IS NULL AND Sent = 1"_s), 0);

    // The sandbox reports each message delivered at once; "Обновить статус" on the Contacts page.
    Sandbox().SetDeliveryDelay(std::chrono::milliseconds(0));
    ClickStep(TStepNavigator::ContactsPage);
    ClickToolbarAction(Window->ContactsPage(), u"Обновить статус"_s);
    // The refresh is over once no modal widget is open.
    ASSERT_TRUE(WaitUntil([] { return QApplication::activeModalWidget() == nullptr; }));
    EXPECT_EQ(Rows(u"Sent = 1 AND Delivered = 1"_s), MailedRows);
    const QStringList Delivered = GridColumn(u"DeliveredString"_s);
    // The grid shows the flag as Да; on failure the whole column is printed.
    EXPECT_EQ(Delivered.count(u"Да"_s), MailedRows) << Delivered.join(u',').toStdString();

    // "Экспорт всех в Excel..." from the export menu, every column, read back by openpyxl.
    const QString Workbook = QDir(Home.Path()).filePath(u"клиенты.xlsx"_s);
    // Set before the export so the save question returns this path.
    SaveAs = Workbook;
    // The column choice: select all, then accept.
    WhenModal<TfrmFieldSelection>([](TfrmFieldSelection &Columns) {
        QTest::mouseClick(Columns.SelectAllButton(), Qt::LeftButton);
        Columns.accept();
    });
    QMenu *ExportMenu = Window->ContactsPage()->ExportMenu();
    // The menu is popped up before its actions are searched, then hidden; the found action is
    // triggered directly rather than clicked.
    ExportMenu->popup(Window->ContactsPage()->mapToGlobal(QPoint(20, 20)));
    QAction *ToExcel = nullptr;
    for (QAction *Item : ExportMenu->actions())
        if (Item->text() == u"Экспорт всех в Excel..."_s)
            ToExcel = Item;
    ExportMenu->hide();
    ASSERT_NE(ToExcel, nullptr);
    ToExcel->trigger();
    ASSERT_TRUE(QFile::exists(Workbook));
    // After saving, the program opens the workbook once, recorded by OpenFile; the save question
    // got the Excel filter and the default file name.
    EXPECT_EQ(OpenedFiles, QStringList{Workbook});
    EXPECT_EQ(SaveQuestions, QStringList{u"Файлы Excel (*.xlsx) pelicast.xlsx"_s});
    // The workbook is read only when an interpreter with openpyxl is found; otherwise the check is
    // skipped with a note.
    if (const QString Python = PythonWith(u"openpyxl"_s); !Python.isEmpty()) {
        QProcess Reader;
        // The script prints four lines: the sheet title, the number of data rows, five cells of
        // the first data row located by header title, and the count of rows whose delivery cell is
        // Да.
        Reader.start(Python, {u"-c"_s,
                              u"import sys, openpyxl\n"
                              "ws = openpyxl.load_workbook(sys.argv[1]).active\n"
                              "rows = [[c.value for c in r] for r in ws.iter_rows()]\n"
                              "head = rows[0]\n"
                              "first = rows[1]\n"
                              "print(ws.title)\n"
                              "print(len(rows) - 1)\n"
                              "print('|'.join(str(first[head.index(t)]) for t in "
                              "('Телефон', 'Фамилия', 'Имя', 'Отчество', 'Примечание')))\n"
                              "print(sum(1 for r in rows[1:] if r[head.index('Доставлено')] == 'Да'))\n"_s,
                              Workbook});
        // The interpreter gets up to 60 seconds.
        ASSERT_TRUE(Reader.waitForFinished(60000));
        EXPECT_EQ(Reader.exitCode(), 0) << Reader.readAllStandardError().toStdString();
        const QStringList Read = QString::fromUtf8(Reader.readAllStandardOutput()).trimmed().split(u'\n');
        // The sheet is named after the current group's tab, and the headers carry titles without
        // their column letters.
        EXPECT_EQ(Read,
                  (QStringList{Session->Groups().Tabs().value(Session->Groups().CurrentIndex()),
                               QString::number(ImportedRows), u"+79001234567|Иванов|Иван|Петрович|Постоянный клиент"_s,
                               QString::number(MailedRows)}));
    } else {
        std::cout << "[ SKIPPED  ] the workbook's check: python3-openpyxl is not installed\n";
    }

    // The Automation page: a folder with one input file, its files moved after sending, a log folder.
    const QString In = Home.Folder(u"исходящие"_s);
    const QString Done = Home.Folder(u"отправленные"_s);
    const QString Logs = Home.Folder(u"журналы"_s);
    {
        QFile Input(QDir(In).filePath(u"заказ.txt"_s));
        // The block closes the file, flushing its line, before the automation starts.
        ASSERT_TRUE(Input.open(QIODevice::WriteOnly));
        // One line, phone;text, ending in CRLF.
        Input.write((AutomationPhone + u';' + AutomationText + u"\r\n"_s).toUtf8());
    }
    ClickStep(TStepNavigator::AutomationPage);
    TAutomationPage *Automation = Window->AutomationPage();
    Retype(Automation->FolderToMonitorEdit(), In);
    Automation->FileActionBox()->setFocus();
    QTest::keyClick(Automation->FileActionBox(), Qt::Key_Down);
    EXPECT_TRUE(Automation->MoveToFolderEdit()->isEnabled());
    Retype(Automation->MoveToFolderEdit(), Done);
    Retype(Automation->LogFolderEdit(), Logs);
    ASSERT_TRUE(Automation->StartButton()->isEnabled());
    QTest::mouseClick(Automation->StartButton(), Qt::LeftButton);
    ASSERT_TRUE(Automation->Running());
    // Finds the sandbox message to the automation phone, adding back the plus the sandbox drops.
    const auto AutomationMessage = [this] {
        for (const TSandboxMessage &Message : Sandbox().Messages())
            if (u'+' + Message.Phone == AutomationPhone)
                return std::optional<TSandboxMessage>(Message);
        return std::optional<TSandboxMessage>();
    };
    // Up to 15 seconds for the message to go out and for the move to empty the input folder.
    ASSERT_TRUE(QTest::qWaitFor([&] { return AutomationMessage().has_value() && QDir(In).isEmpty(); }, 15000));
    EXPECT_EQ(AutomationMessage()->Text, AutomationText);
    EXPECT_EQ(AutomationMessage()->UserName, Login);
    QTest::mouseClick(Automation->StopButton(), Qt::LeftButton);
    ASSERT_TRUE(WaitUntil([Automation] { return !Automation->Running(); }));
    EXPECT_EQ(QDir(Done).entryList(QDir::Files), QStringList{u"заказ.txt"_s});
    // The run wrote one log file.
    EXPECT_EQ(QDir(Logs).entryList(QDir::Files).size(), 1);

    // The window closed as a person closes it; then a second start on the same home.
    ClickStep(TStepNavigator::ContactsPage);
    // The close must be accepted; the objects then go in the same order as in TearDown before the
    // program starts again.
    ASSERT_TRUE(Window->close());
    Window.reset();
    Session.reset();
    Operator.reset();
    TMessageBoxes::Reset();
    StartProgram();
    // The account exists, so no wizard is queued; processing events gives any queued dialog the
    // chance to appear, and none does.
    EXPECT_FALSE(Window->FirstStartWizardQueued());
    QApplication::processEvents();
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);

    // Still logged in, with the balance the sandbox keeps.
    EXPECT_TRUE(Session->State().LoggedIn());
    EXPECT_EQ(Session->State().UserName(), Login);
    EXPECT_TRUE(Window->LoginPanel()->LoggedInPanel()->isVisible());
    EXPECT_EQ(Window->LoginPanel()->BalanceLabel()->text(), Session->State().BalanceDisplay().Value);
    // The 500 set earlier less 35 tariffs: 34 mailing messages plus the automation's one.
    EXPECT_EQ(Sandbox().Account(Login)->Balance,
              Currency::FromInteger(500) - TOperatorSandbox::DemoTariff() * (MailedRows + 1));
    // The group, its contacts and their delivery results.
    EXPECT_EQ(Window->ContactsPage()->GridModel()->rowCount(), ImportedRows);
    EXPECT_EQ(Titles(), ImportedTitles);
    EXPECT_EQ(Rows(u"Sent = 1 AND Delivered = 1"_s), MailedRows);
    EXPECT_EQ(GridColumn(u"DeliveredString"_s).count(u"Да"_s), MailedRows);
    // The first row still holds the first name seen there before the restart.
    EXPECT_EQ(GridColumn(u"Field1"_s).value(0), u"Иван"_s);
    // The template.
    EXPECT_EQ(Session->Composer().Template(), Template);
    ClickStep(TStepNavigator::MessagePage);
    EXPECT_EQ(Window->MessagePage()->Editor()->toPlainText(), Template);
    // The automation's folders.
    ClickStep(TStepNavigator::AutomationPage);
    EXPECT_EQ(Window->AutomationPage()->FolderToMonitorEdit()->text(), In);
    EXPECT_EQ(Window->AutomationPage()->FileActionBox()->currentIndex(), 1);
    EXPECT_EQ(Window->AutomationPage()->MoveToFolderEdit()->text(), Done);
    EXPECT_EQ(Window->AutomationPage()->LogFolderEdit()->text(), Logs);
    EXPECT_FALSE(Window->AutomationPage()->Running());
}
