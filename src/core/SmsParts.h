#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// How the text of one message travels.
enum class TSmsCoding
{
    scData8Bit = 0, // defined by the standard, never chosen
    scUCS2 = 1,
    scGsm7Bit = 2,
};

// Whose rule sizes a message.
enum class TSmsRoute
{
    Gateway, // the operator's web gateway: the parts the operator charges for
    Modem,   // our GSM modem driver: the PDUs it builds
};

// The one place that decides how a message is cut into SMS parts: its coding, the units it is measured in,
// where every part ends and so how many parts there are. The part counters and the modem driver both ask
// here, so a count is the number of parts that go out.
//
// Modem (GSM 03.38 and 03.40): a text of ASCII characters without the backquote goes in the 7-bit
// alphabet and is measured in septets, an extension character (form feed, [ \ ] ^ { | } ~) taking two: the
// escape septet and its code. Any other text goes in UCS-2, measured in UTF-16 units. 160 septets or 70
// units fit one message; a longer text goes in parts of at most 153 septets or 67 units, and no part ends
// between an escape septet and its code or between the two halves of a surrogate pair (that part holds one
// unit less).
//
// Gateway: the operator charges by characters (UTF-16 units). A text with a character of the extension
// table, the backquote or any code of 128 and above is sized by its Unicode rule (70, then 67 per part),
// any other text, control characters included, by its Latin rule (160, then 153 per part); the operator
// cuts the parts itself, so no pair shortens one.
class TSmsParts
{
public:
    static constexpr int Septets7BitSingle = 160;
    static constexpr int Septets7BitPerPart = 153;
    static constexpr int CharsUCS2Single = 70;
    static constexpr int CharsUCS2PerPart = 67;
    static constexpr int Octets8BitSingle = 140;
    static constexpr int Octets8BitPerPart = 134; // the concatenation header takes 6 of the 140 octets

    // The coding Text takes by this route.
    static TSmsCoding CodingOf(const QString &Text, TSmsRoute Route);
    // The units Text is measured and sent in: septet values for the modem's 7-bit coding, otherwise the
    // UTF-16 units of the text itself (octets for 8-bit data).
    static QString UnitsOf(const QString &Text, TSmsCoding Coding, TSmsRoute Route);
    // The lengths of the parts Units are cut into, in order; a text that fits one message (an empty one
    // too) is one part.
    static QList<qsizetype> PartLengths(const QString &Units, TSmsCoding Coding, TSmsRoute Route);
    // The parts themselves.
    static QStringList Split(const QString &Units, TSmsCoding Coding, TSmsRoute Route);
    // The number of parts Text takes by this route.
    static int Count(const QString &Text, TSmsRoute Route);
};
