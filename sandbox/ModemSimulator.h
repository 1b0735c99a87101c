#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

// What the simulated modem says to a submitted PDU.
enum class TModemSendReply
{
    Accept,      // "+CMGS: <ref>" and "OK"
    CmsError500, // "+CMS ERROR: 500" (unknown error)
    CmsError38,  // "+CMS ERROR: 38" (network out of order; operators also use it for a bad number)
    NoAnswer,    // nothing at all
};

// The alphabet of a decoded message.
enum class TSimulatedCoding
{
    Gsm7Bit,
    Data8Bit,
    UCS2,
};

// One SMS-SUBMIT PDU as the simulated modem understood it.
struct TDecodedSms
{
    QString Pdu;            // the hexadecimal text received before Ctrl-Z
    int DeclaredLength = 0; // the length given with AT+CMGS
    QString Number;         // "+" and the digits for an international number, else the digits
    int NumberType = 0;     // 0x91 international, 0x81 unknown
    int DataCodingScheme = 0;
    TSimulatedCoding Coding = TSimulatedCoding::Gsm7Bit;
    int MessageClass = -1;   // -1 without a class; 0 is a flash message
    int ValidityPeriod = -1; // the relative validity octet, -1 without one
    bool StatusReportRequested = false;
    bool Concatenated = false; // a concatenation header is present
    int Reference = -1;        // of the concatenated message
    int PartNumber = 1;
    int PartCount = 1;
    int Septets = 0; // 7-bit: septets of the text itself (an extension character counts 2)
    QString Text;    // the part's text
    TModemSendReply Reply = TModemSendReply::Accept; // what the modem answered
};

// A GSM modem in PDU mode on a pseudo-terminal: a serial port program opens DeviceName() and talks AT
// commands with it. It answers "OK" to setup commands, "> " to AT+CMGS=<n>, checks that the PDU ended by
// Ctrl-Z has exactly n octets after the service-centre part and is a well-formed SMS-SUBMIT, decodes it
// with its own decoder and answers as told. Runs on its own thread; every accessor is thread-safe.
class TModemSimulator
{
public:
    TModemSimulator();
    ~TModemSimulator();
    TModemSimulator(const TModemSimulator &) = delete;
    TModemSimulator &operator=(const TModemSimulator &) = delete;

    // Opens the pseudo-terminal pair and starts answering. False with ErrorText() when that fails.
    bool Start();
    void Stop();
    QString DeviceName() const { return FDeviceName; }
    QString ErrorText() const { return FErrorText; }

    // The answer to every PDU from now on (default Accept).
    void SetSendReply(TModemSendReply Reply);
    // Answers for the next PDUs, one each, before the general answer applies again.
    void QueueSendReplies(const QList<TModemSendReply> &Replies);
    // False: "ERROR" to AT+CMGF=0 (a device without PDU mode), after OkAnswersFirst answers "OK".
    void SetPduModeSupported(bool Supported, int OkAnswersFirst = 0);
    // False: a device that reads everything and says nothing, not even to "AT".
    void SetAnswersCommands(bool Answers);

    // The command lines received, without their CR, in order (PDUs are in Messages()).
    QStringList Commands() const;
    // Every well-formed PDU received, in order.
    QList<TDecodedSms> Messages() const;
    // What was wrong with PDUs that were refused, and warnings about accepted ones (a part that ends
    // inside an escape or surrogate pair).
    QStringList Problems() const;
    // Waits until at least Count PDUs have arrived (well-formed or not); false on time-out.
    bool WaitForPdus(int Count, int TimeoutMs) const;
    void ClearRecords();

    // Decodes the hexadecimal text of an SMS-SUBMIT PDU with its service-centre part. Nothing, with the
    // reason in Problem, when it is not well formed or its TPDU is not DeclaredLength octets long (a
    // DeclaredLength below 0 is not checked). Warnings go to Problem also for a decoded PDU.
    static std::optional<TDecodedSms> DecodeSubmitPdu(const QString &Hex, int DeclaredLength, QString &Problem);

private:
    void Run();
    void HandleInput(const QByteArray &Data);
    void HandleCommand(const QByteArray &Line);
    void HandlePdu(const QByteArray &Hex);
    void Reply(const QByteArray &Text);

    int FMaster = -1;
    int FSlave = -1;
    QString FDeviceName;
    QString FErrorText;
    std::thread FThread;
    std::atomic<bool> FStopping{false};

    // Used by the simulator's thread only.
    QByteArray FBuffer;
    int FPduLength = -1; // waiting for a PDU of this many octets; -1 in command mode
    bool FEcho = true;
    int FNextReference = 0;

    mutable std::mutex FLock;
    mutable std::condition_variable FArrived;
    TModemSendReply FSendReply = TModemSendReply::Accept;
    QList<TModemSendReply> FQueuedReplies;
    bool FPduModeSupported = true;
    int FPduModeOkAnswers = 0;
    bool FAnswersCommands = true;
    QStringList FCommands;
    QList<TDecodedSms> FMessages;
    QStringList FProblems;
    int FPdusReceived = 0;
};
