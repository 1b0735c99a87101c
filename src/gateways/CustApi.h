#pragma once

#include "core/Exception.h"
#include "gateways/HttpTransport.h"

#include <QString>

#include <memory>

class TSoap12Client;

// The customer service refused a request. ErrorStr names the service's result code where the
// program tells the user something specific about it, and is empty otherwise.
class ECustAPIError : public Exception
{
public:
    ECustAPIError(QString ErrorStr, QString Message)
        : Exception(std::move(Message))
        , FErrorStr(std::move(ErrorStr))
    {
    }
    const QString &ErrorStr() const { return FErrorStr; }

private:
    QString FErrorStr;
};

// The customer service cannot be reached.
class ECustAPIOfflineError : public Exception
{
public:
    using Exception::Exception;
};

// The client of the operator's customer service: registering a new customer with a code sent by SMS,
// confirming it, and asking for forgotten credentials.
class TCustAPI
{
public:
    struct TConfig
    {
        QString HostUrl;          // the service host; the path "/CustomersAPI/WebService.asmx" is fixed
        QString Namespace;        // the service namespace
        QString ActionPrefix;     // prefix of every operation's SOAP action
        QString Dealer;           // dealer login; unset when it begins with "!"
        QString CustomerComments; // comment sent with every registration; unset when it begins with "!"
        THttpOptions Options;
    };

    explicit TCustAPI(TConfig Config);
    ~TCustAPI();

    const QString &Proxy() const { return FProxy; }
    void SetProxy(const QString &Value);
    const QString &ProxyUserName() const { return FProxyUserName; }
    void SetProxyUserName(const QString &Value);
    const QString &ProxyPassword() const { return FProxyPassword; }
    void SetProxyPassword(const QString &Value);

    void AddCustomer(const QString &UserName, const QString &Password, const QString &Email, const QString &Phone,
                     const QString &ContactName);
    void ConfirmCustomer(const QString &Code);
    void RememberCustomer(const QString &Email);

    const QString &WebServiceUrl() const { return FWebServiceHTTPURL; }
    bool Connected() const { return FCustAPISoap != nullptr; }

private:
    void Connect();
    void SetProxyValue(QString &Field, const QString &Value);
    QString Call(const QString &Operation, const QList<QPair<QString, QString>> &Parameters);

    TConfig FConfig;
    QString FHostHTTPURL;
    QString FWebServiceHTTPURL;
    std::unique_ptr<TSoap12Client> FCustAPISoap;
    QString FProxy;
    QString FProxyUserName;
    QString FProxyPassword;
    QString FUserName;
};
