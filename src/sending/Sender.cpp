/*
 * Routes sending to one of three clients according to FSenderType: the web gateway, an optional
 * packet gateway on the same route, or a modem. Initialize chooses the route, Finalize drops it,
 * and while the type is stUnknown most calls do nothing or return empty values. The short
 * overloads of SendRoubleMessage and SendRoubleMessagesPacket pass no flash and a lifetime of 0,
 * which becomes DefaultLifeTimeHours. The packet client's progress events are forwarded through
 * three member callbacks that TProgressScope sets only for the length of one packet call.
 */
#include "sending/Sender.h"

#include "core/Platform.h"
#include "core/Validation.h"
#include "gateways/PacketSmsGateway.h"
#include "gateways/ZeqSmsGateway.h"
#include "modem/ModemConnection.h"
#include "sending/SmsErrors.h"

#include <chrono>
#include <thread>

using namespace Qt::Literals::StringLiterals;

// Uses the default modem timing.
TSender::TSender(const TDeployment &Deployment)
    : TSender(Deployment, TModemConnectionTiming{})
{
}

// The web gateway and the modem objects exist whatever the route; only the packet client may be
// null, so every use of FPacketSMSGateway checks it.
TSender::TSender(const TDeployment &Deployment, const TModemConnectionTiming &ModemTiming)
    : FSMSGateway(std::make_unique<TZEQSMSGateway>(Deployment.GatewayHost, Deployment.GatewayNamespace,
                                                   HttpOptionsOf(Deployment)))
    , FModem(std::make_unique<TModemConnection>(Deployment.ExtraSerialPorts, ModemTiming))
{
    // A deployment without a packet service has no packet route at all.
    if (!Deployment.PacketHost.isEmpty()) {
        FPacketSMSGateway = std::make_unique<TPacketSMSGateway>(
            Deployment.PacketHost, Deployment.PacketNamespace, HttpOptionsOf(Deployment), Deployment.PlainHttpDownload);
        // The client's events reach whatever the caller of the running packet operation handed in.
        FPacketSMSGateway->OnStartProgress = [this](int Max) {
            if (FOnStartProgress)
                FOnStartProgress(Max);
        };
        FPacketSMSGateway->OnProgress = [this](int Pos) {
            if (FOnProgress)
                FOnProgress(Pos);
        };
        FPacketSMSGateway->OnStopProgress = [this] {
            if (FOnStopProgress)
                FOnStopProgress();
        };
    }
}

TSender::~TSender() = default;

void TSender::Initialize(const TSMSGatewayProperties &Properties)
{
    // The same account and proxy settings go to both gateway clients; a missing packet client is
    // skipped.
    for (TGatewayAccount *Gateway :
         {static_cast<TGatewayAccount *>(FSMSGateway.get()), static_cast<TGatewayAccount *>(FPacketSMSGateway.get())}) {
        if (Gateway == nullptr)
            continue;
        Gateway->SetUserName(Properties.UserName);
        Gateway->SetPassword(Properties.Password);
        Gateway->SetAddress(Properties.Address);
        Gateway->SetProxy(Properties.Proxy);
        Gateway->SetProxyUserName(Properties.ProxyUserName);
        Gateway->SetProxyPassword(Properties.ProxyPassword);
    }
    // No connection is made here; the gateways are used only when a call reaches them.
    FSenderType = TSenderType::stSMSGateway;
}

void TSender::Initialize(const TGSMModemProperties &Properties)
{
    // The route is the modem's even when connecting fails; the caller then frees the sender.
    FSenderType = TSenderType::stGSMModem;
    FModem->Connect(Properties);
}

void TSender::Finalize()
{
    // The type is cleared before disconnecting, so the sender is left without a route even when
    // Disconnect throws.
    const TSenderType Type = FSenderType;
    FSenderType = TSenderType::stUnknown;
    if (Type == TSenderType::stGSMModem)
        FModem->Disconnect();
}

void TSender::Reinitialize(unsigned Milliseconds)
{
    // Finalize clears the type, so it is saved and set again after the pause. On the gateway route
    // only the pause happens; the modem is connected again by the Connect overload that takes no
    // properties.
    const TSenderType SavedType = FSenderType;
    Finalize();
    std::this_thread::sleep_for(std::chrono::milliseconds(Milliseconds));
    FSenderType = SavedType;
    if (FSenderType == TSenderType::stGSMModem)
        FModem->Connect();
}

QString TSender::GSMModemComPort() const
{
    // Empty on any route other than the modem.
    return FSenderType == TSenderType::stGSMModem ? FModem->ComPort() : QString();
}

QString TSender::GetAutodetectedComPort()
{
    return FModem->GetAutodetectedComPort();
}

bool TSender::SendMessagesPacketEnabled()
{
    // True only on the gateway route with a packet client whose Enabled returns true.
    return FSenderType == TSenderType::stSMSGateway && FPacketSMSGateway && FPacketSMSGateway->Enabled();
}

bool TSender::SenderAddressesSupported(TSenderType SenderType) const
{
    // Checks the route passed in rather than the current one, and the gateway's type name,
    // compared case-sensitively.
    return SenderType == TSenderType::stSMSGateway && FSMSGateway->GatewayType() == u"ZEQ"_s;
}

bool TSender::PacketSendingSupported(TSenderType SenderType) const
{
    return SenderType == TSenderType::stSMSGateway && FPacketSMSGateway != nullptr;
}

void TSender::GetAddresses(QStringList &Addresses)
{
    if (SenderAddressesSupported(FSenderType))
        FSMSGateway->GetAddresses(Addresses);
}

void TSender::AddAddressWithModeration(const QString &Address)
{
    if (SenderAddressesSupported(FSenderType))
        FSMSGateway->AddAddressWithModeration(Address);
}

Currency TSender::GetRoubleBalance()
{
    if (FSenderType == TSenderType::stSMSGateway)
        return FSMSGateway->GetRoubleBalance();
    // The modem and stUnknown have no balance to report.
    return Currency::NotAvailable();
}

Currency TSender::GetTariff()
{
    if (FSenderType == TSenderType::stSMSGateway && FSMSGateway->GatewayType() == u"ZEQ"_s)
        return FSMSGateway->GetTariff();
    return Currency::NotAvailable();
}

namespace {

// Blanks and control characters at both ends do not make a message.
bool IsBlankText(const QString &Text)
{
    // Every character up to U+0020 (space, tab, CR, LF and the other C0 controls) counts as blank,
    // and an empty text is blank. Example: "\t \r\n" is blank, " a" is not; a no-break space
    // counts as text.
    for (const QChar Ch : Text) {
        if (Ch.unicode() > u' ')
            return false;
    }
    return true;
}

} // namespace

void TSender::CheckValidMessage(const QString &Text, const QString &Phone) const
{
    // Without a route nothing is checked.
    if (FSenderType == TSenderType::stUnknown)
        return;
    // The text is checked before the phone, so a message with both faults reports the empty text.
    if (IsBlankText(Text))
        throw ESMSException(Translate("Пустое сообщение\r\nТекст сообщения должен быть задан."));
    if (!IsValidRecipientPhone(Phone))
        throw ESMSException(Translate("Некорректный номер телефона получателя\r\nНомер телефона должен быть задан в "
                                      "виде \"+79001234567\"."));
}

void TSender::SendRoubleMessage(const QString &Text, const QString &Phone, bool IsFlash, int LifeTime, int &SentCount,
                                QString &MessageIDs)
{
    // Cleared first, so that any early return leaves no IDs from an earlier call; SentCount is
    // left as it was.
    MessageIDs.clear();
    if (FSenderType == TSenderType::stUnknown)
        return;
    CheckValidMessage(Text, Phone);
    // Example: 0 and -5 both become DefaultLifeTimeHours.
    if (LifeTime <= 0)
        LifeTime = DefaultLifeTimeHours;
    if (FSenderType == TSenderType::stSMSGateway) {
        // The gateway's method takes SentCount before LifeTime, unlike this one.
        FSMSGateway->SendRoubleMessage(Text, Phone, IsFlash, SentCount, LifeTime, MessageIDs);
        return;
    }
    // Only ESMSNotResponding is caught here; every other error of the modem passes to the caller
    // unchanged.
    try {
        FModem->SendSms(Text, Phone, IsFlash, LifeTime, SentCount);
    } catch (const ESMSNotResponding &Error) {
        // A modem that stopped answering is closed and opened again before the run goes on; the
        // message itself counts as failed.
        try {
            // A failed reconnect is swallowed, so the caller always gets the modem's original
            // message as an ESMSException.
            Reinitialize(FModem->Timing().ReconnectDelayMs);
        } catch (const std::exception &) {
        }
        throw ESMSException(Error.Message());
    }
}

// Each of these overloads fills in the defaults and calls the full SendRoubleMessage.
void TSender::SendRoubleMessage(const QString &Text, const QString &Phone, int LifeTime, int &SentCount,
                                QString &MessageIDs)
{
    SendRoubleMessage(Text, Phone, false, LifeTime, SentCount, MessageIDs);
}

void TSender::SendRoubleMessage(const QString &Text, const QString &Phone, bool IsFlash, int &SentCount,
                                QString &MessageIDs)
{
    SendRoubleMessage(Text, Phone, IsFlash, 0, SentCount, MessageIDs);
}

void TSender::SendRoubleMessage(const QString &Text, const QString &Phone, int &SentCount, QString &MessageIDs)
{
    SendRoubleMessage(Text, Phone, false, 0, SentCount, MessageIDs);
}

void TSender::SendRoubleMessage(const QString &Text, const QString &Phone, int &SentCount)
{
    // The message IDs are collected and dropped.
    QString MessageIDs;
    SendRoubleMessage(Text, Phone, false, 0, SentCount, MessageIDs);
}

bool TSender::GetMessageStatus(const QString &MessageID)
{
    // Statuses can be asked of the web gateway only; any other route gives false.
    if (FSenderType == TSenderType::stSMSGateway)
        return FSMSGateway->GetMessageStatus(MessageID);
    return false;
}

void TSender::StopMessagesProcessing()
{
    // A single web-gateway message in flight cannot be stopped; a packet transfer and a modem exchange
    // poll the flags set here.
    const TSenderType Type = FSenderType;
    // On the gateway route without a packet client there is nothing to stop.
    if (Type == TSenderType::stSMSGateway && FPacketSMSGateway)
        FPacketSMSGateway->StopMessagesProcessing();
    else if (Type == TSenderType::stGSMModem)
        FModem->StopSending();
}

// Hands the progress events of one packet operation to the packet client's forwarders and takes them
// back on every way out.
class TSender::TProgressScope
{
public:
    // Sets the three forwarding targets on construction; the destructor clears them, on a normal
    // return or an exception alike.
    TProgressScope(TSender &Sender, const TStartProgressEvent &OnStartProgress, const TProgressEvent &OnProgress,
                   const TStopProgressEvent &OnStopProgress)
        : FSender(Sender)
    {
        FSender.FOnStartProgress = OnStartProgress;
        FSender.FOnProgress = OnProgress;
        FSender.FOnStopProgress = OnStopProgress;
    }
    ~TProgressScope()
    {
        FSender.FOnStartProgress = nullptr;
        FSender.FOnProgress = nullptr;
        FSender.FOnStopProgress = nullptr;
    }
    TProgressScope(const TProgressScope &) = delete;
    TProgressScope &operator=(const TProgressScope &) = delete;

private:
    TSender &FSender;
};

void TSender::SendRoubleMessagesPacket(const QString &FileName, bool IsFlash, int LifeTime, int SegmentsCount,
                                       QString &PacketID, const TStartProgressEvent &OnStartProgress,
                                       const TProgressEvent &OnProgress, const TStopProgressEvent &OnStopProgress)
{
    // Cleared first; without a packet route the call returns quietly with no ID.
    PacketID.clear();
    if (FSenderType != TSenderType::stSMSGateway || !FPacketSMSGateway)
        return;
    if (LifeTime <= 0)
        LifeTime = DefaultLifeTimeHours;
    // The scope must outlive the packet call, so that events fired during it reach the caller's
    // callbacks.
    TProgressScope Progress(*this, OnStartProgress, OnProgress, OnStopProgress);
    FPacketSMSGateway->SendRoubleMessagesPacket(FileName, IsFlash, LifeTime, SegmentsCount, PacketID);
}

// These overloads fill in the defaults and call the full SendRoubleMessagesPacket.
void TSender::SendRoubleMessagesPacket(const QString &FileName, int LifeTime, int SegmentsCount, QString &PacketID,
                                       const TStartProgressEvent &OnStartProgress, const TProgressEvent &OnProgress,
                                       const TStopProgressEvent &OnStopProgress)
{
    SendRoubleMessagesPacket(FileName, false, LifeTime, SegmentsCount, PacketID, OnStartProgress, OnProgress,
                             OnStopProgress);
}

void TSender::SendRoubleMessagesPacket(const QString &FileName, bool IsFlash, int SegmentsCount, QString &PacketID,
                                       const TStartProgressEvent &OnStartProgress, const TProgressEvent &OnProgress,
                                       const TStopProgressEvent &OnStopProgress)
{
    SendRoubleMessagesPacket(FileName, IsFlash, 0, SegmentsCount, PacketID, OnStartProgress, OnProgress,
                             OnStopProgress);
}

void TSender::SendRoubleMessagesPacket(const QString &FileName, int SegmentsCount, QString &PacketID,
                                       const TStartProgressEvent &OnStartProgress, const TProgressEvent &OnProgress,
                                       const TStopProgressEvent &OnStopProgress)
{
    SendRoubleMessagesPacket(FileName, false, 0, SegmentsCount, PacketID, OnStartProgress, OnProgress, OnStopProgress);
}

void TSender::SendRoubleMessagesPacket(const QString &FileName, int SegmentsCount,
                                       const TStartProgressEvent &OnStartProgress, const TProgressEvent &OnProgress,
                                       const TStopProgressEvent &OnStopProgress)
{
    QString PacketID;
    SendRoubleMessagesPacket(FileName, false, 0, SegmentsCount, PacketID, OnStartProgress, OnProgress, OnStopProgress);
}

void TSender::SendRoubleMessagesPacket(const QString &FileName, int SegmentsCount)
{
    // No progress callbacks, and the packet ID is dropped.
    QString PacketID;
    SendRoubleMessagesPacket(FileName, false, 0, SegmentsCount, PacketID, {}, {}, {});
}

void TSender::GetMessagesPacketStatistics(const QString &FileName, const QString &PacketID,
                                          const TStartProgressEvent &OnStartProgress, const TProgressEvent &OnProgress,
                                          const TStopProgressEvent &OnStopProgress)
{
    // The same rule as for sending: only the gateway route with a packet client.
    if (FSenderType != TSenderType::stSMSGateway || !FPacketSMSGateway)
        return;
    TProgressScope Progress(*this, OnStartProgress, OnProgress, OnStopProgress);
    FPacketSMSGateway->GetMessagesPacketStatistics(FileName, PacketID);
}

QString TSender::GetErrorMsg(const QString &ErrorText) const
{
    // The web gateway turns the text into its own message; any other route returns it as given.
    if (FSenderType == TSenderType::stSMSGateway)
        return FSMSGateway->GetErrorMsg(ErrorText);
    return ErrorText;
}
