#pragma once

#include <QChar>
#include <QList>
#include <QString>

#include <optional>

// The step menu of the main window without its widgets: which steps there are and which are visible, the
// page shown, whether a click or an Alt + letter switches the page or opens help, and the header texts of
// every page.
class TStepNavigator
{
public:
    // The pages of the main window.
    enum TPage
    {
        HelpPage = -1, // no page: the help step opens the help
        ContactsPage = 0,
        MessagePage,
        MailingPage, // "Preview and send messages"
        AutomationPage,
        AboutPage,
        PreviewPage, // hidden for good
        SettingsPage // hidden for good
    };

    struct TStep
    {
        QString Caption; // with "&" before the accelerator
        int Page = HelpPage;
        bool Visible = true;
        bool Enabled = true;
    };

    enum class TAction
    {
        None,
        ShowPage,
        OpenHelp
    };
    struct TDecision
    {
        TAction Action = TAction::None;
        int Step = -1; // the label acted on
        int Page = HelpPage;
    };

    // The steps in their order from the top, "&Предпросмотр" and "&Настройки" hidden.
    TStepNavigator();

    const QList<TStep> &Steps() const { return FSteps; }
    int CurrentPage() const { return FCurrentPage; }
    void SetCurrentPage(int Page) { FCurrentPage = Page; }
    // False while the automation runs: no step reacts.
    bool SwitchTabsEnabled() const { return FSwitchTabsEnabled; }
    void SetSwitchTabsEnabled(bool Enabled) { FSwitchTabsEnabled = Enabled; }
    void SetStepEnabled(int Step, bool Enabled) { FSteps[Step].Enabled = Enabled; }

    // A click on a step's label. Nothing while switching is off, for a hidden or disabled step, or for
    // the page already shown; the help step opens help.
    TDecision ClickLabel(int Step) const;
    // A click on a step's picture: the visible label with the picture's page acts.
    TDecision ClickPicture(int Page) const;
    // Alt + a character: the last visible step whose accelerator is that character (case ignored) acts as
    // if clicked; nullopt when no step has it (the key is then not consumed).
    std::optional<TDecision> Accelerator(QChar Typed) const;

    // The letter after "&", lower-cased; a null character when there is none.
    static QChar AcceleratorOf(const QString &Caption);
    // The caption without its "&".
    static QString PlainCaption(const QString &Caption);

    // The header texts of a page; the contacts page has one pair for a group and one for the black list.
    static QString HeaderTitle(int Page, bool BlackList = false);
    static QString HeaderDescription(int Page, bool BlackList = false);
    // The width of the status bar's third panel (the automation status) on a page.
    static int StatusPanel3Width(int Page) { return Page == AutomationPage ? 400 : 0; }

private:
    QList<TStep> FSteps;
    int FCurrentPage = ContactsPage;
    bool FSwitchTabsEnabled = true;
};
