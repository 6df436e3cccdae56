#include "api/commands/Dimension/Tree/TreeCommands.h"
#include "api/commands/Dimension/UtilDimensionCommand.h"
#include "database/Database.h"
#include "model/dimensions/DimensionList.h"
#include "model/trees/Tree.h"
#include "model/trees/TreeList.h"

namespace molvex {

const TCommandDeclaration& ShowTreeSumItemsDeclaration() {
    using N = THttpCommandNeeded;
    static const TCommandDeclaration declaration{
        .Name = u"Show Tree Sum Items",
        .Group = u"Dimension/Tree",
        .Id = u"7A6D90DC-2074-49F2-B930-0A27AE67D447",
        .Lock = TDatabaseLock::dlRead,
        .Kind = THttpCommandKind::ckRead,
        .Needed = {N::cnDatabase, N::cnUid},
        .Description = u"Shows the assigned items and sums of a tree sum. Only the next level is show.",
        .Parameters = {DimensionParameter(),
                       {u"Sum",
                        THttpCommandParameterKind::pkString,
                        {THttpCommandParameterProperty::ppBrackets, THttpCommandParameterProperty::ppNeeded,
                         THttpCommandParameterProperty::ppUnique, THttpCommandParameterProperty::ppUpper},
                        nullptr,
                        nullptr,
                        kTreeParameterSum},
                       TreeParameter()},
        .Fields = TreeRowFields(false, false),
        .RunDatabase = OnDimensionObject<TDimensionAccess::daRead, &TDimension::Trees,
                                         ShowNamed<&TTree::ShowTreeSumItems, kSumParameterName>>,
    };
    return declaration;
}

}  // namespace molvex
