/*
 * Carries out the commands on the trees of one dimension, from creating and editing to building,
 * importing into and deleting them. A command runs inside Guarded and reads its parameters first,
 * returning early when one is refused, so that changes to the trees come after the checks. A new
 * tree is held by a unique_ptr while it is set up and is then handed to Insert. UpdateDefault
 * follows where the choice of default tree may be affected.
 */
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
#include "model/trees/SubtreeList.h"
#include "model/trees/Tree.h"
#include "model/trees/TreeImport.h"
#include "model/trees/UtilTreeBuilder.h"

namespace molvex {

// Emits the list template's members for TTree in this unit, from the definitions included above.
template class TDimensionObjectList<TTree>;

namespace {

// Builder and builder sort of a create or edit, when given; the first failure ends the read.
bool ReadBuilder(TDataCommand& command, TString& builder, TTreeBuilderSortArray& sort) {
    // A parameter that is not given leaves builder or sort as passed in: an edit keeps the tree's
    // present values, a create the empty ones.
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
    // The item goes directly under the top sum of the trees that take new items. AddItem can give
    // null, and then nothing is counted.
    for (size_t i = 0; i < Count(); ++i) {
        TTree& tree = At(i);
        if (!tree.AddNewItems()) continue;
        if (TTreeItem* treeItem = tree.Top().AddItem(item)) tree.CountNewTopItem(*treeItem);
    }
}

// ---- Tree commands -------------------------------------------------------------------------

TTree* TTreeList::CreateTree(TDataCommand& command, bool show) {
    // Stays null when the parameters are refused, which tells the caller that no tree was made.
    TTree* created = nullptr;
    command.Guarded(u"4FE6146D-D0CE-4CF7-BD4D-56695F043BB9", [&] {
        TString name;
        TCaptionArray captions;
        if (!ParseCreate(command, name, captions)) return;
        const bool addNewItems = command.Bool(u"AddNewItems");
        const bool isDefault = command.Bool(u"Default");
        TString builder;
        TTreeBuilderSortArray sort;
        // Checked before the tree is made, so a refused builder or sort leaves the list as it was.
        if (!ReadBuilder(command, builder, sort)) return;
        auto tree = std::make_unique<TTree>(Dimension());
        tree->SetName(name);
        tree->SetCaptions(captions);
        tree->SetAddNewItems(addNewItems);
        tree->SetDefault(isDefault);
        tree->Top().SetBuilder(std::move(builder));
        tree->Top().SetBuilderSort(std::move(sort));
        created = &Insert(std::move(tree));
        // Called even when isDefault is false, unlike in EditTree, which calls it just when the
        // flag changes.
        UpdateDefault(created);
        if (show) ShowRecord(*created, command);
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
        // Works on copies: ReadBuilder may accept the builder and then refuse the sort, and the
        // tree must not be left half edited.
        TString builder = tree.Top().Builder();
        TTreeBuilderSortArray sort = tree.Top().BuilderSort();
        if (!ReadBuilder(command, builder, sort)) return;
        // Compared before SetDefault overwrites the old flag; afterwards the two would look the
        // same.
        const bool defaultChanged = isDefault != tree.Default();
        tree.SetName(name);
        tree.SetCaptions(captions);
        tree.SetAddNewItems(addNewItems);
        tree.SetDefault(isDefault);
        tree.Top().SetBuilder(std::move(builder));
        tree.Top().SetBuilderSort(std::move(sort));
        if (defaultChanged) UpdateDefault(&tree);
        ShowRecord(tree, command);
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
        // Filled while still outside the list, so Insert receives the finished copy.
        tree->Assign(source);
        copied = &Insert(std::move(tree));
        ShowRecord(*copied, command);
    });
    return copied;
}

// The tables let go of the trees before they are freed.
void TTreeList::DeleteTree(TDataCommand& command) {
    command.Guarded(u"92628996-2FD2-4871-9FCC-CEC9EBEE8180", [&] {
        TIdentifierArray identifiers;
        if (!ParseIdentifiers(command, true, identifiers)) return;
        const TTreeArray trees = Of(identifiers);
        // Skipped when there is no database or it has no dimension users.
        if (TDimensionUsers* users = Database() ? Database()->DimensionUsers() : nullptr) users->DeleteTrees(trees);
        Dimension().Items().DeleteTree(trees);
        // This ends the life of the trees that the plain pointers in trees refer to, so that array
        // must not be used after this call.
        const int32_t deleted = DeleteIdentifiers(identifiers);
        // Runs after the delete, with no tree put forward, because the default may have been among
        // those removed.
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
        // One result per tree, matched by index. Building and applying are separate passes, so a
        // failure in the second of three trees returns before the result of the first has been
        // applied.
        std::vector<TTreeSumBuildArray> builds(trees.size());
        for (size_t i = 0; i < trees.size(); ++i)
            if (!trees[i]->Build(command.Output(), builds[i])) return;
        int64_t placed = 0;
        for (size_t i = 0; i < trees.size(); ++i) placed += trees[i]->ApplyBuild(builds[i]);
        // Reports the total over all trees, not a count per tree.
        command.Statistic().Value(u"Records", placed);
        command.Output().Ok();
    });
}

void TTreeList::CleanTree(TDataCommand& command) {
    command.Guarded(u"3EAD04E2-6C52-48A8-970A-66F618BDE24B", [&] {
        TTreeArray trees;
        if (!ParseObjects(command, true, trees)) return;
        int64_t removed = 0;
        // Clean reports no failure here, so one pass is enough where BuildTree needs two.
        for (TTree* tree : trees) removed += tree->Clean();
        command.Statistic().Value(u"Records", removed);
        command.Output().Ok();
    });
}

// ---- Text ----------------------------------------------------------------------------------

// A tree made here is filled before it joins the list, so rows that fail leave no tree behind
// and the default where it was.
void TTreeList::SetTreeItems(const TSetTreeItemsOptions& options, TDataCommand& command) {
    command.Guarded(u"530B2FB9-7366-4F97-9CD0-958619A395F2", [&] {
        auto* tree = FindName(options.Tree);
        // Owns the tree only when it is made here; tree is the plain pointer the import works on
        // in both cases. On an early return a new tree is freed with this pointer.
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
        // An existing tree is in the list already and needs neither step.
        if (created) UpdateDefault(&Insert(std::move(created)));
    });
}

// ---- Files ---------------------------------------------------------------------------------

bool TTreeList::SaveText(TTextExport& files, int32_t dimensionNumber, const TString& dimensionName, bool brackets,
                         TTextEncoding coding) const {
    bool saved = true;
    for (size_t i = 0; i < Count(); ++i) {
        // The call stands left of && so that it runs even after an earlier failure; the other way
        // round, one failed tree would keep the rest from being saved. If the first of two trees
        // fails, its subtrees and the second tree are still tried, and the result is false.
        saved = At(i).SaveText(files, dimensionNumber, dimensionName, brackets, coding) && saved;
        saved = At(i).Subtrees().SaveText(files, dimensionNumber, dimensionName, brackets, coding) && saved;
    }
    return saved;
}

}  // namespace molvex
