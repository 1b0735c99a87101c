/*
 * Open loads the deployment and, when it calls for the sandbox, creates, seeds and starts a
 * TOperatorSandbox, lets it fill the deployment and keeps it in FSandbox. UsesSandbox, Sandbox and
 * SandboxNotice only read that state. A successful load replaces the previous deployment and drops
 * any earlier sandbox.
 */
#include "app/OperatorEnvironment.h"

#include "core/Folders.h"
#include "core/Platform.h"
#include "sandbox/OperatorSandbox.h"

#include <QDir>

using namespace Qt::Literals::StringLiterals;

TOperatorEnvironment::TOperatorEnvironment() = default;
TOperatorEnvironment::~TOperatorEnvironment() = default;

bool TOperatorEnvironment::Open(const QString &FileName, QString *ErrorText)
{
    std::optional<TDeployment> Loaded =
        TDeployment::Load(FileName.isEmpty() ? TDeployment::DefaultFileName() : FileName, ErrorText);
    if (!Loaded)
        return false;
    // The new deployment is stored and the old sandbox dropped before the start is tried, so a
    // failed start leaves the new deployment with no sandbox.
    FDeployment = *Loaded;
    FSandbox.reset();
    if (!FDeployment.UsesSandbox())
        return true;

    TSandboxOptions Options;
    // The sandbox keeps its accounts and messages beside the database, so that delivery states asked
    // for in a later run are still known.
    const QString StateFile = GetDataFilePath(u"Sandbox.json"_s);
    // The state file is set only when its path is known and the data folder exists or can be made;
    // otherwise the sandbox runs with default options.
    if (!StateFile.isEmpty() && QDir().mkpath(DataFolder()))
        Options.StateFile = StateFile;
    auto Sandbox = std::make_unique<TOperatorSandbox>(Options);
    // The demo account is added only when Account finds no demo user, so an account already
    // present is not added twice.
    if (!Sandbox->Account(QString::fromLatin1(TOperatorSandbox::DemoUserName)))
        Sandbox->AddDemoAccount();
    if (!Sandbox->Start()) {
        if (ErrorText != nullptr)
            *ErrorText = u"The embedded sandbox operator cannot start: "_s + Sandbox->ErrorText();
        return false;
    }
    // The three fields below take the sandbox's values only when still empty after FillDeployment,
    // so values from the deployment file are kept.
    Sandbox->FillDeployment(FDeployment);
    // The sandbox's account site and release file, unless the deployment names others.
    if (FDeployment.AccountSite.isEmpty())
        FDeployment.AccountSite = Sandbox->AccountSiteUrl();
    if (FDeployment.VersionFileUrl.isEmpty())
        FDeployment.VersionFileUrl = Sandbox->VersionFileUrl();
    if (FDeployment.DownloadPageUrl.isEmpty())
        FDeployment.DownloadPageUrl = Sandbox->DownloadPageUrl();
    // Ownership passes to FSandbox only after a successful start; on the failure path above the
    // unique_ptr destroys the sandbox on return.
    FSandbox = std::move(Sandbox);
    return true;
}

QString TOperatorEnvironment::SandboxNotice() const
{
    if (!FSandbox)
        return {};
    // GatewayHost is shown as it stands after FillDeployment.
    return Translate("Оператор не настроен: сообщения уходят в песочницу (%1), настоящие СМС не отправляются.")
        .arg(FDeployment.GatewayHost);
}
