#include "ui/AccountWizardDialog.h"

#include "core/ProxySettings.h"
#include "tests/support/SandboxFixture.h"
#include "tests/support/ScriptedInteraction.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace {

using F = TWizardField;
using P = TWizardPage;

const QString AddCustomerOperation = u"AddCustomerWithPhoneConfirmation"_s;

// Every text of the current page is shown whole: wrapped labels are as high as their text needs, the others
// and the radio buttons as wide.
void ExpectTextsFit(const TfrmAccountWizard &Dialog)
{
    QWidget *Page = Dialog.Pages()->currentWidget();
    for (const QLabel *Label : Page->findChildren<QLabel *>()) {
        if (!Label->isVisible() || Label->text().isEmpty())
            continue;
        SCOPED_TRACE(Label->text().toStdString());
        if (Label->wordWrap())
            EXPECT_GE(Label->height(), Label->heightForWidth(Label->width()));
        else
            EXPECT_GE(Label->width(), Label->sizeHint().width());
    }
    for (const QAbstractButton *Button : Page->findChildren<QAbstractButton *>()) {
        if (!Button->isVisible())
            continue;
        SCOPED_TRACE(Button->text().toStdString());
        EXPECT_GE(Button->width(), Button->sizeHint().width());
    }
}

} // namespace

class AccountWizardDialogTest : public SandboxTest
{
protected:
    void SetUp() override
    {
        SandboxTest::SetUp();
        ResetProxySettings();
        Deployment.OperatorName = u"Пеликаст"_s;
    }
    void TearDown() override
    {
        Dialog.reset();
        ResetProxySettings();
    }

    // The dialog on a wizard shown on StartPage, on the screen and active; with the sandbox's codes unless
    // it stands for a real operator.
    void OpenDialog(P StartPage, bool WithSandbox = true)
    {
        Dialog.reset();
        Wizard = std::make_unique<TAccountWizard>(Deployment, Interaction);
        Wizard->Show(StartPage);
        Dialog = std::make_unique<TfrmAccountWizard>(*Wizard, nullptr,
                                                     WithSandbox ? TfrmAccountWizard::SandboxCodes(Sandbox.get())
                                                                 : TfrmAccountWizard::TSandboxCodeLookup());
        Dialog->show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(Dialog.get()));
    }

    P ShownPage() const { return static_cast<P>(Dialog->Pages()->currentIndex()); }
    QWidget *Focused() const { return QApplication::focusWidget(); }

    // A click on the left of the button, where a radio button has its circle and a link its text.
    void Click(QAbstractButton *Button)
    {
        QTest::mouseClick(Button, Qt::LeftButton, {}, QPoint(qMin(8, Button->width() / 2), Button->height() / 2));
    }

    // Replaces the text of a field by typing into it.
    void Type(F Field, const QString &Text)
    {
        QLineEdit *Edit = Dialog->Field(Field);
        Edit->setFocus(Qt::OtherFocusReason);
        Edit->selectAll();
        if (Text.isEmpty())
            QTest::keyClick(Edit, Qt::Key_Backspace);
        else
            QTest::keyClicks(Edit, Text);
    }

    // From the first page to the code page with the registration of Login sent.
    void RegisterUpToCode(const QString &Login)
    {
        OpenDialog(P::tsHaveAccount);
        Click(Dialog->NextButton());
        Type(F::ContactName, u"Anna"_s);
        Click(Dialog->NextButton());
        Type(F::NewEmail, u"new@example.com"_s);
        Type(F::NewUserName, Login);
        Type(F::NewPassword, u"Secret#1"_s);
        Type(F::NewPassword2, u"Secret#1"_s);
        Click(Dialog->NextButton());
        Type(F::Phone, u"89001234567"_s);
        Click(Dialog->NextButton());
        ASSERT_EQ(ShownPage(), P::tsNewAccountCode);
    }

    TScriptedInteraction Interaction;
    std::unique_ptr<TAccountWizard> Wizard;
    std::unique_ptr<TfrmAccountWizard> Dialog;
};

// A new account from the first page to "Готово": each page as the wizard has it, the code shown by the sandbox
// confirms the registration, and going back from the code page does not register again.
TEST_F(AccountWizardDialogTest, RegistersThroughEveryPage)
{
    OpenDialog(P::tsHaveAccount);
    EXPECT_EQ(Dialog->windowTitle(), u"Учетная запись");
    EXPECT_EQ(Dialog->size(), QSize(560, 420));
    EXPECT_EQ(ShownPage(), P::tsHaveAccount);
    EXPECT_TRUE(Dialog->NewAccountButton()->isChecked());
    EXPECT_EQ(Focused(), Dialog->NewAccountButton());
    EXPECT_FALSE(Dialog->BackButton()->isEnabled());
    EXPECT_EQ(Dialog->NextButton()->text(), u"Далее >");
    ExpectTextsFit(*Dialog);

    Click(Dialog->NextButton());
    ASSERT_EQ(ShownPage(), P::tsLetsMeet);
    EXPECT_TRUE(Dialog->GreetingLabel()->text().endsWith(u" Это мы, команда Пеликаст:"_s));
    EXPECT_EQ(Dialog->NameCommentLabel()->text(), u"Будем рады познакомиться! :-)");
    EXPECT_FALSE(Dialog->NextButton()->isEnabled());
    EXPECT_TRUE(Dialog->BackButton()->isEnabled());
    EXPECT_EQ(Focused(), Dialog->Field(F::ContactName));
    QTest::keyClicks(Dialog->Field(F::ContactName), u"Anna"_s);
    EXPECT_EQ(Dialog->NameCommentLabel()->text(), u"Рады познакомиться, Anna! :-)");
    EXPECT_TRUE(Dialog->NextButton()->isEnabled());
    ExpectTextsFit(*Dialog);

    Click(Dialog->NextButton());
    ASSERT_EQ(ShownPage(), P::tsNewAccount);
    EXPECT_EQ(Focused(), Dialog->Field(F::NewEmail));
    EXPECT_EQ(Dialog->Field(F::NewPassword)->echoMode(), QLineEdit::Password);
    EXPECT_EQ(Dialog->Field(F::NewPassword2)->echoMode(), QLineEdit::Password);
    // Every check of the page fails at once: all error lines are shown, and still fit.
    Click(Dialog->NextButton());
    EXPECT_EQ(ShownPage(), P::tsNewAccount);
    EXPECT_EQ(Focused(), Dialog->Field(F::NewEmail));
    for (const F Field : {F::NewEmail, F::NewUserName, F::NewPassword})
        EXPECT_FALSE(Dialog->ErrorLabel(Field)->isHidden());
    ExpectTextsFit(*Dialog);
    Type(F::NewEmail, u"new@example.com"_s);
    Type(F::NewUserName, u"newshop1"_s);
    Type(F::NewPassword, u"Secret#1"_s);
    Type(F::NewPassword2, u"Secret#1"_s);
    Click(Dialog->NextButton());

    ASSERT_EQ(ShownPage(), P::tsNewAccountPhone);
    EXPECT_EQ(Focused(), Dialog->Field(F::Phone));
    Type(F::Phone, u"8 900 123 45 67"_s);
    Click(Dialog->NextButton());
    EXPECT_EQ(ShownPage(), P::tsNewAccountPhone);
    EXPECT_FALSE(Dialog->ErrorLabel(F::Phone)->isHidden());
    EXPECT_EQ(Focused(), Dialog->Field(F::Phone));
    EXPECT_EQ(RequestCount(AddCustomerOperation), 0);
    ExpectTextsFit(*Dialog);
    Type(F::Phone, u"89001234567"_s);
    Click(Dialog->NextButton());

    ASSERT_EQ(ShownPage(), P::tsNewAccountCode);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(RequestCount(AddCustomerOperation), 1);
    EXPECT_EQ(Dialog->NextButton()->text(), u"Готово");
    EXPECT_EQ(Focused(), Dialog->Field(F::Code));
    const QString Code = Sandbox->RegistrationCode(u"newshop1"_s);
    ASSERT_FALSE(Code.isEmpty());
    EXPECT_EQ(Dialog->SandboxCodeLabel()->text(), u"Песочница: код подтверждения — "_s + Code);
    EXPECT_FALSE(Dialog->SandboxCodeLabel()->isHidden());
    ExpectTextsFit(*Dialog);

    Click(Dialog->BackButton());
    EXPECT_EQ(ShownPage(), P::tsNewAccountPhone);
    EXPECT_EQ(Dialog->Field(F::Phone)->text(), u"89001234567");
    Click(Dialog->NextButton());
    ASSERT_EQ(ShownPage(), P::tsNewAccountCode);
    EXPECT_EQ(RequestCount(AddCustomerOperation), 1);

    QTest::keyClicks(Dialog->Field(F::Code), Code);
    QTest::keyClick(Dialog->Field(F::Code), Qt::Key_Return);
    EXPECT_TRUE(Dialog->isHidden());
    EXPECT_EQ(Dialog->result(), WizardResult::OK);
    const TWizardOutcome Outcome = Wizard->Outcome();
    EXPECT_EQ(Outcome.Result, WizardResult::OK);
    EXPECT_EQ(Outcome.UserName, u"newshop1");
    EXPECT_EQ(Outcome.Password, u"Secret#1");
    EXPECT_EQ(Outcome.Email, u"new@example.com");
    EXPECT_EQ(Outcome.Phone, u"+79001234567");
    EXPECT_TRUE(Sandbox->Account(u"newshop1"_s).has_value());
    EXPECT_TRUE(Interaction.Boxes.isEmpty());
}

// "Да" leads to the login page; a refused password keeps the dialog open with the login field focused, and the
// sandbox's demo account fills both fields and logs in.
TEST_F(AccountWizardDialogTest, LogsInAsDemo)
{
    OpenDialog(P::tsHaveAccount);
    // The long captions of the choice wrap beside their buttons; a click on one chooses its button.
    QLabel *GotAccountCaption = nullptr;
    for (QLabel *Label : Dialog->PageWidget(P::tsHaveAccount)->findChildren<QLabel *>())
        GotAccountCaption = Label->buddy() == Dialog->GotAccountButton() ? Label : GotAccountCaption;
    ASSERT_NE(GotAccountCaption, nullptr);
    EXPECT_EQ(GotAccountCaption->text(), u"Д&а, у меня уже есть учетная запись");
    QTest::mouseClick(GotAccountCaption, Qt::LeftButton);
    EXPECT_TRUE(Dialog->GotAccountButton()->isChecked());
    EXPECT_EQ(Focused(), Dialog->GotAccountButton());
    Click(Dialog->NextButton());
    ASSERT_EQ(ShownPage(), P::tsGotAccount);
    EXPECT_FALSE(Dialog->BackButton()->isHidden());
    EXPECT_EQ(Dialog->NextButton()->text(), u"Готово");
    EXPECT_EQ(Dialog->Field(F::Password)->echoMode(), QLineEdit::Password);
    EXPECT_EQ(Dialog->DemoHintLabel()->text(), u"Песочница: можно войти с логином demo и паролем demo.");
    EXPECT_FALSE(Dialog->DemoHintLabel()->isHidden());
    ExpectTextsFit(*Dialog);

    Type(F::UserName, DemoUser());
    Type(F::Password, u"wrong"_s);
    Click(Dialog->NextButton());
    EXPECT_FALSE(Dialog->isHidden());
    ASSERT_EQ(Interaction.Boxes.size(), 1);
    EXPECT_TRUE(Interaction.Boxes[0].Text.startsWith(u"Ошибка: Неправильный логин или пароль"_s));
    EXPECT_EQ(Focused(), Dialog->Field(F::UserName));
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    Click(Dialog->DemoLoginButton());
    EXPECT_EQ(Dialog->Field(F::UserName)->text(), DemoUser());
    EXPECT_EQ(Dialog->Field(F::Password)->text(), DemoPassword());
    Click(Dialog->NextButton());
    EXPECT_TRUE(Dialog->isHidden());
    EXPECT_EQ(Dialog->result(), WizardResult::OK);
    EXPECT_EQ(Wizard->Outcome().UserName, DemoUser());
    EXPECT_EQ(Wizard->Outcome().Password, DemoPassword());
    EXPECT_EQ(Interaction.Boxes.size(), 1);
}

// With a real operator the sandbox's lines are not shown; the login page opened by itself has no "Назад".
TEST_F(AccountWizardDialogTest, RealOperatorShowsNoSandboxLines)
{
    OpenDialog(P::tsGotAccount, false);
    EXPECT_TRUE(Dialog->BackButton()->isHidden());
    EXPECT_TRUE(Dialog->DemoHintLabel()->isHidden());
    EXPECT_TRUE(Dialog->DemoLoginButton()->isHidden());
    EXPECT_EQ(Focused(), Dialog->Field(F::UserName));
}

// Open runs the modal dialog: Escape after a registration step closes it with nothing but the Cancel result;
// on the reminder page Escape returns to the login page, and closing the window cancels.
TEST_F(AccountWizardDialogTest, CancelLeavesAnEmptyOutcome)
{
    const auto RunModal = [this](P StartPage, const std::function<void(TfrmAccountWizard &)> &Steps) {
        QTimer::singleShot(0, [this, &Steps] {
            auto *Active = dynamic_cast<TfrmAccountWizard *>(QApplication::activeModalWidget());
            if (Active == nullptr) {
                ADD_FAILURE() << "the wizard is not the modal window";
                return;
            }
            Steps(*Active);
            if (Active->isVisible()) {
                ADD_FAILURE() << "the wizard is still open";
                Active->done(-1);
            }
        });
        return TfrmAccountWizard::Open(nullptr, Deployment, Interaction, StartPage,
                                       TfrmAccountWizard::SandboxCodes(Sandbox.get()));
    };
    const auto ExpectEmpty = [](const TWizardOutcome &Outcome) {
        EXPECT_EQ(Outcome.Result, WizardResult::Cancel);
        EXPECT_TRUE(Outcome.UserName.isEmpty());
        EXPECT_TRUE(Outcome.Password.isEmpty());
        EXPECT_TRUE(Outcome.Email.isEmpty());
        EXPECT_TRUE(Outcome.Phone.isEmpty());
    };

    ExpectEmpty(RunModal(P::tsLetsMeet, [this](TfrmAccountWizard &Modal) {
        QTest::keyClicks(Modal.Field(F::ContactName), u"Anna"_s);
        QTest::mouseClick(Modal.NextButton(), Qt::LeftButton);
        for (const auto &[Field, Text] :
             {std::pair(F::NewEmail, u"esc@example.com"_s), std::pair(F::NewUserName, u"newshop2"_s),
              std::pair(F::NewPassword, u"Secret#2"_s), std::pair(F::NewPassword2, u"Secret#2"_s)})
            QTest::keyClicks(Modal.Field(Field), Text);
        QTest::mouseClick(Modal.NextButton(), Qt::LeftButton);
        QTest::keyClicks(Modal.Field(F::Phone), u"89001230000"_s);
        QTest::mouseClick(Modal.NextButton(), Qt::LeftButton);
        EXPECT_EQ(Modal.Pages()->currentIndex(), static_cast<int>(P::tsNewAccountCode));
        QTest::keyClick(&Modal, Qt::Key_Escape);
    }));
    EXPECT_EQ(RequestCount(AddCustomerOperation), 1);

    ExpectEmpty(RunModal(P::tsGotAccount, [](TfrmAccountWizard &Modal) {
        QTest::mouseClick(Modal.RememberAccountLink(), Qt::LeftButton, {}, QPoint(8, 8));
        ASSERT_EQ(Modal.Pages()->currentIndex(), static_cast<int>(P::tsRememberAccount));
        EXPECT_TRUE(Modal.BackButton()->isHidden());
        EXPECT_EQ(Modal.focusWidget(), Modal.Field(F::RememberEmail));
        QTest::keyClick(&Modal, Qt::Key_Escape);
        EXPECT_TRUE(Modal.isVisible());
        EXPECT_EQ(Modal.Pages()->currentIndex(), static_cast<int>(P::tsGotAccount));
        Modal.close();
    }));
}

// The code field takes digits and Backspace; letters and spaces are dropped, the cursor keys still move.
TEST_F(AccountWizardDialogTest, CodeFieldTakesDigitsOnly)
{
    RegisterUpToCode(u"newshop3"_s);
    QLineEdit *Code = Dialog->Field(F::Code);
    QTest::keyClicks(Code, u"1a2 b3"_s);
    EXPECT_EQ(Code->text(), u"123");
    QTest::keyClick(Code, Qt::Key_Backspace);
    EXPECT_EQ(Code->text(), u"12");
    QTest::keyClick(Code, Qt::Key_Left);
    QTest::keyClicks(Code, u"9z"_s);
    EXPECT_EQ(Code->text(), u"192");
    EXPECT_EQ(Wizard->Text(F::Code), u"192");
}

// Leaving a field with a bad value shows its error line; typing a good value hides it before the field is
// left, and typing alone never shows one. Entering a field puts the cursor after its text, nothing selected.
TEST_F(AccountWizardDialogTest, ErrorLinesFollowTheChecks)
{
    OpenDialog(P::tsLetsMeet);
    Type(F::ContactName, u"Anna"_s);
    Click(Dialog->NextButton());
    ASSERT_EQ(ShownPage(), P::tsNewAccount);
    const struct
    {
        F Field;
        QString Bad;
        QString Good;
    } Cases[] = {
        {F::NewEmail, u"new@example"_s, u"new@example.com"_s},
        {F::NewUserName, u"shop"_s, u"newshop4"_s},
        {F::NewPassword, u"abc def"_s, u"Secret#4"_s},
        {F::NewPassword2, u"Secret"_s, u"Secret#4"_s},
    };
    for (const auto &Case : Cases) {
        SCOPED_TRACE(Case.Bad.toStdString());
        QLineEdit *Edit = Dialog->Field(Case.Field);
        QLabel *Error = Dialog->ErrorLabel(Case.Field);
        Type(Case.Field, Case.Bad);
        EXPECT_TRUE(Error->isHidden());
        // Backwards: the field left behind and the one passed through on return hold good values.
        QTest::keyClick(Edit, Qt::Key_Backtab);
        EXPECT_NE(Focused(), Edit);
        EXPECT_FALSE(Error->isHidden());
        EXPECT_EQ(Error->text(), TAccountWizard::ErrorText(Case.Field));

        QTest::keyClick(Focused(), Qt::Key_Tab);
        ASSERT_EQ(Focused(), Edit);
        EXPECT_EQ(Edit->cursorPosition(), Case.Bad.size());
        EXPECT_FALSE(Edit->hasSelectedText());
        Edit->selectAll();
        QTest::keyClicks(Edit, Case.Good);
        EXPECT_EQ(Focused(), Edit);
        EXPECT_TRUE(Error->isHidden());
        EXPECT_EQ(Wizard->Text(Case.Field), Case.Good);
    }
    Click(Dialog->NextButton());
    EXPECT_EQ(ShownPage(), P::tsNewAccountPhone);
}
