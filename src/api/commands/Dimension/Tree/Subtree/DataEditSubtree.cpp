#include "api/commands/Dimension/Tree/Subtree/SubtreeCommands.h"
#include "api/commands/Dimension/UtilDimensionCommand.h"
#include "database/Database.h"
#include "model/dimensions/DimensionList.h"
#include "model/trees/TreeList.h"

namespace molvex {

const TCommandDeclaration& EditSubtreeDeclaration() {
    using N = THttpCommandNeeded;
    using PP = THttpCommandParameterProperty;
    static const TCommandDeclaration declaration{
        .Name = u"Edit Subtree",
        .Group = kSubtreeGroup,
        .Id = u"350A390B-823C-44EB-A3D1-B3602EFF3A4F",
        .Lock = TDatabaseLock::dlWrite,
        .Kind = THttpCommandKind::ckWrite,
        .Needed = {N::cnDatabase, N::cnUid},
        .Description = u"Edits a subtree.",
        .Parameters =
            [] {
                std::vector<TParameterDeclaration> parameters = CaptionParameters();
                parameters.insert(parameters.end(), {DimensionParameter(),
                                                     {u"Name",
                                                      THttpCommandParameterKind::pkString,
                                                      {PP::ppBrackets, PP::ppUnique},
                                                      nullptr,
                                                      nullptr,
                                                      u"New name of the subtree ([Name])."},
                                                     SubtreeParameter(),
                                                     TreeParameter()});
                return parameters;
            }(),
        .FieldsOf = &ShowSubtreeDeclaration(),
        .RunDatabase = OnSubtrees<TDimensionAccess::daWrite, &TSubtreeList::EditSubtree>,
    };
    return declaration;
}

}  // namespace molvex
