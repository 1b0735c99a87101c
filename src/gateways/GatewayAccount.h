#pragma once

#include <QString>

// The account, sender address and proxy a gateway client works with. The sender writes them before
// use; they may change between calls. A changed proxy value tells the client, which then drops its
// open connection.
class TGatewayAccount
{
public:
    virtual ~TGatewayAccount() = default;

    const QString &UserName() const { return FUserName; }
    void SetUserName(const QString &Value) { FUserName = Value; }
    const QString &Password() const { return FPassword; }
    void SetPassword(const QString &Value) { FPassword = Value; }
    const QString &Address() const { return FAddress; }
    void SetAddress(const QString &Value) { FAddress = Value; }

    const QString &Proxy() const { return FProxy; }
    void SetProxy(const QString &Value) { SetProxyValue(FProxy, Value); }
    const QString &ProxyUserName() const { return FProxyUserName; }
    void SetProxyUserName(const QString &Value) { SetProxyValue(FProxyUserName, Value); }
    const QString &ProxyPassword() const { return FProxyPassword; }
    void SetProxyPassword(const QString &Value) { SetProxyValue(FProxyPassword, Value); }

protected:
    virtual void ProxyChanged() {}

private:
    void SetProxyValue(QString &Field, const QString &Value)
    {
        if (Field == Value)
            return;
        Field = Value;
        ProxyChanged();
    }

    QString FUserName;
    QString FPassword;
    QString FProxy;
    QString FProxyUserName;
    QString FProxyPassword;
    QString FAddress;
};
