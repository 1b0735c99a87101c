#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

#include <string>

// The SOAP 1.2 side of the sandbox: the operator's packet and customer services are SOAP 1.2 document/literal
// services, answered the way their web-service runtime answers.

inline constexpr const char *Soap12ContentType = "application/soap+xml; charset=utf-8";

// A SOAP 1.2 call as read from a request.
struct TSoap12Call
{
    QString Operation; // local name of the body's element, when there is one
    QHash<QString, QString> Values;
    QString Problem; // why the call cannot be served; empty when it can

    bool IsValid() const { return Problem.isEmpty(); }
    QString Value(const QString &Name) const { return Values.value(Name); }
};

// Reads a request: Content-Type application/soap+xml whose action parameter is ActionPrefix + the operation,
// a SOAP 1.2 envelope whose body holds one element in Namespace named after one of Operations, its children
// in Namespace being the parameters.
TSoap12Call ReadSoap12Call(const std::string &ContentType, const std::string &Body, const QString &Namespace,
                           const QString &ActionPrefix, const QStringList &Operations);

// <OperationResponse xmlns="Namespace"><OperationResult>ResultXml</OperationResult></OperationResponse> in an
// envelope. ResultXml goes in as it is.
QByteArray Soap12Answer(const QString &Namespace, const QString &Operation, const QString &ResultXml);

// A fault envelope; Code is "soap:Sender" (the request is at fault) or "soap:Receiver".
QByteArray Soap12Fault(const QString &Code, const QString &Text);

QString Soap12Escape(const QString &Text);
