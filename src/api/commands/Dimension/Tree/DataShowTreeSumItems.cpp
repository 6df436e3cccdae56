/*
 * Lists what is assigned directly to one sum of a tree. The run resolves the tree with read
 * access, and ShowNamed calls ShowTreeSumItems for the name in kSumParameterName, the constant
 * that the parameter is declared with; the two must stay the same.
 */
#include "api/commands/Dimension/Tree/TreeCommands.h"
#include "api/commands/Dimension/UtilDimensionCommand.h"
#include "database/Database.h"
#include "model/dimensions/DimensionList.h"
#include "model/trees/Tree.h"
#include "model/trees/TreeList.h"

namespace molvex {

const TCommandDeclaration& ShowTreeSumItemsDeclaration() {
    static const TCommandDeclaration declaration =
        ReadDeclaration(u"Show Tree Sum Items", u"Dimension/Tree", u"7A6D90DC-2074-49F2-B930-0A27AE67D447",
                        u"Shows the assigned items and sums of a tree sum. Only the next level is show.",
                        {DimensionParameter(), ObjectParameter(kSumParameterName, kTreeParameterSum), TreeParameter()},
                        TreeRowFields(false, false),
                        OnDimensionObject<TDimensionAccess::daRead, &TDimension::Trees,
                                          ShowNamed<&TTree::ShowTreeSumItems, kSumParameterName>>);
    return declaration;
}

}  // namespace molvex
