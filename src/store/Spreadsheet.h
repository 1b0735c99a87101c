#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// Spreadsheet files for the contact import, read without any office program: workbooks of the Office Open
// XML format (.xlsx, .xlsm: a zip of XML parts) and legacy Excel 97-2003 workbooks (.xls, read by FreeXL in
// a process of its own, XlsReaderProcess.h). The format is told by the file's content, not by its name.
//
// One worksheet is read, the active one of an .xlsx and the first of an .xls, as rows of cell texts in the
// form a contact file has them (CellText.h): texts as they are; whole numbers in full without exponent (an
// 11-digit phone stays 11 digits); other numbers with the locale's decimal separator; dates "dd.mm.yyyy"
// (with " hh:mm:ss" when the cell has a time of day); booleans TRUE and FALSE; errors as their code
// ("#DIV/0!"); formulas as the result the workbook saved for them. Rows without any value are left out,
// however many there are, and so are empty cells at the end of a row. A value beyond column IV
// (MaxSheetColumns) is refused with TooManyColumnsMessage().

using TSheetRows = QList<QStringList>;

// Reads the worksheet into memory, each row as wide as the widest. EImportError with FileBusyMessage() when
// the file cannot be read (locked by another program), BadFormatMessage() when it is no workbook this reader
// understands or it is damaged, TooManyColumnsMessage() when it is too wide, NoDataMessage() when the sheet
// has no value.
TSheetRows ReadSpreadsheet(const QString &FileName);

// ConvertSpreadsheet: the worksheet written into a new temporary file (GetTempFileName) as delimited text
// (UTF-8 with a byte-order mark, ";" between fields, CR LF), which LoadPhoneList and the import then read;
// the rows go into the file as they are read, each as long as its last value. Returns the file's name; the
// caller deletes it. Raises EImportError as ReadSpreadsheet does, and with NoSpreadsheetSupportMessage()
// when the build has no spreadsheet support (GetExcelVersion() is empty); on any error no file is left.
QString ConvertSpreadsheet(const QString &FileName);
