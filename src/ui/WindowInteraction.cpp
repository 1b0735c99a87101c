/*
 * Each TInteraction call stores its answer in a local variable, which the lambda passed to
 * RunOnUiThread fills on the user-interface thread. The caller reads that variable after the
 * blocking call returns. All dialogs take their parent from Parent().
 */
#include "ui/WindowInteraction.h"

#include "core/Platform.h"
#include "ui/MessageBoxes.h"
#include "ui/NameDialog.h"
#include "ui/ProxySettingsDialog.h"
#include "ui/UiThread.h"

#include <QApplication>
#include <QDesktopServices>
#include <QUrl>

QWidget *TWindowInteraction::Parent() const
{
    // An open modal dialog comes first, so a box raised while another dialog is open is placed
    // over it. Otherwise the window given to SetParentWindow is used, which becomes null once that
    // widget is destroyed because FParent is a QPointer.
    if (QWidget *Active = QApplication::activeModalWidget())
        return Active;
    return FParent.data();
}

TMsgResult TWindowInteraction::ShowMessageBox(const QString &Text, const QString &Title, TMsgButtons Buttons,
                                              TMsgIcon Icon)
{
    TMsgResult Result = TMsgResult::Cancel;
    RunOnUiThread([&] { Result = TMessageBoxes::Show(Parent(), Text, Title, Buttons, Icon); });
    return Result;
}

std::optional<QString> TWindowInteraction::AskName(const QString &Label, const QString &Proposal)
{
    std::optional<QString> Result;
    RunOnUiThread([&] { Result = TfrmName::Ask(Label, Proposal, Parent()); });
    return Result;
}

bool TWindowInteraction::EditProxySettings()
{
    bool Result = false;
    RunOnUiThread([&] { Result = TfrmProxySettings::Edit(Parent()); });
    return Result;
}

bool TWindowInteraction::RunAccountWizard()
{
    bool Result = false;
    // With no runner set, the wizard counts as not logged in, and false is returned.
    RunOnUiThread([&] { Result = FWizardRunner && FWizardRunner(); });
    return Result;
}

void TWindowInteraction::OpenUrl(const QString &Url)
{
    // fromUserInput turns loose text, such as a bare host name, into a URL. The result of openUrl
    // is not passed back.
    RunOnUiThread([&] { QDesktopServices::openUrl(QUrl::fromUserInput(Url)); });
}
