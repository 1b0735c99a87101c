#pragma once

#include "store/XlsReaderProtocol.h"

#include <QByteArray>

#include <map>
#include <optional>
#include <utility>
#include <vector>

// The cells of the first worksheet of an Excel 97-2003 (BIFF8) workbook stream that FreeXL does not give:
// formulas, which it leaves empty, here with the result the workbook saved for them (a number, a date when
// the cell's format shows one, a text, a boolean or an error), and booleans and errors, which it reads as
// the numbers 1 and 0. The walk over the records is checked at every step; a damaged stream gives the
// cells read up to the damage.
class TBiffSheetCells
{
public:
    using TCells = std::map<std::pair<quint32, quint32>, TXlsCell>; // by row and column

    explicit TBiffSheetCells(const QByteArray &Stream);

    bool Date1904() const { return FDate1904; }
    const TCells &Cells() const { return FCells; }

private:
    struct TRecord
    {
        quint16 Type = 0;
        QByteArrayView Data;
    };

    bool Next(qsizetype &Offset, TRecord &Record) const;
    qsizetype ReadGlobals();
    void ReadSheet(qsizetype Offset);
    bool IsDateStyle(quint16 Style) const;
    void SetResult(quint32 Row, quint32 Column, quint16 Style, QByteArrayView Result);
    static QString ErrorText(quint8 Code);

    QByteArray FStream;
    bool FDate1904 = false;
    std::vector<quint16> FStyleFormats;         // the number format of each cell style
    std::map<quint16, bool> FCustomDateFormats; // the workbook's own formats: whether each shows a date
    TCells FCells;
};
