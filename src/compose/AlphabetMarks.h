#pragma once

#include "core/Currency.h"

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

    // How the editor marks the characters. Strong: a few stray characters put the text into UCS-2, and each
    // one is worth a look. Light: more than FewCharacters would have to go (a text written in Cyrillic), so
    // the marks only underline them and the alphabet line says why the text is Unicode.
    enum class TMarkStyle
    {
        Strong,
        Light
    };
    static constexpr qsizetype FewCharacters = 10;

    // The price of a mailing of the current group, for the tooltip: the contacts it goes to and the price of
    // one SMS part (the account's tariff; below 0 when not known). AtLeast: the template has placeholders,
    // so each message is at least as long as the text counted.
    struct TGroupPrice
    {
        qint64 Contacts = 0;
        Currency PartPrice = Currency::NotAvailable();
        bool AtLeast = false;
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
    // The style of the marks of Text: Light when more than FewCharacters of its characters are marked.
    static TMarkStyle MarkStyleOf(const QString &Text);
    // The alphabet of Text for the counter line: "GSM (160 символов в СМС)" or "Юникод (70 символов в СМС)";
    // for a text whose marks are light, the Unicode form says that its letters (or its many characters
    // outside the GSM alphabet) are the reason.
    static QString AlphabetText(const QString &Text);
    // The tooltip of a marked character: what it is, the parts of Text with and without it and, when the
    // price of a part and the contacts are known, what a mailing of the group costs with and without it.
    static QString ToolTip(const QString &Text, const QString &Character, const TGroupPrice &Price);
    static QString ToolTip(const QString &Text, const QString &Character);
};
