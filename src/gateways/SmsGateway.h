#pragma once

#include "core/Currency.h"

#include <QString>
#include <QStringList>

// A web SMS gateway as the sender sees it. The account data and the proxy are written by the sender
// before use and may change between calls; changing a proxy value is the implementation's business
// (it drops an open connection).
class TSMSGateway
{
public:
    virtual ~TSMSGateway() = default;

    virtual QString GatewayType() const = 0;

    const QString &UserName() const { return FUserName; }
    void SetUserName(const QString &Value) { FUserName = Value; }
    const QString &Password() const { return FPassword; }
    void SetPassword(const QString &Value) { FPassword = Value; }
    const QString &Address() const { return FAddress; }
    void SetAddress(const QString &Value) { FAddress = Value; }
    const QString &Proxy() const { return FProxy; }
    virtual void SetProxy(const QString &Value) { FProxy = Value; }
    const QString &ProxyUserName() const { return FProxyUserName; }
    virtual void SetProxyUserName(const QString &Value) { FProxyUserName = Value; }
    const QString &ProxyPassword() const { return FProxyPassword; }
    virtual void SetProxyPassword(const QString &Value) { FProxyPassword = Value; }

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

private:
    QString FUserName;
    QString FPassword;
    QString FProxy;
    QString FProxyUserName;
    QString FProxyPassword;
    QString FAddress;
};
