#include "model/trees/TreeList.h"

#include <algorithm>
#include <vector>

#include "command/DataCommand.h"
#include "command/UtilCommandParse.h"
#include "command/UtilIdentifier.h"
#include "foundation/FileSystem.h"
#include "foundation/UtilFile.h"
#include "foundation/UtilParse.h"
#include "foundation/UtilString.h"
#include "model/dimensions/Dimension.h"
#include "model/dimensions/DimensionObjectListImpl.h"
#include "model/dimensions/DimensionUsers.h"
#include "model/dimensions/ItemList.h"
#include "model/dimensions/ModelDatabase.h"
#include "model/trees/Subtree.h"
#include "model/trees/SubtreeList.h"
#include "model/trees/Tree.h"
#include "model/trees/TreeExport.h"
#include "model/trees/TreeImport.h"
#include "model/trees/UtilTreeBuilder.h"

namespace molvex {

template class TDimensionObjectList<TTree>;

namespace {

// Builder and builder sort of a create or edit, when given; the first failure ends the read.
bool ReadBuilder(TDataCommand& command, TString& builder, TTreeBuilderSortArray& sort) {
    if (command.Given(u"Builder") && !CheckTreeBuilderText(command.Output(), command.Text(u"Builder"), builder))
        return false;
    return !command.Given(u"BuilderSort") || ParseTreeBuilderSort(command, command.Text(u"BuilderSort"), sort);
}

}  // namespace

TTreeList::TTreeList(TDimension& dimension) : TDimensionObjectList(dimension, u"Tree", u"Trees") {}

TTreeList::~TTreeList() = default;

TDimension& TTreeList::Dimension() const { return Owner(); }

// ---- Items ---------------------------------------------------------------------------------

void TTreeList::AddNewItem(TItem& item) {
    for (size_t i = 0; i < Count(); ++i) {
        TTree& tree = At(i);
        if (!tree.AddNewItems()) continue;
        if (TTreeItem* treeItem = tree.Top().AddItem(item)) tree.CountNewTopItem(*treeItem);
    }
}

// ---- Tree commands -------------------------------------------------------------------------

TTree* TTreeList::CreateTree(TDataCommand& command, bool show) {
    TTree* created = nullptr;
    command.Guarded(u"4FE6146D-D0CE-4CF7-BD4D-56695F043BB9", [&] {
        TString name;
        TCaptionArray captions;
        if (!ParseCreate(command, name, captions)) return;
        const bool addNewItems = command.Bool(u"AddNewItems");
        const bool isDefault = command.Bool(u"Default");
        TString builder;
        TTreeBuilderSortArray sort;
        if (!ReadBuilder(command, builder, sort)) return;
        auto tree = std::make_unique<TTree>(Dimension());
        tree->SetName(name);
        tree->SetCaptions(captions);
        tree->SetAddNewItems(addNewItems);
        tree->SetDefault(isDefault);
        tree->Top().SetBuilder(std::move(builder));
        tree->Top().SetBuilderSort(std::move(sort));
        created = &Insert(std::move(tree));
        UpdateDefault(created);
        if (show) created->ShowTree(command);
    });
    return created;
}

void TTreeList::EditTree(TDataCommand& command) {
    command.Guarded(u"43136BDE-7069-4247-BC40-DB10C885251C", [&] {
        TString name;
        TCaptionArray captions;
        TIdentifier* identifier;
        if (!ParseEdit(command, name, captions, identifier)) return;
        TTree& tree = Of(*identifier);
        const bool addNewItems = command.Given(u"AddNewItems") ? command.Bool(u"AddNewItems") : tree.AddNewItems();
        const bool isDefault = command.Given(u"Default") ? command.Bool(u"Default") : tree.Default();
        TString builder = tree.Top().Builder();
        TTreeBuilderSortArray sort = tree.Top().BuilderSort();
        if (!ReadBuilder(command, builder, sort)) return;
        const bool defaultChanged = isDefault != tree.Default();
        tree.SetName(name);
        tree.SetCaptions(captions);
        tree.SetAddNewItems(addNewItems);
        tree.SetDefault(isDefault);
        tree.Top().SetBuilder(std::move(builder));
        tree.Top().SetBuilderSort(std::move(sort));
        if (defaultChanged) UpdateDefault(&tree);
        tree.ShowTree(command);
    });
}

// The copy is never the default tree.
TTree* TTreeList::CopyTree(TDataCommand& command) {
    TTree* copied = nullptr;
    command.Guarded(u"CDA8839B-9C2D-47F0-B6AB-7449FD11C573", [&] {
        const TString copyName = command.Text(u"Copy");
        TIdentifier* identifier;
        if (!ParseCopy(command.Output(), command.Text(Key()), copyName, identifier)) return;
        const TTree& source = Of(*identifier);
        auto tree = std::make_unique<TTree>(Dimension());
        tree->SetName(copyName);
        tree->SetCaptions(source.Captions());
        tree->SetAddNewItems(source.AddNewItems());
        tree->Assign(source);
        copied = &Insert(std::move(tree));
        copied->ShowTree(command);
    });
    return copied;
}

// The tables let go of the trees before they are freed.
void TTreeList::DeleteTree(TDataCommand& command) {
    command.Guarded(u"92628996-2FD2-4871-9FCC-CEC9EBEE8180", [&] {
        TIdentifierArray identifiers;
        if (!ParseIdentifiers(command, true, identifiers)) return;
        const TTreeArray trees = Of(identifiers);
        if (TDimensionUsers* users = Database() ? Database()->DimensionUsers() : nullptr) users->DeleteTrees(trees);
        Dimension().Items().DeleteTree(trees);
        const int32_t deleted = DeleteIdentifiers(identifiers);
        UpdateDefault(nullptr);
        command.Statistic().Value(u"Records", deleted);
        command.Output().Ok();
    });
}

void TTreeList::ClearTree(TDataCommand& command) {
    command.Guarded(u"B1E6D0DF-2696-419D-A31C-C665EC40F944", [&] {
        TTreeArray trees;
        if (!ParseObjects(command, true, trees)) return;
        for (TTree* tree : trees) tree->Clear();
        // A cleared tree is to the item permissions what a deleted one is: its sums are no source
        // any more, the top included.
        Dimension().Items().DeleteTree(trees);
        command.Output().Ok();
    });
}

void TTreeList::BuildTree(TDataCommand& command) {
    command.Guarded(u"4F2A0D04-1F25-47D0-AFAC-14D8B1784551", [&] {
        TTreeArray trees;
        if (!ParseObjects(command, true, trees)) return;
        std::vector<TTreeSumBuildArray> builds(trees.size());
        for (size_t i = 0; i < trees.size(); ++i)
            if (!trees[i]->Build(command.Output(), builds[i])) return;
        int64_t placed = 0;
        for (size_t i = 0; i < trees.size(); ++i) placed += trees[i]->ApplyBuild(builds[i]);
        command.Statistic().Value(u"Records", placed);
        command.Output().Ok();
    });
}

void TTreeList::CleanTree(TDataCommand& command) {
    command.Guarded(u"3EAD04E2-6C52-48A8-970A-66F618BDE24B", [&] {
        TTreeArray trees;
        if (!ParseObjects(command, true, trees)) return;
        int64_t removed = 0;
        for (TTree* tree : trees) removed += tree->Clean();
        command.Statistic().Value(u"Records", removed);
        command.Output().Ok();
    });
}

void TTreeList::CreateTreeSum(TDataCommand& command) {
    OnObject(command, u"E31A1D4D-B6A2-43CE-857D-FF181E9138D4", [&](TTree& tree) { tree.CreateTreeSum(command); });
}

void TTreeList::DeleteTreeSum(TDataCommand& command) {
    OnObject(command, u"2D62E613-DDA9-4157-85AC-BBF74937AB49", [&](TTree& tree) { tree.DeleteTreeSum(command); });
}

void TTreeList::EditTreeSum(TDataCommand& command) {
    OnObject(command, u"98960696-BFE1-4837-85D0-D1928343A53C", [&](TTree& tree) { tree.EditTreeSum(command); });
}

void TTreeList::CreateTreeItem(TDataCommand& command) {
    OnObject(command, u"6D705F93-46B4-4D4F-8F3A-0E87A25CF278", [&](TTree& tree) { tree.CreateTreeItem(command); });
}

void TTreeList::DeleteTreeItem(TDataCommand& command) {
    OnObject(command, u"04402A58-3BE1-46EE-B2E8-376CB3589380", [&](TTree& tree) { tree.DeleteTreeItem(command); });
}

void TTreeList::EditTreeItem(TDataCommand& command) {
    OnObject(command, u"663CC8DE-C961-4B85-B659-6673503D00BA", [&](TTree& tree) { tree.EditTreeItem(command); });
}

// ---- Listings ------------------------------------------------------------------------------

// Invisibles counts as true unless it is given false, whatever default the command declares.
void TTreeList::ShowTreeHierarchy(TDataCommand& command) {
    OnObject(command, u"D1198E6D-9C50-4852-AAE4-0561B3E1395C", [&](TTree& tree) {
        const bool invisibles = !command.Given(u"Invisibles") || command.Bool(u"Invisibles");
        tree.ShowTreeHierarchy(command, invisibles, command.Bool(u"Unique"));
    });
}

void TTreeList::ShowTreeItem(TDataCommand& command) {
    OnObject(command, u"63202923-69D3-4518-9E90-A603582AA668", [&](TTree& tree) {
        TString name;
        LastGiven(command, u"Item", name);
        tree.ShowTreeItem(command, name);
    });
}

// A Subtree given (and not blank) lists that subtree of the tree in place of the whole tree.
void TTreeList::ShowTreeItems(TDataCommand& command) {
    OnObject(command, u"24B94418-A640-4433-AC89-3B9EDFA1D4FB", [&](TTree& tree) {
        const bool invisibles = !command.Given(u"Invisibles") || command.Bool(u"Invisibles");
        const TString name = command.Text(u"Subtree");
        if (StrTrimView(name).empty()) {
            tree.ShowTreeItems(command, command.Integer(u"Level"), command.Bool(u"SumsOnly"), invisibles, nullptr);
            return;
        }
        const auto* subtree = tree.Subtrees().FindName(name);
        if (!subtree) {
            command.Output().Error(u"Subtree not found.");
            command.Output().Value(u"Subtree", name);
            return;
        }
        tree.ShowTreeItems(command, *subtree, command.Bool(u"SumsOnly"), invisibles);
    });
}

void TTreeList::ShowTreeSumItems(TDataCommand& command) {
    OnObject(command, u"5946F6B6-64F4-48D3-8F94-5EBBB8F2C6CD", [&](TTree& tree) {
        TString sum;
        LastGiven(command, u"Sum", sum);
        tree.ShowTreeSumItems(command, sum);
    });
}

void TTreeList::ShowTree(TDataCommand& command) {
    OnObject(command, u"2AD1CCCB-6386-4FC4-B78E-1F1BD6DAFB7B", [&](TTree& tree) { tree.ShowTree(command); });
}

void TTreeList::ShowTrees(TDataCommand& command) {
    ShowObjects(command, u"B98DAB54-4ED1-4326-AFE2-FFB3CD92430B",
                [&](TIdentifier& tree) { Of(tree).WriteRecord(command); });
}

// ---- Text ----------------------------------------------------------------------------------

void TTreeList::ExportTree(const TTreeExportOptions& options, TDataCommand& command) {
    OnObject(command, u"6AD8BC7E-BED7-465E-9B79-4C2E0C75DCC2",
             [&](TTree& tree) { TTreeExport(tree, options).Export(command); });
}

void TTreeList::ImportTree(const TTreeImportOptions& options, TDataCommand& command) {
    command.Guarded(u"41BB2D43-929E-4FB6-A3BC-775CD1E6D7DB", [&] {
        TTree* tree;
        if (ParseObject(command, true, tree)) TTreeImport(*tree, options).ImportFile(command);
    });
}

// A tree made here is filled before it joins the list, so rows that fail leave no tree behind
// and the default where it was.
void TTreeList::SetTreeItems(const TSetTreeItemsOptions& options, TDataCommand& command) {
    command.Guarded(u"530B2FB9-7366-4F97-9CD0-958619A395F2", [&] {
        auto* tree = FindName(options.Tree);
        std::unique_ptr<TTree> created;
        if (!tree) {
            if (!options.Create) {
                command.Output().Error(u"Tree not found.");
                command.Output().Value(u"Tree", options.Tree);
                return;
            }
            if (!CheckNewName(command.Output(), options.Tree)) return;
            created = std::make_unique<TTree>(Dimension());
            created->SetName(StrTrim(options.Tree));
            tree = created.get();
        }
        const TTreeImportOptions import = TTreeImport::SetTreeItemsImport(options);
        if (!TTreeImport(*tree, import).ImportList(command, TTreeImport::SetTreeItemsLines(options))) return;
        if (created) UpdateDefault(&Insert(std::move(created)));
    });
}

// ---- Subtree commands ----------------------------------------------------------------------

void TTreeList::ClearSubtree(TDataCommand& command) {
    OnObject(command, u"9D7A5450-E1D9-4F91-A2A1-3F80D4177755",
             [&](TTree& tree) { tree.Subtrees().ClearSubtree(command); });
}

TSubtree* TTreeList::CopySubtree(TDataCommand& command) {
    TSubtree* copied = nullptr;
    OnObject(command, u"6D9534D9-E0BD-42B4-8132-0DE75291DFE4",
             [&](TTree& tree) { copied = tree.Subtrees().CopySubtree(command); });
    return copied;
}

TSubtree* TTreeList::CreateSubtree(TDataCommand& command) {
    TSubtree* created = nullptr;
    OnObject(command, u"C08A9964-238A-4CB9-A979-51D58D4A5A32",
             [&](TTree& tree) { created = tree.Subtrees().CreateSubtree(command, true); });
    return created;
}

void TTreeList::DeleteSubtree(TDataCommand& command) {
    OnObject(command, u"744E268E-F014-4555-AE0C-1A7BAFFE70D7",
             [&](TTree& tree) { tree.Subtrees().DeleteSubtree(command); });
}

void TTreeList::EditSubtree(TDataCommand& command) {
    OnObject(command, u"C668FB3B-A81D-42E6-B741-49459A730245",
             [&](TTree& tree) { tree.Subtrees().EditSubtree(command); });
}

void TTreeList::SetSubtreeItems(const TSetSubtreeItemsOptions& options, TDataCommand& command) {
    OnObject(command, u"0256CBAD-588D-4AFC-982A-1D5A4242E719",
             [&](TTree& tree) { tree.Subtrees().SetSubtreeItems(options, command); });
}

void TTreeList::ShowSubtree(TDataCommand& command) {
    OnObject(command, u"64737599-F601-490E-B77B-4B0BB27F4BDA",
             [&](TTree& tree) { tree.Subtrees().ShowSubtree(command); });
}

void TTreeList::ShowSubtreeItems(TDataCommand& command) {
    OnObject(command, u"7DED89E9-34AE-4BCF-ABBE-24B4CF03CF5E",
             [&](TTree& tree) { tree.Subtrees().ShowSubtreeItems(command); });
}

void TTreeList::ShowSubtrees(TDataCommand& command) {
    OnObject(command, u"91643334-EAB5-4242-8663-694E96EEC75D",
             [&](TTree& tree) { tree.Subtrees().ShowSubtrees(command); });
}

void TTreeList::ImportSubtree(const TSubtreeImportOptions& options, TDataCommand& command) {
    OnObject(command, u"F41E3C3A-66DC-44B6-9A63-256C51C82201",
             [&](TTree& tree) { tree.Subtrees().ImportSubtree(options, command); });
}

void TTreeList::ExportSubtree(const TSubtreeExportOptions& options, TDataCommand& command) {
    OnObject(command, u"D8ADA91C-2EC6-4DCB-BCC0-5B721F913602",
             [&](TTree& tree) { tree.Subtrees().ExportSubtree(options, command); });
}

// ---- Files ---------------------------------------------------------------------------------

bool TTreeList::SaveText(TTextExport& files, int32_t dimensionNumber, const TString& dimensionName, bool brackets,
                         TTextEncoding coding) const {
    bool saved = true;
    for (size_t i = 0; i < Count(); ++i) {
        saved = At(i).SaveText(files, dimensionNumber, dimensionName, brackets, coding) && saved;
        saved = At(i).Subtrees().SaveText(files, dimensionNumber, dimensionName, brackets, coding) && saved;
    }
    return saved;
}

}  // namespace molvex
