#include "api/commands/Dimension/Tree/Subtree/SubtreeCommands.h"
#include "api/commands/Dimension/UtilDimensionCommand.h"
#include "api/commands/ListingDeclarations.h"
#include "database/Database.h"
#include "model/dimensions/DimensionList.h"
#include "model/trees/TreeList.h"

namespace molvex {

const TCommandDeclaration& ShowSubtreesDeclaration() {
    using N = THttpCommandNeeded;
    static const TCommandDeclaration declaration{
        .Name = u"Show Subtrees",
        .Group = kSubtreeGroup,
        .Id = u"A903D08C-4993-4E89-B822-4220FF2F8532",
        .Lock = TDatabaseLock::dlRead,
        .Kind = THttpCommandKind::ckRead,
        .Needed = {N::cnDatabase, N::cnUid},
        .Description = u"Shows the subtrees.",
        .Parameters =
            [] {
                std::vector<TParameterDeclaration> parameters = ListingParameters(
                    u"Sorts the output by name or caption ([Field].[Caption1]). The field can be [Subtree]/[Name], "
                    u"[Caption1], [Caption2], [Caption3], [Caption4], [Caption5], [Caption6], [Caption7], "
                    u"[Caption8], [Caption9], [Caption10]. Sort can be Ascending (Asc) or Descending (Desc), e.g. "
                    u"[Caption1].[Ascending]");
                parameters.insert(parameters.begin(), DimensionParameter());
                parameters.push_back(TreeParameter());
                return parameters;
            }(),
        .Fields = SubtreeFields(),
        .RunDatabase = OnSubtrees<TDimensionAccess::daRead, &TSubtreeList::ShowList>,
    };
    return declaration;
}

}  // namespace molvex
