#include "core/Platform.h"

#include <QCoreApplication>
#include <QFileInfo>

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

// Where the spreadsheet support is asked for its version. There is none on this platform yet; the native
// workbook reader and writer will report theirs here.
QString QueryExcelVersion()
{
    return QString();
}

} // namespace

QString GetExcelVersion()
{
    static const QString Version = QueryExcelVersion();
    return Version;
}
