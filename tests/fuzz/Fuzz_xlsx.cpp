// Office Open XML workbooks of the contact import: a file's bytes as they are (the zip layer), or the
// workbook's XML parts zipped here, so that the fuzzer works on the XML the reader interprets.

#include "tests/fuzz/SpreadsheetChecks.h"

#include <QFile>

#include <zip.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// The parts of the input, in this order, separated by the byte 0x01.
const char *const PartNames[] = {"xl/workbook.xml", "xl/_rels/workbook.xml.rels", "xl/worksheets/sheet1.xml",
                                 "xl/sharedStrings.xml", "xl/styles.xml"};

const char RootRelationships[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"><Relationship Id=\"rId1\" "
    "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
    "Target=\"xl/workbook.xml\"/></Relationships>";

void WriteWorkbook(const QString &FileName, TFuzzInput &Input)
{
    QList<QByteArray> Parts;
    for (size_t I = 0; I < std::size(PartNames); ++I)
        Parts.append(Input.Until('\x01'));
    int Error = 0;
    zip_t *Zip = zip_open(QFile::encodeName(FileName).constData(), ZIP_CREATE | ZIP_TRUNCATE, &Error);
    FUZZ_CHECK(Zip != nullptr, u"cannot make the workbook"_s);
    const auto Add = [Zip](const char *Name, const char *Data, size_t Size) {
        zip_source_t *Source = zip_source_buffer(Zip, Data, Size, 0);
        const zip_int64_t Index = Source ? zip_file_add(Zip, Name, Source, ZIP_FL_OVERWRITE) : -1;
        FUZZ_CHECK(Index >= 0, u"cannot add a part"_s);
        zip_set_file_compression(Zip, zip_uint64_t(Index), ZIP_CM_STORE, 0);
    };
    Add("_rels/.rels", RootRelationships, sizeof RootRelationships - 1);
    for (qsizetype I = 0; I < Parts.size(); ++I)
        if (!Parts[I].isEmpty())
            Add(PartNames[I], Parts[I].constData(), size_t(Parts[I].size()));
    FUZZ_CHECK(zip_close(Zip) == 0, u"cannot write the workbook"_s);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size)
{
    TFuzzInput Input(Data, Size);
    const QString FileName = FuzzFolder() + u"/book.xlsx"_s;
    if (Size >= 2 && Data[0] == 'P' && Data[1] == 'K')
        WriteFuzzFile(u"book.xlsx"_s, Input.Rest());
    else
        WriteWorkbook(FileName, Input);
    CheckSpreadsheet(FileName);
    return 0;
}
