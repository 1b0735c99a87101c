#pragma once

#include "core/Currency.h"
#include "gateways/GatewayAccount.h"

#include <QString>
#include <QStringList>

// A web SMS gateway as the sender sees it.
class TSMSGateway : public TGatewayAccount
{
public:
    virtual QString GatewayType() const = 0;

    // Puts the permitted sender addresses in front of the entries Addresses already has.
    virtual void GetAddresses(QStringList &Addresses) = 0;
    virtual void AddAddressWithModeration(const QString &Address) = 0;
    virtual Currency GetRoubleBalance() = 0;
    virtual Currency GetTariff() = 0;
    virtual void SendRoubleMessage(const QString &AText, const QString &APhone, bool AFlashSms, int &SentCount,
                                   int LifeTimeInHours, QString &MessageIds) = 0;
    virtual bool GetMessageStatus(const QString &MessageId) = 0;
    // The message of a gateway result code; empty for any other text. Never throws.
    virtual QString GetErrorMsg(const QString &ErrorText) const = 0;
};
