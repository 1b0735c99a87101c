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
    QString UserName;
    QString Password;

    bool operator==(const THttpProxy &) const = default;
};

struct THttpResponse
{
    long Status = 0;
    QByteArray Body;
};

// The request could not be carried out: name resolution, refused connection, TLS, time-out, reset.
class EHttpError : public Exception
{
public:
    using Exception::Exception;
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

private:
    void *Handle();
    void ApplyCommonOptions(void *Curl);

    THttpOptions FOptions;
    THttpProxy FProxy;
    QByteArray FCaFile;
    void *FCurl = nullptr;
};
