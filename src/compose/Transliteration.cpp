/*
 * Transliterates text one character at a time. Each character is looked up first among the
 * lower-case Russian letters, then among the capitals, and the Latin string at the same index of
 * the matching array replaces it. A character found in neither is copied unchanged. The letter
 * strings and the Latin arrays share one order, so an index found in one is valid in the other.
 */
#include "compose/Transliteration.h"

#include <array>

using namespace Qt::Literals::StringLiterals;

namespace {

// The two alphabets in the order of their tables (note ь, ы, ъ).
constexpr char16_t LowerLetters[] = u"абвгдеёжзийклмнопрстуфхцчшщьыъэюя";
constexpr char16_t UpperLetters[] = u"АБВГДЕЁЖЗИЙКЛМНОПРСТУФХЦЧШЩЬЫЪЭЮЯ";
constexpr int LetterCount = 33;
// Each letter string holds the 33 letters plus its terminating null.
static_assert(std::size(LowerLetters) == LetterCount + 1 && std::size(UpperLetters) == LetterCount + 1);

const std::array<QString, LetterCount> LowerLatin = {
    u"a"_s,  u"b"_s,  u"v"_s,  u"g"_s,  u"d"_s,    u"e"_s, u"yo"_s, u"zh"_s, u"z"_s, u"i"_s,  u"y"_s,
    u"k"_s,  u"l"_s,  u"m"_s,  u"n"_s,  u"o"_s,    u"p"_s, u"r"_s,  u"s"_s,  u"t"_s, u"u"_s,  u"f"_s,
    u"kh"_s, u"ts"_s, u"ch"_s, u"sh"_s, u"shch"_s, u"'"_s, u"y"_s,  u"'"_s,  u"e"_s, u"yu"_s, u"ya"_s};
const std::array<QString, LetterCount> UpperLatin = {
    u"A"_s,  u"B"_s,  u"V"_s,  u"G"_s,  u"D"_s,    u"E"_s, u"Yo"_s, u"Zh"_s, u"Z"_s, u"I"_s,  u"Y"_s,
    u"K"_s,  u"L"_s,  u"M"_s,  u"N"_s,  u"O"_s,    u"P"_s, u"R"_s,  u"S"_s,  u"T"_s, u"U"_s,  u"F"_s,
    u"Kh"_s, u"Ts"_s, u"Ch"_s, u"Sh"_s, u"Shch"_s, u"'"_s, u"Y"_s,  u"'"_s,  u"E"_s, u"Yu"_s, u"Ya"_s};

int IndexIn(const char16_t (&Letters)[LetterCount + 1], QChar Ch)
{
    for (int I = 0; I < LetterCount; ++I)
        if (Letters[I] == Ch.unicode())
            return I;
    return -1;
}

} // namespace

QString Transliterate(const QString &Text)
{
    QString Result;
    // Leaves room for about one extra character in four, since letters such as ж or щ grow to two
    // or four.
    Result.reserve(Text.size() + Text.size() / 4);
    for (const QChar Ch : Text) {
        if (const int Lower = IndexIn(LowerLetters, Ch); Lower >= 0)
            Result += LowerLatin[std::size_t(Lower)];
        else if (const int Upper = IndexIn(UpperLetters, Ch); Upper >= 0)
            Result += UpperLatin[std::size_t(Upper)];
        else
            Result += Ch;
    }
    return Result;
}
