#include "model/tables/TableStorage.h"

#include <algorithm>

#include "command/CommandHost.h"
#include "command/DataCommand.h"
#include "command/UtilObjectFile.h"
#include "foundation/FileSystem.h"
#include "foundation/Log.h"
#include "foundation/TextExport.h"
#include "foundation/TextWriter.h"
#include "foundation/UtilFile.h"
#include "foundation/UtilString.h"
#include "model/dimensions/Dimension.h"
#include "model/dimensions/DimensionList.h"
#include "model/dimensions/ItemList.h"
#include "model/dimensions/ModelDatabase.h"
#include "model/links/Link.h"
#include "model/links/LinkList.h"
#include "model/tables/Table.h"
#include "model/tables/TableVisual.h"
#include "model/tables/UtilTableText.h"
#include "model/tables/query/LevelDimensions.h"
#include "storage/RecordCache.h"
#include "storage/TypeItemConversion.h"
#include "storage/UtilValueCalc.h"

namespace molvex {

namespace {

// The number of the global "<Top>" item, which the root of a storage file stands for.
constexpr int32_t kTopItemNumber = 1;

std::vector<int32_t> ItemNumbers(const TItemArray& items) {
    std::vector<int32_t> numbers;
    numbers.reserve(items.size());
    for (const TItem* item : items) numbers.push_back(item->Number());
    std::sort(numbers.begin(), numbers.end());
    return numbers;
}

}  // namespace

TTableStorage::TTableStorage(TTable* table, TModelDatabase& database) : FTable(table), FDatabase(database) {}

// A table goes with its links: whatever deletes it (Delete Table, the deletion of one of its
// dimensions, the database's end) leaves no link pointing at its storage.
TTableStorage::~TTableStorage() {
    if (TLinkList* links = LinkList()) links->DeleteStorage(*this);
}

TLinkList* TTableStorage::LinkList() const {
    for (const std::vector<TTableLink*>* list : {&FSourceLinks, &FDestinationLinks})
        for (TTableLink* entry : *list)
            if (auto* link = dynamic_cast<TLink*>(entry); link && link->Parent())
                return dynamic_cast<TLinkList*>(link->Parent());
    return nullptr;
}

// ---- Links and visual ----------------------------------------------------------------------

TTableLink* TTableStorage::SourceLink(int32_t index) const {
    return index < 0 || index >= SourceLinksCount() ? nullptr : FSourceLinks[static_cast<size_t>(index)];
}

TTableLink* TTableStorage::DestinationLink(int32_t index) const {
    return index < 0 || index >= DestinationLinksCount() ? nullptr : FDestinationLinks[static_cast<size_t>(index)];
}

void TTableStorage::DeleteLink(const TTableLink& link) {
    std::erase(FSourceLinks, &link);
    std::erase(FDestinationLinks, &link);
}

bool TTableStorage::CheckDestinationDerivation() const {
    return std::any_of(FDestinationLinks.begin(), FDestinationLinks.end(),
                       [](const TTableLink* link) { return link->IsDerivation(); });
}

void TTableStorage::SetVisual(std::unique_ptr<TTableVisual> visual) {
    FVisual = std::move(visual);
    InitVisual();
}

// Every record runs through the propagation as an unchanged write, so its calculated fields and
// what the links derive from them follow the new visual.
void TTableStorage::InitVisual() {
    if (!FVisual && FSourceLinks.empty()) return;
    std::vector<std::vector<int32_t>> keys;
    Walk([](int32_t, int32_t) { return true; },
         [&](const int32_t* items, uint32_t) { keys.emplace_back(items, items + DimensionsCount()); });
    // Only the source links read the old values.
    TStorageValue old;
    TStorageValue* const keep = FSourceLinks.empty() ? nullptr : &old;
    for (const std::vector<int32_t>& items : keys) {
        const TRecordRef record = GetRecord(items);
        if (record == kNoRecord) continue;
        if (keep) GetValue(record, old);
        AfterSetTableRecord(nullptr, items, keep, record, false);
    }
}

bool TTableStorage::CheckVisual(std::span<const int32_t> items, std::span<const TStorageDouble> doubles,
                                std::span<const TStorageString> strings, bool add, THttpCommandStrings& output) {
    if (!ChecksVisual()) return true;
    const TRecordRef record = GetRecord(items);
    WrittenValue(record, doubles, strings, add, FCheckScratch);
    FVisual->BeginCheck();
    const bool finite = FVisual->Check(items, FCheckScratch, record == kNoRecord, output);
    FVisual->EndCheck();
    return finite;
}

// ---- Structure -----------------------------------------------------------------------------

void TTableStorage::CreateDoubles(const TStringList& names) { AddDoubles(names, TValueCalc::vcSet, false); }

void TTableStorage::CreateStrings(const TStringList& names) { AddStrings(names, TValueCalc::vcSet, false); }

// The level goes with the dimension: the visual's inputs that read a later level move down, those that
// read the removed one read nothing.
void TTableStorage::DeleteDimensions(const TDimensionArray& dimensions) {
    for (const TDimension* dimension : dimensions) {
        const int32_t level = TStorage::DeleteDimension(dimension->Number());
        if (level >= 0 && FVisual) FVisual->DeleteFields(TStorageFieldKind::fkDimension, {level});
    }
}

void TTableStorage::MoveDimension(bool up, int32_t level) {
    if (TStorage::MoveDimension(up, level) && FVisual) FVisual->MoveField(TStorageFieldKind::fkDimension, up, level);
}

void TTableStorage::MoveDouble(bool up, int32_t index) {
    if ((up && index == 0) || (!up && index == DoublesCount() - 1)) return;
    TStorage::MoveDouble(up, index);
    if (TLinkList* links = LinkList()) links->MoveDouble(*this, index, up ? index - 1 : index + 1);
    if (FVisual) FVisual->MoveField(TStorageFieldKind::fkDouble, up, index);
}

void TTableStorage::MoveString(bool up, int32_t index) {
    if ((up && index == 0) || (!up && index == StringsCount() - 1)) return;
    TStorage::MoveString(up, index);
    if (FVisual) FVisual->MoveField(TStorageFieldKind::fkString, up, index);
}

// The recomputation after a field went is not sent along the links: the values that remain did not
// change.
void TTableStorage::DeleteDoubles(const std::vector<int32_t>& indexes) {
    if (indexes.empty()) return;
    TStorage::DeleteDoubles(indexes);
    if (TLinkList* links = LinkList()) links->DeleteDoubles(*this, indexes);
    FieldsDeleted(TStorageFieldKind::fkDouble, indexes);
}

void TTableStorage::DeleteStrings(const std::vector<int32_t>& indexes) {
    if (indexes.empty()) return;
    TStorage::DeleteStrings(indexes);
    FieldsDeleted(TStorageFieldKind::fkString, indexes);
}

void TTableStorage::FieldsDeleted(TStorageFieldKind kind, const std::vector<int32_t>& indexes) {
    if (!FVisual) return;
    FVisual->DeleteFields(kind, indexes);
    Walk([](int32_t, int32_t) { return true; },
         [&](const int32_t* items, uint32_t position) {
             FVisual->Run(*this, std::span<const int32_t>(items, static_cast<size_t>(DimensionsCount())), position,
                          false);
         });
}

int64_t TTableStorage::Clear() {
    const int64_t count = TStorage::Clear();
    for (TTableLink* link : FSourceLinks) link->ClearDestination();
    return count;
}

// ---- The write path ------------------------------------------------------------------------

TRecordRef TTableStorage::SetTableRecord(std::span<const int32_t> items, std::span<const TStorageDouble> doubles,
                                         std::span<const TStorageString> strings, bool add, bool& isNew) {
    // Only the source links read the old values.
    TStorageValue old;
    TStorageValue* const keep = FSourceLinks.empty() ? nullptr : &old;
    const TRecordRef record = SetRecord(items, doubles, strings, add, isNew, keep);
    if (record == kNoRecord) return record;
    return AfterSetTableRecord(nullptr, items, keep, record, isNew);
}

TRecordRef TTableStorage::SetTableRecordCache(std::span<const int32_t> items, std::span<const TStorageDouble> doubles,
                                              std::span<const TStorageString> strings, TRecordCache& cache, bool add,
                                              bool& isNew) {
    // Without a visual that computes something, or links, nothing follows the write. Only the
    // source links read the old values (to send the change), so without them the copy is not taken.
    if (!HasVisual() && FSourceLinks.empty() && FDestinationLinks.empty())
        return SetRecordCache(items, doubles, strings, cache, add, isNew);
    if (FSourceLinks.empty()) {
        const TRecordRef record = SetRecordCache(items, doubles, strings, cache, add, isNew);
        if (record == kNoRecord) return record;
        return AfterSetTableRecord(nullptr, items, nullptr, record, isNew);
    }
    // The old values land in a scratch of the storage, so a writer of many records allocates none
    // per record; a write made while this table's change is being pushed keeps its own.
    TStorageValue local;
    TStorageValue& old = FPending.Items ? local : FOldScratch;
    const TRecordRef record = SetRecordCache(items, doubles, strings, cache, add, isNew, &old);
    if (record == kNoRecord) return record;
    return AfterSetTableRecord(nullptr, items, &old, record, isNew);
}

TRecordRef TTableStorage::AfterSetTableRecord(const TTableLink* from, std::span<const int32_t> items,
                                              const TStorageValue* oldValue, TRecordRef record, bool isNew) {
    if (isNew)
        for (TTableLink* link : FDestinationLinks)
            if (link != from) link->DestinationValue(*this, items, record);
    if (FVisual) FVisual->Run(*this, items, record, isNew);
    if (FSourceLinks.empty()) return record;
    TStorageValue local;
    TStorageValue& change = FPending.Items ? local : FChangeScratch;
    GetValue(record, change);
    if (oldValue)
        for (size_t i = 0; i < change.Doubles.size() && i < oldValue->Doubles.size(); ++i)
            change.Doubles[i] -= oldValue->Doubles[i];
    const uint64_t version = Version();
    const TPendingChange outer = FPending;
    FPending = {items.data(), &change, 0};
    for (size_t index = 0; index < FSourceLinks.size(); ++index) {
        FPending.Link = index;
        if (FSourceLinks[index] != from) FSourceLinks[index]->SourceValue(items, change, isNew ? 1 : 0);
    }
    FPending = outer;
    // A new record downstream may have summed this table (a second link into the same table),
    // and the walk that did orders the records, which moves them.
    if (Version() != version) record = GetRecord(items);
    return record;
}

// ---- Links -----------------------------------------------------------------------------------

namespace {

// Visits the records a link's match reaches, following a given item by binary search and scanning
// only the levels that take every child or a converted item. items receives the record's key.
template <typename TVisit>
void WalkMatch(const TStorage& storage, const TLinkLevelMatch* match, int32_t level, uint32_t begin, uint32_t end,
               int32_t* items, TVisit& visit) {
    const TLinkLevelMatch& want = match[level];
    const int32_t* levelItems = storage.LevelItems(level);
    const bool last = level == storage.LastLevel();
    const auto take = [&](uint32_t position) {
        items[level] = levelItems[position];
        if (last)
            visit(position);
        else
            WalkMatch(storage, match, level + 1, storage.ChildBegin(level, position), storage.ChildEnd(level, position),
                      items, visit);
    };
    if (want.Item >= 0 && !want.Conversion) {
        const uint32_t position = storage.FindNode(level, begin, end, want.Item);
        if (position != TStorage::kNoNode) take(position);
        return;
    }
    for (uint32_t position = begin; position < end; ++position)
        if (want.Item < 0 || want.Conversion->Convert(levelItems[position]) == want.Item) take(position);
}

template <typename TVisit>
void WalkMatch(const TStorage& storage, const TLinkLevelMatchArray& match, std::vector<int32_t>& items,
               TVisit&& visit) {
    if (storage.DimensionsCount() == 0 || match.size() != static_cast<size_t>(storage.DimensionsCount())) return;
    storage.Order();
    items.resize(match.size());
    WalkMatch(storage, match.data(), 0, 0, storage.LevelSize(0), items.data(), visit);
}

// Whether every level names one item as it stands, so the record is found by its key.
bool Exact(const TLinkLevelMatchArray& match) {
    return std::all_of(match.begin(), match.end(),
                       [](const TLinkLevelMatch& level) { return level.Item >= 0 && !level.Conversion; });
}

}  // namespace

bool TTableStorage::CheckRecursion(THttpCommandStrings& output) const {
    if (FSourceLinks.empty()) return true;
    output.Error(u"Link is recursion.");
    return false;
}

bool TTableStorage::CheckDestinationLinks(THttpCommandStrings& output, std::span<const TStorageDouble> doubles) const {
    if (FDestinationLinks.empty()) return true;
    const std::vector<TStorageDoubleArray> lists{TStorageDoubleArray(doubles.begin(), doubles.end())};
    return CheckDestinationLinks(output, lists);
}

bool TTableStorage::CheckDestinationLinks(THttpCommandStrings& output,
                                          const std::vector<TStorageDoubleArray>& doubles) const {
    for (const TTableLink* entry : FDestinationLinks) {
        const auto* link = dynamic_cast<const TLink*>(entry);
        if (!link) continue;
        for (const TStorageDoubleArray& list : doubles)
            for (const TStorageDouble& value : list) {
                if (!link->FeedsDouble(value.Index)) continue;
                output.Error(u"Link is active.");
                output.Value(u"Double", TStringView(Doubles()[static_cast<size_t>(value.Index)].Name));
                output.Value(u"Link", TStringView(link->Name()));
                return false;
            }
    }
    return true;
}

bool TTableStorage::CheckDestinationLinkField(TStringView field) const {
    return std::any_of(FDestinationLinks.begin(), FDestinationLinks.end(), [&](const TTableLink* entry) {
        const auto* link = dynamic_cast<const TLink*>(entry);
        return link && link->FindDestinationField(field) >= 0;
    });
}

void TTableStorage::LoadDestinationLinkInfos(TLinkInfoArray& infos) const {
    infos.clear();
    for (TTableLink* entry : FDestinationLinks) {
        auto* link = dynamic_cast<TLink*>(entry);
        if (!link) continue;
        for (const TLinkField& pair : link->Doubles()) {
            if (pair.Destination < 0 || pair.Destination >= DoublesCount()) continue;
            const TString& name = Doubles()[static_cast<size_t>(pair.Destination)].Name;
            const auto at = std::lower_bound(
                infos.begin(), infos.end(), name,
                [](const TLinkInfo& info, const TString& key) { return StrCompareText(info.Field, key) < 0; });
            if (at != infos.end() && StrCompareText(at->Field, name) == 0) continue;
            infos.insert(at, TLinkInfo{name, link});
        }
    }
}

TRecordRef TTableStorage::AddLinked(TLink& link, std::span<const int32_t> items, TRecordRef record,
                                    std::span<const TStorageDouble> additions) {
    TStorageValue* const old = FSourceLinks.empty() ? nullptr : &link.OldValue();
    if (old) GetValue(record, *old);
    for (const TStorageDouble& add : additions)
        SetDoubleValue(record, add.Index, DoubleValue(record, add.Index) + add.Value);
    return AfterSetTableRecord(&link, items, old, record, false);
}

void TTableStorage::SetSourceValue(TLink& link, std::span<const int32_t> items, const TStorageValue& change,
                                   int32_t mark) {
    if (!HasDerivationCounts()) KeepDerivationCounts(true);
    const std::span<const TStorageDouble> additions = link.Additions(change);
    TStorageValue* const old = FSourceLinks.empty() ? nullptr : &link.OldValue();
    bool isNew = false;
    TRecordRef record = SetRecordCache(items, additions, {}, link.DestinationCache(), true, isNew, old);
    if (record == kNoRecord) return;
    record = AfterSetTableRecord(&link, items, old, record, isNew);
    if (mark == 0) return;
    const int64_t count = DerivationCount(record) + mark;
    // The removal is not sent on: the record's own destinations had the change above.
    if (count <= 0)
        DeleteRecord(items);
    else
        SetDerivationCount(record, count);
}

void TTableStorage::UpdateSourceValue(TLink& link, const TLinkLevelMatchArray& match, const TStorageValue& change) {
    if (Count() == 0) return;
    const std::span<const TStorageDouble> additions = link.Additions(change);
    if (Exact(match)) {
        int32_t key[64];
        if (match.size() <= std::size(key)) {
            for (size_t level = 0; level < match.size(); ++level) key[level] = match[level].Item;
            const std::span<const int32_t> items(key, match.size());
            const TRecordRef record = GetRecord(items);
            if (record != kNoRecord) AddLinked(link, items, record, additions);
            return;
        }
    }
    std::vector<int32_t> items;
    WalkMatch(*this, match, items, [&](uint32_t position) { AddLinked(link, items, position, additions); });
}

void TTableStorage::UpdateDestinationValue(TLink& link, const TLinkLevelMatchArray& match, TTableStorage& destination,
                                           TRecordRef record) {
    for (const TLinkField& pair : link.Doubles()) destination.SetDoubleValue(record, pair.Destination, 0);
    if (Count() == 0) return;
    // While a write of this table is being pushed, a link that has not pushed it yet must sum the
    // written record as it was before: the push that follows brings the change.
    const TStorageValue* pending = nullptr;
    if (FPending.Items) {
        const auto at = std::find(FSourceLinks.begin(), FSourceLinks.end(), &link);
        if (at != FSourceLinks.end() && static_cast<size_t>(at - FSourceLinks.begin()) > FPending.Link)
            pending = FPending.Change;
    }
    std::vector<int32_t> items;
    WalkMatch(*this, match, items, [&](uint32_t position) {
        const bool before = pending && std::equal(items.begin(), items.end(), FPending.Items);
        for (const TLinkField& pair : link.Doubles()) {
            double value = DoubleValue(position, pair.Source);
            if (before) value -= pending->Doubles[static_cast<size_t>(pair.Source)];
            destination.SetDoubleValue(record, pair.Destination,
                                       destination.DoubleValue(record, pair.Destination) + value);
        }
    });
}

void TTableStorage::InitLink(TLink& link) {
    if (Count() == 0) return;
    if (link.FillConsolidated()) return;
    TStorageValue value;
    Walk([](int32_t, int32_t) { return true; },
         [&](const int32_t* items, uint32_t position) {
             GetValue(position, value);
             link.SourceValue(std::span<const int32_t>(items, static_cast<size_t>(DimensionsCount())), value, 1);
         });
}

// Through the write path, so the destination's visual and its own links follow.
void TTableStorage::ClearDestinationValue(TLink& link) {
    if (Count() == 0) return;
    std::vector<TStorageDouble> zeros;
    for (const TLinkField& pair : link.Doubles()) zeros.push_back({pair.Destination, 0.0});
    std::vector<std::vector<int32_t>> keys;
    Walk([](int32_t, int32_t) { return true; },
         [&](const int32_t* items, uint32_t) { keys.emplace_back(items, items + DimensionsCount()); });
    for (const std::vector<int32_t>& items : keys) {
        bool isNew = false;
        SetTableRecord(items, zeros, {}, false, isNew);
    }
}

// ---- Removal and items in use --------------------------------------------------------------

void TTableStorage::SendRemoval(std::span<const int32_t> items, TRecordRef record) {
    if (FSourceLinks.empty()) return;
    TStorageValue change;
    GetValue(record, change);
    for (double& value : change.Doubles) value = -value;
    for (TTableLink* link : FSourceLinks) link->SourceValue(items, change, -1);
}

bool TTableStorage::Derived(TRecordRef record) const { return HasDerivationCounts() && DerivationCount(record) > 0; }

int64_t TTableStorage::DeleteItems(const TDimension& dimension, const TItemArray& items) {
    const int32_t level = FindDimension(dimension.Number());
    if (level < 0 || items.empty() || Count() == 0) return 0;
    const std::vector<int32_t> numbers = ItemNumbers(items);
    return SaveAndDeleteRecords(
        [&](int32_t at, int32_t item) {
            return at != level || std::binary_search(numbers.begin(), numbers.end(), item);
        },
        [](const int32_t*, uint32_t) { return true; }, nullptr);
}

int64_t TTableStorage::Clean() {
    return SaveAndDeleteRecords([](int32_t, int32_t) { return true; },
                                [&](const int32_t*, uint32_t position) { return IsEmpty(position); }, nullptr);
}

void TTableStorage::UnusedItems(const TDimension& dimension, TItemArray& items) const {
    const int32_t level = FindDimension(dimension.Number());
    if (level < 0 || items.empty()) return;
    const std::vector<int32_t> used = TStorage::GetItems(level);
    std::erase_if(items,
                  [&](const TItem* item) { return std::binary_search(used.begin(), used.end(), item->Number()); });
}

std::vector<int32_t> TTableStorage::GetItems(const TDimension& dimension) const {
    const int32_t level = FindDimension(dimension.Number());
    return level < 0 ? std::vector<int32_t>() : TStorage::GetItems(level);
}

// ---- Files ---------------------------------------------------------------------------------

// The records as a tree, one node per item of every level above the last, depth first in item
// order: the engine's level arrays are that walk already.
bool TTableStorage::SaveFile(THttpCommandStrings& output, int32_t number) const {
    const TString path = ObjectFileName(FDatabase.DatabaseDirectory() + u"/Storages", number, u"temp");
    return SaveObjectFile(output, path, nullptr, [&](TFileWriter& writer) {
        writer.WriteString(u"Dimensions");
        writer.WriteInteger(DimensionsCount());
        for (const TStorageDimension& dimension : Dimensions()) writer.WriteInteger(dimension.Number);
        const auto writeFields = [&](TStringView section, const TFieldArray& fields) {
            writer.WriteString(section);
            writer.WriteInteger(static_cast<int32_t>(fields.size()));
            for (const TField& field : fields) {
                writer.WriteString(field.Name);
                writer.WriteString(ValueCalcToText(field.ValueCalc));
            }
        };
        writeFields(u"Doubles", Doubles());
        writeFields(u"Strings", Strings());
        writer.WriteString(u"Records");
        // Records written since the last ordering are merged first; a save is where a bulk load's
        // records meet their first ordering, so it may take the shared pool as the lists' saves do.
        Order(CommandHost().Parallel());
        writer.WriteInteger(kTopItemNumber);
        if (DimensionsCount() == 0) {
            writer.WriteInteger(0);
        } else {
            const int32_t last = LastLevel();
            std::vector<const double*> doubles;
            for (int32_t f = 0; f < DoublesCount(); ++f) doubles.push_back(DoubleColumn(f));
            const bool derivation = HasDerivationCounts();
            const auto writeLevel = [&](auto& self, int32_t level, uint32_t begin, uint32_t end) -> void {
                writer.WriteInteger(static_cast<int32_t>(end - begin));
                const int32_t* items = LevelItems(level);
                if (level < last) {
                    for (uint32_t node = begin; node < end; ++node) {
                        writer.WriteInteger(items[node]);
                        self(self, level + 1, ChildBegin(level, node), ChildEnd(level, node));
                    }
                    return;
                }
                for (uint32_t record = begin; record < end; ++record) {
                    writer.WriteInteger(items[record]);
                    for (const double* column : doubles) writer.WriteDouble(column[record]);
                    for (int32_t f = 0; f < StringsCount(); ++f) writer.WriteString(StringValue(record, f));
                    writer.WriteInteger(derivation ? DerivationCount(record) : int64_t{0});
                }
            };
            writeLevel(writeLevel, 0, 0, LevelSize(0));
        }
        // Every table writes its section, an empty visual as a group count of 0.
        writer.WriteString(u"Visual");
        if (FVisual)
            FVisual->SaveSection(writer);
        else
            writer.WriteInteger(0);
    });
}

namespace {

// Reads the record tree of a storage file into a storage. The tree holds the records in key order,
// so each is appended to the ordered records as it comes; a file whose records are out of that order
// (written elsewhere, or edited) still loads, each record from the first out of order on through
// the general write. Values come back as they were saved. A record whose item no longer exists in
// its dimension is read past and counted, per dimension, so that the load keeps every other record
// and the system log can name what was dropped.
class TStorageFileRecords {
public:
    TStorageFileRecords(TTableStorage& storage, TFileReader& reader, const std::vector<TDimension*>& dimensions)
        : FStorage(storage),
          FReader(reader),
          FDimensions(dimensions),
          FItems(dimensions.size()),
          FCache(storage.DimensionsCount()),
          FDoubles(static_cast<size_t>(storage.DoublesCount())),
          FStrings(static_cast<size_t>(storage.StringsCount())),
          FDropped(dimensions.size()) {
        // Every node of the file names an item: a search of the item list for each would cost more
        // than the rest of the load, so each level's item numbers are marked once (unless they are
        // far more than the items, where the search stays).
        for (const TDimension* dimension : dimensions) {
            const TItemList& items = dimension->Items();
            const auto last = static_cast<size_t>(std::max(0, dimension->LastItemNumber()));
            std::vector<bool>& exists = FExists.emplace_back();
            if (last > 64 * items.Count() + (size_t(1) << 20)) continue;
            exists.resize(last + 1);
            for (size_t index = 0; index < items.Count(); ++index) {
                const int32_t number = items.Item(index).Number();
                if (number >= 0 && static_cast<size_t>(number) < exists.size())
                    exists[static_cast<size_t>(number)] = true;
            }
        }
    }

    bool Read() {
        int32_t top = 0;
        if (!FReader.ReadInteger(top)) return false;
        if (FDimensions.empty()) {
            int32_t count = 0;
            return FReader.ReadInteger(count) && (count == 0 || Invalid());
        }
        return ReadChildren(0, false);
    }

    // Per dimension level: the item numbers that named no item, and the records they held.
    const std::vector<std::vector<std::pair<int32_t, int64_t>>>& Dropped() const { return FDropped; }

private:
    bool Invalid() {
        FReader.Fail(u"Invalid property value");
        return false;
    }

    bool ReadChildren(size_t level, bool drop) {
        int32_t count = 0;
        if (!FReader.ReadInteger(count)) return false;
        if (count < 0) return Invalid();
        const bool last = level + 1 == FDimensions.size();
        for (int32_t i = 0; i < count; ++i) {
            int32_t item = 0;
            if (!FReader.ReadInteger(item)) return false;
            bool dropThis = drop;
            if (!drop && !Exists(level, item)) {
                dropThis = true;
                FDropped[level].push_back({item, 0});
            }
            FItems[level] = item;
            if (last) {
                if (!ReadLeaf(dropThis)) return false;
                if (dropThis) CountDropped();
            } else if (!ReadChildren(level + 1, dropThis)) {
                return false;
            }
        }
        return true;
    }

    bool Exists(size_t level, int32_t item) const {
        const std::vector<bool>& exists = FExists[level];
        if (item >= 0 && static_cast<size_t>(item) < exists.size()) return exists[static_cast<size_t>(item)];
        return FDimensions[level]->Items().FindIdentifier(item) != nullptr;
    }

    // The record is charged to the first level whose item is gone.
    void CountDropped() {
        for (size_t level = 0; level < FDimensions.size(); ++level) {
            if (FDropped[level].empty() || FDropped[level].back().first != FItems[level]) continue;
            ++FDropped[level].back().second;
            return;
        }
    }

    bool ReadLeaf(bool drop) {
        for (double& value : FDoubles)
            if (!FReader.ReadDouble(value)) return false;
        for (TString& value : FStrings)
            if (!FReader.ReadString(value)) return false;
        int64_t derivation = 0;
        if (!FReader.ReadInt64(derivation)) return false;
        if (drop) return true;
        if (derivation != 0 && !FStorage.HasDerivationCounts()) FStorage.KeepDerivationCounts(true);
        if (FStorage.AppendRecord(FItems, FDoubles, FStrings, derivation)) return true;
        bool isNew = false;
        const TRecordRef record = FStorage.SetRecordCache(FItems, {}, {}, FCache, false, isNew);
        // The same record twice is a damaged file.
        if (!isNew) return Invalid();
        for (size_t f = 0; f < FDoubles.size(); ++f)
            FStorage.SetDoubleValue(record, static_cast<int32_t>(f), FDoubles[f]);
        for (size_t f = 0; f < FStrings.size(); ++f)
            FStorage.SetStringValue(record, static_cast<int32_t>(f), FStrings[f]);
        if (FStorage.HasDerivationCounts()) FStorage.SetDerivationCount(record, derivation);
        return true;
    }

    TTableStorage& FStorage;
    TFileReader& FReader;
    const std::vector<TDimension*>& FDimensions;
    std::vector<int32_t> FItems;
    TRecordCache FCache;
    std::vector<double> FDoubles;
    TStringList FStrings;
    std::vector<std::vector<std::pair<int32_t, int64_t>>> FDropped;
    // Per level, by item number: whether the dimension has the item.
    std::vector<std::vector<bool>> FExists;
};

// Records whose item was deleted while the file lay on disk are dropped, not the whole table; the
// system log is the one place that tells an administrator which.
void LogDroppedRecords(const TModelDatabase& database, const TTable* table, const TDimension& dimension, int32_t item,
                       int64_t records) {
    THttpCommandStrings input;
    THttpCommandStrings output;
    input.Add(u"LOAD DATABASE");
    input.Value(u"Database", database.DatabaseName());
    output.Add(u"Warning: Records dropped.");
    if (table) output.Value(u"Table", TStringView(table->Name()));
    output.Value(u"Dimension", TStringView(dimension.Name()));
    output.Value(u"Item", item);
    output.Value(u"Records", records);
    Log().AddSystem(&input, &output, nullptr);
}

void LogDroppedVisual(const TModelDatabase& database, const TTable* table, TStringView message) {
    THttpCommandStrings input;
    THttpCommandStrings output;
    input.Add(u"LOAD DATABASE");
    input.Value(u"Database", database.DatabaseName());
    output.Add(u"Warning: Visual dropped.");
    if (table) output.Value(u"Table", TStringView(table->Name()));
    output.Value(u"Message", message);
    Log().AddSystem(&input, &output, nullptr);
}

}  // namespace

bool TTableStorage::LoadFile(THttpCommandStrings& output, int32_t number) {
    const TString path = ObjectFileName(FDatabase.DatabaseDirectory() + u"/Storages", number, u"tdat");
    if (!FileSystem().FileExists(path)) return true;
    TDimensionList& list = FDatabase.Dimensions();
    std::vector<TDimension*> dimensions;
    std::vector<std::vector<std::pair<int32_t, int64_t>>> dropped;
    int32_t missingDimension = 0;
    // The message of a visual section that did not read; the section is the file's last, so the
    // records before it are whole.
    TString visualError;
    bool visualFailed = false;
    THttpCommandStrings fileOutput;
    const TObjectFileObject object{number, FTable ? FTable->Name() : TString()};
    bool loaded =
        LoadObjectFile(fileOutput, path, &object, [&](TFileReader& reader, int32_t version, const TString& section) {
            if (section == u"Dimensions") {
                int32_t count = 0;
                if (!reader.ReadInteger(count) || count < 0) return false;
                for (int32_t i = 0; i < count; ++i) {
                    int32_t dimensionNumber = 0;
                    if (!reader.ReadInteger(dimensionNumber)) return false;
                    auto* dimension = static_cast<TDimension*>(list.FindIdentifier(dimensionNumber));
                    if (!dimension) {
                        missingDimension = dimensionNumber;
                        reader.Fail(u"Number not found.");
                        return false;
                    }
                    if (AddDimension(TLevelDimensions::Describe(*dimension)) < 0 ||
                        FindDimension(dimensionNumber) != LastLevel()) {
                        reader.Fail(u"Invalid property value");
                        return false;
                    }
                    dimensions.push_back(dimension);
                }
            } else if (section == u"Doubles" || section == u"Strings") {
                int32_t count = 0;
                if (!reader.ReadInteger(count) || count < 0) return false;
                for (int32_t i = 0; i < count; ++i) {
                    TString name, kind;
                    if (!reader.ReadString(name) || !reader.ReadString(kind)) return false;
                    if (section == u"Doubles")
                        AddDouble(std::move(name), TextToValueCalc(kind));
                    else
                        AddString(std::move(name), TextToValueCalc(kind));
                }
            } else if (section == u"Records") {
                if (Count() != 0) {
                    reader.Fail(u"Invalid property value");
                    return false;
                }
                TStorageFileRecords records(*this, reader, dimensions);
                if (!records.Read()) return false;
                dropped = records.Dropped();
            } else if (section == u"Visual") {
                if (!FVisual) FVisual = std::make_unique<TTableStorageVisual>(*this);
                if (!FVisual->LoadSection(reader, version)) {
                    if (!reader.Failed()) reader.Fail(u"Invalid property value");
                    visualError = reader.Error();
                    visualFailed = true;
                    return false;
                }
            }
            return !reader.Failed();
        });
    // A visual that cannot be read costs the table its calculated fields, not its records: the
    // table loads with an empty visual and the system log tells which table lost it.
    if (!loaded && visualFailed) {
        LogDroppedVisual(FDatabase, FTable, visualError);
        loaded = true;
    }
    if (!loaded) {
        constexpr TStringView errorPrefix = u"Error: ";
        for (size_t i = 0; i < fileOutput.Count(); ++i) {
            const TStringView line = fileOutput[i];
            if (i == 0 && line.substr(0, errorPrefix.size()) == errorPrefix)
                output.Error(line.substr(errorPrefix.size()));
            else
                output.Add(TString(line));
        }
        if (missingDimension != 0) output.Value(u"Dimension", missingDimension);
        Clear();
        return false;
    }
    for (size_t level = 0; level < dropped.size(); ++level)
        for (const auto& [item, records] : dropped[level])
            LogDroppedRecords(FDatabase, FTable, *dimensions[level], item, records);
    return true;
}

bool TTableStorage::SaveText(TTextExport& files, int32_t number, const TString& name, bool brackets,
                             TTextEncoding coding) const {
    try {
        const TString path = files.Add(u"Tables", IntToStr(number) + u"#" + FileCleanName(name));
        TTextWriter writer;
        TString error;
        if ((!FileSystem().FileExists(path) || FileSystem().DeleteFile(path, error)) &&
            writer.Open(path, coding, true)) {
            TDimensionList& list = FDatabase.Dimensions();
            std::vector<const TDimension*> dimensions;
            TString header;
            for (const TStorageDimension& level : Dimensions()) {
                const auto* dimension = static_cast<const TDimension*>(list.FindIdentifier(level.Number));
                dimensions.push_back(dimension);
                if (!header.empty()) header += u'\t';
                header += dimension ? dimension->Name() : IntToStr(level.Number);
            }
            for (const TField& field : Doubles()) header += u"\t" + field.Name;
            for (const TField& field : Strings()) header += u"\t" + field.Name;
            writer.WriteLine(header);
            const size_t count = dimensions.size();
            Walk([](int32_t, int32_t) { return true; },
                 [&](const int32_t* items, uint32_t position) {
                     TString line;
                     for (size_t level = 0; level < count; ++level) {
                         if (level > 0) line += u'\t';
                         const TIdentifier* item =
                             dimensions[level] ? dimensions[level]->Items().FindIdentifier(items[level]) : nullptr;
                         const TString text = item ? item->Name() : IntToStr(items[level]);
                         line += brackets ? StrBracket(text) : text;
                     }
                     for (int32_t f = 0; f < DoublesCount(); ++f) line += u"\t" + FloatToStr(DoubleValue(position, f));
                     for (int32_t f = 0; f < StringsCount(); ++f)
                         line += u"\t" + TableTextString(StringValue(position, f));
                     writer.WriteLine(line);
                 });
        }
        return files.Close(writer, path);
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace molvex
