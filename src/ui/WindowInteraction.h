#pragma once

#include "core/Interaction.h"

#include <QPointer>
#include <QWidget>

#include <functional>

// The person behind the window: message boxes, the name dialog, the proxy dialog, the account wizard and
// the browser, as the engine asks for them.
//
// Threads: any thread may call it. Every call runs on the user-interface thread (directly there, as a
// blocking queued call from a worker) and returns when the person has answered.
class TWindowInteraction : public TInteraction
{
public:
    // Opens the account wizard for an action that needs a login; true when the user is now logged in.
    using TWizardRunner = std::function<bool()>;

    void SetParentWindow(QWidget *Parent) { FParent = Parent; }
    void SetWizardRunner(TWizardRunner Runner) { FWizardRunner = std::move(Runner); }

    TMsgResult ShowMessageBox(const QString &Text, const QString &Title, TMsgButtons Buttons, TMsgIcon Icon) override;
    std::optional<QString> AskName(const QString &Label, const QString &Proposal) override;
    bool EditProxySettings() override;
    bool RunAccountWizard() override;
    void OpenUrl(const QString &Url) override;

private:
    QWidget *Parent() const;

    QPointer<QWidget> FParent;
    TWizardRunner FWizardRunner;
};
