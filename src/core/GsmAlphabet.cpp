/*
 * Maps Unicode text to GSM 7-bit septets. DefaultSeptet decides each character first, in this
 * order: an explicit table for characters whose septet differs from their code, then ASCII as
 * itself, other control characters as a space, and remaining Latin-1 letters by their base letter.
 * A character it rejects with -1 is looked up by ExtensionCode and written as an escape pair, or
 * as "?" when neither table has it. IsGsm7BitText is a separate, stricter test on the raw
 * characters.
 */
#include "core/GsmAlphabet.h"

namespace {

// The extension-table code behind the escape septet, or -1 when C is not an extension character.
int ExtensionCode(char16_t C)
{
    switch (C) {
    case u'\f':
        return 10;
    case u'^':
        return 20;
    case u'{':
        return 40;
    case u'}':
        return 41;
    case u'\\':
        return 47;
    case u'[':
        return 60;
    case u'~':
        return 61;
    case u']':
        return 62;
    case u'|':
        return 64;
    case u'\u20AC':
        return 101;
    default:
        return -1;
    }
}

// The default-alphabet septet of C, or -1 when only the extension table or nothing has it.
int DefaultSeptet(char16_t C)
{
    switch (C) {
    case u'@':
        return 0;
    case u'$':
        return 2;
    case u'_':
        return 17;
    case u'\n':
        return 10;
    case u'\r':
        return 13;
    case u'`':
        return 39; // the alphabet has no backquote; the apostrophe is the nearest
    // Latin-1 letters the alphabet has
    case u'\u00A3':
        return 1; // £
    case u'\u00A5':
        return 3; // ¥
    case u'\u00E8':
        return 4;
    case u'\u00E9':
        return 5;
    case u'\u00F9':
        return 6;
    case u'\u00EC':
        return 7;
    case u'\u00F2':
        return 8;
    case u'\u00C7':
    case u'\u00E7':
        return 9;
    case u'\u00D8':
        return 11;
    case u'\u00F8':
        return 12;
    case u'\u00C5':
        return 14;
    case u'\u00E5':
        return 15;
    case u'\u00C6':
        return 28;
    case u'\u00E6':
        return 29;
    case u'\u00DF':
        return 30;
    case u'\u00C9':
        return 31;
    case u'\u00A4':
        return 36;
    case u'\u00A1':
        return 64;
    case u'\u00C4':
        return 91;
    case u'\u00D6':
        return 92;
    case u'\u00D1':
        return 93;
    case u'\u00DC':
        return 94;
    case u'\u00A7':
        return 95;
    case u'\u00BF':
        return 96;
    case u'\u00E4':
        return 123;
    case u'\u00F6':
        return 124;
    case u'\u00F1':
        return 125;
    case u'\u00FC':
        return 126;
    case u'\u00E0':
        return 127;
    default:
        break;
    }
    // Printable ASCII is its own septet. The extension characters are the exception: they return
    // -1 so that the caller escapes them. "@", "$" and "_" never reach this point because the
    // switch has already taken them.
    if (C >= 32 && C < 127)
        return ExtensionCode(C) >= 0 ? -1 : C;
    // Form feed is excluded so that it falls through to the extension table.
    if (C < 32 && C != u'\f')
        return 32; // other control characters have no place in a message
    if (C == 127)
        return 32;
    if (C >= 128 && C < 256 && ExtensionCode(C) < 0) {
        // The usual approximations for the remaining Latin-1 letters: their base letter.
        const QString Decomposed = QString(QChar(C)).normalized(QString::NormalizationForm_D);
        if (!Decomposed.isEmpty() && Decomposed[0].unicode() < 128 && Decomposed[0].isLetter())
            return Decomposed[0].unicode();
        return u'?';
    }
    // Above Latin-1, only the extension table (the euro sign) can still place a character.
    return -1;
}

bool IsSpecial7BitChar(char16_t C)
{
    return C == u'[' || C == u'\\' || C == u']' || C == u'^' || C == u'{' || C == u'|' || C == u'}' || C == u'~';
}

} // namespace

bool IsGsm7BitText(const QString &Text, bool SpecialCharactersInUnicode)
{
    for (const QChar Ch : Text) {
        const char16_t C = Ch.unicode();
        // Any non-ASCII character fails, even one that DefaultSeptet could map; an empty text
        // passes.
        if (C >= 128 || C == u'`')
            return false;
        if (SpecialCharactersInUnicode && IsSpecial7BitChar(C))
            return false;
    }
    return true;
}

QString ToGsmSeptets(const QString &Text)
{
    QString Result;
    Result.reserve(Text.size());
    for (const QChar Ch : Text) {
        const char16_t C = Ch.unicode();
        const int Septet = DefaultSeptet(C);
        if (Septet >= 0) {
            Result += QChar(char16_t(Septet));
            continue;
        }
        const int Extension = ExtensionCode(C);
        if (Extension >= 0) {
            Result += QChar(GsmEscapeSeptet);
            Result += QChar(char16_t(Extension));
        } else {
            Result += QChar(u'?');
        }
    }
    return Result;
}
