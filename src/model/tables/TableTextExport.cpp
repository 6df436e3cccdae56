/*
 * Turns an export command into a delimited text file of a table's selected records. ExportTable
 * reads the options, filters and fields and passes them to ExportFile, which opens the file,
 * writes the header and walks the storage. The walk gathers item and record numbers into a block;
 * a full block is cut into parts that workers format at the same time, while the texts reach the
 * writer in part order. The workers share the block, the levels and the item names, so none of
 * these may change while parts are being formatted.
 */
#include "model/tables/TableTextExport.h"

#include <algorithm>
#include <limits>

#include "command/DataCommand.h"
#include "command/UtilImportExport.h"
#include "foundation/TextWriter.h"
#include "foundation/UtilParallel.h"
#include "foundation/UtilString.h"
#include "model/dimensions/Dimension.h"
#include "model/dimensions/DimensionList.h"
#include "model/dimensions/ItemList.h"
#include "model/dimensions/ModelDatabase.h"
#include "model/dimensions/UtilModelText.h"
#include "model/tables/Table.h"
#include "model/tables/TableStorage.h"
#include "model/tables/TableTextFormat.h"
#include "model/tables/UtilTableText.h"
#include "model/tables/query/RecordRequest.h"
#include "model/tables/query/RecordSelection.h"
#include "security/UtilFileArea.h"

namespace molvex {

namespace {

bool ReadFlag(const TDataCommand& command, TStringView name, bool value) {
    return command.Given(name) ? command.Bool(name) : value;
}

// MaxRecords and StartRecord: a text that is no integer counts as 0, as Int64 reads it.
int64_t ReadCount(const TDataCommand& command, TStringView name) {
    return command.Given(name) ? command.Int64(name) : 0;
}

bool ReadOptions(TDataCommand& command, TTableExportOptions& options) {
    options.File = command.Text(u"File");
    options.Brackets = ReadFlag(command, u"Brackets", options.Brackets);
    options.Header = ReadFlag(command, u"Header", options.Header);
    options.Nulls = ReadFlag(command, u"Nulls", options.Nulls);
    options.Quoted = ReadFlag(command, u"Quoted", options.Quoted);
    options.MaxRecords = ReadCount(command, u"MaxRecords");
    options.StartRecord = ReadCount(command, u"StartRecord");
    // The two names set one option: DateFormat is read only when DayFormat is not given, and
    // SecondFormat and TimeFormat pair up the same way.
    options.DayFormat = command.Given(u"DayFormat") ? command.Text(u"DayFormat") : command.Text(u"DateFormat");
    options.SecondFormat = command.Given(u"SecondFormat") ? command.Text(u"SecondFormat") : command.Text(u"TimeFormat");
    if (command.Given(u"Coding")) {
        std::optional<TTextEncoding> coding;
        if (!ParseCoding(command.Output(), command.Text(u"Coding"), coding)) return false;
        // AUTOMATIC names no coding to write in: the default stands.
        options.Coding = coding.value_or(TTextEncoding::teUtf8);
    }
    if (command.Given(u"DecimalSeparator") &&
        !ParseDecimalSeparator(command.Output(), command.Text(u"DecimalSeparator"), options.DecimalSeparator))
        return false;
    return !command.Given(u"FieldSeparator") ||
           ParseFieldSeparator(command.Output(), command.Text(u"FieldSeparator"), options.FieldSeparator);
}

}  // namespace

void TTableTextExport::ExportTable(const TRecordRequest& request, TDataCommand& command) {
    command.Guarded(u"3B7E21C4-5A9D-4F06-8C1B-D2E46F9A0735", [&] {
        TTableExportOptions options;
        if (!ReadOptions(command, options)) return;
        TTableStorage& storage = FTable.Storage();
        TRecordSelection selection(storage, FTable.Database().Dimensions(), command);
        std::vector<std::pair<TStorageFieldKind, int32_t>> fields;
        THttpCommandStrings& output = command.Output();
        // Called back by Apply for the request's parameters: true for all but a FIELD parameter,
        // false to end the command with the error written here. One parameter may hold several
        // field names between commas.
        const auto own = [&](const TRecordParameter& parameter) {
            if (parameter.Option != TRecordOption::roField) return true;
            TStringArray names;
            ParseSplitComma(parameter.Text, names);
            for (const TString& name : names) {
                TStorageFieldKind kind{};
                int32_t index = -1;
                // A dimension counts as not found, since the item names of all levels are written
                // in front of the fields anyway.
                if (!storage.FindField(name, kind, index) || kind == TStorageFieldKind::fkDimension) {
                    output.Error(u"Field not found.");
                    output.Value(u"Field", name);
                    return false;
                }
                // Compared by kind and index, not by text: Double 0 and String 0 are different
                // fields and may both be chosen.
                if (std::find(fields.begin(), fields.end(), std::make_pair(kind, index)) != fields.end()) {
                    output.Error(u"Field already exists.");
                    output.Value(u"Field", name);
                    return false;
                }
                fields.emplace_back(kind, index);
            }
            return true;
        };
        if (!request.Apply(&FTable, &selection, TRecordItemFlags{}, output, own)) return;
        selection.Close(false);
        selection.Load(false);
        ExportFile(command, options, std::move(fields), &selection);
    });
}

namespace {

// The names of a dimension's items by number, for the records' keys: an index over the numbers
// from the first item to the last (a date dimension's numbers run sparsely over the calendar),
// and the list's search only where that span is too wide to index. Read-only once built, so the
// workers of an export share it.
class TItemNames {
public:
    // The list must ascend by number: front and back give the span, and a number outside them
    // would index past FPositions. Items 10, 12 and 15 give FFirst 10, a span of 6 and the
    // positions 1, 0, 2, 0, 0, 3.
    explicit TItemNames(const TDimension* dimension) : FDimension(dimension) {
        if (!dimension) return;
        const auto& list = dimension->Items().List();
        if (list.empty()) return;
        FFirst = list.front()->Number();
        const int64_t span = int64_t(list.back()->Number()) - FFirst + 1;
        // Up to 8388608 numbers are indexed, or four per item for a longer list. Beyond that
        // FPositions stays empty, which is what sends Find to the list's own search.
        if (span > std::max(int64_t(list.size()) * 4, kMaxSpan)) return;
        // Zero marks a number without an item, so positions are stored one higher than the index
        // in the list.
        FPositions.assign(static_cast<size_t>(span), 0);
        for (size_t i = 0; i < list.size(); ++i)
            FPositions[static_cast<size_t>(list[i]->Number() - FFirst)] = static_cast<uint32_t>(i + 1);
    }

    // Null for a missing dimension, a number outside the span or a gap in it; ExportFile then
    // writes the bare number. With items 10, 12 and 15, number 12 has offset 2 and position 2,
    // which is entry 1 of the list, while 11 finds position 0.
    const TIdentifier* Find(int32_t number) const {
        if (!FDimension) return nullptr;
        if (FPositions.empty()) return FDimension->Items().FindIdentifier(number);
        const int64_t offset = int64_t(number) - FFirst;
        if (offset < 0 || offset >= int64_t(FPositions.size())) return nullptr;
        const uint32_t position = FPositions[static_cast<size_t>(offset)];
        return position > 0 ? FDimension->Items().List()[position - 1].get() : nullptr;
    }

private:
    static constexpr int64_t kMaxSpan = int64_t{1} << 23;
    const TDimension* FDimension;
    int32_t FFirst = 0;
    std::vector<uint32_t> FPositions;
};

// Records gathered in key order, then written in parts formatted on the shared pool.
constexpr size_t kBlockRecords = 65536;
constexpr size_t kPartRecords = 2048;

}  // namespace

void TTableTextExport::ExportFile(TDataCommand& command, const TTableExportOptions& options,
                                  std::vector<std::pair<TStorageFieldKind, int32_t>> fields,
                                  const TRecordSelection* selection) {
    TTableStorage& storage = FTable.Storage();
    if (fields.empty()) {
        for (int32_t f = 0; f < storage.DoublesCount(); ++f) fields.emplace_back(TStorageFieldKind::fkDouble, f);
        for (int32_t f = 0; f < storage.StringsCount(); ++f) fields.emplace_back(TStorageFieldKind::fkString, f);
    }
    TString path;
    if (!DatabaseFilePath(command, options.File, path, nullptr, true)) return;
    TTextWriter writer;
    if (!writer.Open(path, options.Coding, true)) return ExportError(command.Output(), writer.Error());
    const char16_t separator = options.FieldSeparator;
    const bool quoted = options.Quoted;

    // Per level the dimension and how its names are written.
    struct TLevel {
        // Null when the database does not find the storage's dimension; the header then gets an
        // empty name and the lines the item's number.
        const TDimension* Dimension = nullptr;
        bool Day = false;
        bool Second = false;
    };
    const TDimensionList& dimensions = FTable.Database().Dimensions();
    const size_t levelCount = static_cast<size_t>(storage.DimensionsCount());
    std::vector<TLevel> levels(levelCount);
    std::vector<TItemNames> names;
    names.reserve(levelCount);
    for (size_t level = 0; level < levelCount; ++level) {
        TLevel& entry = levels[level];
        entry.Dimension = static_cast<const TDimension*>(
            dimensions.FindIdentifier(storage.Dimension(static_cast<int32_t>(level)).Number));
        entry.Day = entry.Dimension && entry.Dimension->Kind() == TDimensionKind::dkDay && !options.DayFormat.empty();
        entry.Second =
            entry.Dimension && entry.Dimension->Kind() == TDimensionKind::dkSecond && !options.SecondFormat.empty();
        names.emplace_back(entry.Dimension);
    }
    bool written = true;
    if (options.Header) {
        TString line;
        bool first = true;
        // A flag is needed for the separator, because an empty line cannot tell the first name
        // from a second one after an empty name.
        const auto name = [&](TStringView text) {
            if (!first) line += separator;
            AppendTextField(line, text, false, quoted);
            first = false;
        };
        for (const TLevel& level : levels) name(level.Dimension ? TStringView(level.Dimension->Name()) : u"");
        for (const auto& [kind, index] : fields)
            name(kind == TStorageFieldKind::fkDouble ? storage.Doubles()[static_cast<size_t>(index)].Name
                                                     : storage.Strings()[static_cast<size_t>(index)].Name);
        written = writer.WriteLine(line);
    }

    // A part's lines, each but the last followed by a line break (the writer adds that one). Its
    // own last-item texts: neighbouring records mostly share their leading items.
    std::vector<int32_t> blockItems;
    std::vector<uint32_t> blockRecords;
    blockItems.reserve(kBlockRecords * levelCount);
    blockRecords.reserve(kBlockRecords);
    std::vector<TString> parts((kBlockRecords + kPartRecords - 1) / kPartRecords);
    // Runs on workers, several parts at once: it changes just its own entry of parts and its
    // locals. Of 5000 records, part 2 covers 4096 to 4999.
    const auto format = [&](size_t part) {
        TString& text = parts[part];
        text.clear();
        // The lowest int32 stands for no item yet, so that a part's first record fills the text of
        // each level.
        std::vector<int32_t> lastItem(levelCount, std::numeric_limits<int32_t>::min());
        std::vector<TString> ownText(levelCount);
        // Views into an item's name or into ownText, so ownText has to live as long as the loop
        // over the records.
        std::vector<TStringView> levelText(levelCount);
        const size_t end = std::min(blockRecords.size(), (part + 1) * kPartRecords);
        for (size_t r = part * kPartRecords; r < end; ++r) {
            if (r > part * kPartRecords) text += u"\r\n";
            const int32_t* items = blockItems.data() + r * levelCount;
            for (size_t level = 0; level < levelCount; ++level) {
                if (lastItem[level] != items[level]) {
                    lastItem[level] = items[level];
                    const TLevel& entry = levels[level];
                    const TIdentifier* item = names[level].Find(items[level]);
                    if (item && !entry.Day && !entry.Second) {
                        levelText[level] = item->Name();
                    } else {
                        // A number without an item is written as its digits. Item 2024-03-05 in
                        // the format DD.MM.YYYY becomes 05.03.2024, while a name that is no date
                        // passes through unchanged.
                        TString& own = ownText[level];
                        own = item ? item->Name() : IntToStr(items[level]);
                        if (entry.Day) own = TableTextDate(own, options.DayFormat);
                        if (entry.Second) own = TableTextTime(own, options.SecondFormat);
                        levelText[level] = own;
                    }
                }
                if (level > 0) text += separator;
                AppendTextField(text, levelText[level], options.Brackets, quoted);
            }
            const uint32_t record = blockRecords[r];
            for (const auto& [kind, index] : fields) {
                text += separator;
                if (kind == TStorageFieldKind::fkDouble)
                    AppendTableTextNumber(text, storage.DoubleValue(record, index), options.DecimalSeparator);
                else
                    AppendTextField(text, TableTextString(storage.StringValue(record, index)), false, quoted);
            }
        }
    };
    // Formats and writes the block, then empties it for the next records. The writing function
    // gives false after a failed line to end the loop, and written carries the failure out to the
    // walk.
    const auto flush = [&] {
        if (blockRecords.empty()) return;
        const size_t count = (blockRecords.size() + kPartRecords - 1) / kPartRecords;
        ForEachPartInOrder(count, format, [&](size_t part) {
            written = writer.WriteLine(parts[part]);
            return written;
        });
        blockItems.clear();
        blockRecords.clear();
    };

    // counted runs over the records that pass the filters, taken over those put into a block. With
    // StartRecord 3 and MaxRecords 2 the third and fourth are taken, and taken reaching 2 sets
    // done.
    int64_t counted = 0;
    int64_t taken = 0;
    bool done = !written;
    // Order has to come before Walk: lines are written as the records arrive, so their key order
    // rests on it.
    storage.Order();
    // The first function judges one item of a level, the second gets whole records. Once done is
    // set, both turn everything away.
    storage.Walk([&](int32_t level, int32_t item) { return !done && (!selection || selection->Admits(level, item)); },
                 [&](const int32_t* items, uint32_t record) {
                     if (done || (selection && !selection->CheckFields(items, record))) return;
                     // A record is empty when its chosen Doubles are all 0 and its chosen Strings
                     // all empty; fields left out of the export do not matter. The test precedes
                     // the counting, so StartRecord and MaxRecords pass over empty records.
                     if (!options.Nulls) {
                         const bool empty = std::all_of(fields.begin(), fields.end(), [&](const auto& field) {
                             return field.first == TStorageFieldKind::fkDouble
                                        ? storage.DoubleValue(record, field.second) == 0
                                        : storage.StringValue(record, field.second).empty();
                         });
                         if (empty) return;
                     }
                     if (++counted < options.StartRecord) return;
                     // Copied, because the line is formatted later, when the walk has moved on.
                     blockItems.insert(blockItems.end(), items, items + levelCount);
                     blockRecords.push_back(record);
                     ++taken;
                     if (options.MaxRecords > 0 && taken >= options.MaxRecords) done = true;
                     if (blockRecords.size() == kBlockRecords) {
                         flush();
                         if (!written) done = true;
                     }
                 });
    if (written) flush();
    // Close stands first in the test so that the file is closed after a failed write too.
    if (!writer.Close() || !written) return ExportError(command.Output(), writer.Error());
    command.Statistic().Value(u"Records", taken);
    command.Output().Ok();
}

}  // namespace molvex
