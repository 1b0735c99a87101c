#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <memory>

// A small HTTP proxy on 127.0.0.1 for tests: CONNECT tunnels (for https) and absolute-form requests
// (for http) are forwarded to their target. With credentials set, a request without the matching
// Basic Proxy-Authorization gets 407.
class TForwardingProxy
{
public:
    struct TEntry
    {
        QByteArray Method;             // "CONNECT", "POST", ...
        QByteArray Target;             // "127.0.0.1:443" or "http://127.0.0.1:8080/SMSWebService.asmx"
        QByteArray ProxyAuthorization; // the header's value, empty when absent
        bool Allowed = false;
    };

    TForwardingProxy();
    ~TForwardingProxy();
    TForwardingProxy(const TForwardingProxy &) = delete;
    TForwardingProxy &operator=(const TForwardingProxy &) = delete;

    void SetCredentials(const QString &UserName, const QString &Password);
    bool Start(); // listens on a free loopback port
    void Stop();
    quint16 Port() const;
    QString Address() const;       // "127.0.0.1:<port>"
    QList<TEntry> Entries() const; // every request line received, in order
    int ConnectionCount() const;   // client connections accepted

private:
    class TImpl;
    std::unique_ptr<TImpl> FImpl;
};
