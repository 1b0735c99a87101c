/*
 * Keeps the main window's account and settings state. It reads and writes the settings file, fills
 * the login header and balance panel, selects the sender address, and runs the release-date update
 * check. The window learns of changes only through the optional TAppView hooks, and Notify skips
 * an empty hook. LoadSettings refreshes the header right after the credentials and balance are
 * read. It also sets the stored sender address before the login object refreshes the address list.
 * SaveSettings writes the same keys back, removes obsolete keys and flushes the file once.
 */
#include "app/AppState.h"

#include "app/FolderAutomation.h"
#include "app/GatewayLogin.h"
#include "app/WebRequests.h"
#include "compose/MessageComposer.h"
#include "core/Folders.h"
#include "core/IniFile.h"
#include "core/Interaction.h"
#include "core/Phone.h"
#include "core/Platform.h"
#include "core/ProxySettings.h"
#include "core/SettingsKeys.h"
#include "core/SettingsValues.h"
#include "core/StringUtils.h"
#include "core/Validation.h"

#include <QLocale>

using namespace Qt::Literals::StringLiterals;

namespace K = SettingsKeys;

namespace {

// Line breaks as the settings file keeps them (CR LF), whichever form the editor gave.
QString WithCrLf(const QString &Text)
{
    // Converting to LF first keeps an existing CR LF from becoming CR CR LF. For example,
    // "a\r\nb\rc\nd" becomes "a\nb\nc\nd" after two steps and "a\r\nb\r\nc\r\nd" after the last.
    QString Result = Text;
    Result.replace(u"\r\n"_s, u"\n"_s);
    Result.replace(u'\r', u'\n');
    Result.replace(u"\n"_s, u"\r\n"_s);
    return Result;
}

// The date text of a version file: the trimmed content up to its first ";", when it is a valid date.
std::optional<QString> VersionFileDate(const QByteArray &Content)
{
    QString Text = QString::fromUtf8(Content);
    // A leading byte-order mark would otherwise become part of the date text and fail the date
    // check.
    if (Text.startsWith(QChar(0xFEFF)))
        Text.remove(0, 1);
    // Only the part before the first ";" of the trimmed text is checked, so notes after it don't
    // matter.
    const QString DateText = TextBefore(Text.trimmed(), u";"_s);
    if (!IsValidDate(DateText))
        return std::nullopt;
    return DateText;
}

} // namespace

void TSenderAddressBox::Select(qsizetype Index)
{
    // Example: with three items, index 1 selects Items[1] and copies it into Text. Index 5 or -1
    // gives ItemIndex -1 and an empty Text, which clears the sender address.
    ItemIndex = Index >= 0 && Index < Items.size() ? int(Index) : -1;
    Text = ItemIndex >= 0 ? Items[ItemIndex] : QString();
}

QString TLoginPanel::LoginText(const QString &UserName)
{
    return Translate("Логин: %1").arg(UserName);
}

QString TLoginPanel::LogOutCaption()
{
    return Translate("Выйти");
}

QString TLoginPanel::LogInCaption()
{
    return Translate("Войти");
}

QString TLoginPanel::Separator()
{
    return u" | "_s;
}

QString TLoginPanel::RegisterCaption()
{
    return Translate("Зарегистрироваться");
}

QString TBalanceDisplay::BalanceCaption()
{
    return Translate("Баланс:");
}

QString TBalanceDisplay::CurrencyCaption()
{
    return Translate("руб.");
}

QString TBalanceDisplay::RefreshHint()
{
    return Translate("Обновить баланс");
}

QString TBalanceDisplay::TopUpCaption()
{
    return Translate("Пополнить баланс");
}

QString TBalanceDisplay::TopUpWaitingText()
{
    return Translate("Открывается сайт для пополнения баланса...");
}

TAppState::TAppState(const TDeployment &Deployment, TSender &Sender, TInteraction &Interaction,
                     TMessageComposer &Composer)
    : FDeployment(Deployment)
    , FSender(Sender)
    , FInteraction(Interaction)
    , FComposer(Composer)
    , FNewVersion(K::DefaultNewVersion)
    , FPhoneCode(DefaultCountryCode())
    , FLogin(std::make_unique<TGatewayLogin>(*this))
    , FAutomation(std::make_unique<TFolderAutomation>(*this))
{
}

TAppState::~TAppState() = default;

TWizardOutcome TAppState::OpenAccountWizard(TWizardPage StartPage)
{
    return FAccountWizard ? FAccountWizard(StartPage) : TWizardOutcome{};
}

void TAppState::Notify(const std::function<void()> &Hook) const
{
    if (Hook)
        Hook();
}

void TAppState::SetCredentials(const QString &UserName, const QString &Password)
{
    FSMSGatewayUserName = UserName;
    FSMSGatewayPassword = Password;
}

void TAppState::SetFileAction(int Value)
{
    // Anything but "move" is the safe choice of the list, "delete" (the default).
    FFileAction = Value == K::FileActionMove ? K::FileActionMove : K::FileActionDelete;
}

void TAppState::SelectSenderAddress(qsizetype Index)
{
    FSenderAddresses.Select(Index);
    Notify(FView.SenderAddressesChanged);
}

void TAppState::SetSenderAddresses(const QStringList &Items, qsizetype Index)
{
    FSenderAddresses.Items = Items;
    // The items are replaced first, so the index is checked against the new list, and the hook
    // fires once through SelectSenderAddress.
    SelectSenderAddress(Index);
}

void TAppState::LoadSettings()
{
    TIniFile Ini(GetIniFileName());

    FNewVersion = Ini.ReadString(K::SectionVersion, K::NewVersion).trimmed();
    // A blank stored date falls back to the build's own release date, which the offline check then
    // treats as not newer.
    if (FNewVersion.isEmpty())
        FNewVersion = K::DefaultNewVersion;

    FSMSGatewayUserName = Ini.ReadString(K::SectionSettings, K::GatewayUser);
    FSMSGatewayPassword = Ini.ReadString(K::SectionSettings, K::GatewayPassword);
    FSMSGatewayRoubleBalance = Ini.ReadCurrency(K::SectionSettings, K::Balance, Currency::NotAvailable());
    // The tariff is read only when the balance is at least zero; otherwise it keeps its current
    // value, as SaveSettings writes none for such a balance.
    if (FSMSGatewayRoubleBalance >= Currency())
        FSMSGatewayTariff = Ini.ReadCurrency(K::SectionSettings, K::Tariff, Currency::NotAvailable());
    // This needs the user name, balance and tariff, so it runs right after they are read and
    // before the automation keys.
    UpdateLoginPanel();

    FFolderToMonitor = Ini.ReadString(K::SectionAutomatization, K::FolderToMonitor);
    FMoveToFolder = Ini.ReadString(K::SectionAutomatization, K::MoveToFolder);
    FLogFolder = Ini.ReadString(K::SectionAutomatization, K::LogFolder);
    SetFileAction(Ini.ReadInteger(K::SectionAutomatization, K::FileAction, K::DefaultFileAction));

    FPhoneConversionRules = ReadPhoneConversionRules(Ini);
    FPhoneCode = Ini.ReadString(K::SectionSettings, K::PhoneCode);
    // An empty stored code falls back to the default country code, as in the constructor.
    if (FPhoneCode.isEmpty())
        FPhoneCode = DefaultCountryCode();

    // The stored address is the one to keep selected when the list comes from the gateway.
    FSenderAddresses.Text = Ini.ReadString(K::SectionSettings, K::GatewayFrom);
    FLogin->RefreshSenderAddresses();

    // With no stored template, the composer's current template is kept as the default.
    FComposer.SetTemplate(DecodeTemplate(Ini.ReadString(K::SectionSettings, K::Template, FComposer.Template())));
    FComposer.SetTransliterateMessage(
        Ini.ReadBool(K::SectionSettings, K::TransliterateMessage, K::DefaultTransliterateMessage));

    ProxySettings().LoadFromIniFile(&Ini);
}

void TAppState::SaveSettings()
{
    TIniFile Ini(GetIniFileName());

    Ini.WriteString(K::SectionVersion, K::NewVersion, FNewVersion);

    Ini.WriteString(K::SectionSettings, K::GatewayUser, FSMSGatewayUserName);
    Ini.WriteString(K::SectionSettings, K::GatewayPassword, FSMSGatewayPassword);
    Ini.WriteCurrency(K::SectionSettings, K::Balance, FSMSGatewayRoubleBalance);
    // The tariff is stored only alongside a balance of at least zero, which matches the condition
    // LoadSettings uses to read it back.
    Ini.WriteCurrency(K::SectionSettings, K::Tariff,
                      FSMSGatewayRoubleBalance >= Currency() ? FSMSGatewayTariff : Currency::NotAvailable());

    Ini.WriteString(K::SectionAutomatization, K::FolderToMonitor, FFolderToMonitor);
    Ini.WriteString(K::SectionAutomatization, K::MoveToFolder, FMoveToFolder);
    Ini.WriteString(K::SectionAutomatization, K::LogFolder, FLogFolder);
    Ini.WriteInteger(K::SectionAutomatization, K::FileAction, FFileAction);

    WritePhoneConversionRules(Ini, FPhoneConversionRules);
    Ini.WriteString(K::SectionSettings, K::PhoneCode, FPhoneCode);
    Ini.WriteString(K::SectionSettings, K::GatewayFrom, FSenderAddresses.Text);
    // A line break the editor gave as a bare LF would otherwise be flattened to a space by the file.
    Ini.WriteString(K::SectionSettings, K::Template, EncodeTemplate(WithCrLf(FComposer.Template())));
    Ini.WriteBool(K::SectionSettings, K::TransliterateMessage, FComposer.TransliterateMessage());

    // The obsolete keys are removed on every save. UpdateFile then writes every change in one go.
    Ini.DeleteKey(K::SectionSettings, K::FlashSMS);
    Ini.DeleteKey(K::SectionSettings, K::LifeTime);
    ProxySettings().SaveToIniFile(&Ini);
    Ini.DeleteKey(K::SectionSettings, K::TestFlashSMS);
    Ini.UpdateFile();

    // The column layout is saved separately from the settings file, through the composer's groups.
    FComposer.Groups().SaveColumnLayout();
}

TSMSGatewayProperties TAppState::GetGatewayProperties()
{
    TSMSGatewayProperties Properties;
    // Credentials are passed only when the trimmed user name is non-blank. The proxy and sender
    // address are filled in either way.
    if (LoggedIn()) {
        Properties.UserName = FSMSGatewayUserName;
        Properties.Password = FSMSGatewayPassword;
    }
    const TProxySettings &Proxy = ProxySettings();
    Properties.Proxy = Proxy.Proxy();
    Properties.ProxyUserName = Proxy.ProxyUserName();
    Properties.ProxyPassword = Proxy.ProxyPassword();
    Properties.Address = FSenderAddresses.Text;
    return Properties;
}

void TAppState::UpdateLoginPanel()
{
    FLoginPanel.LoggedIn = LoggedIn();
    // A user name of spaces counts as logged out, and the panel then holds an empty name.
    FLoginPanel.UserName = FLoginPanel.LoggedIn ? FSMSGatewayUserName : QString();
    Notify(FView.LoginPanelChanged);
    UpdateBalanceDisplay();
}

void TAppState::UpdateBalanceDisplay()
{
    // This reads the panel's LoggedIn as UpdateLoginPanel last set it, not the current
    // credentials. Example: a balance below zero shows "?", and no tariff gives an empty hint.
    FBalanceDisplay.Visible = FLoginPanel.LoggedIn;
    FBalanceDisplay.Value = FSMSGatewayRoubleBalance >= Currency() ? FSMSGatewayRoubleBalance.ToMoneyText() : u"?"_s;
    FBalanceDisplay.Hint = FSMSGatewayTariff >= Currency()
                               ? Translate("Тариф: %1 руб. за СМС").arg(FSMSGatewayTariff.ToMoneyText())
                               : QString();
    Notify(FView.BalanceDisplayChanged);
}

void TAppState::SetTopUpWaiting(bool Waiting)
{
    FBalanceDisplay.TopUpWaiting = Waiting;
    Notify(FView.BalanceDisplayChanged);
    // A repaint is asked only when waiting starts, so the waiting text can show at once.
    if (Waiting)
        Notify(FView.Repaint);
}

QString TAppState::NewVersionQuestion()
{
    return Translate("Для продолжения работы с программой необходимо скачать новую версию.\r\nВы хотите открыть "
                     "страницу для скачивания новой версии программы?");
}

bool TAppState::CheckForNewVersion(bool Online)
{
    // The offline check compares the stored date, and the online check compares the fetched one.
    // Either is compared with the build's release date: an equal or older date passes. An invalid
    // stored date skips the check. A valid fetched date is stored even when not newer, so the next
    // save and offline start use it.
    const QDate Release = StrToDateDMY(K::DefaultNewVersion);
    QDate Newest;
    if (!Online) {
        if (!IsValidDate(FNewVersion))
            return true;
        Newest = StrToDateDMY(FNewVersion);
    } else {
        // No connection, an HTTP error or a text that is no date: no check, and the stored date stays.
        const std::optional<QByteArray> Content = GetWebText(FDeployment.VersionFileUrl, FDeployment);
        if (!Content)
            return true;
        const std::optional<QString> DateText = VersionFileDate(*Content);
        if (!DateText)
            return true;
        Newest = StrToDateDMY(*DateText);
        FNewVersion = *DateText;
    }
    if (Newest <= Release)
        return true;

    // Whatever the answer, a newer release closes the program. Yes only adds opening the download
    // page before FClosing is set and the window is told to close.
    if (FInteraction.ShowMessageBox(NewVersionQuestion(), Translate("Подтверждение"), TMsgButtons::YesNo,
                                    TMsgIcon::Question) == TMsgResult::Yes)
        FInteraction.OpenUrl(FDeployment.DownloadPageUrl);
    FClosing = true;
    Notify(FView.CloseMainWindow);
    return false;
}
