// pelicast_ui_shots FOLDER LANGUAGE: renders every page of the main window and every dialog built so far
// with real fonts on the display it is given, and saves each as a PNG in FOLDER ("<name>-<language>.png").
// scripts/ui-shots runs it under a virtual X server in both languages.

#include "app/AppSession.h"
#include "app/ContactsActions.h"
#include "app/LanguageSetting.h"
#include "core/Folders.h"
#include "core/Platform.h"
#include "core/Startup.h"
#include "sandbox/OperatorSandbox.h"
#include "store/CountryCodes.h"
#include "ui/AccountWizardDialog.h"
#include "ui/AddSenderAddressDialog.h"
#include "ui/Application.h"
#include "ui/AutomationPage.h"
#include "ui/ContactGrid.h"
#include "ui/ContactsPage.h"
#include "ui/ConvertPhonesDialog.h"
#include "ui/DbPasswordDialog.h"
#include "ui/DbSettingsDialog.h"
#include "ui/EditListDialog.h"
#include "ui/FieldSelectionDialog.h"
#include "ui/FilterDialog.h"
#include "ui/HelpWindow.h"
#include "ui/ImportDialog.h"
#include "ui/MailingPage.h"
#include "ui/MainWindow.h"
#include "ui/MessagePage.h"
#include "ui/NameDialog.h"
#include "ui/PhoneConversionRuleDialog.h"
#include "ui/ProgressWindow.h"
#include "ui/ProxySettingsDialog.h"
#include "ui/ScheduleDialog.h"
#include "ui/SendMessageDialog.h"
#include "ui/TemplateEditor.h"
#include "ui/Translations.h"
#include "ui/WindowInteraction.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QTextStream>
#include <QThread>
#include <QTimer>

#include <xlsxwriter.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// Folder and Language are set once from the command line; every picture's file name is built from
// them.
QString Folder;
QString Language;
// Counts only the pictures actually written, reported at the end of main.
int Saved = 0;

// Runs the event loop five times with 20 ms pauses (about 100 ms in all) so pending layouts,
// paints and timers finish before a widget is grabbed.
void Settle()
{
    for (int I = 0; I < 5; ++I) {
        QCoreApplication::processEvents();
        QThread::msleep(20);
    }
}

// Shows the widget if needed, lets it settle and saves its grab, e.g. Name "dialog-proxy" with
// Language "en" gives FOLDER/dialog-proxy-en.png. A failed save is only reported on stderr, so the
// run goes on.
void Shoot(QWidget &Widget, const QString &Name)
{
    if (!Widget.isVisible())
        Widget.show();
    Widget.activateWindow(); // an inactive window draws no text cursor
    Settle();
    const QString FileName = QDir(Folder).filePath(Name + u"-"_s + Language + u".png"_s);
    if (Widget.grab().save(FileName))
        ++Saved;
    else
        QTextStream(stderr) << "cannot save " << FileName << Qt::endl;
}

// Types Text into a field as a person does (the dialog listens to edits, not to programmatic changes).
void Type(QLineEdit *Field, const QString &Text)
{
    Field->setFocus();
    for (const QChar Character : Text) {
        // A key event with key code 0 carries only its text, so the line edit inserts the
        // character exactly as typed input.
        QKeyEvent Press(QEvent::KeyPress, 0, Qt::NoModifier, QString(Character));
        QApplication::sendEvent(Field, &Press);
    }
}

void ShootWizard(TDeployment &Deployment, TInteraction &Interaction, TOperatorSandbox &Sandbox)
{
    using F = TWizardField;
    // The wizard is opened on its start page before its dialog shows it, as TfrmAccountWizard::Open does.
    TAccountWizard Engine(Deployment, Interaction);
    Engine.Show(TWizardPage::tsHaveAccount);
    // The dialog is built over an engine that has already been put on its first page, so its first
    // shot shows that page.
    TfrmAccountWizard Dialog(Engine, nullptr, TfrmAccountWizard::SandboxCodes(&Sandbox));
    Dialog.show();
    Shoot(Dialog, u"wizard-1-have-account"_s);
    // Each click moves the wizard on, so the order of clicks and typing below fixes which page
    // each picture shows.
    Dialog.NextButton()->click();
    Type(Dialog.Field(F::ContactName), u"Анна"_s);
    Shoot(Dialog, u"wizard-2-lets-meet"_s);
    Dialog.NextButton()->click();
    Dialog.NextButton()->click(); // every check fails: the error lines
    Shoot(Dialog, u"wizard-3-new-account-errors"_s);
    Type(Dialog.Field(F::NewEmail), u"anna@example.org"_s);
    Type(Dialog.Field(F::NewUserName), u"anna_shop"_s);
    Type(Dialog.Field(F::NewPassword), u"secret1"_s);
    Type(Dialog.Field(F::NewPassword2), u"secret1"_s);
    Dialog.NextButton()->click();
    // The phone is typed in its national form with a leading 8.
    Type(Dialog.Field(F::Phone), u"89001234567"_s);
    Shoot(Dialog, u"wizard-4-phone"_s);
    Dialog.NextButton()->click();
    Shoot(Dialog, u"wizard-5-code"_s);
    // Hidden before the second wizard is opened, so the two dialogs never overlap on screen.
    Dialog.hide();

    // A separate engine is opened on tsGotAccount to show the login path for an existing account.
    TAccountWizard Login(Deployment, Interaction);
    Login.Show(TWizardPage::tsGotAccount);
    TfrmAccountWizard LoginDialog(Login, nullptr, TfrmAccountWizard::SandboxCodes(&Sandbox));
    LoginDialog.show();
    Shoot(LoginDialog, u"wizard-6-got-account"_s);
    // Following the link changes the page, which the next shot records.
    LoginDialog.RememberAccountLink()->click();
    Shoot(LoginDialog, u"wizard-7-remember"_s);
    LoginDialog.hide();
}

// The dialogs of the Contacts page, on the session's first group.
void ShootContactDialogs(TAppSession &Session, QWidget *Window)
{
    // The actions over the session supply the field list that both filter dialogs offer.
    const TContactsActions Actions(Session);
    TfrmFilter Filter(Actions.FilterFields(), false, {}, Window);
    // The doubled backslash in the C++ literal becomes a single one in the expression, so the
    // filter reads ESCAPE '\'; a birthday condition is appended after it.
    Filter.SetFilterExpr(u"(Phone LIKE '%911%' ESCAPE '\\' AND FName = 'Иван') AND "_s + BirthdayTodayExpression());
    Filter.show();
    // Focus goes to the third field box so the picture shows where the text cursor is.
    Filter.FieldBox(2)->setFocus();
    Shoot(Filter, u"dialog-filter"_s);
    Filter.hide();
    // The same dialog with true as its second argument, shot as the black list variant.
    TfrmFilter BlackList(Actions.FilterFields(), true, {}, Window);
    Shoot(BlackList, u"dialog-filter-black-list"_s);
    BlackList.hide();

    TfrmEditList List(Translate("Список фильтров:"),
                      {u"Москва, не доставлены"_s, u"Именинники марта"_s, u"Постоянные клиенты"_s}, {}, {}, Window);
    Shoot(List, u"dialog-edit-list"_s);
    List.hide();

    TfrmFieldSelection Columns(TfrmFieldSelection::ExportTitle(), Session.Groups().Columns(), Window);
    Shoot(Columns, u"dialog-columns"_s);
    Columns.hide();

    TfrmDbSettings Encryption(false, Window);
    Encryption.show();
    // The check box is set before typing, so the password field is shown in its enabled state.
    Encryption.EncryptBox()->setChecked(true);
    Type(Encryption.PasswordField(), u"secret"_s);
    Shoot(Encryption, u"dialog-encryption"_s);
    Encryption.hide();

    TfrmConvertPhones Cleaning(Window);
    TPhoneCleaningChoice Cleanup;
    Cleanup.PhoneCode = u"7"_s;
    Cleanup.Rules = {u"2;7 8122"_s, u"3;7 8123"_s, u"44;38 044"_s};
    Cleaning.SetChoice(Cleanup);
    Cleaning.show();
    // The third rule is unchecked so the picture shows both checked and unchecked rules.
    Cleaning.RulesList()->item(2)->setCheckState(Qt::Unchecked);
    Shoot(Cleaning, u"dialog-phone-cleaning"_s);
    Cleaning.hide();

    TfrmPhoneConversionRule Rule(Window);
    Rule.SetPhoneCodes(CountryCodeItems());
    Rule.SetPhoneConversionRule(u"44;38 044"_s);
    Shoot(Rule, u"dialog-phone-rule"_s);
    Rule.hide();
}

// The import dialog previewing a Cyrillic CSV file, and a workbook appended to a group with rows.
void ShootImportDialog(TAppSession &Session, TInteraction &Interaction, QWidget *Window)
{
    // The temporary folder and both files are deleted when this function returns, so the dialogs
    // must finish using them before that.
    QTemporaryDir Files;
    const QString Csv = Files.filePath(u"Клиенты магазина.csv"_s);
    QFile Text(Csv);
    // The CSV begins with a UTF-8 byte order mark and has a row with an empty birthday and a
    // quoted field that contains the separator.
    if (Text.open(QIODevice::WriteOnly))
        Text.write("\xEF\xBB\xBFТелефон;Имя;Фамилия;День рождения;Город\r\n"
                   "8 900 123-45-67;Иван;Петров;01.02.1990;Москва\r\n"
                   "8 (912) 345-67-89;Мария;Иванова;15.12.1985;Санкт-Петербург\r\n"
                   "+7 921 000 11 22;Алексей;Сидоров;;Казань\r\n"
                   "89034445566;Ольга;Смирнова;30.06.1979;\"Нижний Новгород; центр\"\r\n");
    Text.close();
    TImportDialogState CsvState({false, false, true}, u"7"_s);
    TfrmImport CsvDialog(CsvState, Interaction, Window);
    CsvDialog.LoadFile(Csv);
    CsvDialog.show();
    Shoot(CsvDialog, u"dialog-import-csv"_s);
    CsvDialog.hide();

    const QString Workbook = Files.filePath(u"contacts.xlsx"_s);
    // Writes a real .xlsx through libxlsxwriter; the path is passed in the file system's encoding.
    lxw_workbook *Book = workbook_new(QFile::encodeName(Workbook).constData());
    lxw_worksheet *Sheet = workbook_add_worksheet(Book, nullptr);
    // A nullptr cell marks the phone column, which is written as a number from Phones, so the
    // sheet holds phones as numeric cells. Phones[0] is never read because the header row has a
    // string there.
    const char *Rows[][3] = {{"Name", "Mobile phone", "Note"},
                             {"John Smith", nullptr, "VIP"},
                             {"Анна Козлова", nullptr, ""},
                             {"Дмитрий Волков", nullptr, "called on Monday"}};
    const double Phones[] = {0, 79001234567.0, 380441234567.0, 89165554433.0};
    for (lxw_row_t R = 0; R < 4; ++R)
        for (lxw_col_t C = 0; C < 3; ++C) {
            if (Rows[R][C] != nullptr)
                worksheet_write_string(Sheet, R, C, Rows[R][C], nullptr);
            else
                worksheet_write_number(Sheet, R, C, Phones[R], nullptr);
        }
    // Closing the workbook writes the file to disk, which must happen before LoadFile reads it.
    workbook_close(Book);
    TImportDialogState BookState({false, true, true}, Session.State().PhoneCode());
    TfrmImport BookDialog(BookState, Interaction, Window);
    BookDialog.LoadFile(Workbook);
    BookDialog.show();
    // Appending is switched on after loading, so the shot shows the dialog set to append to the
    // open group.
    BookDialog.AppendBox()->click();
    Shoot(BookDialog, u"dialog-import-xlsx"_s);
    // Closed without accepting, so the workbook is never imported into the group.
    BookDialog.reject();
}

// A few contacts in the first group, a second group and a black list, as a person has them after an import.
void FillContacts(TAppSession &Session)
{
    TDatabase &Database = Session.Database();
    const struct
    {
        const char *Phone, *Birthday, *LName, *FName, *MName, *Notes;
        int Sent;
        const char *Delivered;
    } Rows[] = {
        {"+79161234567", "1985-03-07", "Иванова", "Анна", "Сергеевна", "постоянный клиент", 1, "1"},
        {"+79031112233", "1979-11-21", "Петров", "Игорь", "Викторович", "", 1, "1"},
        {"+79265554433", "", "Смирнова", "Ольга", "", "скидка 10%", 1, "0"},
        {"+79107778899", "1992-06-30", "Кузнецов", "Дмитрий", "Олегович", "", 0, nullptr},
        {"+79998887766", "1988-01-15", "Соколова", "Мария", "Ивановна", "заказ №1542", 2, "1"},
        {"+79051234500", "", "Лебедев", "Павел", "", "", 0, nullptr},
        {"+79167654321", "1970-09-09", "Морозова", "Елена", "Павловна", "VIP", 1, nullptr},
    };
    // An empty string becomes a NULL value, and Delivered is a single digit turned into a number
    // ('1' - '0' = 1) or NULL when absent.
    for (const auto &Row : Rows)
        Database.Execute(u"INSERT INTO Customers (Phone, Birthday, LName, FName, MName, Notes, Sent, Delivered) "
                         "VALUES (:P, :B, :L, :F, :M, :N, :S, :D)"_s,
                         {{u":P"_s, QString::fromUtf8(Row.Phone)},
                          {u":B"_s, *Row.Birthday ? TDbValue(QString::fromUtf8(Row.Birthday)) : TDbValue()},
                          {u":L"_s, QString::fromUtf8(Row.LName)},
                          {u":F"_s, QString::fromUtf8(Row.FName)},
                          {u":M"_s, *Row.MName ? TDbValue(QString::fromUtf8(Row.MName)) : TDbValue()},
                          {u":N"_s, *Row.Notes ? TDbValue(QString::fromUtf8(Row.Notes)) : TDbValue()},
                          {u":S"_s, Row.Sent},
                          {u":D"_s, Row.Delivered ? TDbValue(qint64(*Row.Delivered - '0')) : TDbValue()}});
    // Two black-list entries, with a reason in the language of the pictures.
    for (const char *Phone : {"+79001002030", "+79004005060"})
        Database.Execute(
            u"INSERT INTO BlackList (Phone, CreatedDate, Reason) VALUES (:P, '2026-11-02', :R)"_s,
            {{u":P"_s, QString::fromUtf8(Phone)}, {u":R"_s, Language == u"en"_s ? u"unsubscribed"_s : u"отписался"_s}});
    // A second group is added, then the first group is opened so the later pages and dialogs work
    // on the seven contacts above.
    Session.Groups().AddGroup(Language == u"en"_s ? u"Clients"_s : u"Клиенты"_s);
    Session.Groups().OpenGroup(0);
}

// The Contacts page: a group, its tab menu, the black list.
void ShootContactsPage(TfrmMain &Window)
{
    TContactsPage &Page = *Window.ContactsPage();
    // Refreshed before the page is shown so the grid reflects the rows FillContacts inserted.
    Page.Refresh();
    Window.Act({TStepNavigator::TAction::ShowPage, Window.StepOfPage(TStepNavigator::ContactsPage),
                TStepNavigator::ContactsPage});
    // Moves the current row down by one so the picture shows a selected row.
    Page.Grid()->MoveCurrent(1);
    Shoot(Window, u"main-1-contacts"_s);
    // The menu is built before it pops up at the centre of the first tab.
    Page.BuildTabMenu();
    Page.TabMenu()->popup(Page.Tabs()->mapToGlobal(Page.Tabs()->tabRect(0).center()));
    // The popup needs the event loop to appear before it can be grabbed as a widget of its own.
    Settle();
    Shoot(*Page.TabMenu(), u"menu-group-tabs"_s);
    Page.TabMenu()->hide();
    Page.BuildFilterMenu();
    Page.FilterMenu()->popup(Page.Grid()->mapToGlobal(QPoint(0, 0)));
    Settle();
    Shoot(*Page.FilterMenu(), u"menu-filter"_s);
    Page.FilterMenu()->hide();
    // The last tab holds the black list.
    Page.Tabs()->setCurrentIndex(Page.Tabs()->count() - 1);
    Shoot(Window, u"main-1-contacts-black-list"_s);
    // Returns to the first group so the next pages start from it.
    Page.Tabs()->setCurrentIndex(0);
    TfrmName Name(Translate("Название группы:"), Window.Session().Groups().ProposeGroupName(), &Window);
    Shoot(Name, u"dialog-name"_s);
    Name.hide();
}

// The Message page on its own over the group of FillContacts: a Latin template with one character (the
// dash) that puts the message into UCS-2, highlighted.
void ShootMessagePage(TAppSession &Session)
{
    const QString Template = Language == u"en"_s ? u"((D)), your order is ready \u2014 pick it up today before 8 pm!"_s
                                                 : u"((D)), vash zakaz gotov \u2014 zhdem vas segodnya do 20:00!"_s;
    // The session's template is kept and restored at the end, so later shots see it unchanged.
    const QString Previous = Session.Composer().Template();
    Session.Composer().SetTemplate(Template);
    // The account has one address of its own besides the free one, and it is chosen.
    Session.State().SetSenderAddresses({u"TESTSMS"_s, u"SHOP"_s}, 1);
    TMessagePage Page(Session);
    Page.SessionStarted();
    // A fixed size keeps the pictures the same from run to run.
    Page.resize(1000, 600);
    Page.show();
    Page.PageShown();
    Shoot(Page, u"page-message"_s);
    // A template written in Cyrillic: its letters underlined, the reason in the alphabet line.
    Page.Editor()->SetText(u"((D)), ваш заказ готов. Ждем вас сегодня до 20:00!"_s);
    Shoot(Page, u"page-message-cyrillic"_s);
    // The address dialog is given no existing addresses before text is typed into it.
    TfrmAddSenderAddress AddAddress({}, &Page);
    Type(AddAddress.AddressField(), u"Shop-24.ru"_s);
    Shoot(AddAddress, u"dialog-add-sender-address"_s);
    AddAddress.hide();
    Page.hide();
    Session.Composer().SetTemplate(Previous);
}

// The Mailing page on its own over the group of FillContacts (a long name makes a message of two parts),
// the schedule dialog and the test SMS dialog.
void ShootMailingPage(TAppSession &Session)
{
    const QString Template = Language == u"en"_s
                                 ? u"((D)) ((C)), your order is ready. Pick it up today before 8 pm!"_s
                                 : u"((D)) ((C)), ваш заказ готов. Ждем вас сегодня до 20:00 в магазине!"_s;
    const QString Previous = Session.Composer().Template();
    Session.Composer().SetTemplate(Template);
    TMailingPage Page(Session);
    Page.SessionStarted();
    Page.resize(1000, 600);
    Page.show();
    Page.PageShown();
    // The cost is recomputed before the shot so the page shows figures for the current template
    // and group.
    Page.UpdateCost();
    Shoot(Page, u"page-mailing"_s);
    TfrmSchedule Schedule(&Page);
    // A fixed moment keeps the schedule picture the same on every run.
    Schedule.SetMoment(QDateTime(QDate(2026, 12, 14), QTime(9, 30, 0)));
    Shoot(Schedule, u"dialog-schedule"_s);
    Schedule.hide();
    // The placeholders are replaced by a name so the test SMS dialog shows finished text.
    TfrmSendMessage Single(u"+79161234567"_s, QString(Template).replace(u"((D)) ((C))"_s, u"Анна Иванова"_s), &Page);
    Shoot(Single, u"dialog-send-message"_s);
    Single.hide();
    Page.hide();
    Session.Composer().SetTemplate(Previous);
}

// A mailing of the group from the main window's Mailing page, as a person sees it: the confirmation, the
// progress window while the sandbox answers slowly, the summary; then, after the status update, the page
// with the outcome picture. The dialogs are real: a poll shoots and answers each as it comes up.
void ShootMailingRun(TfrmMain &Window, TAppSession &Session, TOperatorSandbox &Sandbox)
{
    // Packets are off for the demo account, and SendRoubleMessage is delayed 400 ms (Count 100),
    // so the progress window stays up long enough to be caught.
    Sandbox.SetPacketsEnabled(u"demo"_s, false);
    Session.State().SetSenderAddresses({u"TESTSMS"_s}, 0); // the address every account may use
    // This phone belongs to one of the FillContacts rows, so the outcome picture includes a failed
    // delivery.
    Sandbox.SetUndeliverable(u"79265554433"_s);
    TSandboxFault Slow;
    Slow.Kind = TSandboxFault::TKind::Delay;
    Slow.DelayMs = 400;
    Slow.Operation = u"SendRoubleMessage"_s;
    Slow.Count = 100;
    Sandbox.InjectFault(Slow);
    Window.Act({TStepNavigator::TAction::ShowPage, Window.StepOfPage(TStepNavigator::MailingPage),
                TStepNavigator::MailingPage});
    Window.MailingPage()->UpdateCost();
    bool Busy = false, ProgressShot = false;
    QTimer Poll;
    // Shoot and a button click both run the event loop, during which this timer can fire again;
    // Busy, reset by the rollback guard on every exit, keeps the handler from re-entering.
    QObject::connect(&Poll, &QTimer::timeout, [&] {
        if (Busy)
            return;
        const QScopedValueRollback Guard(Busy, true);
        QWidget *Modal = QApplication::activeModalWidget();
        if (auto *Box = qobject_cast<QMessageBox *>(Modal); Box != nullptr && Box->isVisible()) {
            // The confirmation is the question box and is answered Yes; any other message box is
            // taken as the summary and accepted.
            const bool Question = Box->icon() == QMessageBox::Question;
            Shoot(*Box, Question ? u"dialog-mailing-confirm"_s : u"dialog-mailing-summary"_s);
            if (Question)
                Box->button(QMessageBox::Yes)->click();
            else
                Box->accept();
        } else if (auto *Progress = dynamic_cast<TfrmProgress *>(Modal);
                   Progress != nullptr && Progress->isVisible() && !ProgressShot && Sandbox.Messages().size() >= 2) {
            ProgressShot = true;
            Shoot(*Progress, u"dialog-mailing-progress"_s);
        }
    });
    Poll.start(20);
    // The modal dialogs that come up during this click are shot and answered by the poll.
    Window.MailingPage()->SendButton()->click();
    // Runs the status update that the outcome picture depends on; the page is shown again
    // afterwards and its cost recomputed.
    Session.StatusUpdate().StartStatusUpdate();
    Poll.stop();
    Window.Act({TStepNavigator::TAction::ShowPage, Window.StepOfPage(TStepNavigator::MailingPage),
                TStepNavigator::MailingPage});
    Window.MailingPage()->UpdateCost();
    Shoot(Window, u"main-3-mailing-outcome"_s);
}

// The Automation page in the middle of a run: two files of the watched folder being sent while the sandbox
// answers slowly, the events coming into the list; then "Стоп".
void ShootAutomationRun(TfrmMain &Window, TOperatorSandbox &Sandbox, const QString &Home)
{
    const bool English = Language == u"en"_s;
    // Folder names follow the language of the pictures.
    const QString In = Home + (English ? u"/outbox"_s : u"/исходящие"_s);
    const QString Sent = Home + (English ? u"/sent"_s : u"/отправленные"_s);
    const QString Logs = Home + (English ? u"/logs"_s : u"/журналы"_s);
    for (const QString &Path : {In, Sent, Logs})
        QDir().mkpath(Path);
    // Writes one file into the watched folder and sets its modification time the given number of
    // minutes into the past.
    const auto Write = [&In](const QString &Name, const QString &Lines, int MinutesAgo) {
        QFile File(In + u'/' + Name);
        if (File.open(QIODevice::WriteOnly))
            File.write(Lines.toUtf8());
        File.setFileTime(QDateTime::currentDateTime().addSecs(-60 * MinutesAgo), QFileDevice::FileModificationTime);
    };
    Write(English ? u"orders.txt"_s : u"заказы.txt"_s,
          English ? u"+79161234567;Your order 1042 is ready.\r\n+79035550101;Your order 1043 is ready.\r\n"
                    u"+79265554433;Your order 1044 is ready.\r\n"_s
                  : u"+79161234567;Ваш заказ 1042 готов.\r\n+79035550101;Ваш заказ 1043 готов.\r\n"
                    u"+79265554433;Ваш заказ 1044 готов.\r\n"_s,
          20);
    Write(English ? u"reminders.txt"_s : u"напоминания.txt"_s,
          English ? u"+79057778899;See you tomorrow at 11:30.\r\n"_s : u"+79057778899;Ждем вас завтра в 11:30.\r\n"_s,
          10);
    // Any earlier faults are removed before the 600 ms delay for this run is injected.
    Sandbox.ClearFaults();
    Sandbox.SetPacketsEnabled(u"demo"_s, false);
    TSandboxFault Slow;
    Slow.Kind = TSandboxFault::TKind::Delay;
    Slow.DelayMs = 600;
    Slow.Operation = u"SendRoubleMessage"_s;
    Slow.Count = 100;
    Sandbox.InjectFault(Slow);

    Window.Act({TStepNavigator::TAction::ShowPage, Window.StepOfPage(TStepNavigator::AutomationPage),
                TStepNavigator::AutomationPage});
    TAutomationPage &Page = *Window.AutomationPage();
    // Only the address every account may use is chosen for the automated sends.
    Window.Session().State().SetSenderAddresses({u"TESTSMS"_s}, 0);
    Page.FolderToMonitorEdit()->setText(In);
    Page.FileActionBox()->setCurrentIndex(1);
    Page.MoveToFolderEdit()->setText(Sent);
    Page.LogFolderEdit()->setText(Logs);
    // Messages sent earlier are counted so the wait below looks for three new ones.
    const qsizetype SentBefore = Sandbox.Messages().size();
    Page.StartButton()->click();
    QElapsedTimer Waited;
    Waited.start();
    // Waits for three more messages or 15 seconds, whichever comes first, so the shots catch the
    // run midway.
    while (Sandbox.Messages().size() < SentBefore + 3 && Waited.elapsed() < 15000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    Shoot(Window, u"main-4-automation-running"_s);
    Shoot(Page, u"page-automation-running"_s);
    Page.StopButton()->click();
    Waited.restart();
    // After Stop, waits up to 15 seconds for the run to end before the faults are cleared.
    while (Page.Running() && Waited.elapsed() < 15000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    // Clears this run's delay so ShootMailingRun starts with only its own fault.
    Sandbox.ClearFaults();
}

} // namespace

int main(int argc, char **argv)
{
    TApplication Application(argc, argv);
    QCoreApplication::setApplicationName(u"Pelicast"_s);
    const QStringList Arguments = QCoreApplication::arguments();
    // Exits with code 2 when FOLDER or the language is missing.
    if (Arguments.size() < 3) {
        QTextStream(stderr) << "usage: pelicast_ui_shots FOLDER ru|en" << Qt::endl;
        return 2;
    }
    Folder = Arguments[1];
    // The text cursor always drawn, so that the pictures show where the focus is.
    QApplication::setCursorFlashTime(0);
    Language = Arguments[2];
    QDir().mkpath(Folder);

    // The temporary home is set as XDG_DATA_HOME before helpers and settings are initialized, so
    // the program's data goes there and is removed on exit.
    QTemporaryDir Home;
    qputenv("XDG_DATA_HOME", QFile::encodeName(Home.path()));
    InitializeHelpers();
    InstallTranslations(Language);
    QDir().mkpath(SettingsFolder());
    // Stored as the real program stores it, so that the About page shows the language of the pictures.
    TLanguageSetting::Write(Language);

    TOperatorSandbox Sandbox;
    Sandbox.AddDemoAccount();
    // Without a running sandbox no picture can be taken, so the run stops with code 1.
    if (!Sandbox.Start()) {
        QTextStream(stderr) << Sandbox.ErrorText() << Qt::endl;
        return 1;
    }
    TDeployment Deployment;
    // The sandbox fills the service addresses; the remaining contact details are fixed sample
    // values shown in the pictures.
    Sandbox.FillDeployment(Deployment);
    Deployment.AccountSite = Sandbox.AccountSiteUrl();
    Deployment.VersionFileUrl = Sandbox.VersionFileUrl();
    Deployment.OperatorName = u"Пеликаст"_s;
    Deployment.Site = u"www.example.org"_s;
    Deployment.SupportEmail = u"support@example.org"_s;
    Deployment.SalesEmail = u"sales@example.org"_s;
    Deployment.Phone = u"+7 900 000-00-00"_s;
    Deployment.RemoteSupportUrl = u"https://www.example.org/support"_s;

    TWindowInteraction Interaction;
    TWindowProgressHost Progress;
    {
        // A store from an earlier start, so that the window opens without the first-start wizard.
        TAppSession Earlier(Deployment, Interaction, nullptr);
        Earlier.Startup({});
        Earlier.Close();
    }
    // The real session now finds the store left by the earlier one.
    TAppSession Session(Deployment, Interaction, &Progress);
    TfrmMain::TOptions Options;
    Options.Sandbox = true;
    Options.Language = Language;
    Options.SandboxCode = TfrmAccountWizard::SandboxCodes(&Sandbox);
    TfrmMain Window(Session, Interaction, Progress, Options);
    // Exits with code 1 when the main window fails to start.
    if (!Window.Start())
        return 1;
    // Contacts are inserted before the window is shown so every page sees them.
    FillContacts(Session);
    Window.resize(1000, 680);
    Window.show();
    // Shot before credentials are set, so it shows the logged-out panel.
    Shoot(Window, u"main-0-logged-out"_s);
    // The login state is set directly, without a request, and UpdateLoginPanel redraws the panel
    // from it.
    Session.State().SetCredentials(u"demo"_s, u"demo"_s);
    Session.State().SetRoubleBalance(TOperatorSandbox::DemoBalance());
    Session.State().SetTariff(TOperatorSandbox::DemoTariff());
    Session.State().UpdateLoginPanel();
    ShootContactsPage(Window);
    // Each page is shown through the step navigator, as a click on its step would, and then shot.
    const struct
    {
        int Page;
        const char *Name;
    } Pages[] = {{TStepNavigator::MessagePage, "main-2-message"},
                 {TStepNavigator::MailingPage, "main-3-mailing"},
                 {TStepNavigator::AutomationPage, "main-4-automation"},
                 {TStepNavigator::AboutPage, "main-5-about"}};
    for (const auto &Page : Pages) {
        Window.Act({TStepNavigator::TAction::ShowPage, Window.StepOfPage(Page.Page), Page.Page});
        Shoot(Window, QString::fromLatin1(Page.Name));
    }
    Window.Act(
        {TStepNavigator::TAction::OpenHelp, Window.StepOfPage(TStepNavigator::HelpPage), TStepNavigator::HelpPage});
    // The help window may not exist, in which case its shots are skipped.
    if (Window.HelpWindow() != nullptr) {
        Shoot(*Window.HelpWindow(), u"help"_s);
        for (const QString &Anchor : {u"filter"_s, u"settings"_s}) {
            Window.HelpWindow()->Browser()->scrollToAnchor(Anchor);
            Shoot(*Window.HelpWindow(), u"help-"_s + Anchor);
        }
        Window.HelpWindow()->close();
    }

    ShootWizard(Deployment, Interaction, Sandbox);

    TfrmProxySettings Proxy;
    Proxy.SetValues(true, u"proxy.example.org:3128"_s, u"user"_s, u"secret"_s);
    Shoot(Proxy, u"dialog-proxy"_s);
    Proxy.hide();
    TfrmDbPassword Password;
    Shoot(Password, u"dialog-password"_s);
    Password.hide();

    ShootContactDialogs(Session, &Window);
    ShootImportDialog(Session, Interaction, &Window);
    // Both pages restore the template they replaced, so their order does not change the template
    // the later runs use.
    ShootMailingPage(Session);
    ShootMessagePage(Session);

    // A progress window filled with fixed values; the empty stop action gives it something to
    // call.
    TfrmProgress ProgressWindow(&Window);
    ProgressWindow.SetStopAction([] {});
    ProgressWindow.Apply({Translate("Рассылка"), u"00:01:30"_s, QString(), 40, 100, 0});
    Shoot(ProgressWindow, u"dialog-progress"_s);
    ProgressWindow.hide();

    // The automation run goes first; it clears its faults before the mailing run injects its own.
    ShootAutomationRun(Window, Sandbox, Home.path());
    ShootMailingRun(Window, Session, Sandbox);

    // The error and question boxes are built here with the same texts the program shows.
    QMessageBox Error(QMessageBox::Critical, Translate("Ошибка"),
                      Translate("Непредвиденная ошибка") + u": \r\n"_s + u"disk full"_s + u"\r\n"_s +
                          Translate("Пожалуйста, сообщите нам, как вы получили эту ошибку. Спасибо!"),
                      QMessageBox::Ok, &Window);
    Shoot(Error, u"dialog-error"_s);
    Error.hide();
    QMessageBox Question(QMessageBox::Question, Translate("Подтверждение"), TAppState::NewVersionQuestion(),
                         QMessageBox::Yes | QMessageBox::No, &Window);
    Shoot(Question, u"dialog-question"_s);
    Question.hide();

    Window.close();
    // Reports how many pictures were saved, which is fewer than attempted when any save failed.
    QTextStream(stdout) << Saved << " pictures in " << Folder << Qt::endl;
    return 0;
}
