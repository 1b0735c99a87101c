#pragma once

#include "core/Exception.h"
#include "gateways/HttpTransport.h"

#include <QHash>
#include <QList>
#include <QPair>
#include <QString>

#include <memory>

// A SOAP 1.2 call that did not come back with an answer: no connection, an HTTP error status, a
// SOAP fault or an answer that is not the operation's response.
class ESoapCallError : public Exception
{
public:
    using Exception::Exception;
};

// What a document/literal operation answered: its <Operation>Result element, either a plain value
// (an enumeration member's name) or the fields of a structured result, by local name.
struct TSoapResult
{
    QString Text;
    QHash<QString, QString> Fields;

    QString Field(const QString &Name) const { return Fields.value(Name); }
};

using TSoapParameters = QList<QPair<QString, QString>>;

// The client of one SOAP 1.2 document/literal endpoint: envelopes built as text, answers read by
// element name. The connection is kept between calls until the proxy changes.
class TSoap12Client
{
public:
    TSoap12Client(QString EndpointUrl, THttpOptions Options);
    ~TSoap12Client();

    const QString &EndpointUrl() const { return FEndpointUrl; }
    // Makes the connection object; with a proxy, probes it first (see THttpTransport::ProbeProxy).
    void Connect(const THttpProxy &Proxy);
    bool Connected() const { return FTransport != nullptr; }
    void Disconnect();

    // Calls Operation (element in Namespace, SOAP action Action) with the parameters in order; the
    // values are escaped here.
    TSoapResult Call(const QString &Namespace, const QString &Action, const QString &Operation,
                     const TSoapParameters &Parameters);

    static QByteArray BuildEnvelope(const QString &Namespace, const QString &Operation,
                                    const TSoapParameters &Parameters);
    static TSoapResult ReadAnswer(const QByteArray &Body, const QString &Operation);

private:
    QString FEndpointUrl;
    THttpOptions FOptions;
    std::unique_ptr<THttpTransport> FTransport;
};
