/*
 * Gives the proxy and query-encoding helpers and the one GET call used for plain web requests.
 * GetWebText builds a transport from the deployment's HTTP options and WebRequestProxy of the
 * global proxy settings.
 */
#include "app/WebRequests.h"

#include "core/ProxySettings.h"
#include "gateways/PacketSmsGateway.h"

using namespace Qt::Literals::StringLiterals;

THttpProxy WebRequestProxy(const TProxySettings &Settings)
{
    const QString Proxy = Settings.Proxy();
    // The split is at the last ":", so the port is whatever follows it: "host:8080" gives host
    // "host" and port 8080, while "host:abc" or "host:0" give no proxy.
    const qsizetype Colon = Proxy.lastIndexOf(u':');
    if (Proxy.isEmpty() || Colon < 0)
        return {};
    bool IsNumber = false;
    const int Port = Proxy.mid(Colon + 1).toInt(&IsNumber);
    if (!IsNumber || Port <= 0 || Port > 65535)
        return {};
    THttpProxy Result;
    Result.Address = Proxy.left(Colon);
    Result.Port = Port;
    // Credentials are set only with a user name; an empty user name leaves both user name and
    // password unset even when a password is stored.
    if (!Settings.ProxyUserName().isEmpty()) {
        Result.UserName = Settings.ProxyUserName();
        Result.Password = Settings.ProxyPassword();
    }
    return Result;
}

QString EncodeQueryValue(const QString &Text)
{
    return TPacketSMSGateway::PercentEncode1251(Text);
}

std::optional<QByteArray> GetWebText(const QString &Url, const TDeployment &Deployment)
{
    if (Url.isEmpty())
        return std::nullopt;
    try {
        THttpTransport Transport(HttpOptionsOf(Deployment));
        Transport.SetProxy(WebRequestProxy(ProxySettings()));
        const THttpResponse Response = Transport.Get(Url);
        // A non-2xx status returns nothing, the same as a transport failure; only EHttpError is
        // caught, so other exceptions reach the caller.
        if (Response.Status < 200 || Response.Status >= 300)
            return std::nullopt;
        return Response.Body;
    } catch (const EHttpError &) {
        return std::nullopt;
    }
}
