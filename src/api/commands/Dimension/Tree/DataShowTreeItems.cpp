#include "api/commands/Dimension/Tree/TreeCommands.h"
#include "api/commands/Dimension/UtilDimensionCommand.h"
#include "database/Database.h"
#include "model/dimensions/DimensionList.h"
#include "model/trees/TreeList.h"

namespace molvex {

const TCommandDeclaration& ShowTreeItemsDeclaration() {
    using N = THttpCommandNeeded;
    static const TCommandDeclaration declaration{
        .Name = u"Show Tree Items",
        .Group = u"Dimension/Tree",
        .Id = u"3E6BFA32-F3C2-4C1C-AF04-BA6C7BD62606",
        .Lock = TDatabaseLock::dlRead,
        .Kind = THttpCommandKind::ckRead,
        .Needed = {N::cnDatabase, N::cnUid},
        .Description = u"Shows the dimension items and sums of a tree.",
        .Parameters =
            [] {
                using PK = THttpCommandParameterKind;
                using PP = THttpCommandParameterProperty;
                return std::vector<TParameterDeclaration>{
                    DimensionParameter(),
                    {u"Invisibles", PK::pkBoolean, {PP::ppUnique}, u"True", nullptr, kTreeParameterInvisibles},
                    {u"Level",
                     PK::pkInteger,
                     {PP::ppUnique},
                     u"0",
                     nullptr,
                     u"Max level to be shown. If it is '0' all levels are shown. The default value is '0'."},
                    {u"SumsOnly",
                     PK::pkBoolean,
                     {PP::ppUnique},
                     u"False",
                     nullptr,
                     u"If 'True' only sums are shown. The default value is 'False'."},
                    {u"Subtree",
                     PK::pkString,
                     {PP::ppBrackets, PP::ppUnique, PP::ppUpper},
                     nullptr,
                     nullptr,
                     u"Name of the subtree ([Subtree]). A subtree is a flat extract of items and sums of the tree."},
                    TreeParameter()};
            }(),
        .Fields = TreeRowFields(true, false),
        .RunDatabase = ForwardDimension<TDimensionAccess::daRead, &TDimension::Trees, &TTreeList::ShowTreeItems>,
    };
    return declaration;
}

}  // namespace molvex
