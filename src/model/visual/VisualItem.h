#pragma once

#include <cstdint>
#include <vector>

#include "foundation/TypeString.h"
#include "model/visual/TypeVisual.h"

namespace molvex {

class TFileReader;
class TFileWriter;
class THttpCommandStrings;
class TVisual;
class TVisualCompiler;
class TVisualGroup;

// One function item of a group: the base of every visual function class. A class states its
// keyword, alias, catalogue group and number of item inputs (TVisualItemOf); takes its input lines one by one
// (AddInput); emits its code into the group's program (Compile), pulling its inputs in its own
// order; shows its input lines back; and keeps its own data in the visual section of a file.
class TVisualItem {
public:
    virtual ~TVisualItem() = default;
    TVisualItem(const TVisualItem&) = delete;
    TVisualItem& operator=(const TVisualItem&) = delete;

    virtual TStringView Name() const = 0;
    virtual TStringView ShortName() const = 0;
    virtual TStringView GroupName() const = 0;
    virtual int32_t ItemInputCount() const = 0;
    // The next input line, at position LastItemInput; false with the error in output. The input
    // lines, their file section and their show default to the shape of fixed item inputs: each line
    // is the id of the item that feeds the next input, and a function with other lines overrides
    // all four.
    virtual bool AddInput(THttpCommandStrings& output, TStringView value) { return AddItemInput(output, value); }
    virtual void MoveField(TVisualKind, int32_t, int32_t) {}
    virtual void DeleteField(TVisualKind, int32_t) {}
    virtual void Compile(TVisualCompiler& compiler) const = 0;
    // The run of a function that emits a call (TVisualCompiler::EmitCall) rather than code: values
    // holds its inputs in order, and its result goes into the first slot. False when the function
    // failed, which ends the record's run.
    virtual bool Call(TVisual&, const TVisualRecord&, TVisualVar*) const { return false; }
    // Whether Call reads the record itself, beyond the values of its inputs: then a caller copies in
    // every field of the record, not only those the code pushes. A Call that reads the record must
    // say so.
    virtual bool CallReadsRecord() const { return false; }
    // The field the function reads, for the functions bound to one.
    virtual const TVisualField* SourceField() const { return nullptr; }
    // The input lines as "ItemInput" pairs; the number of pairs.
    virtual int32_t ShowItemVisual(TVisualPairs& pairs) const { return ShowItemInputs(pairs); }
    virtual bool LoadFile(TFileReader& reader, int32_t) { return LoadItemInputs(reader); }
    virtual void SaveFile(TFileWriter& writer) const { SaveItemInputs(writer); }

    TStringView Caption() const { return FCaption; }
    TStringView Description() const { return FDescription; }
    TVisualTargetSet Targets() const { return FTargets; }
    TStringView VersionInfo() const { return TStringView(); }
    const std::vector<TStringView>& Descriptions() const { return FDescriptions; }
    int32_t DescriptionCount() const { return static_cast<int32_t>(FDescriptions.size()); }

    TVisual* Visual() const { return FVisual; }
    TVisualGroup* Group() const { return FGroup; }
    void SetOwner(TVisual* visual, TVisualGroup* group) { FVisual = visual, FGroup = group; }
    const TString& Id() const { return FId; }
    void SetId(TString id) { FId = std::move(id); }
    const TString& Color() const { return FColor; }
    void SetColor(TString color) { FColor = std::move(color); }
    int32_t X() const { return FX; }
    int32_t Y() const { return FY; }
    void SetX(int32_t x) { FX = x; }
    void SetY(int32_t y) { FY = y; }
    std::vector<TVisualInput>& ItemInputs() { return FItemInputs; }
    const std::vector<TVisualInput>& ItemInputs() const { return FItemInputs; }
    int32_t LastItemInput() const { return FLastItemInput; }
    bool Linked() const { return FLinked; }
    void SetLinked(bool linked) { FLinked = linked; }

protected:
    TVisualItem(TStringView caption, TStringView description, TVisualTargetSet targets)
        : FCaption(caption), FDescription(description), FTargets(targets) {}

    // Sets up the item inputs and the input descriptions; every class calls it from its constructor.
    void LoadInput(int32_t itemInputs, std::initializer_list<TStringView> descriptions);
    // Whether another input line is taken; otherwise "Too many item inputs." with Name and Id.
    bool CheckInput(THttpCommandStrings& output, int32_t max) const;
    // The shape of fixed item inputs: the line is the id of the item that feeds the next input.
    bool AddItemInput(THttpCommandStrings& output, TStringView value);
    int32_t ShowItemInputs(TVisualPairs& pairs) const;
    bool LoadItemInputs(TFileReader& reader);
    void SaveItemInputs(TFileWriter& writer) const;
    void NextInput() { ++FLastItemInput; }

private:
    TStringView FCaption;
    TStringView FDescription;
    TVisualTargetSet FTargets;
    std::vector<TStringView> FDescriptions;
    TVisual* FVisual = nullptr;
    TVisualGroup* FGroup = nullptr;
    TString FId;
    TString FColor = u"Default";
    int32_t FX = 0;
    int32_t FY = 0;
    std::vector<TVisualInput> FItemInputs;
    int32_t FLastItemInput = 0;
    bool FLinked = false;
};

}  // namespace molvex
