#pragma once

#include "store/SheetSink.h"

#include <QString>

#include <chrono>

// Excel 97-2003 workbooks are read by FreeXL, and FreeXL does not survive every damaged file: invalid reads,
// double frees and over-reads while it opens a crafted one. So the program never opens an .xls itself: a
// process of its own, pelicast-xls-reader, reads the workbook within a time and a memory limit and sends
// the rows back (XlsReaderProtocol.h). Whatever goes wrong there, a crash, a hang, an exit with an error or
// output that is not the reader's, is a damaged file here, and the program goes on.
class TXlsReaderProcess
{
public:
    // A reader still busy after this is stopped: no .xls a contact list fits in takes that long.
    static constexpr std::chrono::milliseconds TimeLimit{30000};
    // The address space the reader may use, far more than the largest .xls needs.
    static constexpr qint64 MemoryLimit = qint64(1) << 30;
    // The reader program: the one the environment variable PELICAST_XLS_READER names, else
    // pelicast-xls-reader beside the running program (the build tree) or in its installed helper folder
    // (HelperProgramPath).
    static QString DefaultProgram();

    void SetProgram(const QString &Program) { FProgram = Program; }
    void SetTimeLimit(std::chrono::milliseconds Limit) { FTimeLimit = Limit; }

    // Reads the first worksheet of the workbook into Sink. Raises EImportError with BadFormatMessage() when
    // the reader does not end normally with its complete output, TooManyColumnsMessage() when the sheet is
    // too wide, and NoSpreadsheetSupportMessage() when the reader program cannot be started. What Sink
    // raises passes through; the reader is stopped in any case.
    void Read(const QString &FileName, TSheetSink &Sink) const;

private:
    QString FProgram = DefaultProgram();
    std::chrono::milliseconds FTimeLimit = TimeLimit;
};
