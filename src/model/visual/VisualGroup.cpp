/*
 * Holds the items behind one output field and turns them into a runnable program. Items sit in a
 * list that owns them, and a hash leads from the normalised id to the list index. LinkItems
 * replaces the ids in the inputs with item pointers and marks each item it uses, LinkRunItem takes
 * the one unmarked item as the root, and Compile emits code from that root, so the three run in
 * this order. Saving, loading and showing work on ids and need no links.
 */
#include "model/visual/VisualGroup.h"

#include <algorithm>
#include <utility>

#include "foundation/FileReader.h"
#include "foundation/FileWriter.h"
#include "foundation/HttpCommandStrings.h"
#include "foundation/UtilString.h"
#include "model/visual/UtilVisual.h"
#include "model/visual/Visual.h"
#include "model/visual/VisualRegistry.h"

namespace molvex {

TVisualItem* TVisualGroup::FindItem(TStringView id) const {
    const auto found = FIds.find(StrUpperTrim(id));
    return found == FIds.end() ? nullptr : FItems[static_cast<size_t>(found->second)].get();
}

void TVisualGroup::AddItem(std::unique_ptr<TVisualItem> item) {
    // The item keeps the address of this group, so the group must stay in place while its items
    // live.
    item->SetOwner(&FVisual, this);
    // The index is the size before the push below. With a duplicate id try_emplace changes
    // nothing, so the first item keeps the id. The item's id must be set before this point.
    FIds.try_emplace(StrUpperTrim(item->Id()), static_cast<int32_t>(FItems.size()));
    FItems.push_back(std::move(item));
}

// The lines give the last item its id, so the items after it that share its old id, which would
// take the old id's place, are none or few.
void TVisualGroup::SetItemId(int32_t index, TString id) {
    TVisualItem& item = *FItems[static_cast<size_t>(index)];
    const TString old = StrUpperTrim(item.Id());
    if (const auto found = FIds.find(old); found != FIds.end() && found->second == index) {
        FIds.erase(found);
        // The next later item with the old id inherits it. With ids A, B, A, renaming item 0 to B
        // moves A to index 2, and B, held by index 1, goes to index 0 below.
        for (size_t next = static_cast<size_t>(index) + 1; next < FItems.size(); ++next) {
            if (StrUpperTrim(FItems[next]->Id()) != old) continue;
            FIds.emplace(old, static_cast<int32_t>(next));
            break;
        }
    }
    item.SetId(std::move(id));
    const auto [at, added] = FIds.try_emplace(StrUpperTrim(item.Id()), index);
    if (!added && at->second > index) at->second = index;
}

bool TVisualGroup::Stored(const TVisualRecord& record) const {
    // A negative index becomes a huge size_t, so the upper-bound tests below reject it as well.
    const auto index = static_cast<size_t>(FField.Index);
    switch (FField.Kind) {
        case TVisualKind::vkDouble:
            return index < record.Doubles.size() && record.Doubles[index] != 0;
        case TVisualKind::vkString:
            return index < record.Strings.size() && !record.Strings[index].empty();
        default:
            return false;
    }
}

void TVisualGroup::LoadSumInfo() {
    // Both flags start over, so the answer is right after items were added, but only once this is
    // called again.
    FFieldSum = false;
    FFillSum = false;
    for (const auto& item : FItems) {
        FFieldSum = FFieldSum || StrSame(item->Name(), u"FieldSum");
        FFillSum = FFillSum || StrSame(item->Name(), u"FillSum");
    }
}

bool TVisualGroup::LinkItems(THttpCommandStrings* output) {
    for (const auto& item : FItems) {
        for (TVisualInput& input : item->ItemInputs()) {
            // An input without a name stays unlinked, and the compiler pushes a null for it.
            if (input.Name.empty()) continue;
            TVisualItem* found = FindItem(input.Name);
            // An item may feed one input only, which makes the linked items a tree instead of a
            // graph. The flags are not cleared here, so linking the same items again finds them
            // taken.
            if (!found || found->Linked()) {
                if (output) {
                    output->Error(found ? u"Item always linked." : u"Invalid name.");
                    output->Value(u"Item", input.Name);
                }
                return false;
            }
            input.Item = found;
            found->SetLinked(true);
        }
    }
    return true;
}

bool TVisualGroup::LinkRunItem(THttpCommandStrings* output) {
    FRunItem = nullptr;
    for (const auto& item : FItems) {
        // Relies on the flags LinkItems has set. Items that feed each other in a ring are all
        // linked, so a ring alone ends in "No result.".
        if (item->Linked()) continue;
        if (FRunItem) {
            if (output) output->Error(u"Too many results.");
            FRunItem = nullptr;
            return false;
        }
        FRunItem = item.get();
    }
    if (!FRunItem && output) output->Error(u"No result.");
    return FRunItem != nullptr;
}

int32_t TVisualGroup::Depth() const {
    if (!FRunItem) return 0;
    int32_t deepest = 0;
    // Each entry pairs an item with its level. A run item with two inputs, one of them fed by a
    // further item, gives levels 1, 2, 2 and 3, so the answer is 3.
    std::vector<std::pair<const TVisualItem*, int32_t>> open{{FRunItem, 1}};
    while (!open.empty()) {
        const auto [item, depth] = open.back();
        open.pop_back();
        deepest = std::max(deepest, depth);
        for (const TVisualInput& input : item->ItemInputs())
            if (input.Item) open.emplace_back(input.Item, depth + 1);
    }
    return deepest;
}

void TVisualGroup::Compile() {
    // Starts from an empty program, so compiling again does not append to the old code. Without a
    // run item it stays empty.
    FProgram = TVisualProgram();
    TVisualCompiler compiler(FProgram);
    if (!FRunItem) return;
    // Pop is the store for a group without an output field: the result is dropped, and the stack
    // still ends balanced.
    TVisualStore store{TVisualOp::Pop, 0, true};
    switch (FField.Kind) {
        case TVisualKind::vkDouble:
            store.Op = TVisualOp::StoreDouble;
            break;
        case TVisualKind::vkString:
            store.Op = TVisualOp::StoreString;
            break;
        case TVisualKind::vkVariable:
            store.Op = TVisualOp::StoreVariable;
            break;
        default:
            break;
    }
    if (store.Op != TVisualOp::Pop) store.Field = FField.Index;
    compiler.Result(*FRunItem, store);
    compiler.Finish();
}

int32_t TVisualGroup::ShowGroupVisual(TVisualPairs& pairs) const {
    int32_t count = FVisual.ShowField(FField, u"Group", pairs);
    pairs.emplace_back(u"GroupInfos", FInfos);
    ++count;
    for (const auto& item : FItems) {
        pairs.emplace_back(u"Item", TString(item->Name()));
        pairs.emplace_back(u"ItemId", item->Id());
        // Counts pairs, not items: an item showing two input pairs adds 2 + 2 + 3 = 7.
        count += 2 + item->ShowItemVisual(pairs);
        pairs.emplace_back(u"ItemColor", item->Color());
        pairs.emplace_back(u"ItemX", IntToStr(item->X()));
        pairs.emplace_back(u"ItemY", IntToStr(item->Y()));
        count += 3;
    }
    return count;
}

void TVisualGroup::SaveFile(TFileWriter& writer) const {
    // LoadFile reads the values back in this same order, so a change here needs its counterpart
    // there, told apart by version.
    writer.WriteString(FInfos);
    writer.WriteString(VisualKindToText(FField.Kind));
    writer.WriteInteger(FField.Index);
    writer.WriteInteger(static_cast<int32_t>(FItems.size()));
    for (const auto& item : FItems) {
        writer.WriteString(item->Name());
        writer.WriteString(item->Id());
        writer.WriteString(item->Color());
        writer.WriteInteger(item->X());
        writer.WriteInteger(item->Y());
        item->SaveFile(writer);
    }
}

// A keyword no function has any more ends the reading: how much of the section its data takes
// only its class knew.
bool TVisualGroup::LoadFile(TFileReader& reader, int32_t version) {
    TString kind;
    int32_t index = -1, count = 0;
    if (!reader.ReadString(FInfos) || !reader.ReadString(kind) || !reader.ReadInteger(index) ||
        !reader.ReadInteger(count) || count < 0 || count > kVisualMaxItems)
        return false;
    FField.SetField(TextToVisualKind(kind), index);
    for (int32_t i = 0; i < count; ++i) {
        TString keyword, id, color;
        int32_t x = 0, y = 0;
        if (!reader.ReadString(keyword) || !reader.ReadString(id)) return false;
        // Sections up to version 5 hold no colour, so reading one would take the bytes of X.
        if (version > 5 && !reader.ReadString(color)) return false;
        if (!reader.ReadInteger(x) || !reader.ReadInteger(y)) return false;
        std::unique_ptr<TVisualItem> item = CreateVisualItem(keyword);
        if (!item) return false;
        item->SetId(std::move(id));
        item->SetColor(std::move(color));
        item->SetX(x);
        item->SetY(y);
        // The reference outlives the move below, because only the pointer changes hands. Adding
        // comes before the item's own LoadFile, so that one already sees its owner. A failure
        // leaves the items read so far in the group.
        TVisualItem& added = *item;
        AddItem(std::move(item));
        if (!added.LoadFile(reader, version)) return false;
    }
    return true;
}

void TVisualGroup::MoveField(TVisualKind kind, int32_t oldIndex, int32_t newIndex) {
    // Compiled instructions carry field indexes of their own, so a program made before the move
    // needs a new Compile.
    FField.MoveField(kind, oldIndex, newIndex);
    for (const auto& item : FItems) item->MoveField(kind, oldIndex, newIndex);
}

void TVisualGroup::DeleteField(TVisualKind kind, int32_t index) {
    // Only the items are told; FField keeps its index.
    for (const auto& item : FItems) item->DeleteField(kind, index);
}

}  // namespace molvex
