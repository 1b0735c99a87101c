/*
 * Fills the about page's data from the deployment: a fixed title and release date, and contact
 * lines whose visibility and link depend on whether each value is set.
 */
#include "app/AboutInfo.h"

#include "core/Folders.h"
#include "core/Platform.h"
#include "core/SettingsKeys.h"

#include <QLocale>

using namespace Qt::Literals::StringLiterals;

namespace {

// A value counts as unset when blank or a lone underscore after trimming.
bool Unset(const QString &Value)
{
    const QString Trimmed = Value.trimmed();
    return Trimmed.isEmpty() || Trimmed == u"_"_s;
}

} // namespace

QDate TAboutInfo::ReleaseDate()
{
    // A text not in day.month.year form gives an invalid QDate.
    return QDate::fromString(SettingsKeys::DefaultNewVersion, u"dd.MM.yyyy"_s);
}

QString TAboutInfo::ProgramTitle()
{
    return u"Pelicast"_s + u" "_s + u"2013"_s;
}

TAboutInfo TAboutInfo::Of(const TDeployment &Deployment)
{
    TAboutInfo Info;
    Info.ProductLine = ProgramTitle();
    Info.ReleasedLine =
        Translate("Программа выпущена: %1").arg(QLocale().toString(ReleaseDate(), QLocale::ShortFormat));

    QString Site = Deployment.Site.trimmed();
    Info.Site = {Translate("Сайт:"), Deployment.Site, QString(), !Site.isEmpty()};
    // The link is built from the trimmed value, with the http scheme added when no :// is present;
    // Value keeps the text untrimmed.
    if (!Site.isEmpty())
        Info.Site.Link = Site.contains(u"://"_s) ? Site : u"http://"_s + Site;
    const auto Mail = [](const QString &Caption, const QString &Address, bool HideUnset) {
        // Support is hidden only when blank, Sales also when it is an underscore; the mailto link
        // uses the trimmed address.
        TLine Line{Caption, Address, QString(), !(HideUnset ? Unset(Address) : Address.trimmed().isEmpty())};
        if (Line.Visible)
            Line.Link = u"mailto:"_s + Address.trimmed();
        return Line;
    };
    Info.Support = Mail(Translate("Поддержка:"), Deployment.SupportEmail, false);
    Info.Sales = Mail(Translate("Продажи:"), Deployment.SalesEmail, true);
    Info.Phone = {Translate("Телефон:"), Deployment.Phone, QString(), !Unset(Deployment.Phone)};
    Info.RemoteSupportUrl = Deployment.RemoteSupportUrl;
    Info.DatabaseFolder = DataFolder();
    return Info;
}
