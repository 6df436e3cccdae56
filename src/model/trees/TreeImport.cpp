#include "model/trees/TreeImport.h"

#include <algorithm>

#include "command/DataCommand.h"
#include "command/UtilCheck.h"
#include "command/UtilCommandParse.h"
#include "command/UtilImportExport.h"
#include "foundation/TextReader.h"
#include "foundation/UtilParse.h"
#include "foundation/UtilString.h"
#include "model/dimensions/Dimension.h"
#include "model/dimensions/UtilFixedDimension.h"
#include "model/dimensions/UtilModelText.h"
#include "model/trees/Tree.h"
#include "model/trees/UtilTreeBuilder.h"
#include "model/trees/UtilTreeKpi.h"

namespace molvex {

namespace {

// The values of a "Set Tree Items" row after its kind, and the one of them that is not empty when
// the value does not reach it.
constexpr size_t kSetTreeItemsParts = 18;
constexpr size_t kSetTreeItemsFactor = 13;

// One pair of square brackets that encloses the whole text goes. An expression that only starts
// and ends with brackets of different pairs ("[A].[+].[B]") keeps them, so a KPI or builder text
// survives its way through a file.
TString UnbracketPair(TStringView text) {
    const TStringView trimmed = StrTrimView(text);
    if (trimmed.size() >= 2 && trimmed.front() == u'[' && trimmed.find(u']') == trimmed.size() - 1)
        return StrTrim(trimmed.substr(1, trimmed.size() - 2));
    return TString(trimmed);
}

}  // namespace

TTreeImport::TTreeImport(TTree& tree, const TTreeImportOptions& options)
    : TItemRowImport(tree.Dimension(), TTextRows::Of(options, options.Item), TItemRowTexts::Of(options)),
      FTree(tree),
      FOptions(options) {
    int32_t last = std::max({options.Attribute, options.Builder, options.BuilderSort, options.Factor, options.Invisible,
                             options.Item, options.Kpi, options.Parent,
                             *std::max_element(options.Captions.begin(), options.Captions.end())});
    // The words ITEM and SUM stand in place of a kind column.
    if (options.Kind != kColumnItem && options.Kind != kColumnSum) last = std::max(last, options.Kind);
    FColumns = static_cast<size_t>(last + 1);
}

TTreeImport::~TTreeImport() = default;

// The rows build a tree of their own: from nothing with Clear, else from a copy of the tree. Its
// top is the tree's, with the builder the tree keeps there.
void TTreeImport::Start() {
    FBuild = std::make_unique<TTree>(FTree.Dimension());
    if (!FOptions.Clear) FBuild->Assign(FTree);
    FBuild->Top().Assign(FTree.Top());
    FLastParent = nullptr;
    FKind = TKind::kiUnknown;
    FPlaced.assign(FPlaced.size(), false);
    FBuild->ItemPool().ForEach([&](const TTreeItem& treeItem) { Placed(treeItem.Item()->Number()); });
}

// The built tree is recounted before it takes the tree's place, so the trees that take new items
// find those the rows placed under the top already there.
void TTreeImport::Commit() {
    FBuild->Recalculate();
    FTree.ExchangeContent(*FBuild);
    FItems.Commit();
    FTree.ChangeTree();
    FBuild.reset();
}

// Sums are never deleted while the rows are read, so a parent found stays valid.
TTreeSum* TTreeImport::FindParent(TStringView text) {
    if (FLastParent && text == FLastParentText) return FLastParent;
    TTreeSum* parent = StrSame(text, FOptions.Top) ? &FBuild->Top() : FBuild->FindSum(text);
    if (parent) {
        FLastParentText = text;
        FLastParent = parent;
    }
    return parent;
}

TString TTreeImport::ParentName(const TTreeSum& sum) const { return sum.IsTop() ? FOptions.Top : sum.Name(); }

bool TTreeImport::ImportLine(TDataCommand& command, TStringView line) {
    SplitTextLine(line, FOptions.FieldSeparator, FOptions.Quoted, FColumns, FFields, FFieldBuffers);
    THttpCommandStrings& output = command.Output();

    // The rows mostly alternate between two kind texts: each is compared with the words once.
    if (FOptions.Kind == kColumnItem || FOptions.Kind == kColumnSum) {
        FKindText.clear();
        FKind = FOptions.Kind == kColumnItem ? TKind::kiItem : TKind::kiSum;
    } else {
        const TStringView field =
            FOptions.Kind >= 0 ? TStringView(FFields[static_cast<size_t>(FOptions.Kind)]) : TStringView();
        if (FKind == TKind::kiUnknown || field != FKindText) {
            FKindText = field;
            const TString kind = ParseTrimBracket(StrUpperTrim(field));
            FKind = StrSame(kind, FOptions.ItemText)  ? TKind::kiItem
                    : StrSame(kind, FOptions.SumText) ? TKind::kiSum
                                                      : TKind::kiUnknown;
            if (FKind == TKind::kiUnknown) {
                output.Error(u"Invalid tree kind.");
                output.Value(u"TreeKind", kind);
                return false;
            }
        }
    }
    const bool isItem = FKind == TKind::kiItem;
    const TStringView name = NameField(FOptions.Item, FNameBuffer);

    const TStringView parentText = NameField(FOptions.Parent, FParentBuffer);
    TTreeSum* parent = FindParent(parentText);
    if (!parent) return RowFailed(command.Output(), line, u"Invalid parent.", u"Parent", parentText);
    double factor = 1.0;
    if (FOptions.Factor >= 0) {
        const TString text = ParseTrimBracket(FFields[static_cast<size_t>(FOptions.Factor)]);
        if (!ReadFactor(text, factor)) return RowFailed(command.Output(), line, u"Invalid factor.", u"Factor", text);
    }
    bool invisible = false;
    if (FOptions.Invisible >= 0) {
        const TString text = ParseTrimBracket(FFields[static_cast<size_t>(FOptions.Invisible)]);
        if (!text.empty() && !StrTryBoolean(text, invisible))
            return RowFailed(command.Output(), line, u"Invalid invisible.", u"Invisible", text);
    }
    const TString kpi = FOptions.Kpi >= 0 ? UnbracketPair(FFields[static_cast<size_t>(FOptions.Kpi)]) : TString();
    if (isItem) {
        if (!kpi.empty()) return RowFailed(command.Output(), line, u"Items with kpis are not allowed.", u"Kpi", kpi);
        if (!PlaceItem(command, line, name, *parent, factor, invisible)) return false;
    } else if (!PlaceSum(command, line, name, *parent, factor, invisible, kpi)) {
        return false;
    }
    ++FRecords;
    return true;
}

// Most items stand once in a tree: one whose number was never placed is not looked for. The
// others are, along the item hash's chain of the placements of that number.
void TTreeImport::AppendItem(TTreeSum& sum, TItem& item, double factor, bool invisible) {
    bool held = false;
    if (Placed(item.Number())) {
        FBuild->ItemHash().ForNumber(item.Number(), [&](const TTreeItem& treeItem) {
            held = treeItem.ParentSum() == &sum;
            return !held;
        });
    }
    if (!held) sum.AppendItem(item, factor, invisible);
}

// Whether the number was placed before; it is from now on. A number the marks cannot hold counts
// as placed, so it is looked for.
bool TTreeImport::Placed(int32_t number) {
    if (number < 0) return true;
    const auto index = static_cast<size_t>(number);
    if (index >= FPlaced.size()) FPlaced.resize(std::max(index + 1, 2 * FPlaced.size()));
    const bool placed = FPlaced[index];
    FPlaced[index] = true;
    return placed;
}

bool TTreeImport::PlaceItem(TDataCommand& command, TStringView line, TStringView name, TTreeSum& parent, double factor,
                            bool invisible) {
    bool created = false;
    TItem* item = RowItem(command, line, name, &created);
    if (!item) return false;
    // As the tree list hands a new item to the trees that take new items, this tree finds it under
    // its top before the row places it.
    if (created && FTree.AddNewItems()) AppendItem(FBuild->Top(), *item, 1.0, false);
    AppendItem(parent, *item, factor, invisible);
    return true;
}

bool TTreeImport::PlaceSum(TDataCommand& command, TStringView line, TStringView name, TTreeSum& parent, double factor,
                           bool invisible, const TString& kpi) {
    if (!IsValidTreeKpiText(kpi)) return RowFailed(command.Output(), line, u"Invalid kpi.", u"Kpi", kpi);
    const auto field = [&](int32_t column) {
        return column >= 0 ? TStringView(FFields[static_cast<size_t>(column)]) : TStringView();
    };
    const TString builder = UnbracketPair(field(FOptions.Builder));
    TString error;
    if (!CheckTreeBuilderError(builder, error)) {
        command.Output().Error(u"Invalid builder.");
        command.Output().Value(u"Builder", builder);
        command.Output().Value(u"Error", error);
        FailedTextLine(command.Output(), FLineCount, line);
        return false;
    }
    const TString sortText = ParseTrimBracket(field(FOptions.BuilderSort));
    TTreeBuilderSortArray sort;
    if (!TryParseTreeBuilderSort(sortText, sort, error)) {
        command.Output().Error(u"Invalid builder sort.");
        command.Output().Value(u"Sort", sortText);
        command.Output().Value(u"Error", error);
        FailedTextLine(command.Output(), FLineCount, line);
        return false;
    }

    THttpCommandStrings& output = command.Output();
    TCaptionArray captions;
    if (!ReadSumTexts(output, name, captions)) return false;
    if (const TTreeSum* existing = FBuild->FindSum(name)) {
        // A file read again over a cleared tree may name a sum twice under its one parent.
        if (FOptions.Clear && existing->ParentSum() == &parent) return true;
        output.Error(u"Sum already exists.");
        output.Value(u"Sum", name);
        if (FOptions.Clear) {
            output.Value(u"Old Parent", ParentName(*existing->ParentSum()));
            output.Value(u"New Parent", ParentName(parent));
        }
        FailedTextLine(output, FLineCount, line);
        return false;
    }
    TTreeSum& sum = parent.AddSum(TString(name));
    sum.SetCaptions(captions);
    sum.SetFactor(factor);
    sum.SetInvisible(invisible);
    sum.SetKpi(kpi);
    sum.SetBuilder(builder);
    sum.SetBuilderSort(std::move(sort));
    return true;
}

TStringList TTreeImport::SetTreeItemsLines(const TSetTreeItemsOptions& options) {
    TStringList lines;
    lines.reserve(options.Sums.size() + options.Items.size());
    const auto add = [&](TStringView kind, const TString& value) {
        lines.push_back(SetItemsLine(kind, value, options.FieldSeparator, kSetTreeItemsParts, kSetTreeItemsFactor));
    };
    for (const TString& value : options.Sums) add(u"SUM", value);
    for (const TString& value : options.Items) add(u"ITEM", value);
    return lines;
}

TTreeImportOptions TTreeImport::SetTreeItemsImport(const TSetTreeItemsOptions& options) {
    TTreeImportOptions import;
    import.SetItemsRows(options, 2);
    import.Top = options.Top;
    import.Parent = 1;
    import.Factor = 14;
    import.Invisible = 15;
    import.Kpi = 16;
    import.Builder = 17;
    import.BuilderSort = 18;
    return import;
}

}  // namespace molvex
