/*
 * Holds the proxy settings behind one mutex so any thread can read and change them, and moves them
 * to and from the settings file. The Stored getters give what was entered. Proxy, ProxyUserName
 * and ProxyPassword give what is to be used: empty when the proxy is off or its address is blank,
 * and, for the credentials, also when the user name is blank. ProxySettings() creates one shared
 * instance on first use, and ResetProxySettings replaces it.
 */
#include "core/ProxySettings.h"

#include "core/Folders.h"
#include "core/IniFile.h"
#include "core/SettingsKeys.h"

#include <memory>

namespace {

bool IsBlank(const QString &Text)
{
    return Text.trimmed().isEmpty();
}

// A function-local static, so it is created once; it holds nullptr until ProxySettings() fills it.
std::unique_ptr<TProxySettings> &SharedProxySettings()
{
    static std::unique_ptr<TProxySettings> Instance;
    return Instance;
}

} // namespace

bool TProxySettings::UseProxy() const
{
    const std::lock_guard Lock(FMutex);
    return FUseProxy;
}

void TProxySettings::SetUseProxy(bool Value)
{
    const std::lock_guard Lock(FMutex);
    FUseProxy = Value;
}

QString TProxySettings::StoredProxy() const
{
    const std::lock_guard Lock(FMutex);
    return FProxy;
}

QString TProxySettings::StoredProxyUserName() const
{
    const std::lock_guard Lock(FMutex);
    return FProxyUserName;
}

QString TProxySettings::StoredProxyPassword() const
{
    const std::lock_guard Lock(FMutex);
    return FProxyPassword;
}

void TProxySettings::SetProxy(const QString &Value)
{
    const std::lock_guard Lock(FMutex);
    FProxy = Value;
}

void TProxySettings::SetProxyUserName(const QString &Value)
{
    const std::lock_guard Lock(FMutex);
    FProxyUserName = Value;
}

void TProxySettings::SetProxyPassword(const QString &Value)
{
    const std::lock_guard Lock(FMutex);
    FProxyPassword = Value;
}

QString TProxySettings::Proxy() const
{
    const std::lock_guard Lock(FMutex);
    // An address of only spaces counts as none: with the proxy on and FProxy " ", the result is
    // empty.
    return FUseProxy && !IsBlank(FProxy) ? FProxy : QString();
}

// Reads the fields without taking FMutex, so it is called only with the lock already held, as
// ProxyUserName and ProxyPassword do.
bool TProxySettings::CredentialsUsable() const
{
    return FUseProxy && !IsBlank(FProxy) && !IsBlank(FProxyUserName);
}

QString TProxySettings::ProxyUserName() const
{
    const std::lock_guard Lock(FMutex);
    return CredentialsUsable() ? FProxyUserName : QString();
}

QString TProxySettings::ProxyPassword() const
{
    const std::lock_guard Lock(FMutex);
    return CredentialsUsable() ? FProxyPassword : QString();
}

void TProxySettings::LoadFromIniFile(TIniFile *IniFile)
{
    std::unique_ptr<TIniFile> OwnFile;
    // Without a file from the caller, the settings file is opened here and dropped on return.
    if (IniFile == nullptr) {
        OwnFile = std::make_unique<TIniFile>(GetIniFileName());
        IniFile = OwnFile.get();
    }
    namespace K = SettingsKeys;
    const bool UseProxy = IniFile->ReadBool(K::SectionSettings, K::UseProxy, K::DefaultUseProxy);
    const QString Proxy = IniFile->ReadString(K::SectionSettings, K::Proxy);
    const QString UserName = IniFile->ReadString(K::SectionSettings, K::ProxyUser);
    const QString Password = IniFile->ReadString(K::SectionSettings, K::ProxyPassword);
    // The file is read before the lock is taken, and the four fields are then set together, so no
    // reader sees a mix of old and new values.
    const std::lock_guard Lock(FMutex);
    FUseProxy = UseProxy;
    FProxy = Proxy;
    FProxyUserName = UserName;
    FProxyPassword = Password;
}

void TProxySettings::SaveToIniFile(TIniFile *IniFile)
{
    std::unique_ptr<TIniFile> OwnFile;
    if (IniFile == nullptr) {
        OwnFile = std::make_unique<TIniFile>(GetIniFileName());
        IniFile = OwnFile.get();
    }
    namespace K = SettingsKeys;
    {
        const std::lock_guard Lock(FMutex);
        IniFile->WriteBool(K::SectionSettings, K::UseProxy, FUseProxy);
        IniFile->WriteString(K::SectionSettings, K::Proxy, FProxy);
        IniFile->WriteString(K::SectionSettings, K::ProxyUser, FProxyUserName);
        IniFile->WriteString(K::SectionSettings, K::ProxyPassword, FProxyPassword);
    }
    // Only a file opened here is written back (UpdateFile throws EInOutError on failure). A caller
    // passing its own file writes it when it chooses, so several settings can go out in one write.
    if (OwnFile)
        OwnFile->UpdateFile();
}

TProxySettings &ProxySettings()
{
    std::unique_ptr<TProxySettings> &Instance = SharedProxySettings();
    if (!Instance)
        Instance = std::make_unique<TProxySettings>();
    return *Instance;
}

void ResetProxySettings()
{
    // Unlike ProxySettings(), this always builds a new instance, so values loaded earlier are gone
    // until LoadFromIniFile runs again.
    SharedProxySettings() = std::make_unique<TProxySettings>();
}
