#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

// The root of the program's own error classes. An error carries only its message, a Russian text that
// is shown to the user as it stands.
class Exception : public std::exception
{
public:
    explicit Exception(QString Message)
        : FMessage(std::move(Message))
        , FUtf8(FMessage.toUtf8())
    {
    }

    const QString &Message() const noexcept { return FMessage; }
    const char *what() const noexcept override { return FUtf8.constData(); }

private:
    QString FMessage;
    QByteArray FUtf8;
};

// A text that cannot be read as the value it should hold (a date, a number).
class EConvertError : public Exception
{
public:
    using Exception::Exception;
};

// A file that cannot be created, written or read.
class EInOutError : public Exception
{
public:
    using Exception::Exception;
};

// A number that does not fit the type it is computed in.
class EOverflow : public Exception
{
public:
    using Exception::Exception;
};
