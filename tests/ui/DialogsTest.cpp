/*
 * Tests dialogs used on their own, outside the main window: the proxy settings checks, the field's
 * key filter and saving on OK, the database password callback's answers, the folder chooser's
 * refusal of missing paths, and RunOnUiThread. The fixture clears the record of shown message
 * boxes and the proxy settings before and after each test, and creates the settings folder. Its
 * temporary data home lives as long as the test.
 */
#include "core/Folders.h"
#include "core/IniFile.h"
#include "core/ProxySettings.h"
#include "core/SettingsKeys.h"
#include "tests/app/TemporaryDataHome.h"
#include "tests/ui/UiTestSupport.h"
#include "ui/DbPasswordDialog.h"
#include "ui/FolderChooser.h"
#include "ui/MessageBoxes.h"
#include "ui/ProxySettingsDialog.h"
#include "ui/UiThread.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QThread>

#include <atomic>
#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

class DialogsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TMessageBoxes::Reset();
        ResetProxySettings();
        // The settings folder is created up front so that a test that saves settings has somewhere
        // to write the file.
        QDir().mkpath(SettingsFolder());
    }
    void TearDown() override
    {
        TMessageBoxes::Reset();
        ResetProxySettings();
    }

    // Clicks the real OK button in the dialog's button box, so that whatever the dialog connects
    // to OK runs.
    static void PressOk(QDialog &Dialog)
    {
        QTest::mouseClick(Dialog.findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok), Qt::LeftButton);
    }

    TTemporaryDataHome Home;
};

TEST_F(DialogsTest, ProxyValuesAreCheckedOnlyWhileTheProxyIsOn)
{
    const struct
    {
        const char *Name;
        bool UseProxy;
        QString Proxy, UserName, Password;
        // An empty Error means the case is accepted; otherwise the dialog must stay open and show
        // that error once.
        QString Error; // empty: accepted
    } Cases[] = {
        {"off: nothing checked", false, QString(), u"user"_s, QString(), QString()},
        {"blank proxy", true, u"  "_s, QString(), QString(), u"Прокси-сервер должен быть задан!"_s},
        {"login without password", true, u"proxy:3128"_s, u"user"_s, QString(), u"Пароль должен быть задан!"_s},
        {"no login, no password", true, u"proxy:3128"_s, u" "_s, QString(), QString()},
        {"login and password", true, u"proxy:3128"_s, u"user"_s, u"p"_s, QString()},
    };
    for (const auto &Case : Cases) {
        SCOPED_TRACE(Case.Name);
        // A fresh record and a fresh dialog for each case. The Ok answer queued below is left
        // unused by accepted cases, and this Reset clears it.
        TMessageBoxes::Reset();
        TfrmProxySettings Dialog;
        Dialog.SetValues(Case.UseProxy, Case.Proxy, Case.UserName, Case.Password);
        Dialog.show();
        TMessageBoxes::QueueAnswer(TMsgResult::Ok);
        PressOk(Dialog);
        if (Case.Error.isEmpty()) {
            EXPECT_EQ(Dialog.result(), QDialog::Accepted);
            EXPECT_TRUE(TMessageBoxes::Shown().empty());
            continue;
        }
        EXPECT_TRUE(Dialog.isVisible());
        ASSERT_EQ(TMessageBoxes::Shown().size(), 1u);
        EXPECT_EQ(TMessageBoxes::Shown().front().Text, Case.Error);
        EXPECT_EQ(TMessageBoxes::Shown().front().Title, u"Ошибка"_s);
        EXPECT_EQ(TMessageBoxes::Shown().front().Icon, TMsgIcon::Error);
    }
}

TEST_F(DialogsTest, ProxyFieldTakesHostCharactersAndOneColon)
{
    TfrmProxySettings Dialog;
    Dialog.SetValues(true, QString(), QString(), QString());
    Dialog.show();
    // Spaces and the second colon are dropped, and the raw Cyrillic key event below is dropped as
    // well: "proxy host.example_1:80:80 " plus Ж becomes "proxyhost.example_1:8080".
    QTest::keyClicks(Dialog.ProxyField(), u"proxy host.example_1:80:80 "_s);
    QKeyEvent Cyrillic(QEvent::KeyPress, 0x416, Qt::NoModifier, u"Ж"_s);
    QApplication::sendEvent(Dialog.ProxyField(), &Cyrillic);
    EXPECT_EQ(Dialog.ProxyField()->text(), u"proxyhost.example_1:8080"_s);
    // Unticked, the fields are disabled; ticking moves the focus into the address.
    Dialog.UseProxyBox()->setChecked(false);
    EXPECT_FALSE(Dialog.ProxyField()->isEnabled());
    EXPECT_FALSE(Dialog.PasswordField()->isEnabled());
    Dialog.activateWindow();
    Dialog.UseProxyBox()->setChecked(true);
    EXPECT_TRUE(Dialog.ProxyField()->isEnabled());
}

TEST_F(DialogsTest, ProxyEditStoresAndSavesOnOkOnly)
{
    ProxySettings().SetProxy(u"old:1"_s);
    // Rejecting returns false from Edit and leaves the stored proxy at its old value.
    WhenModal<TfrmProxySettings>([](TfrmProxySettings &Dialog) { Dialog.reject(); });
    EXPECT_FALSE(TfrmProxySettings::Edit(nullptr));
    EXPECT_EQ(ProxySettings().StoredProxy(), u"old:1"_s);

    WhenModal<TfrmProxySettings>([](TfrmProxySettings &Dialog) {
        Dialog.SetValues(true, u"proxy:3128"_s, u"user"_s, u"secret"_s);
        Dialog.accept();
    });
    // Accepting stores the new proxy at once and writes the use-proxy flag and the user to the
    // settings file.
    EXPECT_TRUE(TfrmProxySettings::Edit(nullptr));
    EXPECT_EQ(ProxySettings().Proxy(), u"proxy:3128"_s);
    const TIniFile Saved(GetIniFileName());
    EXPECT_TRUE(Saved.ReadBool(SettingsKeys::SectionSettings, SettingsKeys::UseProxy, false));
    EXPECT_EQ(Saved.ReadString(SettingsKeys::SectionSettings, SettingsKeys::ProxyUser), u"user"_s);
}

// The password question for an encrypted database: a password to try, giving up, or a new database after
// the warning (No to the warning asks again).
TEST_F(DialogsTest, PasswordDialogAnswers)
{
    // Each call of the callback shows the password dialog once and turns the way it was closed
    // into an answer.
    const TPasswordCallback Callback = TfrmDbPassword::Callback(nullptr);

    WhenModal<TfrmDbPassword>([](TfrmDbPassword &Dialog) {
        Dialog.PasswordField()->setText(u"тайна"_s);
        Dialog.accept();
    });
    TPasswordAnswer Answer = Callback(TPasswordReason::Required);
    EXPECT_EQ(Answer.Action, TPasswordAnswer::Retry);
    EXPECT_EQ(Answer.Password, u"тайна"_s);

    WhenModal<TfrmDbPassword>([](TfrmDbPassword &Dialog) { QTest::keyClick(&Dialog, Qt::Key_Escape); });
    EXPECT_EQ(Callback(TPasswordReason::Wrong).Action, TPasswordAnswer::Cancel);

    // "Создать новую": No to the warning shows the dialog again, Yes gives up the old database.
    int Shown = 0;
    // A std::function so that the handler can queue itself again for the dialog's second showing.
    // The first warning is answered No, which shows the dialog again; the second is answered Yes,
    // which gives CreateNew after two warnings.
    std::function<void(TfrmDbPassword &)> PressCreateNew = [&](TfrmDbPassword &Dialog) {
        ++Shown;
        TMessageBoxes::QueueAnswer(Shown == 1 ? TMsgResult::No : TMsgResult::Yes);
        for (QPushButton *Button : Dialog.findChildren<QPushButton *>())
            if (Button->text() == u"Создать новую"_s)
                QTest::mouseClick(Button, Qt::LeftButton);
        if (Shown == 1)
            WhenModal<TfrmDbPassword>(PressCreateNew);
    };
    WhenModal<TfrmDbPassword>(PressCreateNew);
    Answer = Callback(TPasswordReason::Wrong);
    EXPECT_EQ(Answer.Action, TPasswordAnswer::CreateNew);
    EXPECT_EQ(Shown, 2);
    ASSERT_EQ(TMessageBoxes::Shown().size(), 2u);
    EXPECT_EQ(TMessageBoxes::Shown().front().Text, TfrmDbPassword::CreateNewWarning());
    EXPECT_EQ(TMessageBoxes::Shown().front().Title, u"Предупреждение"_s);
    EXPECT_EQ(TMessageBoxes::Shown().front().Icon, TMsgIcon::Warning);
}

TEST_F(DialogsTest, FolderChooserRefusesAPathThatIsNoFolder)
{
    const QString Existing = Home.Folder(u"outbox"_s);
    // The first path does not exist, so accepting it raises one box and leaves the dialog open.
    // The existing folder is then accepted and written back into Folder.
    WhenModal<QFileDialog>([&](QFileDialog &Dialog) {
        TMessageBoxes::QueueAnswer(TMsgResult::Ok);
        QDialog &Chooser = Dialog; // accept() is public there
        Dialog.selectFile(Home.Path() + u"/missing"_s);
        Chooser.accept();
        // The state is read before the second accept, which closes the dialog.
        const bool StayedOpen = Dialog.isVisible();
        Dialog.selectFile(Existing);
        Chooser.accept();
        EXPECT_TRUE(StayedOpen);
    });
    QString Folder = Home.Path();
    ASSERT_TRUE(SelectFolder(nullptr, u"Папка"_s, Folder));
    EXPECT_EQ(QDir(Folder).canonicalPath(), QDir(Existing).canonicalPath());
    ASSERT_EQ(TMessageBoxes::Shown().size(), 1u);
    EXPECT_EQ(TMessageBoxes::Shown().front().Text, u"\"%1/missing\" is an invalid path"_s.arg(Home.Path()));
}

TEST_F(DialogsTest, RunOnUiThreadRunsThereAndCarriesExceptionsBack)
{
    // Atomics: the worker's end is waited for through Qt, which the thread sanitizer does not see.
    std::atomic<QThread *> RanOn = nullptr;
    std::atomic<bool> Caught = false;
    // The worker runs one function through RunOnUiThread and checks that it ran on the
    // application's thread. A second call throws, and the exception must surface in the worker.
    std::unique_ptr<QThread> Worker(QThread::create([&] {
        RunOnUiThread([&] { RanOn = QThread::currentThread(); });
        try {
            RunOnUiThread([] { throw std::runtime_error("x"); });
        } catch (const std::runtime_error &) {
            Caught = true;
        }
    }));
    Worker->start();
    ASSERT_TRUE(WaitUntil([&] { return Worker->isFinished(); }));
    EXPECT_EQ(RanOn.load(), qApp->thread());
    EXPECT_TRUE(Caught.load());
}
