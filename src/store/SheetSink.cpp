/*
 * Trims trailing empty cells from each row, drops rows left empty, refuses rows wider than
 * MaxSheetColumns, then passes the rest to the derived Write and counts them.
 */
#include "store/SheetSink.h"

#include "core/Platform.h"
#include "store/ImportError.h"

QString TooManyColumnsMessage()
{
    return Translate("В листе есть данные правее столбца IV. Импортировать можно не более 256 столбцов: "
                     "удалите лишние столбцы или перенесите нужные данные левее.");
}

void TSheetSink::Add(QStringList Cells)
{
    qsizetype Width = Cells.size();
    while (Width > 0 && Cells[Width - 1].isEmpty())
        --Width;
    if (Width == 0)
        return;
    // Width is checked after trimming, so blanks past column IV never count.
    if (Width > MaxSheetColumns)
        throw EImportError(TooManyColumnsMessage());
    Cells.resize(Width);
    Write(Cells);
    ++FRowCount;
}
