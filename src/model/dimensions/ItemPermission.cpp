#include "model/dimensions/ItemPermission.h"

#include <algorithm>
#include <utility>

#include "foundation/FileReader.h"
#include "foundation/FileWriter.h"
#include "model/dimensions/Dimension.h"
#include "model/dimensions/ItemList.h"
#include "model/trees/Tree.h"
#include "model/trees/TreeList.h"

namespace molvex {

namespace {

// A count read from a file reserves at most this much ahead, so a damaged count cannot make a
// load take memory for entries that are not there.
constexpr int32_t kMaxReserve = 1 << 20;

bool NumberLess(const TItem* a, const TItem* b) { return a->Number() < b->Number(); }

// Sorts and drops repeats in one go. Item numbers of a dimension lie close together (from 1000 up,
// gaps only where items were deleted), so the numbers of a sum of hundreds of thousands of items
// are marked in a table by number rather than sorted; a spread-out set falls back to a sort.
void SortUnique(std::vector<int32_t>& numbers) {
    if (numbers.size() < 2) return;
    const auto [lowest, highest] = std::minmax_element(numbers.begin(), numbers.end());
    const int32_t low = *lowest;
    const auto range = static_cast<uint64_t>(int64_t(*highest) - low) + 1;
    if (range <= 4 * static_cast<uint64_t>(numbers.size()) + 1024) {
        std::vector<uint8_t> marks(static_cast<size_t>(range), 0);
        for (int32_t number : numbers) marks[static_cast<size_t>(number - low)] = 1;
        numbers.clear();
        for (size_t i = 0; i < marks.size(); ++i)
            if (marks[i]) numbers.push_back(low + static_cast<int32_t>(i));
        return;
    }
    std::sort(numbers.begin(), numbers.end());
    numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
}

void SortUnique(TItemArray& items) {
    std::sort(items.begin(), items.end(), NumberLess);
    items.erase(std::unique(items.begin(), items.end()), items.end());
}

// The numbers of an entry body that name an item of the list, sorted, each once.
bool ReadNumbers(TFileReader& reader, const TItemList& list, std::vector<int32_t>& numbers) {
    int32_t count = 0, number;
    if (!reader.ReadInteger(count)) return false;
    if (count < 0) {
        reader.Fail(u"Invalid property value");
        return false;
    }
    numbers.clear();
    numbers.reserve(static_cast<size_t>(std::min(count, kMaxReserve)));
    for (int32_t i = 0; i < count && reader.ReadInteger(number); ++i)
        if (list.FindItem(number)) numbers.push_back(number);
    SortUnique(numbers);
    return !reader.Failed();
}

void ItemsOfNumbers(const TItemList& list, const std::vector<int32_t>& numbers, TItemArray& items) {
    items.clear();
    items.reserve(numbers.size());
    for (int32_t number : numbers) items.push_back(list.FindItem(number));
}

void WriteNumbers(TFileWriter& writer, const std::vector<int32_t>& numbers) {
    writer.WriteInteger(static_cast<int32_t>(numbers.size()));
    for (int32_t number : numbers) writer.WriteInteger(number);
}

}  // namespace

bool TItemPermission::FindListItem(int32_t number) const {
    return std::binary_search(FList.begin(), FList.end(), number);
}

bool TItemPermission::FindSourceItem(const TItem& item) const {
    return std::binary_search(FSourceItems.begin(), FSourceItems.end(), &item, NumberLess);
}

void TItemPermission::Assign(const TItemPermission& source) {
    FSourceSums = source.FSourceSums;
    FSourceItems = source.FSourceItems;
    FList = source.FList;
}

void TItemPermission::SetSources(TSourceTreeSumArray sums, TItemArray items) {
    FSourceSums = std::move(sums);
    FSourceItems = std::move(items);
    SortUnique(FSourceItems);
    ListFromSource();
}

TTree* TItemPermission::FindTree(int32_t number) const { return FDimension->Trees().Find(number); }

TTreeSum* TItemPermission::ResolveSum(const TTree& tree, const TString& name) {
    return name == kSourceTopSum ? &tree.Top() : tree.FindSum(name);
}

bool TItemPermission::HasTree(int32_t tree) const {
    return std::any_of(FSourceSums.begin(), FSourceSums.end(),
                       [tree](const TSourceTreeSum& source) { return source.Tree == tree; });
}

void TItemPermission::ListFromSource() {
    std::vector<int32_t> numbers;
    for (const TSourceTreeSum& source : FSourceSums) {
        const TTree* tree = FindTree(source.Tree);
        const TTreeSum* sum = tree ? ResolveSum(*tree, source.Sum) : nullptr;
        if (!sum) continue;
        if (sum->IsTop()) numbers.reserve(numbers.size() + static_cast<size_t>(tree->Items()));
        tree->Walk(
            *sum, [](const TTreeSum&, int32_t) { return true; },
            [&numbers](const TTreeItem& treeItem, int32_t) { numbers.push_back(treeItem.Item()->Number()); });
    }
    for (const TItem* item : FSourceItems) numbers.push_back(item->Number());
    SortUnique(numbers);
    FList = std::move(numbers);
}

// Every restriction on the tree is rebuilt, not only one that lost a sum: a sum moved under a
// source sum, or a deleted sum below one, changes the items below it as well.
bool TItemPermission::ChangeTree(const TTree& tree) {
    const int32_t number = tree.Number();
    if (!HasTree(number)) return false;
    std::erase_if(FSourceSums,
                  [&](const TSourceTreeSum& source) { return source.Tree == number && !ResolveSum(tree, source.Sum); });
    ListFromSource();
    return true;
}

bool TItemPermission::ChangeTreeSum(const TTree& tree, TStringView oldName, TStringView newName) {
    bool renamed = false;
    for (TSourceTreeSum& source : FSourceSums) {
        if (source.Tree != tree.Number() || source.Sum != oldName || source.Sum == kSourceTopSum) continue;
        source.Sum = TString(newName);
        renamed = true;
    }
    return renamed;
}

bool TItemPermission::ChangeTreeList(const TTree& tree) {
    if (!HasTree(tree.Number())) return false;
    ListFromSource();
    return true;
}

bool TItemPermission::DeleteTree(const std::vector<TTree*>& trees) {
    const auto deleted = std::erase_if(FSourceSums, [&](const TSourceTreeSum& source) {
        return std::any_of(trees.begin(), trees.end(),
                           [&](const TTree* tree) { return tree->Number() == source.Tree; });
    });
    if (deleted == 0) return false;
    ListFromSource();
    return true;
}

// A new item has the highest number so far, so it is appended; the search is for the rare item
// that took a lower free number.
bool TItemPermission::AddTopItem(const TTree& tree, TItem& item) {
    const bool top = std::any_of(FSourceSums.begin(), FSourceSums.end(), [&](const TSourceTreeSum& source) {
        return source.Tree == tree.Number() && source.Sum == kSourceTopSum;
    });
    if (!top) return false;
    const auto at = std::lower_bound(FList.begin(), FList.end(), item.Number());
    if (at != FList.end() && *at == item.Number()) return false;
    FList.insert(at, item.Number());
    return true;
}

bool TItemPermission::DeleteItems(const TItemArray& items) {
    const auto deleted = [&](int32_t number) {
        const auto at = std::lower_bound(items.begin(), items.end(), number,
                                         [](const TItem* item, int32_t n) { return item->Number() < n; });
        return at != items.end() && (*at)->Number() == number;
    };
    const auto fromList = std::erase_if(FList, deleted);
    const auto fromSources = std::erase_if(FSourceItems, [&](const TItem* item) { return deleted(item->Number()); });
    return fromList + fromSources > 0;
}

void TItemPermission::DeleteItems() {
    FList.clear();
    FSourceItems.clear();
}

// The stored List is what the trees held when the file was written; the trees as loaded decide.
bool TItemPermission::CheckSources() {
    if (FSourceSums.empty()) return false;
    std::erase_if(FSourceSums, [&](const TSourceTreeSum& source) {
        const TTree* tree = FindTree(source.Tree);
        return !tree || !ResolveSum(*tree, source.Sum);
    });
    ListFromSource();
    return true;
}

// ---- Files ---------------------------------------------------------------------------------

bool TItemPermission::LoadBody(TFileReader& reader, int32_t version) {
    const TItemList& list = FDimension->Items();
    FSourceSums.clear();
    if (!ReadNumbers(reader, list, FList)) return false;
    if (version <= 9) {
        ItemsOfNumbers(list, FList, FSourceItems);
        return true;
    }
    int32_t sums = 0;
    if (!reader.ReadInteger(sums)) return false;
    if (sums < 0) {
        reader.Fail(u"Invalid property value");
        return false;
    }
    FSourceSums.reserve(static_cast<size_t>(std::min(sums, kMaxReserve)));
    for (int32_t i = 0; i < sums; ++i) {
        TSourceTreeSum source;
        if (!reader.ReadInteger(source.Tree) || !reader.ReadString(source.Sum)) return false;
        FSourceSums.push_back(std::move(source));
    }
    std::vector<int32_t> items;
    if (!ReadNumbers(reader, list, items)) return false;
    ItemsOfNumbers(list, items, FSourceItems);
    return true;
}

void TItemPermission::SaveBody(TFileWriter& writer) const {
    WriteNumbers(writer, FList);
    writer.WriteInteger(static_cast<int32_t>(FSourceSums.size()));
    for (const TSourceTreeSum& source : FSourceSums) {
        writer.WriteInteger(source.Tree);
        writer.WriteString(source.Sum);
    }
    writer.WriteInteger(static_cast<int32_t>(FSourceItems.size()));
    for (const TItem* item : FSourceItems) writer.WriteInteger(item->Number());
}

}  // namespace molvex
