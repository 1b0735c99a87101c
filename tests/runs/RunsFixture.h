#pragma once

#include "runs/MailingRun.h"
#include "runs/SingleSms.h"
#include "runs/StatusUpdate.h"
#include "runs/WorkerProgressHost.h"
#include "sending/Sender.h"
#include "tests/compose/ComposeFixture.h"
#include "tests/support/SandboxFixture.h"

#include <QTemporaryDir>

// The login state as the runs see it: the sandbox's demo account, no update to install.
class TTestAccount : public TAccountLink
{
public:
    TSMSGatewayProperties GetGatewayProperties() override
    {
        if (++PropertyCalls == FailingPropertyCall)
            throw Exception(QStringLiteral("Настройки шлюза недоступны"));
        return Properties;
    }
    bool CheckForNewVersion() override
    {
        ++VersionChecks;
        return !Closing;
    }
    Currency RoubleBalance() const override { return Balance; }
    Currency Tariff() const override { return TariffValue; }
    void SetRoubleBalance(Currency Value) override { Balance = Value; }
    void SetTariff(Currency Value) override { TariffValue = Value; }
    void UpdateBalanceDisplay() override { ++DisplayUpdates; }

    TSMSGatewayProperties Properties;
    int PropertyCalls = 0;
    int FailingPropertyCall = 0; // that call of GetGatewayProperties throws; 0: none
    bool Closing = false;
    int VersionChecks = 0;
    Currency Balance = Currency::NotAvailable();
    Currency TariffValue = Currency::NotAvailable();
    int DisplayUpdates = 0;
};

// The scripted person of the compose tests, who also answers the proxy dialog and the account wizard.
class TRunsInteraction : public TScriptedInteraction
{
public:
    bool EditProxySettings() override
    {
        ++ProxyDialogs;
        return ProxyDialogAnswer;
    }
    bool RunAccountWizard() override
    {
        ++Wizards;
        return WizardAnswer;
    }

    bool ProxyDialogAnswer = false;
    int ProxyDialogs = 0;
    bool WizardAnswer = false;
    int Wizards = 0;

    QStringList Texts() const
    {
        QStringList Result;
        for (const TBox &Box : Boxes)
            Result.append(Box.Text);
        return Result;
    }
};

// A contact database, the sandbox operator and everything a mailing needs, wired as the window will.
class RunsTest : public SandboxTest
{
protected:
    void SetUp() override
    {
        SandboxTest::SetUp();
        ASSERT_TRUE(FLockFolder.isValid());
        Account.Properties.UserName = DemoUser();
        Account.Properties.Password = DemoPassword();
        Account.Properties.Address = QStringLiteral("TESTSMS");
        Sender = std::make_unique<TSender>(Deployment);
        Context = std::make_unique<TRunContext>(TRunContext{Store->Groups, Store->Composer, *Sender, Interaction,
                                                            Account, &Progress, 10, FLockFolder.path()});
        Mailing = std::make_unique<TMailingRun>(*Context);
        Status = std::make_unique<TStatusUpdate>(*Context, *Mailing);
    }

    // What the page "Preview and send messages" computes before the button is pressed.
    void PrepareTotals(Currency PartPrice)
    {
        TBlackListSet BlackList;
        Store->Composer.SetSMSPartsCount(Store->Composer.GetSMSPartsCount(BlackList));
        Store->Composer.SetSMSPartPrice(PartPrice);
    }

    // The next Count calls of Operation answer with ResultCode.
    void InjectResult(const QString &Operation, const QString &ResultCode, int Count = 1)
    {
        TSandboxFault Fault;
        Fault.ResultCode = ResultCode;
        Fault.Operation = Operation;
        Fault.Count = Count;
        Sandbox->InjectFault(Fault);
    }

    // A row of the current group by its ID.
    TDbValue Cell(qint64 Id, const QString &Column)
    {
        return Store->Database.QueryValue(QStringLiteral("SELECT ") + Column +
                                              QStringLiteral(" FROM Customers WHERE ID = :Id"),
                                          {{QStringLiteral(":Id"), Id}});
    }

    std::unique_ptr<TComposeStore> Store = std::make_unique<TComposeStore>();
    QTemporaryDir FLockFolder;
    TTestAccount Account;
    TRunsInteraction Interaction;
    TWorkerProgressHost Progress;
    std::unique_ptr<TSender> Sender;
    std::unique_ptr<TRunContext> Context;
    std::unique_ptr<TMailingRun> Mailing;
    std::unique_ptr<TStatusUpdate> Status;
};
