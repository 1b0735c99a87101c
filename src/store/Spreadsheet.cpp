#include "store/Spreadsheet.h"

#include "core/Folders.h"
#include "core/Platform.h"
#include "store/DelimitedText.h"
#include "store/ImportError.h"
#include "store/ImportValues.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QHash>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <freexl.h>
#include <map>
#include <pugixml.hpp>
#include <zip.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// More than this in one part of a workbook is no contact list but a damaged or hostile file.
constexpr zip_uint64_t MaxPartSize = zip_uint64_t(1) << 30;
// Columns of the widest sheet Excel makes (XFD).
constexpr int MaxColumns = 16384;

[[noreturn]] void BadFormat()
{
    throw EImportError(EImportError::BadFormatMessage());
}

// --- Cell texts ----------------------------------------------------------------------------------------

QString NumberText(double Value)
{
    if (!std::isfinite(Value))
        return QString::number(Value);
    // Whole numbers in full: a phone stored as a number must keep every digit.
    if (Value == std::floor(Value) && std::fabs(Value) < 9.0e15)
        return QString::number(qint64(Value));
    // Fifteen significant digits, written out in plain digits as a spreadsheet shows them (never
    // "1.23456789012346e+16" or "1e-05"); only a number too tiny for that keeps the exponent.
    if (std::fabs(Value) < 1e-15) {
        QString Text = QString::number(Value, 'g', 15);
        Text.replace(u'.', LocaleDecimalSeparator());
        return Text;
    }
    const int Decimals = std::clamp(14 - int(std::floor(std::log10(std::fabs(Value)))), 0, 30);
    QString Text = QString::number(Value, 'f', Decimals);
    if (Text.contains(u'.')) {
        while (Text.endsWith(u'0'))
            Text.chop(1);
        if (Text.endsWith(u'.'))
            Text.chop(1);
    }
    Text.replace(u'.', LocaleDecimalSeparator());
    return Text;
}

// Dates are calendar dates: never made a local date-time, where a midnight that a daylight-saving change
// skips (Moscow, 1 April 1981) would not exist.
QString DateTimeText(const QDate &Date, const QTime &Time, bool HasDate)
{
    if (!HasDate)
        return Time.toString(u"hh:mm:ss"_s);
    const QString Day = Date.toString(u"dd.MM.yyyy"_s);
    if (Time == QTime(0, 0))
        return Day;
    return Day + u' ' + Time.toString(u"hh:mm:ss"_s);
}

// A serial day number of a workbook (days since 30.12.1899, or since 1.1.1904 in the 1904 system) as a
// date text.
QString SerialDateText(double Serial, bool Date1904)
{
    if (!std::isfinite(Serial) || Serial < 0 || Serial > 2958466)
        return NumberText(Serial);
    const QDate Epoch = Date1904 ? QDate(1904, 1, 1) : QDate(1899, 12, 30);
    auto Days = qint64(std::floor(Serial));
    // 1900 is no leap year, but Excel counts a 29 February 1900 (serial 60): earlier days are one off.
    if (!Date1904 && Days < 61 && Days > 0)
        ++Days;
    auto Seconds = qint64(std::llround((Serial - std::floor(Serial)) * 86400.0));
    if (Seconds >= 86400) {
        Seconds -= 86400;
        ++Days;
    }
    return DateTimeText(Epoch.addDays(Days), QTime(0, 0).addSecs(int(Seconds)), Serial >= 1.0);
}

// "yyyy-MM-dd", "yyyy-MM-dd hh:mm:ss" or "yyyy-MM-ddThh:mm:ss" as a date text.
QString IsoDateText(const QString &Iso)
{
    QString Text = Iso.trimmed();
    Text.replace(u'T', u' ');
    if (Text.endsWith(u'Z'))
        Text.chop(1);
    const qsizetype Dot = Text.indexOf(u'.');
    if (Dot > 10)
        Text.truncate(Dot);
    const QDate Date = QDate::fromString(Text.left(10), u"yyyy-MM-dd"_s);
    if (Date.isValid()) {
        if (Text.size() == 10)
            return DateTimeText(Date, QTime(0, 0), true);
        const QTime Time = QTime::fromString(Text.mid(10), u" HH:mm:ss"_s);
        if (Time.isValid())
            return DateTimeText(Date, Time, true);
    }
    const QTime Time = QTime::fromString(Text, u"HH:mm:ss"_s);
    return Time.isValid() ? Time.toString(u"hh:mm:ss"_s) : Iso;
}

// A sheet being filled cell by cell; rows without a value are left out at the end.
class TSheetBuilder
{
public:
    void Set(qint64 Row, int Column, QString Text)
    {
        if (Text.isEmpty() || Column < 0 || Column >= MaxColumns)
            return;
        QStringList &Cells = FRows[Row];
        if (Cells.size() <= Column)
            Cells.resize(Column + 1);
        Cells[Column] = std::move(Text);
        FWidth = std::max(FWidth, Column + 1);
    }

    TSheetRows Take()
    {
        TSheetRows Rows;
        Rows.reserve(qsizetype(FRows.size()));
        for (auto &[Row, Cells] : FRows) {
            Cells.resize(FWidth);
            Rows.append(std::move(Cells));
        }
        FRows.clear();
        if (Rows.isEmpty())
            throw EImportError(EImportError::NoDataMessage());
        return Rows;
    }

private:
    std::map<qint64, QStringList> FRows;
    int FWidth = 0;
};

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

// Built-in number formats that show dates or times.
bool IsDateFormatId(unsigned Id)
{
    return (Id >= 14 && Id <= 22) || (Id >= 27 && Id <= 36) || (Id >= 45 && Id <= 47) || (Id >= 50 && Id <= 58);
}

// A format code shows a date or time when, outside quoted text, escapes and brackets (colours, conditions),
// it uses a day, month, year, hour or second placeholder. "General" and scientific formats never do.
bool IsDateFormatCode(const QString &Code)
{
    bool InQuotes = false;
    for (qsizetype I = 0; I < Code.size(); ++I) {
        const QChar Ch = Code[I];
        if (InQuotes) {
            InQuotes = Ch != u'"';
            continue;
        }
        if (Ch == u'"')
            InQuotes = true;
        else if (Ch == u'\\' || Ch == u'_' || Ch == u'*')
            ++I;
        else if (Ch == u'[') {
            // Elapsed time "[h]", "[mm]", "[ss]" is a time; colours and conditions are not.
            const qsizetype End = Code.indexOf(u']', I);
            if (End < 0)
                return false;
            const QString Inside = Code.mid(I + 1, End - I - 1).toLower();
            if (!Inside.isEmpty() && Inside.count(Inside[0]) == Inside.size() &&
                (Inside[0] == u'h' || Inside[0] == u'm' || Inside[0] == u's'))
                return true;
            I = End;
        } else {
            // "E" is the exponent of a scientific format ("0.0E+00"), and "General" is no date either.
            const QChar Lower = Ch.toLower();
            if (Lower == u'd' || Lower == u'm' || Lower == u'y' || Lower == u'h' || Lower == u's')
                return true;
        }
    }
    return false;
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

// "BC12" -> column 54 (0-based) and row 11 (0-based); false when the reference is not of that form.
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
    if (Letters == 0 || *P == 0)
        return false;
    qint64 Number = 0;
    for (; *P >= '0' && *P <= '9'; ++P) {
        Number = Number * 10 + (*P - '0');
        if (Number > 100000000)
            return false;
    }
    if (*P != 0 || Number < 1)
        return false;
    Column = Col - 1;
    Row = Number - 1;
    return true;
}

TSheetRows ReadXlsx(const QByteArray &Data)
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
    TSheetBuilder Builder;
    qint64 RowIndex = -1;
    ForEachChild(Child(Document.document_element(), "sheetData"), "row", [&](pugi::xml_node Row) {
        const qint64 Number = Row.attribute("r").as_llong(0);
        RowIndex = Number >= 1 ? Number - 1 : RowIndex + 1;
        int ColumnIndex = -1;
        ForEachChild(Row, "c", [&](pugi::xml_node Cell) {
            int Column = ColumnIndex + 1;
            qint64 CellRow = RowIndex;
            if (const char *Reference = Cell.attribute("r").value(); *Reference)
                if (!ParseCellReference(Reference, Column, CellRow))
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
            Builder.Set(CellRow, Column, Result);
        });
    });
    return Builder.Take();
}

// --- Excel 97-2003 -------------------------------------------------------------------------------------

class TFreeXl
{
public:
    explicit TFreeXl(const QString &FileName)
    {
        if (freexl_open(QFile::encodeName(FileName).constData(), &FHandle) != FREEXL_OK) {
            Close();
            BadFormat();
        }
    }
    ~TFreeXl() { Close(); }
    TFreeXl(const TFreeXl &) = delete;
    TFreeXl &operator=(const TFreeXl &) = delete;

    const void *Handle() const { return FHandle; }

private:
    void Close()
    {
        if (FHandle)
            freexl_close(FHandle);
        FHandle = nullptr;
    }

    const void *FHandle = nullptr;
};

TSheetRows ReadXls(const QString &FileName)
{
    const TFreeXl Workbook(FileName);
    const void *Handle = Workbook.Handle();
    unsigned int Info = 0;
    if (freexl_get_info(Handle, FREEXL_BIFF_PASSWORD, &Info) != FREEXL_OK || Info == FREEXL_BIFF_OBFUSCATED)
        BadFormat();
    if (freexl_get_info(Handle, FREEXL_BIFF_SHEET_COUNT, &Info) != FREEXL_OK || Info == 0)
        BadFormat();
    if (freexl_select_active_worksheet(Handle, 0) != FREEXL_OK)
        BadFormat();
    unsigned int Rows = 0;
    unsigned short Columns = 0;
    if (freexl_worksheet_dimensions(Handle, &Rows, &Columns) != FREEXL_OK)
        BadFormat();
    TSheetBuilder Builder;
    for (unsigned int Row = 0; Row < Rows; ++Row) {
        for (unsigned short Column = 0; Column < Columns; ++Column) {
            FreeXL_CellValue Cell;
            if (freexl_get_cell_value(Handle, Row, Column, &Cell) != FREEXL_OK)
                continue;
            QString Result;
            switch (Cell.type) {
            case FREEXL_CELL_INT:
                Result = QString::number(Cell.value.int_value);
                break;
            case FREEXL_CELL_DOUBLE:
                Result = NumberText(Cell.value.double_value);
                break;
            case FREEXL_CELL_TEXT:
            case FREEXL_CELL_SST_TEXT:
                Result = QString::fromUtf8(Cell.value.text_value);
                break;
            case FREEXL_CELL_DATE:
            case FREEXL_CELL_DATETIME:
            case FREEXL_CELL_TIME:
                Result = IsoDateText(QString::fromUtf8(Cell.value.text_value));
                break;
            default:
                break;
            }
            Builder.Set(Row, Column, Result);
        }
    }
    return Builder.Take();
}

} // namespace

TSheetRows ReadSpreadsheet(const QString &FileName)
{
    QFile File(FileName);
    if (!File.open(QIODevice::ReadOnly))
        throw EImportError(EImportError::FileBusyMessage());
    const QByteArray Data = File.readAll();
    if (File.error() != QFileDevice::NoError)
        throw EImportError(EImportError::FileBusyMessage());
    File.close();
    try {
        if (Data.startsWith("PK\x03\x04"))
            return ReadXlsx(Data);
        if (Data.startsWith("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1"))
            return ReadXls(FileName);
    } catch (const EImportError &) {
        throw;
    } catch (const std::exception &) {
        // Out of memory on a huge part, and the like: the file is not one we can read.
        BadFormat();
    }
    BadFormat();
}

QString ConvertSpreadsheet(const QString &FileName)
{
    if (GetExcelVersion().isEmpty())
        throw EImportError(EImportError::NoSpreadsheetSupportMessage());
    const TSheetRows Rows = ReadSpreadsheet(FileName);
    const QString Result = GetTempFileName();
    if (Result.isEmpty())
        throw EInOutError(Translate("Ошибка при записи в файл."));
    QFile File(Result);
    bool Written = File.open(QIODevice::WriteOnly | QIODevice::Truncate) && File.write("\xEF\xBB\xBF") == 3;
    for (qsizetype I = 0; Written && I < Rows.size(); ++I)
        Written = File.write((JoinFields(Rows[I], u';') + u"\r\n"_s).toUtf8()) >= 0;
    File.close();
    if (!Written || File.error() != QFileDevice::NoError) {
        QFile::remove(Result);
        throw EInOutError(Translate("Ошибка при записи в файл."));
    }
    return Result;
}
