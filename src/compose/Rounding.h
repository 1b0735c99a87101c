#pragma once

#include <QtGlobal>

// Rounding to the nearest integer with halves going to the even neighbour (10.5 → 10, 11.5 → 12), the
// rounding of the time estimates shown before and after a mailing.

// Value rounded; beyond the range of qint64 the nearest limit, 0 for a NaN.
qint64 RoundHalfEven(double Value);
// Numerator ÷ Denominator rounded exactly, without going through floating point. Denominator > 0.
qint64 RoundHalfEven(qint64 Numerator, qint64 Denominator);

// The minutes the operator takes to send Messages messages of a packet: 50 messages a second, messages
// ÷ 50 ÷ 60 rounded half to even (31 500 → 10, 35 000 → 12).
qint64 PacketSendingMinutes(qint64 Messages);
