#pragma once

#include <httplib.h>

// An HTTPS server that also answers plain HTTP on the same port. The operator serves its statistics download
// over plain HTTP at the host of its HTTPS services, so a sandbox with one port has to speak both: each
// connection is told apart by its first byte (a TLS connection starts with a handshake record). Requests of
// a plain connection reach the handler with Request.ssl unset.
class TDualProtocolServer : public httplib::SSLServer
{
public:
    using httplib::SSLServer::SSLServer;

private:
    bool process_and_close_socket(socket_t Socket) override;
    bool ServeConnection(httplib::Stream &Stream, socket_t Socket, SSL *Ssl);
    bool WaitForRequest(socket_t Socket, SSL *Ssl) const;
    SSL *AcceptTls(socket_t Socket);
};
