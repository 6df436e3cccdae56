#include "api/commands/Dimension/Tree/TreeCommands.h"
#include "api/commands/Dimension/UtilDimensionCommand.h"
#include "database/Database.h"
#include "model/dimensions/DimensionList.h"
#include "model/trees/Tree.h"
#include "model/trees/TreeList.h"

namespace molvex {

const TCommandDeclaration& EditTreeItemDeclaration() {
    using N = THttpCommandNeeded;
    static const TCommandDeclaration declaration{
        .Name = u"Edit Tree Item",
        .Group = u"Dimension/Tree",
        .Id = u"C9A18D4B-375E-47E4-B01E-23CFA1C06351",
        .Lock = TDatabaseLock::dlWrite,
        .Kind = THttpCommandKind::ckWrite,
        .Needed = {N::cnDatabase, N::cnUid},
        .Properties = {THttpCommandProperty::cpNoFields},
        .Description = u"Edits a tree item.",
        .Parameters = {DimensionParameter(),
                       {u"Item",
                        THttpCommandParameterKind::pkString,
                        {THttpCommandParameterProperty::ppNeeded, THttpCommandParameterProperty::ppUpper},
                        nullptr,
                        nullptr,
                        u"Edits an item of a tree ([Item].[Factor].[Invisible]), e.g. [800000].[1].[False]."},
                       TreeParameter()},
        .RunDatabase = OnDimensionObject<TDimensionAccess::daWrite, &TDimension::Trees, &TTree::EditTreeItem>,
    };
    return declaration;
}

}  // namespace molvex
