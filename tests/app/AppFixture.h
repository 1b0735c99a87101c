#pragma once

#include "app/AccountWizard.h"
#include "app/AppState.h"
#include "app/FolderAutomation.h"
#include "app/GatewayLogin.h"
#include "core/IniFile.h"
#include "core/ProxySettings.h"
#include "tests/app/TemporaryDataHome.h"
#include "tests/runs/RunsFixture.h"

#include <QDateTime>

#include <memory>

// The person of the account tests: the scripted answers of the runs, and the pages opened in the browser.
class TAppInteraction : public TRunsInteraction
{
public:
    void OpenUrl(const QString &Url) override { OpenedUrls.append(Url); }

    QStringList OpenedUrls;
};

// The state of the main window as the window wires it: a contact store with its composer, one sender on the
// sandbox operator (which also serves the account site and the version file), and settings in a temporary
// home. The proxy settings start switched off.
class AppTest : public SandboxTest
{
protected:
    void SetUp() override
    {
        SandboxTest::SetUp();
        ResetProxySettings();
        PointDeploymentAtSandbox();
        Sender = std::make_unique<TSender>(Deployment);
        State = std::make_unique<TAppState>(Deployment, *Sender, Interaction, Store->Composer);
    }
    void TearDown() override { ResetProxySettings(); }

    void PointDeploymentAtSandbox()
    {
        Deployment.AccountSite = Sandbox->AccountSiteUrl();
        Deployment.VersionFileUrl = Sandbox->VersionFileUrl();
        Deployment.DownloadPageUrl = Sandbox->DownloadPageUrl();
        Deployment.OperatorName = QStringLiteral("Пеликаст");
    }

    // A fresh state on the same store and sender, as the next start of the program has.
    std::unique_ptr<TAppState> NewState()
    {
        return std::make_unique<TAppState>(Deployment, *Sender, Interaction, Store->Composer);
    }

    void LogInAsDemo()
    {
        State->SetCredentials(DemoUser(), DemoPassword());
        State->SetRoubleBalance(TOperatorSandbox::DemoBalance());
        State->SetTariff(TOperatorSandbox::DemoTariff());
        State->UpdateLoginPanel();
    }

    // The wizard closing at once with Outcome, however it was opened; the start pages are recorded.
    void AnswerWizardWith(const TWizardOutcome &Outcome)
    {
        State->SetAccountWizard([this, Outcome](TWizardPage StartPage) {
            WizardStarts.append(StartPage);
            return Outcome;
        });
    }


    QStringList BoxTexts() const { return Interaction.Texts(); }

    TTemporaryDataHome Home;
    std::unique_ptr<TComposeStore> Store = std::make_unique<TComposeStore>();
    TAppInteraction Interaction;
    std::unique_ptr<TSender> Sender;
    std::unique_ptr<TAppState> State;
    QList<TWizardPage> WizardStarts;
};
