#pragma once

#include <QString>

#include <mutex>

class TIniFile;

// The proxy server all network traffic of the program goes through. The properties are what clients
// read: they never show credentials without an address, nor an address while the proxy is switched off.
// The stored texts are returned as they are, untrimmed. Any thread may read or write it: the user-interface
// thread edits it, and a mailing's worker answers the proxy question through it; a lock keeps each value
// whole.
class TProxySettings
{
public:
    bool UseProxy() const;
    void SetUseProxy(bool Value);

    // FProxy when the proxy is on and FProxy is not blank; otherwise empty.
    QString Proxy() const;
    // FProxyUserName when the proxy is on, FProxy is not blank and FProxyUserName is not blank.
    QString ProxyUserName() const;
    // FProxyPassword under the same conditions as ProxyUserName.
    QString ProxyPassword() const;

    // The stored values as entered, for the dialog that edits them.
    QString StoredProxy() const;
    QString StoredProxyUserName() const;
    QString StoredProxyPassword() const;
    void SetProxy(const QString &Value);
    void SetProxyUserName(const QString &Value);
    void SetProxyPassword(const QString &Value);

    // Read or write the four keys in the given settings file. Without one, the settings file
    // (GetIniFileName()) is opened for the call; saving then writes it to disk at once. Errors of the
    // file (EInOutError) reach the caller.
    void LoadFromIniFile(TIniFile *IniFile = nullptr);
    void SaveToIniFile(TIniFile *IniFile = nullptr);

private:
    bool CredentialsUsable() const; // with FMutex held

    mutable std::mutex FMutex;
    bool FUseProxy = false;
    QString FProxy;
    QString FProxyUserName;
    QString FProxyPassword;
};

// The one proxy settings object of the process, created empty (proxy off) on first use.
TProxySettings &ProxySettings();
// Replaces it with a fresh empty object; for tests.
void ResetProxySettings();
