#pragma once

#include "sending/Sender.h"
#include "ui/StepPage.h"

#include <functional>

class QCheckBox;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QTimer;
class TAppSession;
class TSenderAddressCombo;
class TTemplateEditor;

// The Message page: the template editor with its counter, the alphabet it takes and the example message
// of the grid's current contact in the phone picture, the transliteration option, the insert-field menu
// (the contact columns by their codes), the menu of saved templates, the sender address ("От кого:", a
// drop-down list asked afresh from the gateway each time it opens, with the link "Добавить адрес
// отправителя") and the button "Отправить тестовое СМС". The template and the flag live in the session's
// composer, the saved templates in its TSavedTemplates, the sender addresses in its state (TSenderAddressBox);
// the page shows them and hands the person's edits to them.
//
// Threads: user-interface thread only.
class TMessagePage : public TStepPage
{
public:
    explicit TMessagePage(TAppSession &Session, QWidget *Parent = nullptr);

    void PageShown() override;
    // The session has started: the composer's template and flag are shown.
    void SessionStarted();
    // The example and the counter read again (another contact, group or filter).
    void Refresh();
    // The address shown at the top of the phone picture; hidden while empty.
    void SetSenderAddress(const QString &Address);
    // The route the window mails through (the web gateway unless told otherwise): the sender address box
    // and its link are shown only when the route has sender addresses.
    void SetSenderType(TSenderType SenderType);
    // The address box shows the state's list and selection, the phone picture its address (the state's
    // hook SenderAddressesChanged; the box's change handler does not run meanwhile).
    void ShowSenderAddresses();
    // The list asked afresh from the gateway (the address box is about to open).
    void RefreshSenderAddresses();
    // The person chose the entry Index of the address box.
    void ChooseSenderAddress(int Index);
    // "Добавить адрес отправителя": the dialog, then the address to the moderator.
    void AddSenderAddress();
    // "Отправить тестовое СМС": one SMS to any number, pre-filled with the grid's current contact; the
    // group's rows are not touched.
    void SendTestSms();

    // The menus as the person would open them now (built on opening).
    void FillInsertFieldMenu();
    void BuildTemplatesMenu();
    // "((code))" in place of the editor's selection; nothing (a beep) when it does not fit.
    void InsertField(const QString &Code);
    // The templates menu's commands.
    void LoadTemplate(const QString &Caption);
    void SaveTemplate();
    void EditTemplateList();
    // The link under the counter: the total SMS parts of the group.
    void CountSMS();

    TTemplateEditor *Editor() const { return FEditor; }
    QLabel *CounterLabel() const { return FCounter; }
    QLabel *AlphabetLabel() const { return FAlphabet; }
    QLabel *ExampleComment() const { return FExampleComment; }
    QPlainTextEdit *Example() const { return FExample; }
    QLabel *CountLink() const { return FCountLink; }
    QLabel *CountTotal() const { return FCountTotal; }
    QCheckBox *TransliterateBox() const { return FTransliterate; }
    QMenu *InsertFieldMenu() const { return FInsertFieldMenu; }
    QMenu *TemplatesMenu() const { return FTemplatesMenu; }
    TSenderAddressCombo *SenderAddressBox() const { return FSenderAddresses; }
    QLabel *AddAddressLink() const { return FAddAddressLink; }
    QLabel *SenderAddressHeading() const { return FSenderAddress; }
    QPushButton *TestSmsButton() const { return FTestSms; }

private:
    void BuildToolbar();
    QWidget *BuildPhone();
    QWidget *BuildSenderAddress(QWidget *Parent);
    bool SenderAddressesShown() const;
    // The template hands its text to the composer at once; the example and the counter follow once per
    // turn of the event loop, after a burst of keys with the last text.
    void TemplateEdited();
    void UpdateMessageExample();
    // The tooltip of a marked character of the template.
    QString CharacterToolTip(const QString &Character) const;
    // Runs an action; the program's errors are shown to the person, others as unexpected.
    void Guarded(const std::function<void()> &Action);

    TAppSession &FSession;
    TTemplateEditor *FEditor = nullptr;
    QLabel *FCounter = nullptr;
    QLabel *FAlphabet = nullptr;
    QLabel *FCountLink = nullptr;
    QLabel *FCountTotal = nullptr;
    QCheckBox *FTransliterate = nullptr;
    QLabel *FExampleComment = nullptr;
    QLabel *FSenderAddress = nullptr;
    QPlainTextEdit *FExample = nullptr;
    QWidget *FSenderRow = nullptr;
    TSenderAddressCombo *FSenderAddresses = nullptr;
    QLabel *FAddAddressLink = nullptr;
    QPushButton *FTestSms = nullptr;
    TSenderType FSenderType = TSenderType::stSMSGateway;
    QMenu *FInsertFieldMenu = nullptr;
    QMenu *FTemplatesMenu = nullptr;
    bool FStarted = false;
    bool FLoading = false;
    QTimer *FExampleRefill = nullptr; // single shot, no delay: the example after the template's edits
};
