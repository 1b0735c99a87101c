#include "core/SmsParts.h"

#include "core/GsmAlphabet.h"

#include <algorithm>

namespace {

struct TPartSizes
{
    qsizetype Single;
    qsizetype PerPart;
};

TPartSizes PartSizesOf(TSmsCoding Coding)
{
    switch (Coding) {
    case TSmsCoding::scGsm7Bit:
        return {TSmsParts::Septets7BitSingle, TSmsParts::Septets7BitPerPart};
    case TSmsCoding::scUCS2:
        return {TSmsParts::CharsUCS2Single, TSmsParts::CharsUCS2PerPart};
    case TSmsCoding::scData8Bit:
        break;
    }
    return {TSmsParts::Octets8BitSingle, TSmsParts::Octets8BitPerPart};
}

// Where a part that would end at End (before the end of Units) really ends on the modem's route: never
// between an escape septet and its code, nor between the halves of a surrogate pair, where the receiving
// phone would show garbage on both sides of the cut.
qsizetype PairSafeEnd(const QString &Units, TSmsCoding Coding, qsizetype Pos, qsizetype End)
{
    if (Coding == TSmsCoding::scGsm7Bit) {
        // Walked from the part's start: a code behind an escape may itself look like anything.
        qsizetype I = Pos;
        while (I < End) {
            const qsizetype Step = Units[I].unicode() == GsmEscapeSeptet && I + 1 < Units.size() ? 2 : 1;
            if (I + Step > End)
                break;
            I += Step;
        }
        return I;
    }
    if (Coding == TSmsCoding::scUCS2 && Units[End - 1].isHighSurrogate() && Units[End].isLowSurrogate())
        return End - 1;
    return End;
}

// Calls OnPart(Start, Length) for every part of Units and returns their number. Every count and every
// split of this program comes from here.
template <typename TOnPart>
int WalkParts(const QString &Units, TSmsCoding Coding, TSmsRoute Route, TOnPart &&OnPart)
{
    const TPartSizes Sizes = PartSizesOf(Coding);
    const qsizetype Size = Units.size();
    if (Size <= Sizes.Single) {
        OnPart(qsizetype(0), Size);
        return 1;
    }
    int Count = 0;
    for (qsizetype Pos = 0; Pos < Size; ++Count) {
        qsizetype End = std::min(Pos + Sizes.PerPart, Size);
        if (Route == TSmsRoute::Modem && End < Size)
            End = PairSafeEnd(Units, Coding, Pos, End);
        OnPart(Pos, End - Pos);
        Pos = End;
    }
    return Count;
}

} // namespace

TSmsCoding TSmsParts::CodingOf(const QString &Text, TSmsRoute Route)
{
    // The operator sizes a text with an extension character by its Unicode rule; the modem sends it in
    // 7-bit, the character as an escape pair.
    return IsGsm7BitText(Text, Route == TSmsRoute::Gateway) ? TSmsCoding::scGsm7Bit : TSmsCoding::scUCS2;
}

QString TSmsParts::UnitsOf(const QString &Text, TSmsCoding Coding, TSmsRoute Route)
{
    if (Route == TSmsRoute::Modem && Coding == TSmsCoding::scGsm7Bit)
        return ToGsmSeptets(Text);
    return Text;
}

QList<qsizetype> TSmsParts::PartLengths(const QString &Units, TSmsCoding Coding, TSmsRoute Route)
{
    QList<qsizetype> Lengths;
    WalkParts(Units, Coding, Route, [&](qsizetype, qsizetype Length) { Lengths.append(Length); });
    return Lengths;
}

QStringList TSmsParts::Split(const QString &Units, TSmsCoding Coding, TSmsRoute Route)
{
    QStringList Parts;
    WalkParts(Units, Coding, Route, [&](qsizetype Start, qsizetype Length) { Parts.append(Units.mid(Start, Length)); });
    return Parts;
}

int TSmsParts::Count(const QString &Text, TSmsRoute Route)
{
    const TSmsCoding Coding = CodingOf(Text, Route);
    return WalkParts(UnitsOf(Text, Coding, Route), Coding, Route, [](qsizetype, qsizetype) {});
}
