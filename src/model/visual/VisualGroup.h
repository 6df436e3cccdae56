#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "foundation/TypeString.h"
#include "model/visual/TypeVisual.h"
#include "model/visual/VisualItem.h"
#include "model/visual/VisualProgram.h"

namespace molvex {

class TFileReader;
class TFileWriter;
class THttpCommandStrings;
class TVisual;

// One output field and the tree of items that computes it. Once linked, the tree is compiled into
// the group's program, which every run of the group walks.
class TVisualGroup {
public:
    explicit TVisualGroup(TVisual& visual) : FVisual(visual) {}

    TVisual& Visual() const { return FVisual; }
    const TString& Infos() const { return FInfos; }
    void SetInfos(TString infos) { FInfos = std::move(infos); }
    const TVisualField& Field() const { return FField; }
    void SetField(TVisualKind kind, int32_t index) { FField.SetField(kind, index); }
    int32_t ItemCount() const { return static_cast<int32_t>(FItems.size()); }
    TVisualItem& Item(int32_t index) const { return *FItems[static_cast<size_t>(index)]; }
    TVisualItem* ActiveItem() const { return FItems.empty() ? nullptr : FItems.back().get(); }
    // By id, ignoring case and the blanks around it; the first of that id. The ids are kept in a
    // hash, so linking a group costs one look-up per input, not a walk of its items.
    TVisualItem* FindItem(TStringView id) const;
    void AddItem(std::unique_ptr<TVisualItem> item);
    // The id of the item at that index; the items keep their ids through the group, which keeps
    // the hash.
    void SetItemId(int32_t index, TString id);
    TVisualItem* RunItem() const { return FRunItem; }
    const TVisualProgram& Program() const { return FProgram; }

    // Ties each item input to the item of its id, and finds the one item that feeds nothing. With
    // output the first failure is written there; without, it only answers false.
    bool LinkItems(THttpCommandStrings* output);
    bool LinkRunItem(THttpCommandStrings* output);
    // The most items on one path down from the run item (1 for the run item alone); only after a
    // successful link, whose tree it walks without recursion.
    int32_t Depth() const;
    // The program of the linked tree; only after a successful link.
    void Compile();
    // Computes the output field of the record; false when a function failed.
    bool Run(const TVisualRecord& record) { return FProgram.Run(FVisual, record); }
    // Whether the output field of the record holds a number that is not 0 (a NaN is not) or a text
    // that is not empty; false for a variable or no field.
    bool Stored(const TVisualRecord& record) const;

    // Whether the group holds a FieldSum item, a FillSum item (LoadSumInfo notes it).
    void LoadSumInfo();
    bool FieldSum() const { return FFieldSum; }
    bool FillSum() const { return FFillSum; }

    // "Group" (two pairs for a dimension), "GroupInfos", then each item's lines.
    int32_t ShowGroupVisual(TVisualPairs& pairs) const;
    bool LoadFile(TFileReader& reader, int32_t version);
    void SaveFile(TFileWriter& writer) const;
    void MoveField(TVisualKind kind, int32_t oldIndex, int32_t newIndex);
    void DeleteField(TVisualKind kind, int32_t index);

private:
    TVisual& FVisual;
    TString FInfos;
    TVisualField FField;
    std::vector<std::unique_ptr<TVisualItem>> FItems;
    // The index of the first item of each id, by the id upper-cased and trimmed.
    std::unordered_map<TString, int32_t> FIds;
    TVisualItem* FRunItem = nullptr;
    TVisualProgram FProgram;
    bool FFieldSum = false;
    bool FFillSum = false;
};

}  // namespace molvex
