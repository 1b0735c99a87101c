#pragma once

#include "core/Currency.h"
#include "sending/Sender.h"

// What the mailing runs need from the login state of the program: the gateway properties of the account,
// the update check before contacting the gateway, and the balance shown in the header.
// Threads: GetGatewayProperties, the balance and the tariff are read and written by the run's worker while
// the user-interface thread waits in the progress window; UpdateBalanceDisplay is called from the worker
// too, and the window's implementation shows it on the user-interface thread. CheckForNewVersion is called
// on the user-interface thread before a work starts.
class TAccountLink
{
public:
    virtual ~TAccountLink() = default;

    virtual TSMSGatewayProperties GetGatewayProperties() = 0;
    // The online update check; false when the program is closing and the caller must stop.
    virtual bool CheckForNewVersion() = 0;

    // The balance and the tariff of the header; −1 when not available.
    virtual Currency RoubleBalance() const = 0;
    virtual Currency Tariff() const = 0;
    virtual void SetRoubleBalance(Currency Balance) = 0;
    virtual void SetTariff(Currency Tariff) = 0;
    // Shows the balance and the tariff set last.
    virtual void UpdateBalanceDisplay() = 0;
};
