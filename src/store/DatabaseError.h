#pragma once

#include "core/Exception.h"

// An error of the database engine or of the adapter over it. The message is the engine's own text (with
// some context in front), so callers can recognise the kind of failure by it, as the engine's users did.
class EDatabaseError : public Exception
{
public:
    explicit EDatabaseError(QString Message, int Code = 0, QString Statement = QString())
        : Exception(std::move(Message))
        , FCode(Code)
        , FStatement(std::move(Statement))
    {
    }

    // The statement that failed, for the log; never part of the message a person sees.
    const QString &Statement() const noexcept { return FStatement; }

    // The engine's extended result code, 0 when the adapter raised the error itself.
    int Code() const noexcept { return FCode; }
    // A row that would break a unique index ("UNIQUE constraint failed: ...").
    bool IsUniqueViolation() const { return Message().contains(u"uniq", Qt::CaseInsensitive); }
    // A date or time value that is not a calendar date "yyyy-MM-dd" or a time of day "hh:mm:ss".
    bool IsDateFormatError() const { return Message().contains(u"date format", Qt::CaseInsensitive); }
    // The file is encrypted with another password, or is not a database at all.
    bool IsNotADatabase() const;
    // Another connection (another copy of the program) holds the file: its lock did not go within the
    // waiting time, or the file cannot be replaced under it.
    bool IsBusy() const;

private:
    int FCode;
    QString FStatement;
};

// The message of an error that IsBusy(): "База данных открыта другой копией программы; закройте ее и
// повторите попытку".
QString DatabaseInUseMessage();
