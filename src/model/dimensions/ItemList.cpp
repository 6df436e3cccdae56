/*
 * Keeps the items of one dimension and carries out the commands on them: creating, editing,
 * deleting, selecting, converting, listing and storing. A command parses its parameters first,
 * reporting errors to the output it is given, then works on the items found. Since trees,
 * formulas, links and restrictions refer to items, creating and deleting go through methods that
 * tell those holders in a set order. Restrictions live in two parallel lists, one for roles and
 * one for users; PermittedItems unites them into the cached number sets that the listings filter
 * by. Number order matters throughout: lookups, set unions and the permission lists work on items
 * or numbers sorted that way.
 */
#include "model/dimensions/ItemList.h"

#include <algorithm>
#include <iterator>
#include <map>

#include "command/DataCommand.h"
#include "command/UtilCheck.h"
#include "command/UtilCommandParse.h"
#include "command/UtilImportExport.h"
#include "command/UtilObjectFile.h"
#include "foundation/Clock.h"
#include "foundation/FileSystem.h"
#include "foundation/TextExport.h"
#include "foundation/TextWriter.h"
#include "foundation/UtilAttribute.h"
#include "foundation/UtilDate.h"
#include "foundation/UtilParse.h"
#include "foundation/UtilString.h"
#include "model/dimensions/Dimension.h"
#include "model/dimensions/DimensionList.h"
#include "model/dimensions/DimensionUsers.h"
#include "model/dimensions/FixedCalendar.h"
#include "model/dimensions/ModelDatabase.h"
#include "model/dimensions/UtilFixedDimension.h"
#include "model/dimensions/UtilModelText.h"
#include "model/formulas/DistributionList.h"
#include "model/formulas/FormulaList.h"
#include "model/trees/Tree.h"
#include "model/trees/TreeList.h"
#include "security/User.h"

namespace molvex {

namespace {

// The one order behind AttributeNames, InNames and the maps of ShowItemAttributes. A list has to
// be searched with the order it was sorted by, so a change here changes all of them together.
struct TTextLess {
    bool operator()(const TString& a, const TString& b) const { return StrCompareText(a, b) < 0; }
};

// The names of the comma lists, sorted as TIdentifier::DeleteAttribute searches them, each name
// once whatever its case.
TStringList AttributeNames(const TStringList& lists) {
    // The list stays sorted while it grows, so lower_bound gives either the equal name or the
    // place where the new one belongs. From "b,a,B" come a and b: the B finds b at its place and
    // is dropped, so the spelling met first stays.
    TStringList names;
    for (const TString& list : lists) {
        TStringArray parts;
        ParseSplitComma(list, parts);
        for (TString& part : parts) {
            auto at = std::lower_bound(names.begin(), names.end(), part, TTextLess());
            if (at == names.end() || StrCompareText(*at, part) != 0) names.insert(at, std::move(part));
        }
    }
    return names;
}

// The names must be sorted by TTextLess, as AttributeNames returns them. An empty list holds no
// name and gives false; a caller for whom no names means no filter has to test for that itself, as
// ShowItemAttributes does.
bool InNames(const TStringList& names, const TString& name) {
    return std::binary_search(names.begin(), names.end(), name, TTextLess());
}

// Sorts a copy, so the caller's array keeps its order. The result is what the permission lists are
// handed, both for deleting and for setting a restriction.
TItemArray ItemsByNumber(const TIdentifierArray& identifiers) {
    TItemArray items = TItemList::Of(identifiers);
    std::sort(items.begin(), items.end(), [](const TItem* a, const TItem* b) { return a->Number() < b->Number(); });
    return items;
}

// One item as it stands in the dimension's file, read into this buffer before anything is done to
// a real item. The loaders reuse one buffer for all entries.
struct TStoredItem {
    int32_t Number = 0;
    TString Name;
    TCaptionArray Captions;
    TAttributeArray Attributes;
};

// Reads the fields in the order SaveFile writes them: number, name, captions, attribute count,
// then name and value of each attribute. The two must change together. The single strings are not
// tested as they are read; the test of Failed at the end covers them. After false the buffer may
// be half filled and must not be used.
bool ReadStoredItem(TFileReader& reader, TStoredItem& stored) {
    int32_t attributes;
    if (!reader.ReadInteger(stored.Number) || !reader.ReadString(stored.Name)) return false;
    for (TString& caption : stored.Captions) reader.ReadString(caption);
    if (!reader.ReadInteger(attributes)) return false;
    // The buffer still has the attributes of the entry before, and the loop below appends.
    // Captions need no clearing, as each one is read over.
    stored.Attributes.clear();
    for (int32_t k = 0; k < attributes && !reader.Failed(); ++k) {
        TAttribute attribute;
        reader.ReadString(attribute.Name);
        reader.ReadString(attribute.Value);
        stored.Attributes.push_back(std::move(attribute));
    }
    return !reader.Failed();
}

}  // namespace

// The dimension must not be null: both permission lists are built on a reference to it.
TItemList::TItemList(TDimension* dimension, int32_t hashSize)
    : TTypedIdentifierList(dimension, u"Item", hashSize),
      FDimension(dimension),
      FRolePermissions(*dimension),
      FUserPermissions(*dimension) {}

TItemList::~TItemList() = default;

// Null when the list has no dimension or the dimension no database. Deleting tests for that;
// FilePath and the conversions do not, and need a dimension that belongs to a database.
TModelDatabase* TItemList::Database() const { return Dimension() ? Dimension()->Database() : nullptr; }

bool TItemList::FindItem(int32_t number, TItem*& item) const {
    item = FindItem(number);
    return item != nullptr;
}

// A tree file names its items by number, a million of them in a large tree. While the numbers
// run without a gap from the first item to the last (no item was deleted), the item of a number
// stands at its distance from the first, and is found without reading any other item.
TItem* TItemList::FindItem(int32_t number) const {
    const size_t count = Count();
    if (count > 0) {
        const int64_t first = (*this)[0].Number();
        // Reckoned in 64 bits, since the difference of two 32-bit numbers may not fit into 32.
        // With items 1000 to 1004 the last lies 4 past the first and the count less one is 4, so
        // there is no gap: number 1003 is at position 3, and 1005, at distance 5, is known to be
        // missing without a search.
        const int64_t offset = int64_t(number) - first;
        if ((*this)[count - 1].Number() - first == static_cast<int64_t>(count) - 1)
            return offset >= 0 && offset < static_cast<int64_t>(count) ? &Item(static_cast<size_t>(offset)) : nullptr;
    }
    // With a gap, such as 1000, 1001, 1003 (distance 3, but count less one is 2), positions say
    // nothing about numbers and the general lookup has to do it.
    return Find(number);
}

// Item is set in either case, to null when no item has the name, so a caller may rely on it
// without looking at the result.
bool TItemList::FindItem(TStringView name, TItem*& item) const {
    item = FindName(name);
    return item != nullptr;
}

TItem* TItemList::FindItem(TStringView name) const { return FindName(name); }

// ---- Deleting ------------------------------------------------------------------------------

// Whatever refers to items lets go of them before they are freed: links and tables first, then
// the dimension's own trees, formulas and distributions, then the item permissions. A restriction
// keeps its entry when its items go: it then admits nothing rather than everything.
int32_t TItemList::DeleteItems() {
    TDimension& dimension = *Dimension();
    if (TModelDatabase* database = Database(); database && database->DimensionUsers())
        database->DimensionUsers()->DeleteItems(dimension);
    dimension.Trees().DeleteItems();
    dimension.Formulas().DeleteItems();
    dimension.Distributions().DeleteItems();
    FRolePermissions.DeleteItems();
    FUserPermissions.DeleteItems();
    // Taken before Clear, after which the list has nothing left to count.
    const int32_t count = static_cast<int32_t>(Count());
    Clear();
    return count;
}

// The same order of letting go as for deleting all items, but for the given ones only. An empty
// array returns at once, so no holder is walked for nothing. The pointers in the array must not be
// used after the call.
int32_t TItemList::DeleteItems(const TIdentifierArray& items) {
    if (items.empty()) return 0;
    TDimension& dimension = *Dimension();
    if (TModelDatabase* database = Database(); database && database->DimensionUsers())
        database->DimensionUsers()->DeleteItems(dimension, items);
    dimension.Trees().DeleteItems(items);
    dimension.Formulas().DeleteItems(items);
    dimension.Distributions().DeleteItems(items);
    // Sorting reads the numbers of the items, so it has to happen while they still exist, before
    // DeleteIdentifiers.
    const TItemArray sorted = ItemsByNumber(items);
    FRolePermissions.DeleteItems(sorted);
    FUserPermissions.DeleteItems(sorted);
    return DeleteIdentifiers(items);
}

// ---- Selections ----------------------------------------------------------------------------

// Upper-casing keeps the length of a text and maps each character alone, so two trimmed texts
// are the same to StrSame exactly when their upper cases are equal: the index needs no check after.
bool TItemList::AttributeItems(const TAttribute& attribute, TItemArray& items) const {
    // Answers from an index made on demand: per upper-cased attribute name, the holders of each
    // upper-cased value. Only the first question about a name walks all items. The index is
    // dropped as soon as Generation differs from the one it was made under, so a change to items
    // or attributes that leaves Generation alone would leave old answers standing.
    items.clear();
    const TString name = StrUpperTrim(attribute.Name);
    // This method is const yet fills the index, so callers running side by side must take turns.
    // The lock is held until the holders are copied out, because the next caller may clear the
    // index.
    std::lock_guard lock(FAttributeMutex);
    if (FAttributeGeneration != Generation()) {
        FAttributeIndex.clear();
        FAttributeGeneration = Generation();
    }
    // A name no item has keeps its empty entry too, so asking for it again costs no second walk.
    auto [place, isNew] = FAttributeIndex.try_emplace(name);
    TAttributeValueIndex& values = place->second;
    if (isNew) {
        // Items are taken one after another, so if an item is already among the holders of a value
        // it is the last of them, and comparing with back() is enough. An item with Color=Red,
        // Color=Blue and Color=red is listed once under RED and once under BLUE. Holders come out
        // in list order.
        for (size_t i = 0; i < Count(); ++i) {
            TItem& item = Item(i);
            for (const TAttribute& held : item.Attributes()) {
                if (StrUpperTrim(held.Name) != name) continue;
                TItemArray& holders = values[StrUpperTrim(held.Value)];
                // An item with the name twice under one value is listed once.
                if (holders.empty() || holders.back() != &item) holders.push_back(&item);
            }
        }
    }
    const auto found = values.find(StrUpperTrim(attribute.Value));
    if (found == values.end()) return false;
    items = found->second;
    return !items.empty();
}

// The range goes by list position and includes both ends, which may come in either order. It stays
// empty when an end is null or not an item of this list.
void TItemList::NumberRangeDateTimeItems(TItem* startItem, TItem* endItem, TItemArray& items) const {
    items.clear();
    if (!startItem || !endItem) return;
    int first = FindIndex(startItem->Number());
    int last = FindIndex(endItem->Number());
    // An item of another dimension may have the same number as one here. Only comparing the
    // addresses tells that the given items are really those at the positions found.
    if (first < 0 || last < 0 || &Item(static_cast<size_t>(first)) != startItem ||
        &Item(static_cast<size_t>(last)) != endItem)
        return;
    // Ends at positions 7 and 4 become 4 and 7, which gives four items. Without the swap the
    // reserved size would be computed from a negative distance.
    if (first > last) std::swap(first, last);
    items.reserve(static_cast<size_t>(last - first + 1));
    for (int i = first; i <= last; ++i) items.push_back(&Item(static_cast<size_t>(i)));
}

// Neither name has to exist: an end that is not found counts by the place it would take among the
// sorted names. With Apple, Cherry and Plum, the range Banana to Melon starts at place 1; Melon
// would go to place 2, so the range ends at 1 and gives Cherry. The result is sorted by number,
// not by name.
void TItemList::NameRangeItems(const TString& startName, const TString& endName, TItemArray& items) const {
    items.clear();
    const TNameList& names = Names();
    if (names.Count() == 0) return;
    const bool swapped = StrCompareKey(startName, endName) > 0;
    const TString& from = swapped ? endName : startName;
    const TString& to = swapped ? startName : endName;
    size_t first, last;
    // A start name behind the last name has no item at or after it. If the name is found, the
    // position is within the list anyway.
    if (!names.FindName(from, first) && first >= names.Count()) return;
    size_t insert;
    if (names.FindName(to, insert)) {
        last = insert;
    } else {
        // Place 0 means that all names come after the end of the range. Positions are unsigned, so
        // taking one off would wrap round to a huge number.
        if (insert == 0) return;
        last = insert - 1;
    }
    // Both ends may fall between the same two neighbours: Banana to Berry in the example above
    // gives first 1 and last 0, a range without items.
    if (last < first) return;
    items.reserve(last - first + 1);
    for (size_t i = first; i <= last; ++i) items.push_back(&Of(*names[i]));
    std::sort(items.begin(), items.end(), [](const TItem* a, const TItem* b) { return a->Number() < b->Number(); });
}

// ---- Commands ------------------------------------------------------------------------------

TItem& TItemList::NewItem(const TString& name) {
    // Name and room are the caller's to check; CreateItem and CreateItems do so before they come
    // here. The item gets its name while still outside, so the list does not take in a nameless
    // one.
    auto created = std::make_unique<TItem>(Dimension());
    created->SetName(name);
    return InsertNewItem(std::move(created), false);
}

// Takes over an item made beforehand. The trees come first and the restrictions after them,
// because the question whether a tree's top has the item can only be answered once AddNewItem has
// run. Turned round, a role restricted to the top of such a tree would not see the new item.
TItem& TItemList::InsertNewItem(std::unique_ptr<TItem> created, bool loading) {
    TItem& item = Insert(std::move(created), loading);
    TTreeList& trees = Dimension()->Trees();
    trees.AddNewItem(item);
    // A tree that took the item under its top gives it to the restrictions built on its top.
    if (FRolePermissions.Count() + FUserPermissions.Count() > 0) {
        // The walk over the trees is skipped when no restriction exists, as there would be nobody
        // to give the item to.
        for (size_t i = 0; i < trees.Count(); ++i) {
            const TTree& tree = trees.At(i);
            if (!tree.AddNewItems() || !tree.Top().HasItem(item)) continue;
            FRolePermissions.AddTopItem(tree, item);
            FUserPermissions.AddTopItem(tree, item);
        }
    }
    return item;
}

TItem* TItemList::CreateItem(TDataCommand& command) {
    TItem* created = nullptr;
    command.Guarded(u"421097C2-BBB0-4361-BF85-5A4855119AF2", [&] {
        TString name;
        TCaptionArray captions;
        TAttributeArray attributes;
        if (!ParseCreate(command, name, captions, attributes)) return;
        // Room is checked after parsing, so invalid parameters are reported first, and before the
        // item is made. In both cases nothing has changed and the result is null.
        if (!CheckMaxItems(command.Output(), *Dimension())) return;
        created = &NewItem(name);
        created->SetCaptions(captions);
        created->ReplaceAttributes(attributes);
        created->ShowItem(command);
    });
    return created;
}

// Each entry stands alone: what earlier entries created or edited stays when a later one fails.
bool TItemList::CreateItems(const TCreateItemsOptions& options, THttpCommandStrings& output, int32_t& created) {
    // An entry is the name, ten captions, then attribute names and values in turn. The counter
    // takes new items only, not edited ones, and is valid after a failure as well: it then says
    // how many items were made before the entry that failed.
    created = 0;
    const int32_t maxNameLength = MaxNameLength();
    for (const TString& list : options.Items) {
        TStringArrayArray entries;
        ParseSplitList(list, entries);
        for (TStringArray& parts : entries) {
            // Fills a short entry up to the name and ten captions, so the copy below stays within
            // bounds. Captions left out become blank, also on an item being edited: its former
            // ones do not stay.
            if (parts.size() < 11) parts.resize(11);
            // Each part is cleaned before it is checked, and all parts of an entry are checked
            // before its item is looked up, so a faulty entry leaves its own item untouched.
            for (size_t p = 0; p < parts.size(); ++p) {
                parts[p] = StrRemoveControl(parts[p]);
                if (options.Adjust) parts[p] = CheckCleanName(parts[p]);
                // Unlike a caption, the name may not be blank: an item without a name could never
                // be named again.
                const TStringView label = p == 0 ? u"Item" : p <= 10 ? u"Caption" : u"Attribute";
                if (CheckNameErrorEx(output, label, parts[p], p == 0, true, maxNameLength)) return false;
            }
            // Looked up anew for each entry, so a name repeated in one call finds the item made a
            // moment ago: with Edit the later entry overwrites it, without Edit it is an error.
            TItem* item = FindItem(parts[0]);
            if (item && !options.Edit) {
                output.Error(u"Item already exists.");
                output.Value(u"Item", item->Name());
                return false;
            }
            if (!item) {
                if (!CheckMaxItems(output, *Dimension())) return false;
                item = &NewItem(parts[0]);
                ++created;
            }
            TCaptionArray captions;
            std::copy(parts.begin() + 1, parts.begin() + 11, captions.begin());
            item->SetCaptions(captions);
            // An entry that ends with its captions leaves the attributes of an edited item alone.
            // One more part, even a blank one, replaces them all.
            if (parts.size() > 11) {
                TAttributeArray attributes;
                // Parts go in pairs from 11 on. With 14 parts these are 11 with 12, and 13 alone,
                // which gets an empty value. A blank attribute name drops its pair, value
                // included.
                for (size_t p = 11; p < parts.size(); p += 2) {
                    if (parts[p].empty()) continue;
                    attributes.push_back({parts[p], p + 1 < parts.size() ? parts[p + 1] : TString()});
                }
                item->ReplaceAttributes(attributes);
            }
        }
    }
    return true;
}

// Counts the items for which DeleteAttribute returned true, not the attributes removed. The
// dimension's standard attributes are touched only when the option asks for it.
int32_t TItemList::DeleteDimensionAttribute(const TDeleteDimensionAttributeOptions& options) {
    const TStringList names = AttributeNames(options.Attributes);
    int32_t records = 0;
    for (size_t i = 0; i < Count(); ++i)
        if (Item(i).DeleteAttribute(names)) ++records;
    if (options.DeleteStandard) Dimension()->DeleteStandardAttributes(names);
    return records;
}

// No value means that the items could not be parsed and the error is in the output; a number, zero
// included, means that the deletion was carried out.
std::optional<int32_t> TItemList::DeleteItem(const TItemChangeOptions& options, THttpCommandStrings& output) {
    TIdentifierArray items;
    if (!ParseIdentifiers(output, options.Items, true, items)) return std::nullopt;
    return DeleteItems(items);
}

// The result is the number of items selected, whether or not they had such an attribute, unlike
// DeleteDimensionAttribute, which counts by what DeleteAttribute reports.
std::optional<int32_t> TItemList::DeleteItemAttribute(const TItemChangeOptions& options, THttpCommandStrings& output) {
    TIdentifierArray items;
    if (!ParseIdentifiers(output, options.Items, true, items)) return std::nullopt;
    const TStringList names = AttributeNames(options.Attributes);
    for (TIdentifier* item : items) item->DeleteAttribute(names);
    return static_cast<int32_t>(items.size());
}

void TItemList::EditItem(TDataCommand& command) {
    command.Guarded(u"9AA27F79-8DB9-48B8-A75D-937223F368AE", [&] {
        TString name;
        TCaptionArray captions;
        TAttributeArray attributes;
        TIdentifier* identifier;
        // ParseEdit finds the item and reads all new values before the first one is set, so a
        // parameter error leaves the item as it was. Captions and attributes are then replaced as
        // a whole, not merged.
        if (!ParseEdit(command, name, captions, attributes, identifier)) return;
        TItem& item = Of(*identifier);
        item.SetName(name);
        item.SetCaptions(captions);
        item.ReplaceAttributes(attributes);
        item.ShowItem(command);
    });
}

// Items and attributes are both parsed before the first item is changed, so an error in either
// changes none. The given attributes go through SetAttributes rather than ReplaceAttributes, which
// EditItem uses.
std::optional<int32_t> TItemList::SetItemAttribute(const TItemChangeOptions& options, THttpCommandStrings& output) {
    TIdentifierArray items;
    if (!ParseIdentifiers(output, options.Items, true, items)) return std::nullopt;
    TAttributeArray attributes;
    if (!ParseAttributeParameters(output, options.Attributes, false, attributes)) return std::nullopt;
    for (TIdentifier* item : items) item->SetAttributes(attributes);
    return static_cast<int32_t>(items.size());
}

// ---- Answers -------------------------------------------------------------------------------

void TItemList::ShowConversionItem(const TConversionItemOptions& options, TCommandAnswer& answer) {
    answer.Guarded(u"F4D822C1-18B0-4136-8A68-9E85EF3A773A", [&] {
        TIdentifier* identifier;
        if (!ParseIdentifier(answer.Output(), options.Item, false, identifier)) return;
        TDimension* target;
        if (!Database()->Dimensions().CheckDimension(answer.Output(), options.Conversion, target)) return;
        if (!target->CheckRead(answer.Output(), answer.User().get())) return;
        // Only calendar dimensions can be converted to. A failed conversion shows in two ways, a
        // null pointer or the special ConversionErrorItem; the latter is told by its address and
        // must not be shown as an item, so both are tested.
        TItem* converted = target->IsDateTime() ? ConvertItem(Of(*identifier), *target) : nullptr;
        if (!converted || converted == ConversionErrorItem()) {
            answer.Output().Error(u"Invalid conversion.");
            answer.Output().Value(u"Conversion", target->Name());
            return;
        }
        converted->ShowItem(answer);
    });
}

void TItemList::ShowConversionItems(const TShowItemOptions& options, TCommandAnswer& answer) {
    answer.Guarded(u"19DF4669-54C0-49E2-A25F-34294CCBAF16", [&] {
        TIdentifier* identifier;
        if (!ParseIdentifier(answer.Output(), options.Item, false, identifier)) return;
        TItem& item = Of(*identifier);
        const TDimension& dimension = *Dimension();
        // The kinds of each calendar in the order of the answer, which is their declared order.
        TDimensionKind first = TDimensionKind::dkDefault, last = TDimensionKind::dkDefault;
        if (dimension.IsDateMain()) {
            first = TDimensionKind::dkDay;
            last = TDimensionKind::dkHalfYearOfYear;
        } else if (dimension.IsTimeMain()) {
            first = TDimensionKind::dkSecond;
            last = TDimensionKind::dkMinuteOfHour;
        }
        answer.WriteFieldsPart();
        answer.InitRecords();
        int32_t records = 0;
        if (first != TDimensionKind::dkDefault) {
            const TDimensionList& dimensions = Database()->Dimensions();
            // Runs over the enum values from first to last, so the declaration order of
            // TDimensionKind decides both which kinds are shown and in which order. A kind
            // declared between the two ends would join the answer.
            for (int kind = static_cast<int>(first); kind <= static_cast<int>(last); ++kind) {
                TDimension* target = dimensions.FixedDimension(static_cast<TDimensionKind>(kind));
                if (!target) continue;
                TItem* converted = ConvertItem(item, *target);
                // A kind the item cannot be converted to is left out here, while
                // ShowConversionItem, asked for one kind, reports an error.
                if (!converted || converted == ConversionErrorItem()) continue;
                answer.WriteString(target->Name());
                answer.WriteString(target->OriginalName());
                converted->WriteRecord(answer);
                ++records;
            }
        }
        answer.EndRecords(records);
    });
}

void TItemList::ShowItem(const TShowItemOptions& options, TCommandAnswer& answer) {
    answer.Guarded(u"969C2710-C15E-4285-A0E1-551068E173B5", [&] {
        TIdentifier* identifier;
        if (!ParseIdentifier(answer.Output(), options.Item, false, identifier)) return;
        const TItem& item = Of(*identifier);
        if (CheckVisible(answer, item)) item.ShowItem(answer);
    });
}

void TItemList::ShowItemAttributes(const TShowItemAttributesOptions& options, TCommandAnswer& answer) {
    answer.Guarded(u"BB9155AA-4810-4547-9D5E-E73FED07E276", [&] {
        const int32_t maxRecords = options.MaxRecords;
        // An empty list of names means all attributes, which is why the loop tests for it before
        // calling InNames.
        const TStringList names = AttributeNames(options.Attributes);
        // Of names or values that differ only in case the first met stays.
        std::map<TString, std::map<TString, bool, TTextLess>, TTextLess> table;
        const TPermittedItemsPtr permitted = PermittedItems(answer);
        for (size_t i = 0; i < Count(); ++i) {
            if (!permitted->Contains(Item(i).Number())) continue;
            for (const TAttribute& attribute : Item(i).Attributes()) {
                if (!names.empty() && !InNames(names, attribute.Name)) continue;
                // Neither the outer lookup nor emplace replaces a key already there. Color=Red on
                // one item and COLOR=red on a later one give a single record, Color with Red. The
                // maps also sort the answer by name, then by value.
                table[attribute.Name].emplace(attribute.Value, true);
            }
        }
        answer.WriteFieldsPart();
        answer.InitRecords();
        int32_t records = 0;
        for (const auto& [name, values] : table) {
            for (const auto& entry : values) {
                // The break leaves only the values of one name. The count never falls, so each
                // further name stops at its first value and the limit holds for the whole answer.
                // A limit of zero or less means none.
                if (maxRecords > 0 && records >= maxRecords) break;
                answer.WriteString(name);
                answer.WriteString(entry.first);
                ++records;
            }
        }
        answer.EndRecords(records);
    });
}

void TItemList::ShowItems(TDataCommand& command) {
    command.Guarded(u"651E537D-C0D0-49DE-8A7E-33C2B253ACFA", [&] {
        TListingOptions options;
        options.StartRecord = true;
        // Fetched once for the whole listing. The filter holds this pointer by reference, so it
        // has to live until ShowListing has returned, as it does in this scope.
        const TPermittedItemsPtr permitted = PermittedItems(command);
        options.Accept = [&](const TIdentifier& item) { return permitted->Contains(item.Number()); };
        ShowListing(
            command, [&](TIdentifier& item) { Of(item).WriteRecord(command); }, options);
    });
}

// Without Item values, or with only blank ones, every item is listed.
bool TItemList::ReadItemSelection(THttpCommand& command, const TStringList& items, TIdentifierArray& selection) {
    if (!ParseIdentifiers(command.Output(), items, false, selection)) return false;
    if (selection.empty())
        for (size_t i = 0; i < Count(); ++i) selection.push_back(&Item(i));
    // Still empty after taking every item means that the dimension has none, which is an error. A
    // selection emptied by the permission filter below is not: it returns true, and the answer
    // simply has no records.
    if (selection.empty()) {
        command.Output().Error(u"No items.");
        return false;
    }
    const TPermittedItemsPtr permitted = PermittedItems(command);
    std::erase_if(selection, [&](const TIdentifier* item) { return !permitted->Contains(item->Number()); });
    return true;
}

// The selected items sorted by number, so each holder's walk strikes what it uses from one copy.
void TItemList::WriteItemHolders(TCommandAnswer& answer, const TIdentifierArray& selection, const TStringList& names,
                                 bool nulls, const std::function<void(size_t, TItemArray&)>& strikeUsed) {
    // For each holder strikeUsed gets a fresh copy of the items and strikes those the holder uses;
    // an item missing afterwards is one it holds. It may only remove items and must keep the
    // number order, as the copy is then searched by halving. If A leaves 1001 unused and B leaves
    // 1000, then 1000 gets "A", 1001 gets "B" and an item both use gets "A,B".
    TItemArray byNumber = Of(selection);
    const auto numberLess = [](const TItem* a, const TItem* b) { return a->Number() < b->Number(); };
    std::sort(byNumber.begin(), byNumber.end(), numberLess);
    std::map<const TIdentifier*, TString> texts;
    for (size_t h = 0; h < names.size(); ++h) {
        TItemArray unused = byNumber;
        strikeUsed(h, unused);
        for (TItem* item : byNumber) {
            if (std::binary_search(unused.begin(), unused.end(), item, numberLess)) continue;
            TString& text = texts[item];
            if (!text.empty()) text += u',';
            text += names[h];
        }
    }
    answer.WriteFieldsPart();
    answer.InitRecords();
    int32_t records = 0;
    // Records follow the order of the selection, not the number order used for striking. An item
    // that no holder uses is written only when nulls asks for it, with an empty text.
    for (TIdentifier* identifier : selection) {
        const auto found = texts.find(identifier);
        const TString text = found == texts.end() ? TString() : found->second;
        if (text.empty() && !nulls) continue;
        Of(*identifier).WriteRecord(answer);
        answer.WriteString(text);
        ++records;
    }
    answer.EndRecords(records);
}

void TItemList::ShowItemTables(const TItemTablesOptions& options, TCommandAnswer& answer) {
    answer.Guarded(u"8B7D596C-7B3E-485D-9356-86EC1D3D229A", [&] {
        TIdentifierArray selection;
        if (!ReadItemSelection(answer, options.Items, selection)) return;
        std::vector<TDimensionTable*> tables;
        if (!Database()->Dimensions().ParseTables(options.Tables.Tables, answer.Output(), tables)) return;
        const TDimension& dimension = *Dimension();
        // Has to come before the names are collected: WriteItemHolders knows a table only by its
        // index, so names and tables must match place by place.
        std::erase_if(tables, [&](const TDimensionTable* table) { return !table->HoldsDimension(dimension); });
        TStringList names;
        for (const TDimensionTable* table : tables)
            names.push_back(options.Tables.Brackets ? StrBracket(table->TableName()) : table->TableName());
        WriteItemHolders(answer, selection, names, options.Tables.Nulls,
                         [&](size_t h, TItemArray& unused) { tables[h]->UnusedItems(dimension, unused); });
    });
}

// One walk per tree strikes the items it holds from a copy of the selection.
void TItemList::ShowItemTrees(const TItemTreesOptions& options, TCommandAnswer& answer) {
    TIdentifierArray selection;
    if (!ReadItemSelection(answer, options.Items, selection)) return;
    const TTreeList& treeList = Dimension()->Trees();
    TIdentifierArray trees;
    // Without the option all trees of the dimension are asked. With it, only those it names.
    if (options.Trees) {
        if (!treeList.ParseIdentifiers(answer.Output(), *options.Trees, false, trees)) return;
    } else {
        for (size_t i = 0; i < treeList.Count(); ++i) trees.push_back(&treeList[i]);
    }
    // The order of the trees is the order of their names in each item's text. The names are
    // collected after sorting, so that index h means the same tree in both lists.
    std::stable_sort(trees.begin(), trees.end(), [](const TIdentifier* a, const TIdentifier* b) {
        return StrCompareText(a->Name(), b->Name()) < 0;
    });
    TStringList names;
    for (const TIdentifier* tree : trees) names.push_back(options.Brackets ? StrBracket(tree->Name()) : tree->Name());
    WriteItemHolders(answer, selection, names, options.Nulls,
                     [&](size_t h, TItemArray& unused) { TTreeList::Of(*trees[h]).UnusedItems(unused); });
}

void TItemList::ShowOffsetItem(const TItemOffsetOptions& options, TCommandAnswer& answer) {
    answer.Guarded(u"3B6130B4-500F-40A2-A539-045EF3EB0B0F", [&] {
        TIdentifier* identifier;
        if (!ParseIdentifier(answer.Output(), options.Item, false, identifier)) return;
        TItem* item = &Of(*identifier);
        // Outside the calendar the answer is the item itself, which is as much as Show Item.
        if (!CheckVisible(answer, *item)) return;
        if (options.Offset != 0 && Dimension()->IsDateTimeMain() && Database())
            item = OffsetItem(*item, options.Offset, Database()->OffsetMonth());
        item->ShowItem(answer);
    });
}

void TItemList::ShowCurrentItem(const TItemOffsetOptions& options, TCommandAnswer& answer) {
    answer.Guarded(u"76D037A7-1460-498B-81BE-9800631B20A9", [&] {
        const TDimension& dimension = *Dimension();
        TDimension* days = Database() ? Database()->Dimensions().DayDimension() : nullptr;
        TItem* item = nullptr;
        if (dimension.IsDate() && days) {
            int year, month, day;
            DecodeDate(Clock().Now(), year, month, day);
            // Items of the day dimension are numbered by their date: 5 March 2024 is 2024 * 10000
            // + 3 * 100 + 5 = 20240305. A day outside the calendar has no item, and the answer is
            // then empty.
            if (TItem* today = days->Items().FindItem(year * 10000 + month * 100 + day)) {
                item = ConvertItem(*today, dimension);
                // The error marker has to become null here, or the offset below would start from
                // it and the record would show it as an item.
                if (item == ConversionErrorItem()) item = nullptr;
            }
        }
        if (item && options.Offset != 0) item = OffsetItem(*item, options.Offset, Database()->OffsetMonth());
        answer.WriteFieldsPart();
        answer.InitRecords();
        if (item) {
            answer.WriteString(item->Name());
            for (size_t c = 0; c < 10; ++c) answer.WriteString(item->Caption(c));
        }
        answer.EndRecords(item ? 1 : 0);
    });
}

// ---- Item permissions ----------------------------------------------------------------------

// The item answers name only the item: the dimension is the command's own.
bool TItemList::CheckVisible(THttpCommand& command, const TItem& item) const {
    // The same test as the CheckPermission that takes a command, with a shorter error.
    if (CheckPermission(CommandUser(command), item)) return true;
    command.Output().Error(u"No permission.");
    command.Output().Value(u"Item", TStringView(item.Name()));
    return false;
}

void TItemList::FindPermission(const TUser* user, const TItemUserPermission*& userPermission,
                               const TItemRolePermission*& rolePermission) const {
    // Either pointer is null when that side has no entry. Both point into the permission lists, so
    // they must not be kept beyond a change of the entries.
    userPermission = FUserPermissions.FindEntry(user);
    rolePermission = user ? FRolePermissions.FindEntry(user->Role()) : nullptr;
}

// The two entries are united: neither narrows what the other admits.
bool TItemList::CheckPermission(const TUser* user, const TItemUserPermission* userPermission,
                                const TItemRolePermission* rolePermission, const TItem* item) {
    // A missing user, a system administrator or a missing item passes. So does a user for whom
    // neither entry exists, as no restriction was set. With a single entry only its list counts;
    // the missing other one admits nothing by itself.
    if (!user || user->IsSysAdmin() || !item) return true;
    if (!userPermission && !rolePermission) return true;
    return (userPermission && userPermission->FindListItem(*item)) ||
           (rolePermission && rolePermission->FindListItem(*item));
}

bool TItemList::CheckPermission(const TUser* user, const TItem& item) const {
    // Tested ahead of the lookups, which a caller without limits does not need. This looks up both
    // entries per call, so a walk over many items takes PermittedItems once instead.
    if (!user || user->IsSysAdmin()) return true;
    const TItemUserPermission* userPermission;
    const TItemRolePermission* rolePermission;
    FindPermission(user, userPermission, rolePermission);
    return CheckPermission(user, userPermission, rolePermission, &item);
}

bool TItemList::CheckPermission(THttpCommand& command, const TItem& item) const {
    if (CheckPermission(CommandUser(command), item)) return true;
    command.Output().Error(u"No permission.");
    command.Output().Value(u"Dimension", TStringView(Dimension()->Name()));
    command.Output().Value(u"Item", TStringView(item.Name()));
    return false;
}

// Gives each permitted item the weight 1, so the sum is their number: three permitted items give
// 3.0. Whatever the array and the sum held before is discarded.
void TItemList::LoadItemFactor(const TUser* user, TItemFactorArray& items, double& sum) const {
    items.clear();
    sum = 0.0;
    const TPermittedItemsPtr permitted = PermittedItems(user);
    for (size_t i = 0; i < Count(); ++i) {
        if (!permitted->Contains(Item(i).Number())) continue;
        items.push_back({&Item(i), 1.0});
        sum += 1.0;
    }
}

TPermittedItemsPtr TItemList::PermittedItems(const THttpCommand& command) const {
    return PermittedItems(CommandUser(command));
}

size_t TItemList::PermittedCount(const TCommandUser* caller) const {
    // A caller that is not a TUser becomes null in the cast and is counted as unrestricted, like a
    // command without a user.
    const TPermittedItemsPtr permitted = PermittedItems(dynamic_cast<const TUser*>(caller));
    if (permitted->All) return Count();
    // Counts only numbers that have an item: of three numbers in the set, one without an item, the
    // result is 2.
    return static_cast<size_t>(std::count_if(permitted->Numbers.begin(), permitted->Numbers.end(),
                                             [&](int32_t number) { return FindItem(number) != nullptr; }));
}

TPermittedItemsPtr TItemList::PermittedItems(const TUser* user) const {
    // One shared set stands for no restriction, so callers without limits cost neither a new set
    // nor the lock below.
    static const TPermittedItemsPtr all = std::make_shared<const TPermittedItems>();
    if (!user || user->IsSysAdmin()) return all;
    const TItemUserPermission* userPermission;
    const TItemRolePermission* rolePermission;
    FindPermission(user, userPermission, rolePermission);
    if (!userPermission && !rolePermission) return all;
    // Guards the cached sets and their version, which this const method changes while others may
    // be reading the same list.
    std::lock_guard<std::mutex> lock(FPermittedMutex);
    // Entries freed since are never met again: any change of the entries counts up the version.
    if (const uint64_t version = PermissionVersion(); version != FPermittedVersion) {
        FPermittedSets.clear();
        FPermittedVersion = version;
    }
    // The key is the pair of entries, not the user. All users of a role who have no entry of their
    // own thus share one set.
    for (const TPermittedSet& set : FPermittedSets)
        if (set.User == userPermission && set.Role == rolePermission) return set.Items;
    auto items = std::make_shared<TPermittedItems>();
    items->All = false;
    // The union needs both number lists ascending: 1000, 1002 with 1001, 1002 gives 1000, 1001,
    // 1002, the common number once. The reserved size is the most it can come to.
    if (userPermission && rolePermission) {
        const std::vector<int32_t>& own = userPermission->List();
        const std::vector<int32_t>& role = rolePermission->List();
        items->Numbers.reserve(own.size() + role.size());
        std::set_union(own.begin(), own.end(), role.begin(), role.end(), std::back_inserter(items->Numbers));
    } else {
        items->Numbers = userPermission ? userPermission->List() : rolePermission->List();
    }
    // The cache and the caller each hold a share, so a set handed out stays usable after the cache
    // is cleared. It then shows the permissions as they were when it was made.
    FPermittedSets.push_back({userPermission, rolePermission, items});
    return items;
}

bool TItemList::ParseSourceSums(THttpCommandStrings& output, const TStringList& values,
                                TSourceTreeSumArray& sums) const {
    const TTreeList& trees = Dimension()->Trees();
    for (const TString& value : values) {
        // A value may hold several entries, each a tree alone or a tree with one of its sums;
        // blank values are passed over. The sums are appended, and those read before an error
        // remain, so after false the caller must not use them.
        if (StrTrimView(value).empty()) continue;
        TStringArrayArray entries;
        ParseSplitList(value, entries);
        for (const TStringArray& parts : entries) {
            if (parts.empty()) continue;
            if (parts.size() > 2) {
                output.Error(u"Invalid tree.");
                return false;
            }
            TIdentifier* identifier;
            if (!trees.ParseIdentifier(output, TStringView(parts[0]), identifier)) return false;
            const TTree& tree = TTreeList::Of(*identifier);
            // A tree named alone stands for its top, that is every item of the tree.
            TString name = kSourceTopSum;
            if (parts.size() == 2) {
                const TTreeSum* sum = tree.FindSum(parts[1]);
                if (!sum) {
                    output.Error(u"Sum not found.");
                    output.Value(u"Tree", TStringView(tree.Name()));
                    output.Value(u"Sum", TStringView(parts[1]));
                    return false;
                }
                // The sum's own spelling is kept, not the one typed.
                name = sum->Name();
            }
            // A source given twice, even in different case, is kept once. Kept are the tree's
            // number and the sum's name, not pointers, so a source is resolved anew when needed
            // and may by then lead nowhere.
            const bool known = std::any_of(sums.begin(), sums.end(), [&](const TSourceTreeSum& source) {
                return source.Tree == tree.Number() && StrSame(source.Sum, name);
            });
            if (!known) sums.push_back({tree.Number(), std::move(name)});
        }
    }
    return true;
}

// Everything is read before anything changes.
bool TItemList::SetItemRolePermission(const TItemPermissionOptions& options, THttpCommandStrings& output,
                                      const TRoleArray& roles) {
    TSourceTreeSumArray sums;
    TIdentifierArray items;
    // The sums are parsed first, and the items only if that went well, so the output gets the
    // errors of one step at a time.
    if (!ParseSourceSums(output, options.Trees, sums) || !ParseIdentifiers(output, options.Items, false, items))
        return false;
    FRolePermissions.Set(roles, sums, ItemsByNumber(items));
    return true;
}

bool TItemList::SetItemUserPermission(const TItemPermissionOptions& options, THttpCommandStrings& output,
                                      const TUserArray& users) {
    TSourceTreeSumArray sums;
    TIdentifierArray items;
    if (!ParseSourceSums(output, options.Trees, sums) || !ParseIdentifiers(output, options.Items, false, items))
        return false;
    FUserPermissions.Set(users, sums, ItemsByNumber(items));
    return true;
}

// A source sum whose tree or sum is gone gives no record; the top is shown as "<Top>".
void TItemList::WriteSourceRecords(TCommandAnswer& answer, const TString& holder, const TItemPermission& permission,
                                   int32_t& records) const {
    // Each record has the holder, the tree, the sum or item, and ten captions. An item given by
    // itself has an empty tree. The counter belongs to the caller and runs on over all holders.
    const TTreeList& trees = Dimension()->Trees();
    for (const TSourceTreeSum& source : permission.SourceSums()) {
        const TTree* tree = trees.Find(source.Tree);
        const TTreeSum* sum = tree ? TItemPermission::ResolveSum(*tree, source.Sum) : nullptr;
        if (!sum) continue;
        answer.WriteString(holder);
        answer.WriteString(tree->Name());
        answer.WriteString(sum->IsTop() ? TStringView(kSourceTopSum) : TStringView(sum->Name()));
        for (size_t c = 0; c < 10; ++c) answer.WriteString(sum->Caption(c));
        ++records;
    }
    for (const TItem* item : permission.SourceItems()) {
        answer.WriteString(holder);
        answer.WriteString(TStringView());
        answer.WriteString(item->Name());
        for (size_t c = 0; c < 10; ++c) answer.WriteString(item->Caption(c));
        ++records;
    }
}

template <typename TTraits>
void TItemList::ShowSources(TCommandAnswer& answer, const TItemPermissionList<TTraits>& list,
                            const typename TItemPermissionList<TTraits>::TObjectArray& holders) const {
    // Administrators are passed over even if they have an entry, since CheckPermission does not
    // hold them to it. Holders without an entry give no record either. The template can stay in
    // this source because both of its uses follow right here.
    answer.WriteFieldsPart();
    answer.InitRecords();
    int32_t records = 0;
    for (const auto* holder : holders) {
        const auto* permission = TTraits::IsAdmin(*holder) ? nullptr : list.FindEntry(holder);
        if (permission) WriteSourceRecords(answer, holder->Name(), *permission, records);
    }
    answer.EndRecords(records);
}

void TItemList::ShowItemRolePermissions(TCommandAnswer& answer, const TRoleArray& roles) const {
    ShowSources(answer, FRolePermissions, roles);
}

void TItemList::ShowItemUserPermissions(TCommandAnswer& answer, const TUserArray& users) const {
    ShowSources(answer, FUserPermissions, users);
}

// This and the calls below pass a change of trees on to both permission lists. A restriction on a
// tree's sum depends on which items lie under it, so telling only one list would leave the other's
// restrictions on the former state.
void TItemList::ChangeTree(const TTree& tree) {
    FRolePermissions.ChangeTree(tree);
    FUserPermissions.ChangeTree(tree);
}

// Sources know their sum by name, so a rename needs both names; otherwise the stored one would no
// longer be found in the tree.
void TItemList::ChangeTreeSum(const TTree& tree, TStringView oldName, TStringView newName) {
    FRolePermissions.ChangeTreeSum(tree, oldName, newName);
    FUserPermissions.ChangeTreeSum(tree, oldName, newName);
}

void TItemList::ChangeTreeList(const TTree& tree) {
    FRolePermissions.ChangeTreeList(tree);
    FUserPermissions.ChangeTreeList(tree);
}

void TItemList::DeleteTree(const std::vector<TTree*>& trees) {
    FRolePermissions.DeleteTree(trees);
    FUserPermissions.DeleteTree(trees);
}

void TItemList::CheckPermissionSources() {
    FRolePermissions.CheckSources();
    FUserPermissions.CheckSources();
}

// ---- Files ---------------------------------------------------------------------------------

TString TItemList::FilePath(TStringView ext) const {
    // Made from the dimension's number, so renaming the dimension does not change where its items
    // are stored.
    return ObjectFileName(Database()->DatabaseDirectory() + u"/Items", Dimension()->Number(), ext);
}

bool TItemList::LoadFile(THttpCommandStrings& output) {
    // Decides how the Items section is read: a user dimension builds its list from the file, a
    // calendar already has its items and only takes over texts. The user permissions are accepted
    // under either of two section names; an unknown section counts as a failure.
    const bool fixed = Dimension()->IsFixed();
    return LoadObjectFile(output, FilePath(u"tdat"), nullptr,
                          [&](TFileReader& reader, int32_t version, const TString& section) {
                              if (section == u"Items") return fixed ? LoadFixedItems(reader) : LoadItems(reader);
                              if (section == kRolePermissionsSection)
                                  return FRolePermissions.LoadSection(reader, version);
                              if (section == kUserPermissionsSection || section == kOldUserPermissionsSection)
                                  return FUserPermissions.LoadSection(reader, version);
                              return false;
                          });
}

// The items of a user dimension replace the list. Those read before a failure stay; an entry
// out of number order or with a name taken already is dropped, as the list could not hold it.
bool TItemList::LoadItems(TFileReader& reader) {
    int32_t count;
    if (!reader.ReadInteger(count)) return false;
    std::vector<std::unique_ptr<TItem>> loaded;
    // The count comes from the file, so the room set aside for it is limited to 0 up to 1048576,
    // lest a damaged count ask for a huge block or a negative one turn into one. A larger
    // dimension still loads; the vector then grows as it goes.
    loaded.reserve(static_cast<size_t>(std::clamp<int32_t>(count, 0, 1 << 20)));
    TStoredItem stored;
    for (int32_t i = 0; i < count && ReadStoredItem(reader, stored); ++i) {
        // Numbers must rise strictly, as the lookups by number rely on it. From 1000, 1002, 1001,
        // 1003 the 1001 is dropped and the other three stay.
        if (!loaded.empty() && stored.Number <= loaded.back()->Number()) continue;
        auto item = std::make_unique<TItem>(Dimension());
        item->SetNumber(stored.Number);
        item->SetName(stored.Name);
        item->SetCaptions(stored.Captions);
        item->ReplaceAttributes(stored.Attributes);
        loaded.push_back(std::move(item));
    }
    // The list is filled by position in one go and its names are sorted once at the end, instead
    // of putting each item into its place by itself.
    Init(loaded.size());
    for (size_t i = 0; i < loaded.size(); ++i) SetIdentifier(std::move(loaded[i]), i);
    SortNames();
    // The name hash holds a name once, so fewer names than items means doubles: five items of
    // which two share a name give four. Of such a pair the item the hash leads to stays, and the
    // other is deleted. Without doubles the walk is spared.
    if (static_cast<size_t>(NameHash().Count()) != Count()) {
        TIdentifierArray doubles;
        for (size_t i = 0; i < Count(); ++i)
            if (FindNameHashIdentifier(Item(i).Name()) != &Item(i)) doubles.push_back(&Item(i));
        DeleteIdentifiers(doubles);
    }
    return !reader.Failed();
}

// The calendar dimensions hold their items from creation; the file only adds what users gave
// them. Their texts are shared between databases, so only what differs is set.
bool TItemList::LoadFixedItems(TFileReader& reader) {
    const bool day = Dimension()->Kind() == TDimensionKind::dkDay;
    int32_t count;
    if (!reader.ReadInteger(count)) return false;
    TStoredItem stored;
    for (int32_t i = 0; i < count && ReadStoredItem(reader, stored); ++i) {
        // Only looks items up, never makes one: an entry whose number the calendar does not have
        // is skipped.
        TItem* item = FindItem(stored.Number);
        if (!item) continue;
        // Calendar names never change; only the texts given to an item are taken.
        // Files hold every calendar item, nearly all as built: comparing first spares a copy each.
        for (size_t c = 0; c < stored.Captions.size(); ++c) {
            if (item->Caption(c) == stored.Captions[c]) continue;
            item->SetCaptions(stored.Captions);
            break;
        }
        // Attributes are added to those the item has, none is removed. For days a stored
        // LastDayOfMonth is passed over, so the file cannot change it; other calendar dimensions
        // take it like any attribute.
        for (const TAttribute& attribute : stored.Attributes)
            if (!day || !StrSame(attribute.Name, u"LastDayOfMonth"))
                item->AddAttribute(attribute.Name, attribute.Value);
    }
    return !reader.Failed();
}

bool TItemList::SaveFile(THttpCommandStrings& output) {
    // A calendar item that still shares the calendar's texts has nothing to store: loading gives
    // it those texts anyway. Only the items given texts of their own are written.
    const TDimension& dimension = *Dimension();
    // Null for a user dimension, and for a calendar one outside a dimension list. All items are
    // then written.
    const TFixedCalendar* calendar =
        dimension.IsFixed() && dimension.Dimensions() ? &dimension.Dimensions()->Calendar() : nullptr;
    std::vector<const TItem*> stored;
    stored.reserve(calendar ? 0 : Count());
    for (size_t i = 0; i < Count(); ++i) {
        const TItem& item = Item(i);
        // Compares the addresses of the text objects, not their contents, which is quick for a
        // whole calendar. An item with a text object of its own is stored even if it reads the
        // same as the built-in one.
        if (!calendar || item.Texts().Get() != calendar->BuiltInTexts(dimension.Kind(), item.Position()))
            stored.push_back(&item);
    }
    // The number of items goes before the items themselves, which is why they are collected first.
    // The order of the fields below is the one ReadStoredItem expects.
    return SaveObjectFile(output, FilePath(u"temp"), nullptr, [&](TFileWriter& writer) {
        writer.WriteString(u"Items");
        writer.WriteInteger(static_cast<int32_t>(stored.size()));
        for (const TItem* item : stored) {
            writer.WriteInteger(item->Number());
            writer.WriteString(item->Name());
            for (size_t c = 0; c < 10; ++c) writer.WriteString(item->Caption(c));
            writer.WriteInteger(static_cast<int32_t>(item->AttributeCount()));
            for (const TAttribute& attribute : item->Attributes()) {
                writer.WriteString(attribute.Name);
                writer.WriteString(attribute.Value);
            }
        }
        // The permission sections follow the items in the same file, so a changed restriction is
        // stored only by saving the items too.
        FRolePermissions.SaveSection(writer);
        FUserPermissions.SaveSection(writer);
    });
}

bool TItemList::SaveText(TTextExport& files, int32_t dimensionNumber, const TString& dimensionName, bool brackets,
                         TTextEncoding coding) {
    // One line per item in list order: its name and captions, a tab, then its attributes as one
    // text. Unlike SaveFile this writes calendar items too when they still have the built-in
    // texts.
    return SaveTextCopy(
        files, u"Dimensions", TextCopyName(dimensionNumber, dimensionName), coding, u"Item", u"Attribute",
        [&](TTextWriter& writer) {
            for (size_t i = 0; i < Count(); ++i) {
                const TItem& item = Item(i);
                writer.WriteLine(CaptionTextLine(item, brackets) + u"\t" + AttributeArrayToText(item.Attributes()));
            }
        });
}

}  // namespace molvex
