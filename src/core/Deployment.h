#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// Where the operator's services live and how the program presents the operator: values of the
// deployment, read once at start from the first "deployment.ini" found (see TDeploymentPlaces). Without a
// gateway host, and without any file, the program talks to its own embedded sandbox operator.
// The places where the operator's settings file is looked for, in this order:
// 1. the file named by the environment variable PELICAST_DEPLOYMENT (when set it is the choice, also when
//    no such file exists: that gives the embedded sandbox);
// 2. "deployment.ini" beside the program (a copy unpacked into a folder of its own);
// 3. "deployment.ini" in the user's folder of settings, ~/.config/pelicast ($XDG_CONFIG_HOME/pelicast);
// 4. "deployment.ini" in the system's folder, /etc/pelicast (an installed program in /usr/bin).
// None found: no file, which means the embedded sandbox.
struct TDeploymentPlaces
{
    QString ProgramFolder;
    QString UserFolder;
    QString SystemFolder;

    // The folders of this program: beside the running program, the user's and the system's ones.
    static TDeploymentPlaces Standard();
    // The file names in the order they are tried (the environment's first when it is set).
    QStringList Candidates() const;
    // The first candidate that exists, or the environment's choice; empty when there is none.
    QString Find() const;
};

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

    // The deployment file of this run: TDeploymentPlaces::Standard().Find().
    static QString DefaultFileName();
    // Reads FileName; an absent file gives the defaults. A file with unusable values gives nothing and
    // the reason in ErrorText.
    static std::optional<TDeployment> Load(const QString &FileName, QString *ErrorText = nullptr);
};
