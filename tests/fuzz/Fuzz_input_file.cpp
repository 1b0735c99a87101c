// Input files of the file-driven sending: any bytes are read and decoded without a crash; lines written back
// (the remainder of a partly sent file) decode to the same lines; every line parses, and the packet file made
// of the lines reads back as the same phones and texts. Journal files of the sending are read without a crash.

#include "core/MessageText.h"
#include "sending/FileSending.h"
#include "sending/InputFile.h"
#include "sending/SendJournal.h"
#include "tests/fuzz/FuzzSupport.h"

#include <QFile>

using namespace Qt::Literals::StringLiterals;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size)
{
    const QByteArray Bytes(reinterpret_cast<const char *>(Data), qsizetype(Size));

    // The journal reader takes the same bytes: it must refuse or read them, nothing else.
    TJournalIdentity Identity;
    qint64 Handled = 0;
    qsizetype GoodLength = 0;
    if (TSendJournal::ReadJournalFile(Bytes, Identity, Handled, GoodLength))
        FUZZ_CHECK(GoodLength >= 0 && GoodLength <= Bytes.size() && Handled >= 0, u"journal read out of bounds"_s);

    TInputFile File;
    const QString FileName = WriteFuzzFile(u"input.txt"_s, Bytes);
    FUZZ_CHECK(File.Load(FileName) == TInputFile::TLoadResult::Loaded, u"the input file did not load"_s);
    FUZZ_CHECK(File.Bytes() == Bytes, u"the input file's bytes were read wrong"_s);
    File.Close();

    TInputFileText Text;
    if (!DecodeInputFile(Bytes, Text))
        return 0;

    // Every remainder (and the whole) comes back as the same lines.
    const qsizetype Count = Text.Lines.size();
    for (const qsizetype From : {qsizetype(0), Count / 2, Count > 0 ? Count - 1 : 0}) {
        QByteArray Written;
        if (!EncodeInputLines(Text, From, Count - From, Written))
            continue; // a character the encoding lacks: reported by the caller, nothing is lost
        TInputFileText Again;
        FUZZ_CHECK(DecodeInputFile(Written, Again), u"lines written back do not decode"_s);
        FUZZ_CHECK(Again.Lines == Text.Lines.mid(From, Count - From),
                   u"lines written back from "_s + QString::number(From) + u" read back differently"_s);
    }

    // The packet of the lines, written and read back: each line's phone and text as parsed.
    int Segments = 0;
    const QList<TPacketLine> Packet = BuildPacketLines(
        Text.Lines, 0, [](const QString &, const QString &) {}, Segments);
    int Expected = 0;
    for (const TPacketLine &Line : Packet) {
        FUZZ_CHECK(!Line.Phone.isEmpty(), u"a packet line without a phone"_s);
        const TInputLine Parsed = ParseInputLine(Text.Lines.at(Line.LineNumber - 1));
        FUZZ_CHECK(Parsed.Phone == Line.Phone && Parsed.Text == Line.Text, u"packet line differs from its line"_s);
        Expected += CountSmsParts(Line.Text);
    }
    FUZZ_CHECK(Segments == Expected, u"the packet's part count is not the sum of its messages'"_s);
    if (Packet.isEmpty())
        return 0;
    const QString PacketName = FuzzFolder() + u"/packet.txt"_s;
    FUZZ_CHECK(WritePacketFile(PacketName, Packet), u"the packet file could not be written"_s);
    QFile PacketFile(PacketName);
    FUZZ_CHECK(PacketFile.open(QIODevice::ReadOnly), u"the packet file could not be read"_s);
    TInputFileText PacketText;
    FUZZ_CHECK(DecodeInputFile(PacketFile.readAll(), PacketText), u"the packet file does not decode"_s);
    FUZZ_CHECK(PacketText.Lines.size() == Packet.size(),
               u"the packet file has "_s + QString::number(PacketText.Lines.size()) + u" lines for "_s +
                   QString::number(Packet.size()) + u" messages"_s);
    for (qsizetype I = 0; I < Packet.size(); ++I) {
        const QString &Line = PacketText.Lines[I];
        const qsizetype First = Line.indexOf(u';');
        const qsizetype Second = Line.indexOf(u';', First + 1);
        FUZZ_CHECK(First > 0 && Second > First, u"packet line without its fields: "_s + Visible(Line));
        const QString Phone = Packet[I].Phone.startsWith(u'+') ? Packet[I].Phone.mid(1) : Packet[I].Phone;
        FUZZ_CHECK(Line.left(First) == QString::number(Packet[I].LineNumber) &&
                       Line.mid(First + 1, Second - First - 1) == Phone,
                   u"packet line with a wrong number or phone: "_s + Visible(Line));
        FUZZ_CHECK(UnescapeLineBreaks(Line.mid(Second + 1)) == Packet[I].Text,
                   u"packet text '"_s + Visible(Packet[I].Text) + u"' reads back as '"_s +
                       Visible(UnescapeLineBreaks(Line.mid(Second + 1))) + u'\'');
    }
    return 0;
}
