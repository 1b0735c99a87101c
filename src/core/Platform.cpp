#include "core/Platform.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <dlfcn.h>

using namespace Qt::Literals::StringLiterals;

QString Translate(const QString &Text)
{
    return QCoreApplication::translate("Pelicast", Text.toUtf8().constData());
}

QString Translate(const char *Utf8Text)
{
    return QCoreApplication::translate("Pelicast", Utf8Text);
}

QString GetFileVersion(const QString &FileName)
{
    const QString Program = QCoreApplication::instance() ? QCoreApplication::applicationFilePath() : QString();
    bool IsProgram = FileName.isEmpty();
    if (!IsProgram) {
        const QFileInfo Info(FileName);
        if (!Info.exists() || Program.isEmpty())
            return QString();
        IsProgram = Info.canonicalFilePath() == QFileInfo(Program).canonicalFilePath();
    }
    if (!IsProgram)
        return QString();
    return u"%1.%2.%3.%4"_s.arg(PELICAST_VERSION_MAJOR)
        .arg(PELICAST_VERSION_MINOR)
        .arg(PELICAST_VERSION_PATCH)
        .arg(PELICAST_VERSION_TWEAK);
}

namespace {

// Workbooks are read and written natively, by libraries the contact store links: libzip and pugixml for
// .xlsx, FreeXL for .xls, libxlsxwriter for the export. This library does not link them itself, so it asks
// the running program for them: a program built without the store (or without spreadsheet support) has
// none, and the import and export then say so.
QString QueryExcelVersion()
{
    using TVersionFunction = const char *(*)();
    const auto Version = [](const char *Symbol) -> QString {
        const auto Function = reinterpret_cast<TVersionFunction>(dlsym(RTLD_DEFAULT, Symbol));
        return Function ? QString::fromUtf8(Function()) : QString();
    };
    const QString Zip = Version("zip_libzip_version");
    const QString FreeXl = Version("freexl_version");
    const QString XlsxWriter = Version("lxw_version");
    if (Zip.isEmpty() || FreeXl.isEmpty() || XlsxWriter.isEmpty())
        return QString();
    return u"libzip "_s + Zip + u", FreeXL "_s + FreeXl + u", libxlsxwriter "_s + XlsxWriter;
}

} // namespace

QString GetExcelVersion()
{
    static const QString Version = QueryExcelVersion();
    return Version;
}
