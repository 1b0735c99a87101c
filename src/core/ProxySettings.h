#pragma once

#include <QString>

class TIniFile;

// The proxy server all network traffic of the program goes through. The properties are what clients
// read: they never show credentials without an address, nor an address while the proxy is switched off.
// The stored texts are returned as they are, untrimmed.
class TProxySettings
{
public:
    bool UseProxy() const { return FUseProxy; }
    void SetUseProxy(bool Value) { FUseProxy = Value; }

    // FProxy when the proxy is on and FProxy is not blank; otherwise empty.
    QString Proxy() const;
    // FProxyUserName when the proxy is on, FProxy is not blank and FProxyUserName is not blank.
    QString ProxyUserName() const;
    // FProxyPassword under the same conditions as ProxyUserName.
    QString ProxyPassword() const;

    // The stored values as entered, for the dialog that edits them.
    const QString &StoredProxy() const { return FProxy; }
    const QString &StoredProxyUserName() const { return FProxyUserName; }
    const QString &StoredProxyPassword() const { return FProxyPassword; }
    void SetProxy(const QString &Value) { FProxy = Value; }
    void SetProxyUserName(const QString &Value) { FProxyUserName = Value; }
    void SetProxyPassword(const QString &Value) { FProxyPassword = Value; }

    // Read or write the four keys in the given settings file. Without one, the settings file
    // (GetIniFileName()) is opened for the call; saving then writes it to disk at once. Errors of the
    // file (EInOutError) reach the caller.
    void LoadFromIniFile(TIniFile *IniFile = nullptr);
    void SaveToIniFile(TIniFile *IniFile = nullptr);

private:
    bool CredentialsUsable() const;

    bool FUseProxy = false;
    QString FProxy;
    QString FProxyUserName;
    QString FProxyPassword;
};

// The one proxy settings object of the process, created empty (proxy off) on first use.
TProxySettings &ProxySettings();
// Replaces it with a fresh empty object; for tests.
void ResetProxySettings();
