/*
 * Locates and reads the deployment settings file. TDeploymentPlaces gathers the candidate folders,
 * Candidates lists the file names in lookup order, and Find picks the first one that exists, with
 * the environment variable overriding everything. Load then reads each key through TIniFile, keeps
 * the defaults for absent keys, and checks the values together before returning them.
 */
#include "core/Deployment.h"

#include "core/IniFile.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QStandardPaths>

using namespace Qt::Literals::StringLiterals;

TDeploymentPlaces TDeploymentPlaces::Standard()
{
    TDeploymentPlaces Places;
    Places.ProgramFolder = QCoreApplication::applicationDirPath();
    const QString Config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    // Without a configuration location there is no user folder, and Candidates skips the empty
    // entry.
    if (!Config.isEmpty())
        Places.UserFolder = Config + u"/pelicast"_s;
    Places.SystemFolder = u"/etc/pelicast"_s;
    return Places;
}

QStringList TDeploymentPlaces::Candidates() const
{
    QStringList Names;
    const QString FromEnvironment = qEnvironmentVariable("PELICAST_DEPLOYMENT");
    if (!FromEnvironment.isEmpty())
        Names.append(FromEnvironment);
    for (const QString &Folder : {ProgramFolder, UserFolder, SystemFolder})
        if (!Folder.isEmpty())
            Names.append(Folder + u"/deployment.ini"_s);
    return Names;
}

QString TDeploymentPlaces::Find() const
{
    // The environment's choice stands even without its file, so that it can also force the sandbox.
    const QString FromEnvironment = qEnvironmentVariable("PELICAST_DEPLOYMENT");
    if (!FromEnvironment.isEmpty())
        return FromEnvironment;
    for (const QString &Name : Candidates())
        if (QFileInfo(Name).isFile())
            return Name;
    return {};
}

QString TDeployment::DefaultFileName()
{
    return TDeploymentPlaces::Standard().Find();
}

namespace {

bool IsServiceAddress(const QString &Url)
{
    return Url.startsWith(u"https://"_s) || Url.startsWith(u"http://"_s);
}

} // namespace

std::optional<TDeployment> TDeployment::Load(const QString &FileName, QString *ErrorText)
{
    TDeployment Result;
    // An empty name or a missing file is not an error. The result is the defaults of TDeployment,
    // which means the sandbox because GatewayHost stays empty.
    if (FileName.isEmpty() || !QFileInfo::exists(FileName))
        return Result;
    const TIniFile Ini(FileName);
    // Every string value is trimmed, so a value made only of blanks counts as absent. A
    // GatewayHost of spaces, for example, still selects the sandbox.
    const auto Text = [&Ini](const QString &Section, const QString &Key, const QString &Default) {
        return Ini.ReadString(Section, Key, Default).trimmed();
    };
    const QString Operator = u"Operator"_s;
    Result.GatewayHost = Text(Operator, u"GatewayHost"_s, {});
    Result.GatewayNamespace = Text(Operator, u"GatewayNamespace"_s, {});
    Result.PacketHost = Text(Operator, u"PacketHost"_s, {});
    Result.PacketNamespace = Text(Operator, u"PacketNamespace"_s, {});
    Result.CustomerHost = Text(Operator, u"CustomerHost"_s, {});
    Result.CustomerNamespace = Text(Operator, u"CustomerNamespace"_s, {});
    Result.CustomerActionPrefix = Text(Operator, u"CustomerActionPrefix"_s, {});
    Result.AccountSite = Text(Operator, u"AccountSite"_s, {});
    Result.VersionFileUrl = Text(Operator, u"VersionFileUrl"_s, {});
    Result.DownloadPageUrl = Text(Operator, u"DownloadPageUrl"_s, {});
    Result.OperatorName = Text(Operator, u"OperatorName"_s, {});
    Result.Site = Text(Operator, u"Site"_s, {});
    Result.SupportEmail = Text(Operator, u"SupportEmail"_s, {});
    Result.SalesEmail = Text(Operator, u"SalesEmail"_s, {});
    Result.Phone = Text(Operator, u"Phone"_s, {});
    Result.RemoteSupportUrl = Text(Operator, u"RemoteSupportUrl"_s, {});
    // These two keep their built-in defaults when the key is missing; the other strings default to
    // empty.
    Result.Dealer = Text(Operator, u"Dealer"_s, Result.Dealer);
    Result.CustomerComments = Text(Operator, u"CustomerComments"_s, Result.CustomerComments);
    Result.PlainHttpDownload = Ini.ReadBool(Operator, u"PlainHttpDownload"_s, false);
    Result.CaFile = Text(u"Tls"_s, u"CaFile"_s, {});
    // Ports are separated by ";". Blanks around each entry are trimmed and blank-only entries are
    // dropped, so "/dev/ttyS5; ;/dev/ttyV0" gives two ports.
    for (const QString &Port : Ini.ReadString(u"Serial"_s, u"ExtraPorts"_s).split(u';', Qt::SkipEmptyParts)) {
        if (!Port.trimmed().isEmpty())
            Result.ExtraSerialPorts.append(Port.trimmed());
    }
    // ReadInteger keeps the default for a missing or non-numeric value, so only an explicit zero
    // or negative number fails the check below.
    Result.ConnectTimeoutSeconds = Ini.ReadInteger(u"Network"_s, u"ConnectTimeout"_s, Result.ConnectTimeoutSeconds);
    Result.StallTimeoutSeconds = Ini.ReadInteger(u"Network"_s, u"StallTimeout"_s, Result.StallTimeoutSeconds);

    // Every validation failure returns nothing and, when ErrorText is given, stores a message
    // prefixed with the file name.
    const auto Fail = [&](const QString &Reason) -> std::optional<TDeployment> {
        if (ErrorText != nullptr)
            *ErrorText = FileName + u": "_s + Reason;
        return std::nullopt;
    };
    if (!Result.GatewayHost.isEmpty() && !IsServiceAddress(Result.GatewayHost))
        return Fail(u"Operator/GatewayHost must be an http:// or https:// address"_s);
    if (!Result.GatewayHost.isEmpty() && Result.GatewayNamespace.isEmpty())
        return Fail(u"Operator/GatewayNamespace is required with Operator/GatewayHost"_s);
    // QFileInfo resolves a relative CaFile name against the current working directory.
    if (!Result.CaFile.isEmpty() && !QFileInfo(Result.CaFile).isFile())
        return Fail(u"Tls/CaFile names no file: "_s + Result.CaFile);
    if (Result.ConnectTimeoutSeconds <= 0 || Result.StallTimeoutSeconds <= 0)
        return Fail(u"Network/ConnectTimeout and Network/StallTimeout must be positive numbers of seconds"_s);
    return Result;
}
