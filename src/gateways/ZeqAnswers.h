#pragma once

#include "core/Currency.h"

#include <QString>
#include <QStringList>

// The answers of the operator's SMS web service (SOAP 1.1), read by plain text search the way the service
// writes them. Every reader raises the sending error of a result code other than "OK" first
// (RaiseGatewayResult); a value that cannot be read raises ESMSFatalException or EConvertError.

// The result code of any answer: returns for "OK", raises the code's error otherwise.
void CheckZeqResult(const QString &Response);
// The amount in <Element> (the balance, the tariff).
Currency ReadZeqDecimal(const QString &Response, const QString &Element);
// The sender addresses of GetSenderAddresses, in the answer's order.
QStringList ReadZeqAddresses(const QString &Response);
// The answer of SendRoubleMessage: the message identifiers and the number of parts sent.
void ReadZeqSentMessage(const QString &Response, QString &MessageIds, int &SentCount);
// The answer of GetMessageStatus: true when the message is delivered.
bool ReadZeqDelivered(const QString &Response);
