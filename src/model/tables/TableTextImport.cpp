/*
 * Loads delimited text files into a table. ReadParameters fills the members that steer the import;
 * ImportFile then runs once per matching file and resets counters, caches and record slots. Lines
 * go one of two ways: ImportLine reads them one after another, or ImportParts has workers settle
 * whole parts of the file while ApplyLines stores the results in line order. What a worker cannot
 * settle falls back to ImportLine or ReadItem, which report its errors. Members such as FFields,
 * FText and the FSet slots are shared scratch, so workers must not touch them.
 */
#include "model/tables/TableTextImport.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <span>
#include <utility>

#include "command/CommandAnswer.h"
#include "command/UtilCheck.h"
#include "command/UtilCommandParse.h"
#include "command/UtilImportExport.h"
#include "foundation/TextReader.h"
#include "foundation/UtilEncoding.h"
#include "foundation/UtilParallel.h"
#include "foundation/UtilParse.h"
#include "foundation/UtilString.h"
#include "model/dimensions/Dimension.h"
#include "model/dimensions/DimensionList.h"
#include "model/dimensions/Item.h"
#include "model/dimensions/ItemList.h"
#include "model/dimensions/ItemPermission.h"
#include "model/dimensions/ModelDatabase.h"
#include "model/dimensions/UtilFixedDimension.h"
#include "model/dimensions/UtilModelText.h"
#include "model/tables/Table.h"
#include "model/tables/TableStorage.h"
#include "model/tables/TableTextFormat.h"
#include "model/tables/TableTextParts.h"
#include "model/tables/UtilTableText.h"
#include "security/User.h"
#include "security/UtilFileArea.h"

namespace molvex {

namespace {

bool IsTrue(TStringView value) { return StrSame(StrTrimView(value), u"TRUE"); }

// HEADERS and MAXRECORDS: a text that is no integer counts as 0.
int64_t Count(TStringView value) {
    // The number must fill the whole trimmed text: 12 gives 12, while 12a, +12 and a number too
    // large for int64 give 0.
    int64_t number = 0;
    const std::string text = StrToUtf8(StrTrimView(value));
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    return error == std::errc() && end == text.data() + text.size() ? number : 0;
}

// The member of the import a parameter sets, from a table of them; null when it has no row there.
template <typename TMember, size_t N>
TMember* ParameterMember(const std::pair<TTableImportParameter, TMember*> (&rows)[N], TTableImportParameter parameter) {
    for (const auto& [name, member] : rows)
        if (name == parameter) return member;
    return nullptr;
}

// The lines of DIMENSION and FIELD: [Name].[Column].[Fixed], the fixed text left out as empty.
TStringArrayArray ColumnEntries(TStringView value) {
    TStringArrayArray entries;
    ParseSplitList(value, entries);
    for (TStringArray& entry : entries)
        if (entry.size() == 2) entry.emplace_back();
    return entries;
}

// The kinds whose items a date offset shifts in ReadItem. Items of other kinds, seconds among
// them, stay as read.
bool IsMainDate(TDimensionKind kind) {
    switch (kind) {
        case TDimensionKind::dkDay:
        case TDimensionKind::dkWeek:
        case TDimensionKind::dkMonth:
        case TDimensionKind::dkQuarter:
        case TDimensionKind::dkHalfYear:
        case TDimensionKind::dkYear:
        case TDimensionKind::dkOffsetYear:
            return true;
        default:
            return false;
    }
}

}  // namespace

// One level per storage dimension, in the storage's order, so a level's index is also its place in
// FSetItems. A dimension the database does not find stays null; such a level can get no source,
// and ImportFile refuses it as missing.
TTableTextImport::TTableTextImport(TTable& table) : FTable(table) {
    const TTableStorage& storage = table.Storage();
    const TDimensionList& dimensions = table.Database().Dimensions();
    FLevels.resize(static_cast<size_t>(storage.DimensionsCount()));
    for (size_t level = 0; level < FLevels.size(); ++level) {
        TLevel& entry = FLevels[level];
        entry.Dimension =
            static_cast<TDimension*>(dimensions.FindIdentifier(storage.Dimension(static_cast<int32_t>(level)).Number));
        entry.Contains = std::make_unique<TContainsList>(TContainsList::TKind::ckContains);
        entry.Skip = std::make_unique<TContainsList>(TContainsList::TKind::ckSkip);
        if (!entry.Dimension) continue;
        entry.Day = entry.Dimension->Kind() == TDimensionKind::dkDay;
        entry.Second = entry.Dimension->Kind() == TDimensionKind::dkSecond;
        entry.MainDate = IsMainDate(entry.Dimension->Kind());
    }
}

TTableTextImport::~TTableTextImport() = default;

// Brackets and blanks around the name are taken off before the comparison. Levels without a
// dimension are passed over, and -1 means the table has no dimension of that name.
int32_t TTableTextImport::FindLevel(TStringView name) const {
    const TString trimmed = ParseTrimBracket(name);
    for (size_t level = 0; level < FLevels.size(); ++level)
        if (FLevels[level].Dimension && StrSame(FLevels[level].Dimension->Name(), StrTrimView(trimmed)))
            return static_cast<int32_t>(level);
    return -1;
}

bool TTableTextImport::ColumnRefused(THttpCommandStrings& output, TStringView error, TStringView what,
                                     TStringView name) const {
    output.Error(error);
    output.Value(u"File", FFile);
    output.Value(what, name);
    return false;
}

bool TTableTextImport::AddDimension(THttpCommandStrings& output, TStringView value) {
    const auto fail = [&](TStringView error, TStringView dimension) {
        return ColumnRefused(output, error, u"Dimension", dimension);
    };
    for (const TStringArray& entry : ColumnEntries(value)) {
        if (entry.size() != 3) return fail(u"Invalid dimension.", value);
        const TDimension* dimension = FTable.Database().Dimensions().FindName(StrTrim(entry[0]));
        if (!dimension) return fail(u"Dimension not found.", entry[0]);
        const auto level = std::find_if(FLevels.begin(), FLevels.end(),
                                        [&](const TLevel& candidate) { return candidate.Dimension == dimension; });
        if (level == FLevels.end()) return fail(u"Dimension not in table.", dimension->Name());
        int32_t column = -1;
        if (!ParseColumn(output, entry[1], false, true, true, true, column)) return false;
        // A negative column marks a level without a source, so one already set means the dimension
        // was named before, in this value or in an earlier line.
        if (level->Source.Column >= 0) return fail(u"Dimension double.", dimension->Name());
        level->Source = {column, entry[2], 0};
    }
    return true;
}

bool TTableTextImport::AddField(THttpCommandStrings& output, TStringView value) {
    const TTableStorage& storage = FTable.Storage();
    const auto fail = [&](TStringView error, TStringView field) {
        return ColumnRefused(output, error, u"Field", field);
    };
    for (const TStringArray& entry : ColumnEntries(value)) {
        if (entry.size() != 3) return fail(u"Invalid field.", value);
        TStorageFieldKind kind{};
        int32_t index = -1;
        if (!storage.FindField(StrTrim(entry[0]), kind, index) || kind == TStorageFieldKind::fkDimension)
            return fail(u"Field not in table.", entry[0]);
        int32_t column = -1;
        if (!ParseColumn(output, entry[1], false, true, true, true, column)) return false;
        // Doubles and Strings have index ranges of their own, so a double entry is looked for in
        // the list of the field's kind. The position in that list is later the position in
        // FSetDoubles or FSetStrings.
        std::vector<TColumn>& list = kind == TStorageFieldKind::fkDouble ? FDoubles : FStrings;
        if (std::any_of(list.begin(), list.end(), [&](const TColumn& c) { return c.Index == index; }))
            return fail(u"Field already exists.", entry[0]);
        list.push_back({column, entry[2], index});
    }
    return true;
}

// The files of the lists lie in the database's file area, as every import's file does.
bool TTableTextImport::AddItemList(TCommandAnswer& answer, TStringView value, TTableImportParameter parameter) {
    using P = TTableImportParameter;
    const bool contains = parameter == P::ipContainsItem || parameter == P::ipContainsItemFile;
    const bool file = parameter == P::ipContainsItemFile || parameter == P::ipSkipItemFile;
    THttpCommandStrings& output = answer.Output();
    TStringArrayArray entries;
    ParseSplitList(value, entries);
    for (const TStringArray& entry : entries) {
        const bool sized = file ? entry.size() == 2 || entry.size() == 3 : entry.size() == 2;
        if (!sized) {
            output.Error(file ? (contains ? u"Invalid contains file." : u"Invalid skip file.")
                              : (contains ? u"Invalid contains." : u"Invalid skip."));
            return false;
        }
        const int32_t level = FindLevel(entry[0]);
        if (level < 0) {
            output.Error(u"Invalid dimension.");
            output.Value(u"Dimension", entry[0]);
            return false;
        }
        TContainsList& list =
            contains ? *FLevels[static_cast<size_t>(level)].Contains : *FLevels[static_cast<size_t>(level)].Skip;
        if (!file) {
            list.Add(entry[1]);
            continue;
        }
        TString path, name;
        if (!DatabaseFilePath(answer, entry[1], path, &name)) return false;
        if (!list.LoadFile(output, path, name, entry.size() == 3 ? TStringView(entry[2]) : TStringView())) return false;
    }
    return true;
}

// Works as AddItemList does, but fills the level's replacements. An entry in the line needs a
// dimension and two texts; a file entry needs a dimension and a file and may add two more texts
// for LoadFile, passed as empty when left out.
bool TTableTextImport::AddReplace(TCommandAnswer& answer, TStringView value, bool file) {
    THttpCommandStrings& output = answer.Output();
    TStringArrayArray entries;
    ParseSplitList(value, entries);
    for (const TStringArray& entry : entries) {
        const bool sized = file ? entry.size() >= 2 && entry.size() <= 4 : entry.size() == 3;
        if (!sized) {
            output.Error(file ? u"Invalid replace file." : u"Invalid replace.");
            return false;
        }
        const int32_t level = FindLevel(entry[0]);
        if (level < 0) {
            output.Error(u"Invalid dimension.");
            output.Value(u"Dimension", entry[0]);
            return false;
        }
        TReplace& replace = FLevels[static_cast<size_t>(level)].Replace;
        if (!file) {
            replace.Add(entry[1], entry[2]);
            continue;
        }
        // Its answers name the file within the area, as for contains and skip files, and never by
        // its place on the server.
        TString path, name;
        if (!DatabaseFilePath(answer, entry[1], path, &name)) return false;
        if (!FileSystem().FileExists(path)) {
            output.Error(u"Replace file not found.");
            output.Value(u"File", name);
            return false;
        }
        if (!replace.LoadFile(output, path, name, entry.size() >= 3 ? TStringView(entry[2]) : TStringView(),
                              entry.size() == 4 ? TStringView(entry[3]) : TStringView()))
            return false;
    }
    return true;
}

// Goes through the lines in their order and stops at the first one refused. A switch, a format or
// a line text given twice keeps the last value, while dimensions, fields, item lists and
// replacements add up.
bool TTableTextImport::ReadParameters(const TTableImportOptions& options, TCommandAnswer& answer) {
    using P = TTableImportParameter;
    THttpCommandStrings& output = answer.Output();
    // The switches, which TRUE turns on; the date and time formats, each under two names; the texts
    // a line must contain or must not.
    const std::pair<P, bool*> switches[] = {{P::ipAdd, &FAdd},
                                            {P::ipClear, &FClear},
                                            {P::ipCreateItems, &FCreateItems},
                                            {P::ipIgnoreErrors, &FIgnoreErrors},
                                            {P::ipQuoted, &FQuoted}};
    const std::pair<P, TString*> formats[] = {{P::ipDayFormat, &FDayFormat},
                                              {P::ipDateFormat, &FDayFormat},
                                              {P::ipSecondFormat, &FSecondFormat},
                                              {P::ipTimeFormat, &FSecondFormat}};
    // Upper-cased below because ImportLine compares them with the upper-cased line. Decoding lets
    // a character reference stand for a character such as a TAB.
    const std::pair<P, TString*> lineTexts[] = {{P::ipContains, &FContains}, {P::ipSkip, &FSkip}};
    FFile = options.File;
    for (const TTableImportLine& line : options.Lines) {
        const TStringView value = line.Value;
        if (bool* flag = ParameterMember(switches, line.Parameter)) {
            *flag = IsTrue(value);
            continue;
        }
        if (TString* format = ParameterMember(formats, line.Parameter)) {
            *format = StrUpper(StrTrimView(value));
            continue;
        }
        if (TString* text = ParameterMember(lineTexts, line.Parameter)) {
            *text = StrUpper(HtmlDecode(value));
            continue;
        }
        bool read = true;
        switch (line.Parameter) {
            // Any value but FALSE turns it on.
            case P::ipAdjust:
                FAdjust = !StrSame(StrTrimView(value), u"FALSE");
                break;
            case P::ipCoding:
                read = ParseCoding(output, value, FCoding);
                break;
            case P::ipContainsItem:
            case P::ipContainsItemFile:
            case P::ipSkipItem:
            case P::ipSkipItemFile:
                read = AddItemList(answer, value, line.Parameter);
                break;
            case P::ipDateOffset:
                read = ParseDateOffset(output, value, FDateOffset);
                break;
            case P::ipDecimalSeparator:
                read = ParseDecimalSeparator(output, value, FDecimalSeparator);
                break;
            case P::ipDimension:
                read = AddDimension(output, value);
                break;
            case P::ipEmptyItem:
                FEmptyItem = TString(value);
                break;
            case P::ipFieldSeparator:
                read = ParseFieldSeparator(output, value, FFieldSeparator);
                break;
            case P::ipField:
                read = AddField(output, value);
                break;
            case P::ipHeaders:
                // Clamped because FHeaders is an int32: -3 becomes 0 and 5000000000 becomes
                // 2147483647.
                FHeaders = static_cast<int32_t>(std::clamp<int64_t>(Count(value), 0, INT32_MAX));
                break;
            case P::ipMaxRecords:
                FMaxRecords = Count(value);
                break;
            case P::ipReplaceItem:
            case P::ipReplace:
            case P::ipReplaceItemFile:
            case P::ipReplaceFile:
                read = AddReplace(answer, value,
                                  line.Parameter == P::ipReplaceItemFile || line.Parameter == P::ipReplaceFile);
                break;
            case P::ipRound:
                read = ParseRound(output, value, FRound);
                break;
            case P::ipThousandSeparator:
                read = ParseThousandSeparator(output, value, FThousandSeparator);
                break;
            // FILE is the options' own; the rows of the tables are read above.
            default:
                break;
        }
        if (!read) return false;
    }
    return true;
}

// The user and the line limit are looked up once, before a line is read. The first file that fails
// ends the loop and its error stays as the answer; after the last file the output is replaced by
// OK.
void TTableTextImport::ImportTable(const TTableImportOptions& options, TCommandAnswer& answer) {
    answer.Guarded(u"9D4B2E70-61A3-4C8F-B5D9-E07A3C1F8B26", [&] {
        FUser = CommandUser(answer);
        FMaxLineLength = ImportMaxLineLength();
        if (!ReadParameters(options, answer)) return;
        THttpCommandStrings& output = answer.Output();
        if (StrTrimView(FFile).empty()) {
            output.Error(u"File is empty.");
            return;
        }
        TStringList paths;
        TStringList names;
        if (!DatabaseFileMatches(answer, FFile, paths, names)) return;
        // The last argument is true for the first file alone, so that FClear empties the table
        // once and does not remove what the files before have brought.
        for (size_t f = 0; f < paths.size(); ++f)
            if (!ImportFile(answer, paths[f], names[f], f == 0)) return;
        output.Clear();
        output.Ok();
    });
}

// Reads one file with the columns already mapped: it resets the state left by the file before,
// makes the checks that need no line, then takes either ImportParts or the line loop. False leaves
// an error in the output, and the statistics are written for a file that succeeded.
bool TTableTextImport::ImportFile(TCommandAnswer& answer, const TString& path, const TString& name, bool first) {
    THttpCommandStrings& output = answer.Output();
    TTableStorage& storage = FTable.Storage();
    FPath = name;
    FLineCount = 0;
    FDoubleSum = 0;
    FNewRecords = 0;
    FRecords = 0;
    FErrors = 0;
    FRecordCache.Clear();
    for (TLevel& level : FLevels) level.LastItem = -1;
    FSetItems.assign(FLevels.size(), 0);
    FSetDoubles.clear();
    // The slots follow the order of FDoubles and FStrings. Field indexes are set here for the
    // whole file; each line then replaces just the values.
    for (const TColumn& column : FDoubles) FSetDoubles.push_back({column.Index, 0});
    FSetStrings.clear();
    for (const TColumn& column : FStrings) FSetStrings.push_back({column.Index, TString()});
    // Columns from kColumnSerial up stand for serial numbers, ids and fixed texts and take nothing
    // from the file. With columns 0 and 3 and one fixed text, maxColumn is 3 and lines are split
    // for 4 fields.
    int32_t maxColumn = -1;
    for (const TLevel& level : FLevels)
        if (level.Source.Column < kColumnSerial) maxColumn = std::max(maxColumn, level.Source.Column);
    for (const std::vector<TColumn>* list : {&FDoubles, &FStrings})
        for (const TColumn& column : *list)
            if (column.Column < kColumnSerial) maxColumn = std::max(maxColumn, column.Column);
    FColumns = static_cast<size_t>(maxColumn + 1);

    if (!FileSystem().FileExists(path)) {
        output.Error(u"File not found.");
        output.Value(u"File", name);
        return false;
    }
    // A record key needs an item at each level. Passing here also means that level.Dimension is
    // set, which ReadItem relies on without a test of its own.
    for (const TLevel& level : FLevels)
        if (level.Source.Column < 0) {
            output.Error(u"Dimension is missing.");
            output.Value(u"File", name);
            output.Value(u"Dimension", level.Dimension ? TStringView(level.Dimension->Name()) : TStringView());
            return false;
        }
    // Only the field indexes are filled in so far, the values being 0. The check comes before
    // Clear so that its refusal leaves the table as it was.
    if (!storage.CheckDestinationLinks(output, FSetDoubles)) return false;
    if (FClear && first) storage.Clear();

    TTextReader reader(FMaxLineLength);
    if (!OpenTableImportFile(output, reader, path, FCoding, name)) return false;
    TString line;
    bool succeeded = true;
    TTextFileParts parts;
    // The reader was opened for both ways, so a file it cannot open gives the same error. When
    // parts.Open gives false, the line loop still takes the file.
    if (CanSettleApart() && parts.Open(path, FCoding, FMaxLineLength)) {
        reader.Close();
        bool readFailed = false;
        succeeded = ImportParts(answer, parts, readFailed);
        if (readFailed) {
            output.Error(u"Reading file.");
            output.Value(u"File", name);
            return false;
        }
    } else {
        while (reader.ReadLine(line)) {
            // Headers, blank lines and filtered lines count too, so the number in an error is the
            // line's place in the file.
            ++FLineCount;
            if (FLineCount <= FHeaders) continue;
            if (FMaxRecords > 0 && FLineCount > FHeaders + FMaxRecords) break;
            if (ImportLine(answer, line)) continue;
            ++FErrors;
            if (!FIgnoreErrors) {
                succeeded = false;
                break;
            }
            output.Clear();
        }
    }
    if (!succeeded || !TableImportFileRead(output, reader, name)) return false;
    answer.Statistic().Value(name + u": New", FNewRecords);
    answer.Statistic().Value(name + u": Records", FRecords);
    answer.Statistic().Value(name + u": Errors", FErrors);
    answer.Statistic().Value(name + u": DoubleSum", FDoubleSum);
    return true;
}

// Adds the file, the line and its number to an error already put in the output; the false is there
// for the caller to return.
bool TTableTextImport::LineFailed(THttpCommandStrings& output, TStringView line) {
    output.Value(u"File", FPath);
    FailedTextLine(output, FLineCount, line);
    return false;
}

// Makes one record of a line: items first, then Doubles, then Strings, then the storage call. True
// also covers a line that makes no record, such as a filtered one; false means the output holds an
// error and no record was stored.
bool TTableTextImport::ImportLine(TCommandAnswer& answer, TStringView line) {
    // Blanks and control characters alone make no line.
    if (std::all_of(line.begin(), line.end(), [](char16_t c) { return c <= u' '; })) return true;
    if (!FContains.empty() || !FSkip.empty()) {
        const TString upper = StrUpper(line);
        if (!FContains.empty() && upper.find(FContains) == TString::npos) return true;
        if (!FSkip.empty() && upper.find(FSkip) != TString::npos) return true;
    }
    // FFields holds views that last until the next split. Columns index it without a check, so
    // FColumns must cover the highest one in use.
    SplitTextLine(line, FFieldSeparator, FQuoted, FColumns, FFields, FBuffers);
    for (size_t level = 0; level < FLevels.size(); ++level) {
        // A dropped line ends without a record and without an error, unlike a false from ReadItem.
        bool dropped = false;
        if (!ReadItem(answer, line, level, dropped)) return false;
        if (dropped) return true;
    }
    for (size_t d = 0; d < FDoubles.size(); ++d) {
        const TColumn& column = FDoubles[d];
        TStringView text;
        TString made;
        if (column.Column == kColumnSerial) {
            // The number of the record about to be stored, so dropped and failed lines leave no
            // gaps.
            made = IntToStr(FRecords + 1);
            text = made;
        } else if (column.Column == kColumnUid) {
            made = NewNumericId();
            text = made;
        } else if (column.Column == kColumnFixed) {
            text = column.Fixed;
        } else {
            text = FFields[static_cast<size_t>(column.Column)];
        }
        double value = 0;
        if (!ReadNumber(answer, line, text, value)) return false;
        FSetDoubles[d].Value = value;
        FDoubleSum += value;
    }
    for (size_t s = 0; s < FStrings.size(); ++s) {
        const TColumn& column = FStrings[s];
        // Padded to nine digits, 000000012 for the twelfth record, so that the texts sort as their
        // numbers do.
        if (column.Column == kColumnSerial)
            FSetStrings[s].Value = IntToStrPadded(FRecords + 1, 9);
        else if (column.Column == kColumnUid)
            FSetStrings[s].Value = NewGuidId();
        else if (column.Column == kColumnFixed)
            FSetStrings[s].Value = HtmlDecode(column.Fixed);
        else
            FSetStrings[s].Value = HtmlDecode(FFields[static_cast<size_t>(column.Column)]);
    }
    bool isNew = false;
    // isNew comes back from the storage and separates the two counts: FRecords grows with each
    // stored line, FNewRecords just with those that made a record.
    FTable.Storage().SetTableRecordCache(FSetItems, FSetDoubles, FSetStrings, FRecordCache, FAdd, isNew);
    ++FRecords;
    if (isNew) ++FNewRecords;
    return true;
}

// Puts the item number of one level into FSetItems. A text from the file goes through the lists,
// the replacements, the cleaning, the date format and the empty item, in this order, before the
// lookup. Each step works on the result of the one before, so moving one changes which items are
// found.
bool TTableTextImport::ReadItem(TCommandAnswer& answer, TStringView line, size_t index, bool& dropped) {
    THttpCommandStrings& output = answer.Output();
    TLevel& level = FLevels[index];
    TDimension& dimension = *level.Dimension;
    const int32_t column = level.Source.Column;
    if (column == kColumnSerial) {
        FText = IntToStrPadded(FRecords + 1, 9);
    } else if (column == kColumnUid) {
        FText = NewGuidText();
    } else if (column == kColumnFixed) {
        FText = level.Source.Fixed;
    } else {
        // Lines mostly repeat the text of the line before in a column: its item stands.
        const TStringView field = FFields[static_cast<size_t>(column)];
        // A remembered number means that this field text has already passed the steps below,
        // permission included.
        if (level.LastItem >= 0 && field == level.LastText) {
            FSetItems[index] = level.LastItem;
            return true;
        }
        // Forgotten before the steps begin: a text that is dropped or refused must not leave the
        // earlier item paired with the new text.
        level.LastItem = -1;
        level.LastText.assign(field);
        FText = ParseTrimBracket(field);
        // The lists see the text of the file without its brackets. Replacements come after, so an
        // entry must name the text before its replacement.
        if (!level.Contains->CheckContains(FText) || level.Skip->CheckSkip(FText)) {
            dropped = true;
            return true;
        }
        if (level.Replace.Count() > 0) FText = level.Replace.Replace(FText);
    }
    if (FAdjust) FText = CheckCleanName(FText);
    // A day or second column with a format gives the text the item's name is read from.
    const bool day = level.Day && !FDayFormat.empty();
    if (day || (level.Second && !FSecondFormat.empty())) {
        TString item;
        if (!(day ? TableTextReadDate : TableTextReadTime)(StrTrimView(FText), day ? FDayFormat : FSecondFormat,
                                                           item)) {
            output.Error(day ? u"Invalid date." : u"Invalid time.");
            output.Value(u"File", FPath);
            output.Value(day ? u"Date" : u"Time", FText);
            output.Value(u"Line", FLineCount);
            return false;
        }
        FText = std::move(item);
    }
    // Comes after the formats, so an empty text in a column with a date or time format is refused
    // above and gets no substitute.
    if (FText.empty()) FText = FEmptyItem;
    if (CheckNameErrorEx(output, u"Item", FText, true, true)) return LineFailed(output, line);
    TItem* item = static_cast<TItem*>(dimension.Items().FindNameHashIdentifier(FText));
    if (!item) {
        const auto refuse = [&](TStringView error) {
            output.Error(error);
            output.Value(u"File", FPath);
            output.Value(u"Dimension", TStringView(dimension.Name()));
            output.Value(u"Item", FText);
            FailedTextLine(output, FLineCount, line);
            return false;
        };
        if (!FCreateItems) return refuse(u"Item not found.");
        if (dimension.IsFixed()) return refuse(u"Dimension is fixed. Can not create item.");
        // Asked once per level and kept, as it is needed again for each missing item. What
        // CheckWrite reports is discarded, since refuse names the line and the item.
        if (!level.MayCreate) {
            THttpCommandStrings ignored;
            level.MayCreate = dimension.CheckWrite(ignored, answer.User().get());
        }
        if (!*level.MayCreate) return refuse(u"No write permission to create item.");
        if (!CheckMaxItems(output, dimension)) return false;
        item = &dimension.Items().NewItem(StrTrim(FText));
    }
    // A new item too: the right to create items is the dimension's, and a user restricted to some
    // of its items may use a new one only where a tree's top that is his source took it.
    if (!dimension.Items().CheckPermission(FUser, *item)) {
        output.Error(u"No permission.");
        output.Value(u"Item", TStringView(item->Name()));
        return LineFailed(output, line);
    }
    // LastItem below keeps the shifted number, so a repeated text is not shifted again.
    if (FDateOffset != 0 && level.MainDate) item = OffsetItem(*item, FDateOffset, FTable.Database().OffsetMonth());
    FSetItems[index] = item->Number();
    if (column < kColumnSerial) level.LastItem = item->Number();
    return true;
}

// With a dot for thousands and a decimal comma, 1.234,50- loses its dot, has the minus moved to
// the front and the comma turned into a dot, and -1234.50 is parsed. The changed text stays in
// number, which ReadNumber shows in its error. Workers call this at the same time, each with a
// buffer of its own, so it must not change a member.
bool TTableTextImport::ParseNumber(TStringView text, TString& number, double& value) const {
    number.assign(StrTrimView(text));
    if (FThousandSeparator != 0) std::erase(number, FThousandSeparator);
    // An empty or blank field counts as 0, not as an error.
    if (number.empty()) number = u"0";
    if (number.size() > 1 && number.back() == u'-') {
        number.pop_back();
        number.insert(number.begin(), u'-');
    }
    bool read = true;
    // A dot left over beside another decimal separator is refused; it would otherwise pass for a
    // decimal point once the replacement is done.
    if (FDecimalSeparator != u'.') {
        read = number.find(u'.') == TString::npos;
        std::replace(number.begin(), number.end(), FDecimalSeparator, u'.');
    }
    if (!read || !StrTryNumber(number, value) || !std::isfinite(value)) return false;
    // Negative means no rounding. With 2 places 12.3456 is scaled to 1234.56, rounded to 1235 and
    // divided back to 12.35. In the default rounding mode halves go to the even neighbour, so with
    // 0 places 2.5 gives 2 and 3.5 gives 4.
    if (FRound >= 0) {
        const double scale = std::pow(10.0, FRound);
        value = std::nearbyint(value * scale) / scale;
    }
    return true;
}

bool TTableTextImport::ReadNumber(TCommandAnswer& answer, TStringView line, TStringView text, double& value) {
    if (ParseNumber(text, FNumber, value)) return true;
    THttpCommandStrings& output = answer.Output();
    output.Error(u"Invalid number.");
    output.Value(u"File", FPath);
    output.Value(u"Number", FNumber);
    FailedTextLine(output, FLineCount, line);
    return false;
}

// ---- Parts of the file settled on the shared pool ----

namespace {

// Parts written in one call of the ordered loop, and parts settled beyond them meanwhile so the
// next call starts on settled parts. With CreateItems the items are looked up between the calls,
// while nothing is written, so a whole round is read ahead.
constexpr size_t kRoundParts = 32;
constexpr size_t kAheadParts = 16;
// The records of the lines this far ahead are announced to the storage.
constexpr size_t kPrefetchLines = 8;
// Lines split ahead of their lookups.
constexpr size_t kLookAhead = 8;

// What a worker made of a line.
enum : uint8_t { kLineImport, kLineSettled, kLinePending };

}  // namespace

struct TTableTextImport::TPart {
    // The part of the file held, once read.
    size_t Number = SIZE_MAX;
    bool Failed = false;
    bool LookedUp = false;
    std::string Bytes;
    TString Text;
    // Begin and Length of a line refer to Text, so Text has to stay unchanged until the lines are
    // applied.
    std::vector<TTextLine> Lines;
    // Per line what the worker made of it; then its items (-1 for an item not found of a pending
    // line), Doubles and Strings.
    std::vector<uint8_t> Settled;
    std::vector<int32_t> Items;
    std::vector<double> Doubles;
    std::vector<TString> Strings;
    TEncodingConverterPtr Converter;
    // The length of the line too long that ends the part, 0 when none does.
    int64_t LongLength = 0;
};

// What the workers read besides the part, looked up once on the calling thread.
struct TTableTextImport::TSettleContext {
    int32_t MaxNameLength = 0;
    struct TPermission {
        bool All = true;
        const TItemUserPermission* User = nullptr;
        const TItemRolePermission* Role = nullptr;
    };
    std::vector<TPermission> Permissions;
};

// Only lines whose record depends on nothing but their own text and the items standing when the
// part is settled: no serial numbers or ids, no contains or skip lists or texts, no replacements,
// no date formats or offsets.
bool TTableTextImport::CanSettleApart() const {
    // The conditions guard steps that SettleLines leaves out. A new step in ReadItem or ImportLine
    // needs a test here or a twin there, or the two ways would store different records.
    if (!FContains.empty() || !FSkip.empty() || FAdjust) return false;
    for (const TLevel& level : FLevels) {
        // A serial number depends on how many records came before, which a worker cannot know; a
        // fixed text is the same in any order.
        if (!level.Dimension || level.Source.Column < 0 ||
            (level.Source.Column >= kColumnSerial && level.Source.Column != kColumnFixed))
            return false;
        if (level.Contains->Count() > 0 || level.Skip->Count() > 0 || level.Replace.Count() > 0) return false;
        if ((level.Day && !FDayFormat.empty()) || (level.Second && !FSecondFormat.empty())) return false;
        if (FDateOffset != 0 && level.MainDate) return false;
    }
    for (const std::vector<TColumn>* list : {&FDoubles, &FStrings})
        for (const TColumn& column : *list)
            if (column.Column >= kColumnSerial && column.Column != kColumnFixed) return false;
    return true;
}

// Runs on workers and changes nothing but its part and its locals, as others read the same members
// meanwhile. A line ends up settled with all its values, pending with -1 for items not found, or
// left whole to ImportLine. No error is reported from here.
void TTableTextImport::SettleLines(const TSettleContext& context, TPart& part) const {
    const size_t levels = FLevels.size();
    const size_t count = part.Lines.size();
    part.Settled.assign(count, kLineImport);
    part.Items.resize(count * levels);
    part.Doubles.resize(count * FDoubles.size());
    part.Strings.resize(count * FStrings.size());
    // Lines are split kLookAhead ahead of their settling, and the slots of their names in the
    // lists' tables fetched then, their keys and items half way: the waits for distant memory of
    // several lines overlap rather than stall each lookup in turn.
    struct TAheadLine {
        bool Blank = false;
        std::vector<TStringView> Fields;
        TStringList Buffers;
        std::vector<uint64_t> Hashes;
        std::vector<uint8_t> Hashed;
    };
    // Sixteen entries for at most eight lines ahead: the line before is still held when split
    // compares with it, and an entry is reused eight lines after its own line was settled.
    std::array<TAheadLine, 2 * kLookAhead> ring;
    // Per level the table of names its lookups read; none for a column of fixed text or a list
    // whose names live elsewhere. Lists with CreateItems grow between the rounds only.
    std::vector<const TNameHashList<TIdentifier>*> tables(levels, nullptr);
    for (size_t l = 0; l < levels; ++l) {
        const TNameHashList<TIdentifier>& names = FLevels[l].Dimension->Items().NameHash();
        if (FLevels[l].Source.Column != kColumnFixed && names.Count() > 0) tables[l] = &names;
    }
    const auto lineAt = [&](size_t index) {
        return TStringView(part.Text).substr(part.Lines[index].Begin, part.Lines[index].Length);
    };
    const auto split = [&](size_t index) {
        TAheadLine& ahead = ring[index % ring.size()];
        const TStringView line = lineAt(index);
        // A line too long is refused at its turn, and not split.
        ahead.Blank =
            line.size() > FMaxLineLength || std::all_of(line.begin(), line.end(), [](char16_t c) { return c <= u' '; });
        if (ahead.Blank) return;
        SplitTextLine(line, FFieldSeparator, FQuoted, FColumns, ahead.Fields, ahead.Buffers);
        ahead.Hashes.resize(levels);
        ahead.Hashed.assign(levels, 0);
        const TAheadLine* before = index > 0 ? &ring[(index - 1) % ring.size()] : nullptr;
        for (size_t l = 0; l < levels; ++l) {
            const TNameHashList<TIdentifier>* names = tables[l];
            if (!names) continue;
            const TStringView field = ahead.Fields[static_cast<size_t>(FLevels[l].Source.Column)];
            // The line before's text is found without a lookup.
            if (before && !before->Blank && before->Fields[static_cast<size_t>(FLevels[l].Source.Column)] == field)
                continue;
            // Serves the fetching alone. settle looks the item up from its text, so a hash that
            // misses costs time and nothing else.
            ahead.Hashes[l] = StrUpperTrimHash(field);
            ahead.Hashed[l] = 1;
            names->Prefetch(ahead.Hashes[l]);
        }
    };
    // The second step of fetching: the slot asked for by split has had four lines' time to arrive,
    // so its entry can now be followed.
    const auto touch = [&](size_t index) {
        const TAheadLine& ahead = ring[index % ring.size()];
        if (ahead.Blank) return;
        for (size_t l = 0; l < levels; ++l)
            if (ahead.Hashed[l]) tables[l]->PrefetchEntry(ahead.Hashes[l]);
    };
    TString text;
    TString number;
    THttpCommandStrings scratch;
    // As ImportLine's: a column mostly repeats the text of the line before.
    std::vector<TString> lastText(levels);
    std::vector<int32_t> lastItem(levels, -1);
    // Anything wrong returns kLineImport at once, whatever has been filled in; ImportLine then
    // reads the whole line again at its turn and makes the error.
    const auto settle = [&](size_t index) -> uint8_t {
        const TAheadLine& ahead = ring[index % ring.size()];
        if (ahead.Blank) return kLineImport;
        const std::vector<TStringView>& fields = ahead.Fields;
        int32_t* items = part.Items.data() + index * levels;
        uint8_t result = kLineSettled;
        for (size_t l = 0; l < levels; ++l) {
            const TLevel& level = FLevels[l];
            const bool fixed = level.Source.Column == kColumnFixed;
            const TStringView field = fixed ? TStringView() : fields[static_cast<size_t>(level.Source.Column)];
            if (!fixed && lastItem[l] >= 0 && field == lastText[l]) {
                items[l] = lastItem[l];
                continue;
            }
            text = fixed ? level.Source.Fixed : ParseTrimBracket(field);
            if (text.empty()) text = FEmptyItem;
            if (CheckNameErrorEx(scratch, u"Item", text, true, true, context.MaxNameLength)) {
                scratch.Clear();
                return kLineImport;
            }
            const TItem* item = static_cast<const TItem*>(level.Dimension->Items().FindNameHashIdentifier(text));
            if (!item) {
                // Read again at the line's turn, when a line before may have made it; the other
                // items and the numbers stand.
                items[l] = -1;
                lastItem[l] = -1;
                result = kLinePending;
                continue;
            }
            const TSettleContext::TPermission& permission = context.Permissions[l];
            if (!permission.All && !TItemList::CheckPermission(FUser, permission.User, permission.Role, item))
                return kLineImport;
            items[l] = item->Number();
            if (!fixed) {
                lastText[l].assign(field);
                lastItem[l] = item->Number();
            }
        }
        double* doubles = part.Doubles.data() + index * FDoubles.size();
        for (size_t d = 0; d < FDoubles.size(); ++d) {
            const TColumn& column = FDoubles[d];
            const TStringView source =
                column.Column == kColumnFixed ? TStringView(column.Fixed) : fields[static_cast<size_t>(column.Column)];
            // This holds for a line with missing items too: ImportLine reads the items first, so
            // an item's error still comes before a number's.
            if (!ParseNumber(source, number, doubles[d])) return kLineImport;
        }
        TString* strings = part.Strings.data() + index * FStrings.size();
        for (size_t s = 0; s < FStrings.size(); ++s) {
            const TColumn& column = FStrings[s];
            strings[s] = HtmlDecode(column.Column == kColumnFixed ? TStringView(column.Fixed)
                                                                  : fields[static_cast<size_t>(column.Column)]);
        }
        return result;
    };
    for (size_t index = 0; index < std::min(count, kLookAhead); ++index) split(index);
    for (size_t index = 0; index < count; ++index) {
        if (index + kLookAhead < count) split(index + kLookAhead);
        if (index + kLookAhead / 2 < count) touch(index + kLookAhead / 2);
        part.Settled[index] = settle(index);
    }
}

// The items the worker found stand; the others are read as ImportLine reads them, in level order,
// so an item made, a refusal and its error are the same.
bool TTableTextImport::ApplyPending(TCommandAnswer& answer, TStringView line, const int32_t* items) {
    // Split again, as the worker's fields were views that ended with SettleLines.
    SplitTextLine(line, FFieldSeparator, FQuoted, FColumns, FFields, FBuffers);
    for (size_t level = 0; level < FLevels.size(); ++level) {
        if (items[level] >= 0) {
            FSetItems[level] = items[level];
            continue;
        }
        // Not looked at afterwards: just the contains and skip lists drop a line, and
        // CanSettleApart lets none of them through.
        bool dropped = false;
        if (!ReadItem(answer, line, level, dropped)) return false;
    }
    return true;
}

// Stores a part's lines in file order. True means go on or, with stop set, that the record limit
// was reached; false means the output holds an error that ends the import. The counting of lines,
// headers and limit mirrors the loop in ImportFile, and the two must be changed together.
bool TTableTextImport::ApplyLines(TCommandAnswer& answer, TPart& part, bool& stop) {
    THttpCommandStrings& output = answer.Output();
    TTableStorage& storage = FTable.Storage();
    const size_t levels = FLevels.size();
    const size_t count = part.Lines.size();
    for (size_t index = 0; index < count; ++index) {
        ++FLineCount;
        const TStringView line = TStringView(part.Text).substr(part.Lines[index].Begin, part.Lines[index].Length);
        // As the line-by-line reader, which refuses the line before it is counted against the
        // headers and records.
        if (line.size() > FMaxLineLength) {
            LineTooLong(output, FPath, FLineCount, static_cast<int64_t>(line.size()));
            return false;
        }
        if (FLineCount <= FHeaders) continue;
        if (FMaxRecords > 0 && FLineCount > FHeaders + FMaxRecords) {
            stop = true;
            return true;
        }
        const int32_t* items = part.Items.data() + index * levels;
        const uint8_t settled = part.Settled[index];
        // Pending lines are left out because their -1 items form no key yet, and lines meant for
        // ImportLine may have no items filled in.
        if (index + kPrefetchLines < count && part.Settled[index + kPrefetchLines] == kLineSettled)
            storage.Prefetch(std::span<const int32_t>(items + kPrefetchLines * levels, levels));
        // A line for ImportLine is stored there and skips the rest; a pending line whose items are
        // now found goes on below. A failure of either is counted and ends the import unless
        // errors are ignored.
        if (settled == kLineImport || (settled == kLinePending && !ApplyPending(answer, line, items))) {
            if (settled == kLineImport && ImportLine(answer, line)) continue;
            ++FErrors;
            if (!FIgnoreErrors) return false;
            output.Clear();
            continue;
        }
        if (settled == kLineSettled) std::copy_n(items, levels, FSetItems.begin());
        const double* doubles = part.Doubles.data() + index * FDoubles.size();
        for (size_t d = 0; d < FDoubles.size(); ++d) {
            FSetDoubles[d].Value = doubles[d];
            FDoubleSum += doubles[d];
        }
        TString* strings = part.Strings.data() + index * FStrings.size();
        for (size_t s = 0; s < FStrings.size(); ++s) FSetStrings[s].Value = std::move(strings[s]);
        bool isNew = false;
        storage.SetTableRecordCache(FSetItems, FSetDoubles, FSetStrings, FRecordCache, FAdd, isNew);
        ++FRecords;
        if (isNew) ++FNewRecords;
    }
    // This line follows the part's other lines, so it takes the next number. FIgnoreErrors does
    // not apply: a line too long ends the import, here as above.
    if (part.LongLength > 0) {
        LineTooLong(output, FPath, ++FLineCount, part.LongLength);
        return false;
    }
    return true;
}

// Works in rounds of up to 32 parts. With 100 parts the rounds start at 0, 32, 64 and 96 and store
// 32, 32, 32 and 4 parts, while workers prepare some of the next round. readFailed tells a failed
// read, whose error ImportFile writes, from a refused line.
bool TTableTextImport::ImportParts(TCommandAnswer& answer, const TTextFileParts& file, bool& readFailed) {
    TSettleContext context;
    context.MaxNameLength = MaxNameLength();
    for (const TLevel& level : FLevels) {
        TSettleContext::TPermission& permission = context.Permissions.emplace_back();
        permission.All = !FUser || FUser->IsSysAdmin();
        if (permission.All) continue;
        level.Dimension->Items().FindPermission(FUser, permission.User, permission.Role);
        // With neither a user's nor a role's entry for the dimension, SettleLines skips the check
        // of single items.
        permission.All = !permission.User && !permission.Role;
    }
    const size_t count = file.Count();
    const size_t ahead = FCreateItems ? kRoundParts : kAheadParts;
    // A part lives in its slot from its reading until its round is written; the parts of a round
    // and those read ahead of it never share a slot.
    std::vector<TPart> slots(std::min(count, kRoundParts + ahead));
    // With 48 slots part 50 takes slot 2, which part 2 gave up when its round was stored. Parts in
    // a row, up to the number of slots, get different ones.
    const auto slotOf = [&](size_t part) -> TPart& { return slots[part % slots.size()]; };
    // Reads and decodes a part into its slot, unless an earlier round already did. Number is set
    // before the read, so a failure is kept and the part not read twice.
    const auto prepare = [&](size_t number) {
        TPart& part = slotOf(number);
        if (part.Number == number) return;
        part.Number = number;
        part.LookedUp = false;
        part.Text.clear();
        part.Lines.clear();
        size_t begin = 0, end = 0;
        part.Failed = !file.Read(number, part.Bytes, begin, end, part.LongLength);
        if (part.Failed) return;
        if (!part.Converter) part.Converter = NewEncodingConverter(file.Encoding());
        DecodeAppend(*part.Converter, std::string_view(part.Bytes).substr(begin, end - begin), true, part.Text);
        SplitTextLines(part.Text, part.Lines);
    };
    // Also reached for parts settled ahead in the round before, which LookedUp sends back at once.
    // A failed part waits for its turn in the ordered loop.
    const auto lookUp = [&](size_t number) {
        prepare(number);
        TPart& part = slotOf(number);
        if (part.LookedUp || part.Failed) return;
        SettleLines(context, part);
        part.LookedUp = true;
    };
    for (size_t first = 0; first < count; first += kRoundParts) {
        const size_t used = std::min(kRoundParts, count - first);
        const size_t made = std::min(kRoundParts + ahead, count - first);
        // New items change the lists the workers read: the round's items are looked up while
        // nothing is written, and the next round is only read and decoded meanwhile.
        if (FCreateItems) ForEachPart(used, [&](size_t part) { lookUp(first + part); });
        bool stop = false;
        bool failed = false;
        // The first function runs for several parts at once. Without new items it looks items up
        // while records are stored, which works because the lists do not grow. The second takes
        // one part after another in file order, so it may use the shared members.
        ForEachPartInOrder(
            made,
            [&](size_t part) {
                if (FCreateItems)
                    prepare(first + part);
                else
                    lookUp(first + part);
            },
            [&](size_t part) {
                // Parts beyond the round are just made ready here and stored in the next one.
                if (part >= used) return true;
                TPart& slot = slotOf(first + part);
                // A failed read comes up at the part's turn, after the records of the parts before
                // it.
                if (slot.Failed) {
                    readFailed = true;
                    return false;
                }
                failed = !ApplyLines(answer, slot, stop);
                // The record limit ends the loop too, but as a success: the method then returns
                // true.
                return !failed && !stop;
            });
        if (readFailed || failed) return false;
        if (stop) break;
    }
    return true;
}

}  // namespace molvex
