#pragma once

#include "gateways/HttpTransport.h"
#include "gateways/SmsGateway.h"

#include <memory>

// The client of the operator's own SMS web service: SOAP 1.1 envelopes built as text, posted over
// HTTP(S), answers read by plain text search (ZeqAnswers.h). Every result code of the service becomes one
// of the sending error classes with its fixed message.
class TZEQSMSGateway : public TSMSGateway
{
public:
    // HostUrl is the service host ("https://host[:port]"), Namespace the service namespace URI
    // (ending in "/"; namespace + operation name is the operation's SOAP action).
    TZEQSMSGateway(const QString &HostUrl, QString Namespace, THttpOptions Options = {});
    ~TZEQSMSGateway() override;

    QString GatewayType() const override;

    void GetAddresses(QStringList &Addresses) override;
    void AddAddressWithModeration(const QString &Address) override;
    Currency GetRoubleBalance() override;
    Currency GetTariff() override;
    void SendRoubleMessage(const QString &AText, const QString &APhone, bool AFlashSms, int &SentCount,
                           int LifeTimeInHours, QString &MessageIds) override;
    bool GetMessageStatus(const QString &MessageId) override;
    QString GetErrorMsg(const QString &ErrorText) const override;

    const QString &WebServiceUrl() const { return FWebServiceHTTPURL; }
    // True while an HTTP connection object is kept for the next request.
    bool HasTransport() const { return FHTTPReqResp != nullptr; }

protected:
    void ProxyChanged() override;

private:
    struct TElement
    {
        QString Name;
        QString Value; // as written into the envelope (already escaped where it must be)
    };

    void CheckUserName() const;
    QString BuildEnvelope(const QString &Operation, const QList<TElement> &Elements) const;
    QString PostSoapRequest(const QString &Request, const QString &Operation);
    QString Call(const QString &Operation, const QList<TElement> &Elements);
    void EnsureConnection();
    QList<TElement> Credentials() const;

    QString FHostHTTPURL;
    QString FWebServiceHTTPURL;
    QString FNamespace;
    THttpOptions FOptions;
    std::unique_ptr<THttpTransport> FHTTPReqResp;
};

// Raises the error class and message of a gateway result code; returns for "OK".
void RaiseGatewayResult(const QString &ResultCode);
