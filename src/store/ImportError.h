#pragma once

#include "core/Exception.h"

#include <QString>

// A contact file that cannot be imported: its message is shown to the user as it stands (title "Ошибка").
class EImportError : public Exception
{
public:
    using Exception::Exception;

    // "Файл занят другой программой!" and the advice to close it in the spreadsheet program.
    static QString FileBusyMessage();
    // "Файл не содержит данных!"
    static QString NoDataMessage();
    // "Файл имеет неправильный формат!"
    static QString BadFormatMessage();
    // A quoted field that begins on the given line (1-based) and closes only past MaxRecordSize characters.
    static QString LongRecordMessage(qsizetype Line);
    // The import needs spreadsheet support this build lacks (GetExcelVersion is empty).
    static QString NoSpreadsheetSupportMessage();
};
