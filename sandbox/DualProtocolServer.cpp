/*
 * Serves plain HTTP and HTTPS on one listening socket. Each accepted connection's first byte is
 * peeked: a TLS handshake record starts a TLS session through the server's SSL context, and
 * anything else is read as plain HTTP. TConnectionStream adapts the socket, or its SSL object, to
 * httplib's Stream with the server's read and write timeouts. ServeConnection then runs the base
 * server's process_request once per keep-alive request. Waits between requests poll in short
 * steps, so they end soon after svr_sock_ is invalidated. The socket is shut down and closed on
 * every path.
 */
#include "sandbox/DualProtocolServer.h"

#include <arpa/inet.h>
#include <chrono>
#include <fcntl.h>
#include <mutex>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

// A client's TLS connection opens with a handshake record of this type, while a plain HTTP request
// opens with a method name.
constexpr unsigned char TlsHandshakeRecord = 0x16;
constexpr int PollStepMs = 10; // how often a waiting connection looks whether the server stops

// Converts httplib's seconds-and-microseconds pair into poll's milliseconds; 5 s plus 250000 µs
// gives 5250. Sub-millisecond remainders are dropped.
int Milliseconds(time_t Seconds, time_t Microseconds)
{
    return static_cast<int>(Seconds * 1000 + Microseconds / 1000);
}

// On EINTR, poll restarts with the full timeout. A hangup or error event also counts as ready, so
// the following read or write reports it.
bool WaitFor(socket_t Socket, short Events, int TimeoutMs)
{
    pollfd Descriptor = {Socket, Events, 0};
    int Result = 0;
    do {
        Result = ::poll(&Descriptor, 1, TimeoutMs);
    } while (Result < 0 && errno == EINTR);
    return Result > 0;
}

// If the address can't be read, Ip and Port stay untouched. For a family other than IPv4 or IPv6,
// Ip becomes empty and Port is kept.
void AddressOf(socket_t Socket, bool Peer, std::string &Ip, int &Port)
{
    sockaddr_storage Address = {};
    socklen_t Size = sizeof(Address);
    const int Result = Peer ? ::getpeername(Socket, reinterpret_cast<sockaddr *>(&Address), &Size)
                            : ::getsockname(Socket, reinterpret_cast<sockaddr *>(&Address), &Size);
    if (Result != 0)
        return;
    char Text[INET6_ADDRSTRLEN] = {};
    if (Address.ss_family == AF_INET) {
        const auto *V4 = reinterpret_cast<const sockaddr_in *>(&Address);
        ::inet_ntop(AF_INET, &V4->sin_addr, Text, sizeof(Text));
        Port = ntohs(V4->sin_port);
    } else if (Address.ss_family == AF_INET6) {
        const auto *V6 = reinterpret_cast<const sockaddr_in6 *>(&Address);
        ::inet_ntop(AF_INET6, &V6->sin6_addr, Text, sizeof(Text));
        Port = ntohs(V6->sin6_port);
    }
    Ip = Text;
}

// A connection's byte stream, plain or through TLS, with the server's read and write timeouts.
class TConnectionStream : public httplib::Stream
{
public:
    TConnectionStream(socket_t Socket, SSL *Ssl, int ReadTimeoutMs, int WriteTimeoutMs)
        : FSocket(Socket)
        , FSsl(Ssl)
        , FReadTimeoutMs(ReadTimeoutMs)
        , FWriteTimeoutMs(WriteTimeoutMs)
    {
    }

    bool is_readable() const override
    {
        // Bytes already decrypted into OpenSSL's buffer never show on the socket, so polling alone
        // could wait out the timeout with data ready.
        return (FSsl && SSL_pending(FSsl) > 0) || WaitFor(FSocket, POLLIN, FReadTimeoutMs);
    }
    bool is_writable() const override { return WaitFor(FSocket, POLLOUT, FWriteTimeoutMs); }

    ssize_t read(char *Buffer, size_t Size) override
    {
        if (!FSsl) {
            if (!is_readable())
                return -1;
            ssize_t Result = 0;
            do {
                Result = ::recv(FSocket, Buffer, Size, 0);
            } while (Result < 0 && errno == EINTR);
            return Result;
        }
        // SSL_read takes an int, so larger sizes are clamped and the caller receives a partial
        // count.
        const int Wanted = static_cast<int>(std::min<size_t>(Size, INT_MAX));
        for (;;) {
            if (SSL_pending(FSsl) == 0 && !WaitFor(FSocket, POLLIN, FReadTimeoutMs))
                return -1;
            const int Result = SSL_read(FSsl, Buffer, Wanted);
            if (Result > 0)
                return Result;
            const int Error = SSL_get_error(FSsl, Result);
            // A clean TLS close returns 0, just like recv at end of stream.
            if (Error == SSL_ERROR_ZERO_RETURN)
                return 0;
            if (Error != SSL_ERROR_WANT_READ && Error != SSL_ERROR_WANT_WRITE)
                return -1;
        }
    }

    ssize_t write(const char *Buffer, size_t Size) override
    {
        if (!is_writable())
            return -1;
        if (!FSsl) {
            ssize_t Result = 0;
            do {
                // MSG_NOSIGNAL makes a peer that has closed produce an EPIPE error instead of a
                // SIGPIPE.
                Result = ::send(FSocket, Buffer, Size, MSG_NOSIGNAL);
            } while (Result < 0 && errno == EINTR);
            return Result;
        }
        const int Wanted = static_cast<int>(std::min<size_t>(Size, INT_MAX));
        for (;;) {
            const int Result = SSL_write(FSsl, Buffer, Wanted);
            if (Result > 0)
                return Result;
            const int Error = SSL_get_error(FSsl, Result);
            if (Error != SSL_ERROR_WANT_WRITE && Error != SSL_ERROR_WANT_READ)
                return -1;
            // Waits for whichever direction OpenSSL asked for, using the write timeout.
            if (!WaitFor(FSocket, Error == SSL_ERROR_WANT_WRITE ? POLLOUT : POLLIN, FWriteTimeoutMs))
                return -1;
        }
    }

    void get_remote_ip_and_port(std::string &Ip, int &Port) const override { AddressOf(FSocket, true, Ip, Port); }
    void get_local_ip_and_port(std::string &Ip, int &Port) const override { AddressOf(FSocket, false, Ip, Port); }
    socket_t socket() const override { return FSocket; }

private:
    socket_t FSocket;
    SSL *FSsl;
    int FReadTimeoutMs;
    int FWriteTimeoutMs;
};

// Serializes SSL_new on the shared context across the threads that serve connections.
std::mutex ContextMutex;

} // namespace

// Buffered TLS bytes of a pipelined request return at once. Otherwise it polls in 10 ms steps
// until data arrives, poll fails with an error other than EINTR, the keep-alive deadline passes,
// or svr_sock_ becomes invalid as the server stops.
bool TDualProtocolServer::WaitForRequest(socket_t Socket, SSL *Ssl) const
{
    if (Ssl && SSL_pending(Ssl) > 0)
        return true;
    const auto Deadline = std::chrono::steady_clock::now() + std::chrono::seconds(keep_alive_timeout_sec_);
    while (svr_sock_ != INVALID_SOCKET) {
        pollfd Descriptor = {Socket, POLLIN, 0};
        const int Result = ::poll(&Descriptor, 1, PollStepMs);
        if (Result > 0)
            return true;
        if (Result < 0 && errno != EINTR)
            return false;
        if (std::chrono::steady_clock::now() >= Deadline)
            return false;
    }
    return false;
}

SSL *TDualProtocolServer::AcceptTls(socket_t Socket)
{
    SSL *Ssl = nullptr;
    {
        std::lock_guard Lock(ContextMutex);
        Ssl = SSL_new(ssl_context());
    }
    if (!Ssl)
        return nullptr;
    // The handshake runs on a non-blocking socket so that every step waits through WaitFor with
    // the read timeout. The old flags are restored afterwards for the stream.
    const int Flags = ::fcntl(Socket, F_GETFL);
    ::fcntl(Socket, F_SETFL, Flags | O_NONBLOCK);
    bool Accepted = SSL_set_fd(Ssl, Socket) == 1;
    while (Accepted) {
        const int Result = SSL_accept(Ssl);
        if (Result == 1)
            break;
        const int Error = SSL_get_error(Ssl, Result);
        const int TimeoutMs = Milliseconds(read_timeout_sec_, read_timeout_usec_);
        // The loop continues only for a want-read or want-write that becomes ready within the
        // timeout. Any other error or a timeout fails, and then the error queue is cleared and the
        // SSL object freed.
        if (!(Error == SSL_ERROR_WANT_READ && WaitFor(Socket, POLLIN, TimeoutMs)) &&
            !(Error == SSL_ERROR_WANT_WRITE && WaitFor(Socket, POLLOUT, TimeoutMs)))
            Accepted = false;
    }
    ::fcntl(Socket, F_SETFL, Flags);
    if (!Accepted) {
        ERR_clear_error();
        SSL_free(Ssl);
        return nullptr;
    }
    return Ssl;
}

bool TDualProtocolServer::ServeConnection(httplib::Stream &Stream, socket_t Socket, SSL *Ssl)
{
    bool Result = false;
    // At most keep_alive_max_count_ requests are served, and the last is told to close (Left ==
    // 1). The loop stops at a failed request or a closed connection. The result is false when no
    // request arrives.
    for (size_t Left = keep_alive_max_count_; Left > 0 && WaitForRequest(Socket, Ssl); --Left) {
        bool ConnectionClosed = false;
        Result = process_request(Stream, Left == 1, ConnectionClosed,
                                 [Ssl](httplib::Request &Request) { Request.ssl = Ssl; });
        if (!Result || ConnectionClosed)
            break;
    }
    return Result;
}

bool TDualProtocolServer::process_and_close_socket(socket_t Socket)
{
    bool Result = false;
    unsigned char First = 0;
    // MSG_PEEK leaves the byte in the socket, so the TLS handshake or the HTTP parser still reads
    // it.
    if (WaitForRequest(Socket, nullptr) && ::recv(Socket, &First, 1, MSG_PEEK) == 1) {
        const int ReadTimeoutMs = Milliseconds(read_timeout_sec_, read_timeout_usec_);
        const int WriteTimeoutMs = Milliseconds(write_timeout_sec_, write_timeout_usec_);
        if (First == TlsHandshakeRecord) {
            if (SSL *Ssl = AcceptTls(Socket)) {
                TConnectionStream Stream(Socket, Ssl, ReadTimeoutMs, WriteTimeoutMs);
                Result = ServeConnection(Stream, Socket, Ssl);
                // A graceful close only when the peer is still there to read it.
                if (Result)
                    SSL_shutdown(Ssl);
                SSL_free(Ssl);
                // Clears this thread's OpenSSL error queue so that a failed connection leaves no
                // errors for the next connection handled on the same thread.
                ERR_clear_error();
            }
        } else {
            TConnectionStream Stream(Socket, nullptr, ReadTimeoutMs, WriteTimeoutMs);
            Result = ServeConnection(Stream, Socket, nullptr);
        }
    }
    ::shutdown(Socket, SHUT_RDWR);
    ::close(Socket);
    return Result;
}
