/*
 * Keeps a hierarchy of sums and tree items over the items of one dimension and runs the commands,
 * listings and files on it. Sums and tree items sit in flat tables and refer to their children by
 * slot; one hash finds sums by name, another finds tree items by item number. Commands check their
 * parameters before the first change, so a refused command leaves the tree as it was. After a
 * change Recalculate derives tree factors, levels and counters and raises the version, and any
 * notification to subtrees, item list and users goes out after that, when the derived values are
 * right again.
 */
#include "model/trees/Tree.h"

#include <algorithm>
#include <map>
#include <utility>

#include "command/DataCommand.h"
#include "command/UtilCheck.h"
#include "command/UtilCommandParse.h"
#include "command/UtilObjectFile.h"
#include "foundation/TextExport.h"
#include "foundation/TextWriter.h"
#include "foundation/UtilAttribute.h"
#include "foundation/UtilFile.h"
#include "foundation/UtilParse.h"
#include "foundation/UtilString.h"
#include "model/dimensions/Dimension.h"
#include "model/dimensions/DimensionUsers.h"
#include "model/dimensions/ItemList.h"
#include "model/dimensions/ModelDatabase.h"
#include "model/dimensions/UtilModelText.h"
#include "model/trees/Subtree.h"
#include "model/trees/SubtreeList.h"
#include "model/trees/UtilTreeBuilder.h"
#include "model/trees/UtilTreeKpi.h"
#include "security/User.h"

namespace molvex {

namespace {

// The sum hash starts small and grows by four when it holds twice its buckets.
constexpr int32_t kFirstSumBuckets = 16;
// A count read from a file reserves at most this much ahead; a damaged count cannot make a load
// take memory for entries that are not there.
constexpr int32_t kMaxReserve = 1 << 20;

// Both spellings name the top, which has no entry of its own in the sum hash and so has to be
// recognised before a lookup by name.
bool IsTopWord(TStringView name) { return StrSame(name, u"<Top>") || StrSame(name, u"Top"); }

// Null for a tree whose dimension has no database; the notifications below test for it.
TDimensionUsers* Users(const TTree& tree) {
    TModelDatabase* database = tree.Database();
    return database ? database->DimensionUsers() : nullptr;
}

// Every tree record of a command's answer writes these rows: a sum or a tree item with its
// factors, flags and texts.
void WriteSumRow(TCommandAnswer& command, const TTreeSum& sum) {
    // A sum row and an item row both have 18 cells: kind, name, 10 captions, attributes, factor,
    // tree factor, invisible and three texts. Adding a cell to one means adding it to the other.
    command.WriteString(u"Sum");
    command.WriteString(sum.Name());
    for (size_t c = 0; c < 10; ++c) command.WriteString(sum.Caption(c));
    // A sum has no attributes; the empty cell keeps the factors in the same column as in an item
    // row.
    command.WriteString(TStringView());
    command.WriteDouble(sum.Factor());
    command.WriteDouble(sum.TreeFactor());
    command.WriteBoolean(sum.Invisible());
    command.WriteString(sum.Kpi());
    command.WriteString(sum.Builder());
    command.WriteString(TreeBuilderSortToText(sum.BuilderSort()));
}

void WriteItemRow(TCommandAnswer& command, const TTreeItem& treeItem) {
    const TItem& item = *treeItem.Item();
    command.WriteString(u"Item");
    command.WriteString(item.Name());
    for (size_t c = 0; c < 10; ++c) command.WriteString(item.Caption(c));
    command.WriteString(AttributeArrayToText(item.Attributes()));
    command.WriteDouble(treeItem.Factor());
    command.WriteDouble(treeItem.TreeFactor());
    command.WriteBoolean(treeItem.Invisible());
    // Empty cells in place of the KPI, builder and sort that only sums have.
    for (int i = 0; i < 3; ++i) command.WriteString(TStringView());
}

// Returns false in all cases, so a check can report its error and end in one return statement.
bool Fail(THttpCommandStrings& output, TStringView error, TStringView name, TStringView value) {
    output.Error(error);
    output.Value(name, value);
    return false;
}

}  // namespace

TTree::TTree(TDimension& dimension)
    : FDimension(&dimension),
      FItemHash(FItemPool),
      FSumHash(kFirstSumBuckets),
      FSubtrees(std::make_unique<TSubtreeList>(*this)) {
    // The top takes slot 0 and has no parent. EmptyContent and Assign rely on that slot, and the
    // top is never handed to the free list.
    FSumSlots.push_back(std::make_unique<TTreeSum>(*this, nullptr, 0));
    FTop = FSumSlots.front().get();
    // Sets the counters of the empty tree: one sum, the top itself, no items and level 0.
    Recalculate();
}

// The nodes live in flat tables, so a tree of any depth goes without recursion.
TTree::~TTree() = default;

// Asked of the dimension each time, so the tree holds no database pointer of its own that could go
// stale.
TModelDatabase* TTree::Database() const { return FDimension->Database(); }

// A fixed dimension forces the flag off whatever the caller passes, and the same holds for a value
// read from a file.
void TTree::SetAddNewItems(bool addNewItems) { FAddNewItems = addNewItems && !FDimension->IsFixed(); }

// ---- Node tables ---------------------------------------------------------------------------

TTreeSum& TTree::NewSum(TTreeSum& parentSum) {
    // Takes the slot freed last, or adds one at the end. The new sum is neither in its parent's
    // list nor in the name hash yet; the caller has to do both, as Assign does.
    uint32_t slot;
    if (!FFreeSumSlots.empty()) {
        slot = FFreeSumSlots.back();
        FFreeSumSlots.pop_back();
    } else {
        slot = static_cast<uint32_t>(FSumSlots.size());
        FSumSlots.emplace_back();
    }
    // Each sum is its own heap object, so pointers to sums stay valid when the slot table grows.
    FSumSlots[slot] = std::make_unique<TTreeSum>(*this, &parentSum, slot);
    return *FSumSlots[slot];
}

TTreeItem& TTree::NewItem(TTreeSum& parentSum, TItem& item, double factor, bool invisible) {
    // Allocates the node only. Entering it in the parent's lists and in the item hash is left to
    // the caller, which lets a load fill the hash in one go at the end.
    TTreeItem& treeItem = FItemPool.Allocate(item, parentSum);
    treeItem.SetFactor(factor);
    treeItem.SetInvisible(invisible);
    return treeItem;
}

void TTree::AddHash(TTreeSum& sum) {
    // With 16 buckets the 33rd insertion finds a count of 32 and grows the table to 64 buckets;
    // the next growth comes at 128 names, to 256.
    if (FSumHash.Count() >= 2 * FSumHash.BucketCount()) {
        FSumHash.Init(4 * FSumHash.BucketCount());
        // The new table is filled again from the slots. The top stays out, and so does the sum
        // being added, which already has its slot and would otherwise be entered twice by the
        // insertion below.
        for (const auto& other : FSumSlots)
            if (other && other.get() != FTop && other.get() != &sum) FSumHash.InsertName(other->Name(), other.get());
    }
    FSumHash.InsertName(sum.Name(), &sum);
}

// A sum that shares its name with another (read so from a file) is not the one the hash holds.
void TTree::DeleteHash(TTreeSum& sum) {
    if (FSumHash.FindObject(sum.Name()) == &sum) FSumHash.DeleteName(sum.Name());
}

void TTree::RenameSum(TTreeSum& sum, const TString& name) {
    // The hash finds an entry by its name, so the sum must leave under the old name before that is
    // overwritten. Calling SetName alone on a hashed sum would strand its entry.
    DeleteHash(sum);
    sum.SetName(name);
    AddHash(sum);
}

void TTree::FreeItem(TTreeItem& treeItem) {
    // The hash entry goes first, while the tree item it refers to still exists. The lists of the
    // parent sum are not touched here.
    FItemHash.DeleteObject(treeItem);
    FItemPool.Free(treeItem);
}

void TTree::FreeSubtree(TTreeSum& sum) {
    // Collects the sum and the sums below it before freeing any of them, because the child lists
    // are needed to find the next level. Tree items are freed on the way.
    TTreeSumArray sums{&sum};
    // Goes by index, since push_back inside the loop may move the array and invalidate iterators.
    for (size_t i = 0; i < sums.size(); ++i) {
        for (TTreeNode node : sums[i]->FList) {
            if (node.IsSum())
                sums.push_back(&SumAt(node.Slot()));
            else
                FreeItem(ItemAt(node.Slot()));
        }
    }
    // The sum's own entry in its parent's list is left as it is; here only nodes, hash entries and
    // slots are released.
    for (TTreeSum* freed : sums) {
        DeleteHash(*freed);
        // Read before the reset, which destroys the sum that holds it.
        const uint32_t slot = freed->FSlot;
        FSumSlots[slot].reset();
        FFreeSumSlots.push_back(slot);
    }
}

// ---- Lookups -------------------------------------------------------------------------------

TTreeSum* TTree::FindSum(TStringView name) const { return FSumHash.FindObject(name); }

TTreeSum* TTree::FindSum(TStringView name, bool top) const {
    // With top allowed, a blank name means the top as well. FindName and the edit commands accept
    // only the two words for it.
    if (top && (StrTrimView(name).empty() || IsTopWord(name))) return FTop;
    return FindSum(name);
}

TTreeItem* TTree::FindItem(const TItem& item) const {
    // The hash knows numbers only, and an item of another dimension can have the same number, so
    // the item itself is compared too. An item under several sums yields one of its tree items.
    TTreeItem* treeItem = FItemHash.FindNumber(item.Number());
    return treeItem && treeItem->Item() == &item ? treeItem : nullptr;
}

TTreeItem* TTree::FindItem(TStringView name) const {
    const TItem* item = FDimension->Items().FindItem(name);
    return item ? FindItem(*item) : nullptr;
}

// An item name is resolved once in the dimension, since item names are unique there as the
// comparison sees them.
bool TTree::FindName(TStringView name, bool top, TTreeObjectArray& objects) const {
    // Collects every place of the name in walk order, sums as well as tree items, because an item
    // may stand under several sums and a file may have brought in sums of equal name. The name
    // hash would give one sum at most.
    objects.clear();
    if (top && IsTopWord(name)) {
        objects.push_back({FTop, nullptr});
        return true;
    }
    // May be null when no item has the name; the walk then looks for sums only.
    const TItem* item = FDimension->Items().FindItem(name);
    Walk(
        *FTop,
        [&](TTreeSum& sum, int32_t) {
            if (StrSame(sum.Name(), name)) objects.push_back({&sum, nullptr});
            return true;
        },
        [&](TTreeItem& treeItem, int32_t) {
            if (item && treeItem.Item() == item) objects.push_back({nullptr, &treeItem});
        });
    return !objects.empty();
}

void TTree::UnusedItems(TItemArray& items) const {
    // Keeps the items with no place in the tree; the order of those left is unchanged.
    std::erase_if(items, [&](const TItem* item) { return FindItem(*item) != nullptr; });
}

bool TTree::ParseTreeSumsItems(THttpCommandStrings& output, const TStringList& names, TTreeSumArray& treeSums,
                               TTreeItemArray& treeItems) const {
    // Inserts at the sorted position and drops an entry whose name is already there. The binary
    // search needs the array ordered by name, so a caller has to pass arrays that are empty or
    // filled by this method.
    const auto insert = [](auto& array, auto* object, const TString& objectName, const auto& nameOf) {
        const auto at =
            std::lower_bound(array.begin(), array.end(), objectName,
                             [&](const auto* entry, const TString& n) { return StrCompareText(nameOf(entry), n) < 0; });
        if (at == array.end() || StrCompareText(nameOf(*at), objectName) != 0) array.insert(at, object);
    };
    for (const TString& name : names) {
        // A sum wins over an item of the same name. A name that is neither ends the call with an
        // error, and the arrays then still hold the entries found before it.
        if (TTreeSum* sum = FindSum(name)) {
            insert(treeSums, sum, sum->Name(), [](const TTreeSum* s) -> const TString& { return s->Name(); });
        } else if (TTreeItem* treeItem = FindItem(name)) {
            insert(treeItems, treeItem, treeItem->Item()->Name(),
                   [](const TTreeItem* t) -> const TString& { return t->Item()->Name(); });
        } else {
            return Fail(output, u"Sum or item not in tree.", u"Sum/Item", name);
        }
    }
    return true;
}

TTreeSumArray TTree::SumsTopFirst() const {
    // The walk does not visit the node it starts from, so the top is put in by hand. Parents come
    // before their children, and Clean reads the result backwards for the opposite order.
    TTreeSumArray sums{FTop};
    Walk(
        *FTop,
        [&](TTreeSum& sum, int32_t) {
            sums.push_back(&sum);
            return true;
        },
        [](TTreeItem&, int32_t) {});
    return sums;
}

void TTree::Reserve(int32_t items) {
    // Only a hint for room: zero or a negative count is ignored, which also keeps the cast below
    // from turning it into a huge one.
    if (items <= 0) return;
    FItemPool.Reserve(static_cast<uint32_t>(items));
    FItemHash.Reserve(items);
}

// ---- Counters ------------------------------------------------------------------------------

void TTree::SortItemLists() {
    // Takes up the lists that were only appended to, as LoadFile does, and sorts them. It runs at
    // the start of Recalculate, so the repeated tree items are gone before anything is counted.
    std::vector<uint32_t> repeated;
    for (const auto& sum : FSumSlots) {
        if (!sum || sum->FItemList.Sorted()) continue;
        repeated.clear();
        sum->FItemList.Sort(FItemPool, repeated);
        // An item appended twice under one sum (a damaged file) keeps its first place only.
        for (uint32_t slot : repeated) {
            // Searches from the back of the child list for the slot. The base of the next reverse
            // iterator is the forward iterator at the entry found, which is what erase needs.
            const auto at = std::find(sum->FList.rbegin(), sum->FList.rend(), TTreeNode::OfItem(slot));
            if (at != sum->FList.rend()) sum->FList.erase(std::next(at).base());
            FreeItem(ItemAt(slot));
        }
    }
}

// The sums first, top down, each from its parent's tree factor and level; then the tree items in
// one pass over the pool, each from its sum's. NaN counts as a factor other than 1.
void TTree::Recalculate() {
    // Raised on every call, even if no value changes, so a compiled form made before it is no
    // longer handed out.
    ++FVersion;
    SortItemLists();
    FSums = 0;
    FItems = 0;
    FMaxLevel = 0;
    FHasFactor = false;
    FHasKpi = false;
    // Levels by sum slot, the top at 0. They are needed only during this call: the second pass
    // reads the level of a tree item's sum from here.
    std::vector<int32_t> levels(FSumSlots.size(), 0);
    // The top has no parent to multiply with, so its own factor starts the chain.
    FTop->FTreeFactor = FTop->FFactor;
    TTreeSumArray stack{FTop};
    while (!stack.empty()) {
        TTreeSum& sum = *stack.back();
        stack.pop_back();
        const int32_t level = levels[sum.FSlot];
        // The top is counted too, so FSums is 1 for an empty tree.
        ++FSums;
        FMaxLevel = std::max(FMaxLevel, level);
        // Written as a negated equality because every comparison with NaN is false; a test for
        // less or greater would miss it.
        if (!(sum.FTreeFactor == 1.0)) FHasFactor = true;
        if (!sum.FKpi.empty()) FHasKpi = true;
        for (TTreeNode node : sum.FList) {
            if (!node.IsSum()) continue;
            TTreeSum& child = SumAt(node.Slot());
            levels[child.FSlot] = level + 1;
            // The product of the factors on the way down: a sum with factor 2 directly under a top
            // of factor 1 has tree factor 2, a sum with factor -1 below that one -2, and a tree
            // item with factor 0.5 in it -1.
            child.FTreeFactor = sum.FTreeFactor * child.FFactor;
            stack.push_back(&child);
        }
    }
    // Needs the tree factors of all sums, so it comes after the stack is empty. The order of the
    // pool does not matter, as each tree item looks only at its own sum.
    FItemPool.ForEach([&](TTreeItem& treeItem) {
        const TTreeSum& parent = *treeItem.ParentSum();
        ++FItems;
        FMaxLevel = std::max(FMaxLevel, levels[parent.FSlot] + 1);
        const double factor = parent.FTreeFactor * treeItem.Factor();
        treeItem.SetTreeFactor(factor);
        if (!(factor == 1.0)) FHasFactor = true;
    });
}

void TTree::CountNewTopItem(TTreeItem& treeItem) {
    // Recalculate for the single case of one tree item newly placed directly under the top: the
    // counters can only grow and no other node's factor depends on it. For a tree item under any
    // other sum the level and factor would be wrong.
    ++FVersion;
    ++FItems;
    FMaxLevel = std::max(FMaxLevel, 1);
    const double factor = FTop->FTreeFactor * treeItem.Factor();
    treeItem.SetTreeFactor(factor);
    if (!(factor == 1.0)) FHasFactor = true;
}

std::shared_ptr<const TTreeCompiledForm> TTree::CompiledForm() const {
    // The mutex guards the form together with its version, since both are set from const methods
    // that several readers may call at once. The shared pointer keeps a form alive for its reader
    // after another has replaced it.
    const std::lock_guard<std::mutex> lock(FCompiledMutex);
    return FCompiledVersion == FVersion ? FCompiled : nullptr;
}

// The caller passes the version it built the form from. If that was 7 and the tree is at 8 by now,
// the form is dropped and CompiledForm goes on returning null until one for version 8 is set.
void TTree::SetCompiledForm(uint64_t version, std::shared_ptr<const TTreeCompiledForm> form) const {
    const std::lock_guard<std::mutex> lock(FCompiledMutex);
    // A form of a version the tree has left is of no use to anyone.
    if (version != FVersion) return;
    FCompiledVersion = version;
    FCompiled = std::move(form);
}

// ---- Editing -------------------------------------------------------------------------------

// The keys are taken in a fixed order, each given at most once: the builder and its sort, the
// factor (1 for a text that is no number), the flag, the KPI, the parent and the name, then the
// captions. The first failure ends the read.
bool TTree::ReadSumParameters(TDataCommand& command, bool create, TTreeSum*& parent, TString& name,
                              TCaptionArray& captions, double& factor, bool& invisible, TString& kpi, TString& builder,
                              TTreeBuilderSortArray& sort) const {
    // The out parameters come in holding the values to keep, and a key that is not given leaves
    // its value alone. They may be partly overwritten when the read fails, so callers pass local
    // copies and apply them after success.
    THttpCommandStrings& output = command.Output();
    if (command.Given(u"Builder") && !CheckTreeBuilderText(output, command.Text(u"Builder"), builder)) return false;
    if (command.Given(u"BuilderSort") && !ParseTreeBuilderSort(command, command.Text(u"BuilderSort"), sort))
        return false;
    // A text that is no number does not fail the command, unlike a bad builder, sort or KPI.
    if (command.Given(u"Factor") && !StrTryNumber(StrTrim(command.Text(u"Factor")), factor)) factor = 1.0;
    // The flag is set only by a true value, whatever default a command declares.
    if (command.Given(u"Invisible")) invisible = command.Bool(u"Invisible");
    if (command.Given(u"Kpi") && !CheckTreeKpiText(output, command.Text(u"Kpi"), kpi)) return false;
    // An internal call may leave out the parent of a new sum: there is none to add it to.
    if (create || command.Given(u"Parent")) {
        const TString value = command.Text(u"Parent");
        // The top is tested first because the name hash does not hold it.
        parent = IsTopWord(value) ? FTop : FindSum(value);
        if (!parent) return Fail(output, u"Parent sum not found.", u"Parent", value);
    }
    // A new sum is named by the Sum key. In an edit that key already says which sum is meant, so
    // the new name comes under Name.
    const TStringView nameKey = create ? u"Sum" : u"Name";
    if (create || command.Given(nameKey)) {
        const TString value = command.Text(nameKey);
        // This check returns true for a bad name, the opposite of the other checks here, and has
        // then already written the error.
        if (CheckNameError(output, u"Sum", value)) return false;
        if (FindSum(value)) return Fail(output, u"Sum already exists.", u"Sum", value);
        name = value;
    }
    return ParseCaptions(command, captions);
}

void TTree::CreateTreeSum(TDataCommand& command) {
    // Starting values for the keys left out: factor 1, visible, empty texts. The parent is always
    // set when the read succeeds, as create asks for it.
    TTreeSum* parent = nullptr;
    TString name, kpi, builder;
    TCaptionArray captions{};
    double factor = 1.0;
    bool invisible = false;
    TTreeBuilderSortArray sort;
    if (!ReadSumParameters(command, true, parent, name, captions, factor, invisible, kpi, builder, sort)) return;
    // The sum is made only after every parameter has passed, so a failed command leaves no
    // half-made sum behind.
    TTreeSum& sum = parent->AddSum(name);
    sum.SetCaptions(captions);
    sum.FFactor = factor;
    sum.FInvisible = invisible;
    sum.FKpi = std::move(kpi);
    sum.FBuilder = std::move(builder);
    sum.FBuilderSort = std::move(sort);
    // Follows the setting of FFactor and FKpi, because tree factors and flags are derived from
    // them.
    Recalculate();
    command.Statistic().Value(u"Records", int32_t(1));
    command.Output().Ok();
}

void TTree::EditTreeSum(TDataCommand& command) {
    THttpCommandStrings& output = command.Output();
    const TString value = command.Text(u"Sum");
    if (StrTrimView(value).empty()) {
        output.Error(u"Sum is empty.");
        return;
    }
    TTreeSum* sum = FindSum(value);
    if (!sum) {
        Fail(output, u"Sum not found.", u"Sum", value);
        return;
    }
    // Each value starts as the sum has it now, so a key the command leaves out changes nothing.
    TTreeSum* parent = sum->FParentSum;
    TString name = sum->Name();
    TCaptionArray captions = sum->Captions();
    double factor = sum->FFactor;
    bool invisible = sum->FInvisible;
    TString kpi = sum->FKpi, builder = sum->FBuilder;
    TTreeBuilderSortArray sort = sum->FBuilderSort;
    if (!ReadSumParameters(command, false, parent, name, captions, factor, invisible, kpi, builder, sort)) return;
    // Naming the present parent again is no move, so the sum keeps its place among its siblings. A
    // real move puts it after the new parent's other children.
    const bool moved = parent != sum->FParentSum;
    // A sum never comes under itself: the tree stays a tree.
    if (moved && (parent == sum || parent->HasParentSum(sum))) {
        output.Error(u"New parent is child of sum.");
        output.Value(u"Sum", sum->Name());
        output.Value(u"New", parent->Name());
        return;
    }
    if (moved) {
        // The removal comes first, while FParentSum still leads to the old parent.
        sum->FParentSum->RenameRemoveObject(*sum);
        parent->RenameAppendObject(*sum);
    }
    // A copy, not a reference: the rename overwrites the sum's name, and the notification below
    // needs the old one.
    const TString oldName = sum->Name();
    if (name != oldName) RenameSum(*sum, name);
    sum->SetCaptions(captions);
    sum->FFactor = factor;
    sum->FInvisible = invisible;
    sum->FKpi = std::move(kpi);
    sum->FBuilder = std::move(builder);
    sum->FBuilderSort = std::move(sort);
    // A move or a new factor changes the tree factors of everything below the sum, so the whole
    // tree is derived again.
    Recalculate();
    command.Statistic().Value(u"Records", int32_t(1));
    output.Ok();
    // The rename first, so that what follows the tree finds the sum by its new name.
    if (name != oldName) ChangeTreeSum(oldName, name);
    ChangeTree();
}

// A name is looked up again when its turn comes: it may have gone with a sum deleted before it.
std::optional<int32_t> TTree::DeleteTreeSum(const TStringList& sums, THttpCommandStrings& output) {
    TStringList names;
    // Resolves every name before anything is deleted; one unknown name ends the command with the
    // tree unchanged.
    const bool found = ForEachListedName(sums, [&](const TString& part) {
        const TTreeSum* sum = FindSum(part);
        if (!sum) return Fail(output, u"Sum not found.", u"Sum", part);
        const auto at = std::lower_bound(names.begin(), names.end(), sum->Name(),
                                         [](const TString& a, const TString& b) { return StrCompareText(a, b) < 0; });
        // Keeps the names sorted and each once, so a sum listed twice, also in another spelling
        // that compares equal, counts as one.
        if (at == names.end() || !StrSame(*at, sum->Name())) names.insert(at, sum->Name());
        return true;
    });
    if (!found) return std::nullopt;
    // With A and its child B both listed, deleting A takes B along; the lookup of B then gives
    // null and is passed over.
    for (const TString& name : names)
        if (TTreeSum* sum = FindSum(name)) sum->FParentSum->DeleteObject(*sum);
    if (!names.empty()) {
        // Once for all deletions, not after each, since one pass over the whole tree covers them
        // together.
        Recalculate();
        ChangeTree();
    }
    // Counts the distinct sums listed. One that went with its parent is included, and sums below
    // that were not listed are not.
    return static_cast<int32_t>(names.size());
}

// Entries [item], [item].[factor] or [item].[factor].[invisible] of every Item line.
bool TTree::ReadItemParameters(THttpCommandStrings& output, const TStringList& values,
                               TTreeItemInfoArray& infos) const {
    // Appends to infos as it goes. On failure the entries read so far stay in it, and the callers
    // discard them.
    const TItemList& items = FDimension->Items();
    for (const TString& value : values) {
        TStringArrayArray entries;
        ParseSplitList(value, entries);
        for (TStringArray& parts : entries) {
            // Fills the short forms step by step: one part "A" becomes "A", "1", "False", and "A",
            // "2" becomes "A", "2", "False". With no part or more than three the entry is refused.
            if (parts.size() == 1) parts.push_back(u"1");
            if (parts.size() == 2) parts.push_back(u"False");
            if (parts.size() != 3) {
                output.Error(u"Invalid item.");
                return false;
            }
            TIdentifier* item;
            TTreeItemInfo info;
            if (!items.ParseIdentifier(output, TStringView(parts[0]), item) ||
                !ParseNumber(output, parts[1], info.Factor) || !ParseBoolean(output, parts[2], info.Invisible))
                return false;
            info.Item = &TItemList::Of(*item);
            infos.push_back(info);
        }
    }
    return true;
}

std::optional<int32_t> TTree::CreateTreeItem(const TTreeItemsOptions& options, THttpCommandStrings& output) {
    // An empty name is not taken for the top here; only the two words are.
    TTreeSum* sum = IsTopWord(options.Sum) ? FTop : FindSum(options.Sum);
    if (!sum) {
        Fail(output, u"Sum not found.", u"Sum", options.Sum);
        return std::nullopt;
    }
    TTreeItemInfoArray infos;
    if (!ReadItemParameters(output, options.Items, infos)) return std::nullopt;
    TTreeItemInfoArray created;
    for (const TTreeItemInfo& info : infos) {
        // Only this sum is asked: an item may stand under several sums, but once under each. All
        // entries are checked before the first is added.
        if (sum->HasItem(*info.Item)) {
            Fail(output, u"Item always in sum.", u"Item", info.Item->Name());
            return std::nullopt;
        }
        // Of an item listed twice the first entry counts: "A.2" and then "A.3" add A once, with
        // factor 2.
        const bool repeated = std::any_of(created.begin(), created.end(),
                                          [&](const TTreeItemInfo& earlier) { return earlier.Item == info.Item; });
        if (!repeated) created.push_back(info);
    }
    for (const TTreeItemInfo& info : created) sum->AddItem(*info.Item, info.Factor, info.Invisible);
    if (!created.empty()) {
        // The tree factors must be up to date before others are told that the list of items has
        // changed.
        Recalculate();
        ChangeTreeList();
    }
    return static_cast<int32_t>(created.size());
}

std::optional<int32_t> TTree::EditTreeItem(const TTreeItemsOptions& options, THttpCommandStrings& output) {
    TTreeItemInfoArray infos;
    if (!ReadItemParameters(output, options.Items, infos)) return std::nullopt;
    // By item number, the first request of an item winning.
    std::map<int32_t, TTreeItemInfo> requests;
    for (const TTreeItemInfo& info : infos) {
        // One missing item refuses the whole command, as no tree item has been changed yet.
        if (!FindItem(*info.Item)) {
            Fail(output, u"Item not in tree.", u"Item", info.Item->Name());
            return std::nullopt;
        }
        // emplace leaves an entry that is already there alone, which is how the first request
        // wins.
        requests.emplace(info.Item->Number(), info);
    }
    int32_t changed = 0;
    for (const auto& [number, info] : requests) {
        // Changes the tree items of the item wherever they stand, and counts places: an item under
        // three sums adds 3 to the result.
        FItemHash.ForNumber(number, [&](TTreeItem& treeItem) {
            treeItem.SetFactor(info.Factor);
            treeItem.SetInvisible(info.Invisible);
            ++changed;
            return true;
        });
    }
    if (changed > 0) Recalculate();
    return changed;
}

std::optional<int32_t> TTree::DeleteTreeItem(const TTreeItemsOptions& options, THttpCommandStrings& output) {
    const TItemList& items = FDimension->Items();
    // Kept sorted by number with each item once, so a repeated name costs nothing more.
    TIdentifierArray selected;
    const bool found = ForEachListedName(options.Items, [&](const TString& part) {
        TIdentifier* item;
        if (!items.ParseIdentifier(output, TStringView(part), item)) return false;
        const auto at =
            std::lower_bound(selected.begin(), selected.end(), item,
                             [](const TIdentifier* a, const TIdentifier* b) { return a->Number() < b->Number(); });
        if (at == selected.end() || *at != item) selected.insert(at, item);
        return true;
    });
    if (!found) return std::nullopt;
    // Takes the items out of every sum that holds them. The result counts the removed tree items,
    // not the names given.
    return DeleteItems(selected);
}

// ---- Whole-tree operations -----------------------------------------------------------------

// Everything below the top goes at once: the tables are emptied rather than walked.
void TTree::EmptyContent() {
    // Keeps slot 0, the top, and frees the other sums. The free list has to be emptied with them,
    // or NewSum would hand out slots beyond the end of the table.
    FSumSlots.resize(1);
    FFreeSumSlots.clear();
    FItemPool.Clear();
    FItemHash.Clear();
    // Also brings a grown table back to its first size.
    FSumHash.Init(kFirstSumBuckets);
    FTop->FList.clear();
    // Both lists of the top hold slots of nodes that no longer exist. EmptyContent leaves the
    // counters stale, so its callers run Recalculate before they finish.
    FTop->FItemList.Clear();
}

void TTree::Clear() {
    EmptyContent();
    Recalculate();
    ChangeTree();
}

void TTree::Assign(const TTree& source) {
    // Without this test the tree would empty itself before reading from itself.
    if (&source == this) return;
    EmptyContent();
    FTop->FBuilder = source.FTop->FBuilder;
    FTop->FBuilderSort = source.FTop->FBuilderSort;
    FItemPool.Reserve(source.FItemPool.Count());
    // The copy of each source sum, by the source's slot.
    std::vector<TTreeSum*> copies(source.FSumSlots.size(), nullptr);
    copies[0] = FTop;
    source.Walk(
        *source.FTop,
        [&](TTreeSum& sum, int32_t) {
            // The walk reaches a parent before its children, so the parent's copy is already in
            // the table. Appending in walk order also keeps the order of siblings.
            TTreeSum& parent = *copies[sum.FParentSum->FSlot];
            TTreeSum& copy = NewSum(parent);
            copy.Assign(sum);
            copy.FList.reserve(sum.FList.size());
            parent.FList.push_back(TTreeNode::OfSum(copy.FSlot));
            // Only after Assign, on the assumption the hash makes that the sum already has its
            // final name.
            AddHash(copy);
            copies[sum.FSlot] = &copy;
            return true;
        },
        [&](TTreeItem& treeItem, int32_t) {
            TTreeSum& parent = *copies[treeItem.ParentSum()->FSlot];
            // The appended tree item then takes over the source's own values.
            parent.AppendItem(*treeItem.Item()).Assign(treeItem);
        });
    Recalculate();
    ChangeTree();
}

// The sums move with their slots; only their way back to their tree changes.
void TTree::ExchangeContent(TTree& source) {
    if (&source == this) return;
    // Both versions rise, so a compiled form either tree still holds for its former content no
    // longer matches. The forms themselves are not exchanged.
    ++FVersion;
    ++source.FVersion;
    // Tables, hashes, top and counters change sides together, since the slots in one are
    // meaningful only with the others. The counters need no new pass because they move with the
    // nodes they describe. The subtree lists and the two flags for new items and default stay
    // where they are.
    FSumSlots.swap(source.FSumSlots);
    FFreeSumSlots.swap(source.FFreeSumSlots);
    FItemPool.Swap(source.FItemPool);
    FItemHash.Swap(source.FItemHash);
    std::swap(FSumHash, source.FSumHash);
    std::swap(FTop, source.FTop);
    std::swap(FHasFactor, source.FHasFactor);
    std::swap(FHasKpi, source.FHasKpi);
    std::swap(FSums, source.FSums);
    std::swap(FItems, source.FItems);
    std::swap(FMaxLevel, source.FMaxLevel);
    // Parent pointers stay right, as the sum objects do not move in memory.
    for (const auto& sum : FSumSlots)
        if (sum) sum->FTree = this;
    for (const auto& sum : source.FSumSlots)
        if (sum) sum->FTree = &source;
}

// Bottom up in one pass: the sums are visited children before parents, each counting the children
// it has left, and every list is compacted once at the end.
int32_t TTree::Clean() {
    const TTreeSumArray sums = SumsTopFirst();
    std::vector<size_t> remaining(FSumSlots.size(), 0);
    std::vector<bool> removed(FSumSlots.size(), false);
    // Counts tree items as well as sums, so a sum with even one tree item never comes down to
    // zero.
    for (const TTreeSum* sum : sums) remaining[sum->FSlot] = sum->FList.size();
    int32_t count = 0;
    for (auto it = sums.rbegin(); it != sums.rend(); ++it) {
        const TTreeSum& sum = **it;
        // The top stays even when nothing is left under it.
        if (sum.IsTop() || remaining[sum.FSlot] > 0) continue;
        removed[sum.FSlot] = true;
        // With A under the top and an empty B as its only child, B is visited first and removed,
        // which takes A from 1 to 0; A is then removed in its turn and the count is 2.
        --remaining[sum.FParentSum->FSlot];
        ++count;
    }
    // Nothing removed means no new version and no notification.
    if (count == 0) return 0;
    for (TTreeSum* sum : sums) {
        // Lists of removed sums are not compacted, because they are freed just below.
        if (removed[sum->FSlot]) continue;
        std::erase_if(sum->FList, [&](TTreeNode node) { return node.IsSum() && removed[node.Slot()]; });
    }
    // A removed sum holds only removed sums, so each is freed alone.
    for (TTreeSum* sum : sums) {
        if (!removed[sum->FSlot]) continue;
        // The sums freed here hold no tree items, so the item pool and item hash need no change.
        DeleteHash(*sum);
        const uint32_t slot = sum->FSlot;
        FSumSlots[slot].reset();
        FFreeSumSlots.push_back(slot);
    }
    Recalculate();
    ChangeTree();
    return count;
}

int32_t TTree::DeleteItems() {
    // Read before the pool is emptied. It counts places, so an item under two sums counts twice.
    const auto count = static_cast<int32_t>(FItemPool.Count());
    for (const auto& sum : FSumSlots) {
        if (!sum) continue;
        // The sums stay with their order, including those that end up empty; removing them is the
        // work of Clean.
        std::erase_if(sum->FList, [](TTreeNode node) { return !node.IsSum(); });
        sum->FItemList.Clear();
    }
    FItemPool.Clear();
    FItemHash.Clear();
    Recalculate();
    FSubtrees->DeleteItems();
    ChangeTreeList();
    return count;
}

// One sweep: the dead tree items are marked by slot, leave the hash in one pass over its buckets
// and each sum's lists in one pass, and are freed last.
int32_t TTree::DeleteItems(const TIdentifierArray& items) {
    if (items.empty()) return 0;
    // A sorted copy, so that each tree item can be checked by binary search and the caller's array
    // keeps its order.
    TIdentifierArray sorted = items;
    const auto byNumber = [](const TIdentifier* a, const TIdentifier* b) { return a->Number() < b->Number(); };
    std::sort(sorted.begin(), sorted.end(), byNumber);
    // Indexed by slot and sized by SlotCount, not Count, because freed slots may lie between those
    // in use.
    std::vector<bool> dead(FItemPool.SlotCount(), false);
    int32_t count = 0;
    FItemPool.ForEach([&](TTreeItem& treeItem) {
        const auto at =
            std::lower_bound(sorted.begin(), sorted.end(), static_cast<TIdentifier*>(treeItem.Item()), byNumber);
        // An equal number is not enough: the entry must be the very item the tree item refers to.
        if (at == sorted.end() || *at != treeItem.Item()) return;
        dead[treeItem.Slot()] = true;
        ++count;
    });
    if (count > 0) {
        // The hash test is given the tree items themselves, so they must still be alive here.
        FItemHash.DeleteIf([&](const TTreeItem& treeItem) { return dead[treeItem.Slot()]; });
        for (const auto& sum : FSumSlots) {
            if (!sum) continue;
            const auto isDead = [&](TTreeNode node) { return !node.IsSum() && dead[node.Slot()]; };
            // Sums without a dead tree item are skipped, so neither of their lists is rewritten.
            if (std::none_of(sum->FList.begin(), sum->FList.end(), isDead)) continue;
            std::erase_if(sum->FList, isDead);
            sum->FItemList.DeleteSlots([&](uint32_t slot) { return dead[slot]; });
        }
        // Last, when no list and no hash entry refers to these slots any more and they may be used
        // again.
        for (uint32_t slot = 0; slot < dead.size(); ++slot)
            if (dead[slot]) FItemPool.Free(ItemAt(slot));
        Recalculate();
    }
    // Sent even if the tree held none of the items; the count of 0 skips only the new calculation.
    FSubtrees->DeleteItems(items);
    ChangeTreeList();
    return count;
}

// ---- Notifications -------------------------------------------------------------------------

// The subtrees are the tree's own; the item permissions built on the tree's sums are the
// dimension's item list's; the tables are told through the database.
void TTree::ChangeTree() {
    // For changes to the sums or the whole tree. A rename of a sum goes through ChangeTreeSum
    // before this call, as in EditTreeSum, while entries can still be matched by the old name.
    FSubtrees->ChangeTree();
    FDimension->Items().ChangeTree(*this);
    if (TDimensionUsers* users = Users(*this)) users->ChangeTree(*this);
}

void TTree::ChangeTreeSum(TStringView oldName, TStringView newName) {
    FSubtrees->ChangeTreeSum(oldName, newName);
    FDimension->Items().ChangeTreeSum(*this, oldName, newName);
    if (TDimensionUsers* users = Users(*this)) users->ChangeTreeSum(*this, oldName, newName);
}

void TTree::ChangeTreeList() {
    // For tree items added or removed while the sums stay. The subtrees are not told from here:
    // both DeleteItems methods pass the deletion on to them directly.
    FDimension->Items().ChangeTreeList(*this);
    if (TDimensionUsers* users = Users(*this)) users->ChangeTreeList(*this);
}

// ---- Listings ------------------------------------------------------------------------------

void TTree::WriteRecord(TCommandAnswer& command) const {
    command.WriteString(Name());
    for (size_t c = 0; c < 10; ++c) command.WriteString(Caption(c));
    command.WriteBoolean(FAddNewItems);
    command.WriteBoolean(FDefault);
    // The builder and its sort shown for the tree are those of its top sum.
    command.WriteString(FTop->FBuilder);
    command.WriteString(TreeBuilderSortToText(FTop->FBuilderSort));
    // Includes the top, so an empty tree shows 1. The number next to it covers only the tree items
    // the caller may see.
    command.WriteInteger(FSums);
    command.WriteInteger(PermittedCount(command.User().get()));
    command.WriteInteger(FMaxLevel);
    command.WriteInteger(static_cast<int32_t>(FSubtrees->Count()));
}

int32_t TTree::PermittedCount(const TCommandUser* caller) const {
    // The cast gives null for a caller that is no TUser, and for no caller at all.
    const TPermittedItemsPtr permitted = FDimension->Items().PermittedItems(dynamic_cast<const TUser*>(caller));
    // With all items permitted the stored counter is the answer, which saves the pass over the
    // pool. Like that counter, the pass counts places rather than distinct items.
    if (permitted->All) return FItems;
    int32_t items = 0;
    FItemPool.ForEach([&](const TTreeItem& treeItem) {
        if (permitted->Contains(treeItem.Item()->Number())) ++items;
    });
    return items;
}

// Two walks: the first finds the deepest path listed, which gives the answer its fields; the second
// writes each listed tree item with the sums above it as it passes them. Nothing is kept per row,
// so a deep chain costs its answer alone, and the answer's bound ends the walk.
void TTree::ShowTreeHierarchy(TCommandAnswer& command, bool invisibles, bool unique) const {
    // The sums above the current node, outermost first and without the top. Both walks share it
    // and cut it back to the level they are on.
    std::vector<const TTreeSum*> path;
    std::vector<bool> seen;
    const TPermittedItemsPtr permitted = FDimension->Items().PermittedItems(CommandUser(command));
    const auto sum = [&](const TTreeSum& treeSum, int32_t level) {
        // Returning false keeps the walk out of the sum, so an invisible sum hides everything
        // below it.
        if (command.AnswerTooLarge() || (!invisibles && treeSum.Invisible())) return false;
        // A sum at level 1 stands directly under the top and has no sums above it, so the path is
        // cut to 0 entries before it is added. At level 3 two entries remain.
        path.resize(static_cast<size_t>(level) - 1);
        path.push_back(&treeSum);
        return true;
    };
    // Unique lists an item at its first place only.
    const auto listed = [&](const TTreeItem& treeItem) {
        if (!invisibles && treeItem.Invisible()) return false;
        if (!permitted->Contains(treeItem.Item()->Number())) return false;
        if (unique) {
            // Negative numbers are all taken as 0, as the value is used as an index.
            const auto number = static_cast<size_t>(std::max(treeItem.Item()->Number(), 0));
            if (number >= seen.size()) seen.resize(number + 1, false);
            if (seen[number]) return false;
            seen[number] = true;
        }
        return true;
    };
    size_t depth = 0;
    int32_t records = 0;
    Walk(*FTop, sum, [&](const TTreeItem& treeItem, int32_t level) {
        if (!listed(treeItem)) return;
        // A tree item at level 3 has two sums above it. The top is not among them, hence the minus
        // one.
        depth = std::max(depth, static_cast<size_t>(level) - 1);
        ++records;
    });
    // Three fixed fields and a name with its factor for each level: a depth of 2 makes 7 fields.
    command.WriteFields(static_cast<int>(3 + 2 * depth));
    command.WriteField(u"Item", TFieldKind::fkString);
    command.WriteField(u"ItemFactor", TFieldKind::fkDouble);
    command.WriteField(u"SumLevels", TFieldKind::fkInteger);
    for (size_t i = 1; i <= depth; ++i) {
        command.WriteField(u"Sum" + IntToStr(static_cast<int64_t>(i)), TFieldKind::fkString);
        command.WriteField(u"SumFactor" + IntToStr(static_cast<int64_t>(i)), TFieldKind::fkDouble);
    }
    command.InitRecords();
    // The first walk has marked the items it counted; without the reset the second would take each
    // of them for a repeat and write none.
    std::fill(seen.begin(), seen.end(), false);
    Walk(*FTop, sum, [&](const TTreeItem& treeItem, int32_t level) {
        if (command.AnswerTooLarge() || !listed(treeItem)) return;
        // The walk may just have come back from deeper sums, whose entries are still at the end of
        // the path.
        path.resize(static_cast<size_t>(level) - 1);
        command.WriteString(treeItem.Item()->Name());
        command.WriteDouble(treeItem.Factor());
        command.WriteInteger(static_cast<int32_t>(path.size()));
        // Every row fills all the columns: with a depth of 2, a tree item below one sum gets an
        // empty name and factor 0 in the second pair.
        for (size_t i = 0; i < depth; ++i) {
            const TTreeSum* above = i < path.size() ? path[i] : nullptr;
            command.WriteString(above ? TStringView(above->Name()) : TStringView());
            command.WriteDouble(above ? above->Factor() : 0.0);
        }
    });
    // The count comes from the first walk, which applies the same tests for visibility, permission
    // and repeats.
    command.EndRecords(records);
}

// Sums are listed whatever the user may see; items only when the user may see them.
void TTree::ShowTreeItem(TCommandAnswer& command, TStringView name) const {
    const TItem* item = FDimension->Items().FindItem(name);
    // An item the user may not see is treated like an unknown name, so the answer simply has no
    // row for it and no error.
    if (item && !FDimension->Items().PermittedItems(CommandUser(command))->Contains(item->Number())) item = nullptr;
    command.WriteFieldsPart();
    command.InitRecords();
    int32_t records = 0;
    Walk(
        *FTop,
        [&](const TTreeSum& sum, int32_t) {
            if (StrSame(sum.Name(), name)) {
                WriteSumRow(command, sum);
                // A parent exists for every sum met here, since the walk leaves out the top it
                // starts from.
                command.WriteString(sum.FParentSum->Name());
                ++records;
            }
            return true;
        },
        [&](const TTreeItem& treeItem, int32_t) {
            if (!item || treeItem.Item() != item) return;
            WriteItemRow(command, treeItem);
            command.WriteString(treeItem.ParentSum()->Name());
            ++records;
        });
    command.EndRecords(records);
}

// Below maxLevel nothing is written, so the walk does not go there.
void TTree::ShowTreeItems(TCommandAnswer& command, int32_t maxLevel, bool sumsOnly, bool invisibles,
                          const TTreeSum* start) const {
    const TTreeSum& from = start ? *start : *FTop;
    const TPermittedItemsPtr permitted = FDimension->Items().PermittedItems(CommandUser(command));
    command.WriteFieldsPart();
    command.InitRecords();
    int32_t records = 0;
    // The walk does not test its starting sum, so an invisible one is caught here; the answer then
    // has its fields but no records.
    if (invisibles || !from.Invisible()) {
        Walk(
            from,
            [&](const TTreeSum& sum, int32_t level) {
                if (command.AnswerTooLarge() || (!invisibles && sum.Invisible())) return false;
                command.WriteInteger(level);
                WriteSumRow(command, sum);
                ++records;
                // A sum at maxLevel is still written but not entered. Zero or a negative maxLevel
                // sets no limit.
                return maxLevel <= 0 || level < maxLevel;
            },
            [&](const TTreeItem& treeItem, int32_t level) {
                if (sumsOnly || (!invisibles && treeItem.Invisible())) return;
                if (maxLevel > 0 && level > maxLevel) return;
                // Permission is tested for items only; sums are listed whatever the user may see.
                if (!permitted->Contains(treeItem.Item()->Number())) return;
                command.WriteInteger(level);
                WriteItemRow(command, treeItem);
                ++records;
            });
    }
    command.EndRecords(records);
}

// Sums are named without the top alias; the visibility is each node's own, as in the walk.
void TTree::ShowTreeItems(TCommandAnswer& command, const TSubtree& subtree, bool sumsOnly, bool invisibles) const {
    const TPermittedItemsPtr permitted = FDimension->Items().PermittedItems(CommandUser(command));
    command.WriteFieldsPart();
    command.InitRecords();
    int32_t records = 0;
    // Written in the subtree's own order as a flat list, which is why every row has level 1. An
    // entry that finds neither a sum nor a tree item is left out.
    for (const TSubtreeItem& entry : subtree.Items()) {
        if (const TTreeSum* sum = subtree.EntrySum(entry)) {
            if (!invisibles && sum->Invisible()) continue;
            command.WriteInteger(1);
            WriteSumRow(command, *sum);
            ++records;
            continue;
        }
        const TTreeItem* treeItem = subtree.EntryItem(entry);
        if (!treeItem || sumsOnly || (!invisibles && treeItem->Invisible())) continue;
        if (!permitted->Contains(treeItem->Item()->Number())) continue;
        command.WriteInteger(1);
        WriteItemRow(command, *treeItem);
        ++records;
    }
    command.EndRecords(records);
}

void TTree::ShowTreeSumItems(TCommandAnswer& command, TStringView sumName) const {
    // A blank name or one of the top words lists what stands directly under the top.
    const TTreeSum* sum = FindSum(sumName, true);
    if (!sum) {
        Fail(command.Output(), u"Sum not found.", u"Sum", sumName);
        return;
    }
    const TPermittedItemsPtr permitted = FDimension->Items().PermittedItems(CommandUser(command));
    command.WriteFieldsPart();
    command.InitRecords();
    int32_t records = 0;
    // Direct children only, in their stored order, with sums and tree items mixed. Invisible ones
    // are listed too.
    for (TTreeNode node : sum->FList) {
        if (node.IsSum()) {
            WriteSumRow(command, SumAt(node.Slot()));
        } else {
            const TTreeItem& treeItem = ItemAt(node.Slot());
            if (!permitted->Contains(treeItem.Item()->Number())) continue;
            WriteItemRow(command, treeItem);
        }
        ++records;
    }
    command.EndRecords(records);
}

// ---- Files ---------------------------------------------------------------------------------

TString TTree::FilePath(TStringView ext) const {
    // Made of both numbers, so trees of different dimensions do not collide: tree 2 of dimension 5
    // with "tdat" ends in /Trees/5_2.tdat. The database must exist, as its directory is read here.
    return FileToSlash(Database()->DatabaseDirectory()) + u"/Trees/" + IntToStr(FDimension->Number()) + u"_" +
           IntToStr(Number()) + u"." + TString(ext);
}

namespace {

void WriteSumRecord(TFileWriter& writer, const TTreeSum& sum) {
    // The order of the values is the file format. A change here needs the same change in
    // ReadSumRecord, under a new version number, so that older files still load.
    writer.WriteString(u"Sum");
    writer.WriteString(sum.Name());
    for (size_t c = 0; c < 10; ++c) writer.WriteString(sum.Caption(c));
    writer.WriteDouble(sum.Factor());
    writer.WriteBoolean(sum.Invisible());
    writer.WriteString(sum.Kpi());
    writer.WriteString(sum.Builder());
    writer.WriteString(TreeBuilderSortToText(sum.BuilderSort()));
    // Ends the record. The children follow directly, and the count tells the reader where the list
    // of this sum stops.
    writer.WriteInteger(static_cast<int32_t>(sum.Count()));
}

// The values of a sum record after its tag, up to its child count, as the version holds them.
struct TStoredSum {
    TString Name;
    TCaptionArray Captions;
    double Factor = 1.0;
    // The defaults also stand for the values that files of older versions do not hold.
    bool Invisible = false;
    TString Kpi;
    TString Builder;
    // Kept as text here and turned into a sort array when the record is applied to its sum.
    TString Sort;
    int32_t Count = 0;
};

bool ReadSumRecord(TFileReader& reader, int32_t version, TStoredSum& stored) {
    // The caller uses one object for all records, so the values of the sum read before must not
    // show through where a version lacks a field.
    stored = TStoredSum();
    reader.ReadString(stored.Name);
    for (TString& caption : stored.Captions) reader.ReadString(caption);
    reader.ReadDouble(stored.Factor);
    if (version >= 9) reader.ReadBoolean(stored.Invisible);
    // Versions 15 to 19 hold a KPI in another form, which has to be read past to reach the values
    // behind it. A file of version 16 has that form and no builder, one of version 18 has both,
    // and from version 20 the KPI is a text.
    if (version >= 15 && version <= 19) SkipObsoleteTreeKpi(reader);
    if (version >= 20) reader.ReadString(stored.Kpi);
    if (version >= 17) {
        reader.ReadString(stored.Builder);
        reader.ReadString(stored.Sort);
    }
    reader.ReadInteger(stored.Count);
    // The loader counts down to exactly zero, so a negative count would never end its sum.
    if (!reader.Failed() && stored.Count < 0) reader.Fail(u"Invalid property value");
    return !reader.Failed();
}

void ApplySumRecord(TTreeSum& sum, TStoredSum& stored) {
    sum.SetCaptions(stored.Captions);
    sum.SetFactor(stored.Factor);
    sum.SetInvisible(stored.Invisible);
    // Moves the texts out of the record; its count stays usable, and LoadFile reads it afterwards.
    sum.SetKpi(std::move(stored.Kpi));
    sum.SetBuilder(std::move(stored.Builder));
    sum.SetBuilderSort(TextToTreeBuilderSort(stored.Sort));
    // A count of 5 reserves 5, one of two million only 1048576; the lists still grow beyond that
    // when the children really come.
    const auto reserve = static_cast<size_t>(std::min(stored.Count, kMaxReserve));
    sum.Reserve(reserve, reserve);
}

}  // namespace

// The subtrees follow the tree's own file, so a tree's subtrees are always read and written right
// after it.
bool TTree::SaveFile(THttpCommandStrings& output) {
    const bool saved = SaveCaptionedFile(output, FilePath(u"temp"), *this, [&](TFileWriter& writer) {
        writer.WriteString(u"AddNewItems");
        writer.WriteBoolean(FAddNewItems);
        writer.WriteString(u"Default");
        writer.WriteBoolean(FDefault);
        writer.WriteString(u"Tree");
        WriteSumRecord(writer, *FTop);
        struct TFrame {
            const TTreeSum* Sum;
            size_t Next;
        };
        // Writes each sum before its children without recursion, so the depth of the tree does not
        // burden the call stack. Each frame remembers the next child to write.
        std::vector<TFrame> stack{{FTop, 0}};
        while (!stack.empty()) {
            TFrame& frame = stack.back();
            if (frame.Next == frame.Sum->FList.size()) {
                stack.pop_back();
                continue;
            }
            // Copies the node and moves Next on before the push below, which may relocate the
            // frames and leave the reference dangling.
            const TTreeNode node = frame.Sum->FList[frame.Next++];
            if (node.IsSum()) {
                const TTreeSum& sum = SumAt(node.Slot());
                WriteSumRecord(writer, sum);
                stack.push_back({&sum, 0});
                continue;
            }
            const TTreeItem& treeItem = ItemAt(node.Slot());
            writer.WriteString(u"Item");
            // Items are stored by number, so renaming an item does not touch the tree's file.
            writer.WriteInteger(treeItem.Item()->Number());
            writer.WriteDouble(treeItem.Factor());
            writer.WriteBoolean(treeItem.Invisible());
        }
    });
    // The subtrees are written only when the tree's own file went through.
    return saved && FSubtrees->SaveFile(output);
}

// The hierarchy is read on an explicit stack of the sums whose children are still to come. A tree
// item of an item the dimension no longer has is read and dropped. The tree items enter the item
// hash once all are read, in the order read, into a table sized for them: the numbers come from the
// file, so a load reads no dimension item.
bool TTree::LoadFile(THttpCommandStrings& output) {
    const TItemList& items = FDimension->Items();
    // Slot and item number of each tree item, for the hash that is filled after the read.
    std::vector<std::pair<uint32_t, int32_t>> read;
    const bool loaded = LoadCaptionedFile(
        output, FilePath(u"tdat"), *this, [&](TFileReader& reader, int32_t version, const TString& section) {
            if (section == u"AddNewItems") {
                bool value = false;
                reader.ReadBoolean(value);
                // Goes through the setter, so a fixed dimension keeps the flag off whatever the
                // file says.
                SetAddNewItems(value);
            } else if (section == u"Default") {
                reader.ReadBoolean(FDefault);
            } else if (section == u"Tree") {
                TString tag;
                TStoredSum stored;
                if (!reader.ReadString(tag) || !ReadSumRecord(reader, version, stored)) return false;
                // The name can be set directly because the top is not in the name hash.
                FTop->SetName(stored.Name);
                ApplySumRecord(*FTop, stored);
                struct TFrame {
                    TTreeSum* Sum;
                    int32_t Remaining;
                };
                std::vector<TFrame> stack{{FTop, stored.Count}};
                while (!stack.empty() && !reader.Failed()) {
                    TFrame& frame = stack.back();
                    if (frame.Remaining == 0) {
                        stack.pop_back();
                        continue;
                    }
                    // Counted down before the child is read, so a dropped tree item also uses up
                    // its place. It must come before the push below as well, which may move the
                    // frames.
                    --frame.Remaining;
                    TTreeSum& parent = *frame.Sum;
                    if (!reader.ReadString(tag)) break;
                    if (tag == u"Sum") {
                        if (!ReadSumRecord(reader, version, stored)) break;
                        TTreeSum& sum = parent.AddSum(stored.Name);
                        ApplySumRecord(sum, stored);
                        stack.push_back({&sum, stored.Count});
                        continue;
                    }
                    // Every tag other than Sum is read as a tree item.
                    int32_t number = 0;
                    double factor = 1.0;
                    bool invisible = false;
                    reader.ReadInteger(number);
                    reader.ReadDouble(factor);
                    if (version >= 9) reader.ReadBoolean(invisible);
                    if (reader.Failed()) break;
                    // The values have been read in full by now, so skipping an unknown item leaves
                    // the reader at the next record.
                    TItem* item = items.FindItem(number);
                    if (!item) continue;
                    TTreeItem& treeItem = NewItem(parent, *item, factor, invisible);
                    parent.FList.push_back(TTreeNode::OfItem(treeItem.Slot()));
                    // Only appended here; Recalculate sorts the list and drops items that occur
                    // twice under one sum.
                    parent.FItemList.AppendTreeItem(FItemPool, treeItem, number);
                    read.emplace_back(treeItem.Slot(), number);
                }
            }
            // Sections of other names carry no values.
            return !reader.Failed();
        });
    // Also done after a failed read, so the nodes that did get in are in the hash and counted.
    FItemHash.Reserve(FItemHash.Count() + static_cast<int32_t>(read.size()));
    for (const auto& [slot, number] : read) FItemHash.AddObject(ItemAt(slot), number);
    // Must come after the hash is filled, since it may free repeated tree items and takes them out
    // of the hash.
    Recalculate();
    return loaded && FSubtrees->LoadFile(output);
}

bool TTree::SaveText(TTextExport& files, int32_t dimensionNumber, const TString& dimensionName, bool brackets,
                     TTextEncoding coding) const {
    return SaveTextCopy(
        files, u"Trees", TextCopyName(dimensionNumber, dimensionName) + u"_" + TextCopyName(Number(), Name()), coding,
        u"Kind\tItem\tParent", u"Attribute\tFactor\tInvisible", [&](TTextWriter& writer) {
            // Writes one line for either kind. The parent is given by name, and the top by its
            // fixed word, so a line can be placed without knowing the depth.
            const auto line = [&](TStringView kind, const TIdentifier& object, const TTreeSum& parent, double factor,
                                  bool invisible) {
                writer.WriteLine(
                    TextField(kind, brackets, false) + u"\t" + TextField(object.Name(), brackets, false) + u"\t" +
                    TextField(parent.IsTop() ? TStringView(u"<Top>") : TStringView(parent.Name()), brackets, false) +
                    CaptionFields(object, brackets) + u"\t" + AttributeArrayToText(object.Attributes()) + u"\t" +
                    FloatToStr(factor) + u"\t" + StrBool(invisible));
            };
            // Parents come before their children. The top has no line of its own and appears only
            // as a parent.
            Walk(
                *FTop,
                [&](const TTreeSum& sum, int32_t) {
                    line(u"SUM", sum, *sum.FParentSum, sum.Factor(), sum.Invisible());
                    return true;
                },
                [&](const TTreeItem& treeItem, int32_t) {
                    line(u"ITEM", *treeItem.Item(), *treeItem.ParentSum(), treeItem.Factor(), treeItem.Invisible());
                });
        });
}

}  // namespace molvex
