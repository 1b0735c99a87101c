#pragma once

#include "store/DelimitedText.h"
#include "store/ImportError.h"
#include "store/Spreadsheet.h"
#include "tests/fuzz/FuzzSupport.h"

// Reads a workbook file as the import does. A refused file gives EImportError, anything else is a crash; the
// rows read have one width and a value each, and the text the conversion writes reads back as the same rows
// when no cell holds a line break (the import joins the lines of a record).
inline void CheckSpreadsheet(const QString &FileName)
{
    using namespace Qt::Literals::StringLiterals;
    TSheetRows Rows;
    try {
        Rows = ReadSpreadsheet(FileName);
    } catch (const EImportError &) {
        return;
    }
    FUZZ_CHECK(!Rows.isEmpty(), u"a sheet without rows is no error"_s);
    QString Text;
    bool LineBreaks = false;
    for (const QStringList &Row : Rows) {
        FUZZ_CHECK(Row.size() == Rows.front().size(), u"rows of different widths"_s);
        FUZZ_CHECK(std::any_of(Row.begin(), Row.end(), [](const QString &Cell) { return !Cell.isEmpty(); }),
                   u"a row without any value"_s);
        for (const QString &Cell : Row)
            LineBreaks = LineBreaks || Cell.contains(u'\r') || Cell.contains(u'\n');
        Text += JoinFields(Row, u';') + u"\r\n"_s;
    }
    if (LineBreaks)
        return;
    const TTextLines Lines(Text);
    const QChar Separator = DetectSeparator(Lines, 0);
    FUZZ_CHECK(Separator == u';', u"the converted sheet's separator is read as '"_s + Visible(Separator) + u"': "_s +
                                      Visible(JoinFields(Rows.front(), u';')));
    QStringList Fields;
    for (qsizetype Index = 0, Row = 0; Index < Lines.Count(); ++Index, ++Row) {
        ParseRecord(Lines, Index, Separator, Fields);
        FUZZ_CHECK(Row < Rows.size() && Fields == Rows[Row], u"converted row "_s + QString::number(Row + 1) +
                                                                 u" reads back as '"_s + Visible(Fields.join(u'|')) +
                                                                 u"'"_s);
    }
}
