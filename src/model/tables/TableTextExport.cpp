#include "model/tables/TableTextExport.h"

#include <algorithm>
#include <limits>

#include "command/DataCommand.h"
#include "command/UtilImportExport.h"
#include "foundation/TextWriter.h"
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
    options.DayFormat = command.Given(u"DayFormat") ? command.Text(u"DayFormat") : command.Text(u"DateFormat");
    options.SecondFormat =
        command.Given(u"SecondFormat") ? command.Text(u"SecondFormat") : command.Text(u"TimeFormat");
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
        const auto own = [&](const TRecordParameter& parameter) {
            if (parameter.Option != TRecordOption::roField) return true;
            TStringArray names;
            ParseSplitComma(parameter.Text, names);
            for (const TString& name : names) {
                TStorageFieldKind kind{};
                int32_t index = -1;
                if (!storage.FindField(name, kind, index) || kind == TStorageFieldKind::fkDimension) {
                    output.Error(u"Field not found.");
                    output.Value(u"Field", name);
                    return false;
                }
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

// The names of a dimension's items by number, for the records' keys: an array over the numbers
// from the first item to the last, as long as they run without large gaps, otherwise the list's
// search.
class TItemNames {
public:
    explicit TItemNames(const TDimension* dimension) : FDimension(dimension) {
        if (!dimension) return;
        const auto& list = dimension->Items().List();
        if (list.empty()) return;
        FFirst = list.front()->Number();
        const int64_t span = int64_t(list.back()->Number()) - FFirst + 1;
        if (span > int64_t(list.size()) * 4 + 4096) return;
        FByNumber.assign(static_cast<size_t>(span), nullptr);
        for (const auto& item : list) FByNumber[static_cast<size_t>(item->Number() - FFirst)] = item.get();
    }

    const TIdentifier* Find(int32_t number) const {
        if (!FDimension) return nullptr;
        if (FByNumber.empty()) return FDimension->Items().FindIdentifier(number);
        const int64_t offset = int64_t(number) - FFirst;
        return offset >= 0 && offset < int64_t(FByNumber.size()) ? FByNumber[static_cast<size_t>(offset)] : nullptr;
    }

private:
    const TDimension* FDimension;
    int32_t FFirst = 0;
    std::vector<const TIdentifier*> FByNumber;
};

// The lines go into one text that is handed to the file in large blocks; the file's writer adds
// the last line break of a block, the ones between lines are the block's own.
class TBlockWriter {
public:
    bool Open(TDataCommand& command, TStringView file, TTextEncoding coding) {
        TString path;
        if (!DatabaseFilePath(command.Output(), command.Database().get(), file, path)) return false;
        FBlock.reserve(kBlockSize + 4096);
        if (FWriter.Open(path, coding, true)) return true;
        ExportError(command.Output(), FWriter.Error());
        return false;
    }
    // The line being built: the caller appends to it, then ends it.
    TString& Line() { return FBlock; }
    void BeginLine() {
        if (FLines > 0) FBlock += u"\r\n";
    }
    void EndLine() {
        ++FLines;
        if (FBlock.size() >= kBlockSize) Flush();
    }
    bool Good() const { return FWritten; }
    bool Finish() {
        Flush();
        return FWriter.Close() && FWritten;
    }
    const TString& Error() const { return FWriter.Error(); }

private:
    static constexpr size_t kBlockSize = 1 << 18;

    void Flush() {
        if (FLines == 0) return;
        if (FWritten) FWritten = FWriter.WriteLine(FBlock);
        FBlock.clear();
        FLines = 0;
    }

    TTextWriter FWriter;
    TString FBlock;
    size_t FLines = 0;
    bool FWritten = true;
};

}  // namespace

void TTableTextExport::ExportFile(TDataCommand& command, const TTableExportOptions& options,
                                  std::vector<std::pair<TStorageFieldKind, int32_t>> fields,
                                  const TRecordSelection* selection) {
    TTableStorage& storage = FTable.Storage();
    if (fields.empty()) {
        for (int32_t f = 0; f < storage.DoublesCount(); ++f) fields.emplace_back(TStorageFieldKind::fkDouble, f);
        for (int32_t f = 0; f < storage.StringsCount(); ++f) fields.emplace_back(TStorageFieldKind::fkString, f);
    }
    TBlockWriter writer;
    if (!writer.Open(command, options.File, options.Coding)) return;
    const char16_t separator = options.FieldSeparator;
    const bool quoted = options.Quoted;

    // Per level the dimension and how its names are written; the last item's text is kept, as
    // neighbouring records mostly share their leading items.
    struct TLevel {
        const TDimension* Dimension = nullptr;
        bool Day = false;
        bool Second = false;
        int32_t Item = std::numeric_limits<int32_t>::min();
        TString Text;
        TStringView View;
    };
    const TDimensionList& dimensions = FTable.Database().Dimensions();
    std::vector<TLevel> levels(static_cast<size_t>(storage.DimensionsCount()));
    std::vector<TItemNames> names;
    names.reserve(levels.size());
    for (size_t level = 0; level < levels.size(); ++level) {
        TLevel& entry = levels[level];
        entry.Dimension = static_cast<const TDimension*>(
            dimensions.FindIdentifier(storage.Dimension(static_cast<int32_t>(level)).Number));
        entry.Day = entry.Dimension && entry.Dimension->Kind() == TDimensionKind::dkDay && !options.DayFormat.empty();
        entry.Second =
            entry.Dimension && entry.Dimension->Kind() == TDimensionKind::dkSecond && !options.SecondFormat.empty();
        names.emplace_back(entry.Dimension);
    }
    if (options.Header) {
        writer.BeginLine();
        TString& line = writer.Line();
        bool first = true;
        const auto name = [&](TStringView text) {
            if (!first) line += separator;
            AppendTextField(line, text, false, quoted);
            first = false;
        };
        for (const TLevel& level : levels) name(level.Dimension ? TStringView(level.Dimension->Name()) : u"");
        for (const auto& [kind, index] : fields)
            name(kind == TStorageFieldKind::fkDouble ? storage.Doubles()[static_cast<size_t>(index)].Name
                                                     : storage.Strings()[static_cast<size_t>(index)].Name);
        writer.EndLine();
    }

    int64_t counted = 0;
    int64_t written = 0;
    bool done = false;
    storage.Order();
    storage.Walk([&](int32_t level, int32_t item) { return !done && (!selection || selection->Admits(level, item)); },
                 [&](const int32_t* items, uint32_t record) {
                     if (done || (selection && !selection->CheckFields(items, record))) return;
                     if (!options.Nulls) {
                         const bool empty = std::all_of(fields.begin(), fields.end(), [&](const auto& field) {
                             return field.first == TStorageFieldKind::fkDouble
                                        ? storage.DoubleValue(record, field.second) == 0
                                        : storage.StringValue(record, field.second).empty();
                         });
                         if (empty) return;
                     }
                     if (++counted < options.StartRecord) return;
                     writer.BeginLine();
                     TString& line = writer.Line();
                     for (size_t level = 0; level < levels.size(); ++level) {
                         TLevel& entry = levels[level];
                         if (entry.Item != items[level]) {
                             entry.Item = items[level];
                             const TIdentifier* item = names[level].Find(items[level]);
                             if (item && !entry.Day && !entry.Second) {
                                 entry.View = item->Name();
                             } else {
                                 entry.Text = item ? item->Name() : IntToStr(items[level]);
                                 if (entry.Day) entry.Text = TableTextDate(entry.Text, options.DayFormat);
                                 if (entry.Second) entry.Text = TableTextTime(entry.Text, options.SecondFormat);
                                 entry.View = entry.Text;
                             }
                         }
                         if (level > 0) line += separator;
                         AppendTextField(line, entry.View, options.Brackets, quoted);
                     }
                     for (const auto& [kind, index] : fields) {
                         line += separator;
                         if (kind == TStorageFieldKind::fkDouble)
                             AppendTableTextNumber(line, storage.DoubleValue(record, index), options.DecimalSeparator);
                         else
                             AppendTextField(line, TableTextString(storage.StringValue(record, index)), false, quoted);
                     }
                     writer.EndLine();
                     ++written;
                     if (!writer.Good() || (options.MaxRecords > 0 && written >= options.MaxRecords)) done = true;
                 });
    if (!writer.Finish()) return ExportError(command.Output(), writer.Error());
    command.Statistic().Value(u"Records", written);
    command.Output().Ok();
}

}  // namespace molvex
