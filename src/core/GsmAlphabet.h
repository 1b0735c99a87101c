#pragma once

#include <QString>

// The GSM 03.38 default alphabet and its extension table, as the modem driver sends texts and as their
// parts are measured.

// The escape septet that puts an extension-table character in front of its code.
inline constexpr char16_t GsmEscapeSeptet = 27;

// True when every character is below 128 and none is the backquote: such a text goes in the 7-bit
// alphabet. With SpecialCharactersInUnicode also none of [ \ ] ^ { | } ~ (they cost two septets).
bool IsGsm7BitText(const QString &Text, bool SpecialCharactersInUnicode);

// The septets of Text in the default alphabet, one character per septet value; an extension character
// (form feed, [ \ ] ^ { | } ~ and the euro sign) becomes the escape septet and its code.
QString ToGsmSeptets(const QString &Text);
