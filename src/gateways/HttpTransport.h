#pragma once

#include "core/Deployment.h"
#include "core/Exception.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>

// How a client reaches the operator's services.
struct THttpOptions
{
    QString CaFile;                 // an extra CA bundle (PEM) to trust besides the system's store
    int ConnectTimeoutSeconds = 15; // a connection that is not up by then fails
    int StallTimeoutSeconds = 60;   // a transfer that receives nothing for this long fails
};

inline THttpOptions HttpOptionsOf(const TDeployment &Deployment)
{
    return THttpOptions{Deployment.CaFile, Deployment.ConnectTimeoutSeconds, Deployment.StallTimeoutSeconds};
}

struct THttpProxy
{
    QString Address; // "host:port"; empty = no proxy at all (also none from the environment)
    int Port = 0;    // when not 0: the port, and Address is the host alone
    QString UserName;
    QString Password;

    bool operator==(const THttpProxy &) const = default;
};

// The proxy of a client's properties: credentials only with a user name, nothing without an address.
THttpProxy MakeHttpProxy(const QString &Address, const QString &UserName, const QString &Password);

struct THttpResponse
{
    long Status = 0;
    QByteArray Body;
    QList<QByteArray> HeaderLines; // the answer's header lines, without the status line and line ends

    // The value of the first header of that name (any case); empty when there is none.
    QByteArray Header(const QByteArray &Name) const;
};

// Called with each block of a body as it arrives; false stops the transfer.
using THttpReceiveEvent = std::function<bool(const char *Data, qsizetype Size)>;

// The request could not be carried out: name resolution, refused connection, TLS, time-out, reset.
class EHttpError : public Exception
{
public:
    using Exception::Exception;
};

// The transfer was stopped by its receiver.
class EHttpAborted : public EHttpError
{
public:
    using EHttpError::EHttpError;
};

// One HTTP(S) connection to a service, kept open between requests (keep-alive). A changed proxy
// starts a new connection. Not for use from two threads at once.
class THttpTransport
{
public:
    explicit THttpTransport(THttpOptions Options = {});
    ~THttpTransport();
    THttpTransport(const THttpTransport &) = delete;
    THttpTransport &operator=(const THttpTransport &) = delete;

    void SetProxy(const THttpProxy &Proxy);
    const THttpProxy &Proxy() const { return FProxy; }

    // Posts Body with the given extra header lines ("Name: value"). Throws EHttpError when no answer
    // arrives; an answer with any status is returned.
    THttpResponse Post(const QString &Url, const QByteArray &Body, const QList<QByteArray> &Headers);
    THttpResponse Head(const QString &Url);
    // Gets Url; with OnReceive the body goes to it block by block instead of into the response.
    THttpResponse Get(const QString &Url, const THttpReceiveEvent &OnReceive = {});

    // Through a proxy, a first plain request to the "http" form of an https address lets the proxy
    // settle its authentication before the encrypted tunnel is asked for. Nothing of it matters.
    void ProbeProxy(const QString &Url);

private:
    void *Handle();
    void ApplyCommonOptions(void *Curl);
    THttpResponse Perform(void *Curl, const THttpReceiveEvent &OnReceive);

    THttpOptions FOptions;
    THttpProxy FProxy;
    QByteArray FCaFile;
    void *FCurl = nullptr;
};
