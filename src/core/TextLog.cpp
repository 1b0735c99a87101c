#include "core/TextLog.h"

#include "core/Exception.h"
#include "core/Platform.h"

#include <QStringEncoder>

using namespace Qt::Literals::StringLiterals;

namespace {

// What: the translated sentence with the file's name as %1 and the system's reason as %2.
[[noreturn]] void ThrowLogError(const QString &What, const QFile &File)
{
    throw EInOutError(What.arg(File.fileName(), File.errorString()));
}

} // namespace

bool OpenLogFile(const QString &FileName, TLogFile &LogFile)
{
    CloseLogFile(LogFile);
    LogFile.FFile.setFileName(FileName);
    if (!LogFile.FFile.open(QIODevice::WriteOnly | QIODevice::Truncate))
        ThrowLogError(Translate("Не удалось создать файл журнала \"%1\": %2"), LogFile.FFile);
    return true;
}

void CloseLogFile(TLogFile &LogFile)
{
    if (LogFile.FFile.isOpen())
        LogFile.FFile.close();
}

void WriteLogLine(TLogFile &LogFile, const QString &Text)
{
    WriteLogLine(LogFile, Text, QDateTime::currentDateTime());
}

void WriteLogLine(TLogFile &LogFile, const QString &Text, const QDateTime &Stamp)
{
    static const QString Indent(21, u' ');
    QStringList Pieces = Text.split(u"\r\n"_s);
    if (Pieces.size() > 1 && Pieces.back().isEmpty())
        Pieces.removeLast();

    QString Lines = Stamp.toString(u"dd.MM.yyyy hh:mm:ss"_s) + u"  "_s + Pieces.front() + u"\r\n"_s;
    for (qsizetype I = 1; I < Pieces.size(); ++I)
        Lines += Indent + Pieces[I] + u"\r\n"_s;

    if (!LogFile.FFile.isOpen())
        ThrowLogError(Translate("Не удалось записать в файл журнала \"%1\": %2"), LogFile.FFile);
    QStringEncoder Encoder(QStringConverter::System);
    const QByteArray Bytes = Encoder.encode(Lines);
    if (LogFile.FFile.write(Bytes) != Bytes.size() || !LogFile.FFile.flush())
        ThrowLogError(Translate("Не удалось записать в файл журнала \"%1\": %2"), LogFile.FFile);
}
