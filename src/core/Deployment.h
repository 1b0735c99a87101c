#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// Where the operator's services live and how the program presents the operator: values of the
// deployment, read once from "deployment.ini" beside the program or from the file named by the
// environment variable PELICAST_DEPLOYMENT. Without a gateway host the program talks to its own
// embedded sandbox operator.
struct TDeployment
{
    // [Operator]
    QString GatewayHost;      // "https://host[:port]" of the SMS web service
    QString GatewayNamespace; // its namespace URI, ending in "/"
    QString PacketHost;
    QString PacketNamespace;
    QString CustomerHost;
    QString CustomerNamespace;
    QString CustomerActionPrefix;
    QString AccountSite;
    QString VersionFileUrl;
    QString DownloadPageUrl;
    QString OperatorName;
    QString Site;
    QString SupportEmail;
    QString SalesEmail;
    QString Phone;
    QString RemoteSupportUrl;
    QString Dealer = QStringLiteral("!dealer");
    QString CustomerComments = QStringLiteral("!customercomments");
    bool PlainHttpDownload = false; // statistics downloads over plain http (the password travels in clear)
    // [Tls]
    QString CaFile; // an extra CA bundle to trust (a private test CA)
    // [Serial]
    QStringList ExtraSerialPorts; // ports the system does not list (virtual modems), besides its own
    // [Network]
    int ConnectTimeoutSeconds = 15;
    int StallTimeoutSeconds = 60;

    bool UsesSandbox() const { return GatewayHost.isEmpty(); }

    // The deployment file's name: $PELICAST_DEPLOYMENT, else "deployment.ini" beside the program.
    static QString DefaultFileName();
    // Reads FileName; an absent file gives the defaults. A file with unusable values gives nothing and
    // the reason in ErrorText.
    static std::optional<TDeployment> Load(const QString &FileName, QString *ErrorText = nullptr);
};
