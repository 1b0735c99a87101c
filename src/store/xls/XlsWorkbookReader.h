#pragma once

#include <QString>

#include <cstdio>

// The work of pelicast-xls-reader: the first worksheet of an Excel 97-2003 workbook, read by FreeXL, with
// what FreeXL leaves out (formula results, booleans) read from the workbook stream (BiffSheetCells.h),
// written to Output as XlsReaderProtocol.h has it. Returns the exit code the protocol gives.
int ReadXlsWorkbook(const QString &FileName, std::FILE *Output);
