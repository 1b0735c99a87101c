// Packet upload through TSender against the in-process sandbox operator, side by side with the floor of the
// same work: zlib level 9 over the same file plus a minimal libcurl loop posting the same SOAP 1.2 header and
// 64 KiB chunk envelopes to the same endpoint. Rounds alternate which of the two goes first. The peak memory
// of the sender path is taken in a forked child (the sandbox, which keeps and unpacks what it receives,
// stays in the parent): the growth of its resident set over the upload.
//
// The sandbox is told to handle packets only a day after their last chunk, so that the upload measures the
// upload; it still checks on the last chunk that the whole archive unpacks, for both paths alike.

#include "BenchSupport.h"
#include "core/Startup.h"
#include "sandbox/OperatorSandbox.h"
#include "sending/Sender.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <curl/curl.h>
#include <fstream>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>
#include <zlib.h>

using namespace Qt::Literals::StringLiterals;

namespace {

using TClock = std::chrono::steady_clock;

// Uses the steady clock, so system clock changes during a run do not change the measured times.
double SecondsSince(TClock::time_point Start)
{
    return std::chrono::duration<double>(TClock::now() - Start).count();
}

// A mailing of Count messages as the program writes packet files: "n;7900xxxxxxx;text", UTF-8 with a
// byte-order mark, CR LF. Texts are Cyrillic or Latin words, 20 to 300 characters long. Returns the total
// of SMS parts (70 characters a part for Cyrillic, 160 for Latin; 67 and 153 when longer).
qint64 WriteMailing(const QString &FileName, int Count)
{
    static const QStringList Cyrillic = {
        u"Здравствуйте"_s, u"ваш"_s,       u"заказ"_s,   u"готов"_s,  u"к"_s,       u"выдаче"_s, u"скидка"_s,
        u"на"_s,           u"все"_s,       u"товары"_s,  u"только"_s, u"сегодня"_s, u"акция"_s,  u"магазин"_s,
        u"доставка"_s,     u"бесплатно"_s, u"при"_s,     u"оплате"_s, u"картой"_s,  u"код"_s,    u"подтверждения"_s,
        u"запись"_s,       u"к"_s,         u"врачу"_s,   u"завтра"_s, u"в"_s,       u"10:30"_s,  u"рублей"_s,
        u"баланс"_s,       u"пополнен"_s,  u"спасибо"_s, u"что"_s,    u"выбрали"_s, u"нас"_s,    u"ждём"_s,
        u"вас"_s,          u"по"_s,        u"адресу"_s,  u"улица"_s,  u"Ленина"_s,  u"дом"_s,    u"12"_s,
    };
    static const QStringList Latin = {
        u"Hello"_s,   u"your"_s,  u"order"_s,    u"is"_s,     u"ready"_s, u"for"_s,     u"pickup"_s,   u"discount"_s,
        u"on"_s,      u"all"_s,   u"items"_s,    u"today"_s,  u"only"_s,  u"free"_s,    u"delivery"_s, u"code"_s,
        u"confirm"_s, u"visit"_s, u"tomorrow"_s, u"at"_s,     u"10:30"_s, u"balance"_s, u"topped"_s,   u"up"_s,
        u"thank"_s,   u"you"_s,   u"shop"_s,     u"street"_s, u"promo"_s,
    };
    QFile File(FileName);
    if (!File.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return -1;
    // A fixed seed makes every run write the same file, so the sizes, part totals and upload times
    // stay comparable between runs.
    QRandomGenerator Random(1'000'003);
    QByteArray Block = "\xEF\xBB\xBF";
    qint64 Parts = 0;
    // Message numbers start at 1 and go up to Count, one line each.
    for (int I = 1; I <= Count; ++I) {
        const bool IsCyrillic = Random.bounded(2) == 0;
        const QStringList &Words = IsCyrillic ? Cyrillic : Latin;
        // bounded(281) gives 0 to 280, so Length runs from 20 to 300 characters.
        const int Length = 20 + int(Random.bounded(281));
        QString Text;
        Text.reserve(Length + 16);
        // Words are appended until the text reaches Length. The last word may overshoot, which is
        // why the text is truncated afterwards.
        while (Text.size() < Length) {
            if (!Text.isEmpty())
                Text += Random.bounded(12) == 0 ? u", "_s : u" "_s;
            Text += Words.at(Random.bounded(int(Words.size())));
        }
        // Cutting to exactly Length keeps the parts counted below in line with the text actually
        // written.
        Text.truncate(Length);
        const int Single = IsCyrillic ? 70 : 160;
        const int Multi = IsCyrillic ? 67 : 153;
        // Worked examples: a Cyrillic text of 150 characters exceeds 70, so it takes (150+66)/67 =
        // 3 parts. A Latin text of 160 takes 1 part. A Latin text of 161 takes (161+152)/153 = 2
        // parts.
        Parts += Length <= Single ? 1 : (Length + Multi - 1) / Multi;
        // The phone is "7900" plus the last seven digits of 1'000'000 + I % 9'000'000. For
        // example, I = 5 gives 79001000005, and I = 9'000'000 wraps back to 79001000000.
        Block += QByteArray::number(I) + ";7900" + QByteArray::number(1'000'000 + I % 9'000'000).right(7) + ';' +
                 Text.toUtf8() + "\r\n";
        // The text is buffered and written in blocks of at least 4 MiB (4 << 20 bytes), so a
        // million lines do not take a million small writes. Any short write aborts with -1.
        if (Block.size() >= (4 << 20)) {
            if (File.write(Block) != Block.size())
                return -1;
            Block.clear();
        }
    }
    // Writes the remainder that stayed below the block size, including the byte-order mark alone
    // when Count lines are fewer than a block.
    if (File.write(Block) != Block.size())
        return -1;
    return Parts;
}

// This is the libcurl write callback: it appends each piece of the response to the std::string
// passed as Target. Returning exactly Size * Count tells libcurl the data was taken. Any other
// value would make the transfer fail.
size_t Collect(char *Data, size_t Size, size_t Count, void *Target)
{
    static_cast<std::string *>(Target)->append(Data, Size * Count);
    return Size * Count;
}

// Returns the text between the first Open and the next Close after it. If either marker is
// missing, it returns an empty array, which the callers' comparisons then treat as a refusal.
QByteArray Between(const std::string &Text, const char *Open, const char *Close)
{
    const size_t Start = Text.find(Open);
    if (Start == std::string::npos)
        return {};
    const size_t From = Start + std::strlen(Open);
    const size_t End = Text.find(Close, From);
    return End == std::string::npos ? QByteArray() : QByteArray(Text.data() + From, qsizetype(End - From));
}

// The floor: the file deflated at level 9 in 1 MiB blocks, then the header and the 64 KiB chunks posted as
// bare SOAP 1.2 envelopes on one kept-alive connection. CompressSeconds receives the deflate part.
double RawUpload(const TOperatorSandbox &Sandbox, const QString &FileName, qint64 Segments, double &CompressSeconds,
                 qint64 &CompressedSize)
{
    // The clock starts before the file is opened, so the compress time includes reading the file.
    const auto Start = TClock::now();
    QFile File(FileName);
    if (!File.open(QIODevice::ReadOnly))
        return -1;
    z_stream Stream{};
    deflateInit(&Stream, Z_BEST_COMPRESSION);
    std::vector<char> Input(1 << 20);
    std::string Compressed;
    // The output buffer starts at a third of the file plus 64 KiB and is doubled whenever less
    // than 64 KiB stays free.
    Compressed.resize(size_t(File.size() / 3 + 65536));
    int Flush = Z_NO_FLUSH;
    do {
        const qint64 Read = File.read(Input.data(), qint64(Input.size()));
        // The last read, or an empty one, switches to Z_FINISH. That block closes the stream and
        // ends the outer loop.
        Flush = Read <= 0 || File.atEnd() ? Z_FINISH : Z_NO_FLUSH;
        Stream.next_in = reinterpret_cast<Bytef *>(Input.data());
        Stream.avail_in = uInt(std::max<qint64>(Read, 0));
        do {
            // Checking the free space before each deflate call keeps avail_out at 64 KiB or more.
            // Resizing may move the buffer, so next_out is recomputed from total_out every time.
            if (Compressed.size() - Stream.total_out < 65536)
                Compressed.resize(Compressed.size() * 2);
            Stream.next_out = reinterpret_cast<Bytef *>(Compressed.data()) + Stream.total_out;
            Stream.avail_out = uInt(Compressed.size() - Stream.total_out);
            // The inner loop repeats while deflate filled the whole output or, when finishing,
            // still had input left, so every block is consumed before the next read.
            deflate(&Stream, Flush);
        } while (Stream.avail_out == 0 || (Flush == Z_FINISH && Stream.avail_in > 0));
    } while (Flush != Z_FINISH);
    // Trims the buffer to the bytes deflate actually produced. That size is what the header
    // announces and the chunks cover.
    Compressed.resize(Stream.total_out);
    deflateEnd(&Stream);
    CompressedSize = qint64(Compressed.size());
    // The returned total also includes this deflate time, so main prints the upload alone as total
    // minus CompressSeconds.
    CompressSeconds = SecondsSince(Start);

    const QByteArray Namespace = Sandbox.PacketNamespace().toUtf8();
    const QByteArray Url = (Sandbox.BaseUrl() + u"/FileTransfer.asmx"_s).toUtf8();
    const QByteArray Open = "<?xml version=\"1.0\" encoding=\"utf-8\"?><soap12:Envelope "
                            "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
                            "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" "
                            "xmlns:soap12=\"http://www.w3.org/2003/05/soap-envelope\"><soap12:Body>";
    const QByteArray Close = "</soap12:Body></soap12:Envelope>";
    CURL *Curl = curl_easy_init();
    std::string Answer;
    curl_easy_setopt(Curl, CURLOPT_URL, Url.constData());
    curl_easy_setopt(Curl, CURLOPT_WRITEFUNCTION, &Collect);
    curl_easy_setopt(Curl, CURLOPT_WRITEDATA, &Answer);
    // An empty proxy string makes libcurl skip any proxy, including one set in the environment, so
    // the request goes straight to the sandbox.
    curl_easy_setopt(Curl, CURLOPT_PROXY, "");
    const auto Post = [&](const char *Operation, const QByteArray &Body) {
        const QByteArray Type =
            "Content-Type: application/soap+xml; charset=utf-8; action=\"" + Namespace + Operation + '"';
        curl_slist *Headers = curl_slist_append(nullptr, Type.constData());
        // An empty "Expect:" removes the 100-continue header libcurl adds to large POSTs, saving a
        // wait for the server's interim answer on every chunk.
        Headers = curl_slist_append(Headers, "Expect:");
        curl_easy_setopt(Curl, CURLOPT_HTTPHEADER, Headers);
        // libcurl does not copy POSTFIELDS, so Body must outlive the perform call. It does,
        // because the call happens inside this lambda.
        curl_easy_setopt(Curl, CURLOPT_POSTFIELDS, Body.constData());
        curl_easy_setopt(Curl, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(Body.size()));
        // Answer is cleared before each request, so it holds only the latest reply, which Between
        // then searches.
        Answer.clear();
        const CURLcode Code = curl_easy_perform(Curl);
        curl_slist_free_all(Headers);
        return Code == CURLE_OK;
    };
    const QByteArray Header = Open + "<SendRoublePacketHeader xmlns=\"" + Namespace +
                              "\"><userName>bench</userName><password>bench</password><isFlash>false</isFlash>"
                              "<lifeTime>10080</lifeTime><senderAddr>TESTSMS</senderAddr><fileSize>" +
                              QByteArray::number(CompressedSize) + "</fileSize><segmentsNumber>" +
                              QByteArray::number(Segments) + "</segmentsNumber></SendRoublePacketHeader>" + Close;
    // The header must come back with Result "OK". Its reply also carries the packet ID that every
    // chunk must name.
    if (!Post("SendRoublePacketHeader", Header) || Between(Answer, "<Result>", "</Result>") != "OK") {
        std::fprintf(stderr, "raw header refused: %s\n", Answer.c_str());
        curl_easy_cleanup(Curl);
        return -1;
    }
    const QByteArray PacketID = Between(Answer, "<PacketID>", "</PacketID>");
    QByteArray Body;
    // Chunks go out at 64 KiB offsets. For example, 150000 compressed bytes make chunks at 0,
    // 65536 and 131072, the last one 18928 bytes long.
    for (qint64 Offset = 0; Offset < CompressedSize; Offset += 65536) {
        const qint64 Length = std::min<qint64>(65536, CompressedSize - Offset);
        // fromRawData wraps the compressed bytes without copying them. They are base64-encoded
        // because the chunk travels inside XML.
        Body = Open + "<SendPacketChunk xmlns=\"" + Namespace + "\"><packetID>" + PacketID + "</packetID><chunkData>" +
               QByteArray::fromRawData(Compressed.data() + Offset, Length).toBase64() + "</chunkData><fileOffset>" +
               QByteArray::number(Offset) + "</fileOffset></SendPacketChunk>" + Close;
        // Every chunk except the last must be answered "Waiting". The last one, where offset plus
        // length reaches the compressed size, must be answered "OK".
        const QByteArray Expected = Offset + Length < CompressedSize ? "Waiting" : "OK";
        if (!Post("SendPacketChunk", Body) ||
            Between(Answer, "<SendPacketChunkResult>", "</SendPacketChunkResult>") != Expected) {
            std::fprintf(stderr, "raw chunk at %lld refused: %s\n", static_cast<long long>(Offset), Answer.c_str());
            curl_easy_cleanup(Curl);
            return -1;
        }
    }
    curl_easy_cleanup(Curl);
    return SecondsSince(Start);
}

// The sender path; CompressSeconds receives the time until the upload starts (the start event).
double SenderUpload(TSender &Sender, const QString &FileName, qint64 Segments, double &CompressSeconds,
                    QString &PacketID)
{
    const auto Start = TClock::now();
    // The callback passed first records the time at which the sender reports the upload start, and
    // its int argument is ignored. The remaining two callbacks are left empty.
    Sender.SendRoubleMessagesPacket(FileName, int(Segments), PacketID,
                                    [&](int) { CompressSeconds = SecondsSince(Start); }, {}, {});
    return SecondsSince(Start);
}

// Reads a "Field:" line from /proc/self/status. atol skips the spaces and stops at " kB", giving
// the value in KiB. It returns -1 if the field is not found.
long StatusKb(const char *Field)
{
    std::ifstream Status("/proc/self/status");
    std::string Line;
    const std::string Prefix = std::string(Field) + ':';
    while (std::getline(Status, Line)) {
        if (Line.rfind(Prefix, 0) == 0)
            return std::atol(Line.c_str() + Prefix.size());
    }
    return -1;
}

struct TPeak
{
    long BaseKb = 0;
    long PeakKb = 0;
};

// The sender path once more in a forked child: the growth of its peak resident set over the upload. The
// sandbox keeps serving from the parent's threads.
bool MeasurePeak(const TDeployment &Deployment, const QString &FileName, qint64 Segments, TPeak &Peak)
{
    // The child reports its TPeak through this pipe as raw bytes, since the two processes share no
    // memory after the fork.
    int Pipe[2];
    if (pipe(Pipe) != 0)
        return false;
    const pid_t Child = fork();
    if (Child < 0)
        return false;
    if (Child == 0) {
        close(Pipe[0]);
        TPeak Measured;
        {
            TSender Sender(Deployment);
            // The child builds and initializes its own sender, so the memory measured excludes the
            // parent's sender and its earlier rounds.
            Sender.Initialize(BenchProperties());
            std::ofstream("/proc/self/clear_refs") << "5"; // VmHWM := VmRSS
            // The base is read right after the reset, so the peak read later minus this base gives
            // the growth caused by the upload alone.
            Measured.BaseKb = StatusKb("VmHWM");
            QString PacketID;
            try {
                Sender.SendRoubleMessagesPacket(FileName, int(Segments), PacketID, {}, {}, {});
            } catch (...) {
                PacketID.clear();
            }
            // A failed or thrown upload leaves PacketID empty and is reported as PeakKb -1, which
            // the parent rejects.
            Measured.PeakKb = PacketID.isEmpty() ? -1 : StatusKb("VmHWM");
        }
        const bool Written = write(Pipe[1], &Measured, sizeof(Measured)) == ssize_t(sizeof(Measured));
        _exit(Written ? 0 : 1); // no destructors: the sandbox's threads live in the parent only
    }
    // Closing the parent's write end means read returns at end-of-file, instead of waiting
    // forever, if the child dies without writing.
    close(Pipe[1]);
    const bool Read = read(Pipe[0], &Peak, sizeof(Peak)) == ssize_t(sizeof(Peak));
    close(Pipe[0]);
    int Status = 0;
    // waitpid reaps the child and provides the exit status, which must be 0 for the measurement to
    // count.
    waitpid(Child, &Status, 0);
    return Read && WIFEXITED(Status) && WEXITSTATUS(Status) == 0 && Peak.PeakKb >= 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication Application(argc, argv);
    InitializeHelpers();
    // The first argument gives the rounds and the second the message count. Missing values fall
    // back to 3 rounds and a million messages, and zero or non-numeric values become 1.
    const int Rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    const int Count = argc > 2 ? std::max(1, std::atoi(argv[2])) : 1'000'000;

    QTemporaryDir Folder;
    if (!Folder.isValid())
        return 1;
    const QString FileName = Folder.filePath(u"packet.txt"_s);
    auto Start = TClock::now();
    // The part total returned here is passed to both uploads as their segment count. A negative
    // value means the file could not be written.
    const qint64 Segments = WriteMailing(FileName, Count);
    if (Segments < 0) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(FileName));
        return 1;
    }
    const qint64 FileSize = QFileInfo(FileName).size();
    std::printf("packet file: %d messages, %lld bytes, %lld SMS parts (written in %.1f s)\n", Count,
                static_cast<long long>(FileSize), static_cast<long long>(Segments), SecondsSince(Start));

    TSandboxOptions Options;
    Options.PacketProcessingDelay = std::chrono::hours(24);
    TOperatorSandbox Sandbox(Options);
    if (!StartBenchSandbox(Sandbox, true))
        return 1;
    const TDeployment Deployment = SandboxDeployment(Sandbox, true);
    TSender Sender(Deployment);
    Sender.Initialize(BenchProperties());

    std::vector<double> SenderTimes, RawTimes, Ratios;
    qint64 CompressedSize = 0;
    for (int Round = 0; Round < Rounds; ++Round) {
        double SenderSeconds = 0, SenderCompress = 0, RawSeconds = 0, RawCompress = 0;
        QString PacketID;
        for (int Turn = 0; Turn < 2; ++Turn) {
            // Each round swaps which of the two goes first.
            if ((Turn == 0) == (Round % 2 == 0)) {
                // On even rounds the sender goes first and on odd rounds the raw path does, so
                // neither always runs on a warmer cache.
                try {
                    SenderSeconds = SenderUpload(Sender, FileName, Segments, SenderCompress, PacketID);
                } catch (const std::exception &Error) {
                    std::fprintf(stderr, "sender: %s\n", Error.what());
                    return 1;
                }
            } else {
                // RawSeconds stays -1 when the raw path fails, and that is caught after both
                // turns.
                RawSeconds = RawUpload(Sandbox, FileName, Segments, RawCompress, CompressedSize);
            }
            Sandbox.ClearRequests(); // their bodies would pile up
        }
        // An empty packet ID from the sender, or -1 from the raw path, ends the benchmark before a
        // meaningless ratio is recorded.
        if (PacketID.isEmpty() || RawSeconds < 0) {
            std::fprintf(stderr, "an upload failed\n");
            return 1;
        }
        SenderTimes.push_back(SenderSeconds);
        RawTimes.push_back(RawSeconds);
        // A ratio above 1 means the sender path was slower than the floor in that round.
        Ratios.push_back(SenderSeconds / RawSeconds);
        std::printf("round %d: sender %.2f s (compress %.2f + upload %.2f), raw %.2f s (compress %.2f + upload "
                    "%.2f), ratio %.3f\n",
                    Round + 1, SenderSeconds, SenderCompress, SenderSeconds - SenderCompress, RawSeconds, RawCompress,
                    RawSeconds - RawCompress, Ratios.back());
        std::fflush(stdout);
    }
    // CompressedSize is the one set by the last raw round. Every round compresses the same file at
    // the same level.
    const qint64 Sizes[] = {FileSize, CompressedSize};
    std::printf("median: TSender.SendRoubleMessagesPacket %.2f s, zlib 9 + raw libcurl upload %.2f s, ratio %.3f "
                "(min %.3f, max %.3f; goal <= 1.15)\n",
                Median(SenderTimes), Median(RawTimes), Median(Ratios), *std::min_element(Ratios.begin(), Ratios.end()),
                *std::max_element(Ratios.begin(), Ratios.end()));

    TPeak Peak;
    if (!MeasurePeak(Deployment, FileName, Segments, Peak)) {
        std::fprintf(stderr, "the memory run failed\n");
        return 1;
    }
    // Both values are in KiB and come from the child's high-water mark.
    const long GrowthKb = Peak.PeakKb - Peak.BaseKb;
    std::printf("memory of the sender path: peak resident growth %ld KiB (%.1f MiB) over a base of %ld KiB; file "
                "%.1f MiB, compressed %.1f MiB (%.1f %%); goal <= file + compressed + a small constant = %.1f MiB\n",
                GrowthKb, GrowthKb / 1024.0, Peak.BaseKb, Sizes[0] / 1048576.0, Sizes[1] / 1048576.0,
                100.0 * double(Sizes[1]) / double(Sizes[0]), (Sizes[0] + Sizes[1]) / 1048576.0);
    return 0;
}
