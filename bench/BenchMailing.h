#pragma once

// The person and the login state of the benchmark mailings: every confirmation is answered yes, errors are
// printed, and the account is "bench" with a balance the runs keep to themselves. Neither touches a widget,
// so a run's worker thread may call both directly.

#include "BenchSupport.h"
#include "ContactFill.h"
#include "compose/MessageComposer.h"
#include "core/Interaction.h"
#include "runs/AccountLink.h"
#include "store/ContactGroups.h"
#include "store/Database.h"

#include <QString>

#include <cstdio>
#include <optional>

// Says yes to the confirmation and keeps the rest quiet.
class TQuietInteraction : public TInteraction
{
public:
    TMsgResult ShowMessageBox(const QString &Text, const QString &, TMsgButtons Buttons, TMsgIcon) override
    {
        if (Buttons == TMsgButtons::Ok && Text.startsWith(QStringLiteral("Ошибка")))
            std::fprintf(stderr, "%s\n", Text.toUtf8().constData());
        return Buttons == TMsgButtons::YesNo ? TMsgResult::Yes : TMsgResult::Ok;
    }
    std::optional<QString> AskName(const QString &, const QString &) override { return std::nullopt; }
    bool EditProxySettings() override { return false; }
    bool RunAccountWizard() override { return false; }
    void OpenUrl(const QString &) override {}
};

class TBenchAccount : public TAccountLink
{
public:
    TSMSGatewayProperties GetGatewayProperties() override { return Properties; }
    bool CheckForNewVersion() override { return true; }
    Currency RoubleBalance() const override { return FBalance; }
    Currency Tariff() const override { return FTariff; }
    void SetRoubleBalance(Currency Value) override { FBalance = Value; }
    void SetTariff(Currency Value) override { FTariff = Value; }
    void UpdateBalanceDisplay() override {}

    TSMSGatewayProperties Properties = BenchProperties();

private:
    Currency FBalance = Currency::NotAvailable();
    Currency FTariff = Currency::NotAvailable();
};

// The group of a benchmark mailing: a new database at FileName with Count contacts in its first group,
// opened with its views, and a composer on the sale template.
struct TBenchGroup
{
    TBenchGroup(const QString &FileName, int Count)
    {
        CreateContactDatabase(FileName, Count);
        Database.Open(FileName);
        Groups.LoadGroupTabs();
        Composer.SetTemplate(QStringLiteral("((D)), приглашаем Вас на распродажу - скидки до 50%!"));
    }

    TDatabase Database;
    TContactGroups Groups{Database};
    TMessageComposer Composer{Groups};
};
