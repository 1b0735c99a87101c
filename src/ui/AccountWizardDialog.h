#pragma once

#include "app/AccountWizard.h"

#include <QDialog>
#include <QString>

#include <functional>
#include <map>

class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class TInteraction;
class TOperatorSandbox;
class TWizardEdit;

// "Учетная запись": the pages of the account wizard over a TAccountWizard, which decides everything. The
// dialog shows what the wizard holds (page, buttons, texts, error lines, focus) and hands it every click and
// edit; it closes with the wizard's modal result as soon as the wizard has closed.
//
// Threads: user-interface thread only. The network steps of "Далее >" and "Готово" run on it, under the busy
// cursor.
class TfrmAccountWizard : public QDialog
{
public:
    // The embedded sandbox operator behind the wizard, when no real operator is configured: the confirmation
    // code it "sent by SMS" for a login (empty when none is pending). Its SMS reach no phone, so the dialog shows
    // the code on the code page, and the demo account on the login page. An empty function: a real operator.
    using TSandboxCodeLookup = std::function<QString(const QString &Login)>;

    // The dialog over Wizard, which has been shown on its start page and outlives the dialog.
    explicit TfrmAccountWizard(TAccountWizard &Wizard, QWidget *Parent = nullptr, TSandboxCodeLookup SandboxCode = {});
    ~TfrmAccountWizard() override;

    // Runs the wizard on StartPage in the modal dialog and returns what it ended with (the Cancel result with
    // no values unless it closed otherwise). Bound to a parent and the person it is a TAccountWizardOpener.
    static TWizardOutcome Open(QWidget *Parent, const TDeployment &Deployment, TInteraction &Interaction,
                               TWizardPage StartPage, TSandboxCodeLookup SandboxCode = {});
    // The lookup of the codes Sandbox sent; empty without a sandbox.
    static TSandboxCodeLookup SandboxCodes(const TOperatorSandbox *Sandbox);

    // The widgets, for the tests of the window.
    QStackedWidget *Pages() const { return pcWizard; }
    QWidget *PageWidget(TWizardPage Page) const;
    // The input of a field; nullptr for HaveAccount and None.
    QLineEdit *Field(TWizardField Field) const;
    // The error line under a field; nullptr for a field without a check.
    QLabel *ErrorLabel(TWizardField Field) const;
    QRadioButton *NewAccountButton() const { return rbNewAccount; }
    QRadioButton *GotAccountButton() const { return rbGotAccount; }
    QLabel *GreetingLabel() const { return lblGreeting; }
    QLabel *NameCommentLabel() const { return lblNameComment; }
    QPushButton *RememberAccountLink() const { return btnRememberAccount; }
    QLabel *DemoHintLabel() const { return lblDemoHint; }
    QPushButton *DemoLoginButton() const { return btnDemoLogin; }
    QLabel *SandboxCodeLabel() const { return lblSandboxCode; }
    QPushButton *BackButton() const { return btnBack; }
    QPushButton *NextButton() const { return btnNext; }
    QPushButton *CancelButton() const { return btnCancel; }

    // Escape and the window's close button: "Отмена".
    void reject() override;

protected:
    void showEvent(QShowEvent *Event) override;

private:
    QWidget *BuildHaveAccountPage();
    QWidget *BuildLetsMeetPage();
    QWidget *BuildNewAccountPage();
    QWidget *BuildPhonePage();
    QWidget *BuildCodePage();
    QWidget *BuildGotAccountPage();
    QWidget *BuildRememberPage();
    // The input of Field with its caption in Grid's next row, and its error line below when it has a check. A
    // field for a short value is Characters average characters wide; 0: as wide as the page.
    TWizardEdit *AddField(QGridLayout &Grid, QWidget *Page, TWizardField Field, const QString &Caption,
                          bool Masked = false, int Characters = 0);

    // Hands a click to the wizard (under the busy cursor for a network step), shows the result with the
    // wizard's focus, and closes when the wizard has closed.
    void Act(const std::function<void()> &Action, bool Busy = false);
    void NextClick();
    void DemoLoginClick();
    void Edited(TWizardField Field, const QString &Text);
    void Left(TWizardField Field);
    // Shows the wizard's state; with ApplyFocus the wizard's focus field gets the input focus.
    void Refresh(bool ApplyFocus);
    void ApplyWizardFocus();

    TAccountWizard &FWizard;
    TSandboxCodeLookup FSandboxCode;
    bool FActing = false;
    std::map<TWizardField, TWizardEdit *> FEdits;
    std::map<TWizardField, QLabel *> FErrors;

    QStackedWidget *pcWizard = nullptr;
    QRadioButton *rbNewAccount = nullptr;
    QRadioButton *rbGotAccount = nullptr;
    QLabel *lblGreeting = nullptr;
    QLabel *lblNameComment = nullptr;
    QPushButton *btnRememberAccount = nullptr;
    QLabel *lblDemoHint = nullptr;
    QPushButton *btnDemoLogin = nullptr;
    QLabel *lblSandboxCode = nullptr;
    QPushButton *btnBack = nullptr;
    QPushButton *btnNext = nullptr;
    QPushButton *btnCancel = nullptr;
};
