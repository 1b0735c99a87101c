#pragma once

#include <QList>
#include <QString>

// Which characters of a message decide its alphabet, as the operator counts the parts (see TSmsParts,
// gateway route): the editor marks them and tells the person what keeping each one costs.
//
// A character outside the GSM basic alphabet (any code of 128 and above, and the backquote) puts the whole
// message into UCS-2: 70 characters in one part instead of 160, 67 per part instead of 153. A character of
// the GSM extension table (form feed, [ \ ] ^ { | } ~) takes two septets on the radio, and the operator
// sizes a text holding one by its Unicode rule too.
class TAlphabetMarks
{
public:
    enum class TKind
    {
        Basic,     // the GSM basic alphabet
        Extension, // the GSM extension table
        Unicode    // outside the GSM alphabet
    };

    // A run of characters of one kind other than Basic, in UTF-16 units of the text (a surrogate pair is
    // one character of two units).
    struct TMark
    {
        qsizetype Start = 0;
        qsizetype Length = 0;
        TKind Kind = TKind::Unicode;
        bool operator==(const TMark &) const = default;
    };

    // What a message costs with a character and without every occurrence of it.
    struct TCost
    {
        int PartsWith = 1;
        int PartsWithout = 1;
        bool UnicodeWith = false;
        bool UnicodeWithout = false;
    };

    // The kind of the character (one code point).
    static TKind KindOf(char32_t Character);
    // The characters of Text that are not of the basic alphabet, one mark per character, in order.
    static QList<TMark> Marks(const QString &Text);
    // The parts of the message Text (normalised and counted as it is sent) and of Text without every
    // occurrence of Character.
    static TCost CostOf(const QString &Text, const QString &Character);
    // True when Text (normalised) goes in UCS-2.
    static bool IsUnicodeText(const QString &Text);
    // The alphabet of Text for the counter line: "GSM (160 символов в СМС)" or "Юникод (70 символов в СМС)".
    static QString AlphabetText(const QString &Text);
    // The tooltip of a marked character: what it is and the parts of Text with and without it.
    static QString ToolTip(const QString &Text, const QString &Character);
};
