#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/TypeString.h"
#include "model/dimensions/ItemChanges.h"
#include "model/dimensions/TextRowImport.h"
#include "model/formulas/TypeRowImport.h"

namespace molvex {

class TDataCommand;
class TTree;
class TTreeSum;

// "Import Tree": the rows of sums and items, each naming its parent, with the KPI and builder
// functions of a sum. Kind may instead be kColumnItem or kColumnSum (UtilImportExport.h): every
// row an item row or a sum row.
struct TTreeImportOptions : TSumRowImportOptions {
    int32_t Builder = -1;
    int32_t BuilderSort = -1;
    int32_t Kpi = -1;
    int32_t Parent = -1;
    TString Top = u"<Top>";
};

// "Set Tree Items": the tree by its name, whether it is made when missing, the SUM and ITEM values
// (Parent, Item, Caption1 to Caption10, Attribute, Factor, Invisible, Kpi, Builder, BuilderSort,
// separated by the field separator outside square brackets) and the options of the rows.
struct TSetTreeItemsOptions : TSetItemRowsOptions {
    TString Tree{};
    TStringList Sums{};
    TStringList Items{};
    TString Top = u"<Top>";
};

// Builds a tree from delimited rows, one per sum or tree item, each naming its parent, so parents
// come before their children. The rows are built into a tree of their own, which takes the place
// of the tree's content only when all of them went through (with IgnoreErrors, those that did);
// the items the rows create or change in the dimension follow at the same moment. A failed import
// leaves tree and dimension exactly as they were.
class TTreeImport : public TItemRowImport {
public:
    TTreeImport(TTree& tree, const TTreeImportOptions& options);
    ~TTreeImport() override;

    // The rows and the import options of "Set Tree Items": its SUM values, then its ITEM values,
    // each as a row of the kind, parent, name, captions, attribute, factor (1 when the value does
    // not reach it), flag, KPI, builder and sort, read without headers or quotes.
    static TStringList SetTreeItemsLines(const TSetTreeItemsOptions& options);
    static TTreeImportOptions SetTreeItemsImport(const TSetTreeItemsOptions& options);

private:
    void Start() override;
    bool ImportLine(TDataCommand& command, TStringView line) override;
    void Commit() override;
    bool PlaceItem(TDataCommand& command, TStringView line, TStringView name, TTreeSum& parent, double factor,
                   bool invisible);
    bool PlaceSum(TDataCommand& command, TStringView line, TStringView name, TTreeSum& parent, double factor,
                  bool invisible, const TString& kpi);
    TTreeSum* FindParent(TStringView text);
    // The tree item of the item under the sum, unless the sum holds it already.
    void AppendItem(TTreeSum& sum, TItem& item, double factor, bool invisible);
    bool Placed(int32_t number);
    TString ParentName(const TTreeSum& sum) const;

    TTree& FTree;
    const TTreeImportOptions& FOptions;
    size_t FColumns = 0;
    std::unique_ptr<TTree> FBuild;
    TString FParentBuffer;
    // The kind of the last row's kind text, and the parent of its parent text, which the next rows
    // most often share.
    enum class TKind { kiUnknown, kiItem, kiSum };
    TString FKindText;
    TKind FKind = TKind::kiUnknown;
    TString FLastParentText;
    TTreeSum* FLastParent = nullptr;
    // By item number: whether the built tree places the item anywhere.
    std::vector<bool> FPlaced;
};

}  // namespace molvex
