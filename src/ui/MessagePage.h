#pragma once

#include "ui/StepPage.h"

#include <functional>

class QCheckBox;
class QLabel;
class QMenu;
class QPlainTextEdit;
class TAppSession;
class TTemplateEditor;

// The Message page: the template editor with its counter, the alphabet it takes and the example message
// of the grid's current contact in the phone picture, the transliteration option, the insert-field menu
// (the contact columns by their codes) and the menu of saved templates. The template and the flag live in
// the session's composer, the saved templates in its TSavedTemplates; the page shows them and hands the
// person's edits to them.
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

private:
    void BuildToolbar();
    QWidget *BuildPhone();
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
    QMenu *FInsertFieldMenu = nullptr;
    QMenu *FTemplatesMenu = nullptr;
    bool FStarted = false;
    bool FLoading = false;
};
