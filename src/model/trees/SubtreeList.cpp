/*
 * Carries out the commands on the subtrees of one tree and hands the tree's changes on to each of
 * them. A command resolves its names and parameters first and returns at once when that fails, so
 * no subtree has been touched by then. New subtrees are built as separate objects, owned by a
 * local pointer, and join the list only when they are complete. Storage, name lookup and deletion
 * come from the template base, whose code for this pair of types is generated here.
 */
#include "model/trees/SubtreeList.h"

#include <memory>
#include <vector>

#include "command/DataCommand.h"
#include "foundation/UtilFile.h"
#include "foundation/UtilString.h"
#include "model/dimensions/Dimension.h"
#include "model/dimensions/DimensionObjectListImpl.h"
#include "model/dimensions/ModelDatabase.h"
#include "model/dimensions/UtilSelection.h"
#include "model/trees/Subtree.h"
#include "model/trees/SubtreeImport.h"
#include "model/trees/Tree.h"

namespace molvex {

// The header declares this instantiation extern, so the other units that include it take the
// member code from here.
template class TDimensionObjectList<TSubtree, TTree>;

TSubtreeList::TSubtreeList(TTree& tree) : TDimensionObjectList(tree, u"Subtree", u"Subtrees") {}

// Defaulted here rather than in the header, which only forward-declares TSubtree.
TSubtreeList::~TSubtreeList() = default;

TTree& TSubtreeList::Tree() const { return Owner(); }

// ---- Following the tree --------------------------------------------------------------------

void TSubtreeList::ChangeTree() {
    for (size_t i = 0; i < Count(); ++i) At(i).ChangeTree();
}

void TSubtreeList::ChangeTreeSum(TStringView oldName, TStringView newName) {
    for (size_t i = 0; i < Count(); ++i) At(i).ChangeTreeSum(oldName, newName);
}

// ---- Commands ------------------------------------------------------------------------------

void TSubtreeList::ClearSubtree(TDataCommand& command) {
    TIdentifierArray identifiers;
    if (!ParseIdentifiers(command, true, identifiers)) return;
    // The whole list is parsed before the first subtree is emptied, so a refused name leaves them
    // all as they were.
    for (TIdentifier* identifier : identifiers) Of(*identifier).Clear();
    command.Output().Ok();
}

void TSubtreeList::DeleteSubtree(TDataCommand& command) {
    TIdentifierArray identifiers;
    if (!ParseIdentifiers(command, true, identifiers)) return;
    const int32_t deleted = DeleteIdentifiers(identifiers);
    command.Statistic().Value(u"Records", deleted);
    command.Output().Ok();
}

TSubtree* TSubtreeList::CopySubtree(TDataCommand& command) {
    const TString copyName = command.Text(u"Copy");
    TIdentifier* identifier;
    if (!ParseCopy(command.Output(), command.Text(Key()), copyName, identifier)) return nullptr;
    const TSubtree& source = Of(*identifier);
    auto subtree = std::make_unique<TSubtree>(Tree());
    subtree->SetName(copyName);
    // Name and captions are set by hand, since the copy carries its own name but the captions of
    // its source.
    subtree->SetCaptions(source.Captions());
    subtree->Assign(source);
    // The local pointer is empty after the move, so the record is shown through the reference
    // Insert returns.
    TSubtree& copied = Insert(std::move(subtree));
    ShowRecord(copied, command);
    return &copied;
}

TSubtree* TSubtreeList::CreateSubtree(TDataCommand& command) {
    TString name;
    TCaptionArray captions;
    if (!ParseCreate(command, name, captions)) return nullptr;
    auto subtree = std::make_unique<TSubtree>(Tree());
    subtree->SetName(name);
    subtree->SetCaptions(captions);
    TSubtree& created = Insert(std::move(subtree));
    ShowRecord(created, command);
    return &created;
}

// The subtree's own name in another case is a new spelling, not a name taken.
void TSubtreeList::EditSubtree(TDataCommand& command) {
    if (const TSubtree* subtree = EditNameCaptions(command)) ShowRecord(*subtree, command);
}

void TSubtreeList::SetSubtreeItems(const TSetSubtreeItemsOptions& options, TDataCommand& command) {
    auto* subtree = FindName(options.Subtree);
    // Owns a subtree made for this call until the import has succeeded; a failed import returns
    // early and frees it with its entries.
    std::unique_ptr<TSubtree> created;
    if (!subtree) {
        if (!options.Create) {
            command.Output().Error(u"Subtree not found.");
            command.Output().Value(u"Subtree", options.Subtree);
            return;
        }
        if (!CheckNewName(command.Output(), options.Subtree)) return;
        created = std::make_unique<TSubtree>(Tree());
        // The stored name is trimmed, while the check above gets it as given.
        created->SetName(StrTrim(options.Subtree));
        subtree = created.get();
    }
    TSubtreeImportOptions rows{.Adjust = options.Adjust,
                               .EditItems = options.EditItems,
                               .EditSums = options.EditSums,
                               .IgnoreErrors = options.IgnoreErrors};
    SelectionEntryColumns(rows);
    TSubtreeImport import(*subtree, rows);
    // The rows go into the subtree directly, whether it is already in the list or still held by
    // created.
    if (!import.ImportList(command, SelectionEntryLines(options.Entries, options.FieldSeparator))) return;
    if (created) InsertIdentifier(std::move(created));
}

}  // namespace molvex
