#include "sandbox/OperatorSandbox.h"

#include "core/MessageText.h"
#include "core/Validation.h"
#include "sandbox/AccountSite.h"
#include "sandbox/CustomerService.h"
#include "sandbox/DualProtocolServer.h"
#include "sandbox/PacketService.h"
#include "sandbox/SandboxHost.h"
#include "sandbox/Soap12.h"
#include "sandbox/XmlNodes.h"

#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QSaveFile>
#include <QSet>
#include <QStringDecoder>
#include <QUuid>

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <httplib.h>
#include <mutex>
#include <netinet/in.h>
#include <openssl/ssl.h>
#include <pugixml.hpp>
#include <signal.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// The SOAP 1.1 gateway's path; Handle serves the six Operations here and also answers the 404 for
// any path it routes nowhere else.
const char *const ServicePath = "/SMSWebService.asmx";
// These two paths both go to HandleSoap12, which tells them apart by comparing with
// PacketServicePath.
const char *const PacketServicePath = "/FileTransfer.asmx";
const char *const DownloadPath = "/DownloadFile.ashx";
const char *const CustomerServicePath = "/CustomersAPI/WebService.asmx";
// A download carries no SOAP body, so HandleDownload records it and matches faults under this name
// instead.
const QString DownloadOperation = u"DownloadFile"_s;
const char *const SoapEnvelopeNamespace = "http://schemas.xmlsoap.org/soap/envelope/";
const char *const XmlContentType = "text/xml; charset=utf-8";
// Every account may send from this address without approving it; GetSenderAddresses lists it
// first, and asking to add it, in any letter case, is a duplicate.
const QString FreeSenderAddress = u"TESTSMS"_s;
constexpr qsizetype MaxRecordedRequests = 100000; // the oldest go first, so that long benchmarks stay small
constexpr int ServerThreads = 32;                 // a kept-alive connection holds one thread while it lives
// An idle kept-alive connection is closed after this long; stopping the server waits for it at most as long.
constexpr time_t KeepAliveSeconds = 2;

// The only SOAP 1.1 operations ReadCall accepts, and the list the gateway's GET page shows, in
// this order.
const QStringList Operations = {
    u"GetSenderAddresses"_s, u"AddSenderAddressWithModeration"_s,
    u"GetRoubleBalance"_s,   u"GetTariff"_s,
    u"SendRoubleMessage"_s,  u"GetMessageStatus"_s,
};

// Money as the operator's database keeps it: always four decimals, "." as the separator.
QString MoneyText(Currency Amount)
{
    // The sign is handled apart from the magnitude, and negating in unsigned arithmetic keeps the
    // most negative value from overflowing. With a Scale of 10000, Units of -12345 give magnitude
    // 12345, whole part 1 and fraction 2345 padded to four digits, so "-1.2345".
    const std::int64_t Units = Amount.Units();
    const std::uint64_t Magnitude = Units < 0 ? 0 - static_cast<std::uint64_t>(Units) : Units;
    const QString Fraction = QString::number(Magnitude % Currency::Scale).rightJustified(4, u'0');
    return (Units < 0 ? u"-"_s : QString()) + QString::number(Magnitude / Currency::Scale) + u'.' + Fraction;
}

// Name goes in raw and the value must already be escaped; callers pass user text through
// EscapeXmlText first.
QString Element(const QString &Name, const QString &EscapedValue)
{
    return u'<' + Name + u'>' + EscapedValue + u"</" + Name + u'>';
}

// Only the fault text is escaped, so Code must be a plain qualified name such as soap:Client or
// soap:Server.
QByteArray SoapFault(const QString &Code, const QString &Text)
{
    const QString Body = u"<?xml version=\"1.0\" encoding=\"utf-8\"?>"
                         u"<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\" "
                         u"xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
                         u"xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\">"
                         u"<soap:Body><soap:Fault><faultcode>"_s +
                         Code + u"</faultcode><faultstring>" + EscapeXmlText(Text) +
                         u"</faultstring><detail /></soap:Fault></soap:Body></soap:Envelope>";
    return Body.toUtf8();
}

// The fields an answer carries when the operation did not succeed: the service's result objects always
// write their number fields, and leave out text fields that have no value.
QString DefaultFields(const QString &Operation)
{
    if (Operation == u"GetRoubleBalance")
        return Element(u"RoubleBalance"_s, u"0"_s);
    if (Operation == u"GetTariff")
        return Element(u"SegmentPrice"_s, u"0"_s);
    if (Operation == u"SendRoubleMessage")
        return Element(u"SegmentsNumber"_s, u"0"_s);
    return {};
}

// Builds <Operation>Response around <Operation>Result, with the Result element first and then
// Fields, which the caller builds from already escaped elements. Namespace and Result are escaped
// here; Operation is not, so it must be a name taken from the parsed call.
QByteArray SoapAnswer(const QString &Namespace, const QString &Operation, const QString &Result, const QString &Fields)
{
    const QString Body = u"<?xml version=\"1.0\" encoding=\"utf-8\"?>"
                         u"<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\" "
                         u"xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
                         u"xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\"><soap:Body><"_s +
                         Operation + u"Response xmlns=\"" + EscapeXmlText(Namespace) + u"\"><" + Operation +
                         u"Result>" + Element(u"Result"_s, EscapeXmlText(Result)) + Fields + u"</" + Operation +
                         u"Result></" + Operation + u"Response></soap:Body></soap:Envelope>";
    return Body.toUtf8();
}

// Accepts the four lexical forms of xsd:boolean after trimming, case-sensitively: "True" fails, so
// ReadCall refuses such an isFlash.
bool IsXsdBoolean(const QString &Text)
{
    const QString Value = Text.trimmed();
    return Value == u"true" || Value == u"false" || Value == u"1" || Value == u"0";
}

// Meant for text that passed IsXsdBoolean; anything else, including an absent value, reads as
// false.
bool XsdBooleanValue(const QString &Text)
{
    const QString Value = Text.trimmed();
    return Value == u"true" || Value == u"1";
}

bool IsLatinLetter(QChar Char)
{
    return (Char >= u'A' && Char <= u'Z') || (Char >= u'a' && Char <= u'z');
}

bool IsAsciiDigit(QChar Char)
{
    return Char >= u'0' && Char <= u'9';
}

// A sender address is up to 15 digits, or up to 11 Latin letters, digits and a few punctuation marks with
// at least one letter among them.
bool IsWellFormedSenderAddress(const QString &Address)
{
    if (Address.isEmpty())
        return false;
    // An all-digit address only faces the 15-digit limit, so "123456789012" passes. A mixed
    // address must be at most 11 characters, must not start or end with a space and may use only
    // the listed characters: "ACME-1" passes and " AB" fails on its space.
    if (std::all_of(Address.begin(), Address.end(), IsAsciiDigit))
        return Address.size() <= 15;
    if (Address.size() > 11 || Address.front() == u' ' || Address.back() == u' ')
        return false;
    bool HasLetter = false;
    for (const QChar Char : Address) {
        if (IsLatinLetter(Char))
            HasLetter = true;
        else if (!IsAsciiDigit(Char) && !QStringView(u" -._!&'").contains(Char))
            return false;
    }
    // Digits and punctuation alone are refused here, so "12-34" fails for want of a letter.
    return HasLetter;
}

bool ContainsCaseInsensitive(const QStringList &List, const QString &Value)
{
    return List.contains(Value, Qt::CaseInsensitive);
}

// Removes one leading "+" only, so numbers kept in the undeliverable set match the digit-only
// numbers SendMessage accepts.
QString StripPlus(const QString &Phone)
{
    return Phone.startsWith(u'+') ? Phone.mid(1) : Phone;
}

void IgnoreBrokenPipes()
{
    // A peer that went away must give a failed write, not end the process.
    struct sigaction Current = {};
    // Changes the disposition only while it is still the default, so a handler already installed
    // by the host program is kept.
    if (sigaction(SIGPIPE, nullptr, &Current) == 0 && Current.sa_handler == SIG_DFL)
        signal(SIGPIPE, SIG_IGN);
}

// The server's socket of a request: with TLS it is known, otherwise it is the one socket of this process
// whose two ends are the request's local and remote ports.
int RequestSocket(const httplib::Request &Request)
{
    // A TLS request carries its SSL object, whose descriptor is the connection's socket.
    if (Request.ssl)
        return SSL_get_fd(Request.ssl);
    // Without TLS the library gives only the two ports, so every descriptor of the process is
    // tried until one's local and peer ports match. -1 means the folder could not be read or no
    // socket matched.
    DIR *Folder = opendir("/proc/self/fd");
    if (!Folder)
        return -1;
    int Found = -1;
    while (const dirent *Entry = readdir(Folder)) {
        char *End = nullptr;
        const long Fd = std::strtol(Entry->d_name, &End, 10);
        // Skips ".", "..", any name that is not a whole number, and the descriptor that the
        // directory listing itself uses.
        if (End == Entry->d_name || *End != '\0' || Fd == dirfd(Folder))
            continue;
        sockaddr_in Local = {};
        sockaddr_in Peer = {};
        socklen_t LocalSize = sizeof(Local);
        socklen_t PeerSize = sizeof(Peer);
        // Non-sockets fail getsockname and unconnected sockets fail getpeername; IPv6 sockets are
        // passed over, so only connected IPv4 sockets are compared.
        if (getsockname(static_cast<int>(Fd), reinterpret_cast<sockaddr *>(&Local), &LocalSize) != 0 ||
            getpeername(static_cast<int>(Fd), reinterpret_cast<sockaddr *>(&Peer), &PeerSize) != 0 ||
            Local.sin_family != AF_INET || Peer.sin_family != AF_INET)
            continue;
        if (ntohs(Local.sin_port) == Request.local_port && ntohs(Peer.sin_port) == Request.remote_port) {
            Found = static_cast<int>(Fd);
            break;
        }
    }
    closedir(Folder);
    return Found;
}

// A SOAP call as read from a request.
struct TCall
{
    QString Operation; // local name of the body's element, when there is one
    // Holds the text of each child element of the operation that is in the service namespace,
    // keyed by local name; a repeated name keeps the last value.
    QHash<QString, QString> Values;
    QString Problem; // why the call cannot be served; empty when it can

    bool IsValid() const { return Problem.isEmpty(); }
    QString Value(const QString &Name) const { return Values.value(Name); }
};

// The checks run in a fixed order and the first failure sets Problem: empty body, XML syntax, SOAP
// 1.1 envelope, an operation element in the body, then the HTTP headers. The operation's name is
// filled in before the header checks, so a call refused for its Content-Type or SOAPAction is
// still recorded and matched against faults under its operation.
TCall ReadCall(const httplib::Request &Request, const QString &Namespace)
{
    TCall Call;
    if (Request.body.empty()) {
        Call.Problem = u"Request body is empty."_s;
        return Call;
    }
    pugi::xml_document Document;
    // parse_ws_pcdata keeps whitespace-only text nodes, so a value made only of spaces is kept and
    // reaches the later trimming checks.
    const pugi::xml_parse_result Parsed = Document.load_buffer(
        Request.body.data(), Request.body.size(), pugi::parse_default | pugi::parse_ws_pcdata, pugi::encoding_utf8);
    if (!Parsed) {
        Call.Problem = u"There is an error in XML document: "_s + QString::fromUtf8(Parsed.description());
        return Call;
    }
    const QString SoapNamespace = QString::fromUtf8(SoapEnvelopeNamespace);
    const pugi::xml_node Envelope = Document.document_element();
    if (LocalName(Envelope) != u"Envelope" || NamespaceOf(Envelope) != SoapNamespace) {
        Call.Problem = u"The root element is not a SOAP 1.1 envelope."_s;
        return Call;
    }
    pugi::xml_node Body;
    for (pugi::xml_node Child : Envelope.children()) {
        if (Child.type() == pugi::node_element && LocalName(Child) == u"Body" && NamespaceOf(Child) == SoapNamespace) {
            Body = Child;
            break;
        }
    }
    const pugi::xml_node Operation = FirstElement(Body);
    if (!Operation) {
        Call.Problem = u"The envelope has no body element."_s;
        return Call;
    }
    Call.Operation = LocalName(Operation);

    const QString ContentType = QString::fromStdString(Request.get_header_value("Content-Type"));
    if (!ContentType.trimmed().startsWith(u"text/xml", Qt::CaseInsensitive)) {
        Call.Problem = u"Request format is invalid: "_s + ContentType + u'.';
        return Call;
    }
    // A quoted SOAPAction is compared without its quotes. The action must be the namespace
    // followed directly by the operation name, and the operation element must be in that same
    // namespace.
    QString Action = QString::fromStdString(Request.get_header_value("SOAPAction")).trimmed();
    if (Action.size() >= 2 && Action.startsWith(u'"') && Action.endsWith(u'"'))
        Action = Action.mid(1, Action.size() - 2);
    if (NamespaceOf(Operation) != Namespace || !Operations.contains(Call.Operation) ||
        Action != Namespace + Call.Operation) {
        Call.Problem = u"Server did not recognize the value of HTTP Header SOAPAction: "_s + Action + u'.';
        return Call;
    }
    for (pugi::xml_node Child : Operation.children()) {
        if (Child.type() == pugi::node_element && NamespaceOf(Child) == Namespace)
            Call.Values.insert(LocalName(Child), TextOf(Child));
    }
    // Only these two typed fields are checked, and only when present: lifeTime must be an integer
    // after trimming and isFlash an xsd:boolean. Execute relies on this when it converts them.
    if (Call.Operation == u"SendRoubleMessage") {
        bool IsNumber = true;
        if (Call.Values.contains(u"lifeTime"_s))
            Call.Value(u"lifeTime"_s).trimmed().toInt(&IsNumber);
        if (!IsNumber || (Call.Values.contains(u"isFlash"_s) && !IsXsdBoolean(Call.Value(u"isFlash"_s))))
            Call.Problem = u"Server was unable to read request. There is an error in XML document."_s;
    }
    return Call;
}

QJsonArray ToJson(const QStringList &List)
{
    return QJsonArray::fromStringList(List);
}

// A non-array value gives an empty list and a non-string item gives an empty string, so a damaged
// state file yields empty lists instead of failing.
QStringList StringsOf(const QJsonValue &Value)
{
    QStringList Result;
    for (const QJsonValue &Item : Value.toArray())
        Result.append(Item.toString());
    return Result;
}

// The values of a query string whose values are percent-encoded Windows-1251 bytes, as the program's
// download address carries them.
QHash<QString, QString> Windows1251Query(const std::string &Target)
{
    // With no "?" there are no values. Each pair splits at its first "=", and a pair without one
    // is a name with an empty value. Values are percent-decoded to bytes and then read as
    // Windows-1251 text, while names are read as Latin-1.
    QHash<QString, QString> Values;
    const std::size_t Question = Target.find('?');
    if (Question == std::string::npos)
        return Values;
    const QByteArray Query = QByteArray::fromStdString(Target.substr(Question + 1));
    for (const QByteArray &Pair : Query.split('&')) {
        const qsizetype Equals = Pair.indexOf('=');
        const QByteArray Name = Equals < 0 ? Pair : Pair.left(Equals);
        const QByteArray Value = Equals < 0 ? QByteArray() : Pair.mid(Equals + 1);
        QStringDecoder Decoder("windows-1251");
        const QString Decoded = Decoder(QByteArray::fromPercentEncoding(Value));
        if (!Values.contains(QString::fromLatin1(Name)))
            Values.insert(QString::fromLatin1(QByteArray::fromPercentEncoding(Name)), Decoded);
    }
    return Values;
}

} // namespace

// Header names compare case-insensitively, as in HTTP; the first match wins and an absent header
// gives an empty array.
QByteArray TRecordedRequest::Header(const QByteArray &Name) const
{
    for (const auto &[Key, Value] : Headers) {
        if (Key.compare(Name, Qt::CaseInsensitive) == 0)
            return Value;
    }
    return {};
}

// Holds all sandbox state. It is also the host that the packet, customer and account-site helpers
// call back into for accounts, sending, message states and saving; the handlers call those helpers
// with FMutex held.
class TOperatorSandbox::TImpl final : public TSandboxHost
{
public:
    // FDeliveryDelay and the helpers are built from FOptions, which is declared first and so is
    // initialised before them. The state file is read here, before any thread exists, so LoadState
    // takes no lock.
    explicit TImpl(TSandboxOptions Options)
        : FOptions(std::move(Options))
        , FDeliveryDelay(FOptions.DeliveryDelay)
        , FPacketService(*this, FOptions)
        , FCustomerService(*this)
        , FAccountSite(*this)
    {
        LoadState();
    }
    // Writes any change still pending before the members go away; TOperatorSandbox's destructor
    // has already stopped the server by then.
    ~TImpl() { StopSaving(); }

    bool Start();
    void Stop();
    void Handle(const httplib::Request &Request, httplib::Response &Response);
    void HandleSoap12(const httplib::Request &Request, httplib::Response &Response);
    void HandleDownload(const httplib::Request &Request, httplib::Response &Response);
    void HandleSite(const httplib::Request &Request, httplib::Response &Response, const QString &Operation);
    void Record(const httplib::Request &Request, const QString &Operation);
    void DropConnection(const httplib::Request &Request, httplib::Response &Response);
    // Misbehaves as Fault says. True when that was the whole answer; false when the request is served
    // as usual afterwards (a delay that ran out).
    bool AnswerFault(const TSandboxFault &Fault, const httplib::Request &Request, httplib::Response &Response,
                     const char *ContentType, const QByteArray &FaultBody, const QByteArray &ResultBody);

    // TSandboxHost
    QMap<QString, TSandboxAccount> &Accounts() override { return FAccounts; }
    TSendOutcome SendMessage(TSandboxAccount &Account, const TSandboxMessage &Draft) override;
    QString MessageState(const QString &MessageID) const override;
    void StateChanged() override { SaveState(); }

    struct TAnswer
    {
        QString Result;
        QString Fields;
    };
    TAnswer Execute(const TCall &Call); // with FMutex held
    QString StateOf(const TSandboxMessage &Message) const;
    void SaveState();      // with FMutex held
    void WriteStateFile(); // with FMutex held
    void SaveLater();
    void StopSaving();
    void LoadState();
    std::optional<TSandboxFault> TakeFault(const QString &Operation, bool IsCall);
    bool Pause(int Milliseconds);

    TSandboxOptions FOptions;
    // Guards the accounts, messages, faults, recorded requests, helper services and the saver's
    // flags; every handler and the saver thread take it.
    mutable std::mutex FMutex;
    std::condition_variable FStopCondition;
    // Set by Stop and cleared by Start. Pause waits on FStopCondition for this flag, so delayed
    // answers end at once when the sandbox stops.
    bool FStopping = false;
    QMap<QString, TSandboxAccount> FAccounts;
    QList<TSandboxMessage> FMessages;
    // Maps a message ID to its position in FMessages; the position is taken just before the
    // message is appended.
    QHash<QString, qsizetype> FMessageIndex;
    // Holds recipient numbers, without "+", whose messages end Undelivered instead of Delivered.
    QSet<QString> FUndeliverable;
    QStringList FBlockedWords;
    std::chrono::milliseconds FDeliveryDelay;
    // Faults waiting to be used, tried in the order they were injected.
    QList<TSandboxFault> FFaults;
    QList<TRecordedRequest> FRequests;
    QString FErrorText;
    TPacketService FPacketService;
    TCustomerService FCustomerService;
    TAccountSite FAccountSite;

    // The state file is rewritten at most every SaveInterval; changes in between are written by the
    // saver thread, and whatever is left when the sandbox goes away.
    static constexpr std::chrono::milliseconds SaveInterval{250};
    // FStateDirty marks changes not yet written. FLastSave is when the last write began; it starts
    // at the clock's epoch, so the first change is written at once.
    bool FStateDirty = false;
    bool FSaverStopping = false;
    std::chrono::steady_clock::time_point FLastSave;
    std::condition_variable FSaverCondition;
    // Started on the first change that comes within SaveInterval of the previous write, and joined
    // by StopSaving.
    std::thread FSaver;

    std::unique_ptr<httplib::Server> FServer;
    std::thread FThread;
    // Zero while the server is not running; BaseUrl then builds an address with port 0.
    quint16 FPort = 0;
};

// Builds the server, binds it and starts the accept thread, in that order. Any failure leaves
// FServer empty and puts the reason in FErrorText; calling Start on a running sandbox does
// nothing.
bool TOperatorSandbox::TImpl::Start()
{
    if (FServer)
        return true;
    std::unique_ptr<httplib::Server> Server;
    if (FOptions.Https) {
        if (FOptions.CertFile.isEmpty() || FOptions.KeyFile.isEmpty()) {
            FErrorText = u"HTTPS needs a certificate file and a key file."_s;
            return false;
        }
        // The dual-protocol server accepts TLS and plain connections on one port; Handle then
        // turns away plain requests other than the download.
        auto SecureServer = std::make_unique<TDualProtocolServer>(QFile::encodeName(FOptions.CertFile).constData(),
                                                                  QFile::encodeName(FOptions.KeyFile).constData());
        if (!SecureServer->is_valid()) {
            FErrorText = u"Cannot load the certificate "_s + FOptions.CertFile + u" or the key " + FOptions.KeyFile;
            return false;
        }
        Server = std::move(SecureServer);
    } else {
        Server = std::make_unique<httplib::Server>();
    }
    IgnoreBrokenPipes();
    // Each request runs on one of ServerThreads pool threads, so at most that many kept-alive
    // connections are served at once.
    Server->new_task_queue = [] { return new httplib::ThreadPool(ServerThreads); };
    // Address reuse only: with the library's default SO_REUSEPORT a second sandbox could share a busy port.
    Server->set_socket_options([](socket_t Socket) {
        const int Yes = 1;
        setsockopt(Socket, SOL_SOCKET, SO_REUSEADDR, &Yes, sizeof(Yes));
    });
    Server->set_tcp_nodelay(true);
    Server->set_keep_alive_max_count(100000);
    Server->set_keep_alive_timeout(KeepAliveSeconds);
    const httplib::Server::Handler Handler = [this](const httplib::Request &Request, httplib::Response &Response) {
        Handle(Request, Response);
    };
    // Every method on every path goes to Handle, which does its own routing and sends its own 404
    // and 405 answers.
    const std::string Any = ".*";
    Server->Get(Any, Handler).Post(Any, Handler).Put(Any, Handler).Patch(Any, Handler).Delete(Any, Handler);
    Server->Options(Any, Handler);

    int Port = -1;
    // Port 0 asks the system for a free port; bind_to_any_port returns that port or a failure
    // value, which the check below turns into an error.
    if (FOptions.Port == 0)
        Port = Server->bind_to_any_port("127.0.0.1");
    else if (Server->bind_to_port("127.0.0.1", FOptions.Port))
        Port = FOptions.Port;
    if (Port <= 0) {
        FErrorText = u"Cannot listen on 127.0.0.1:"_s + QString::number(FOptions.Port);
        return false;
    }
    {
        // Cleared before the accept thread runs, so Pause does not see a flag left by an earlier
        // Stop.
        std::lock_guard Lock(FMutex);
        FStopping = false;
    }
    FServer = std::move(Server);
    FPort = static_cast<quint16>(Port);
    // The flag is shared with the thread so that the wait below also ends when listen_after_bind
    // returns at once instead of running.
    auto Finished = std::make_shared<std::atomic<bool>>(false);
    FThread = std::thread([Server = FServer.get(), Finished] {
        Server->listen_after_bind();
        *Finished = true;
    });
    // Stop() can only end the accept loop once it runs.
    while (!FServer->is_running() && !*Finished)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // The accept loop ended before it ran: the thread is joined and the bound server dropped,
    // which leaves the sandbox as if Start had never run.
    if (*Finished) {
        FThread.join();
        FServer.reset();
        FPort = 0;
        FErrorText = u"The server stopped at once."_s;
        return false;
    }
    FErrorText.clear();
    return true;
}

// Doing nothing when not started lets the destructor call Stop unconditionally. FStopping is set
// and FStopCondition woken first, which releases every request sleeping in Pause, so stop() and
// join() do not wait for injected delays to run out.
void TOperatorSandbox::TImpl::Stop()
{
    if (!FServer)
        return;
    {
        std::lock_guard Lock(FMutex);
        FStopping = true;
    }
    FStopCondition.notify_all();
    FServer->stop();
    FThread.join();
    FServer.reset();
    FPort = 0;
}

// Returns true when the whole time has passed, and false as soon as Stop sets FStopping; callers
// take false as the signal to leave the request unanswered.
bool TOperatorSandbox::TImpl::Pause(int Milliseconds)
{
    std::unique_lock Lock(FMutex);
    return !FStopCondition.wait_for(Lock, std::chrono::milliseconds(Milliseconds), [this] { return FStopping; });
}

// Takes the first fault, in injection order, whose operation is empty or equal to Operation.
// Result-code faults only match a well-formed POST call, because they answer for an operation. The
// returned copy keeps its old count, while the stored one loses one and is removed at zero: a
// fault with Count 3 disturbs three matching requests and is then gone.
std::optional<TSandboxFault> TOperatorSandbox::TImpl::TakeFault(const QString &Operation, bool IsCall)
{
    std::lock_guard Lock(FMutex);
    for (qsizetype Index = 0; Index < FFaults.size(); ++Index) {
        TSandboxFault &Fault = FFaults[Index];
        if (!Fault.Operation.isEmpty() && Fault.Operation != Operation)
            continue;
        if (Fault.Kind == TSandboxFault::TKind::ResultCode && !IsCall)
            continue;
        const TSandboxFault Taken = Fault;
        if (--Fault.Count <= 0)
            FFaults.removeAt(Index);
        return Taken;
    }
    return std::nullopt;
}

void TOperatorSandbox::TImpl::Record(const httplib::Request &Request, const QString &Operation)
{
    // The record is built outside the lock; only the append takes FMutex, so copying a large body
    // does not hold up other handlers.
    TRecordedRequest Record;
    Record.Method = QString::fromStdString(Request.method);
    Record.Path = QString::fromStdString(Request.path);
    Record.Target = QString::fromStdString(Request.target);
    Record.Operation = Operation;
    for (const auto &[Name, Value] : Request.headers) {
        // The library adds the connection's addresses as headers of its own; they are not the client's.
        if (Name != "REMOTE_ADDR" && Name != "REMOTE_PORT" && Name != "LOCAL_ADDR" && Name != "LOCAL_PORT")
            Record.Headers.append({QByteArray::fromStdString(Name), QByteArray::fromStdString(Value)});
    }
    Record.Body = QByteArray::fromStdString(Request.body);
    Record.RemotePort = Request.remote_port;
    {
        std::lock_guard Lock(FMutex);
        FRequests.append(std::move(Record));
        // Past MaxRecordedRequests the oldest record goes, one for each new request, so the list
        // stays at that size.
        if (FRequests.size() > MaxRecordedRequests)
            FRequests.removeFirst();
    }
}

// Shutting the socket down both ways makes the client see the connection end with no answer. Later
// writes to the socket fail, and IgnoreBrokenPipes keeps such a failure from ending the process.
void TOperatorSandbox::TImpl::DropConnection(const httplib::Request &Request, httplib::Response &Response)
{
    if (const int Socket = RequestSocket(Request); Socket >= 0) {
        ::shutdown(Socket, SHUT_RDWR);
        return;
    }
    // Without the socket, the nearest thing: an answer with no body on a closing connection.
    Response.status = 200;
    Response.set_header("Connection", "close");
}

void TOperatorSandbox::TImpl::Handle(const httplib::Request &Request, httplib::Response &Response)
{
    // An HTTPS sandbox speaks plain HTTP for the statistics download only; any other plain request ends as it
    // would at a TLS-only port, unanswered.
    if (FOptions.Https && !Request.ssl && Request.path != DownloadPath) {
        DropConnection(Request, Response);
        return;
    }
    if (Request.path == PacketServicePath || Request.path == CustomerServicePath) {
        HandleSoap12(Request, Response);
        return;
    }
    if (Request.path == DownloadPath) {
        HandleDownload(Request, Response);
        return;
    }
    if (const QString SiteOperation = TAccountSite::OperationOf(QString::fromStdString(Request.path));
        !SiteOperation.isEmpty()) {
        HandleSite(Request, Response, SiteOperation);
        return;
    }
    const bool IsService = Request.path == ServicePath;
    const bool IsPost = Request.method == "POST";
    // Only a POST to the gateway is parsed. Other requests get an empty call, so they are recorded
    // with no operation and only meet faults that name no operation.
    const TCall Call = IsService && IsPost ? ReadCall(Request, FOptions.Namespace) : TCall();
    Record(Request, Call.Operation);

    // Unknown paths are recorded before the 404 is sent, so a client's wrong address shows up in
    // Requests().
    if (!IsService) {
        Response.status = 404;
        Response.set_content("<html><body><h1>404 - Not Found</h1></body></html>", "text/html; charset=utf-8");
        return;
    }
    // Faults come before the GET page and before the Client fault for a bad call, so those answers
    // can also be disturbed. A result-code fault answers with DefaultFields, as a failed call
    // would.
    const std::optional<TSandboxFault> Fault = TakeFault(Call.Operation, IsPost && Call.IsValid());
    if (Fault &&
        AnswerFault(*Fault, Request, Response, XmlContentType,
                    SoapFault(u"soap:Server"_s, u"Server was unable to process request."_s),
                    SoapAnswer(FOptions.Namespace, Call.Operation, Fault->ResultCode, DefaultFields(Call.Operation))))
        return;

    if (!IsPost) {
        Response.status = 200;
        QString Page = u"<html><body><h1>SMSWebService</h1><p>The following operations are supported:</p><ul>"_s;
        for (const QString &Operation : Operations)
            Page += u"<li>" + Operation + u"</li>";
        Page += u"</ul></body></html>";
        Response.set_content(Page.toStdString(), "text/html; charset=utf-8");
        return;
    }
    if (!Call.IsValid()) {
        Response.status = 500;
        Response.set_content(SoapFault(u"soap:Client"_s, Call.Problem).toStdString(), XmlContentType);
        return;
    }
    // Due packet work runs first under the same lock, so balances and states already reflect it
    // when the call is executed.
    TAnswer Answer;
    {
        std::lock_guard Lock(FMutex);
        FPacketService.ProcessDue();
        Answer = Execute(Call);
    }
    // A failed result drops any fields Execute built and writes the defaults instead, which keeps
    // every failed answer the same shape.
    if (Answer.Result != u"OK")
        Answer.Fields = DefaultFields(Call.Operation);
    Response.status = 200;
    Response.set_content(SoapAnswer(FOptions.Namespace, Call.Operation, Answer.Result, Answer.Fields).toStdString(),
                         XmlContentType);
}

// Credentials are checked before the operation: an unknown user and a wrong password both give
// InvalidCredentials, and a disabled account is refused only after its password matched.
TOperatorSandbox::TImpl::TAnswer TOperatorSandbox::TImpl::Execute(const TCall &Call)
{
    const auto Found = FAccounts.find(Call.Value(u"userName"_s));
    if (Found == FAccounts.end() || Found->Password != Call.Value(u"password"_s))
        return {u"InvalidCredentials"_s, {}};
    TSandboxAccount &Account = *Found;
    if (!Account.Enabled)
        return {u"UserDisabled"_s, {}};

    if (Call.Operation == u"GetSenderAddresses") {
        // The free address comes first and is written unescaped because it is a constant; approved
        // addresses follow in their stored order.
        QString List = Element(u"string"_s, FreeSenderAddress);
        for (const QString &Address : std::as_const(Account.SenderAddresses))
            List += Element(u"string"_s, EscapeXmlText(Address));
        return {u"OK"_s, Element(u"Addresses"_s, List)};
    }
    if (Call.Operation == u"AddSenderAddressWithModeration") {
        const QString Address = Call.Value(u"address"_s);
        // Shape is checked before duplication, so a malformed address reports WrongSenderAddress
        // even when it is also a duplicate. Duplicates are found case-insensitively among the free
        // address, the approved addresses and those still pending.
        if (!IsWellFormedSenderAddress(Address))
            return {u"WrongSenderAddress"_s, {}};
        if (Address.compare(FreeSenderAddress, Qt::CaseInsensitive) == 0 ||
            ContainsCaseInsensitive(Account.SenderAddresses, Address) ||
            ContainsCaseInsensitive(Account.PendingAddresses, Address))
            return {u"DuplicateSenderAddress"_s, {}};
        // A new address waits in PendingAddresses until ApproveAddress moves it, and until then
        // SendMessage refuses it as a sender.
        Account.PendingAddresses.append(Address);
        SaveState();
        return {u"OK"_s, {}};
    }
    if (Call.Operation == u"GetRoubleBalance")
        return {u"OK"_s, Element(u"RoubleBalance"_s, MoneyText(Account.Balance))};
    if (Call.Operation == u"GetTariff")
        return {u"OK"_s, Element(u"SegmentPrice"_s, MoneyText(Account.Tariff))};
    if (Call.Operation == u"GetMessageStatus") {
        // A message of another account answers Error, just like an unknown ID.
        const auto Index = FMessageIndex.constFind(Call.Value(u"messageID"_s).trimmed());
        if (Index == FMessageIndex.cend() || FMessages[*Index].UserName != Account.UserName)
            return {u"Error"_s, {}};
        return {u"OK"_s, Element(u"MessageStatus"_s, StateOf(FMessages[*Index]))};
    }

    // SendRoubleMessage
    TSandboxMessage Draft;
    // ReadCall has already checked isFlash and lifeTime, so the conversions below cannot fail; an
    // absent isFlash gives false and an absent lifeTime 0. SentAt starts the delivery clock that
    // StateOf reads.
    Draft.Phone = Call.Value(u"destNumber"_s);
    Draft.Sender = Call.Value(u"senderAddr"_s);
    Draft.Text = Call.Value(u"text"_s);
    Draft.IsFlash = XsdBooleanValue(Call.Value(u"isFlash"_s));
    Draft.LifeTimeMinutes = Call.Value(u"lifeTime"_s).trimmed().toInt();
    Draft.SentAt = QDateTime::currentDateTimeUtc();
    const TSendOutcome Outcome = SendMessage(Account, Draft);
    if (Outcome.Result != u"OK")
        return {Outcome.Result, {}};
    return {u"OK"_s, Element(u"MessageID"_s, EscapeXmlText(Outcome.MessageID)) +
                         Element(u"SegmentsNumber"_s, QString::number(Outcome.Segments))};
}

// The checks run in a fixed order and the first failure is the answer: a draft that is both empty
// and too expensive reports EmptyMessage. Nothing is charged or stored until every check has
// passed.
TSandboxHost::TSendOutcome TOperatorSandbox::TImpl::SendMessage(TSandboxAccount &Account, const TSandboxMessage &Draft)
{
    if (Draft.Sender.compare(FreeSenderAddress, Qt::CaseInsensitive) != 0 &&
        !ContainsCaseInsensitive(Account.SenderAddresses, Draft.Sender))
        return {u"InvalidSenderAddress"_s, {}, 0};
    if (Draft.Text.trimmed().isEmpty())
        return {u"EmptyMessage"_s, {}, 0};
    // The number must be digits only, so a leading "+" is refused here; IsValidRecipientPhone then
    // judges the digits.
    if (!std::all_of(Draft.Phone.begin(), Draft.Phone.end(), IsAsciiDigit) || !IsValidRecipientPhone(Draft.Phone))
        return {u"InvalidReceiverAddress"_s, {}, 0};
    // Blocked words match as case-insensitive substrings anywhere in the text; empty entries are
    // skipped because they would match everything.
    for (const QString &Word : std::as_const(FBlockedWords)) {
        if (!Word.isEmpty() && Draft.Text.contains(Word, Qt::CaseInsensitive))
            return {u"MessageBlocked"_s, {}, 0};
    }
    // The segment count sets both limits and the price: with tariff T and 3 segments the price is
    // 3T, and a balance exactly equal to 3T is enough.
    const int Segments = CountSmsParts(Draft.Text);
    if (Segments > FOptions.MaxSegments)
        return {u"TooLongMessage"_s, {}, 0};
    if (Draft.IsFlash && Segments > 1)
        return {u"InvalidFlashMessage"_s, {}, 0};
    const Currency Price = Account.Tariff * Segments;
    if (Account.Balance < Price)
        return {u"InvalidBalance"_s, {}, 0};

    // Charged only here, after every check passed. The ID is a fresh UUID without braces, and its
    // index is taken before the append, so it points at the new entry.
    Account.Balance -= Price;
    TSandboxMessage Message = Draft;
    Message.MessageID = QUuid::createUuid().toString(QUuid::WithoutBraces);
    Message.UserName = Account.UserName;
    Message.Segments = Segments;
    FMessageIndex.insert(Message.MessageID, FMessages.size());
    FMessages.append(Message);
    SaveState();
    return {u"OK"_s, Message.MessageID, Segments};
}

// Callers hold FMutex; an unknown ID gives an empty string.
QString TOperatorSandbox::TImpl::MessageState(const QString &MessageID) const
{
    const auto Index = FMessageIndex.constFind(MessageID);
    return Index == FMessageIndex.cend() ? QString() : StateOf(FMessages[*Index]);
}

// A dropped connection, an empty body, an HTTP status or a result code is the whole answer. A
// delay only sleeps: when it runs out the request is served as usual, and when Stop cuts it short
// the request is left with no answer set.
bool TOperatorSandbox::TImpl::AnswerFault(const TSandboxFault &Fault, const httplib::Request &Request,
                                          httplib::Response &Response, const char *ContentType,
                                          const QByteArray &FaultBody, const QByteArray &ResultBody)
{
    switch (Fault.Kind) {
    case TSandboxFault::TKind::DropConnection:
        DropConnection(Request, Response);
        return true;
    case TSandboxFault::TKind::EmptyBody:
        Response.status = 200;
        Response.set_content(std::string(), ContentType);
        return true;
    case TSandboxFault::TKind::HttpStatus:
        Response.status = Fault.HttpStatus;
        Response.set_content(FaultBody.toStdString(), ContentType);
        return true;
    case TSandboxFault::TKind::Delay:
        // A stop while waiting ends the request unanswered.
        return !Pause(Fault.DelayMs);
    case TSandboxFault::TKind::ResultCode:
        Response.status = 200;
        Response.set_content(ResultBody.toStdString(), ContentType);
        return true;
    }
    return false;
}

// Serves the packet and customer SOAP 1.2 services in the same steps as the gateway: parse a POST,
// record, apply any fault, show a GET page, refuse a bad call, then execute under FMutex. The
// packet service uses its namespace also as its action prefix; the customer service has a prefix
// of its own.
void TOperatorSandbox::TImpl::HandleSoap12(const httplib::Request &Request, httplib::Response &Response)
{
    const bool IsPackets = Request.path == PacketServicePath;
    const QString Namespace = IsPackets ? FOptions.PacketNamespace : FOptions.CustomerNamespace;
    const QString ActionPrefix = IsPackets ? FOptions.PacketNamespace : FOptions.CustomerActionPrefix;
    const QStringList &Operations = IsPackets ? TPacketService::Operations() : TCustomerService::Operations();
    const bool IsPost = Request.method == "POST";
    const TSoap12Call Call = IsPost ? ReadSoap12Call(Request.get_header_value("Content-Type"), Request.body, Namespace,
                                                     ActionPrefix, Operations)
                                    : TSoap12Call();
    Record(Request, Call.Operation);

    const auto Answer = [&](int Status, const QByteArray &Body) {
        Response.status = Status;
        Response.set_content(Body.toStdString(), Soap12ContentType);
    };
    const std::optional<TSandboxFault> Fault = TakeFault(Call.Operation, IsPost && Call.IsValid());
    // A result-code fault answers with the packet service's own result XML for the operation, or
    // with just the escaped code for the customer service.
    if (Fault && AnswerFault(*Fault, Request, Response, Soap12ContentType,
                             Soap12Fault(u"soap:Receiver"_s, u"Server was unable to process request."_s),
                             Soap12Answer(Namespace, Call.Operation,
                                          IsPackets ? TPacketService::ResultXml(Call.Operation, Fault->ResultCode)
                                                    : Soap12Escape(Fault->ResultCode))))
        return;

    if (!IsPost) {
        Response.status = 200;
        QString Page = u"<html><body><h1>"_s + (IsPackets ? u"FileTransfer"_s : u"WebService"_s) +
                       u"</h1><p>The following operations are supported:</p><ul>";
        for (const QString &Operation : Operations)
            Page += u"<li>" + Operation + u"</li>";
        Page += u"</ul></body></html>";
        Response.set_content(Page.toStdString(), "text/html; charset=utf-8");
        return;
    }
    if (!Call.IsValid()) {
        Answer(500, Soap12Fault(u"soap:Sender"_s, Call.Problem));
        return;
    }
    // The lock is held until the answer is built, so it covers both the due packet work and the
    // execution.
    std::lock_guard Lock(FMutex);
    FPacketService.ProcessDue();
    if (!IsPackets) {
        Answer(200, Soap12Answer(Namespace, Call.Operation, FCustomerService.Execute(Call)));
        return;
    }
    // A packet reply with a fault code becomes a 500 SOAP fault; otherwise its result XML is the
    // answer.
    const TPacketService::TReply Reply = FPacketService.Execute(Call);
    if (!Reply.FaultCode.isEmpty())
        Answer(500, Soap12Fault(Reply.FaultCode, Reply.FaultText));
    else
        Answer(200, Soap12Answer(Namespace, Call.Operation, Reply.ResultXml));
}

void TOperatorSandbox::TImpl::HandleDownload(const httplib::Request &Request, httplib::Response &Response)
{
    // The request is recorded and fault-matched before the method is checked, so a fault also
    // affects a POST to the download path.
    Record(Request, DownloadOperation);
    const bool IsHead = Request.method == "HEAD";
    const std::optional<TSandboxFault> Fault = TakeFault(DownloadOperation, false);
    int DelayMs = 0;
    if (Fault) {
        switch (Fault->Kind) {
        case TSandboxFault::TKind::DropConnection:
            DropConnection(Request, Response);
            return;
        case TSandboxFault::TKind::EmptyBody:
            Response.status = 200;
            Response.set_content(std::string(), "application/octet-stream");
            return;
        case TSandboxFault::TKind::HttpStatus:
            Response.status = Fault->HttpStatus;
            Response.set_content("Server was unable to process request.", "text/plain; charset=utf-8");
            return;
        case TSandboxFault::TKind::Delay:
            // A HEAD waits before it is answered; a GET is slow in the middle of its body, so that a client
            // can be seen giving up on a download that is under way.
            if (IsHead && !Pause(Fault->DelayMs))
                return;
            DelayMs = Fault->DelayMs;
            break;
        case TSandboxFault::TKind::ResultCode:
            break;
        }
    }
    if (Request.method != "GET" && !IsHead) {
        Response.status = 405;
        Response.set_header("Allow", "GET, HEAD");
        Response.set_content("Method not allowed.", "text/plain; charset=utf-8");
        return;
    }
    // The user name, password and ID come from the query string read as Windows-1251; the packet
    // service decides the status, content type and body.
    const QHash<QString, QString> Query = Windows1251Query(Request.target);
    TPacketService::TDownload Download;
    {
        std::lock_guard Lock(FMutex);
        FPacketService.ProcessDue();
        Download =
            FPacketService.Download(Query.value(u"UserName"_s), Query.value(u"Password"_s), Query.value(u"ID"_s));
    }
    Response.status = Download.Status;
    // Streaming is needed only for a GET with a delay and a successful body; every other answer is
    // sent whole.
    if (IsHead || DelayMs <= 0 || Download.Status != 200) {
        // httplib leaves the body of a HEAD answer out and keeps its Content-Length.
        Response.set_content(Download.Body.toStdString(), Download.ContentType);
        return;
    }
    // The body is shared with the provider, which runs after this method returns. With a 10-byte
    // body Half is 5: the first call writes bytes 0 to 4, and the call at offset 5 waits DelayMs
    // before writing the rest. A stop during that wait returns false, which ends the transfer
    // half-way.
    const auto Body = std::make_shared<std::string>(Download.Body.toStdString());
    Response.set_content_provider(Body->size(), Download.ContentType,
                                  [this, Body, DelayMs, Half = Body->size() / 2](std::size_t Offset, std::size_t Length,
                                                                                 httplib::DataSink &Sink) {
                                      if (Offset == 0 && Half > 0)
                                          return Sink.write(Body->data(), Half);
                                      if (Offset == Half && !Pause(DelayMs))
                                          return false;
                                      return Sink.write(Body->data() + Offset, Length);
                                  });
}

// Faults are matched by the page's operation name and answered as HTML. Only GET is served, and
// the page is built under FMutex from the Windows-1251 query.
void TOperatorSandbox::TImpl::HandleSite(const httplib::Request &Request, httplib::Response &Response,
                                         const QString &Operation)
{
    Record(Request, Operation);
    const std::optional<TSandboxFault> Fault = TakeFault(Operation, false);
    if (Fault && AnswerFault(*Fault, Request, Response, "text/html; charset=utf-8",
                             QByteArrayLiteral("<html><body><h1>Server Error</h1></body></html>"), QByteArray()))
        return;
    if (Request.method != "GET") {
        Response.status = 405;
        Response.set_header("Allow", "GET");
        Response.set_content("Method not allowed.", "text/plain; charset=utf-8");
        return;
    }
    const QHash<QString, QString> Query = Windows1251Query(Request.target);
    TAccountSite::TPage Page;
    {
        std::lock_guard Lock(FMutex);
        Page = FAccountSite.Answer(Operation, Query);
    }
    Response.status = Page.Status;
    Response.set_content(Page.Body.toStdString(), Page.ContentType);
}

// A message is Enqueued until FDeliveryDelay has passed since SentAt, then Delivered or
// Undelivered according to its number. With a delay of 2000 ms, a message sent 500 ms ago is
// Enqueued and reaches its final state at 2000 ms. The state is worked out on each call and never
// stored.
QString TOperatorSandbox::TImpl::StateOf(const TSandboxMessage &Message) const
{
    if (Message.SentAt.msecsTo(QDateTime::currentDateTimeUtc()) < FDeliveryDelay.count())
        return u"Enqueued"_s;
    return FUndeliverable.contains(Message.Phone) ? u"Undelivered"_s : u"Delivered"_s;
}

// Called with FMutex held after every change, and does nothing without a state file. A change made
// at least SaveInterval after the last write is written at once. A sooner one only marks the state
// dirty and wakes the saver thread, started here the first time, which writes once the interval
// has passed.
void TOperatorSandbox::TImpl::SaveState()
{
    if (FOptions.StateFile.isEmpty())
        return;
    FStateDirty = true;
    if (std::chrono::steady_clock::now() - FLastSave >= SaveInterval) {
        WriteStateFile();
        return;
    }
    if (!FSaver.joinable())
        FSaver = std::thread([this] { SaveLater(); });
    FSaverCondition.notify_all();
}

// Holds FMutex except while waiting. It sleeps until a change is pending and then until
// SaveInterval after the last write. If SaveState wrote in the meantime, FStateDirty is already
// clear and nothing is written twice; a stop cuts the second wait short and still writes what is
// pending.
void TOperatorSandbox::TImpl::SaveLater()
{
    std::unique_lock Lock(FMutex);
    while (!FSaverStopping) {
        FSaverCondition.wait(Lock, [this] { return FSaverStopping || FStateDirty; });
        if (FSaverStopping)
            break;
        FSaverCondition.wait_until(Lock, FLastSave + SaveInterval, [this] { return FSaverStopping; });
        if (FStateDirty)
            WriteStateFile();
    }
}

// The flag is set under the lock, so the saver cannot miss the wake-up between its check and its
// wait. After the join, any change that came too late for the saver is written here, so nothing
// pending is lost.
void TOperatorSandbox::TImpl::StopSaving()
{
    {
        std::lock_guard Lock(FMutex);
        FSaverStopping = true;
    }
    FSaverCondition.notify_all();
    if (FSaver.joinable())
        FSaver.join();
    std::lock_guard Lock(FMutex);
    if (FStateDirty)
        WriteStateFile();
}

// Clears the dirty flag and stamps the time before writing, so a failed write is not retried until
// the next change. Money is stored as decimal text so amounts read back exactly. QSaveFile
// replaces the old file only on commit, so a failed save leaves the previous file whole, and the
// reason goes to FErrorText.
void TOperatorSandbox::TImpl::WriteStateFile()
{
    FStateDirty = false;
    FLastSave = std::chrono::steady_clock::now();
    QJsonArray Accounts;
    for (const TSandboxAccount &Account : std::as_const(FAccounts)) {
        Accounts.append(QJsonObject{
            {u"UserName"_s, Account.UserName},
            {u"Password"_s, Account.Password},
            {u"Enabled"_s, Account.Enabled},
            {u"Balance"_s, Account.Balance.ToDecimalText()},
            {u"Tariff"_s, Account.Tariff.ToDecimalText()},
            {u"SenderAddresses"_s, ToJson(Account.SenderAddresses)},
            {u"PendingAddresses"_s, ToJson(Account.PendingAddresses)},
            {u"PacketsEnabled"_s, Account.PacketsEnabled},
            {u"Email"_s, Account.Email},
            {u"Phone"_s, Account.Phone},
        });
    }
    QJsonArray Messages;
    for (const TSandboxMessage &Message : std::as_const(FMessages)) {
        Messages.append(QJsonObject{
            {u"MessageID"_s, Message.MessageID},
            {u"UserName"_s, Message.UserName},
            {u"Phone"_s, Message.Phone},
            {u"Sender"_s, Message.Sender},
            {u"Text"_s, Message.Text},
            {u"IsFlash"_s, Message.IsFlash},
            {u"LifeTimeMinutes"_s, Message.LifeTimeMinutes},
            {u"Segments"_s, Message.Segments},
            {u"SentAt"_s, Message.SentAt.toString(Qt::ISODateWithMs)},
        });
    }
    const QJsonObject State{
        {u"Accounts"_s, Accounts},
        {u"Messages"_s, Messages},
        {u"Undeliverable"_s, ToJson(QStringList(FUndeliverable.begin(), FUndeliverable.end()))},
        {u"BlockedWords"_s, ToJson(FBlockedWords)},
        {u"Packets"_s, FPacketService.ToJson()},
        {u"Customers"_s, FCustomerService.ToJson()},
    };
    QSaveFile File(FOptions.StateFile);
    if (!File.open(QIODevice::WriteOnly) || File.write(QJsonDocument(State).toJson()) < 0 || !File.commit())
        FErrorText = u"Cannot save the state file "_s + FOptions.StateFile + u": " + File.errorString();
}

// No file configured, or a missing file, means a fresh start with no error. An unreadable file, or
// one that is not a JSON object, sets FErrorText and loads nothing. A field missing from an entry
// takes a default: Enabled is true, and money that does not parse is zero.
void TOperatorSandbox::TImpl::LoadState()
{
    if (FOptions.StateFile.isEmpty() || !QFile::exists(FOptions.StateFile))
        return;
    QFile File(FOptions.StateFile);
    if (!File.open(QIODevice::ReadOnly)) {
        FErrorText = u"Cannot read the state file "_s + FOptions.StateFile;
        return;
    }
    QJsonParseError Error;
    const QJsonDocument Document = QJsonDocument::fromJson(File.readAll(), &Error);
    if (!Document.isObject()) {
        FErrorText = u"The state file "_s + FOptions.StateFile + u" is damaged: " + Error.errorString();
        return;
    }
    const QJsonObject State = Document.object();
    for (const QJsonValue &Value : State.value(u"Accounts"_s).toArray()) {
        const QJsonObject Object = Value.toObject();
        TSandboxAccount Account;
        Account.UserName = Object.value(u"UserName"_s).toString();
        Account.Password = Object.value(u"Password"_s).toString();
        Account.Enabled = Object.value(u"Enabled"_s).toBool(true);
        Account.Balance = Currency::FromDecimalText(Object.value(u"Balance"_s).toString()).value_or(Currency());
        Account.Tariff = Currency::FromDecimalText(Object.value(u"Tariff"_s).toString()).value_or(Currency());
        Account.SenderAddresses = StringsOf(Object.value(u"SenderAddresses"_s));
        Account.PendingAddresses = StringsOf(Object.value(u"PendingAddresses"_s));
        // Files from before the packet service: the demo account always had it.
        Account.PacketsEnabled =
            Object.value(u"PacketsEnabled"_s).toBool(Account.UserName == QString::fromLatin1(DemoUserName));
        Account.Email = Object.value(u"Email"_s).toString();
        Account.Phone = Object.value(u"Phone"_s).toString();
        // Accounts are keyed by user name, so a name repeated in the file keeps its later entry.
        FAccounts.insert(Account.UserName, Account);
    }
    for (const QJsonValue &Value : State.value(u"Messages"_s).toArray()) {
        const QJsonObject Object = Value.toObject();
        TSandboxMessage Message;
        Message.MessageID = Object.value(u"MessageID"_s).toString();
        Message.UserName = Object.value(u"UserName"_s).toString();
        Message.Phone = Object.value(u"Phone"_s).toString();
        Message.Sender = Object.value(u"Sender"_s).toString();
        Message.Text = Object.value(u"Text"_s).toString();
        Message.IsFlash = Object.value(u"IsFlash"_s).toBool();
        Message.LifeTimeMinutes = Object.value(u"LifeTimeMinutes"_s).toInt();
        Message.Segments = Object.value(u"Segments"_s).toInt();
        // Read back as UTC, matching the currentDateTimeUtc values set when sending, so StateOf
        // measures the delay the same way.
        Message.SentAt = QDateTime::fromString(Object.value(u"SentAt"_s).toString(), Qt::ISODateWithMs).toUTC();
        // Entries without an ID, or with an ID already loaded, are skipped, so FMessageIndex keeps
        // one position per ID.
        if (Message.MessageID.isEmpty() || FMessageIndex.contains(Message.MessageID))
            continue;
        FMessageIndex.insert(Message.MessageID, FMessages.size());
        FMessages.append(Message);
    }
    for (const QString &Phone : StringsOf(State.value(u"Undeliverable"_s)))
        FUndeliverable.insert(Phone);
    FBlockedWords = StringsOf(State.value(u"BlockedWords"_s));
    // The helper services load their own sections after the accounts exist.
    FPacketService.Load(State.value(u"Packets"_s).toArray());
    FCustomerService.Load(State.value(u"Customers"_s).toObject());
}

TOperatorSandbox::TOperatorSandbox(TSandboxOptions Options)
    : FImpl(std::make_unique<TImpl>(std::move(Options)))
{
}

// Stops the server first; TImpl's destructor then writes any pending state.
TOperatorSandbox::~TOperatorSandbox()
{
    Stop();
}

bool TOperatorSandbox::Start()
{
    return FImpl->Start();
}

void TOperatorSandbox::Stop()
{
    FImpl->Stop();
}

// Read without the lock; only Start and Stop change it.
quint16 TOperatorSandbox::Port() const
{
    return FImpl->FPort;
}

// All three services live on the same local server, so every host is the one base URL.
void TOperatorSandbox::FillDeployment(TDeployment &Deployment) const
{
    Deployment.GatewayHost = BaseUrl();
    Deployment.GatewayNamespace = Namespace();
    Deployment.PacketHost = BaseUrl();
    Deployment.PacketNamespace = PacketNamespace();
    Deployment.CustomerHost = BaseUrl();
    Deployment.CustomerNamespace = CustomerNamespace();
    Deployment.CustomerActionPrefix = CustomerActionPrefix();
}

// The scheme follows the options; before Start, or after Stop, the port is 0.
QString TOperatorSandbox::BaseUrl() const
{
    return (FImpl->FOptions.Https ? u"https://127.0.0.1:"_s : u"http://127.0.0.1:"_s) + QString::number(Port());
}

QString TOperatorSandbox::Namespace() const
{
    return FImpl->FOptions.Namespace;
}

QString TOperatorSandbox::PacketNamespace() const
{
    return FImpl->FOptions.PacketNamespace;
}

QString TOperatorSandbox::CustomerNamespace() const
{
    return FImpl->FOptions.CustomerNamespace;
}

QString TOperatorSandbox::CustomerActionPrefix() const
{
    return FImpl->FOptions.CustomerActionPrefix;
}

QString TOperatorSandbox::ErrorText() const
{
    // Locked because the saver thread sets FErrorText when a write fails.
    std::lock_guard Lock(FImpl->FMutex);
    return FImpl->FErrorText;
}

// A user name that already exists is replaced whole.
void TOperatorSandbox::AddAccount(const TSandboxAccount &Account)
{
    std::lock_guard Lock(FImpl->FMutex);
    FImpl->FAccounts.insert(Account.UserName, Account);
    FImpl->SaveState();
}

void TOperatorSandbox::AddDemoAccount()
{
    const QString UserName = QString::fromLatin1(DemoUserName);
    // The lookup and the insert happen under one lock, so two concurrent calls cannot both add the
    // account.
    std::lock_guard Lock(FImpl->FMutex);
    // A demo account kept in the state file goes on with its own balance.
    if (FImpl->FAccounts.contains(UserName))
        return;
    TSandboxAccount Account;
    Account.UserName = UserName;
    Account.Password = QString::fromLatin1(DemoPassword);
    Account.Balance = DemoBalance();
    Account.Tariff = DemoTariff();
    Account.PacketsEnabled = true;
    FImpl->FAccounts.insert(UserName, Account);
    FImpl->SaveState();
}

std::optional<TSandboxAccount> TOperatorSandbox::Account(const QString &UserName) const
{
    std::lock_guard Lock(FImpl->FMutex);
    // Due packet work runs before the copy is taken, so any change it makes to the account is
    // already visible.
    FImpl->FPacketService.ProcessDue();
    const auto Found = FImpl->FAccounts.constFind(UserName);
    if (Found == FImpl->FAccounts.cend())
        return std::nullopt;
    return *Found;
}

namespace {

// Applies Change to the account of that name, if there is one, and keeps the state.
template <typename TImplType, typename TChange>
void ChangeAccount(TImplType &Impl, const QString &UserName, TChange Change)
{
    std::lock_guard Lock(Impl.FMutex);
    // An unknown name changes nothing and saves nothing.
    if (const auto Found = Impl.FAccounts.find(UserName); Found != Impl.FAccounts.end()) {
        Change(*Found);
        Impl.SaveState();
    }
}

} // namespace

void TOperatorSandbox::SetBalance(const QString &UserName, Currency Balance)
{
    ChangeAccount(*FImpl, UserName, [&](TSandboxAccount &Account) { Account.Balance = Balance; });
}

void TOperatorSandbox::SetEnabled(const QString &UserName, bool Enabled)
{
    ChangeAccount(*FImpl, UserName, [&](TSandboxAccount &Account) { Account.Enabled = Enabled; });
}

void TOperatorSandbox::ApproveAddress(const QString &UserName, const QString &Address)
{
    // Removes every pending entry equal to Address ignoring case, and adds Address in the caller's
    // spelling unless an approved address already matches it.
    ChangeAccount(*FImpl, UserName, [&](TSandboxAccount &Account) {
        Account.PendingAddresses.removeIf(
            [&](const QString &Pending) { return Pending.compare(Address, Qt::CaseInsensitive) == 0; });
        if (!ContainsCaseInsensitive(Account.SenderAddresses, Address))
            Account.SenderAddresses.append(Address);
    });
}

void TOperatorSandbox::SetPacketsEnabled(const QString &UserName, bool Enabled)
{
    ChangeAccount(*FImpl, UserName, [&](TSandboxAccount &Account) { Account.PacketsEnabled = Enabled; });
}

QString TOperatorSandbox::RegistrationCode(const QString &Login) const
{
    std::lock_guard Lock(FImpl->FMutex);
    return FImpl->FCustomerService.RegistrationCode(Login);
}

QStringList TOperatorSandbox::Reminders() const
{
    std::lock_guard Lock(FImpl->FMutex);
    return FImpl->FCustomerService.Reminders();
}

QString TOperatorSandbox::AccountSiteUrl() const
{
    return BaseUrl() + QLatin1StringView(TAccountSite::StartPagePath);
}

QString TOperatorSandbox::VersionFileUrl() const
{
    return BaseUrl() + QLatin1StringView(TAccountSite::VersionFilePath);
}

QString TOperatorSandbox::DownloadPageUrl() const
{
    return BaseUrl() + QLatin1StringView(TAccountSite::DownloadPagePath);
}

void TOperatorSandbox::SetVersionFile(const QByteArray &Content)
{
    std::lock_guard Lock(FImpl->FMutex);
    FImpl->FAccountSite.SetVersionFile(Content);
}

void TOperatorSandbox::SetLoginOtpAnswer(const std::optional<QByteArray> &Answer)
{
    std::lock_guard Lock(FImpl->FMutex);
    FImpl->FAccountSite.SetLoginOtpAnswer(Answer);
}

QStringList TOperatorSandbox::LoginKeys() const
{
    std::lock_guard Lock(FImpl->FMutex);
    return FImpl->FAccountSite.LoginKeys().keys();
}

QList<TSandboxPacket> TOperatorSandbox::Packets() const
{
    std::lock_guard Lock(FImpl->FMutex);
    FImpl->FPacketService.ProcessDue();
    return FImpl->FPacketService.Packets();
}

void TOperatorSandbox::SetBlockedWords(const QStringList &Words)
{
    std::lock_guard Lock(FImpl->FMutex);
    // The words apply from the next send on and are kept in the state file.
    FImpl->FBlockedWords = Words;
    FImpl->SaveState();
}

QList<TSandboxMessage> TOperatorSandbox::Messages() const
{
    std::lock_guard Lock(FImpl->FMutex);
    // Due packet work runs first, so the copy reflects it.
    FImpl->FPacketService.ProcessDue();
    return FImpl->FMessages;
}

void TOperatorSandbox::SetDeliveryDelay(std::chrono::milliseconds Delay)
{
    std::lock_guard Lock(FImpl->FMutex);
    // Applies at once to every message, old and new, because StateOf works states out on each
    // call; the delay is not kept in the state file.
    FImpl->FDeliveryDelay = Delay;
}

void TOperatorSandbox::SetUndeliverable(const QString &Phone)
{
    std::lock_guard Lock(FImpl->FMutex);
    // Stored without "+" because SendMessage only accepts digit-only numbers, so either spelling
    // given here matches in StateOf.
    FImpl->FUndeliverable.insert(StripPlus(Phone));
    FImpl->SaveState();
}

QString TOperatorSandbox::MessageState(const QString &MessageID) const
{
    std::lock_guard Lock(FImpl->FMutex);
    FImpl->FPacketService.ProcessDue();
    return FImpl->MessageState(MessageID);
}

void TOperatorSandbox::InjectFault(const TSandboxFault &Fault)
{
    // A fault with no uses left is ignored, since TakeFault removes a fault once its count reaches
    // zero.
    if (Fault.Count <= 0)
        return;
    std::lock_guard Lock(FImpl->FMutex);
    FImpl->FFaults.append(Fault);
}

void TOperatorSandbox::ClearFaults()
{
    std::lock_guard Lock(FImpl->FMutex);
    FImpl->FFaults.clear();
}

QList<TRecordedRequest> TOperatorSandbox::Requests() const
{
    std::lock_guard Lock(FImpl->FMutex);
    // Returns a copy, which the caller can read while new requests keep arriving.
    return FImpl->FRequests;
}

void TOperatorSandbox::ClearRequests()
{
    std::lock_guard Lock(FImpl->FMutex);
    FImpl->FRequests.clear();
}
