#pragma once

#include "core/Deployment.h"

#include <QDate>
#include <QString>

// What the about page shows: the product line, the release date, the operator's contact lines with the
// addresses their links open, the remote-support download, and the folder of the database.
struct TAboutInfo
{
    struct TLine
    {
        QString Caption; // "Сайт:", "Поддержка:", "Продажи:", "Телефон:"
        QString Value;   // as the deployment gives it
        QString Link;    // the address a click opens; empty for none
        bool Visible = true;
    };

    QString ProductLine;  // "Pelicast 2013"
    QString ReleasedLine; // "Программа выпущена: " and the release date in the regional short format
    TLine Site;
    TLine Support;
    TLine Sales; // hidden when empty or "_"
    TLine Phone; // hidden when empty or "_"
    QString RemoteSupportUrl;
    QString DatabaseFolder; // the folder of the database file

    static TAboutInfo Of(const TDeployment &Deployment);
    // The release date of this build.
    static QDate ReleaseDate();
    // "Pelicast 2013": the title of the window and of the program.
    static QString ProgramTitle();
};
