/*
 * Implements the shared fuzz helpers: byte-wise reading of the input and a failure path that
 * aborts so the fuzzer keeps the input. It also provides one temporary folder per process for
 * written files, and a one-time setup that moves the home and XDG folders into it before the
 * application object and helpers are created.
 */
#include "tests/fuzz/FuzzSupport.h"

#include "core/Startup.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <memory>

using namespace Qt::Literals::StringLiterals;

uint32_t TFuzzInput::Word()
{
    uint32_t Result = 0;
    for (int I = 0; I < 4; ++I)
        Result |= uint32_t(Byte()) << (8 * I);
    return Result;
}

QByteArray TFuzzInput::Until(char Separator)
{
    const size_t Start = FPos;
    while (FPos < FSize && FData[FPos] != Separator)
        ++FPos;
    QByteArray Result(FData + Start, qsizetype(FPos - Start));
    // The separator is consumed but left out of the result; at the end of the input there is
    // nothing to skip.
    if (FPos < FSize)
        ++FPos;
    return Result;
}

QByteArray TFuzzInput::Rest()
{
    QByteArray Result(FData + FPos, qsizetype(FSize - FPos));
    FPos = FSize;
    return Result;
}

void FuzzFailure(const QString &What)
{
    std::fprintf(stderr, "\n*** FUZZ CHECK FAILED: %s\n", What.toUtf8().constData());
    std::fflush(stderr);
    std::abort();
}

const QString &FuzzFolder()
{
    // Created on the first call and kept for the life of the process; an invalid folder aborts the
    // run at once, before any path is built on it.
    static const std::unique_ptr<QTemporaryDir> Folder = [] {
        auto Result = std::make_unique<QTemporaryDir>();
        if (!Result->isValid())
            FuzzFailure(u"no temporary folder: "_s + Result->errorString());
        return Result;
    }();
    static const QString Path = Folder->path();
    return Path;
}

QString WriteFuzzFile(const QString &Name, const QByteArray &Data)
{
    const QString Path = FuzzFolder() + u'/' + Name;
    QFile File(Path);
    if (!File.open(QIODevice::WriteOnly | QIODevice::Truncate) || File.write(Data) != Data.size())
        FuzzFailure(u"cannot write "_s + Path);
    return Path;
}

QString Visible(const QString &Text)
{
    QString Result;
    for (const QChar Ch : Text) {
        if (Ch.unicode() >= 32 && Ch.unicode() < 127 && Ch != u'\\')
            Result += Ch;
        else
            Result += u"\\u"_s + QString::number(Ch.unicode(), 16).rightJustified(4, u'0');
    }
    return Result;
}

// Called once by libFuzzer before the first input.
extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    // The settings and data folders of the program go into the target's own folder, never the user's.
    const QByteArray Home = QFile::encodeName(FuzzFolder());
    // The variables are set before QCoreApplication is built and before InitializeHelpers runs, so
    // anything reading them from then on sees the temporary folder.
    qputenv("HOME", Home);
    qputenv("XDG_CONFIG_HOME", Home + "/config");
    qputenv("XDG_DATA_HOME", Home + "/data");
    static QCoreApplication Application(*argc, *argv);
    InitializeHelpers();
    return 0;
}
