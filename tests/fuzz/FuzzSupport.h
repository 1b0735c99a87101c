#pragma once

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>

// What every fuzz target shares: the application set up as the program sets itself up (Russian locale,
// settings and data folders in a temporary folder), the input read piece by piece, and the way a wrong
// result is reported: abort(), which the fuzzer records as a crash with the input that caused it.

// Reads a fuzzer's bytes piece by piece; past the end everything is zero or empty.
class TFuzzInput
{
public:
    TFuzzInput(const uint8_t *Data, size_t Size)
        : FData(reinterpret_cast<const char *>(Data))
        , FSize(Size)
    {
    }

    bool AtEnd() const { return FPos >= FSize; }
    uint8_t Byte() { return AtEnd() ? 0 : static_cast<uint8_t>(FData[FPos++]); }
    // Four bytes, low byte first.
    uint32_t Word();
    // The bytes up to the next Separator (which is dropped) or to the end.
    QByteArray Until(char Separator);
    QByteArray Rest();

private:
    const char *FData;
    size_t FSize;
    size_t FPos = 0;
};

// Ends the run as a crash: prints What and aborts.
[[noreturn]] void FuzzFailure(const QString &What);

#define FUZZ_CHECK(Condition, What)                                                                                    \
    do {                                                                                                               \
        if (!(Condition))                                                                                              \
            FuzzFailure(What);                                                                                         \
    } while (false)

// A folder of this process for the files a target writes, removed at its normal end.
const QString &FuzzFolder();
// Writes Data into the file Name of FuzzFolder(), replacing it; returns its path.
QString WriteFuzzFile(const QString &Name, const QByteArray &Data);
// A text for messages: printable characters as they are, the others as \uXXXX.
QString Visible(const QString &Text);
