/*
 * Keeps the dimensions of one database and carries out the commands on them, from creating,
 * listing and importing to permissions, loading and saving. A command usually resolves its names
 * and checks rights first and changes something only afterwards, with errors written to the output
 * and a false, nullptr or std::nullopt result. Textual references to items, formulas, tree sums
 * and changes go through ReferenceDimension and end as pointers for the caller. The calendar's
 * fixed dimensions have to be in the list before LoadFile runs, because the list file can rename
 * them but not create them. Loading builds the list from that file first and then lets each
 * dimension read its own files, possibly in parallel.
 */
#include "model/dimensions/DimensionList.h"

#include <algorithm>
#include <climits>
#include <map>
#include <utility>
#include <vector>

#include "command/CommandHost.h"
#include "command/DataCommand.h"
#include "command/UtilCheck.h"
#include "command/UtilCommandParallel.h"
#include "command/UtilObjectFile.h"
#include "foundation/FileSystem.h"
#include "foundation/Log.h"
#include "foundation/UtilFile.h"
#include "foundation/UtilParse.h"
#include "foundation/UtilString.h"
#include "model/dimensions/DimensionExport.h"
#include "model/dimensions/DimensionImport.h"
#include "model/dimensions/DimensionUsers.h"
#include "model/dimensions/FixedCalendar.h"
#include "model/dimensions/ItemList.h"
#include "model/dimensions/ModelDatabase.h"
#include "model/dimensions/UtilFixedDimension.h"
#include "model/formulas/DistributionList.h"
#include "model/formulas/FormulaList.h"
#include "model/trees/Tree.h"
#include "model/trees/TreeList.h"
#include "security/RoleList.h"
#include "security/UserList.h"
#include "security/UtilPermission.h"

namespace molvex {

namespace {

// Items of a user dimension are found through a hash of this many buckets.
constexpr int32_t kUserDimensionHashSize = 32768;

// Commands and the load both make user dimensions here, so these share one kind and one bucket
// count. The caller sets the name, and on load the number too, before handing the dimension to the
// list.
std::unique_ptr<TDimension> NewUserDimension(TModelDatabase* database) {
    return std::make_unique<TDimension>(database, TDimensionKind::dkDefault, kUserDimensionHashSize);
}

// A refusal of the dimension a command names.
TDimension* Refuse(THttpCommandStrings& output, TStringView error, const TDimension& dimension) {
    output.Error(error);
    output.Value(u"Dimension", TStringView(dimension.Name()));
    // The constant nullptr lets a lookup write its refusal and leave in one return statement.
    return nullptr;
}

// A file the dimension list expected and did not find: the load goes on without it, so the
// system log is the one place that tells an administrator what was not loaded.
void WarnMissingFile(const TModelDatabase& database, TStringView file, const TDimension* dimension) {
    // The log takes a command together with its answer, so the warning is dressed up as a LOAD
    // DATABASE request made here. Nothing of it goes into the output of the command that is
    // running.
    THttpCommandStrings input;
    THttpCommandStrings output;
    input.Add(u"LOAD DATABASE");
    input.Value(u"Database", database.DatabaseName());
    output.Add(u"Warning: File not found.");
    output.Value(u"File", file);
    // A missing list file belongs to no single dimension; LoadFile then passes nullptr and the
    // line is left out.
    if (dimension) output.Value(u"Dimension", TStringView(dimension->Name()));
    Log().AddSystem(&input, &output, nullptr);
}

// One number and name from the list file. The pairs are collected apart from the list until the
// whole section has been read and checked, so a bad file does not leave half of its dimensions
// behind.
struct TListEntry {
    int32_t Number;
    TString Name;
};

// Whether the entries of a list file can be taken as they are: user dimensions in ascending
// numbers above the fixed ones, and every name, the fixed dimensions' new and kept ones included,
// given once. Entries below 1000 that name no fixed dimension do not count.
bool CheckListEntries(const TDimensionList& list, const std::vector<TListEntry>& entries) {
    std::map<int32_t, TString> names;
    // Keyed by number, so that a rename replaces the present name and does not stand beside it: if
    // dimension 5 is called A and the file says 5 is B, only B takes part in the comparison.
    for (size_t i = 0; i < list.Count(); ++i) names[list[i].Number()] = list[i].Name();
    // The last element is taken for the highest number, which relies on the list being in number
    // order. If nothing lies above 999, the first user dimension may be 1000; if 1004 is already
    // there, the next one must be at least 1005.
    int32_t last = list.Count() == 0 ? 999 : std::max(999, list[list.Count() - 1].Number());
    for (const TListEntry& entry : entries) {
        if (entry.Number < 1000) {
            const TIdentifier* fixed = list.FindIdentifier(entry.Number);
            // A dimension whose name is fixed keeps its present name in the check, because
            // ApplyListEntries will not rename it either.
            if (fixed && !fixed->IsFixedName()) names[entry.Number] = entry.Name;
            continue;
        }
        // Strict ascent also rules out a repeated number: 1000, 1002, 1002 fails at the third
        // entry.
        if (entry.Number <= last) return false;
        last = entry.Number;
        names[entry.Number] = entry.Name;
    }
    std::vector<TString> keys;
    keys.reserve(names.size());
    // Names are compared by their StrUpperTrim key and not as written. The sort below puts equal
    // keys next to each other, which is the one place adjacent_find looks.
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
    // Collects the real changes first; a dimension that already has the name from the file stays
    // in the indexes untouched. The stored name pointers refer into entries, which is not modified
    // here and outlives them.
    for (const TListEntry& entry : entries) {
        if (entry.Number >= 1000) continue;
        TDimension* dimension = list.Find(entry.Number);
        if (dimension && !dimension->IsFixedName() && dimension->Name() != entry.Name)
            renames.emplace_back(dimension, &entry.Name);
    }
    for (const auto& [dimension, name] : renames) list.DeleteName(dimension);
    for (const auto& [dimension, name] : renames) dimension->SetName(*name);
    // A second pass adds the user dimensions in file order. CheckListEntries found that order
    // ascending and above what the list held, so appending keeps the list in number order.
    for (const TListEntry& entry : entries) {
        if (entry.Number < 1000) continue;
        std::unique_ptr<TDimension> dimension = NewUserDimension(list.Database());
        dimension->SetNumber(entry.Number);
        dimension->SetName(entry.Name);
        list.AddIdentifier(std::move(dimension));
    }
    // One sort after the renames and the additions serves the whole list; the lookups that follow
    // go by number.
    list.SortNames();
    // Sized after the additions, so the index of a new dimension fits as well. An entry below 1000
    // that matches no dimension finds a negative index and marks nothing.
    std::vector<bool> named(list.Count());
    for (const TListEntry& entry : entries)
        if (const int index = list.FindIndex(entry.Number); index >= 0) named[static_cast<size_t>(index)] = true;
    // LoadFile uses these marks to warn about a missing file only where the list named the
    // dimension; a fixed dimension the list does not mention gets no warning.
    return named;
}

}  // namespace

// The database is held by reference and therefore has to outlive the list.
TDimensionList::TDimensionList(TIdentifier* parent, TModelDatabase& database)
    : TTypedIdentifierList(parent, u"Dimension", 1024), FDatabase(database) {}

TDimensionList::~TDimensionList() = default;

// Gives a copy, so what the caller does with the names does not reach the dimension.
TStringList TDimensionList::CurrentStandardAttributes(const TIdentifier& identifier) const {
    return Of(identifier).StandardAttributes;
}

// ---- Lookups -------------------------------------------------------------------------------

// Fixedness is looked at before the right, so a fixed dimension is refused alike to every user.
TDimension* TDimensionList::CommandDimension(TDataCommand& command, TDimensionAccess access) const {
    using A = TDimensionAccess;
    TIdentifier* identifier;
    // Only daChange refuses a fixed dimension at this point. The other kinds of access let it
    // through and leave the decision to the right checked below.
    if (!ParseIdentifier(command, access == A::daChange, identifier)) return nullptr;
    TDimension* dimension = &Of(*identifier);
    // Both daWrite and daChange need the write right; the remaining kinds need the read right.
    const bool write = access == A::daWrite || access == A::daChange;
    const TCommandUser* user = command.User().get();
    if (!(write ? dimension->CheckWrite(command.Output(), user) : dimension->CheckRead(command.Output(), user)))
        return nullptr;
    // Tested after the right, so a user who may not read the dimension gets the permission error
    // and not this one.
    if (access == A::daConversion && !dimension->IsDateTimeMain())
        return Refuse(command.Output(), u"Invalid conversion.", *dimension);
    return dimension;
}

// Sets dimension in either case: nullptr goes with false and a written error, so a value the
// caller had there before does not survive.
bool TDimensionList::CheckDimension(THttpCommandStrings& output, TStringView name, TDimension*& dimension) const {
    dimension = FindName(name);
    if (dimension) return true;
    output.Error(u"Dimension not found.");
    output.Value(u"Dimension", name);
    return false;
}

// Stops at the first dimension the user may not write, so the output holds the error of that one
// alone. An empty array passes. The callers run this over the complete selection before they touch
// any dimension.
bool TDimensionList::CheckWrite(THttpCommandStrings& output, const TCommandUser* user,
                                const TDimensionArray& dimensions) const {
    for (TDimension* dimension : dimensions)
        if (!dimension->CheckWrite(output, user)) return false;
    return true;
}

// ---- Dimension commands --------------------------------------------------------------------

std::optional<int64_t> TDimensionList::CleanDimension(const TCleanDimensionOptions& options,
                                                      THttpCommandStrings& output, const TCommandUser* caller) {
    // The order matters: resolve the names with fixed dimensions refused, check the right on the
    // whole selection, then delete. If the third of three dimensions is not writable, the first
    // two keep their items.
    TIdentifierArray identifiers;
    if (!ParseIdentifiers(output, options.Dimensions, true, identifiers)) return std::nullopt;
    const TDimensionArray dimensions = Of(identifiers);
    if (!CheckWrite(output, caller, dimensions)) return std::nullopt;
    // Each Clean returns an int32_t, and adding them in 64 bits keeps several large dimensions
    // from overflowing the sum. A result of 0 is a success that found nothing to delete;
    // std::nullopt stands for a refusal.
    int64_t deleted = 0;
    for (TDimension* dimension : dimensions) deleted += dimension->Clean(options.Contains, options.Skip);
    return deleted;
}

std::optional<int64_t> TDimensionList::ClearDimension(const TDimensionsOptions& options, THttpCommandStrings& output,
                                                      const TCommandUser* caller) {
    // Names and rights are settled for the whole selection first, as in CleanDimension, since
    // clearing cannot be taken back here once it has begun.
    TIdentifierArray identifiers;
    if (!ParseIdentifiers(output, options.Dimensions, true, identifiers)) return std::nullopt;
    const TDimensionArray dimensions = Of(identifiers);
    if (!CheckWrite(output, caller, dimensions)) return std::nullopt;
    // Clear reports what a dimension held, so dimensions with 120 and 30 items add up to 150, and
    // clearing empty ones gives 0, not std::nullopt.
    int64_t cleared = 0;
    for (TDimension* dimension : dimensions) cleared += dimension->Clear();
    return cleared;
}

TDimension* TDimensionList::CreateDimension(TDataCommand& command) {
    // Carries the new dimension out of the guarded lambda, which returns nothing itself. It stays
    // nullptr when ParseCreate refuses the command.
    TDimension* created = nullptr;
    command.Guarded(u"C7D92DDD-0FE1-4A76-B52F-996AF8F69D37", [&] {
        TString name;
        TCaptionArray captions;
        TCaptionTextArray captionTexts;
        TAttributeArray attributes;
        TStringList standardAttributes;
        if (!ParseCreate(command, name, captions, captionTexts, attributes, standardAttributes)) return;
        // The dimension is filled in while the list does not hold it yet, so it enters the list
        // with its name, captions and attributes complete.
        std::unique_ptr<TDimension> dimension = NewUserDimension(Database());
        dimension->SetName(name);
        dimension->SetCaptions(captions);
        dimension->SetCaptionTexts(captionTexts);
        dimension->ReplaceAttributes(attributes);
        dimension->StandardAttributes = std::move(standardAttributes);
        // Ownership passes to the list here and the local pointer is empty afterwards. The answer
        // is therefore written through the reference that Insert returns.
        created = &Insert(std::move(dimension));
        created->ShowDimension(command);
    });
    return created;
}

// Each entry stands alone: what earlier entries created or edited stays when a later one fails.
bool TDimensionList::CreateDimensions(const TCreateDimensionsOptions& options, THttpCommandStrings& output,
                                      int32_t& created) {
    // Reset first and raised with each dimension added, so after a false return it still tells how
    // many were made before the entry that failed.
    created = 0;
    for (const TString& list : options.Dimensions) {
        TStringArrayArray entries;
        ParseSplitList(list, entries);
        for (TStringArray& parts : entries) {
            // The parts are the name and ten captions. Resizing fills what an entry left out with
            // empty texts and drops what goes beyond: a name with two captions leaves captions 2
            // to 9 empty.
            parts.resize(11);
            const TString& name = parts[0];
            if (CheckNameError(output, u"Dimension", name)) return false;
            TCaptionArray captions;
            for (size_t c = 0; c < captions.size(); ++c) {
                // Cleaning comes before the check, so control characters are dropped and do not
                // lead to a refusal.
                captions[c] = StrRemoveControl(parts[c + 1]);
                if (CheckNameErrorEx(output, u"Caption", captions[c], false, true)) return false;
            }
            // Looked up entry by entry and not once in advance, so a name given twice meets the
            // dimension its first entry made. With Edit the second entry then replaces the
            // captions; without it the command stops there.
            auto* dimension = FindName(name);
            if (dimension && !options.Edit) {
                output.Error(u"Dimension already exists.");
                output.Value(u"Dimension", TStringView(dimension->Name()));
                return false;
            }
            if (!dimension) {
                // A new dimension goes into the list with its name alone and joins the existing
                // ones below, where both take their captions in the same statement.
                std::unique_ptr<TDimension> added = NewUserDimension(Database());
                added->SetName(name);
                dimension = &Insert(std::move(added));
                ++created;
            }
            // All captions are set together, so an edit with a short entry empties the captions it
            // did not give.
            dimension->SetCaptions(captions);
        }
    }
    return true;
}

std::optional<int32_t> TDimensionList::DeleteDimension(const TDimensionsOptions& options, THttpCommandStrings& output) {
    TIdentifierArray identifiers;
    // The names are resolved, with fixed dimensions refused, before the first deletion. One
    // unknown name in the list therefore leaves every dimension in place.
    if (!ParseIdentifiers(output, options.Dimensions, true, identifiers)) return std::nullopt;
    // nullptr for a database without tables; then there is nothing to remove ahead of the
    // dimension.
    TDimensionUsers* users = Database()->DimensionUsers();
    for (TIdentifier* identifier : identifiers) {
        // The tables go first: their storage refers to the dimension's items.
        if (users) users->DeleteDimension(Of(*identifier));
        // The list owns the dimension, so the pointer in the array dangles after this call. What
        // follows may use the size of the array but not its earlier elements.
        DeleteIdentifier(identifier);
    }
    return static_cast<int32_t>(identifiers.size());
}

void TDimensionList::EditDimension(TDataCommand& command) {
    command.Guarded(u"71141846-683E-42B9-BB98-F48123062448", [&] {
        TString name;
        TCaptionArray captions;
        TCaptionTextArray captionTexts;
        TAttributeArray attributes;
        TStringList standardAttributes;
        TIdentifier* identifier;
        // A refusal leaves before the first setter runs, so an edit that does not parse changes
        // nothing.
        if (!ParseEdit(command, name, captions, captionTexts, attributes, standardAttributes, identifier)) return;
        TDimension& dimension = Of(*identifier);
        // The attributes have commands of their own; an edit leaves them as they are.
        dimension.SetName(name);
        dimension.SetCaptions(captions);
        dimension.SetCaptionTexts(captionTexts);
        dimension.StandardAttributes = std::move(standardAttributes);
        // Written after the setters, so the answer shows the dimension as edited.
        dimension.ShowDimension(command);
    });
}

void TDimensionList::ShowDimension(const TShowDimensionOptions& options, TCommandAnswer& answer) {
    answer.Guarded(u"27A7FF5D-3668-4136-87EB-1DDE91FB2EC9", [&] {
        TIdentifier* identifier;
        // The false lets fixed dimensions through: they can be shown although they cannot be
        // edited.
        if (!ParseIdentifier(answer.Output(), options.Dimension, false, identifier)) return;
        const TDimension& dimension = Of(*identifier);
        if (dimension.CheckRead(answer.Output(), answer.User().get())) dimension.ShowDimension(answer);
    });
}

void TDimensionList::ShowDimensions(const TShowDimensionsOptions& options, TDataCommand& command) {
    command.Guarded(u"D3F7C090-113F-49BF-9E2C-CFB6752F9F51", [&] {
        // The group is tested in Accept and not in the record writer, which therefore writes
        // whatever dimension it is given without a test of its own.
        TListingOptions listing;
        listing.Accept = [&](const TIdentifier& identifier) {
            return DimensionGroupAccepts(options.Group, Of(identifier).Group());
        };
        // Every dimension is listed whatever the user's right; the record's Permission tells it.
        ShowListing(
            command, [&](TIdentifier& dimension) { Of(dimension).WriteRecord(command); }, listing);
    });
}

void TDimensionList::ExportDimension(const TDimensionExportOptions& options, TDataCommand& command) {
    command.Guarded(u"326C2223-7406-4C38-8183-A0F77D30CEA5", [&] {
        // A nullptr means CommandDimension has already written the error, so nothing is added
        // here. The exporter keeps references to the dimension and the options and lives no longer
        // than this statement.
        if (const TDimension* dimension = CommandDimension(command, TDimensionAccess::daRead))
            TDimensionExport(*dimension, options).Export(command);
    });
}

void TDimensionList::ImportDimension(const TDimensionImportOptions& options, TDataCommand& command) {
    command.Guarded(u"06338A28-F0A6-4155-ABA5-2982D3CEF630", [&] {
        // daWrite, unlike daChange, admits a calendar dimension, because an import may give its
        // existing items captions and attributes. The import itself refuses to clear such a
        // dimension or to add items to it.
        if (TDimension* dimension = CommandDimension(command, TDimensionAccess::daWrite))
            TDimensionImport(*dimension, options).Import(command);
    });
}

bool TDimensionList::ParseTables(const TStringList& names, THttpCommandStrings& output,
                                 std::vector<TDimensionTable*>& tables) const {
    // The result starts empty, in contrast to the item and tree parsers below, which append to
    // what the caller passes.
    tables.clear();
    if (TDimensionUsers* users = Database()->DimensionUsers()) {
        if (!users->ParseTables(names, output, tables)) return false;
    } else {
        // A database without tables: any table named is one that does not exist.
        for (const TString& list : names) {
            // A text that does not split or holds no name is passed over. The first table named
            // anywhere ends the loop, as one unknown table is enough to refuse the command.
            TStringArray parts;
            if (!ParseSplitComma(list, parts) || parts.empty()) continue;
            output.Error(u"Not found.");
            output.Value(u"Table", TStringView(parts.front()));
            return false;
        }
    }
    // Sorted by name key, so the table lists in the answer come out in the same order however the
    // command or the database arranged the tables.
    std::sort(tables.begin(), tables.end(), [](const TDimensionTable* a, const TDimensionTable* b) {
        return StrCompareKey(a->TableName(), b->TableName()) < 0;
    });
    return true;
}

// Without a Dimension parameter every dimension is listed; with only blank ones, none.
void TDimensionList::ShowDimensionTables(const TDimensionTablesOptions& options, TCommandAnswer& answer) {
    answer.Guarded(u"7D15666F-50A9-4ADB-991A-D3FC5CBFC57E", [&] {
        TIdentifierArray dimensions;
        if (options.Dimensions) {
            // Fixed dimensions may be named here too, matching the branch without a parameter,
            // which takes the list as it is.
            if (!ParseIdentifiers(answer.Output(), *options.Dimensions, false, dimensions)) return;
        } else {
            for (const auto& dimension : List()) dimensions.push_back(dimension.get());
        }
        if (dimensions.empty()) {
            answer.Output().Error(u"No dimensions.");
            return;
        }
        std::vector<TDimensionTable*> tables;
        if (!ParseTables(options.Tables.Tables, answer.Output(), tables)) return;
        // The record part of the answer starts here, so every refusal has to come before this
        // line.
        answer.WriteFieldsPart();
        answer.InitRecords();
        int32_t records = 0;
        for (TIdentifier* identifier : dimensions) {
            const TDimension& dimension = Of(*identifier);
            // The tables that hold this dimension, joined by commas in sorted order: Sales and
            // Cost give Cost,Sales, and with Brackets each name is passed through StrBracket
            // first.
            TString names;
            for (const TDimensionTable* table : tables) {
                if (!table->HoldsDimension(dimension)) continue;
                if (!names.empty()) names += u',';
                names += options.Tables.Brackets ? StrBracket(table->TableName()) : table->TableName();
            }
            // Without Nulls a dimension that none of the tables holds gives no row. That is why
            // the rows are counted one by one and not taken from the number of dimensions.
            if (!options.Tables.Nulls && names.empty()) continue;
            answer.WriteString(dimension.Name());
            // Empty captions are written as well, so that each row has the same twelve values: the
            // name, ten captions and the table list.
            for (size_t c = 0; c < 10; ++c) answer.WriteString(dimension.Caption(c));
            answer.WriteString(names);
            ++records;
        }
        answer.EndRecords(records);
    });
}

// ---- References ----------------------------------------------------------------------------

namespace {

// For references of the wrong shape, where there is no name to report yet. Its constant false lets
// a parser refuse in its return statement.
bool RefuseReference(THttpCommandStrings& output, TStringView error) {
    output.Error(error);
    return false;
}

// Appends an item the array does not hold. An item numbered above every item in it (the usual
// case of a list in number order) needs no search.
class TItemAppender {
public:
    // The highest number already in the array is found once, so items the caller collected earlier
    // count as well. For an empty array FMax stays at INT32_MIN and the first real number needs no
    // search.
    explicit TItemAppender(TItemArray& items) : FItems(items) {
        for (const TItem* item : items) FMax = std::max(FMax, item->Number());
    }
    void Append(TItem* item) {
        // With items 3, 5 and 9 in the array, 12 is appended at once, 7 is searched for and then
        // appended, and 5 is found and dropped. The short cut holds because a number above FMax
        // cannot belong to an item already there.
        if (item->Number() <= FMax && std::find(FItems.begin(), FItems.end(), item) != FItems.end()) return;
        FItems.push_back(item);
        FMax = std::max(FMax, item->Number());
    }

private:
    // The caller's own array, not a copy. Nothing else may append to it while the appender lives,
    // or FMax falls behind and a repeated item could slip in.
    TItemArray& FItems;
    int32_t FMax = INT32_MIN;
};

// Keeps the place of the first mention and drops later ones. Each call searches from the start, so
// the cost grows with the square of the number of objects.
template <typename T>
void AppendNew(std::vector<T>& array, const T& object) {
    if (std::find(array.begin(), array.end(), object) == array.end()) array.push_back(object);
}

// One entry of a text that is not split into a list.
TStringArray EntryParts(TStringView text) {
    // The callers judge the entry by its number of parts: an item or a formula needs two, a tree
    // sum two or three.
    TStringArray parts;
    ParseSplitPoint(text, parts);
    return parts;
}

// The label names the last line after what was looked for: Sum when only a sum would do, Name when
// an item was acceptable too.
void TreeNotFound(THttpCommandStrings& output, TStringView error, const TDimension& dimension, const TTree& tree,
                  TStringView label, TStringView name) {
    output.Error(error);
    output.Value(u"Dimension", TStringView(dimension.Name()));
    output.Value(u"Tree", TStringView(tree.Name()));
    output.Value(label, name);
}

}  // namespace

TDimension* TDimensionList::ReferenceDimension(THttpCommandStrings& output, const TString& name) const {
    auto* dimension = FindName(name);
    // The error is written here, so a caller that gets nullptr just returns false.
    if (!dimension) NotFound(output, name);
    return dimension;
}

bool TDimensionList::ReferenceTree(THttpCommandStrings& output, const TStringArray& parts, TDimension*& dimension,
                                   TTree*& tree) const {
    // The first two parts are the dimension and the tree. A third names something inside the tree;
    // it is allowed here but left for the caller to resolve.
    if (parts.size() < 2 || parts.size() > 3) return RefuseReference(output, u"Invalid tree.");
    // On a false return the outputs can be half set, with a dimension but no tree when the tree is
    // unknown. Callers use them only after true.
    dimension = ReferenceDimension(output, parts[0]);
    if (!dimension) return false;
    TIdentifier* identifier;
    if (!dimension->Trees().ParseIdentifier(output, TStringView(parts[1]), identifier)) return false;
    tree = &TTreeList::Of(*identifier);
    return true;
}

bool TDimensionList::ParseItem(THttpCommandStrings& output, const TCommandUser* user, TStringView text, bool adjust,
                               bool create, TItem*& item) {
    return ParseItem(output, user, EntryParts(text), adjust, create, item);
}

bool TDimensionList::ParseItem(THttpCommandStrings& output, const TCommandUser* user, const TStringArray& parts,
                               bool adjust, bool create, TItem*& item) {
    // Cleared before the first check, so a refused reference cannot leave an item from an earlier
    // call behind.
    item = nullptr;
    if (parts.size() != 2) return RefuseReference(output, u"Invalid item.");
    TDimension* dimension = ReferenceDimension(output, parts[0]);
    if (!dimension) return false;
    // This one form of the name serves the lookup, the creation and the error lines, so an
    // adjusted text is found again under the name it was created with.
    const TString name = adjust ? CheckCleanName(parts[1]) : parts[1];
    item = dimension->Items().FindItem(name);
    // An item that exists needs no write right and may belong to a fixed dimension; the checks
    // below concern creation alone.
    if (item) return true;
    const auto refuse = [&](TStringView error) {
        output.Error(error);
        output.Value(u"Dimension", TStringView(dimension->Name()));
        output.Value(u"Item", TStringView(name));
        return false;
    };
    // Creation needs the caller's consent, a dimension that is not fixed, the write right, a valid
    // name and room for one more item. They are tested in this order, and the first that fails
    // ends the call.
    if (!create) return refuse(u"Item not found.");
    if (dimension->IsFixed()) return refuse(u"Dimension is fixed. Can not create item.");
    if (!dimension->CheckWrite(output, user)) return refuse(u"No write permission to create item.");
    if (CheckNameError(output, u"Item", name) || !CheckMaxItems(output, *dimension)) return false;
    item = &dimension->Items().NewItem(name);
    return true;
}

bool TDimensionList::ParseItems(THttpCommandStrings& output, const TCommandUser* user, TStringView text, bool adjust,
                                bool create, TItemArray& items) {
    // An empty text is an empty selection: it succeeds and leaves items as they were.
    if (text.empty()) return true;
    TStringArrayArray entries;
    ParseSplitList(text, entries);
    return ParseItems(output, user, entries, adjust, create, items);
}

bool TDimensionList::ParseItems(THttpCommandStrings& output, const TCommandUser* user, const TStringArrayArray& entries,
                                bool adjust, bool create, TItemArray& items) {
    // One appender serves all the entries: building it takes a pass over items, and its highest
    // number then carries over from entry to entry.
    TItemAppender appender(items);
    for (const TStringArray& parts : entries) {
        // An empty entry is skipped before ParseItem sees it, which would refuse it for its number
        // of parts.
        if (parts.empty()) continue;
        TItem* item;
        // A refusal ends the loop at once. Items found or created for earlier entries stay in the
        // array, and the new ones stay in their dimension.
        if (!ParseItem(output, user, parts, adjust, create, item)) return false;
        appender.Append(item);
    }
    return true;
}

bool TDimensionList::ParseItems(THttpCommandStrings& output, const TCommandUser* user, const TStringArray& parts,
                                bool adjust, bool create, TItemArray& items) {
    // Wrapped as a list of one, so a single entry follows the same rules: empty parts are accepted
    // and an item already held is not added again.
    return ParseItems(output, user, TStringArrayArray{parts}, adjust, create, items);
}

bool TDimensionList::ParseItemRange(THttpCommandStrings& output, const TStringArray& parts, TItemArray& items) const {
    // The parts are the dimension, the first item and the last item, all required.
    if (parts.size() != 3) return RefuseReference(output, u"Invalid range.");
    TDimension* dimension = ReferenceDimension(output, parts[0]);
    if (!dimension) return false;
    TIdentifier* first;
    TIdentifier* last;
    const TItemList& list = dimension->Items();
    // Both ends have to be items of the dimension; a range cannot start or stop at a name that
    // lies between two items.
    if (!list.ParseIdentifier(output, TStringView(parts[1]), first) ||
        !list.ParseIdentifier(output, TStringView(parts[2]), last))
        return false;
    TItemArray range;
    // The range is asked for by the names the two items carry, not by the texts of the command,
    // which need not be spelled the same way.
    list.NameRangeItems(first->Name(), last->Name(), range);
    TItemAppender appender(items);
    // The range goes through the appender and not straight into items, so overlapping ranges give
    // an item once.
    for (TItem* item : range) appender.Append(item);
    return true;
}

bool TDimensionList::ParseFormula(THttpCommandStrings& output, TStringView text, TIdentifier*& formula) const {
    return ParseFormula(output, EntryParts(text), formula);
}

bool TDimensionList::ParseFormula(THttpCommandStrings& output, const TStringArray& parts, TIdentifier*& formula) const {
    formula = nullptr;
    if (parts.size() != 2) return RefuseReference(output, u"Invalid formula.");
    TDimension* dimension = ReferenceDimension(output, parts[0]);
    // Neither failure needs an error written here: ReferenceDimension reports an unknown dimension
    // and ParseIdentifier an unknown formula.
    return dimension && dimension->Formulas().ParseIdentifier(output, TStringView(parts[1]), formula);
}

bool TDimensionList::ParseTreeSum(THttpCommandStrings& output, TStringView text, TTreeSum*& sum) const {
    return ParseTreeSum(output, EntryParts(text), sum);
}

bool TDimensionList::ParseTreeSum(THttpCommandStrings& output, const TStringArray& parts, TTreeSum*& sum) const {
    // Cleared first, so sum is nullptr after any refusal, be it the number of parts, the
    // dimension, the tree or the sum.
    sum = nullptr;
    TDimension* dimension;
    TTree* tree;
    if (!ReferenceTree(output, parts, dimension, tree)) return false;
    // With dimension and tree alone the name falls back to <Top>, and the same text appears in the
    // error if that sum is not found.
    const TString name = parts.size() == 3 ? parts[2] : TString(u"<Top>");
    sum = tree->FindSum(name, true);
    if (sum) return true;
    TreeNotFound(output, u"Sum not found.", *dimension, *tree, u"Sum", name);
    return false;
}

bool TDimensionList::ParseTreeSums(THttpCommandStrings& output, TStringView text, TTreeSumArray& sums) const {
    // A text of blanks alone counts as no sums and succeeds. ParseItems, by contrast, returns
    // early only for a text that is truly empty.
    if (StrTrimView(text).empty()) return true;
    TStringArrayArray entries;
    ParseSplitList(text, entries);
    return ParseTreeSums(output, entries, sums);
}

bool TDimensionList::ParseTreeSums(THttpCommandStrings& output, const TStringArrayArray& entries,
                                   TTreeSumArray& sums) const {
    // Stops at the first entry that fails; the sums of the entries before it have been appended by
    // then and stay in sums.
    for (const TStringArray& parts : entries)
        if (!ParseTreeSums(output, parts, sums)) return false;
    return true;
}

bool TDimensionList::ParseTreeSums(THttpCommandStrings& output, const TStringArray& parts, TTreeSumArray& sums) const {
    if (parts.empty()) return true;
    TTreeSum* sum;
    if (!ParseTreeSum(output, parts, sum)) return false;
    // A sum named by several entries, or already in the caller's array, is held once at its first
    // place.
    AppendNew(sums, sum);
    return true;
}

bool TDimensionList::ParseTreeObjects(THttpCommandStrings& output, TStringView text, bool factors,
                                      TTreeObjectArray& objects) const {
    // Blank text asks for nothing and succeeds, leaving objects unchanged.
    if (StrTrimView(text).empty()) return true;
    TStringArrayArray entries;
    ParseSplitList(text, entries);
    return ParseTreeObjects(output, entries, factors, objects);
}

bool TDimensionList::ParseTreeObjects(THttpCommandStrings& output, const TStringArrayArray& entries, bool factors,
                                      TTreeObjectArray& objects) const {
    // All entries share the same objects array, so repeats are dropped across the whole list and
    // not just within one entry.
    for (const TStringArray& parts : entries)
        if (!ParseTreeObjects(output, parts, factors, objects)) return false;
    return true;
}

bool TDimensionList::ParseTreeObjects(THttpCommandStrings& output, const TStringArray& parts, bool factors,
                                      TTreeObjectArray& objects) const {
    if (parts.empty()) return true;
    TDimension* dimension;
    TTree* tree;
    if (!ReferenceTree(output, parts, dimension, tree)) return false;
    const TString name = parts.size() == 3 ? parts[2] : TString(u"<Top>");
    TTreeObjectArray found;
    // With factors the tree may supply several objects for one name. Without them a single object
    // is taken, and a sum comes before an item of the same name.
    if (factors) {
        tree->FindName(name, true, found);
    } else if (TTreeSum* sum = tree->FindSum(name, true)) {
        // An object carries either a sum or a tree item, with the other pointer nullptr.
        // ParseTreeItems tells the two apart by testing Sum.
        found.push_back(TTreeObject{sum, nullptr});
    } else if (TTreeItem* treeItem = tree->FindItem(name)) {
        found.push_back(TTreeObject{nullptr, treeItem});
    }
    // One test covers both branches, since each leaves found empty when the tree does not know the
    // name.
    if (found.empty()) {
        TreeNotFound(output, u"Sum or item not found.", *dimension, *tree, u"Name", name);
        return false;
    }
    for (const TTreeObject& object : found) AppendNew(objects, object);
    return true;
}

bool TDimensionList::ParseTreeItems(THttpCommandStrings& output, const TStringArray& parts, bool nullFactor,
                                    TItemArray& items) const {
    TTreeObjectArray objects;
    // Asked for without factors, so the name yields one object, a sum or a tree item. Empty parts
    // yield none, and the call then succeeds without adding items.
    if (!ParseTreeObjects(output, parts, false, objects)) return false;
    for (const TTreeObject& object : objects) {
        // nullFactor decides whether tree items with factor 0 count. For a sum the choice is
        // handed on to GetItems; a single item is tested here, and if it is left out the call
        // still returns true.
        if (object.Sum)
            object.Sum->GetItems(false, nullFactor, items);
        else if (nullFactor || object.TreeItem->Factor() != 0)
            items.push_back(object.TreeItem->Item());
    }
    return true;
}

bool TDimensionList::ParseChanges(THttpCommandStrings& output, TStringView text, TChangeArray& changes) const {
    // An empty text means no changes and succeeds.
    if (text.empty()) return true;
    TStringArrayArray entries;
    ParseSplitList(text, entries);
    return ParseChanges(output, entries, changes);
}

bool TDimensionList::ParseChanges(THttpCommandStrings& output, const TStringArrayArray& entries,
                                  TChangeArray& changes) const {
    // The entries are checked one after another against the same array, so a conflict shows up at
    // the later of the two and the earlier one stays in changes.
    for (const TStringArray& parts : entries)
        if (!ParseChanges(output, parts, changes)) return false;
    return true;
}

// A change of the whole dimension stands alone among the changes of its dimension, and no item is
// changed from or to twice.
bool TDimensionList::ParseChanges(THttpCommandStrings& output, const TStringArray& parts, TChangeArray& changes) const {
    if (parts.empty()) return true;
    // Two parts are the dimension and the new item; with three, the old item stands between them.
    // Two parts, or three with an empty middle, change the whole dimension and leave the old item
    // nullptr.
    if (parts.size() < 2 || parts.size() > 3) return RefuseReference(output, u"Invalid change.");
    TDimension* dimension = ReferenceDimension(output, parts[0]);
    if (!dimension) return false;
    const TItemList& list = dimension->Items();
    TIdentifier* old = nullptr;
    TIdentifier* changed;
    if (parts.size() == 3 && !parts[1].empty() && !list.ParseIdentifier(output, TStringView(parts[1]), old))
        return false;
    // The new item is the last part in both forms, so back() finds it without asking how many
    // there are.
    if (!list.ParseIdentifier(output, TStringView(parts.back()), changed)) return false;
    const TChange change{dimension, old ? &TItemList::Of(*old) : nullptr, &TItemList::Of(*changed), 0};
    // Suppose the array holds a change of a whole dimension to North. A later change from South to
    // East in that dimension is refused because the earlier one has no old item, and the reverse
    // order is refused just the same.
    for (const TChange& earlier : changes) {
        if (earlier.Dimension != dimension) continue;
        if (!earlier.Old || !change.Old) return RefuseReference(output, u"Item already exists.");
        if (earlier.Old == change.Old) {
            output.Error(u"Item already exists.");
            output.Value(u"Old Item", TStringView(change.Old->Name()));
            return false;
        }
        // After a change from A to B, one from A to C fails on the old item and one from C to B
        // fails here on the new one. One from B to C passes, because an item may be old in one
        // change and new in another.
        if (earlier.New == change.New) {
            output.Error(u"Item already exists.");
            output.Value(u"New Item", TStringView(change.New->Name()));
            return false;
        }
    }
    // A change of an item to itself is accepted but not stored. As this test comes after the
    // conflicts, A to A is still refused when A to B is already there.
    if (change.Old == change.New) return true;
    changes.push_back(change);
    return true;
}

// ---- Files ---------------------------------------------------------------------------------

bool TDimensionList::LoadFile(THttpCommand& command) {
    const TString directory = Database()->DatabaseDirectory();
    const TString path = ListFileName(directory + u"/Dimensions", u"tdat");
    if (!FileSystem().FileExists(path)) {
        // A database that was never saved has no list yet; one that was has lost it.
        if (FileSystem().FileExists(directory + u"/" + TModelDatabase::kControlFile))
            WarnMissingFile(*Database(), path, nullptr);
        return true;
    }
    std::vector<TListEntry> entries;
    const bool read =
        LoadObjectFile(command.Output(), path, nullptr, [&](TFileReader& reader, int32_t, const TString& section) {
            // Sections with other names are passed over, and reading goes on unless the reader has
            // failed.
            if (section != u"Dimensions") return !reader.Failed();
            int32_t count = 0;
            if (!reader.ReadInteger(count) || count < 0) return false;
            // A further section of this name would replace the entries of the earlier one and not
            // add to them.
            entries.clear();
            // The loop watches the reader as well as the count, so a count larger than the content
            // of the file ends at the first failed read. No room is reserved from the count
            // beforehand.
            for (int32_t i = 0; i < count && !reader.Failed(); ++i) {
                TListEntry entry{0, TString()};
                if (reader.ReadInteger(entry.Number) && reader.ReadString(entry.Name))
                    entries.push_back(std::move(entry));
            }
            // Looked at only if reading succeeded, so an error of the reader is not covered up.
            // Fail then turns unacceptable entries into an ordinary read failure, and the list has
            // not been touched yet.
            if (!reader.Failed() && !CheckListEntries(*this, entries)) reader.Fail(u"Invalid property value");
            return !reader.Failed();
        });
    if (!read) return false;
    // Has to be finished before the loop below: a dimension finds its files by its number, and the
    // list must not grow or change order while the loop works by index.
    const std::vector<bool> named = ApplyListEntries(*this, entries);
    // Calls may run side by side, so each one changes its own dimension and writes to its own
    // report. They share named for reading alone; writing to it would be a race, because
    // std::vector<bool> packs neighbouring marks into the same memory.
    return ForEachIndex(command, Count(), CommandHost().Parallel(), [&](size_t index, THttpCommand& report) {
        TDimension& dimension = Dimension(index);
        if (named[index]) {
            const TString file = dimension.FilePath(u"tdat");
            // A missing file gives a warning and does not stop the load; the dimension's LoadFile
            // is called all the same.
            if (!FileSystem().FileExists(file)) WarnMissingFile(*Database(), file, &dimension);
        }
        return dimension.LoadFile(report.Output());
    });
}

bool TDimensionList::SaveFile(THttpCommand& command) {
    const TString folder = Database()->DatabaseDirectory() + u"/Dimensions";
    // The list holds the numbers and names by which a load finds the dimension files, so the save
    // ends here if it cannot be written.
    if (!SaveListFile(command.Output(), ListFileName(folder, u"temp"), u"Dimensions")) return false;
    return ForEachIndex(command, Count(), CommandHost().Parallel(),
                        [&](size_t index, THttpCommand& report) { return Dimension(index).SaveFile(report.Output()); });
}

// Every writer of every dimension runs, whatever failed before it, so one bad file does not
// keep the rest of the export from being written.
bool TDimensionList::SaveText(TTextExport& files, bool brackets, TTextEncoding coding) {
    bool saved = true;
    for (size_t i = 0; i < Count(); ++i) {
        TDimension& dimension = Dimension(i);
        const int32_t number = dimension.Number();
        const TString& name = dimension.Name();
        // The call stands to the left of &&, so it runs even when saved is already false. With the
        // operands turned round, one failure would skip all the writers after it.
        saved = dimension.Items().SaveText(files, number, name, brackets, coding) && saved;
        saved = dimension.Trees().SaveText(files, number, name, brackets, coding) && saved;
        saved = dimension.Formulas().SaveText(files, number, name, brackets, coding) && saved;
        saved = dimension.Distributions().SaveText(files, number, name, brackets, coding) && saved;
    }
    return saved;
}

// ---- Permissions ---------------------------------------------------------------------------

namespace {

// One record of "Show Dimension Role Permissions" or its user form.
void WriteDimensionPermission(TCommandAnswer& answer, const TString& holder, const TDimension& dimension,
                              const TItemPermission* items, const TString& permission) {
    answer.WriteString(holder);
    answer.WriteString(dimension.Name());
    for (size_t c = 0; c < 10; ++c) answer.WriteString(dimension.Caption(c));
    answer.WriteBoolean(dimension.IsFixed());
    // A holder without an entry comes as nullptr and is shown with 0. Otherwise the sums and items
    // of the entry are added: 2 sums and 5 items give 7.
    answer.WriteInteger(items ? static_cast<int32_t>(items->SourceSumsCount() + items->SourceItemsCount()) : 0);
    answer.WriteString(permission);
}

// The cast is not checked at run time, so T has to match the list the identifiers were parsed
// from: TRole for the role list, TUser for the user list.
template <typename TObject>
std::vector<TObject*> AsAccounts(const TIdentifierArray& identifiers) {
    std::vector<TObject*> accounts;
    accounts.reserve(identifiers.size());
    for (TIdentifier* identifier : identifiers) accounts.push_back(static_cast<TObject*>(identifier));
    return accounts;
}

}  // namespace

bool TDimensionList::ParseRoles(THttpCommandStrings& output, const TStringList& values, bool fixed,
                                TRoleArray& roles) const {
    TIdentifierArray identifiers;
    // The fixed flag is handed on: the commands that set a right on a dimension pass true, while
    // showing rights and setting item rights pass false.
    if (!FDatabase.Roles().ParseIdentifiers(output, values, fixed, identifiers)) return false;
    // Replaces whatever roles held, and only after success; a refused list leaves the caller's
    // array alone.
    roles = AsAccounts<TRole>(identifiers);
    return true;
}

bool TDimensionList::ParseUsers(THttpCommandStrings& output, const TStringList& values, bool fixed,
                                TUserArray& users) const {
    TIdentifierArray identifiers;
    if (!FDatabase.Users().ParseIdentifiers(output, values, fixed, identifiers)) return false;
    // As with the roles, the array is replaced on success and left alone when a name is refused.
    users = AsAccounts<TUser>(identifiers);
    return true;
}

// The permission, the dimensions, then the roles are checked before anything is set.
std::optional<int32_t> TDimensionList::SetDimensionRolePermission(const TDimensionPermissionOptions& options,
                                                                  THttpCommandStrings& output) {
    TPermission permission;
    TIdentifierArray dimensions;
    TRoleArray roles;
    if (!ParsePermissionParameter(output, options.Permission, permission) ||
        !ParseIdentifiers(output, options.Dimensions, false, dimensions) ||
        !ParseRoles(output, options.Accounts, true, roles))
        return std::nullopt;
    // Fixed dimensions were let through by the false above, so the rights on a calendar dimension
    // can be set as well.
    for (TIdentifier* dimension : dimensions) Of(*dimension).RolePermissions()->SetPermission(roles, permission);
    // Counts the dimensions and not the single settings: 2 dimensions and 3 roles give 2.
    return static_cast<int32_t>(dimensions.size());
}

std::optional<int32_t> TDimensionList::SetDimensionUserPermission(const TDimensionPermissionOptions& options,
                                                                  THttpCommandStrings& output) {
    TPermission permission;
    TIdentifierArray dimensions;
    TUserArray users;
    if (!ParsePermissionParameter(output, options.Permission, permission) ||
        !ParseIdentifiers(output, options.Dimensions, false, dimensions) ||
        !ParseUsers(output, options.Accounts, true, users))
        return std::nullopt;
    // Sets the entries of the users alone; what the dimension grants to roles stays as it is.
    for (TIdentifier* dimension : dimensions) Of(*dimension).UserPermissions()->SetPermission(users, permission);
    return static_cast<int32_t>(dimensions.size());
}

// No right on the dimensions is looked at: the command is for administrators, and every dimension,
// the fixed ones too, gives a record.
void TDimensionList::ShowDimensionRolePermissions(const TShowPermissionsOptions& options, TCommandAnswer& answer) {
    answer.Guarded(u"D6A9F2C4-71B8-4E05-8C3D-2B7E5F9A1D64", [&] {
        TRoleArray roles;
        if (!ParseRoles(answer.Output(), options.Accounts, false, roles)) return;
        answer.WriteFieldsPart();
        answer.InitRecords();
        for (const TRole* role : roles) {
            for (size_t i = 0; i < Count(); ++i) {
                const TDimension& dimension = Dimension(i);
                // The record draws on two places: the item list supplies the entry that is
                // counted, the dimension's own permission list the name of the right.
                WriteDimensionPermission(answer, role->Name(), dimension,
                                         dimension.Items().RolePermissions().FindEntry(role),
                                         dimension.RolePermissions()->PermissionReadWriteName(role));
            }
        }
        // No pair of role and dimension is left out, so the count is simply the product: 3 roles
        // and 20 dimensions make 60 records.
        answer.EndRecords(static_cast<int32_t>(roles.size() * Count()));
    });
}

// A user's own entries, not merged with the role's.
void TDimensionList::ShowDimensionUserPermissions(const TShowPermissionsOptions& options, TCommandAnswer& answer) {
    answer.Guarded(u"3C8E5A17-B942-4D6F-A0C5-7E1B4D8F2A93", [&] {
        TUserArray users;
        if (!ParseUsers(answer.Output(), options.Accounts, false, users)) return;
        answer.WriteFieldsPart();
        answer.InitRecords();
        for (const TUser* user : users) {
            for (size_t i = 0; i < Count(); ++i) {
                const TDimension& dimension = Dimension(i);
                WriteDimensionPermission(answer, user->Name(), dimension,
                                         dimension.Items().UserPermissions().FindEntry(user),
                                         dimension.UserPermissions()->PermissionReadWriteName(*user));
            }
        }
        // Again one record per pair, so a user without any entry still contributes a record for
        // each dimension.
        answer.EndRecords(static_cast<int32_t>(users.size() * Count()));
    });
}

// The calendar dimensions hold every date and time; they take no restriction to some of them.
TItemList* TDimensionList::ItemPermissionDimension(THttpCommandStrings& output, TStringView name, bool fixed) const {
    TIdentifier* identifier;
    // The commands that set item rights pass true for fixed and so refuse a calendar dimension;
    // the commands that show them pass false and accept it.
    if (!ParseIdentifier(output, name, fixed, identifier)) return nullptr;
    // Points into the dimension, which owns the item list, so it must not be kept beyond the life
    // of the dimension. nullptr means the error has been written.
    return &Of(*identifier).Items();
}

bool TDimensionList::SetItemRolePermission(const TItemPermissionOptions& options, THttpCommandStrings& output) {
    TRoleArray roles;
    TItemList* items = ItemPermissionDimension(output, options.Dimension, true);
    // Evaluated from left to right and stopped at the first failure, so one error is written at
    // most by these steps and the item list never receives roles that did not parse.
    return items && ParseRoles(output, options.Accounts, false, roles) &&
           items->SetItemRolePermission(options, output, roles);
}

// A system administrator named here gets through, and the item list gives it no entry.
bool TDimensionList::SetItemUserPermission(const TItemPermissionOptions& options, THttpCommandStrings& output) {
    TUserArray users;
    TItemList* items = ItemPermissionDimension(output, options.Dimension, true);
    // The item list is asked last, once both the dimension and the users are known, and it judges
    // the remaining options itself.
    return items && ParseUsers(output, options.Accounts, false, users) &&
           items->SetItemUserPermission(options, output, users);
}

void TDimensionList::ShowItemRolePermissions(const TShowPermissionsOptions& options, TCommandAnswer& answer) {
    answer.Guarded(u"E9B3C6A1-4F7D-48E2-9A5C-D82F1B6E3C07", [&] {
        TRoleArray roles;
        // If the dimension or a role is refused, the error is already in the output and the lambda
        // ends without starting any records.
        if (TItemList* items = ItemPermissionDimension(answer.Output(), options.Dimension, false);
            items && ParseRoles(answer.Output(), options.Accounts, false, roles))
            items->ShowItemRolePermissions(answer, roles);
    });
}

void TDimensionList::ShowItemUserPermissions(const TShowPermissionsOptions& options, TCommandAnswer& answer) {
    answer.Guarded(u"71C5E8D3-A6B2-4F90-8E17-3B9D4C2A6F58", [&] {
        TUserArray users;
        if (TItemList* items = ItemPermissionDimension(answer.Output(), options.Dimension, false);
            items && ParseUsers(answer.Output(), options.Accounts, false, users))
            items->ShowItemUserPermissions(answer, users);
    });
}

// ---- Users and roles -----------------------------------------------------------------------

void TDimensionList::CopyUser(TUser& user, TUser& copy) {
    // Rights are kept in two places, on the dimension and on its items, and both are copied. With
    // the first alone the copy would get the user's right to the dimension without the
    // restrictions on its items.
    for (size_t i = 0; i < Count(); ++i) {
        Dimension(i).UserPermissions()->CopyUser(user, copy);
        Dimension(i).Items().UserPermissions().Copy(user, copy);
    }
}

void TDimensionList::DeleteUser(const TUserArray& users) {
    // Both places are cleared, as both hold entries by user. It has to run while the user objects
    // still exist, since the entries are looked up through them.
    for (size_t i = 0; i < Count(); ++i) {
        Dimension(i).UserPermissions()->DeleteUser(users);
        Dimension(i).DeleteItemUserPermissions(users);
    }
}

void TDimensionList::CopyRole(TRole& role, TRole& copy) {
    // Covers the same two places as CopyUser, so the copied role has the same reach in each
    // dimension as the original.
    for (size_t i = 0; i < Count(); ++i) {
        Dimension(i).RolePermissions()->CopyRole(role, copy);
        Dimension(i).Items().RolePermissions().Copy(role, copy);
    }
}

void TDimensionList::DeleteRole(const TRoleArray& roles) {
    // The entries are found through the role objects, so they are removed here before the roles
    // themselves go.
    for (size_t i = 0; i < Count(); ++i) {
        Dimension(i).RolePermissions()->DeleteRole(roles);
        Dimension(i).DeleteItemRolePermissions(roles);
    }
}

// Removes the user's own entries on dimensions and items by way of DeleteUser with an array of
// one; the account itself is not touched here.
void TDimensionList::DeleteAdminUser(TUser& user) { DeleteUser(TUserArray{&user}); }

// The same for a single role: its entries go, the role object stays.
void TDimensionList::DeleteAdminRole(TRole& role) { DeleteRole(TRoleArray{&role}); }

// ---- Fixed dimensions ----------------------------------------------------------------------

void TDimensionList::CreateFixed() {
    FCalendar = TFixedCalendar::Current();
    // The loop variable is a non-const reference because each dimension is moved out of the
    // returned container, which lives until the loop ends.
    for (std::unique_ptr<TDimension>& dimension : FCalendar->CreateDimensions(Database())) {
        // Stored before the move below, which leaves the local pointer empty. FFixed only points;
        // the list is the owner. Its slots go by kind, so two dimensions of one kind would
        // overwrite each other's slot.
        FFixed[static_cast<size_t>(dimension->Kind())] = dimension.get();
        AddIdentifier(std::move(dimension));
    }
    // Sorted once after the last addition, so the names can be looked up before the links are
    // prepared.
    SortNames();
    CreateFixedLinks();
}

// The links themselves are shared by every database and follow its offset month as it stands;
// the OffsetYear links of a month are built once, here rather than at the first conversion.
void TDimensionList::CreateFixedLinks() {
    // Does nothing until CreateFixed has set the calendar. A list without a database uses offset
    // month 1.
    if (FCalendar) FCalendar->PrepareOffsetMonth(Database() ? Database()->OffsetMonth() : 1);
}

}  // namespace molvex
