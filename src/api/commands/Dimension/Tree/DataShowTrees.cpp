#include "api/commands/Dimension/Tree/TreeCommands.h"
#include "api/commands/Dimension/UtilDimensionCommand.h"
#include "api/commands/ListingDeclarations.h"
#include "database/Database.h"
#include "model/dimensions/DimensionList.h"
#include "model/trees/TreeList.h"

namespace molvex {

const TCommandDeclaration& ShowTreesDeclaration() {
    using N = THttpCommandNeeded;
    static const TCommandDeclaration declaration{
        .Name = u"Show Trees",
        .Group = u"Dimension/Tree",
        .Id = u"6AC58C8A-B06E-4926-867B-CD46B398787A",
        .Lock = TDatabaseLock::dlRead,
        .Kind = THttpCommandKind::ckRead,
        .Needed = {N::cnDatabase, N::cnUid},
        .Description = u"Shows the trees.",
        .Parameters =
            [] {
                std::vector<TParameterDeclaration> parameters = ListingParameters(
                    u"Sorts the output by name or caption ([Field].[Caption1]). The field can be [Tree]/[Name], "
                    u"[Caption1], [Caption2], [Caption3], [Caption4], [Caption5], [Caption6], [Caption7], "
                    u"[Caption8], [Caption9], [Caption10]. Sort can be Ascending (Asc) or Descending (Desc), e.g. "
                    u"[Caption1].[Ascending]");
                parameters.insert(parameters.begin(), DimensionParameter());
                return parameters;
            }(),
        .Fields = TreeFields(),
        .RunDatabase = ForwardDimension<TDimensionAccess::daRead, &TDimension::Trees, &TTreeList::ShowList>,
    };
    return declaration;
}

}  // namespace molvex
