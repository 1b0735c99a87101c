#pragma once

#include "app/AccountWizard.h"
#include "core/Currency.h"
#include "core/Deployment.h"
#include "runs/AccountLink.h"
#include "sending/Sender.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class TFolderAutomation;
class TGatewayLogin;
class TInteraction;
class TMessageComposer;

// The sender-address box of the message page: the addresses listed, the selected one, and its text, the
// sender address of every message (and of the preview).
struct TSenderAddressBox
{
    QStringList Items;
    int ItemIndex = -1;
    QString Text;

    // Selects the entry (none for an index out of range) and copies it into Text.
    void Select(qsizetype Index);
};

// The header of the main window as UpdateLoginPanel left it.
struct TLoginPanel
{
    // Logged in: "Логин:" with UserName, "Выйти" and the balance panel. Logged out: "Войти", " | ",
    // "Зарегистрироваться".
    bool LoggedIn = false;
    QString UserName;

    static QString LoginText(const QString &UserName); // "Логин: name"
    static QString LogOutCaption();                    // "Выйти"
    static QString LogInCaption();                     // "Войти"
    static QString Separator();                        // " | "
    static QString RegisterCaption();                  // "Зарегистрироваться"
};

// The balance panel as UpdateBalanceDisplay left it.
struct TBalanceDisplay
{
    bool Visible = false;
    QString Value; // the balance "%.2f" with the regional decimal separator, "?" when not available
    QString Hint;  // "Тариф: x,xx руб. за СМС"; empty when there is no tariff
    // The link "Пополнить баланс" is replaced by "Открывается сайт для пополнения баланса..." for a while.
    bool TopUpWaiting = false;

    static QString BalanceCaption();   // "Баланс:"
    static QString CurrencyCaption();  // "руб."
    static QString RefreshHint();      // "Обновить баланс"
    static QString TopUpCaption();     // "Пополнить баланс"
    static QString TopUpWaitingText(); // "Открывается сайт для пополнения баланса..."
};

// What the window does when the state asks for it. Every member may be empty (headless use).
// Threads: a hook is called on the thread that changed the state: the user-interface thread, or the worker
// of a long work (a mailing refreshing the balance at its end, the login panel's actions). The window's
// hooks run their widget work on the user-interface thread (a blocking queued call from a worker);
// CloseMainWindow only queues the closing.
struct TAppView
{
    std::function<void()> LoginPanelChanged;      // show LoginPanel()
    std::function<void()> BalanceDisplayChanged;  // show BalanceDisplay()
    std::function<void()> SenderAddressesChanged; // show SenderAddressBox()
    std::function<void()> CloseMainWindow;        // the update check closes the program
    std::function<void()> Repaint;                // let the window repaint now
};

// The main window's state for the account, the settings file, the update check and the folder automation:
// the login (user name, password, balance, tariff), the newest known release date, the automation page's
// folders and file action, the phone conversion rules and phone code, the sender-address box, and the
// template and transliteration flag, which the composer keeps. LoadSettings and SaveSettings move all of it
// between memory and the settings file. The runs reach it as their TAccountLink.
class TAppState : public TAccountLink
{
public:
    using TClock = std::function<QDateTime()>;

    TAppState(const TDeployment &Deployment, TSender &Sender, TInteraction &Interaction, TMessageComposer &Composer);
    ~TAppState() override;
    TAppState(const TAppState &) = delete;
    TAppState &operator=(const TAppState &) = delete;

    const TDeployment &Deployment() const { return FDeployment; }
    TSender &Sender() { return FSender; }
    TInteraction &Interaction() { return FInteraction; }
    TMessageComposer &Composer() { return FComposer; }
    TGatewayLogin &Login() { return *FLogin; }
    TFolderAutomation &Automation() { return *FAutomation; }

    TAppView &View() { return FView; }
    void SetView(TAppView View) { FView = std::move(View); }
    // The account wizard the account operations open; without one it is cancelled at once. It is called on
    // the thread of the operation; the window's opener shows its dialog on the user-interface thread.
    void SetAccountWizard(TAccountWizardOpener Opener) { FAccountWizard = std::move(Opener); }
    TWizardOutcome OpenAccountWizard(TWizardPage StartPage);
    // The local time (the system clock unless a test set another).
    QDateTime Now() const { return FClock ? FClock() : QDateTime::currentDateTime(); }
    void SetClock(TClock Clock) { FClock = std::move(Clock); }

    // The settings file (GetIniFileName()): every key of the main window, in the file's order of keys.
    void LoadSettings();
    void SaveSettings();

    // Login state.
    const QString &UserName() const { return FSMSGatewayUserName; }
    const QString &Password() const { return FSMSGatewayPassword; }
    void SetCredentials(const QString &UserName, const QString &Password);
    bool LoggedIn() const { return !FSMSGatewayUserName.trimmed().isEmpty(); }

    // Newest known release date, "dd.mm.yyyy".
    const QString &NewVersion() const { return FNewVersion; }
    void SetNewVersion(const QString &Value) { FNewVersion = Value; }

    // Automation page.
    const QString &FolderToMonitor() const { return FFolderToMonitor; }
    void SetFolderToMonitor(const QString &Value) { FFolderToMonitor = Value; }
    const QString &MoveToFolder() const { return FMoveToFolder; }
    void SetMoveToFolder(const QString &Value) { FMoveToFolder = Value; }
    const QString &LogFolder() const { return FLogFolder; }
    void SetLogFolder(const QString &Value) { FLogFolder = Value; }
    // 0 "Удалить файл", 1 "Переместить файл в другую папку" (SettingsKeys::FileActionDelete/Move).
    int FileAction() const { return FFileAction; }
    void SetFileAction(int Value);

    // Phone cleaning.
    const QStringList &PhoneConversionRules() const { return FPhoneConversionRules; }
    void SetPhoneConversionRules(const QStringList &Rules) { FPhoneConversionRules = Rules; }
    const QString &PhoneCode() const { return FPhoneCode; }
    void SetPhoneCode(const QString &Value) { FPhoneCode = Value; }

    // The sender-address box; its Text is the sender address of messages.
    const TSenderAddressBox &SenderAddressBox() const { return FSenderAddresses; }
    // The address box changed: Index is the entry chosen.
    void SelectSenderAddress(qsizetype Index);
    // The list from the gateway (or the fall-back) with the entry to select.
    void SetSenderAddresses(const QStringList &Items, qsizetype Index);
    void SetSenderAddressText(const QString &Text) { FSenderAddresses.Text = Text; }

    // The header: UpdateLoginPanel shows the logged-in or logged-out form and then UpdateBalanceDisplay.
    void UpdateLoginPanel();
    const TLoginPanel &LoginPanel() const { return FLoginPanel; }
    const TBalanceDisplay &BalanceDisplay() const { return FBalanceDisplay; }
    void SetTopUpWaiting(bool Waiting);

    // The update check. Online fetches the version file first; false means that the program is closing
    // (the window has been told to close) and the caller stops.
    bool CheckForNewVersion(bool Online);
    bool Closing() const { return FClosing; }
    // "Для продолжения работы с программой необходимо скачать новую версию..." (the question asked).
    static QString NewVersionQuestion();

    // TAccountLink
    TSMSGatewayProperties GetGatewayProperties() override;
    bool CheckForNewVersion() override { return CheckForNewVersion(true); }
    Currency RoubleBalance() const override { return FSMSGatewayRoubleBalance; }
    Currency Tariff() const override { return FSMSGatewayTariff; }
    void SetRoubleBalance(Currency Balance) override { FSMSGatewayRoubleBalance = Balance; }
    void SetTariff(Currency Tariff) override { FSMSGatewayTariff = Tariff; }
    void UpdateBalanceDisplay() override;

private:
    void Notify(const std::function<void()> &Hook) const;

    const TDeployment &FDeployment;
    TSender &FSender;
    TInteraction &FInteraction;
    TMessageComposer &FComposer;
    TAppView FView;
    TAccountWizardOpener FAccountWizard;
    TClock FClock;

    QString FSMSGatewayUserName;
    QString FSMSGatewayPassword;
    Currency FSMSGatewayRoubleBalance = Currency::NotAvailable();
    Currency FSMSGatewayTariff = Currency::NotAvailable();
    QString FNewVersion;
    bool FClosing = false;
    QString FFolderToMonitor;
    QString FMoveToFolder;
    QString FLogFolder;
    int FFileAction = 0;
    QStringList FPhoneConversionRules;
    QString FPhoneCode;
    TSenderAddressBox FSenderAddresses;
    TLoginPanel FLoginPanel;
    TBalanceDisplay FBalanceDisplay;

    std::unique_ptr<TGatewayLogin> FLogin;
    std::unique_ptr<TFolderAutomation> FAutomation;
};
