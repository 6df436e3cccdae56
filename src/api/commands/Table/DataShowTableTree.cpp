/*
 * Declares the command that shows a table's records as a tree along one dimension. Its parameters
 * combine the record filters, a selection of the tree consolidation parameters and a few of its
 * own. The answer describes nodes only, by level, type, name, captions, attributes and factor.
 * OnTable is given read access and TTableTree::ShowTableTree as the operation.
 */
#include "api/commands/Table/Record/TreeConsolidationCommands.h"
#include "api/commands/Table/TableCommands.h"
#include "api/commands/Table/TableOperation.h"
#include "model/tables/query/TableTree.h"

namespace molvex {

const TCommandDeclaration& ShowTableTreeDeclaration() {
    static const TCommandDeclaration declaration = ReadDeclaration(
        u"Show Table Tree", u"Table", u"4E8B2D61-A7C3-4F95-8D1E-C6A0B3F7E258",
        u"Shows the tree items of a table. Number or text fields are not shown.",
        [] {
            using K = THttpCommandParameterKind;
            using PP = THttpCommandParameterProperty;
            std::vector<TParameterDeclaration> parameters = RecordFilterParameters(false);
            // Unlike the tree consolidations, the table's tree shows invisible nodes unless told.
            parameters.push_back({u"Invisibles",
                                  K::pkBoolean,
                                  {PP::ppUnique},
                                  u"True",
                                  nullptr,
                                  u"If 'True' invisible items or sums are shown. The default value is 'True'."});
            // Takes the first entry of the returned list, which must not be empty. One name is
            // requested, so one parameter is expected back.
            parameters.push_back(TreeConsolidationParameters({u"Level"}).front());
            parameters.push_back(RecordSubtableParameter());
            // Requested apart from Level so that Subtable can stand between them. From Invisibles
            // to Tree, the names stay in alphabetical order.
            for (const TParameterDeclaration& own :
                 TreeConsolidationParameters({u"Subtree", u"SubtreeExpand", u"SumsOnly"}))
                parameters.push_back(own);
            parameters.push_back(TableParameter());
            // Needed and unique: a request names exactly one tree, together with its dimension.
            parameters.push_back(TableStringParameter(u"Tree", {PP::ppNeeded, PP::ppUnique, PP::ppUpper},
                                                      u"Dimension and Tree ([Dimension].[Tree])."));
            return parameters;
        }(),
        [] {
            std::vector<TFieldDeclaration> fields{
                {u"Level", TFieldKind::fkInteger, {}, u"Level of the tree node."},
                {u"Type", TFieldKind::fkString, {}, u"Type of the tree node: Item or sum."},
                {u"Name", TFieldKind::fkString, {}, u"Name of the item or sum."},
            };
            // Appends the caption columns, so this call's position puts them between Name and
            // Attributes.
            AddCaptionFields(fields);
            fields.push_back(
                {u"Attributes", TFieldKind::fkString, {}, u"List of the attributes of the dimension item."});
            fields.push_back({u"Factor", TFieldKind::fkDouble, {}, u"Factor of the item or sum."});
            return fields;
        }(),
        OnTable<TTableAccess::taRead, &TTableTree::ShowTableTree>);
    return declaration;
}

}  // namespace molvex
