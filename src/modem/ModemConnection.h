#pragma once

#include "core/TextLog.h"
#include "modem/GsmModem.h"
#include "modem/GsmModemProperties.h"

#include <QSerialPort>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>

// The waits of a modem connection. The defaults are the values real modems need; tests shorten them.
struct TModemConnectionTiming
{
    TGSMModemTiming Driver;
    int CommandTimeoutMs = 2000; // answer to a probe, initialisation or finalisation command
    int OpenSettleMs = 100;      // pause between opening the port and the first command
    // The pause before reconnecting a modem that stopped answering a send (the owner's reconnect).
    unsigned ReconnectDelayMs = 30000;
};

// The serial line settings a set of modem properties asks for. Data bits 8, stop bits 1.
struct TSerialSettings
{
    int BaudRate = 57600;
    QSerialPort::Parity Parity = QSerialPort::NoParity;
    QSerialPort::FlowControl FlowControl = QSerialPort::NoFlowControl;
};

// BaudRate must be one of the rates modems know (75 ... 921600), else 57600; Parity 1 even, 2 odd, else
// none; FlowControl 1 XON/XOFF, 2 hardware (RTS/CTS, the only hardware control the port offers), else none.
TSerialSettings SerialSettingsFrom(const TGSMModemProperties &Properties);

// A GSM modem on a serial port: owns the port and the AT driver, opens and probes the port, initialises
// the modem, keeps the modem trace log and finds a port that answers when none is configured.
//
// Every call runs on one thread (the port lives on the thread that opened it), except StopSending, which
// may come from any thread. Every connection error is an ESMSFinalFatalException with a Russian text.
class TModemConnection
{
public:
    static constexpr int BufferSize = 8192;

    // ExtraPorts: candidates the system does not list (pseudo-terminals of virtual modems).
    explicit TModemConnection(QStringList ExtraPorts = {}, const TModemConnectionTiming &Timing = {});
    ~TModemConnection();
    TModemConnection(const TModemConnection &) = delete;
    TModemConnection &operator=(const TModemConnection &) = delete;

    // Takes the port settings and the trace log name; an empty ComPort is replaced by the first candidate
    // port that answers (GetAutodetectedComPort). Then connects. A connection already open is closed first.
    void Connect(const TGSMModemProperties &Properties);
    // Connects again with the settings of the last Connect(Properties): creates the trace log anew, writes
    // the program's name and version, opens and probes the port and initialises the modem. On failure the
    // trace log is closed again; a port that opened stays open until Disconnect or destruction.
    void Connect();
    // Finalises the modem and closes the port when it is open, and closes the trace log. The port and the
    // log are closed also when finalising fails; that error is rethrown afterwards.
    void Disconnect();

    // Sends one message through the modem (see TGSMModem::SendSms for the errors). An error that is not an
    // ESMSException is traced as "Error '<message>' while sending SMS" before it travels on.
    void SendSms(const QString &Text, const QString &Phone, bool IsFlash, int LifeTimeHours, int &SentCount);
    // Abandons the send in progress at its next check (SendSms then returns normally); without a send in
    // progress it does nothing. Safe from any thread.
    void StopSending();

    // The selected port's name ("/dev/ttyUSB0"); the detected one after an automatic choice.
    QString ComPort() const { return FPortName; }
    bool IsPortOpen() const { return FPort && FPort->isOpen(); }
    const TSerialSettings &Settings() const { return FSettings; }
    const TModemConnectionTiming &Timing() const { return FTiming; }
    // The line settings of the open port, as the port reports them (for diagnostics).
    const QSerialPort *Port() const { return FPort.get(); }

    // Where GetAutodetectedComPort finds its candidates; GetComPorts with the extra ports unless set.
    using TComPortLister = std::function<void(QStringList &List)>;
    void SetComPortLister(TComPortLister Lister) { FListComPorts = std::move(Lister); }

    // The first candidate port (see SetComPortLister) that opens and answers; the selected port
    // stays as it was. Throws ESMSFinalFatalException "Не найдено ни одного подходящего COM-порта" with one
    // line "<port>: <error>" per candidate tried.
    QString GetAutodetectedComPort();
    // The same over the given candidates, in their order.
    QString GetAutodetectedComPort(const QStringList &Candidates);

    // The single steps of Connect and Disconnect.
    void OpenTraceLog();
    void CloseTraceLog();
    bool TraceLogOpen() const { return FTraceLog.IsOpen(); }
    // One entry in the modem trace log; dropped while the log is closed.
    void WriteTrace(const QString &Text);
    void OpenPort();
    void InitModem();
    void FinalizeModem();
    void ClosePort();

private:
    QString PortText(const char *Format) const;
    void CheckPortOpen() const;
    void SendCommand(const QString &Command);
    void WaitForData(int Milliseconds);
    void DropPort();

    QStringList FExtraPorts;
    TComPortLister FListComPorts;
    TModemConnectionTiming FTiming;
    TSerialSettings FSettings;
    QString FPortName;
    QString FLogFileName;
    TLogFile FTraceLog;
    std::unique_ptr<QSerialPort> FPort;
    TGSMModem FGSMModem;
    std::atomic<bool> FSendingStarted{false};
};
