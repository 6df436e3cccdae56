#include "model/dimensions/DimensionList.h"

#include <algorithm>
#include <map>
#include <utility>
#include <vector>

#include "command/CommandHost.h"
#include "command/DataCommand.h"
#include "command/UtilCheck.h"
#include "command/UtilCommandParallel.h"
#include "command/UtilObjectFile.h"
#include "foundation/Clock.h"
#include "foundation/FileSystem.h"
#include "foundation/Log.h"
#include "foundation/UtilDate.h"
#include "foundation/UtilFile.h"
#include "foundation/UtilParse.h"
#include "foundation/UtilString.h"
#include "model/dimensions/DimensionUsers.h"
#include "model/dimensions/FixedCalendar.h"
#include "model/dimensions/ItemList.h"
#include "model/dimensions/ModelDatabase.h"
#include "model/dimensions/UtilFixedDimension.h"
#include "model/formulas/UtilFormula.h"
#include "model/trees/UtilTreeKpi.h"

namespace molvex {

namespace {

// Items of a user dimension are found through a hash of this many buckets.
constexpr int32_t kUserDimensionHashSize = 32768;

TDimensionArray AsDimensions(const TIdentifierArray& identifiers) {
    TDimensionArray dimensions;
    dimensions.reserve(identifiers.size());
    for (TIdentifier* identifier : identifiers) dimensions.push_back(static_cast<TDimension*>(identifier));
    return dimensions;
}

std::unique_ptr<TDimension> NewUserDimension(TModelDatabase* database) {
    return std::make_unique<TDimension>(database, TDimensionKind::dkDefault, kUserDimensionHashSize);
}

// The value of the last input line of that name; empty without one.
TString LastValue(const TDataCommand& command, TStringView name) {
    const THttpCommandStrings& input = command.Input();
    for (size_t i = input.Count(); i-- > 1;)
        if (THttpCommandStrings::NameOf(input[i]) == name) return StrValuePart(input[i]);
    return TString();
}

// The dimension an item command names, refused when fixed where the command would change its
// items, and only when the user holds the right the command needs.
TDimension* ItemCommandDimension(const TDimensionList& list, TDataCommand& command, bool refuseFixed, bool write) {
    TIdentifier* identifier;
    if (!list.ParseIdentifier(command, refuseFixed, identifier)) return nullptr;
    auto* dimension = static_cast<TDimension*>(identifier);
    const bool allowed = write ? dimension->CheckWrite(command) : dimension->CheckRead(command);
    return allowed ? dimension : nullptr;
}

// The common path of an item command: the dimension, the fixed and right checks, then the item
// list's operation, under the operation's own error id.
void ForwardItemCommand(const TDimensionList& list, TDataCommand& command, TStringView id, bool refuseFixed, bool write,
                        void (TItemList::*operation)(TDataCommand&)) {
    command.Guarded(id, [&] {
        if (TDimension* dimension = ItemCommandDimension(list, command, refuseFixed, write))
            (dimension->Items().*operation)(command);
    });
}

// Conversions start from the items of a main date or time dimension only.
TDimension* ConversionDimension(const TDimensionList& list, TDataCommand& command) {
    TDimension* dimension = ItemCommandDimension(list, command, false, false);
    if (!dimension || dimension->IsDateTimeMain()) return dimension;
    command.Output().Error(u"Invalid conversion.");
    command.Output().Value(u"Dimension", TStringView(dimension->Name()));
    return nullptr;
}

// A file the dimension list expected and did not find: the load goes on without it, so the
// system log is the one place that tells an administrator what was not loaded.
void WarnMissingFile(const TModelDatabase& database, TStringView file, const TDimension* dimension) {
    THttpCommandStrings input;
    THttpCommandStrings output;
    input.Add(u"LOAD DATABASE");
    input.Value(u"Database", database.DatabaseName());
    output.Add(u"Warning: File not found.");
    output.Value(u"File", file);
    if (dimension) output.Value(u"Dimension", TStringView(dimension->Name()));
    Log().AddSystem(&input, &output, nullptr);
}

struct TListEntry {
    int32_t Number;
    TString Name;
};

// Whether the entries of a list file can be taken as they are: user dimensions in ascending
// numbers above the fixed ones, and every name, the fixed dimensions' new and kept ones included,
// given once. Entries below 1000 that name no fixed dimension do not count.
bool CheckListEntries(const TDimensionList& list, const std::vector<TListEntry>& entries) {
    std::map<int32_t, TString> names;
    for (size_t i = 0; i < list.Count(); ++i) names[list[i].Number()] = list[i].Name();
    int32_t last = list.Count() == 0 ? 999 : std::max(999, list[list.Count() - 1].Number());
    for (const TListEntry& entry : entries) {
        if (entry.Number < 1000) {
            const TIdentifier* fixed = list.FindIdentifier(entry.Number);
            if (fixed && !fixed->IsFixedName()) names[entry.Number] = entry.Name;
            continue;
        }
        if (entry.Number <= last) return false;
        last = entry.Number;
        names[entry.Number] = entry.Name;
    }
    std::vector<TString> keys;
    keys.reserve(names.size());
    for (const auto& [number, name] : names) keys.push_back(StrUpperTrim(name));
    std::sort(keys.begin(), keys.end());
    return std::adjacent_find(keys.begin(), keys.end()) == keys.end();
}

// Renames the fixed dimensions and appends the user dimensions of checked entries; per list
// index, whether the file named the dimension.
std::vector<bool> ApplyListEntries(TDimensionList& list, const std::vector<TListEntry>& entries) {
    // Every renamed dimension leaves the name indexes before any takes its new name, so two fixed
    // dimensions may trade names.
    std::vector<std::pair<TDimension*, const TString*>> renames;
    for (const TListEntry& entry : entries) {
        if (entry.Number >= 1000) continue;
        auto* dimension = static_cast<TDimension*>(list.FindIdentifier(entry.Number));
        if (dimension && !dimension->IsFixedName() && dimension->Name() != entry.Name)
            renames.emplace_back(dimension, &entry.Name);
    }
    for (const auto& [dimension, name] : renames) list.DeleteName(dimension);
    for (const auto& [dimension, name] : renames) dimension->SetName(*name);
    for (const TListEntry& entry : entries) {
        if (entry.Number < 1000) continue;
        std::unique_ptr<TDimension> dimension = NewUserDimension(list.Database());
        dimension->SetNumber(entry.Number);
        dimension->SetName(entry.Name);
        list.AddIdentifier(std::move(dimension));
    }
    list.SortNames();
    std::vector<bool> named(list.Count());
    for (const TListEntry& entry : entries)
        if (const int index = list.FindIndex(entry.Number); index >= 0) named[static_cast<size_t>(index)] = true;
    return named;
}

}  // namespace

TDimensionList::TDimensionList(TIdentifier* parent, TModelDatabase& database)
    : TIdentifierList(parent, u"Dimension", 1024), FDatabase(database) {}

TDimensionList::~TDimensionList() = default;

TStringList TDimensionList::CurrentStandardAttributes(const TIdentifier& identifier) const {
    return static_cast<const TDimension&>(identifier).StandardAttributes;
}

// ---- Lookups -------------------------------------------------------------------------------

bool TDimensionList::CheckDimension(TDataCommand& command, TDimension*& dimension) const {
    return CheckDimension(command, u"DIMENSION", dimension);
}

bool TDimensionList::CheckDimension(TDataCommand& command, TStringView parameter, TDimension*& dimension) const {
    const TString value = command.Input().ValueByName(parameter);
    dimension = static_cast<TDimension*>(FindNameHashIdentifier(value));
    if (dimension) return true;
    command.Output().Error(u"Dimension not found.");
    command.Output().Value(u"Dimension", TStringView(value));
    return false;
}

bool TDimensionList::CheckWrite(TDataCommand& command, const TDimensionArray& dimensions) const {
    for (TDimension* dimension : dimensions)
        if (!dimension->CheckWrite(command)) return false;
    return true;
}

// ---- Dimension commands --------------------------------------------------------------------

void TDimensionList::CleanDimension(TDataCommand& command) {
    command.Guarded(u"3D4CD4CD-6063-4E56-A11A-9A3F494C8EDF", [&] {
        TIdentifierArray identifiers;
        if (!ParseIdentifiers(command, true, identifiers)) return;
        const TDimensionArray dimensions = AsDimensions(identifiers);
        if (!CheckWrite(command, dimensions)) return;
        const TString contains = LastValue(command, u"CONTAINS");
        const TString skip = LastValue(command, u"SKIP");
        int64_t deleted = 0;
        for (TDimension* dimension : dimensions) deleted += dimension->Clean(contains, skip);
        command.Statistic().Value(u"Records", deleted);
        command.Output().Ok();
    });
}

void TDimensionList::ClearDimension(TDataCommand& command) {
    command.Guarded(u"1F488A2B-A9D3-4CB3-AE26-195DF55D398B", [&] {
        TIdentifierArray identifiers;
        if (!ParseIdentifiers(command, true, identifiers)) return;
        const TDimensionArray dimensions = AsDimensions(identifiers);
        if (!CheckWrite(command, dimensions)) return;
        int64_t cleared = 0;
        for (TDimension* dimension : dimensions) cleared += dimension->Clear();
        command.Statistic().Value(u"Records", cleared);
        command.Output().Ok();
    });
}

TDimension* TDimensionList::CreateDimension(TDataCommand& command) {
    TDimension* created = nullptr;
    command.Guarded(u"C7D92DDD-0FE1-4A76-B52F-996AF8F69D37", [&] {
        TString name;
        TCaptionArray captions;
        TCaptionTextArray captionTexts;
        TAttributeArray attributes;
        TStringList standardAttributes;
        if (!ParseCreate(command, name, captions, captionTexts, attributes, standardAttributes)) return;
        std::unique_ptr<TDimension> dimension = NewUserDimension(Database());
        dimension->SetName(name);
        dimension->SetCaptions(captions);
        dimension->SetCaptionTexts(captionTexts);
        dimension->ReplaceAttributes(attributes);
        dimension->StandardAttributes = std::move(standardAttributes);
        created = static_cast<TDimension*>(&InsertIdentifier(std::move(dimension)));
        created->ShowDimension(command);
    });
    return created;
}

void TDimensionList::CreateDimensions(TDataCommand& command) {
    command.Guarded(u"91495FF9-95B0-4153-9BD2-2DC397BBA222", [&] {
        const bool edit = command.Input().ValueByName(u"EDIT") != u"FALSE";
        int32_t created = 0;
        const THttpCommandStrings& input = command.Input();
        for (size_t i = 1; i < input.Count(); ++i) {
            if (THttpCommandStrings::NameOf(input[i]) != u"DIMENSION") continue;
            TStringArrayArray entries;
            ParseSplitList(StrValuePart(input[i]), entries);
            // Each entry stands alone: what earlier entries created or edited stays when a later
            // one fails.
            for (TStringArray& parts : entries) {
                parts.resize(11);
                const TString& name = parts[0];
                if (CheckNameError(command, u"Dimension", name)) return;
                TCaptionArray captions;
                for (size_t c = 0; c < captions.size(); ++c) {
                    captions[c] = StrRemoveControl(parts[c + 1]);
                    if (CheckNameErrorEx(command, u"Caption", captions[c], false, true)) return;
                }
                auto* dimension = static_cast<TDimension*>(FindNameHashIdentifier(name));
                if (dimension && !edit) {
                    command.Output().Error(u"Dimension already exists.");
                    command.Output().Value(u"Dimension", TStringView(dimension->Name()));
                    return;
                }
                if (!dimension) {
                    std::unique_ptr<TDimension> added = NewUserDimension(Database());
                    added->SetName(name);
                    dimension = static_cast<TDimension*>(&InsertIdentifier(std::move(added)));
                    ++created;
                }
                dimension->SetCaptions(captions);
            }
        }
        command.Statistic().Value(u"New", created);
        command.Output().Ok();
    });
}

void TDimensionList::DeleteDimension(TDataCommand& command) {
    command.Guarded(u"C3BE4FE4-279F-4FD5-BF8C-FE873D4F09BA", [&] {
        TIdentifierArray identifiers;
        if (!ParseIdentifiers(command, true, identifiers)) return;
        TDimensionUsers* users = Database()->DimensionUsers();
        for (TIdentifier* identifier : identifiers) {
            // The tables go first: their storage refers to the dimension's items.
            if (users) users->DeleteDimension(static_cast<TDimension&>(*identifier));
            DeleteIdentifier(identifier);
        }
        command.Statistic().Value(u"Records", static_cast<int32_t>(identifiers.size()));
        command.Output().Ok();
    });
}

void TDimensionList::EditDimension(TDataCommand& command) {
    command.Guarded(u"71141846-683E-42B9-BB98-F48123062448", [&] {
        TString name;
        TCaptionArray captions;
        TCaptionTextArray captionTexts;
        TAttributeArray attributes;
        TStringList standardAttributes;
        TIdentifier* identifier;
        if (!ParseEdit(command, name, captions, captionTexts, attributes, standardAttributes, identifier)) return;
        auto& dimension = static_cast<TDimension&>(*identifier);
        // The attributes have commands of their own; an edit leaves them as they are.
        dimension.SetName(name);
        dimension.SetCaptions(captions);
        dimension.SetCaptionTexts(captionTexts);
        dimension.StandardAttributes = std::move(standardAttributes);
        dimension.ShowDimension(command);
    });
}

void TDimensionList::ShowDimension(TDataCommand& command) {
    command.Guarded(u"27A7FF5D-3668-4136-87EB-1DDE91FB2EC9", [&] {
        TIdentifier* identifier;
        if (!ParseIdentifier(command, false, identifier)) return;
        const auto& dimension = static_cast<const TDimension&>(*identifier);
        if (dimension.CheckRead(command)) dimension.ShowDimension(command);
    });
}

void TDimensionList::ShowDimensions(TDataCommand& command) {
    command.Guarded(u"D3F7C090-113F-49BF-9E2C-CFB6752F9F51", [&] {
        TDimensionGroupFilter group = TDimensionGroupFilter::gfAll;
        TListingOptions options;
        options.Parameter = [&](const TString& name, const TString& value) {
            return name != u"GROUP" || ParseDimensionGroup(command, value, group);
        };
        options.Accept = [&](const TIdentifier& identifier) {
            return DimensionGroupAccepts(group, static_cast<const TDimension&>(identifier).Group());
        };
        // Every dimension is listed whatever the user's right; the record's Permission tells it.
        ShowListing(
            command, [&](TIdentifier& dimension) { static_cast<TDimension&>(dimension).WriteRecord(command); },
            options);
    });
}

bool TDimensionList::ParseTables(TDataCommand& command, std::vector<TDimensionTable*>& tables) const {
    tables.clear();
    if (TDimensionUsers* users = Database()->DimensionUsers()) {
        if (!users->ParseTables(command, tables)) return false;
    } else {
        // A database without tables: any table named is one that does not exist.
        const THttpCommandStrings& input = command.Input();
        for (size_t i = 1; i < input.Count(); ++i) {
            TStringArray parts;
            if (THttpCommandStrings::NameOf(input[i]) != u"TABLE" || !ParseSplitComma(StrValuePart(input[i]), parts) ||
                parts.empty())
                continue;
            command.Output().Error(u"Not found.");
            command.Output().Value(u"Table", TStringView(parts.front()));
            return false;
        }
    }
    std::sort(tables.begin(), tables.end(), [](const TDimensionTable* a, const TDimensionTable* b) {
        return StrCompareKey(a->TableName(), b->TableName()) < 0;
    });
    return true;
}

void TDimensionList::ShowDimensionTables(TDataCommand& command) {
    command.Guarded(u"7D15666F-50A9-4ADB-991A-D3FC5CBFC57E", [&] {
        const bool brackets = command.Input().ValueByName(u"BRACKETS") == u"TRUE";
        const bool nulls = command.Input().ValueByName(u"NULLS") != u"FALSE";
        TIdentifierArray dimensions;
        if (!ParseIdentifiers(command, false, dimensions)) return;
        if (command.Input().IndexOfName(u"DIMENSION") < 0)
            for (const auto& dimension : List()) dimensions.push_back(dimension.get());
        if (dimensions.empty()) {
            command.Output().Error(u"No dimensions.");
            return;
        }
        std::vector<TDimensionTable*> tables;
        if (!ParseTables(command, tables)) return;
        command.WriteFieldsPart();
        command.InitRecords();
        int32_t records = 0;
        for (TIdentifier* identifier : dimensions) {
            const auto& dimension = static_cast<const TDimension&>(*identifier);
            TString names;
            for (const TDimensionTable* table : tables) {
                if (!table->HoldsDimension(dimension)) continue;
                if (!names.empty()) names += u',';
                names += brackets ? StrBracket(table->TableName()) : table->TableName();
            }
            if (!nulls && names.empty()) continue;
            command.WriteString(dimension.Name());
            for (size_t c = 0; c < 10; ++c) command.WriteString(dimension.Caption(c));
            command.WriteString(names);
            ++records;
        }
        command.EndRecords(records);
    });
}

// ---- Item commands -------------------------------------------------------------------------

TItem* TDimensionList::CreateItem(TDataCommand& command) {
    TItem* created = nullptr;
    command.Guarded(u"35B9E229-F5EB-446D-AA72-300E6F458C21", [&] {
        if (TDimension* dimension = ItemCommandDimension(*this, command, true, true))
            created = dimension->Items().CreateItem(command);
    });
    return created;
}

void TDimensionList::CreateItems(TDataCommand& command) {
    ForwardItemCommand(*this, command, u"4BF93560-B9AF-4C62-9ACF-9DC15AD4565B", true, true, &TItemList::CreateItems);
}

void TDimensionList::DeleteDimensionAttribute(TDataCommand& command) {
    ForwardItemCommand(*this, command, u"A000FC7C-B57E-4207-986C-1B665D3A546C", true, true,
                       &TItemList::DeleteDimensionAttribute);
}

void TDimensionList::DeleteItem(TDataCommand& command) {
    ForwardItemCommand(*this, command, u"07767FCC-E6F0-4930-ADD6-7C9380E6813A", true, true, &TItemList::DeleteItem);
}

void TDimensionList::DeleteItemAttribute(TDataCommand& command) {
    ForwardItemCommand(*this, command, u"433A3F0D-CE42-4F33-80B9-0D5D9F5994AB", true, true,
                       &TItemList::DeleteItemAttribute);
}

// Captions of calendar items may be edited; only their number and existence are fixed.
void TDimensionList::EditItem(TDataCommand& command) {
    ForwardItemCommand(*this, command, u"FECD3CED-B01A-430E-AA2E-09C302C5355C", false, true, &TItemList::EditItem);
}

void TDimensionList::SetItemAttribute(TDataCommand& command) {
    ForwardItemCommand(*this, command, u"A542CF96-B7CD-4B8F-9F3D-03E394493F61", true, true,
                       &TItemList::SetItemAttribute);
}

void TDimensionList::ShowItem(TDataCommand& command) {
    ForwardItemCommand(*this, command, u"F80AAD51-8B76-4CBB-BA52-3249C4D839D0", false, false, &TItemList::ShowItem);
}

void TDimensionList::ShowItemAttributes(TDataCommand& command) {
    ForwardItemCommand(*this, command, u"B0154991-18E6-459B-B000-0EC1E6D9893F", false, false,
                       &TItemList::ShowItemAttributes);
}

void TDimensionList::ShowItems(TDataCommand& command) {
    ForwardItemCommand(*this, command, u"45E181A4-D1D2-42F9-A614-149B3A20EF1F", false, false, &TItemList::ShowItems);
}

void TDimensionList::ShowItemTables(TDataCommand& command) {
    ForwardItemCommand(*this, command, u"8B7D596C-7B3E-485D-9356-86EC1D3D229A", false, false,
                       &TItemList::ShowItemTables);
}

void TDimensionList::ShowOffsetItem(TDataCommand& command) {
    ForwardItemCommand(*this, command, u"6F003409-063D-4F24-B12C-AAD6754698F8", false, false,
                       &TItemList::ShowOffsetItem);
}

void TDimensionList::ShowConversionItem(TDataCommand& command) {
    command.Guarded(u"8A568C81-4229-4D10-A491-01BE8D4F6CE0", [&] {
        if (TDimension* dimension = ConversionDimension(*this, command)) dimension->Items().ShowConversionItem(command);
    });
}

void TDimensionList::ShowConversionItems(TDataCommand& command) {
    command.Guarded(u"64E94FFB-56FD-48B6-8F20-413E60F7E326", [&] {
        if (TDimension* dimension = ConversionDimension(*this, command))
            dimension->Items().ShowConversionItems(command);
    });
}

// Today's item of a date dimension, shifted by OFFSET; no record for other dimensions or a day
// outside the calendar.
void TDimensionList::ShowCurrentItem(TDataCommand& command) {
    command.Guarded(u"76D037A7-1460-498B-81BE-9800631B20A9", [&] {
        TDimension* dimension = ItemCommandDimension(*this, command, false, false);
        if (!dimension) return;
        TItem* item = nullptr;
        if (dimension->IsDate() && DayDimension()) {
            int year, month, day;
            DecodeDate(Clock().Now(), year, month, day);
            if (TItem* today = DayDimension()->Items().FindItem(year * 10000 + month * 100 + day)) {
                item = ConvertItem(*today, *dimension);
                if (item == ConversionErrorItem()) item = nullptr;
            }
        }
        int32_t offset;
        if (!StrTryInteger(command.Input().ValueByName(u"OFFSET"), offset)) offset = 0;
        if (item && offset != 0) item = OffsetItem(*item, offset, Database()->OffsetMonth());
        command.WriteFieldsPart();
        command.InitRecords();
        if (item) {
            command.WriteString(item->Name());
            for (size_t c = 0; c < 10; ++c) command.WriteString(item->Caption(c));
        }
        command.EndRecords(item ? 1 : 0);
    });
}

// ---- Expression checks ---------------------------------------------------------------------

namespace {

// Lines of other names are passed over, so one call can check several texts.
void CheckExpressionTexts(TDataCommand& command, TStringView parameter, bool (*check)(TDataCommand&, TStringView)) {
    const THttpCommandStrings& input = command.Input();
    for (size_t i = 1; i < input.Count(); ++i) {
        if (THttpCommandStrings::NameOf(input[i]) != parameter) continue;
        if (!check(command, StrValuePart(input[i]))) return;
    }
    command.Output().Ok();
}

}  // namespace

void TDimensionList::CheckTreeKpi(TDataCommand& command) {
    command.Guarded(u"857CEE9F-012B-40F3-ADAA-23FB609B5B93", [&] {
        CheckExpressionTexts(command, u"KPI",
                             [](TDataCommand& c, TStringView text) { return CheckTreeKpiText(c, text); });
    });
}

void TDimensionList::CheckFormulaInput(TDataCommand& command) {
    command.Guarded(u"64630D40-FB1B-4722-BF1F-31F3D40AAB7A", [&] {
        CheckExpressionTexts(command, u"INPUT",
                             [](TDataCommand& c, TStringView text) { return CheckFormulaText(c, text); });
    });
}

// ---- Files ---------------------------------------------------------------------------------

bool TDimensionList::LoadFile(TDataCommand& command) {
    const TString directory = Database()->DatabaseDirectory();
    const TString path = ListFileName(directory + u"/Dimensions", u"tdat");
    if (!FileSystem().FileExists(path)) {
        // A database that was never saved has no list yet; one that was has lost it.
        if (FileSystem().FileExists(directory + u"/" + TModelDatabase::kControlFile))
            WarnMissingFile(*Database(), path, nullptr);
        return true;
    }
    std::vector<TListEntry> entries;
    const bool read = LoadObjectFile(command, path, nullptr, [&](TFileReader& reader, int32_t, const TString& section) {
        if (section != u"Dimensions") return !reader.Failed();
        int32_t count = 0;
        if (!reader.ReadInteger(count) || count < 0) return false;
        entries.clear();
        for (int32_t i = 0; i < count && !reader.Failed(); ++i) {
            TListEntry entry{0, TString()};
            if (reader.ReadInteger(entry.Number) && reader.ReadString(entry.Name)) entries.push_back(std::move(entry));
        }
        if (!reader.Failed() && !CheckListEntries(*this, entries)) reader.Fail(u"Invalid property value");
        return !reader.Failed();
    });
    if (!read) return false;
    const std::vector<bool> named = ApplyListEntries(*this, entries);
    return ForEachIndex(command, Count(), CommandHost().Parallel(), [&](size_t index, TDataCommand& report) {
        TDimension& dimension = Dimension(index);
        if (named[index]) {
            const TString file = dimension.FilePath(u"tdat");
            if (!FileSystem().FileExists(file)) WarnMissingFile(*Database(), file, &dimension);
        }
        return dimension.LoadFile(report);
    });
}

bool TDimensionList::SaveFile(TDataCommand& command) {
    const TString folder = Database()->DatabaseDirectory() + u"/Dimensions";
    const bool saved = SaveObjectFile(command, ListFileName(folder, u"temp"), nullptr, [&](TFileWriter& writer) {
        writer.WriteString(u"Dimensions");
        writer.WriteInteger(static_cast<int32_t>(Count()));
        for (size_t i = 0; i < Count(); ++i) {
            writer.WriteInteger(Dimension(i).Number());
            writer.WriteString(Dimension(i).Name());
        }
    });
    if (!saved) return false;
    return ForEachIndex(command, Count(), CommandHost().Parallel(),
                        [&](size_t index, TDataCommand& report) { return Dimension(index).SaveFile(report); });
}

// Every writer of every dimension runs, whatever failed before it, so one bad file does not
// keep the rest of the export from being written.
bool TDimensionList::SaveText(TTextExport& files, bool brackets, TTextEncoding coding) {
    bool saved = true;
    for (size_t i = 0; i < Count(); ++i) {
        TDimension& dimension = Dimension(i);
        const int32_t number = dimension.Number();
        const TString& name = dimension.Name();
        saved = dimension.Items().SaveText(files, number, name, brackets, coding) && saved;
        for (TItemStructureList* list : {dimension.Trees(), dimension.Formulas(), dimension.Distributions()})
            if (list) saved = list->SaveText(files, number, name, brackets, coding) && saved;
    }
    return saved;
}

// ---- Users and roles -----------------------------------------------------------------------

void TDimensionList::CopyUser(TUser& user, TUser& copy) {
    for (size_t i = 0; i < Count(); ++i) Dimension(i).UserPermissions()->CopyUser(user, copy);
}

void TDimensionList::DeleteUser(const TUserArray& users) {
    for (size_t i = 0; i < Count(); ++i) {
        Dimension(i).UserPermissions()->DeleteUser(users);
        Dimension(i).DeleteItemUserPermissions(users);
    }
}

void TDimensionList::CopyRole(TRole& role, TRole& copy) {
    for (size_t i = 0; i < Count(); ++i) Dimension(i).RolePermissions()->CopyRole(role, copy);
}

void TDimensionList::DeleteRole(const TRoleArray& roles) {
    for (size_t i = 0; i < Count(); ++i) {
        Dimension(i).RolePermissions()->DeleteRole(roles);
        Dimension(i).DeleteItemRolePermissions(roles);
    }
}

void TDimensionList::DeleteAdminUser(TUser& user) { DeleteUser(TUserArray{&user}); }

void TDimensionList::DeleteAdminRole(TRole& role) { DeleteRole(TRoleArray{&role}); }

// ---- Fixed dimensions ----------------------------------------------------------------------

void TDimensionList::CreateFixed() {
    FCalendar = TFixedCalendar::Current();
    for (std::unique_ptr<TDimension>& dimension : FCalendar->CreateDimensions(Database())) {
        FFixed[static_cast<size_t>(dimension->Kind())] = dimension.get();
        AddIdentifier(std::move(dimension));
    }
    SortNames();
    CreateFixedLinks();
}

// The links themselves are shared by every database and follow its offset month as it stands;
// the OffsetYear links of a month are built once, here rather than at the first conversion.
void TDimensionList::CreateFixedLinks() {
    if (FCalendar) FCalendar->PrepareOffsetMonth(Database() ? Database()->OffsetMonth() : 1);
}

}  // namespace molvex
