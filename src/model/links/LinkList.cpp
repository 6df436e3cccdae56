/*
 * Creates, edits, shows, deletes, loads and saves links, each of which feeds Doubles of a
 * destination table from a source table. A link is owned by the list but also registered with its
 * two storages, so the shown deletions of a registered link detach it first. Creation collects and
 * checks everything on a link outside the list, then registers, fills and inserts it. Loading
 * reads the list file, then the links' own files, and attaches the links once every read has
 * succeeded. The cascades walk the whole list and drop or renumber links when Doubles, tables or
 * items change.
 */
#include "model/links/LinkList.h"

#include <algorithm>

#include "command/CommandHost.h"
#include "command/DataCommand.h"
#include "command/UtilObjectFile.h"
#include "foundation/FileSystem.h"
#include "foundation/Log.h"
#include "foundation/UtilParallel.h"
#include "foundation/UtilParse.h"
#include "foundation/UtilString.h"
#include "model/dimensions/Dimension.h"
#include "model/dimensions/DimensionList.h"
#include "model/dimensions/ModelDatabase.h"
#include "model/tables/Table.h"
#include "model/tables/TableList.h"

namespace molvex {

TLinkList::TLinkList(TIdentifier* parent, TModelDatabase& database, TTableList& tables)
    : TTypedIdentifierList<TLink>(parent, u"Link", 1024), FDatabase(database), FTables(tables) {}

// Runs before the base class destroys the links it owns, so they can still be reached here to be
// detached.
TLinkList::~TLinkList() {
    // The storages may outlive the list while the database is taken down.
    for (size_t i = 0; i < Count(); ++i) Link(i).Detach();
}

// ---- Operations ----------------------------------------------------------------------------

namespace {

// The lookup uses the trimmed name, while the refusal gives back the value as it was sent. Nullptr
// means the error is already in the command's output, so the caller just returns.
TTable* ParseTable(TDataCommand& command, TTableList& tables, TStringView parameter) {
    const TString value = command.Input().ValueByName(parameter);
    auto* table = static_cast<TTable*>(tables.FindNameHashIdentifier(StrTrim(value)));
    if (!table) {
        command.Output().Error(u"Not found.");
        command.Output().Value(parameter, TStringView(value));
    }
    return table;
}

// CreateLink calls this as `return FieldError(...), nullptr;`: the comma operator runs it for its
// output, discards the false and returns nullptr.
bool FieldError(THttpCommandStrings& output, TStringView error, TStringView field) {
    output.Error(error);
    output.Value(u"Double", field);
    return false;
}

}  // namespace

TLink* TLinkList::CreateLink(TDataCommand& command) {
    THttpCommandStrings& output = command.Output();
    TString name;
    TCaptionArray captions;
    if (!ParseCreate(command, name, captions)) return nullptr;
    TTable* source = ParseTable(command, FTables, u"SOURCE");
    if (!source) return nullptr;
    TTable* destination = ParseTable(command, FTables, u"DESTINATION");
    if (!destination) return nullptr;
    TTableStorage& from = source->Storage();
    TTableStorage& to = destination->Storage();
    // No message is added on failure here; CheckRecursion is handed the output for that.
    if (!to.CheckRecursion(output)) return nullptr;
    if (source == destination) {
        output.Error(u"Source/destination are equal.");
        return nullptr;
    }
    if (from.CheckDestinationDerivation()) {
        output.Error(u"Source is derivation.");
        return nullptr;
    }
    auto link = std::make_unique<TLink>();
    link->SetTables(*source, *destination);
    link->Init(from, to);
    const TStringList& lines = command.Input().Lines();
    for (size_t i = 1; i < lines.size(); ++i) {
        const TString key = THttpCommandStrings::NameOf(lines[i]);
        const TString value = THttpCommandStrings::ValueOf(lines[i]);
        if (key == u"DERIVATION") {
            link->SetDerivation(value == u"TRUE");
        } else if (key == u"FIELD") {
            TStringArrayArray entries;
            ParseSplitList(value, entries);
            // The shape of the whole line is checked before a name is resolved. With entries {A,
            // B} and {C}, the answer is "Invalid field." with the full value, even if A is unknown
            // too.
            for (const TStringArray& entry : entries)
                if (entry.size() != 2) return FieldError(output, u"Invalid field.", value), nullptr;
            for (const TStringArray& entry : entries) {
                const int32_t s = from.FindDouble(entry[0]);
                if (s < 0) return FieldError(output, u"Field not found.", entry[0]), nullptr;
                const int32_t d = to.FindDouble(entry[1]);
                if (d < 0) return FieldError(output, u"Field not found.", entry[1]), nullptr;
                // A Double the destination calculates itself can't also be fed by a link.
                if (to.Visual() && to.Visual()->ComputesField(TStorageFieldKind::fkDouble, d))
                    return FieldError(output, u"Calculation active.", entry[1]), nullptr;
                // A destination Double has one feeding link at most: links already in the list
                // that end in the same storage are searched for this index.
                for (size_t l = 0; l < Count(); ++l)
                    if (Link(l).DestinationStorage() == &to && Link(l).FeedsDouble(d))
                        return FieldError(output, u"Destination field is active", entry[1]), nullptr;
                link->AddDouble(s, d);
            }
        } else if (key == u"FIXED") {
            TItemArray items;
            if (!FDatabase.Dimensions().ParseItems(output, command.User().get(), value, false, false, items))
                return nullptr;
            // An item repeated within one line counts once, in order of first appearance: A, A, B
            // becomes A, B. Otherwise the second A would go to AddFixed again, and a false from it
            // refuses the whole command.
            std::vector<TItem*> once;
            for (TItem* item : items)
                if (std::find(once.begin(), once.end(), item) == once.end()) once.push_back(item);
            for (TItem* item : once) {
                const TDimension* dimension = item->Dimension();
                // The null test comes first because the error below still has to cope with an item
                // without a dimension. Past this check the pointer is known to be set, which the
                // "already exists" branch relies on.
                if (!dimension || from.FindDimension(dimension->Number()) < 0) {
                    output.Error(u"Dimension not in table.");
                    output.Value(u"Dimension", dimension ? TStringView(dimension->Name()) : TStringView());
                    return nullptr;
                }
                if (!link->AddFixed(*item)) {
                    output.Error(u"Dimension already exists.");
                    output.Value(u"Dimension", TStringView(dimension->Name()));
                    return nullptr;
                }
            }
        } else if (key == u"SUM") {
            TStringArray names;
            ParseSplitComma(value, names);
            for (const TString& text : names) {
                const TDimension* dimension = nullptr;
                // The name is looked up among the source's own dimensions, not in the whole
                // database, so a dimension that exists but isn't in the source gets the same
                // refusal as an unknown name. The walk ends at the first match.
                for (int32_t level = 0; level < from.DimensionsCount() && !dimension; ++level) {
                    const auto* at = static_cast<const TDimension*>(
                        FDatabase.Dimensions().FindIdentifier(from.Dimension(level).Number));
                    if (at && StrSame(at->Name(), text)) dimension = at;
                }
                if (!dimension) {
                    output.Error(u"Dimension not in table.");
                    output.Value(u"Dimension", TStringView(text));
                    return nullptr;
                }
                if (!link->AddSum(*dimension)) {
                    output.Error(u"Dimension already exists.");
                    output.Value(u"Dimension", TStringView(dimension->Name()));
                    return nullptr;
                }
            }
        }
    }
    // Waits until all lines are read, since a later FIXED or SUM line may still settle a
    // dimension. The level indexes the link's dimensions and the source's alike, which is how the
    // missing one gets its name.
    for (int32_t level = 0; level < link->DimensionsCount(); ++level)
        if (link->Dimensions()[static_cast<size_t>(level)].Kind == TLinkKind::lkNone) {
            const auto* dimension =
                static_cast<const TDimension*>(FDatabase.Dimensions().FindIdentifier(from.Dimension(level).Number));
            output.Error(u"Dimension is missing.");
            output.Value(u"Dimension", dimension ? TStringView(dimension->Name()) : TStringView());
            return nullptr;
        }
    if (link->DoublesCount() == 0) {
        output.Error(u"No double field.");
        return nullptr;
    }
    // These checks also follow the loop, so they don't depend on where the DERIVATION line stood.
    if (link->Derivation()) {
        if (to.Count() != 0) {
            output.Error(u"Destination not empty");
            return nullptr;
        }
        // Every destination dimension must be reached from the source. With four source
        // dimensions, three lkDest and one lkSum, a destination of three passes and one of four is
        // refused.
        const auto mapped = std::count_if(link->Dimensions().begin(), link->Dimensions().end(),
                                          [](const TLinkDimension& entry) { return entry.Kind == TLinkKind::lkDest; });
        if (mapped != to.DimensionsCount()) {
            output.Error(u"Dimension is missing for derivation.");
            return nullptr;
        }
        if (to.CheckDestinationDerivation()) {
            output.Error(u"Derivation is active.");
            return nullptr;
        }
    }
    // The last refusal is behind us. Until here only the local link was changed, and each early
    // return freed it through its unique_ptr; from here on the storages hold references to it, so
    // a new check belongs above this line.
    link->SetName(name);
    link->SetCaptions(captions);
    from.AddSourceLink(*link);
    to.AddDestinationLink(*link);
    if (link->Derivation()) {
        to.Clear();
        to.KeepDerivationCounts(true);
    } else {
        // Unlike a derivation's destination, this one may already hold records, so the link is
        // passed along instead of the storage being emptied.
        to.ClearDestinationValue(*link);
    }
    from.InitLink(*link);
    // Moving the unique_ptr leaves the link at the same address, so what the storages registered
    // above still refers to it. The local pointer is empty afterwards, hence the returned
    // reference.
    TLink& inserted = Insert(std::move(link));
    inserted.ShowLink(command);
    return &inserted;
}

// Detaching has to come first, or the storages would keep referring to a deleted link. The caller
// must not use the reference afterwards.
void TLinkList::DeleteLink(TLink& link) {
    link.Detach();
    DeleteIdentifier(&link);
}

void TLinkList::DeleteLinks(const TIdentifierArray& links) {
    for (TIdentifier* link : links) Of(*link).Detach();
    DeleteIdentifiers(links);
}

void TLinkList::DeleteLink(const TStringList& links, TCommandAnswer& answer) {
    answer.Guarded(u"3B8E51C2-9A47-4D06-B2F3-7C1E4A9D6B85", [&] {
        TIdentifierArray deleted;
        // Parsing finishes before the first deletion, so a failed parse leaves the list as it was.
        if (!ParseIdentifiers(answer.Output(), links, true, deleted)) return;
        DeleteLinks(deleted);
        // The array's pointers are no longer valid here; just its size is used.
        answer.Statistic().Value(u"Records", static_cast<int32_t>(deleted.size()));
        answer.Output().Ok();
    });
}

void TLinkList::EditLink(TDataCommand& command) {
    command.Guarded(u"E4A07D39-61C5-4F28-8B9A-2D5C3F7E1A06", [&] {
        if (const TLink* link = EditNameCaptions(command)) link->ShowLink(command);
    });
}

const TLink* TLinkList::FindLink(THttpCommandStrings& output, TStringView value) const {
    const TLink* link = FindName(StrTrim(value));
    if (!link) {
        output.Error(u"Link not found.");
        output.Value(u"Link", value);
    }
    return link;
}

void TLinkList::ShowLink(TStringView link, TCommandAnswer& answer) const {
    if (const TLink* found = FindLink(answer.Output(), link)) found->ShowLink(answer);
}

void TLinkList::ShowLinkFields(TStringView link, TCommandAnswer& answer) const {
    if (const TLink* found = FindLink(answer.Output(), link)) found->ShowLinkFields(answer);
}

// ---- Cascades ------------------------------------------------------------------------------

void TLinkList::DeleteDoubles(TTableStorage& storage, const std::vector<int32_t>& indexes) {
    // From the highest index down, because each deletion shifts the higher ones. For indexes 2 and
    // 5, removing 5 first leaves 2 correct; removing 2 first would turn 5 into 4.
    for (size_t at = indexes.size(); at-- > 0;) {
        // The links are gathered first, so deleting one never makes the walk skip or repeat another.
        std::vector<TLink*> links;
        // Gathered anew for each index, since a link deleted in an earlier round would be a
        // dangling pointer in this one.
        for (size_t i = 0; i < Count(); ++i) links.push_back(&Link(i));
        for (TLink* link : links) {
            if (link->SourceStorage() == &storage) link->DeleteDouble(true, indexes[at]);
            if (link->DestinationStorage() == &storage) link->DeleteDouble(false, indexes[at]);
            if (link->DoublesCount() == 0) DeleteLink(*link);
        }
    }
}

void TLinkList::MoveDouble(TTableStorage& storage, int32_t oldIndex, int32_t newIndex) {
    for (size_t i = 0; i < Count(); ++i) {
        TLink& link = Link(i);
        // CreateLink refuses equal tables, so a link it made matches on one side at most.
        if (link.SourceStorage() == &storage)
            link.MoveDouble(true, oldIndex, newIndex);
        else if (link.DestinationStorage() == &storage)
            link.MoveDouble(false, oldIndex, newIndex);
    }
}

void TLinkList::DeleteTables(const std::vector<TTable*>& tables) {
    for (TTable* table : tables) DeleteStorage(table->Storage());
}

void TLinkList::DeleteStorage(const TTableStorage& storage) {
    // Walking backwards keeps the remaining indexes valid: a deletion moves only links already
    // visited.
    for (size_t i = Count(); i-- > 0;) {
        TLink& link = Link(i);
        if (link.SourceStorage() == &storage || link.DestinationStorage() == &storage) DeleteLink(link);
    }
}

void TLinkList::DeleteItems(const TDimension& dimension) {
    for (size_t i = Count(); i-- > 0;)
        if (Link(i).FindDimension(dimension)) DeleteLink(Link(i));
}

void TLinkList::DeleteItems(const TDimension& dimension, const std::vector<const TItem*>& items) {
    for (size_t i = Count(); i-- > 0;)
        if (Link(i).FindItem(dimension, items)) DeleteLink(Link(i));
}

// ---- Files ---------------------------------------------------------------------------------

namespace {

void LogDroppedLink(const TModelDatabase& database, const TLink& link) {
    THttpCommandStrings input;
    THttpCommandStrings output;
    input.Add(u"LOAD DATABASE");
    input.Value(u"Database", database.DatabaseName());
    output.Add(u"Warning: Link dropped.");
    output.Value(u"Link", TStringView(link.Name()));
    output.Value(u"Number", link.Number());
    output.Value(u"Message", u"The link's file is missing.");
    Log().AddSystem(&input, &output, nullptr);
}

}  // namespace

bool TLinkList::LoadFile(THttpCommandStrings& output) {
    const TString folder = FDatabase.DatabaseDirectory() + u"/Links";
    const TString path = ListFileName(folder, u"tdat");
    // No list file means a database without links, which is a success and not an error.
    if (!FileSystem().FileExists(path)) return true;
    if (!LoadListFile(output, path, u"Links", [] { return std::make_unique<TLink>(); })) return false;
    const size_t count = Count();
    std::vector<THttpCommandStrings> reports(count);
    // One char per link rather than vector<bool>, whose packed bits can't be written from several
    // tasks at once. Each task touches only its own element here and in the reports, so no lock is
    // needed.
    std::vector<char> missing(count, 0);
    const TString directory = FDatabase.DatabaseDirectory();
    const auto findTable = [&](int32_t number) { return static_cast<TTable*>(FTables.FindIdentifier(number)); };
    // Takes the output of ForEachIndex itself, which isn't used; the messages come from the
    // reports.
    THttpCommandStrings ignored;
    const bool parallel = CommandHost().Parallel();
    const bool loaded = ForEachIndex(ignored, count, parallel, [&](size_t index, THttpCommandStrings&) {
        bool absent = false;
        const bool read = Link(index).LoadFile(reports[index], directory, findTable, absent);
        missing[index] = absent ? 1 : 0;
        return read;
    });
    if (!loaded) {
        // In list order, whatever order the tasks failed in.
        bool first = true;
        for (const THttpCommandStrings& report : reports)
            for (size_t line = 0; line < report.Count(); ++line) {
                // Only the first non-empty report opens the answer through Error, without its
                // seven-character "Error: " prefix; later ones are added as they are. Reports {},
                // {"Error: A", "x"}, {"Error: B"} give Error("A"), then "x", then "Error: B".
                if (!first && line == 0 && report[line].starts_with(u"Error: "))
                    output.Add(TString(report[line]));
                else if (first && line == 0 && report[line].starts_with(u"Error: "))
                    output.Error(TStringView(report[line]).substr(7));
                else
                    output.Add(TString(report[line]));
                if (report.Count() != 0) first = false;
            }
        // No link has been attached yet, so the list can be emptied without detaching.
        Clear();
        return false;
    }
    // Collected first and deleted after the loop, because a deletion inside it would shift the
    // links against their entries in missing. They were never attached, so DeleteIdentifiers is
    // enough.
    TIdentifierArray dropped;
    for (size_t index = 0; index < count; ++index) {
        if (missing[index]) {
            LogDroppedLink(FDatabase, Link(index));
            dropped.push_back(&Link(index));
            continue;
        }
        Link(index).Attach();
    }
    if (!dropped.empty()) DeleteIdentifiers(dropped);
    return true;
}

bool TLinkList::SaveFile(THttpCommandStrings& output) {
    const TString folder = FDatabase.DatabaseDirectory() + u"/Links";
    // The list is written under the "temp" extension, not the "tdat" that LoadFile reads. If that
    // fails, no link's file is written.
    if (!SaveListFile(output, ListFileName(folder, u"temp"), u"Links")) return false;
    return ForEachIndex(output, Count(), CommandHost().Parallel(),
                        [&](size_t index, THttpCommandStrings& report) { return Link(index).SaveFile(report); });
}

}  // namespace molvex
