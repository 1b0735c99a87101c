#pragma once

#include "core/Deployment.h"
#include "gateways/HttpTransport.h"

#include <QByteArray>
#include <QString>

#include <optional>

class TProxySettings;

// The plain web requests of the program (the balance top-up key, the version file), made without cookies
// through the proxy of the proxy settings.

// The proxy of such a request: the host is the text of Proxy() before its last ":", the port the number
// after it, with ProxyUserName() and ProxyPassword(); no proxy at all (and no credentials) when Proxy() is
// empty or its port is not a number.
THttpProxy WebRequestProxy(const TProxySettings &Settings);

// Text for a query value: converted to the Windows-1251 code page, every byte except the ASCII letters,
// digits and ! $ ' ( ) * , - . written as "%" and two upper-case hexadecimal digits (a space as "%20").
QString EncodeQueryValue(const QString &Text);

// GETs Url through the proxy of ProxySettings(); the body of a 2xx answer, nothing when the request fails
// in any way (no connection, TLS, an answer with another status).
std::optional<QByteArray> GetWebText(const QString &Url, const TDeployment &Deployment);
