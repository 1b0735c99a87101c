#include "store/Spreadsheet.h"

#include "core/Folders.h"
#include "core/Platform.h"
#include "store/CellText.h"
#include "store/DelimitedText.h"
#include "store/ImportError.h"
#include "store/SheetSink.h"
#include "store/XlsReaderProcess.h"

#include <QDir>
#include <QFile>
#include <QHash>

#include <algorithm>
#include <cstring>
#include <freexl.h>
#include <pugixml.hpp>
#include <xlsxwriter.h>
#include <zip.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// More than this in one part of a workbook is no contact list but a damaged or hostile file.
constexpr zip_uint64_t MaxPartSize = zip_uint64_t(1) << 30;
// Columns and rows of the largest sheet Excel makes (XFD1048576).
constexpr int MaxColumns = 16384;
constexpr qint64 MaxRows = 1048576;

// GetExcelVersion asks the running program for the spreadsheet libraries it has. FreeXL opens .xls
// workbooks only in pelicast-xls-reader (XlsReaderProcess.h), so nothing here calls it; this keeps it
// linked into the program all the same, for that answer.
[[gnu::used]] const auto FreeXlVersion = &freexl_version;
// The same for libxlsxwriter, which only the export calls: a program that imports but never exports (the
// import's own tests) has spreadsheet support all the same.
[[gnu::used]] const auto XlsxWriterVersion = &lxw_version;

[[noreturn]] void BadFormat()
{
    throw EImportError(EImportError::BadFormatMessage());
}

// --- Office Open XML -----------------------------------------------------------------------------------

// Element names without their namespace prefix: writers differ in the prefixes they use.
const char *LocalName(const char *Name)
{
    const char *Colon = std::strrchr(Name, ':');
    return Colon ? Colon + 1 : Name;
}

pugi::xml_node Child(pugi::xml_node Node, const char *Local)
{
    for (pugi::xml_node Item : Node.children())
        if (std::strcmp(LocalName(Item.name()), Local) == 0)
            return Item;
    return {};
}

template <class TWork>
void ForEachChild(pugi::xml_node Node, const char *Local, TWork Work)
{
    for (pugi::xml_node Item : Node.children())
        if (Item.type() == pugi::node_element && std::strcmp(LocalName(Item.name()), Local) == 0)
            Work(Item);
}

pugi::xml_attribute Attribute(pugi::xml_node Node, const char *Local)
{
    for (pugi::xml_attribute Item : Node.attributes())
        if (std::strcmp(LocalName(Item.name()), Local) == 0)
            return Item;
    return {};
}

QString Text(const char *Utf8)
{
    return QString::fromUtf8(Utf8);
}

// Excel writes control characters as "_xHHHH_".
QString DecodeEscapes(QString Value)
{
    if (!Value.contains(u"_x"_s))
        return Value;
    QString Result;
    Result.reserve(Value.size());
    for (qsizetype I = 0; I < Value.size(); ++I) {
        if (Value[I] == u'_' && I + 6 < Value.size() && Value[I + 1] == u'x' && Value[I + 6] == u'_') {
            bool Ok = false;
            const uint Code = QStringView(Value).mid(I + 2, 4).toUInt(&Ok, 16);
            if (Ok) {
                Result += QChar(char16_t(Code));
                I += 6;
                continue;
            }
        }
        Result += Value[I];
    }
    return Result;
}

// The text of a shared or inline string: its "t", or the "t" of its runs; phonetic hints are not text.
QString StringItemText(pugi::xml_node Item)
{
    QString Result;
    for (pugi::xml_node Part : Item.children()) {
        const char *Name = LocalName(Part.name());
        if (std::strcmp(Name, "t") == 0)
            Result += Text(Part.child_value());
        else if (std::strcmp(Name, "r") == 0)
            Result += Text(Child(Part, "t").child_value());
    }
    return DecodeEscapes(Result);
}

class TZipArchive
{
public:
    explicit TZipArchive(const QByteArray &Data)
        : FData(Data)
    {
        zip_error_t Error;
        zip_error_init(&Error);
        zip_source_t *Source = zip_source_buffer_create(FData.constData(), zip_uint64_t(FData.size()), 0, &Error);
        if (Source)
            FArchive = zip_open_from_source(Source, ZIP_RDONLY, &Error);
        if (!FArchive && Source)
            zip_source_free(Source);
        zip_error_fini(&Error);
        if (!FArchive)
            BadFormat();
    }
    ~TZipArchive() { zip_discard(FArchive); }
    TZipArchive(const TZipArchive &) = delete;
    TZipArchive &operator=(const TZipArchive &) = delete;

    bool Has(const QString &Name) const
    {
        return zip_name_locate(FArchive, Name.toUtf8().constData(), ZIP_FL_NOCASE) >= 0;
    }

    QByteArray Read(const QString &Name) const
    {
        const zip_int64_t Index = zip_name_locate(FArchive, Name.toUtf8().constData(), ZIP_FL_NOCASE);
        zip_stat_t Stat;
        if (Index < 0 || zip_stat_index(FArchive, zip_uint64_t(Index), 0, &Stat) != 0 ||
            !(Stat.valid & ZIP_STAT_SIZE) || Stat.size > MaxPartSize)
            BadFormat();
        zip_file_t *File = zip_fopen_index(FArchive, zip_uint64_t(Index), 0);
        if (!File)
            BadFormat();
        QByteArray Data(qsizetype(Stat.size), Qt::Uninitialized);
        const zip_int64_t Read = zip_fread(File, Data.data(), Stat.size);
        zip_fclose(File);
        if (Read < 0 || zip_uint64_t(Read) != Stat.size)
            BadFormat();
        return Data;
    }

private:
    QByteArray FData;
    zip_t *FArchive = nullptr;
};

void ParseXml(pugi::xml_document &Document, const QByteArray &Data)
{
    // Blanks alone in a cell's text are its value.
    if (!Document.load_buffer(Data.constData(), std::size_t(Data.size()),
                              pugi::parse_default | pugi::parse_ws_pcdata_single))
        BadFormat();
}

// The target of a relationship, as a name inside the archive: relative to the folder of the part that
// refers to it, or absolute from the root.
QString ResolveTarget(const QString &PartName, const QString &Target)
{
    if (Target.startsWith(u'/'))
        return QDir::cleanPath(Target.mid(1));
    const qsizetype Slash = PartName.lastIndexOf(u'/');
    const QString Folder = Slash >= 0 ? PartName.left(Slash + 1) : QString();
    return QDir::cleanPath(Folder + Target);
}

struct TRelationship
{
    QString Type;
    QString Target;
};

// The relationships of a part, by their identifiers.
QHash<QString, TRelationship> ReadRelationships(const TZipArchive &Archive, const QString &PartName)
{
    QHash<QString, TRelationship> Result;
    const qsizetype Slash = PartName.lastIndexOf(u'/');
    const QString RelsName = PartName.left(Slash + 1) + u"_rels/"_s + PartName.mid(Slash + 1) + u".rels"_s;
    if (!Archive.Has(RelsName))
        return Result;
    pugi::xml_document Document;
    ParseXml(Document, Archive.Read(RelsName));
    ForEachChild(Document.first_child(), "Relationship", [&](pugi::xml_node Node) {
        if (QString::fromUtf8(Node.attribute("TargetMode").value()).compare(u"External"_s, Qt::CaseInsensitive) == 0)
            return;
        Result.insert(Text(Node.attribute("Id").value()),
                      TRelationship{Text(Node.attribute("Type").value()),
                                    ResolveTarget(PartName, Text(Node.attribute("Target").value()))});
    });
    return Result;
}

QString FindRelationship(const QHash<QString, TRelationship> &Relationships, const QString &TypeEnd)
{
    for (const TRelationship &Relationship : Relationships)
        if (Relationship.Type.endsWith(TypeEnd))
            return Relationship.Target;
    return QString();
}

// Reads the digits of a row number (1 to MaxRows) from Text on, into Row (0-based); false for anything
// else, a number too large to count included.
bool ParseRowNumber(const char *&Text, qint64 &Row)
{
    qint64 Number = 0;
    const char *Start = Text;
    for (; *Text >= '0' && *Text <= '9'; ++Text) {
        Number = Number * 10 + (*Text - '0');
        if (Number > MaxRows)
            return false;
    }
    if (Text == Start || Number < 1)
        return false;
    Row = Number - 1;
    return true;
}

// A row's "r": its number, 1 to MaxRows.
bool ParseRowAttribute(const char *Text, qint64 &Row)
{
    return ParseRowNumber(Text, Row) && *Text == 0;
}

// "BC12" -> column 54 and row 11 (0-based); false when the reference is not of that form or names a cell
// outside the largest sheet (XFD1048576).
bool ParseCellReference(const char *Reference, int &Column, qint64 &Row)
{
    int Letters = 0;
    int Col = 0;
    const char *P = Reference;
    for (; *P >= 'A' && *P <= 'Z'; ++P) {
        Col = Col * 26 + (*P - 'A' + 1);
        if (++Letters > 3)
            return false;
    }
    if (Letters == 0 || Col > MaxColumns || !ParseRowNumber(P, Row) || *P != 0)
        return false;
    Column = Col - 1;
    return true;
}

void ReadXlsx(const QByteArray &Data, TSheetSink &Sink)
{
    const TZipArchive Archive(Data);
    QString WorkbookName = FindRelationship(ReadRelationships(Archive, QString()), u"/officeDocument"_s);
    if (WorkbookName.isEmpty())
        WorkbookName = u"xl/workbook.xml"_s;
    if (!Archive.Has(WorkbookName))
        BadFormat();
    pugi::xml_document Workbook;
    ParseXml(Workbook, Archive.Read(WorkbookName));
    const pugi::xml_node WorkbookRoot = Workbook.document_element();
    const QHash<QString, TRelationship> Relationships = ReadRelationships(Archive, WorkbookName);

    // The worksheet to read: the active tab, the first when none is marked.
    QStringList SheetIds;
    ForEachChild(Child(WorkbookRoot, "sheets"), "sheet",
                 [&](pugi::xml_node Sheet) { SheetIds.append(Text(Attribute(Sheet, "id").value())); });
    if (SheetIds.isEmpty())
        BadFormat();
    const unsigned Active = Attribute(Child(Child(WorkbookRoot, "bookViews"), "workbookView"), "activeTab").as_uint(0);
    const QString SheetId = SheetIds[Active < unsigned(SheetIds.size()) ? qsizetype(Active) : 0];
    const auto Sheet = Relationships.constFind(SheetId);
    if (Sheet == Relationships.constEnd() || !Archive.Has(Sheet->Target))
        BadFormat();
    const bool Date1904 = Attribute(Child(WorkbookRoot, "workbookPr"), "date1904").as_bool(false);

    // Shared strings are optional: some writers put every text into its cell.
    QStringList SharedStrings;
    if (const QString Name = FindRelationship(Relationships, u"/sharedStrings"_s);
        !Name.isEmpty() && Archive.Has(Name)) {
        pugi::xml_document Document;
        ParseXml(Document, Archive.Read(Name));
        ForEachChild(Document.document_element(), "si",
                     [&](pugi::xml_node Item) { SharedStrings.append(StringItemText(Item)); });
    }

    // The cell styles that show a date or time.
    std::vector<bool> DateStyles;
    if (const QString Name = FindRelationship(Relationships, u"/styles"_s); !Name.isEmpty() && Archive.Has(Name)) {
        pugi::xml_document Document;
        ParseXml(Document, Archive.Read(Name));
        const pugi::xml_node Root = Document.document_element();
        QHash<unsigned, bool> CustomFormats;
        ForEachChild(Child(Root, "numFmts"), "numFmt", [&](pugi::xml_node Format) {
            CustomFormats.insert(Format.attribute("numFmtId").as_uint(),
                                 IsDateFormatCode(Text(Format.attribute("formatCode").value())));
        });
        ForEachChild(Child(Root, "cellXfs"), "xf", [&](pugi::xml_node Style) {
            const unsigned Id = Style.attribute("numFmtId").as_uint(0);
            DateStyles.push_back(CustomFormats.contains(Id) ? CustomFormats.value(Id) : IsDateFormatId(Id));
        });
    }

    pugi::xml_document Document;
    ParseXml(Document, Archive.Read(Sheet->Target));
    // Rows go out as they are read, in the ascending order of their numbers that the format asks for: rows
    // out of order, or numbered beyond the largest sheet, make a damaged file.
    qint64 LastRow = -1;
    QStringList Cells;
    ForEachChild(Child(Document.document_element(), "sheetData"), "row", [&](pugi::xml_node Row) {
        qint64 RowIndex = LastRow + 1;
        if (const char *Number = Row.attribute("r").value(); *Number) {
            if (!ParseRowAttribute(Number, RowIndex))
                BadFormat();
        } else {
            // A row without its number is the one its first cell names, if that has a reference.
            int Column = 0;
            for (pugi::xml_node Cell : Row.children())
                if (Cell.type() == pugi::node_element && std::strcmp(LocalName(Cell.name()), "c") == 0) {
                    if (const char *Reference = Cell.attribute("r").value();
                        *Reference && !ParseCellReference(Reference, Column, RowIndex))
                        BadFormat();
                    break;
                }
        }
        if (RowIndex <= LastRow || RowIndex >= MaxRows)
            BadFormat();
        LastRow = RowIndex;
        Cells.clear();
        int ColumnIndex = -1;
        ForEachChild(Row, "c", [&](pugi::xml_node Cell) {
            int Column = ColumnIndex + 1;
            qint64 CellRow = RowIndex;
            if (const char *Reference = Cell.attribute("r").value(); *Reference)
                if (!ParseCellReference(Reference, Column, CellRow))
                    BadFormat();
            if (CellRow != RowIndex || Column >= MaxColumns)
                BadFormat();
            ColumnIndex = Column;
            const QString Type = Text(Cell.attribute("t").value());
            const QString Value = Text(Child(Cell, "v").child_value());
            QString Result;
            if (Type == u"s"_s) {
                bool Ok = false;
                const qsizetype Index = Value.trimmed().toLongLong(&Ok);
                if (!Ok || Index < 0 || Index >= SharedStrings.size())
                    BadFormat();
                Result = SharedStrings[Index];
            } else if (Type == u"inlineStr"_s)
                Result = StringItemText(Child(Cell, "is"));
            else if (Type == u"str"_s || Type == u"e"_s)
                Result = DecodeEscapes(Value);
            else if (Type == u"b"_s)
                Result = Value.trimmed() == u"1"_s ? u"TRUE"_s : u"FALSE"_s;
            else if (Type == u"d"_s)
                Result = IsoDateText(Value);
            else if (!Value.isEmpty()) {
                bool Ok = false;
                const double Number = Value.trimmed().toDouble(&Ok);
                if (!Ok)
                    Result = Value;
                else {
                    const unsigned Style = Cell.attribute("s").as_uint(0);
                    Result = Style < DateStyles.size() && DateStyles[Style] ? SerialDateText(Number, Date1904)
                                                                            : NumberText(Number);
                }
            }
            if (Result.isEmpty())
                return;
            if (Column >= MaxSheetColumns)
                throw EImportError(TooManyColumnsMessage());
            if (Cells.size() <= Column)
                Cells.resize(Column + 1);
            Cells[Column] = std::move(Result);
        });
        Sink.Add(Cells);
    });
}

// The rows of a worksheet, each as wide as the widest.
class TRowsSink : public TSheetSink
{
public:
    TSheetRows Take()
    {
        for (QStringList &Cells : FRows)
            Cells.resize(FWidth);
        return std::move(FRows);
    }

protected:
    void Write(const QStringList &Cells) override
    {
        FRows.append(Cells);
        FWidth = std::max(FWidth, Cells.size());
    }

private:
    TSheetRows FRows;
    qsizetype FWidth = 0;
};

// The rows of a worksheet written into a delimited text file as they come.
class TDelimitedFileSink : public TSheetSink
{
public:
    explicit TDelimitedFileSink(const QString &FileName)
        : FFile(FileName)
    {
        if (!FFile.open(QIODevice::WriteOnly | QIODevice::Truncate) || FFile.write("\xEF\xBB\xBF") != 3)
            WriteError();
    }

    void Close()
    {
        FFile.close();
        if (FFile.error() != QFileDevice::NoError)
            WriteError();
    }

protected:
    void Write(const QStringList &Cells) override
    {
        if (FFile.write((JoinFields(Cells, u';') + u"\r\n"_s).toUtf8()) < 0)
            WriteError();
    }

private:
    [[noreturn]] static void WriteError() { throw EInOutError(Translate("Ошибка при записи в файл.")); }

    QFile FFile;
};

// Reads the worksheet of the file into Sink, the format told by the file's first bytes.
void ReadSheet(const QString &FileName, TSheetSink &Sink)
{
    QFile File(FileName);
    if (!File.open(QIODevice::ReadOnly))
        throw EImportError(EImportError::FileBusyMessage());
    const QByteArray Start = File.peek(8);
    if (File.error() != QFileDevice::NoError)
        throw EImportError(EImportError::FileBusyMessage());
    if (Start.startsWith("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1")) {
        File.close();
        TXlsReaderProcess().Read(FileName, Sink);
    } else if (Start.startsWith("PK\x03\x04")) {
        const QByteArray Data = File.readAll();
        if (File.error() != QFileDevice::NoError)
            throw EImportError(EImportError::FileBusyMessage());
        File.close();
        try {
            ReadXlsx(Data, Sink);
        } catch (const Exception &) {
            throw;
        } catch (const std::exception &) {
            // Out of memory on a huge part, and the like: the file is not one we can read.
            BadFormat();
        }
    } else {
        BadFormat();
    }
    if (Sink.RowCount() == 0)
        throw EImportError(EImportError::NoDataMessage());
}

} // namespace

TSheetRows ReadSpreadsheet(const QString &FileName)
{
    TRowsSink Sink;
    ReadSheet(FileName, Sink);
    return Sink.Take();
}

QString ConvertSpreadsheet(const QString &FileName)
{
    if (GetExcelVersion().isEmpty())
        throw EImportError(EImportError::NoSpreadsheetSupportMessage());
    const QString Result = GetTempFileName();
    if (Result.isEmpty())
        throw EInOutError(Translate("Ошибка при записи в файл."));
    try {
        TDelimitedFileSink Sink(Result);
        ReadSheet(FileName, Sink);
        Sink.Close();
    } catch (...) {
        QFile::remove(Result);
        throw;
    }
    return Result;
}
