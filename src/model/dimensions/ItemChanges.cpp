#include "model/dimensions/ItemChanges.h"

#include <algorithm>
#include <utility>

#include "command/NameHashList.h"
#include "foundation/UtilString.h"
#include "model/dimensions/Dimension.h"
#include "model/dimensions/ItemList.h"
#include "model/dimensions/UtilModelText.h"

namespace molvex {

namespace {

// The index takes names up to half its slots; it starts at this many.
constexpr size_t kFirstSlots = 1024;

// The names' hash (StrUpperTrimHash) is mixed in all its bits: its low ones serve as they are.
size_t SlotOf(uint32_t hash, size_t mask) { return hash & mask; }

}  // namespace

TItemChanges::TItemChanges(TDimension& dimension) : FDimension(&dimension), FScan(dimension.Items().FixedCount()) {}

// What was changed goes back as it was; what was made was never in the dimension.
TItemChanges::~TItemChanges() {
    if (FCommitted) return;
    for (auto& [item, texts] : FSaved) item->ShareTexts(texts);
}

void TItemChanges::Clear() { FCleared = true; }

size_t TItemChanges::Probe(TStringView name, uint32_t hash) const {
    const size_t mask = FSlots.size() - 1;
    for (size_t slot = SlotOf(hash, mask);; slot = (slot + 1) & mask) {
        const TSlot& entry = FSlots[slot];
        if (entry.Position == 0) return slot;
        if (entry.Hash == hash && StrSame(FNew[entry.Position - 1]->Name(), name)) return slot;
    }
}

// The names are all different, so their hashes alone place them again.
void TItemChanges::Grow() {
    std::vector<TSlot> slots(FSlots.empty() ? kFirstSlots : 2 * FSlots.size());
    const size_t mask = slots.size() - 1;
    for (const TSlot& entry : FSlots) {
        if (entry.Position == 0) continue;
        size_t slot = SlotOf(entry.Hash, mask);
        while (slots[slot].Position != 0) slot = (slot + 1) & mask;
        slots[slot] = entry;
    }
    FSlots = std::move(slots);
}

// A row passed over or refused makes no Find, so the next row is looked at as well.
uint64_t TItemChanges::NameHash(TStringView name) {
    for (size_t row = FRowNext; row < std::min(FRowNext + 2, FRowNames.size()); ++row) {
        if (FRowNames[row] != name) continue;
        FRowNext = row + 1;
        return FRowHashes[row];
    }
    return StrUpperTrimHash(name);
}

// The slot a name was looked for in is kept: a new item of that name, made next, takes it.
TItem* TItemChanges::Find(TStringView name) {
    FProbed = false;
    if (!FSlots.empty()) {
        FProbedName.assign(name);
        FProbedHash = NameHash(name);
        FProbedSlot = Probe(name, static_cast<uint32_t>(FProbedHash));
        const TSlot& entry = FSlots[FProbedSlot];
        if (entry.Position != 0) return FNew[entry.Position - 1].get();
        FProbed = true;
    }
    return FCleared ? nullptr : FDimension->Items().FindItem(name);
}

void TItemChanges::Prefetch(uint64_t hash) const {
    if (!FSlots.empty()) TouchMemory(&FSlots[SlotOf(static_cast<uint32_t>(hash), FSlots.size() - 1)]);
    if (!FCleared && FDimension->Items().Count() > 0) FDimension->Items().NameHash().Prefetch(hash);
}

void TItemChanges::PrefetchEntry(uint64_t hash) const {
    if (!FCleared && FDimension->Items().Count() > 0) FDimension->Items().NameHash().PrefetchEntry(hash);
}

void TItemChanges::PrefetchRows(const TStringList& lines, size_t count, int32_t column, char16_t separator,
                                bool quoted) {
    FRowNames.clear();
    FRowNext = 0;
    if (column < 0 || quoted) return;
    // Not adjusted, a name is a view into its line, which holds until the next batch.
    TString unused;
    FRowNames.resize(count);
    FRowHashes.resize(count);
    for (size_t i = 0; i < count; ++i) {
        FRowNames[i] = FieldName(TextLineField(lines[i], separator, static_cast<size_t>(column)), false, unused);
        FRowHashes[i] = StrUpperTrimHash(FRowNames[i]);
    }
    for (size_t i = 0; i < count; ++i) Prefetch(FRowHashes[i]);
    for (size_t i = 0; i < count; ++i) PrefetchEntry(FRowHashes[i]);
}

// The numbers follow the dimension's rule for new items, the lowest free one from 1000 up, taken
// in the order the items are made: Commit inserts them in that order and they get exactly these.
uint32_t TItemChanges::NextNumber() {
    if (FCleared) return 1000 + static_cast<uint32_t>(FNew.size());
    const TItemList& items = FDimension->Items();
    for (; FScan < items.Count(); ++FScan) {
        const int32_t number = items[FScan].Number();
        if (number > FCandidate) break;
        if (number == FCandidate) ++FCandidate;
    }
    return static_cast<uint32_t>(FCandidate++);
}

// A copy made for the name alone takes its exact room, where one assigned to the item's empty name
// would take room to grow.
TItem& TItemChanges::Add(const TString& name) { return Add(TString(name), {}, {}); }

// The texts block is made here once, its parts moved in, where setting name, captions and
// attributes one by one would copy each of them.
TItem& TItemChanges::Add(TString name, std::vector<TString> captions, TAttributeArray attributes) {
    auto* texts = new TIdentifierTexts();
    texts->Name = std::move(name);
    while (!captions.empty() && captions.back().empty()) captions.pop_back();
    texts->Captions = std::move(captions);
    texts->Attributes = std::move(attributes);
    auto item = std::make_unique<TItem>(FDimension);
    item->ShareTexts(TIdentifierTextsRef(texts));
    return Insert(std::move(item));
}

TItem& TItemChanges::Insert(std::unique_ptr<TItem> item) {
    const TString& name = item->Name();
    item->SetNumber(static_cast<int32_t>(NextNumber()));
    if (2 * (FNew.size() + 1) > FSlots.size()) {
        Grow();
        FProbed = false;
    }
    if (!FProbed || name != FProbedName) {
        FProbedHash = StrUpperTrimHash(name);
        FProbedSlot = Probe(name, static_cast<uint32_t>(FProbedHash));
    }
    FSlots[FProbedSlot] = {static_cast<uint32_t>(FProbedHash), static_cast<uint32_t>(FNew.size() + 1)};
    FProbed = false;
    // Checked now, while the name before is still at hand, so that an import into an empty
    // dimension in name order needs no sort at Commit, which would read every item again.
    if (FNewInNameOrder && !FNew.empty()) FNewInNameOrder = StrCompareKey(FNew.back()->Name(), name) < 0;
    FNewNames.Add(name, FProbedHash, item.get());
    FNew.push_back(std::move(item));
    return *FNew.back();
}

// A new item is in no list yet; an existing one keeps its texts of before its first change.
void TItemChanges::Edit(TItem& item, const TItemCaptions& captions, const TAttributeArray* attributes) {
    if (item.Parent() && FSavedItems.insert(&item).second) FSaved.emplace_back(&item, item.Texts());
    for (size_t c = 0; c < captions.Given.size(); ++c)
        if (captions.Given[c]) item.SetCaption(c, captions.Captions[c]);
    if (attributes) item.ReplaceAttributes(*attributes);
}

void TItemChanges::Commit() {
    FCommitted = true;
    FSlots = std::vector<TSlot>();
    FSaved.clear();
    FSavedItems.clear();
    if (FCleared) FDimension->Clear();
    TItemList& items = FDimension->Items();
    const bool onlyNew = items.Count() == 0;
    items.Reserve(std::move(FNewNames));
    // The new items were made long before and lie all over memory; their names came ready, so
    // only the objects themselves are read. They go in some at a time, the reading of the objects
    // of a group started all at once, so the waits of a group overlap.
    constexpr size_t kGroup = 16;
    for (size_t first = 0; first < FNew.size(); first += kGroup) {
        const size_t last = std::min(first + kGroup, FNew.size());
        for (size_t i = first; i < last; ++i) TouchMemory(FNew[i].get());
        for (size_t i = first; i < last; ++i) items.InsertNewItem(std::move(FNew[i]), true);
    }
    FNew.clear();
    items.CheckLoading(onlyNew && FNewInNameOrder);
}

}  // namespace molvex
