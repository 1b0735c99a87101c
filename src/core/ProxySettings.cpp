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

std::unique_ptr<TProxySettings> &SharedProxySettings()
{
    static std::unique_ptr<TProxySettings> Instance;
    return Instance;
}

} // namespace

QString TProxySettings::Proxy() const
{
    return FUseProxy && !IsBlank(FProxy) ? FProxy : QString();
}

bool TProxySettings::CredentialsUsable() const
{
    return FUseProxy && !IsBlank(FProxy) && !IsBlank(FProxyUserName);
}

QString TProxySettings::ProxyUserName() const
{
    return CredentialsUsable() ? FProxyUserName : QString();
}

QString TProxySettings::ProxyPassword() const
{
    return CredentialsUsable() ? FProxyPassword : QString();
}

void TProxySettings::LoadFromIniFile(TIniFile *IniFile)
{
    std::unique_ptr<TIniFile> OwnFile;
    if (IniFile == nullptr) {
        OwnFile = std::make_unique<TIniFile>(GetIniFileName());
        IniFile = OwnFile.get();
    }
    namespace K = SettingsKeys;
    FUseProxy = IniFile->ReadBool(K::SectionSettings, K::UseProxy, K::DefaultUseProxy);
    FProxy = IniFile->ReadString(K::SectionSettings, K::Proxy);
    FProxyUserName = IniFile->ReadString(K::SectionSettings, K::ProxyUser);
    FProxyPassword = IniFile->ReadString(K::SectionSettings, K::ProxyPassword);
}

void TProxySettings::SaveToIniFile(TIniFile *IniFile)
{
    std::unique_ptr<TIniFile> OwnFile;
    if (IniFile == nullptr) {
        OwnFile = std::make_unique<TIniFile>(GetIniFileName());
        IniFile = OwnFile.get();
    }
    namespace K = SettingsKeys;
    IniFile->WriteBool(K::SectionSettings, K::UseProxy, FUseProxy);
    IniFile->WriteString(K::SectionSettings, K::Proxy, FProxy);
    IniFile->WriteString(K::SectionSettings, K::ProxyUser, FProxyUserName);
    IniFile->WriteString(K::SectionSettings, K::ProxyPassword, FProxyPassword);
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
    SharedProxySettings() = std::make_unique<TProxySettings>();
}
