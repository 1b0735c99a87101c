/*
 * Tests the GSM modem driver's static encoding steps: whether a text fits the 7-bit alphabet,
 * conversion to septets, validity octets, 7-bit packing, PDU assembly, splitting into parts and
 * error texts of AT answers. The round-trip test chains them as a message goes: Is7BitString picks
 * the coding, ToGsmAlphabet converts 7-bit text, SplitIntoParts cuts it, and BuildPdu encodes each
 * part. The simulated modem's decoder reads those PDUs back, and a separate test shows it rejects
 * malformed ones. One test checks that the driver refuses to run unless both of its callbacks are
 * assigned.
 */
#include "modem/GsmModem.h"

#include "core/Exception.h"
#include "sandbox/ModemSimulator.h"
#include "tests/core/QtPrinters.h"

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// Concatenates Piece Count times; a Count of zero or less gives an empty string.
QString Repeat(const QString &Piece, int Count)
{
    QString Result;
    for (int I = 0; I < Count; ++I)
        Result += Piece;
    return Result;
}

// Sizes are in UTF-16 units, which for converted GSM text equal septets, since ToGsmAlphabet
// yields one character per septet.
QList<int> PieceSizes(const QStringList &Pieces)
{
    QList<int> Sizes;
    for (const QString &Piece : Pieces)
        Sizes.append(int(Piece.size()));
    return Sizes;
}

} // namespace

TEST(GsmModemTest, SevenBitTextsAreThoseTheDefaultAlphabetCarries)
{
    struct TCase
    {
        QString Text;
        bool SpecialInUnicode;
        bool Expected;
    };
    // SpecialInUnicode makes extension characters such as braces and tilde disqualify a text;
    // without it they count as 7-bit. Tab, CR, LF and DEL are accepted, while backquote, Cyrillic
    // and é are not.
    const TCase Cases[] = {
        {u""_s, false, true},
        {u"Hello, world! 0123 @$_"_s, false, true},
        {u"tab\tand\r\nbreaks\x7f"_s, false, true},
        {u"back`quote"_s, false, false},
        {u"Привет"_s, false, false},
        {u"caf\u00e9"_s, false, false},
        {u"{braces}"_s, false, true},
        {u"{braces}"_s, true, false},
        {u"a~b"_s, true, false},
        {u"plain"_s, true, true},
    };
    for (const TCase &Case : Cases)
        EXPECT_EQ(TGSMModem::Is7BitString(Case.Text, Case.SpecialInUnicode), Case.Expected)
            << Case.Text.toStdString() << " special " << Case.SpecialInUnicode;
}

TEST(GsmModemTest, GsmAlphabetMapsEscapesAndControlCharacters)
{
    struct TCase
    {
        QString Text;
        QList<int> Septets;
    };
    // Letters, digits, space and '!' keep their codes, while @ $ _ move to other positions. Each
    // extension character, including form feed, becomes 27 followed by its own code, so it costs
    // two septets. Other control characters become space (32).
    const TCase Cases[] = {
        {u"Az09 !"_s, {'A', 'z', '0', '9', ' ', '!'}},
        {u"@$_"_s, {0, 2, 17}},
        {u"\r\n"_s, {13, 10}},
        {u"[\\]^"_s, {27, 60, 27, 47, 27, 62, 27, 20}},
        {u"{|}~"_s, {27, 40, 27, 64, 27, 41, 27, 61}},
        {u"\f"_s, {27, 10}},
        {u"\t\x01\x7f"_s, {32, 32, 32}},
    };
    for (const TCase &Case : Cases) {
        const QString Septets = TGSMModem::ToGsmAlphabet(Case.Text);
        QList<int> Values;
        for (const QChar C : Septets)
            Values.append(C.unicode());
        EXPECT_EQ(Values, Case.Septets) << Case.Text.toStdString();
    }
}

TEST(GsmModemTest, ValidityPeriodFollowsTheRelativeFormat)
{
    // Zero and negative hours give the same octet as one hour, and 24 and 25 hours share one
    // octet. Every value from 673 hours up gives the same top octet as 1000.
    const std::pair<int, int> Cases[] = {{0, 0x0B},    {1, 0x0B},  {12, 0x8F},  {13, 0x91},  {24, 0xA7},
                                         {25, 0xA7},   {48, 0xA8}, {168, 0xAD}, {672, 0xC2}, {673, 0xC4},
                                         {1000, 0xC4}, {-5, 0x0B}}; // a negative lifetime must still give a valid octet
    for (const auto &[Hours, Octet] : Cases)
        EXPECT_EQ(TGSMModem::ValidityPeriodFromHours(Hours), Octet) << Hours << " hours";
}

TEST(GsmModemTest, Pack7BitWithAndWithoutTheFillBit)
{
    struct TCase
    {
        QString Text;
        bool FillBit;
        QByteArray Hex;
    };
    // With FillBit the septets are shifted by one bit, which is why Hello packs to different
    // octets in the two cases. An empty text packs to nothing.
    const TCase Cases[] = {
        {u"Hello"_s, false, "C8329BFD06"},
        {u"hellohello"_s, false, "E8329BFD4697D9EC37"}, // eight septets fill seven octets exactly
        {u"Hello"_s, true, "906536FB0D"},
        {u"A"_s, true, "82"},
        {u""_s, false, ""},
    };
    for (const TCase &Case : Cases)
        EXPECT_EQ(TGSMModem::Pack7Bit(Case.Text, Case.FillBit).toHex().toUpper(), Case.Hex)
            << Case.Text.toStdString() << " fill " << Case.FillBit;
}

TEST(GsmModemTest, PduFieldsForPhoneCodingFlashAndConcatenation)
{
    struct TCase
    {
        const char *Name;
        QString Piece;
        QString Phone;
        TSmsCoding Coding;
        int PartNumber;
        int PartCount;
        bool Flash;
        int Validity;
        QString Pdu;
    };
    // Hello is converted to septets once and reused as the 7-bit piece. Reference 0x2A goes into
    // every case, and concatenation is requested exactly when PartCount exceeds one.
    const QString Hello = TGSMModem::ToGsmAlphabet(u"Hello"_s);
    // Each case changes one thing against the worked example, so comparing its expected PDU with
    // the first shows which octets that change affects: plus sign, digit count, empty phone,
    // flash, UCS2 data or a part header.
    const TCase Cases[] = {
        {"worked example", Hello, u"+79001234567"_s, TSmsCoding::scGsm7Bit, 1, 1, false, 0xAD,
         u"0011000B919700214365F70000AD05C8329BFD06"_s},
        {"number without plus", Hello, u"79001234567"_s, TSmsCoding::scGsm7Bit, 1, 1, false, 0xAD,
         u"0011000B819700214365F70000AD05C8329BFD06"_s},
        {"even digit count", Hello, u"+790012345678"_s, TSmsCoding::scGsm7Bit, 1, 1, false, 0xAD,
         u"0011000C919700214365870000AD05C8329BFD06"_s},
        {"empty phone", Hello, u""_s, TSmsCoding::scGsm7Bit, 1, 1, false, 0xAD, u"00110000810000AD05C8329BFD06"_s},
        {"7-bit flash", Hello, u"+79001234567"_s, TSmsCoding::scGsm7Bit, 1, 1, true, 0xAD,
         u"0011000B919700214365F70010AD05C8329BFD06"_s},
        {"UCS2", u"Привет"_s, u"+79001234567"_s, TSmsCoding::scUCS2, 1, 1, false, 0xAD,
         u"0011000B919700214365F70008AD0C041F04400438043204350442"_s},
        {"UCS2 flash", u"Привет"_s, u"+79001234567"_s, TSmsCoding::scUCS2, 1, 1, true, 0x0B,
         u"0011000B919700214365F700180B0C041F04400438043204350442"_s},
        {"7-bit part 2 of 3", Hello, u"+79001234567"_s, TSmsCoding::scGsm7Bit, 2, 3, false, 0xAD,
         u"0051000B919700214365F70000AD0C0500032A0302906536FB0D"_s},
        {"UCS2 part 1 of 2", u"Пр"_s, u"+79001234567"_s, TSmsCoding::scUCS2, 1, 2, false, 0xAD,
         u"0051000B919700214365F70008AD0A0500032A0201041F0440"_s},
    };
    for (const TCase &Case : Cases)
        EXPECT_EQ(TGSMModem::BuildPdu(Case.Piece, Case.Phone, Case.Coding, 0x2A, Case.PartNumber, Case.PartCount,
                                      Case.PartCount > 1, Case.Flash, Case.Validity),
                  Case.Pdu)
            << Case.Name;
}

TEST(GsmModemTest, PartBoundariesAndPairsThatMustNotBeCut)
{
    struct TCase
    {
        const char *Name;
        QString Text; // septets or UTF-16 units
        TSmsCoding Coding;
        QList<int> Sizes;
    };
    // Gsm converts text to septets first, so the sizes below count septets; UCS2 pieces count
    // UTF-16 units.
    const auto Gsm = [](const QString &Text) { return TGSMModem::ToGsmAlphabet(Text); };
    const QString Emoji = u"\U0001F600"_s;
    // One message holds 160 septets or 70 UCS2 units; a longer text is split into parts of at most
    // 153 septets or 67 units. A part ends one early when its cut would separate an escape from
    // its code, or the halves of a surrogate pair. For example, 152 letters plus a brace put the
    // escape at 152 and its code at 153, so the parts are 152 and 2 + 20 = 22. Likewise, 81 braces
    // make 162 septets and split 152 and 10.
    const TCase Cases[] = {
        {"160 septets", Gsm(Repeat(u"a"_s, 160)), TSmsCoding::scGsm7Bit, {160}},
        {"161 septets", Gsm(Repeat(u"a"_s, 161)), TSmsCoding::scGsm7Bit, {153, 8}},
        {"306 septets", Gsm(Repeat(u"a"_s, 306)), TSmsCoding::scGsm7Bit, {153, 153}},
        {"307 septets", Gsm(Repeat(u"a"_s, 307)), TSmsCoding::scGsm7Bit, {153, 153, 1}},
        {"a brace costs two septets", Gsm(Repeat(u"a"_s, 159) + u"{"_s), TSmsCoding::scGsm7Bit, {153, 8}},
        {"80 braces fit one message", Gsm(Repeat(u"{"_s, 80)), TSmsCoding::scGsm7Bit, {160}},
        {"escape pair at the cut",
         Gsm(Repeat(u"a"_s, 152) + u"{"_s + Repeat(u"a"_s, 20)),
         TSmsCoding::scGsm7Bit,
         {152, 22}},
        {"81 braces", Gsm(Repeat(u"{"_s, 81)), TSmsCoding::scGsm7Bit, {152, 10}},
        {"70 UCS2", Repeat(u"ж"_s, 70), TSmsCoding::scUCS2, {70}},
        {"71 UCS2", Repeat(u"ж"_s, 71), TSmsCoding::scUCS2, {67, 4}},
        {"surrogate pair at the cut", Repeat(u"ж"_s, 66) + Emoji + Repeat(u"ж"_s, 10), TSmsCoding::scUCS2, {66, 12}},
        {"surrogate pair after the cut", Repeat(u"ж"_s, 67) + Emoji + Repeat(u"ж"_s, 10), TSmsCoding::scUCS2, {67, 12}},
    };
    for (const TCase &Case : Cases) {
        const QStringList Pieces = TGSMModem::SplitIntoParts(Case.Text, Case.Coding);
        EXPECT_EQ(PieceSizes(Pieces), Case.Sizes) << Case.Name;
        // Joining the parts must give back the input, so nothing is lost or doubled at a cut.
        EXPECT_EQ(Pieces.join(QString()), Case.Text) << Case.Name;
    }
}

TEST(GsmModemTest, MoreThan255PartsIsARangeError)
{
    // 255 parts of 153 septets is the limit; one septet more, or 67 × 255 + 1 UCS2 units, throws
    // EOverflow.
    EXPECT_EQ(TGSMModem::SplitIntoParts(Repeat(u"a"_s, 153 * 255), TSmsCoding::scGsm7Bit).size(), 255);
    EXPECT_THROW(TGSMModem::SplitIntoParts(Repeat(u"a"_s, 153 * 255 + 1), TSmsCoding::scGsm7Bit), EOverflow);
    EXPECT_THROW(TGSMModem::SplitIntoParts(Repeat(u"ж"_s, 67 * 255 + 1), TSmsCoding::scUCS2), EOverflow);
}

TEST(GsmModemTest, ErrorTextOfAnAnswer)
{
    // A +CMS ERROR with a known code gets a description appended, while other codes and +CME
    // errors stay bare. When several error lines appear, the last one is used. An empty answer
    // gives the no-answer text, and an answer without an error gives an empty string.
    const std::pair<QString, QString> Cases[] = {
        {u"\r\n+CMS ERROR: 38\r\n"_s, u"+CMS ERROR: 38 (неправильный номер телефона )"_s},
        {u"\r\n+CMS ERROR: 500\r\n"_s, u"+CMS ERROR: 500"_s},
        {u"\r\n+CME ERROR: 38\r\n"_s, u"+CME ERROR: 38"_s},
        {u"\r\nERROR\r\n\r\n+CMS ERROR: 304\r\n"_s, u"+CMS ERROR: 304"_s},
        {u""_s, u"Нет ответа от модема"_s},
        {u"\r\n+CMGS: 4\r\n"_s, u""_s},
    };
    for (const auto &[Answer, Text] : Cases)
        EXPECT_EQ(TGSMModem::GetErrorText(Answer), Text) << Answer.toStdString();
}

TEST(GsmModemTest, OperationsRefuseToRunWithoutBothEvents)
{
    // Each pass assigns only one of the two callbacks, and both a raw command and SendSms must
    // still throw.
    for (int Assigned = 0; Assigned < 2; ++Assigned) {
        TGSMModem Modem;
        if (Assigned == 1)
            Modem.OnSendCommand = [](const QString &) {};
        else
            Modem.OnWriteToLog = [](const QString &, bool) {};
        QString Response;
        int SentCount = 0;
        try {
            Modem.WriteCommandAndGetResponse(u"AT"_s, Response, 100, true);
            ADD_FAILURE() << "no exception";
        } catch (const Exception &Error) {
            EXPECT_EQ(Error.Message(), u"GsmModem.OnSendCommand is not assigned"_s);
        }
        EXPECT_THROW(Modem.SendSms(u"Hi"_s, u"+79001234567"_s, false, 168, SentCount), Exception);
    }
}

// Every message, cut and encoded by the driver, read back by the simulated modem's own decoder.
TEST(GsmModemTest, PartsDecodeBackToTheOriginalMessage)
{
    struct TCase
    {
        const char *Name;
        QString Text;
        QString Phone;
        bool Flash;
        int Hours;
        TSimulatedCoding Coding;
        int Parts;
    };
    // Both long texts are repeated until they need four parts; the Latin one carries extension
    // characters and the Cyrillic one a surrogate pair.
    const QString Latin = Repeat(u"The quick brown fox {jumps} over [the] lazy dog~ "_s, 9);
    const QString Cyrillic = Repeat(u"Съешь же ещё этих мягких французских булок \U0001F600 "_s, 5);
    const TCase Cases[] = {
        {"short Latin", u"Hello"_s, u"+79001234567"_s, false, 168, TSimulatedCoding::Gsm7Bit, 1},
        {"all extension characters", u"[\\]^{|}~ and\r\nbreaks @$_ \f"_s, u"79001234567"_s, false, 24,
         TSimulatedCoding::Gsm7Bit, 1},
        {"flash Cyrillic", u"Привет, мир!"_s, u"+380441234567"_s, true, 1, TSimulatedCoding::UCS2, 1},
        {"long Latin with braces", Latin, u"+79001234567"_s, false, 168, TSimulatedCoding::Gsm7Bit, 4},
        {"long Cyrillic with emoji", Cyrillic, u"+79001234567"_s, false, 72, TSimulatedCoding::UCS2, 4},
        {"backquote goes as UCS2", u"it`s"_s, u"+79001234567"_s, false, 168, TSimulatedCoding::UCS2, 1},
    };
    for (const TCase &Case : Cases) {
        SCOPED_TRACE(Case.Name);
        // Is7BitString picks the coding; 7-bit text is converted to septets before splitting,
        // while UCS2 text is split as it stands.
        const bool SevenBit = TGSMModem::Is7BitString(Case.Text, false);
        const TSmsCoding Coding = SevenBit ? TSmsCoding::scGsm7Bit : TSmsCoding::scUCS2;
        const QStringList Pieces =
            TGSMModem::SplitIntoParts(SevenBit ? TGSMModem::ToGsmAlphabet(Case.Text) : Case.Text, Coding);
        ASSERT_EQ(Pieces.size(), Case.Parts);
        QString Joined;
        for (int Part = 1; Part <= Pieces.size(); ++Part) {
            const QString Pdu =
                TGSMModem::BuildPdu(Pieces[Part - 1], Case.Phone, Coding, 200, Part, int(Pieces.size()),
                                    Pieces.size() > 1, Case.Flash, TGSMModem::ValidityPeriodFromHours(Case.Hours));
            QString Problem;
            // The declared length leaves out the leading octet, so a 40-digit PDU announces (40 -
            // 2) / 2 = 19.
            const std::optional<TDecodedSms> Sms =
                TModemSimulator::DecodeSubmitPdu(Pdu, int(Pdu.size() - 2) / 2, Problem);
            ASSERT_TRUE(Sms.has_value()) << Problem.toStdString();
            EXPECT_TRUE(Problem.isEmpty()) << Problem.toStdString();
            EXPECT_EQ(Sms->Number, Case.Phone);
            EXPECT_EQ(Sms->NumberType, Case.Phone.startsWith(u'+') ? 0x91 : 0x81);
            EXPECT_EQ(Sms->Coding, Case.Coding);
            // Flash messages must decode with message class 0, and others with no class, reported
            // as -1.
            EXPECT_EQ(Sms->MessageClass, Case.Flash ? 0 : -1);
            EXPECT_EQ(Sms->ValidityPeriod, TGSMModem::ValidityPeriodFromHours(Case.Hours));
            EXPECT_FALSE(Sms->StatusReportRequested);
            EXPECT_EQ(Sms->Concatenated, Pieces.size() > 1);
            // Part headers exist only for concatenated messages, which must carry reference 200,
            // the part's number and the total count.
            if (Sms->Concatenated) {
                EXPECT_EQ(Sms->Reference, 200);
                EXPECT_EQ(Sms->PartNumber, Part);
                EXPECT_EQ(Sms->PartCount, Pieces.size());
            }
            Joined += Sms->Text;
        }
        EXPECT_EQ(Joined, Case.Text);
    }
}

// The simulated modem refuses what a real one would refuse; otherwise the round trips prove nothing.
TEST(GsmModemTest, SimulatorRefusesMalformedPdus)
{
    const QString Good = u"0011000B919700214365F70000AD05C8329BFD06"_s;
    struct TCase
    {
        const char *Name;
        QString Pdu;
        int DeclaredLength;
    };
    // Each PDU breaks one rule. -1 is passed as the declared length wherever the fault lies
    // elsewhere, and every refusal must leave a reason in Problem.
    const TCase Cases[] = {
        {"announced length differs", Good, 20},
        {"odd digit count", Good + u"0"_s, -1},
        {"not hexadecimal", u"0011000B919700214365F70000AD05C8329BFD0G"_s, -1},
        {"user data cut short", Good.left(Good.size() - 2), -1},
        {"user data too long", Good + u"00"_s, -1},
        {"not a submit", u"0010000B919700214365F70000AD05C8329BFD06"_s, -1},
        {"odd number not padded", u"0011000B919700214365070000AD05C8329BFD06"_s, -1},
        {"part beyond the count", u"0051000B919700214365F70000AD0C0500032A0204906536FB0D"_s, -1},
    };
    for (const TCase &Case : Cases) {
        QString Problem;
        EXPECT_FALSE(TModemSimulator::DecodeSubmitPdu(Case.Pdu, Case.DeclaredLength, Problem).has_value()) << Case.Name;
        EXPECT_FALSE(Problem.isEmpty()) << Case.Name;
    }
    QString Problem;
    // The unaltered PDU with its correct length of 19 decodes, so each refusal above comes from
    // its own fault alone.
    EXPECT_TRUE(TModemSimulator::DecodeSubmitPdu(Good, 19, Problem).has_value());
}
