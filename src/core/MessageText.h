#pragma once

#include "core/SmsParts.h"

#include <QString>

// Message texts are kept on one line in automation files and packets: a line feed is written as the two
// characters "\n" and a backslash as "\\". Carriage returns are copied as they are.
QString EscapeLineBreaks(const QString &Text);

// The reverse of EscapeLineBreaks. "\n" and "\N" give a line feed, "\\" one backslash; any other pair is
// copied unchanged, and so is a backslash at the very end.
QString UnescapeLineBreaks(const QString &Text);

// Trailing line breaks and spaces go, every line break becomes a single line feed and no line ends in
// spaces. With JoinLines the lines are joined by single spaces.
QString NormalizeMessageText(const QString &Text, bool JoinLines = false);

// Number of SMS parts a (normalised) message takes by a route (see TSmsParts). The gateway's count is what
// the operator charges: 160 characters in one part and 153 per part beyond for texts of the GSM basic
// alphabet, 70 and 67 for any other text. The modem's count is the number of PDUs its driver sends. An
// empty text is one part.
int CountSmsParts(const QString &Text, TSmsRoute Route = TSmsRoute::Gateway);
