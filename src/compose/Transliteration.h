#pragma once

#include <QString>

// Russian letters written with Latin ones, so that a message fits the longer Latin SMS parts: every letter
// of the Russian alphabet (ё included) becomes its Latin string, both signs an apostrophe, capitals a
// capital followed by lower-case letters (Щ gives "Shch"). Every other character, Ukrainian letters
// included, passes through unchanged.
QString Transliterate(const QString &Text);
