/*
 * Runs a loopback HTTP proxy on its own threads. Start binds a listener on a port the kernel picks
 * and launches AcceptLoop, which gives each accepted client a thread running Serve. Serve reads
 * request heads one after another, records each one, checks the Basic credentials and the target,
 * and then either opens a CONNECT tunnel or rewrites an absolute-form request into origin form. It
 * forwards that request over a reused upstream connection, whose answers a second thread copies
 * back. One mutex guards all shared state; Stop reaches only sockets registered in FSockets,
 * shutting them down and joining every thread.
 */
#include "sandbox/ForwardingProxy.h"

#include <QSet>

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <list>
#include <mutex>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// Limits what is buffered while no head end has been found; the check comes before each read, so
// the buffer can grow up to one chunk past it before ReadHead gives up.
constexpr std::size_t MaxHeadSize = 64 * 1024;

// Loops because send may take only part of the data; MSG_NOSIGNAL turns a write to a closed peer
// into a failure return instead of SIGPIPE; a zero or negative result returns false with an
// unknown amount already sent.
bool SendAll(int Socket, const char *Data, std::size_t Size)
{
    while (Size > 0) {
        const ssize_t Sent = ::send(Socket, Data, Size, MSG_NOSIGNAL);
        if (Sent <= 0)
            return false;
        Data += Sent;
        Size -= static_cast<std::size_t>(Sent);
    }
    return true;
}

bool SendAll(int Socket, const std::string &Data)
{
    return SendAll(Socket, Data.data(), Data.size());
}

// Reads from Socket until Buffer holds a whole request head; the head leaves Buffer, what follows it stays.
bool ReadHead(int Socket, std::string &Buffer, std::string &Head)
{
    for (;;) {
        // The buffer is searched before any read, so a head that arrived together with the
        // previous request's body is served without blocking.
        const std::size_t End = Buffer.find("\r\n\r\n");
        if (End != std::string::npos) {
            Head = Buffer.substr(0, End + 4);
            Buffer.erase(0, End + 4);
            return true;
        }
        if (Buffer.size() > MaxHeadSize)
            return false;
        char Chunk[16384];
        const ssize_t Received = ::recv(Socket, Chunk, sizeof(Chunk), 0);
        // Zero means the peer closed; a close and an error both end Serve's request loop.
        if (Received <= 0)
            return false;
        Buffer.append(Chunk, static_cast<std::size_t>(Received));
    }
}

// Passes Length bytes of a request body on to Target (or drops them when Target is negative), first those
// already read into Buffer.
bool PassBody(int Client, int Target, std::string &Buffer, std::uint64_t Length)
{
    // Example: Length 100 with 30 bytes buffered sends those 30, then receives the remaining 70
    // from the client, never asking for more than remain, so bytes of the next request stay
    // unread.
    const std::size_t FromBuffer = static_cast<std::size_t>(std::min<std::uint64_t>(Length, Buffer.size()));
    if (Target >= 0 && !SendAll(Target, Buffer.data(), FromBuffer))
        return false;
    Buffer.erase(0, FromBuffer);
    Length -= FromBuffer;
    char Chunk[16384];
    while (Length > 0) {
        const ssize_t Received =
            ::recv(Client, Chunk, static_cast<std::size_t>(std::min<std::uint64_t>(Length, sizeof(Chunk))), 0);
        if (Received <= 0)
            return false;
        if (Target >= 0 && !SendAll(Target, Chunk, static_cast<std::size_t>(Received)))
            return false;
        Length -= static_cast<std::uint64_t>(Received);
    }
    return true;
}

// Copies bytes both ways until either side closes.
void Tunnel(int First, int Second)
{
    // Both directions share one poll with no timeout; a hang-up or error makes recv return 0 or
    // fail, which ends the tunnel, as does Stop shutting the sockets down.
    pollfd Sockets[2] = {{First, POLLIN, 0}, {Second, POLLIN, 0}};
    char Chunk[16384];
    for (;;) {
        if (::poll(Sockets, 2, -1) < 0)
            return;
        for (int Index = 0; Index < 2; ++Index) {
            if (Sockets[Index].revents == 0)
                continue;
            const ssize_t Received = ::recv(Sockets[Index].fd, Chunk, sizeof(Chunk), 0);
            if (Received <= 0 || !SendAll(Sockets[1 - Index].fd, Chunk, static_cast<std::size_t>(Received)))
                return;
        }
    }
}

// Copies bytes from From to To until From closes.
void Pipe(int From, int To)
{
    char Chunk[16384];
    for (;;) {
        // Blocking recv; it returns once From closes or is shut down, which is how CloseTarget and
        // Stop end this loop.
        const ssize_t Received = ::recv(From, Chunk, sizeof(Chunk), 0);
        if (Received <= 0 || !SendAll(To, Chunk, static_cast<std::size_t>(Received)))
            return;
    }
}

// Small writes go out at once: request heads and bodies are written separately.
void SetNoDelay(int Socket)
{
    const int Yes = 1;
    ::setsockopt(Socket, IPPROTO_TCP, TCP_NODELAY, &Yes, sizeof(Yes));
}

// Returns a connected descriptor with TCP_NODELAY set, or -1; the caller owns it and must register
// it for Stop to reach it.
int ConnectLoopback(quint16 Port)
{
    const int Socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (Socket < 0)
        return -1;
    sockaddr_in Address = {};
    Address.sin_family = AF_INET;
    Address.sin_port = htons(Port);
    Address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(Socket, reinterpret_cast<sockaddr *>(&Address), sizeof(Address)) != 0) {
        ::close(Socket);
        return -1;
    }
    SetNoDelay(Socket);
    return Socket;
}

struct TRequestHead
{
    QByteArray Method;
    QByteArray Target;
    QByteArray Version;
    QList<QPair<QByteArray, QByteArray>> Headers;

    // Returns the first header of that name, matched case-insensitively; an absent header gives an
    // empty array, which callers treat as not sent.
    QByteArray Header(const char *Name) const
    {
        for (const auto &[Key, Value] : Headers) {
            if (Key.compare(Name, Qt::CaseInsensitive) == 0)
                return Value;
        }
        return {};
    }
};

// Splitting on LF and trimming accepts CRLF and bare LF; lines without a colon after their first
// character, such as the closing blank lines, are skipped. Only the request line can fail: it must
// split into exactly three parts, so a double space yields four.
bool ParseHead(const std::string &Text, TRequestHead &Head)
{
    const QList<QByteArray> Lines = QByteArray::fromStdString(Text).split('\n');
    const QList<QByteArray> RequestLine = Lines.value(0).trimmed().split(' ');
    if (RequestLine.size() != 3)
        return false;
    Head.Method = RequestLine[0];
    Head.Target = RequestLine[1];
    Head.Version = RequestLine[2];
    for (qsizetype Index = 1; Index < Lines.size(); ++Index) {
        const QByteArray Line = Lines[Index].trimmed();
        const qsizetype Colon = Line.indexOf(':');
        if (Colon > 0)
            Head.Headers.append({Line.left(Colon).trimmed(), Line.mid(Colon + 1).trimmed()});
    }
    return true;
}

// The host and port of "host:port" or of an "http://host[:port]/path" address, with the path. Only this
// machine's loopback address is accepted.
struct TTarget
{
    bool IsValid = false;
    quint16 Port = 0;
    QByteArray Path;
};

TTarget ParseTarget(const QByteArray &Method, const QByteArray &Target)
{
    TTarget Result;
    QByteArray Authority = Target;
    quint16 DefaultPort = 0;
    if (Method != "CONNECT") {
        if (!Target.toLower().startsWith("http://"))
            return Result;
        Authority = Target.mid(7);
        const qsizetype Slash = Authority.indexOf('/');
        Result.Path = Slash < 0 ? QByteArray("/") : Authority.mid(Slash);
        Authority = Slash < 0 ? Authority : Authority.left(Slash);
        DefaultPort = 80;
    }
    const qsizetype Colon = Authority.lastIndexOf(':');
    const QByteArray Host = (Colon < 0 ? Authority : Authority.left(Colon)).toLower();
    if (Host != "127.0.0.1" && Host != "localhost")
        return Result;
    // IsNumber starts true only when a default port applies; with a colon, toUInt overwrites it,
    // so a CONNECT target without a port fails.
    bool IsNumber = Colon < 0 && DefaultPort != 0;
    const uint Port = Colon < 0 ? DefaultPort : Authority.mid(Colon + 1).toUInt(&IsNumber);
    if (!IsNumber || Port == 0 || Port > 65535)
        return Result;
    Result.Port = static_cast<quint16>(Port);
    Result.IsValid = true;
    return Result;
}

// Serve may read another request after the 407 and the 502; after the 403 and the 400 it closes,
// and only the 400 announces that.
const std::string ProxyAuthenticationRequired = "HTTP/1.1 407 Proxy Authentication Required\r\n"
                                                "Proxy-Authenticate: Basic realm=\"sandbox\"\r\n"
                                                "Content-Length: 0\r\n\r\n";
const std::string Forbidden = "HTTP/1.1 403 Forbidden\r\nContent-Length: 0\r\n\r\n";
const std::string BadGateway = "HTTP/1.1 502 Bad Gateway\r\nContent-Length: 0\r\n\r\n";
const std::string BadRequest = "HTTP/1.1 400 Bad Request\r\nConnection: close\r\nContent-Length: 0\r\n\r\n";

} // namespace

class TForwardingProxy::TImpl
{
public:
    void AcceptLoop();
    void Serve(int Client);
    bool Register(int Socket); // false once the proxy is stopping
    void Unregister(int Socket);
    void Record(const TEntry &Entry);

    mutable std::mutex FMutex;
    QByteArray FExpectedAuthorization; // the Basic token; empty: no credentials asked
    int FListener = -1;
    // Self-pipe: Stop writes one byte to FWake[1] so the poll in AcceptLoop returns.
    int FWake[2] = {-1, -1};
    quint16 FPort = 0;
    // Changed under FMutex; once it is true, Register refuses new sockets and AcceptLoop closes
    // new clients instead of serving them.
    bool FStopping = false;
    std::thread FAcceptThread;
    struct TClient
    {
        std::thread Thread;
        // Set by the client thread as its last act, so AcceptLoop can join finished threads
        // without blocking.
        std::shared_ptr<std::atomic<bool>> Done;
    };
    std::list<TClient> FClients;
    // Open client and upstream sockets; Stop shuts each down to unblock the thread using it.
    QSet<int> FSockets;
    QList<TEntry> FEntries;
    int FConnectionCount = 0;
};

// The FStopping check and the insertion share one lock, so either Stop sees the socket or the
// caller gets false and closes it itself.
bool TForwardingProxy::TImpl::Register(int Socket)
{
    std::lock_guard Lock(FMutex);
    if (FStopping)
        return false;
    FSockets.insert(Socket);
    return true;
}

// The socket leaves the set before it is closed, so Stop never shuts down a descriptor number
// already reused.
void TForwardingProxy::TImpl::Unregister(int Socket)
{
    {
        std::lock_guard Lock(FMutex);
        FSockets.remove(Socket);
    }
    ::close(Socket);
}

void TForwardingProxy::TImpl::Record(const TEntry &Entry)
{
    std::lock_guard Lock(FMutex);
    FEntries.append(Entry);
}

void TForwardingProxy::TImpl::AcceptLoop()
{
    pollfd Watched[2] = {{FListener, POLLIN, 0}, {FWake[0], POLLIN, 0}};
    for (;;) {
        // An interrupted poll is retried; any other failure ends accepting.
        if (::poll(Watched, 2, -1) < 0 && errno != EINTR)
            return;
        // A wake byte ends the loop even if a connection is waiting.
        if (Watched[1].revents != 0)
            return;
        if (Watched[0].revents == 0)
            continue;
        const int Client = ::accept4(FListener, nullptr, nullptr, SOCK_CLOEXEC);
        if (Client < 0)
            continue;
        SetNoDelay(Client);
        std::lock_guard Lock(FMutex);
        // Finished client threads are joined and dropped on each accept, so the list does not grow
        // with closed connections.
        FClients.remove_if([](TClient &Finished) {
            if (!*Finished.Done)
                return false;
            Finished.Thread.join();
            return true;
        });
        // Checked under the lock after accept, so a client accepted while Stop runs is closed here
        // instead of getting a thread.
        if (FStopping) {
            ::close(Client);
            return;
        }
        // Counted before the thread starts, so ConnectionCount also includes connections that
        // Serve later refuses.
        ++FConnectionCount;
        FSockets.insert(Client);
        auto Done = std::make_shared<std::atomic<bool>>(false);
        // The thread uses this; TImpl stays alive until Stop has joined it.
        FClients.push_back({std::thread([this, Client, Done] {
                                Serve(Client);
                                *Done = true;
                            }),
                            Done});
    }
}

void TForwardingProxy::TImpl::Serve(int Client)
{
    std::string Buffer;
    int Target = -1;
    quint16 TargetPort = 0;
    std::thread Back; // answers of an absolute-form target, on their way to the client
    // Shutting down first makes Pipe's recv return so Back can be joined; only then is the socket
    // unregistered and closed, so Back never reads a closed or reused descriptor.
    const auto CloseTarget = [&] {
        if (Target >= 0)
            ::shutdown(Target, SHUT_RDWR);
        if (Back.joinable())
            Back.join();
        if (Target >= 0)
            Unregister(Target);
        Target = -1;
    };
    // Copied once per connection, so credentials set later apply only to new connections.
    QByteArray Expected;
    {
        std::lock_guard Lock(FMutex);
        Expected = FExpectedAuthorization;
    }

    std::string HeadText;
    while (ReadHead(Client, Buffer, HeadText)) {
        TRequestHead Head;
        if (!ParseHead(HeadText, Head)) {
            SendAll(Client, BadRequest);
            break;
        }
        TEntry Entry;
        Entry.Method = Head.Method;
        Entry.Target = Head.Target;
        Entry.ProxyAuthorization = Head.Header("Proxy-Authorization");
        // simplified collapses runs of whitespace, so "Basic  token" still gives two words; the
        // scheme is compared case-insensitively, the token exactly.
        const QList<QByteArray> Credentials = Entry.ProxyAuthorization.simplified().split(' ');
        const bool Authorized = Expected.isEmpty() ||
                                (Credentials.size() == 2 && Credentials[0].compare("Basic", Qt::CaseInsensitive) == 0 &&
                                 Credentials[1] == Expected);
        const TTarget Destination = ParseTarget(Head.Method, Head.Target);
        // Every parsed head is recorded, refused ones included, before its body is touched.
        Entry.Allowed = Authorized && Destination.IsValid;
        Record(Entry);

        const bool IsChunked = Head.Header("Transfer-Encoding").toLower().contains("chunked");
        bool IsLength = true;
        const QByteArray LengthText = Head.Header("Content-Length");
        // An absent Content-Length counts as 0; one that does not parse ends the connection
        // without an answer.
        const std::uint64_t Length = LengthText.isEmpty() ? 0 : LengthText.toULongLong(&IsLength);
        if (!IsLength)
            break;
        // A chunked body cannot be skipped here, so a refused chunked request ends the connection
        // after the 407.
        if (!Authorized) {
            // The client may try again on this connection once the request's body is out of the way.
            if (!SendAll(Client, ProxyAuthenticationRequired) || IsChunked || !PassBody(Client, -1, Buffer, Length))
                break;
            continue;
        }
        if (!Destination.IsValid) {
            SendAll(Client, Forbidden);
            break;
        }

        // A tunnel ends the request loop whatever happens: bytes after the CONNECT head already in
        // Buffer go ahead to the target, then both sockets are joined until one side closes.
        if (Head.Method == "CONNECT") {
            // An upstream kept from earlier absolute-form requests is closed first.
            CloseTarget();
            const int Tunnelled = ConnectLoopback(Destination.Port);
            if (Tunnelled < 0) {
                if (!SendAll(Client, BadGateway))
                    break;
                continue;
            }
            if (!Register(Tunnelled)) {
                ::close(Tunnelled);
                break;
            }
            if (SendAll(Client, "HTTP/1.1 200 Connection established\r\n\r\n") && SendAll(Tunnelled, Buffer))
                Tunnel(Client, Tunnelled);
            Unregister(Tunnelled);
            break;
        }

        // One upstream stays open across requests and is reused while the port is the same; a new
        // port closes it and joins its Back thread first.
        if (Target < 0 || TargetPort != Destination.Port) {
            CloseTarget();
            Target = ConnectLoopback(Destination.Port);
            if (Target < 0) {
                // After a 502 the body is read and dropped, so the next request head lines up.
                if (!SendAll(Client, BadGateway) || IsChunked || !PassBody(Client, -1, Buffer, Length))
                    break;
                continue;
            }
            if (!Register(Target)) {
                ::close(Target);
                Target = -1;
                break;
            }
            TargetPort = Destination.Port;
            // When the target closes, so does the client's connection: the client sees what the target did.
            Back = std::thread([Client, From = Target] {
                Pipe(From, Client);
                ::shutdown(Client, SHUT_RDWR);
            });
        }
        std::string Rewritten =
            QByteArray(Head.Method + ' ' + Destination.Path + ' ' + Head.Version + "\r\n").toStdString();
        for (const auto &[Name, Value] : std::as_const(Head.Headers)) {
            if (Name.compare("Proxy-Authorization", Qt::CaseInsensitive) != 0 &&
                Name.compare("Proxy-Connection", Qt::CaseInsensitive) != 0)
                Rewritten += QByteArray(Name + ": " + Value + "\r\n").toStdString();
        }
        Rewritten += "\r\n";
        if (!SendAll(Target, Rewritten))
            break;
        if (IsChunked) {
            // No more request boundaries to follow: the rest of the connection goes through as it is.
            if (SendAll(Target, Buffer))
                Pipe(Client, Target);
            break;
        }
        // Only Length bytes are passed, so the next round reads the following request head.
        if (!PassBody(Client, Target, Buffer, Length))
            break;
    }
    // Reached on every exit of the loop, including a closing client and Stop's shutdown.
    CloseTarget();
    Unregister(Client);
}

TForwardingProxy::TForwardingProxy()
    : FImpl(std::make_unique<TImpl>())
{
}

TForwardingProxy::~TForwardingProxy()
{
    Stop();
}

// An empty user name turns authentication off; otherwise the expected token is the Base64 of
// "user:password" in UTF-8, compared with the header's second word.
void TForwardingProxy::SetCredentials(const QString &UserName, const QString &Password)
{
    std::lock_guard Lock(FImpl->FMutex);
    FImpl->FExpectedAuthorization =
        UserName.isEmpty() ? QByteArray() : (UserName + u':' + Password).toUtf8().toBase64();
}

bool TForwardingProxy::Start()
{
    // Calling Start while already listening does nothing and returns true.
    if (FImpl->FListener >= 0)
        return true;
    const int Listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (Listener < 0)
        return false;
    const int Reuse = 1;
    ::setsockopt(Listener, SOL_SOCKET, SO_REUSEADDR, &Reuse, sizeof(Reuse));
    sockaddr_in Address = {};
    Address.sin_family = AF_INET;
    Address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t Size = sizeof(Address);
    // The zero port in Address lets the kernel pick a free port, which getsockname reads back.
    if (::bind(Listener, reinterpret_cast<sockaddr *>(&Address), sizeof(Address)) != 0 || ::listen(Listener, 64) != 0 ||
        ::getsockname(Listener, reinterpret_cast<sockaddr *>(&Address), &Size) != 0 ||
        ::pipe2(FImpl->FWake, O_CLOEXEC) != 0) {
        ::close(Listener);
        return false;
    }
    FImpl->FListener = Listener;
    FImpl->FPort = ntohs(Address.sin_port);
    // Cleared before the thread starts, so a Start after Stop serves again.
    FImpl->FStopping = false;
    FImpl->FAcceptThread = std::thread([Impl = FImpl.get()] { Impl->AcceptLoop(); });
    return true;
}

void TForwardingProxy::Stop()
{
    // Does nothing when not listening, so the destructor can run after an explicit Stop.
    if (FImpl->FListener < 0)
        return;
    {
        std::lock_guard Lock(FImpl->FMutex);
        // Shutting down instead of closing unblocks each thread's recv or poll while the thread
        // still owns the descriptor and closes it itself.
        FImpl->FStopping = true;
        for (const int Socket : std::as_const(FImpl->FSockets))
            ::shutdown(Socket, SHUT_RDWR);
    }
    const char Wake = 0;
    // One byte on the pipe ends AcceptLoop's poll.
    [[maybe_unused]] const ssize_t Written = ::write(FImpl->FWake[1], &Wake, 1);
    // Joined before the second pass, so no client can be accepted after that pass.
    FImpl->FAcceptThread.join();
    {
        // Connections accepted meanwhile end as well.
        std::lock_guard Lock(FImpl->FMutex);
        for (const int Socket : std::as_const(FImpl->FSockets))
            ::shutdown(Socket, SHUT_RDWR);
    }
    // Joined without the lock, since client threads take FMutex in Register, Unregister and
    // Record.
    for (TImpl::TClient &Client : FImpl->FClients)
        Client.Thread.join();
    FImpl->FClients.clear();
    ::close(FImpl->FListener);
    ::close(FImpl->FWake[0]);
    ::close(FImpl->FWake[1]);
    FImpl->FListener = -1;
    FImpl->FWake[0] = FImpl->FWake[1] = -1;
    FImpl->FPort = 0;
}

quint16 TForwardingProxy::Port() const
{
    return FImpl->FPort;
}

QString TForwardingProxy::Address() const
{
    return u"127.0.0.1:"_s + QString::number(Port());
}

QList<TForwardingProxy::TEntry> TForwardingProxy::Entries() const
{
    std::lock_guard Lock(FImpl->FMutex);
    return FImpl->FEntries;
}

int TForwardingProxy::ConnectionCount() const
{
    std::lock_guard Lock(FImpl->FMutex);
    return FImpl->FConnectionCount;
}
