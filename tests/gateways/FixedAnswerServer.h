/*
 * Runs a cpp-httplib server on a loopback port in a thread of its own, and it answers every POST
 * path with the current body as text/xml. The constructor returns only once the server is
 * listening, and the destructor stops it and joins the thread. Tests point a client at Url(),
 * change the answer with SetBody and read the number of POSTs from Requests(). FMutex guards FBody
 * between the handler thread and SetBody, and the counter is atomic so that it can be read without
 * the lock.
 */
#pragma once

#include <QByteArray>
#include <QString>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpedantic"
#include <httplib.h>
#pragma GCC diagnostic pop

#include <atomic>
#include <mutex>
#include <thread>

// A loopback server that answers every POST with one fixed body: for answers no well-behaved operator
// would give.
class TFixedAnswerServer
{
public:
    explicit TFixedAnswerServer(QByteArray Body)
        : FBody(std::move(Body))
    {
        FServer.Post(".*", [this](const httplib::Request &, httplib::Response &Response) {
            ++FRequests;
            std::lock_guard Lock(FMutex);
            Response.set_content(FBody.toStdString(), "text/xml; charset=utf-8");
        });
        // Binding to any port lets the system choose a free one, so parallel tests do not clash.
        FPort = FServer.bind_to_any_port("127.0.0.1");
        FThread = std::thread([this] { FServer.listen_after_bind(); });
        // Waiting here means a request sent right after construction cannot arrive before the
        // server is listening.
        while (!FServer.is_running())
            std::this_thread::yield();
    }
    ~TFixedAnswerServer()
    {
        FServer.stop();
        FThread.join();
    }

    void SetBody(const QByteArray &Body)
    {
        std::lock_guard Lock(FMutex);
        FBody = Body;
    }
    QString Url() const { return QStringLiteral("http://127.0.0.1:%1").arg(FPort); }
    int Requests() const { return FRequests; }

    // A well-formed answer of Operation whose result element holds Fields.
    static QByteArray SoapAnswer(const QByteArray &Operation, const QByteArray &Fields)
    {
        return QByteArray("<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope "
                          "xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body><") +
               Operation + "Response xmlns=\"urn:x\"><" + Operation + "Result>" + Fields + "</" + Operation +
               "Result></" + Operation + "Response></soap:Body></soap:Envelope>";
    }

private:
    httplib::Server FServer;
    std::thread FThread;
    std::mutex FMutex;
    QByteArray FBody;
    int FPort = 0;
    std::atomic<int> FRequests{0};
};
