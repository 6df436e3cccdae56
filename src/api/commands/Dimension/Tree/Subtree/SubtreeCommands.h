#pragma once

#include <vector>

#include "api/commands/CaptionDeclarations.h"
#include "api/commands/CommandDeclarations.h"
#include "api/commands/Dimension/DimensionCommands.h"
#include "api/commands/Dimension/Tree/TreeCommands.h"
#include "api/commands/Dimension/UtilDimensionCommand.h"
#include "api/registry/CommandDeclaration.h"
#include "model/trees/Subtree.h"
#include "model/trees/SubtreeList.h"
#include "model/trees/Tree.h"
#include "model/trees/TreeList.h"

namespace molvex {

inline constexpr char16_t kSubtreeGroup[] = u"Dimension/Tree/Subtree";
inline constexpr char16_t kSubtreeKeyword[] = u"Subtree";
inline constexpr char16_t kSubtreeParameterSubtree[] =
    u"Name of the subtree ([Subtree]). A subtree is a flat extract of items and sums of the tree.";

// The subtree a command works on: an existing one, found by its name in any case; a new name,
// kept as written; or the names of the commands that take a list of them.
inline TParameterDeclaration SubtreeParameter() { return ObjectParameter(kSubtreeKeyword, kSubtreeParameterSubtree); }

// A subtree a listing may be narrowed to: one bracketed name, or none for the whole tree.
inline TParameterDeclaration ShownSubtreeParameter() {
    using PP = THttpCommandParameterProperty;
    return StringParameterWith(kSubtreeKeyword, {PP::ppBrackets, PP::ppUnique, PP::ppUpper}, kSubtreeParameterSubtree);
}

inline TParameterDeclaration SubtreeNameParameter() {
    return ObjectNameParameter(kSubtreeKeyword, kSubtreeParameterSubtree);
}

inline TParameterDeclaration SubtreeListParameter() {
    return ObjectListParameter(kSubtreeKeyword, kSubtreeParameterSubtree);
}

// The subtree record: name, captions and the number of entries.
inline std::vector<TFieldDeclaration> SubtreeFields() {
    using FK = TFieldKind;
    return CaptionedFields({{u"Subtree", FK::fkString, {}, u"Name of the subtree."}},
                           {{u"Items", FK::fkInteger, {}, u"Number of items and sums of the subtree."}});
}

// The subtree a command names (its first Subtree line) in the tree it names, the dimension and the
// tree resolved first; nullptr when one of them refuses. fixed: a fixed subtree is refused too.
template <TDimensionAccess Access>
TSubtree* CommandSubtree(TDatabase& database, TDataCommand& command, bool fixed = false) {
    TSubtree* subtree = nullptr;
    if (TTree* tree = CommandObject<Access, &TDimension::Trees>(database, command))
        if (!tree->Subtrees().ParseObject(command, fixed, subtree)) subtree = nullptr;
    return subtree;
}

// The run of a command on the subtree list of the tree it names, or on one subtree of it:
// .RunDatabase = OnSubtrees<TDimensionAccess::daWrite, &TSubtreeList::ClearSubtree>.
template <TDimensionAccess Access, auto Operation>
void OnSubtrees(TDatabase& database, TDataCommand& command) {
    if (TTree* tree = CommandObject<Access, &TDimension::Trees>(database, command))
        std::invoke(Operation, tree->Subtrees(), command);
}

template <TDimensionAccess Access, auto Operation>
void OnSubtree(TDatabase& database, TDataCommand& command) {
    if (TSubtree* subtree = CommandSubtree<Access>(database, command)) std::invoke(Operation, *subtree, command);
}

}  // namespace molvex
