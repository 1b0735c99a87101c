/*
 * Shows a TAccountWizard as a dialog of stacked pages and carries every user action to it: typing,
 * leaving a field, the radio choice and the buttons. After each action Refresh copies the wizard's
 * state back into the widgets: page, buttons, field texts, error labels, sandbox hints and, when
 * asked, the focus. The widgets only mirror the wizard. Act runs the button actions one at a time,
 * with a busy cursor on network steps, and closes the dialog once the wizard gives a modal result.
 * Open sets up one run and returns the wizard's outcome.
 */
#include "ui/AccountWizardDialog.h"

#include "core/Interaction.h"
#include "core/OnExit.h"
#include "core/Platform.h"
#include "sandbox/OperatorSandbox.h"
#include "ui/DialogParts.h"

#include <QApplication>
#include <QColor>
#include <QFocusEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPalette>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QVBoxLayout>

// A line of the wizard: it tells the dialog when the user leaves it, puts the cursor after the text (nothing
// selected) when the user enters it, and drops the typed characters its filter refuses. Keys without a
// character (arrows, Delete, shortcuts) are always the line's own business. Focus that moves with the active
// window (a message box in front) is neither an entry nor a leave.
class TWizardEdit : public QLineEdit
{
public:
    using QLineEdit::QLineEdit;

    void SetLeaveHandler(std::function<void()> Handler) { FLeaveHandler = std::move(Handler); }
    void SetKeyFilter(std::function<bool(QChar)> Filter) { FKeyFilter = std::move(Filter); }

protected:
    // The base handler runs first; end(false) then drops any selection it made and leaves the
    // cursor after the text.
    void focusInEvent(QFocusEvent *Event) override
    {
        QLineEdit::focusInEvent(Event);
        if (MovedByUser(Event->reason()))
            end(false);
    }

    // Leaving by click, Tab or shortcut reaches the handler. Losing focus because another window
    // became active or a popup opened does not.
    void focusOutEvent(QFocusEvent *Event) override
    {
        QLineEdit::focusOutEvent(Event);
        if (MovedByUser(Event->reason()) && FLeaveHandler)
            FLeaveHandler();
    }

    void keyPressEvent(QKeyEvent *Event) override
    {
        const QString Typed = Event->text();
        // Only a single printable character or Backspace is offered to the filter. A refused one
        // is accepted here and goes no further. Everything else reaches QLineEdit unfiltered.
        if (FKeyFilter && Typed.size() == 1 && (Typed.at(0).isPrint() || Typed.at(0) == u'\b') &&
            !FKeyFilter(Typed.at(0))) {
            Event->accept();
            return;
        }
        QLineEdit::keyPressEvent(Event);
    }

private:
    static bool MovedByUser(Qt::FocusReason Reason)
    {
        return Reason != Qt::ActiveWindowFocusReason && Reason != Qt::PopupFocusReason;
    }

    std::function<void()> FLeaveHandler;
    std::function<bool(QChar)> FKeyFilter;
};

// The caption of a radio button that wraps its long text: a click on it and its mnemonic choose the button.
class TRadioCaption : public QLabel
{
public:
    TRadioCaption(const QString &Text, QRadioButton *Button, QWidget *Parent)
        : QLabel(Text, Parent)
        , FButton(Button)
    {
        setWordWrap(true);
        setBuddy(Button);
        // The button has no text of its own, so its accessible name is the caption without the
        // mnemonic marker.
        Button->setAccessibleName(QString(Text).remove(u'&'));
    }

protected:
    // The press is accepted only for the left button, so the label receives the matching release;
    // other presses go on to the parent.
    void mousePressEvent(QMouseEvent *Event) override { Event->setAccepted(Event->button() == Qt::LeftButton); }
    void mouseReleaseEvent(QMouseEvent *Event) override
    {
        // The click counts only if it is released over the label. The button first gets the focus
        // that a mouse click on it would give.
        if (Event->button() != Qt::LeftButton || !rect().contains(Event->position().toPoint()))
            return;
        FButton->setFocus(Qt::MouseFocusReason);
        FButton->click();
    }

private:
    QRadioButton *FButton;
};

namespace {

// The person behind the wizard, seen with the ordinary arrow: the boxes and dialogs asked for during a network
// step do not inherit the step's busy cursor.
class TArrowCursorInteraction : public TInteraction
{
public:
    explicit TArrowCursorInteraction(TInteraction &Person)
        : FPerson(Person)
    {
    }

    // Each wrapped call pushes an arrow override cursor above whatever cursor Act set and pops it
    // on return, so the busy cursor comes back afterwards. OpenUrl is passed on without the arrow.
    TMsgResult ShowMessageBox(const QString &Text, const QString &Title, TMsgButtons Buttons, TMsgIcon Icon) override
    {
        const TArrow Arrow;
        return FPerson.ShowMessageBox(Text, Title, Buttons, Icon);
    }
    std::optional<QString> AskName(const QString &Label, const QString &Proposal) override
    {
        const TArrow Arrow;
        return FPerson.AskName(Label, Proposal);
    }
    bool EditProxySettings() override
    {
        const TArrow Arrow;
        return FPerson.EditProxySettings();
    }
    bool RunAccountWizard() override
    {
        const TArrow Arrow;
        return FPerson.RunAccountWizard();
    }
    void OpenUrl(const QString &Url) override { FPerson.OpenUrl(Url); }

private:
    // The destructor restores the cursor even when the call throws. Copying is removed so that
    // each construction pairs with exactly one restore.
    struct TArrow
    {
        TArrow() { QApplication::setOverrideCursor(Qt::ArrowCursor); }
        ~TArrow() { QApplication::restoreOverrideCursor(); }
        TArrow(const TArrow &) = delete;
        TArrow &operator=(const TArrow &) = delete;
    };

    TInteraction &FPerson;
};

QLabel *AddHeading(QVBoxLayout &Layout, QWidget *Page, const QString &Text)
{
    return AddHeadingLabel(Layout, Page, Text);
}

QLabel *AddText(QVBoxLayout &Layout, QWidget *Page, const QString &Text)
{
    auto *Label = new QLabel(Text, Page);
    Label->setWordWrap(true);
    Layout.addWidget(Label);
    return Label;
}

// A remark in grey, between the colours of the text and the window: the example of a phone, the note on the
// secure channel, the lines of the sandbox.
QLabel *NewRemark(QWidget *Page, const QString &Text)
{
    auto *Label = new QLabel(Text, Page);
    Label->setWordWrap(true);
    QPalette Palette = Label->palette();
    const QColor Ink = Palette.color(QPalette::WindowText);
    const QColor Paper = Palette.color(QPalette::Window);
    // Three parts ink to two parts paper: black text on a white window gives (0*3+255*2)/5 = 102
    // in each channel, a mid grey.
    Palette.setColor(QPalette::WindowText,
                     QColor((Ink.red() * 3 + Paper.red() * 2) / 5, (Ink.green() * 3 + Paper.green() * 2) / 5,
                            (Ink.blue() * 3 + Paper.blue() * 2) / 5));
    Label->setPalette(Palette);
    return Label;
}

QLabel *AddRemark(QVBoxLayout &Layout, QWidget *Page, const QString &Text)
{
    QLabel *Label = NewRemark(Page, Text);
    Layout.addWidget(Label);
    return Label;
}

// A button that looks like a link of a web page.
QPushButton *NewLinkButton(const QString &Caption, QWidget *Parent)
{
    auto *Button = new QPushButton(Caption, Parent);
    Button->setFlat(true);
    // Not auto-default, so taking the focus does not make it the dialog's default button in place
    // of Next. The Maximum size policy keeps it no wider than its caption.
    Button->setAutoDefault(false);
    Button->setCursor(Qt::PointingHandCursor);
    Button->setStyleSheet(QStringLiteral("QPushButton { border: none; padding: 0; text-align: left; "
                                         "color: palette(link); text-decoration: underline; }"));
    Button->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    return Button;
}

QRadioButton *AddRadio(QVBoxLayout &Layout, QWidget *Page, const QString &Caption)
{
    auto *Row = new QHBoxLayout;
    auto *Button = new QRadioButton(Page);
    // Aligned to the top so the button stays beside the first line when the caption wraps; the
    // caption takes the remaining width.
    Row->addWidget(Button, 0, Qt::AlignTop);
    Row->addWidget(new TRadioCaption(Caption, Button, Page), 1);
    Layout.addLayout(Row);
    return Button;
}

QVBoxLayout *NewPageLayout(QWidget *Page)
{
    auto *Layout = new QVBoxLayout(Page);
    Layout->setContentsMargins(0, 0, 0, 0);
    return Layout;
}

QGridLayout *NewFieldGrid(QVBoxLayout &Layout)
{
    auto *Grid = new QGridLayout;
    // Captions in column 0 keep their natural width, and column 1, where the edits go, takes the
    // spare width.
    Grid->setColumnStretch(1, 1);
    Grid->setVerticalSpacing(4);
    Layout.addSpacing(6);
    Layout.addLayout(Grid);
    return Grid;
}

// The steps whose Next runs under a busy cursor, judged by the page active before Next.
bool IsNetworkStep(TWizardPage Page)
{
    return Page == TWizardPage::tsNewAccountPhone || Page == TWizardPage::tsNewAccountCode ||
           Page == TWizardPage::tsGotAccount || Page == TWizardPage::tsRememberAccount;
}

} // namespace

TfrmAccountWizard::TfrmAccountWizard(TAccountWizard &Wizard, QWidget *Parent, TSandboxCodeLookup SandboxCode)
    : QDialog(Parent)
    , FWizard(Wizard)
    , FSandboxCode(std::move(SandboxCode))
{
    setWindowTitle(Translate("Учетная запись"));
    auto *Layout = new QVBoxLayout(this);
    pcWizard = new QStackedWidget(this);
    // In the order of TWizardPage: the page's index is its value.
    for (QWidget *Page : {BuildHaveAccountPage(), BuildLetsMeetPage(), BuildNewAccountPage(), BuildPhonePage(),
                          BuildCodePage(), BuildGotAccountPage(), BuildRememberPage()})
        pcWizard->addWidget(Page);
    Layout->addWidget(pcWizard, 1);

    auto *Line = new QFrame(this);
    Line->setFrameShape(QFrame::HLine);
    Line->setFrameShadow(QFrame::Sunken);
    Layout->addWidget(Line);
    auto *Buttons = new QHBoxLayout;
    btnBack = new QPushButton(Translate("< &Назад"), this);
    btnNext = new QPushButton(this);
    btnNext->setDefault(true);
    btnCancel = new QPushButton(Translate("Отмена"), this);
    Buttons->addStretch(1);
    Buttons->addWidget(btnBack);
    Buttons->addWidget(btnNext);
    Buttons->addSpacing(12);
    Buttons->addWidget(btnCancel);
    Layout->addLayout(Buttons);

    connect(btnBack, &QPushButton::clicked, this, [this] { Act([this] { FWizard.Back(); }); });
    connect(btnNext, &QPushButton::clicked, this, &TfrmAccountWizard::NextClick);
    connect(btnCancel, &QPushButton::clicked, this, &TfrmAccountWizard::reject);
    // These connections come after the pages are built, because the builders create
    // btnRememberAccount, btnDemoLogin and rbGotAccount; before that the pointers are null.
    connect(btnRememberAccount, &QPushButton::clicked, this,
            [this] { Act([this] { FWizard.RememberAccountClick(); }); });
    connect(btnDemoLogin, &QPushButton::clicked, this, &TfrmAccountWizard::DemoLoginClick);
    // Refresh blocks this radio's signals while it mirrors the wizard's choice, so only the user's
    // toggles reach here, and there is no loop.
    connect(rbGotAccount, &QRadioButton::toggled, this, [this](bool Checked) {
        FWizard.SetGotAccountChosen(Checked);
        Refresh(false);
    });

    resize(560, 420);
    // The first Refresh shows the page the wizard was started on and applies its focus.
    Refresh(true);
}

TfrmAccountWizard::~TfrmAccountWizard()
{
    // The lines outlive this object's members while the base class deletes them: they must not call back.
    for (const auto &[Field, Edit] : FEdits) {
        Edit->SetLeaveHandler({});
        disconnect(Edit, nullptr, this, nullptr);
    }
    // For the same reason, the radio's toggled handler is cut.
    disconnect(rbGotAccount, nullptr, this, nullptr);
}

// Person is given to Wizard and Wizard to the dialog. Declared in this order, they are destroyed
// in reverse. The start page is set before the dialog exists, so its first Refresh shows it. The
// outcome is read from the wizard whatever exec returned.
TWizardOutcome TfrmAccountWizard::Open(QWidget *Parent, const TDeployment &Deployment, TInteraction &Interaction,
                                       TWizardPage StartPage, TSandboxCodeLookup SandboxCode)
{
    TArrowCursorInteraction Person(Interaction);
    TAccountWizard Wizard(Deployment, Person);
    Wizard.Show(StartPage);
    TfrmAccountWizard Dialog(Wizard, Parent, std::move(SandboxCode));
    Dialog.exec();
    return Wizard.Outcome();
}

// No sandbox gives an empty function, which Refresh reads as "no sandbox": it then hides the demo
// hint, the demo button and the code line. The lambda keeps the raw pointer, so the sandbox must
// outlive every use of the lookup.
TfrmAccountWizard::TSandboxCodeLookup TfrmAccountWizard::SandboxCodes(const TOperatorSandbox *Sandbox)
{
    if (Sandbox == nullptr)
        return {};
    return [Sandbox](const QString &Login) { return Sandbox->RegistrationCode(Login); };
}

QWidget *TfrmAccountWizard::BuildHaveAccountPage()
{
    auto *Page = new QWidget(this);
    QVBoxLayout *Layout = NewPageLayout(Page);
    AddHeading(*Layout, Page, Translate("У Вас есть учетная запись (логин) в нашей системе?"));
    Layout->addSpacing(6);
    rbNewAccount = AddRadio(*Layout, Page,
                            Translate("Н&ет, создайте мне учетную запись и начислите бесплатные СМС для тестирования"));
    rbGotAccount = AddRadio(*Layout, Page, Translate("Д&а, у меня уже есть учетная запись"));
    // New account is the choice shown until Refresh mirrors the wizard's.
    rbNewAccount->setChecked(true);
    Layout->addStretch(1);
    return Page;
}

QWidget *TfrmAccountWizard::BuildLetsMeetPage()
{
    auto *Page = new QWidget(this);
    QVBoxLayout *Layout = NewPageLayout(Page);
    lblGreeting = AddText(*Layout, Page, {});
    Layout->addSpacing(6);
    AddHeading(*Layout, Page, Translate("А Вас как зовут?"));
    AddText(*Layout, Page, Translate("Чтобы мы знали, как обращаться к Вам при общении."));
    QGridLayout *Grid = NewFieldGrid(*Layout);
    // The name line has no caption and spans both columns. It is sized for the longest allowed
    // name plus eight characters, and typing stops at that limit.
    AddField(*Grid, Page, TWizardField::ContactName, {}, false, TAccountWizard::MaxContactNameLength + 8)
        ->setMaxLength(TAccountWizard::MaxContactNameLength);
    lblNameComment = AddText(*Layout, Page, {});
    Layout->addStretch(1);
    return Page;
}

QWidget *TfrmAccountWizard::BuildNewAccountPage()
{
    auto *Page = new QWidget(this);
    QVBoxLayout *Layout = NewPageLayout(Page);
    AddHeading(*Layout, Page, Translate("Введите адрес Вашей электронной почты, логин и пароль"));
    AddRemark(*Layout, Page, Translate(" все данные передаются по безопасному каналу"));
    QGridLayout *Grid = NewFieldGrid(*Layout);
    AddField(*Grid, Page, TWizardField::NewEmail, Translate("Электронная почта"));
    AddField(*Grid, Page, TWizardField::NewUserName, Translate("Логин"));
    AddField(*Grid, Page, TWizardField::NewPassword, Translate("Пароль"), true);
    AddField(*Grid, Page, TWizardField::NewPassword2, Translate("Пароль еще раз"), true);
    Layout->addStretch(1);
    return Page;
}

QWidget *TfrmAccountWizard::BuildPhonePage()
{
    auto *Page = new QWidget(this);
    QVBoxLayout *Layout = NewPageLayout(Page);
    AddHeading(*Layout, Page, Translate("Введите номер Вашего мобильного телефона"));
    AddText(*Layout, Page, Translate("Мы отправим на него СМС с кодом, который Вам надо будет ввести далее."));
    QGridLayout *Grid = NewFieldGrid(*Layout);
    AddField(*Grid, Page, TWizardField::Phone, Translate("Мобильный телефон"), false, 24);
    // Placed in the next free grid row, in column 1. It sits below the phone line, and below its
    // error label when the phone field has one.
    Grid->addWidget(NewRemark(Page, Translate("Пример: 89001234567")), Grid->rowCount(), 1);
    Layout->addSpacing(12);
    AddText(*Layout, Page,
            Translate("Требуется, чтобы мы могли бесплатно начислить Вам 10 СМС для тестирования программы (на один "
                      "номер телефона СМС начисляются только один раз)."));
    AddText(*Layout, Page,
            Translate("Никаких списаний денег с Вашего телефона производится не будет. Мы просто отправим на него "
                      "бесплатную СМС с кодом."));
    Layout->addStretch(1);
    return Page;
}

QWidget *TfrmAccountWizard::BuildCodePage()
{
    auto *Page = new QWidget(this);
    QVBoxLayout *Layout = NewPageLayout(Page);
    AddHeading(*Layout, Page, Translate("Дождитесь СМС с кодом и введите его"));
    QGridLayout *Grid = NewFieldGrid(*Layout);
    AddField(*Grid, Page, TWizardField::Code, Translate("Код"), false, 12)
        ->SetKeyFilter(&TAccountWizard::CodeKeyAccepted);
    Layout->addSpacing(12);
    lblSandboxCode = AddText(*Layout, Page, {});
    // Selectable so the sandbox code can be copied into the code field.
    lblSandboxCode->setTextInteractionFlags(Qt::TextSelectableByMouse);
    Layout->addStretch(1);
    return Page;
}

QWidget *TfrmAccountWizard::BuildGotAccountPage()
{
    auto *Page = new QWidget(this);
    QVBoxLayout *Layout = NewPageLayout(Page);
    AddHeading(*Layout, Page, Translate("Введите Ваши логин и пароль"));
    QGridLayout *Grid = NewFieldGrid(*Layout);
    AddField(*Grid, Page, TWizardField::UserName, Translate("Логин"));
    AddField(*Grid, Page, TWizardField::Password, Translate("Пароль"), true);
    btnRememberAccount = NewLinkButton(Translate("Вспомнить логин и пароль"), Page);
    Grid->addWidget(btnRememberAccount, Grid->rowCount(), 1, Qt::AlignLeft);
    Layout->addSpacing(12);
    lblDemoHint = AddRemark(*Layout, Page, Translate("Песочница: можно войти с логином demo и паролем demo."));
    btnDemoLogin = NewLinkButton(Translate("Войти как demo"), Page);
    Layout->addWidget(btnDemoLogin, 0, Qt::AlignLeft);
    Layout->addStretch(1);
    return Page;
}

QWidget *TfrmAccountWizard::BuildRememberPage()
{
    auto *Page = new QWidget(this);
    QVBoxLayout *Layout = NewPageLayout(Page);
    AddHeading(*Layout, Page, Translate("Введите адрес Вашей электронной почты"));
    AddText(*Layout, Page, Translate("Это должен быть адрес электронной почты, введенный Вами при регистрации."));
    AddText(*Layout, Page, Translate("После проверки менеджером мы отправим на него Ваши логин и пароль."));
    QGridLayout *Grid = NewFieldGrid(*Layout);
    AddField(*Grid, Page, TWizardField::RememberEmail, Translate("Электронная почта"));
    Layout->addStretch(1);
    return Page;
}

// Adds one edit and its optional caption. When the wizard has an error text for the field, it also
// adds a hidden red error label in the row below, in the edit's columns. With a width in
// characters, the edit is capped and kept left: a 7-pixel average and 24 characters give 7*24+16 =
// 184 pixels. Without one, Alignment stays empty and the edit fills its cell.
TWizardEdit *TfrmAccountWizard::AddField(QGridLayout &Grid, QWidget *Page, TWizardField Field, const QString &Caption,
                                         bool Masked, int Characters)
{
    const int Row = Grid.rowCount();
    auto *Edit = new TWizardEdit(Page);
    if (Masked)
        Edit->setEchoMode(QLineEdit::Password);
    Qt::Alignment Alignment;
    if (Characters > 0) {
        Edit->setMaximumWidth(Edit->fontMetrics().averageCharWidth() * Characters + 16);
        Alignment = Qt::AlignLeft;
    }
    if (Caption.isEmpty()) {
        Grid.addWidget(Edit, Row, 0, 1, 2, Alignment);
    } else {
        auto *Label = new QLabel(Caption, Page);
        Label->setBuddy(Edit);
        Grid.addWidget(Label, Row, 0);
        Grid.addWidget(Edit, Row, 1, Alignment);
    }
    const QString Error = TAccountWizard::ErrorText(Field);
    if (!Error.isEmpty()) {
        auto *Label = new QLabel(Error, Page);
        Label->setWordWrap(true);
        QPalette Palette = Label->palette();
        Palette.setColor(QPalette::WindowText, QColor(0xC0, 0x00, 0x00));
        Label->setPalette(Palette);
        Label->hide();
        Grid.addWidget(Label, Row + 1, Caption.isEmpty() ? 0 : 1, 1, Caption.isEmpty() ? 2 : 1);
        FErrors[Field] = Label;
    }
    // textEdited fires only for the user's typing, not for setText, so Refresh writing the
    // wizard's text back does not return here.
    connect(Edit, &QLineEdit::textEdited, this, [this, Field](const QString &Text) { Edited(Field, Text); });
    Edit->SetLeaveHandler([this, Field] { Left(Field); });
    // FEdits and FErrors are keyed by field, which gives each field at most one edit and one error
    // label for Field and ErrorLabel to find.
    FEdits[Field] = Edit;
    return Edit;
}

QWidget *TfrmAccountWizard::PageWidget(TWizardPage Page) const
{
    return pcWizard->widget(static_cast<int>(Page));
}

QLineEdit *TfrmAccountWizard::Field(TWizardField Field) const
{
    const auto Found = FEdits.find(Field);
    return Found == FEdits.end() ? nullptr : Found->second;
}

QLabel *TfrmAccountWizard::ErrorLabel(TWizardField Field) const
{
    const auto Found = FErrors.find(Field);
    return Found == FErrors.end() ? nullptr : Found->second;
}

// Cancel, Escape and closing the window all come here. The dialog closes only if the wizard
// answers Cancel with a modal result; otherwise it stays open.
void TfrmAccountWizard::reject()
{
    Act([this] { FWizard.Cancel(); });
}

void TfrmAccountWizard::showEvent(QShowEvent *Event)
{
    QDialog::showEvent(Event);
    // The focus is applied again once the dialog is on screen, after the constructor's Refresh.
    ApplyWizardFocus();
}

void TfrmAccountWizard::Act(const std::function<void()> &Action, bool Busy)
{
    // One action at a time: a message box shown during an action runs its own event loop, and
    // clicks arriving meanwhile are dropped. The same happens to everything after the wizard has
    // closed.
    if (FActing || FWizard.Closed())
        return;
    {
        // The lines that lose the focus while the pages change are not checked: the wizard has decided.
        FActing = true;
        const TOnExit Acted([this] { FActing = false; });
        if (Busy)
            QApplication::setOverrideCursor(Qt::BusyCursor);
        const TOnExit RestoreCursor([Busy] {
            if (Busy)
                QApplication::restoreOverrideCursor();
        });
        Action();
        Refresh(true);
    }
    // done is called outside the guarded block, so the cursor is already restored and FActing
    // cleared.
    if (const std::optional<int> Result = FWizard.ModalResult())
        QDialog::done(*Result);
}

void TfrmAccountWizard::NextClick()
{
    Act([this] { FWizard.Next(); }, IsNetworkStep(FWizard.ActivePage()));
}

void TfrmAccountWizard::DemoLoginClick()
{
    // Not run through Act: it only fills the two fields in the wizard and moves the focus to Next,
    // without advancing the wizard.
    if (FActing)
        return;
    FWizard.SetText(TWizardField::UserName, QString::fromLatin1(TOperatorSandbox::DemoUserName));
    FWizard.SetText(TWizardField::Password, QString::fromLatin1(TOperatorSandbox::DemoPassword));
    Refresh(false);
    btnNext->setFocus(Qt::OtherFocusReason);
}

void TfrmAccountWizard::Edited(TWizardField Field, const QString &Text)
{
    if (FActing)
        return;
    FWizard.SetText(Field, Text);
    Refresh(false);
}

void TfrmAccountWizard::Left(TWizardField Field)
{
    if (FActing)
        return;
    FWizard.LeaveField(Field);
    Refresh(false);
}

void TfrmAccountWizard::Refresh(bool ApplyFocus)
{
    const TWizardPage Page = FWizard.ActivePage();
    pcWizard->setCurrentIndex(static_cast<int>(Page));

    const TWizardButtons &Buttons = FWizard.Buttons();
    btnBack->setVisible(Buttons.BackVisible);
    btnBack->setEnabled(Buttons.BackEnabled);
    btnNext->setText(Buttons.NextCaption);
    btnNext->setEnabled(Buttons.NextEnabled);

    {
        // Signals are blocked so that mirroring the choice does not call SetGotAccountChosen and
        // Refresh again.
        const QSignalBlocker BlockNew(rbNewAccount);
        const QSignalBlocker BlockGot(rbGotAccount);
        (FWizard.GotAccountChosen() ? rbGotAccount : rbNewAccount)->setChecked(true);
    }
    for (const auto &[Field, Edit] : FEdits) {
        const QString Text = FWizard.Text(Field);
        // Set only when different, since setText would move the cursor to the end of a line the
        // user is editing.
        if (Edit->text() != Text)
            Edit->setText(Text);
    }
    for (const auto &[Field, Label] : FErrors)
        Label->setVisible(FWizard.ErrorVisible(Field));
    // The greeting and name comment are read only while their page is active.
    if (Page == TWizardPage::tsLetsMeet) {
        lblGreeting->setText(FWizard.Greeting());
        lblNameComment->setText(FWizard.NameComment());
    }

    const bool Sandbox = static_cast<bool>(FSandboxCode);
    lblDemoHint->setVisible(Sandbox);
    btnDemoLogin->setVisible(Sandbox);
    // The code is asked for only on the code page, for the wizard's current user name; an empty
    // answer hides the line.
    const QString Code =
        Sandbox && Page == TWizardPage::tsNewAccountCode ? FSandboxCode(FWizard.UserName()) : QString();
    lblSandboxCode->setText(Code.isEmpty() ? QString() : Translate("Песочница: код подтверждения — %1").arg(Code));
    lblSandboxCode->setVisible(!Code.isEmpty());

    if (ApplyFocus)
        ApplyWizardFocus();
}

void TfrmAccountWizard::ApplyWizardFocus()
{
    const TWizardField Focus = FWizard.Focus();
    // HaveAccount stands for the radio pair and means the checked one. Focus goes only to a widget
    // on the current page; a field without an edit gives null, and the focus stays where it is.
    QWidget *Target = Focus == TWizardField::HaveAccount
                          ? static_cast<QWidget *>(rbGotAccount->isChecked() ? rbGotAccount : rbNewAccount)
                          : Field(Focus);
    if (Target != nullptr && pcWizard->currentWidget()->isAncestorOf(Target))
        Target->setFocus(Qt::OtherFocusReason);
}
