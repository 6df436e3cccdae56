#include "model/dimensions/ItemList.h"

#include <algorithm>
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
#include "foundation/UtilFile.h"
#include "foundation/UtilParse.h"
#include "foundation/UtilString.h"
#include "model/dimensions/Dimension.h"
#include "model/dimensions/DimensionList.h"
#include "model/dimensions/DimensionUsers.h"
#include "model/dimensions/FixedCalendar.h"
#include "model/dimensions/ModelDatabase.h"
#include "model/dimensions/UtilFixedDimension.h"
#include "model/formulas/DistributionList.h"
#include "model/formulas/FormulaList.h"
#include "model/trees/Tree.h"
#include "model/trees/TreeList.h"

namespace molvex {

namespace {

struct TTextLess {
    bool operator()(const TString& a, const TString& b) const { return StrCompareText(a, b) < 0; }
};

// The names of the comma lists, sorted as TIdentifier::DeleteAttribute searches them, each name
// once whatever its case.
TStringList AttributeNames(const TStringList& lists) {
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

bool InNames(const TStringList& names, const TString& name) {
    return std::binary_search(names.begin(), names.end(), name, TTextLess());
}

// Item permissions have no place in this list yet; their entries are read past so that files
// holding them still load. Bodies before version 10 hold only the permitted items.
bool SkipPermissionEntries(TFileReader& reader, int32_t version) {
    auto skipIntegers = [&reader] {
        int32_t count = 0, value;
        reader.ReadInteger(count);
        for (int32_t k = 0; k < count && !reader.Failed(); ++k) reader.ReadInteger(value);
    };
    int32_t entries = 0, owner, sums, tree;
    TString sum;
    reader.ReadInteger(entries);
    for (int32_t e = 0; e < entries && !reader.Failed(); ++e) {
        reader.ReadInteger(owner);
        skipIntegers();
        if (version <= 9) continue;
        sums = 0;
        reader.ReadInteger(sums);
        for (int32_t s = 0; s < sums && !reader.Failed(); ++s) {
            reader.ReadInteger(tree);
            reader.ReadString(sum);
        }
        skipIntegers();
    }
    return !reader.Failed();
}

struct TStoredItem {
    int32_t Number = 0;
    TString Name;
    TCaptionArray Captions;
    TAttributeArray Attributes;
};

bool ReadStoredItem(TFileReader& reader, TStoredItem& stored) {
    int32_t attributes;
    if (!reader.ReadInteger(stored.Number) || !reader.ReadString(stored.Name)) return false;
    for (TString& caption : stored.Captions) reader.ReadString(caption);
    if (!reader.ReadInteger(attributes)) return false;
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

TItemList::TItemList(TDimension* dimension, int32_t hashSize) : TIdentifierList(dimension, u"Item", hashSize) {}

TItemList::~TItemList() = default;

TDimension* TItemList::Dimension() const { return static_cast<TDimension*>(Parent()); }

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
        const int64_t offset = int64_t(number) - first;
        if ((*this)[count - 1].Number() - first == static_cast<int64_t>(count) - 1)
            return offset >= 0 && offset < static_cast<int64_t>(count) ? &Item(static_cast<size_t>(offset)) : nullptr;
    }
    return static_cast<TItem*>(FindIdentifier(number));
}

bool TItemList::FindItem(TStringView name, TItem*& item) const {
    item = static_cast<TItem*>(FindNameHashIdentifier(name));
    return item != nullptr;
}

TItem* TItemList::FindItem(TStringView name) const { return static_cast<TItem*>(FindNameHashIdentifier(name)); }

// ---- Deleting ------------------------------------------------------------------------------

// Whatever refers to items lets go of them before they are freed: links and tables first, then
// the dimension's own trees, formulas and distributions.
int32_t TItemList::DeleteItems() {
    TDimension& dimension = *Dimension();
    if (TModelDatabase* database = Database(); database && database->DimensionUsers())
        database->DimensionUsers()->DeleteItems(dimension);
    dimension.Trees().DeleteItems();
    dimension.Formulas().DeleteItems();
    dimension.Distributions().DeleteItems();
    const int32_t count = static_cast<int32_t>(Count());
    Clear();
    return count;
}

int32_t TItemList::DeleteItems(const TIdentifierArray& items) {
    if (items.empty()) return 0;
    TDimension& dimension = *Dimension();
    if (TModelDatabase* database = Database(); database && database->DimensionUsers())
        database->DimensionUsers()->DeleteItems(dimension, items);
    dimension.Trees().DeleteItems(items);
    dimension.Formulas().DeleteItems(items);
    dimension.Distributions().DeleteItems(items);
    return DeleteIdentifiers(items);
}

// ---- Selections ----------------------------------------------------------------------------

bool TItemList::AttributeItems(const TAttribute& attribute, TItemArray& items) const {
    items.clear();
    for (size_t i = 0; i < Count(); ++i)
        if (Item(i).CheckAttribute(attribute)) items.push_back(&Item(i));
    return !items.empty();
}

void TItemList::NumberRangeDateTimeItems(TItem* startItem, TItem* endItem, TItemArray& items) const {
    items.clear();
    if (!startItem || !endItem) return;
    int first = FindIndex(startItem->Number());
    int last = FindIndex(endItem->Number());
    if (first < 0 || last < 0 || &Item(static_cast<size_t>(first)) != startItem ||
        &Item(static_cast<size_t>(last)) != endItem)
        return;
    if (first > last) std::swap(first, last);
    items.reserve(static_cast<size_t>(last - first + 1));
    for (int i = first; i <= last; ++i) items.push_back(&Item(static_cast<size_t>(i)));
}

void TItemList::NameRangeItems(const TString& startName, const TString& endName, TItemArray& items) const {
    items.clear();
    const TNameList& names = Names();
    if (names.Count() == 0) return;
    const bool swapped = StrCompareKey(startName, endName) > 0;
    const TString& from = swapped ? endName : startName;
    const TString& to = swapped ? startName : endName;
    size_t first, last;
    if (!names.FindName(from, first) && first >= names.Count()) return;
    size_t insert;
    if (names.FindName(to, insert)) {
        last = insert;
    } else {
        if (insert == 0) return;
        last = insert - 1;
    }
    if (last < first) return;
    items.reserve(last - first + 1);
    for (size_t i = first; i <= last; ++i) items.push_back(static_cast<TItem*>(names[i]));
    std::sort(items.begin(), items.end(), [](const TItem* a, const TItem* b) { return a->Number() < b->Number(); });
}

// ---- Commands ------------------------------------------------------------------------------

TItem& TItemList::NewItem(const TString& name) {
    auto created = std::make_unique<TItem>(Dimension());
    created->SetName(name);
    TItem& item = static_cast<TItem&>(InsertIdentifier(std::move(created)));
    Dimension()->Trees().AddNewItem(item);
    return item;
}

TItem* TItemList::CreateItem(TDataCommand& command) {
    TItem* created = nullptr;
    command.Guarded(u"421097C2-BBB0-4361-BF85-5A4855119AF2", [&] {
        TString name;
        TCaptionArray captions;
        TAttributeArray attributes;
        if (!ParseCreate(command, name, captions, attributes)) return;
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
    created = 0;
    for (const TString& list : options.Items) {
        TStringArrayArray entries;
        ParseSplitList(list, entries);
        for (TStringArray& parts : entries) {
            if (parts.size() < 11) parts.resize(11);
            for (size_t p = 0; p < parts.size(); ++p) {
                parts[p] = StrRemoveControl(parts[p]);
                if (options.Adjust) parts[p] = CheckCleanName(parts[p]);
                // Unlike a caption, the name may not be blank: an item without a name could never
                // be named again.
                const TStringView label = p == 0 ? u"Item" : p <= 10 ? u"Caption" : u"Attribute";
                if (CheckNameErrorEx(output, label, parts[p], p == 0, true)) return false;
            }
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
            if (parts.size() > 11) {
                TAttributeArray attributes;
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

int32_t TItemList::DeleteDimensionAttribute(const TDeleteDimensionAttributeOptions& options) {
    const TStringList names = AttributeNames(options.Attributes);
    int32_t records = 0;
    for (size_t i = 0; i < Count(); ++i)
        if (Item(i).DeleteAttribute(names)) ++records;
    if (options.DeleteStandard) Dimension()->DeleteStandardAttributes(names);
    return records;
}

void TItemList::DeleteItem(TDataCommand& command) {
    command.Guarded(u"98CAFE4E-9D44-411F-B033-C53926C702F3", [&] {
        TIdentifierArray items;
        if (!ParseIdentifiers(command, true, items)) return;
        const int32_t deleted = DeleteItems(items);
        command.Statistic().Value(u"Records", deleted);
        command.Output().Ok();
    });
}

void TItemList::DeleteItemAttribute(const TDeleteItemAttributeOptions& options, TDataCommand& command) {
    command.Guarded(u"78192A43-E373-4514-BC5A-DF392504C702", [&] {
        TIdentifierArray items;
        if (!ParseIdentifiers(command, true, items)) return;
        const TStringList names = AttributeNames(options.Attributes);
        for (TIdentifier* item : items) item->DeleteAttribute(names);
        command.Statistic().Value(u"Records", static_cast<int32_t>(items.size()));
        command.Output().Ok();
    });
}

void TItemList::EditItem(TDataCommand& command) {
    command.Guarded(u"9AA27F79-8DB9-48B8-A75D-937223F368AE", [&] {
        TString name;
        TCaptionArray captions;
        TAttributeArray attributes;
        TIdentifier* identifier;
        if (!ParseEdit(command, name, captions, attributes, identifier)) return;
        TItem& item = static_cast<TItem&>(*identifier);
        item.SetName(name);
        item.SetCaptions(captions);
        item.ReplaceAttributes(attributes);
        item.ShowItem(command);
    });
}

void TItemList::SetItemAttribute(TDataCommand& command) {
    command.Guarded(u"4BB84B51-AE63-4C31-B154-A3946949F72D", [&] {
        TIdentifierArray items;
        if (!ParseIdentifiers(command, true, items)) return;
        TAttributeArray attributes;
        if (!ParseAttributeParameters(command, false, attributes)) return;
        for (TIdentifier* item : items) item->SetAttributes(attributes);
        command.Statistic().Value(u"Records", static_cast<int32_t>(items.size()));
        command.Output().Ok();
    });
}

// ---- Answers -------------------------------------------------------------------------------

void TItemList::ShowConversionItem(const TConversionItemOptions& options, TDataCommand& command) {
    command.Guarded(u"F4D822C1-18B0-4136-8A68-9E85EF3A773A", [&] {
        TIdentifier* identifier;
        if (!ParseIdentifier(command, false, identifier)) return;
        TDimension* target;
        if (!Database()->Dimensions().CheckDimension(command.Output(), options.Conversion, target)) return;
        if (!target->CheckRead(command)) return;
        TItem* converted = target->IsDateTime() ? ConvertItem(static_cast<TItem&>(*identifier), *target) : nullptr;
        if (!converted || converted == ConversionErrorItem()) {
            command.Output().Error(u"Invalid conversion.");
            command.Output().Value(u"Conversion", target->Name());
            return;
        }
        converted->ShowItem(command);
    });
}

void TItemList::ShowConversionItems(TDataCommand& command) {
    command.Guarded(u"19DF4669-54C0-49E2-A25F-34294CCBAF16", [&] {
        TIdentifier* identifier;
        if (!ParseIdentifier(command, false, identifier)) return;
        TItem& item = static_cast<TItem&>(*identifier);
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
        command.WriteFieldsPart();
        command.InitRecords();
        int32_t records = 0;
        if (first != TDimensionKind::dkDefault) {
            const TDimensionList& dimensions = Database()->Dimensions();
            for (int kind = static_cast<int>(first); kind <= static_cast<int>(last); ++kind) {
                TDimension* target = dimensions.FixedDimension(static_cast<TDimensionKind>(kind));
                if (!target) continue;
                TItem* converted = ConvertItem(item, *target);
                if (!converted || converted == ConversionErrorItem()) continue;
                command.WriteString(target->Name());
                command.WriteString(target->OriginalName());
                converted->WriteRecord(command);
                ++records;
            }
        }
        command.EndRecords(records);
    });
}

void TItemList::ShowItem(TDataCommand& command) {
    command.Guarded(u"969C2710-C15E-4285-A0E1-551068E173B5", [&] {
        TIdentifier* identifier;
        if (ParseIdentifier(command, false, identifier)) static_cast<TItem*>(identifier)->ShowItem(command);
    });
}

void TItemList::ShowItemAttributes(const TShowItemAttributesOptions& options, TDataCommand& command) {
    command.Guarded(u"BB9155AA-4810-4547-9D5E-E73FED07E276", [&] {
        const int32_t maxRecords = options.MaxRecords;
        const TStringList names = AttributeNames(options.Attributes);
        // Of names or values that differ only in case the first met stays.
        std::map<TString, std::map<TString, bool, TTextLess>, TTextLess> table;
        for (size_t i = 0; i < Count(); ++i) {
            for (const TAttribute& attribute : Item(i).Attributes()) {
                if (!names.empty() && !InNames(names, attribute.Name)) continue;
                table[attribute.Name].emplace(attribute.Value, true);
            }
        }
        command.WriteFieldsPart();
        command.InitRecords();
        int32_t records = 0;
        for (const auto& [name, values] : table) {
            for (const auto& entry : values) {
                if (maxRecords > 0 && records >= maxRecords) break;
                command.WriteString(name);
                command.WriteString(entry.first);
                ++records;
            }
        }
        command.EndRecords(records);
    });
}

void TItemList::ShowItems(TDataCommand& command) {
    command.Guarded(u"651E537D-C0D0-49DE-8A7E-33C2B253ACFA", [&] {
        TListingOptions options;
        options.StartRecord = true;
        ShowListing(
            command, [&](TIdentifier& item) { static_cast<TItem&>(item).WriteRecord(command); }, options);
    });
}

// Without an Item parameter, or with only blank ones, every item is listed.
void TItemList::ShowItemTables(const TTablesOptions& options, TDataCommand& command) {
    command.Guarded(u"8B7D596C-7B3E-485D-9356-86EC1D3D229A", [&] {
        TIdentifierArray selection;
        if (!ParseIdentifiers(command, false, selection)) return;
        if (selection.empty())
            for (size_t i = 0; i < Count(); ++i) selection.push_back(&Item(i));
        if (selection.empty()) {
            command.Output().Error(u"No items.");
            return;
        }
        std::vector<TDimensionTable*> tables;
        if (!Database()->Dimensions().ParseTables(options.Tables, command.Output(), tables)) return;
        const TDimension& dimension = *Dimension();
        std::erase_if(tables, [&](const TDimensionTable* table) { return !table->HoldsDimension(dimension); });
        // Selected items sorted by number, so each table's walk strikes what it uses from one copy.
        TItemArray byNumber;
        byNumber.reserve(selection.size());
        for (TIdentifier* identifier : selection) byNumber.push_back(static_cast<TItem*>(identifier));
        std::sort(byNumber.begin(), byNumber.end(),
                  [](const TItem* a, const TItem* b) { return a->Number() < b->Number(); });
        std::map<const TIdentifier*, TString> texts;
        for (const TDimensionTable* table : tables) {
            TItemArray unused = byNumber;
            table->UnusedItems(dimension, unused);
            const TString name = options.Brackets ? StrBracket(table->TableName()) : table->TableName();
            for (TItem* item : byNumber) {
                if (std::binary_search(unused.begin(), unused.end(), item,
                                       [](const TItem* a, const TItem* b) { return a->Number() < b->Number(); }))
                    continue;
                TString& text = texts[item];
                if (!text.empty()) text += u',';
                text += name;
            }
        }
        command.WriteFieldsPart();
        command.InitRecords();
        int32_t records = 0;
        for (TIdentifier* identifier : selection) {
            auto found = texts.find(identifier);
            const TString text = found == texts.end() ? TString() : found->second;
            if (text.empty() && !options.Nulls) continue;
            static_cast<TItem*>(identifier)->WriteRecord(command);
            command.WriteString(text);
            ++records;
        }
        command.EndRecords(records);
    });
}

// One walk per tree strikes the items it holds from a copy of the selection.
void TItemList::ShowItemTrees(const TItemTreesOptions& options, TDataCommand& command) {
    TIdentifierArray selection;
    if (!ParseIdentifiers(command, false, selection)) return;
    if (selection.empty())
        for (size_t i = 0; i < Count(); ++i) selection.push_back(&Item(i));
    if (selection.empty()) {
        command.Output().Error(u"No items.");
        return;
    }
    const TTreeList& treeList = Dimension()->Trees();
    TIdentifierArray trees;
    if (command.Given(treeList.Key())) {
        if (!treeList.ParseIdentifiers(command, false, trees)) return;
    } else {
        for (size_t i = 0; i < treeList.Count(); ++i) trees.push_back(&treeList[i]);
    }
    std::stable_sort(trees.begin(), trees.end(), [](const TIdentifier* a, const TIdentifier* b) {
        return StrCompareText(a->Name(), b->Name()) < 0;
    });
    TItemArray byNumber;
    byNumber.reserve(selection.size());
    for (TIdentifier* identifier : selection) byNumber.push_back(static_cast<TItem*>(identifier));
    const auto numberLess = [](const TItem* a, const TItem* b) { return a->Number() < b->Number(); };
    std::sort(byNumber.begin(), byNumber.end(), numberLess);
    std::map<const TIdentifier*, TString> texts;
    for (const TIdentifier* identifier : trees) {
        const TTree& tree = static_cast<const TTree&>(*identifier);
        TItemArray unused = byNumber;
        tree.UnusedItems(unused);
        const TString name = options.Brackets ? StrBracket(tree.Name()) : tree.Name();
        for (TItem* item : byNumber) {
            if (std::binary_search(unused.begin(), unused.end(), item, numberLess)) continue;
            TString& text = texts[item];
            if (!text.empty()) text += u',';
            text += name;
        }
    }
    command.WriteFieldsPart();
    command.InitRecords();
    int32_t records = 0;
    for (TIdentifier* identifier : selection) {
        const auto found = texts.find(identifier);
        const TString text = found == texts.end() ? TString() : found->second;
        if (text.empty() && !options.Nulls) continue;
        static_cast<TItem*>(identifier)->WriteRecord(command);
        command.WriteString(text);
        ++records;
    }
    command.EndRecords(records);
}

void TItemList::ShowOffsetItem(const TItemOffsetOptions& options, TDataCommand& command) {
    command.Guarded(u"3B6130B4-500F-40A2-A539-045EF3EB0B0F", [&] {
        TIdentifier* identifier;
        if (!ParseIdentifier(command, false, identifier)) return;
        TItem* item = static_cast<TItem*>(identifier);
        if (options.Offset != 0 && Dimension()->IsDateTimeMain() && Database())
            item = OffsetItem(*item, options.Offset, Database()->OffsetMonth());
        item->ShowItem(command);
    });
}

void TItemList::ShowCurrentItem(const TItemOffsetOptions& options, TDataCommand& command) {
    command.Guarded(u"76D037A7-1460-498B-81BE-9800631B20A9", [&] {
        const TDimension& dimension = *Dimension();
        TDimension* days = Database() ? Database()->Dimensions().DayDimension() : nullptr;
        TItem* item = nullptr;
        if (dimension.IsDate() && days) {
            int year, month, day;
            DecodeDate(Clock().Now(), year, month, day);
            if (TItem* today = days->Items().FindItem(year * 10000 + month * 100 + day)) {
                item = ConvertItem(*today, dimension);
                if (item == ConversionErrorItem()) item = nullptr;
            }
        }
        if (item && options.Offset != 0) item = OffsetItem(*item, options.Offset, Database()->OffsetMonth());
        command.WriteFieldsPart();
        command.InitRecords();
        if (item) {
            command.WriteString(item->Name());
            for (size_t c = 0; c < 10; ++c) command.WriteString(item->Caption(c));
        }
        command.EndRecords(item ? 1 : 0);
    });
}

// ---- Files ---------------------------------------------------------------------------------

TString TItemList::FilePath(TStringView ext) const {
    return ObjectFileName(Database()->DatabaseDirectory() + u"/Items", Dimension()->Number(), ext);
}

bool TItemList::LoadFile(TDataCommand& command) {
    const bool fixed = Dimension()->IsFixed();
    return LoadObjectFile(
        command, FilePath(u"tdat"), nullptr, [&](TFileReader& reader, int32_t version, const TString& section) {
            if (section == u"Items") return fixed ? LoadFixedItems(reader) : LoadItems(reader);
            if (section == u"RolePermissions" || section == u"UserPermissions" || section == u"Permissions")
                return SkipPermissionEntries(reader, version);
            return false;
        });
}

// The items of a user dimension replace the list. Those read before a failure stay; an entry
// out of number order or with a name taken already is dropped, as the list could not hold it.
bool TItemList::LoadItems(TFileReader& reader) {
    int32_t count;
    if (!reader.ReadInteger(count)) return false;
    std::vector<std::unique_ptr<TItem>> loaded;
    loaded.reserve(static_cast<size_t>(std::clamp<int32_t>(count, 0, 1 << 20)));
    TStoredItem stored;
    for (int32_t i = 0; i < count && ReadStoredItem(reader, stored); ++i) {
        if (!loaded.empty() && stored.Number <= loaded.back()->Number()) continue;
        auto item = std::make_unique<TItem>(Dimension());
        item->SetNumber(stored.Number);
        item->SetName(stored.Name);
        item->SetCaptions(stored.Captions);
        item->ReplaceAttributes(stored.Attributes);
        loaded.push_back(std::move(item));
    }
    Init(loaded.size());
    for (size_t i = 0; i < loaded.size(); ++i) SetIdentifier(std::move(loaded[i]), i);
    SortNames();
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
        TItem* item = FindItem(stored.Number);
        if (!item) continue;
        // Calendar names never change; only the texts given to an item are taken.
        // Files hold every calendar item, nearly all as built: comparing first spares a copy each.
        for (size_t c = 0; c < stored.Captions.size(); ++c) {
            if (item->Caption(c) == stored.Captions[c]) continue;
            item->SetCaptions(stored.Captions);
            break;
        }
        for (const TAttribute& attribute : stored.Attributes)
            if (!day || !StrSame(attribute.Name, u"LastDayOfMonth"))
                item->AddAttribute(attribute.Name, attribute.Value);
    }
    return !reader.Failed();
}

bool TItemList::SaveFile(TDataCommand& command) {
    // A calendar item that still shares the calendar's texts has nothing to store: loading gives
    // it those texts anyway. Only the items given texts of their own are written.
    const TDimension& dimension = *Dimension();
    const TFixedCalendar* calendar =
        dimension.IsFixed() && dimension.Dimensions() ? &dimension.Dimensions()->Calendar() : nullptr;
    std::vector<const TItem*> stored;
    stored.reserve(calendar ? 0 : Count());
    for (size_t i = 0; i < Count(); ++i) {
        const TItem& item = Item(i);
        if (!calendar || item.Texts().Get() != calendar->BuiltInTexts(dimension.Kind(), item.Position()))
            stored.push_back(&item);
    }
    return SaveObjectFile(command, FilePath(u"temp"), nullptr, [&](TFileWriter& writer) {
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
        writer.WriteString(u"RolePermissions");
        writer.WriteInteger(int32_t(0));
        writer.WriteString(u"UserPermissions");
        writer.WriteInteger(int32_t(0));
    });
}

bool TItemList::SaveText(TTextExport& files, int32_t dimensionNumber, const TString& dimensionName, bool brackets,
                         TTextEncoding coding) {
    try {
        // The export cuts a name too long for a file name.
        const TString path = files.Add(u"Dimensions", IntToStr(dimensionNumber) + u"#" + FileCleanName(dimensionName));
        TTextWriter writer;
        if (OpenCaptionTextFile(writer, path, coding, u"Item", u"Attribute")) {
            for (size_t i = 0; i < Count(); ++i) {
                const TItem& item = Item(i);
                writer.WriteLine(CaptionTextLine(item, brackets) + u"\t" + AttributeArrayToText(item.Attributes()));
            }
        }
        return files.Close(writer, path);
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace molvex
