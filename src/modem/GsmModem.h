#pragma once

#include "core/SmsParts.h"

#include <QByteArray>
#include <QMutex>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>

// The waits of the AT exchange. The defaults are the values real modems need; tests shorten them.
struct TGSMModemTiming
{
    int PartDelayMs = 50;      // pause before each part of a message
    int CmgsTimeoutMs = 20000; // answer to "AT+CMGS=<length>" (the PDU prompt)
    int PduTimeoutMs = 30000;  // answer to the PDU itself: the network's verdict takes time
};

// Sends SMS through a GSM modem or phone that speaks AT commands in PDU mode. It knows nothing about
// serial ports: commands leave through OnSendCommand, and the owner hands every received chunk to
// ModemReadStr. OnWaitForData is where the owner delivers received data while the driver waits; without
// it the driver just sleeps (and the owner must feed ModemReadStr from another thread).
//
// All calls run on the owner's thread, except SetStopSending and ModemReadStr, which may come from any.
class TGSMModem
{
public:
    using TSendCommandEvent = std::function<void(const QString &Command)>;
    using TWriteToLogEvent = std::function<void(const QString &LogString, bool AddCRLF)>;
    using TWaitForDataEvent = std::function<void(int Milliseconds)>;

    static constexpr int WaitStepMs = 20;
    static constexpr int MaxParts = 255;

    explicit TGSMModem(const TGSMModemTiming &Timing = {});
    TGSMModem(const TGSMModem &) = delete;
    TGSMModem &operator=(const TGSMModem &) = delete;

    TSendCommandEvent OnSendCommand;
    TWriteToLogEvent OnWriteToLog;
    TWaitForDataEvent OnWaitForData;

    // True when every character is below 128 and none is the backquote; with
    // SendSpecial7BitCharactsInUnicode also none of [ \ ] ^ { | } ~ (they cost two septets).
    static bool Is7BitString(const QString &S, bool SendSpecial7BitCharactsInUnicode);
    // The septets of S in the GSM 03.38 default alphabet, one character per septet value; an extension
    // character becomes the escape septet 27 and its code.
    static QString ToGsmAlphabet(const QString &S);
    // The validity-period octet (relative format) for a lifetime in hours.
    static int ValidityPeriodFromHours(int Hours);
    // The error line of a modem answer for the user; see the implementation for the rules.
    static QString GetErrorText(const QString &Response);
    // Septets packed 8 into 7 octets, low bits first. With FillBit the packing starts one bit later, as it
    // must after a 6-octet user data header.
    static QByteArray Pack7Bit(const QString &Septets, bool FillBit = false);
    // One SMS-SUBMIT PDU as upper-case hexadecimal text, service-centre part "00" included. Piece holds
    // septet values (7-bit), UTF-16 units (UCS2) or octets (8-bit).
    static QString BuildPdu(const QString &Piece, const QString &Phone, TSmsCoding Coding, int Reference,
                            int PartNumber, int PartCount, bool Multipart, bool FlashSms, int ValidityPeriod);
    // The pieces a text is cut into, as TSmsParts decides for the modem: Text holds septets (7-bit) or UTF-16
    // units (UCS2). A piece never ends between the two halves of an escape pair or of a surrogate pair.
    // Throws EOverflow beyond 255 parts.
    static QStringList SplitIntoParts(const QString &Text, TSmsCoding Coding);

    // One command and its answer, upper-cased. Writes ESC when the modem stayed silent. Returns with an
    // empty Response when a stop is requested.
    void WriteCommandAndGetResponse(const QString &Command, QString &Response, int Timeout, bool AddCR);
    // Sends one message, in as many parts as it needs. SentCount counts the parts the modem accepted,
    // also when an exception ends the send. Throws ESMSNotResponding, ESMSError500 or ESMSException.
    void SendSms(const QString &AText, const QString &APhone, bool AFlashSms, int LifeTimeInHours, int &SentCount);
    // Appends received text to the answer being collected.
    void ModemReadStr(const QString &S);

    // The running exchange and SendSms return at their next check, without an error.
    bool StopSending() const { return FStopSending.load(); }
    void SetStopSending(bool Value) { FStopSending.store(Value); }

    const TGSMModemTiming &Timing() const { return FTiming; }

private:
    void CheckEvents() const;
    void Log(const QString &Text) const;
    void Wait(int Milliseconds) const;
    QString CollectedResponse() const;
    bool ResponseComplete() const;

    mutable QMutex FRespLock;
    QString _resp; // everything received since the current command was written; guarded by FRespLock
    std::atomic<bool> FStopSending{false};
    TGSMModemTiming FTiming;
};
