/*
 * Builds the parameter lists of the tree consolidation commands from two sources.
 * TreeConsolidationParameters looks up each name first among the tree-specific rows of Own, then
 * in the record query catalogue through RecordQueryParameters, and returns copies in the order
 * asked for.
 */
#include <algorithm>

#include "api/commands/Table/Record/TreeConsolidationCommands.h"

namespace molvex {

namespace {

using K = THttpCommandParameterKind;
using PP = THttpCommandParameterProperty;

constexpr char16_t kFormat[] =
    u"Formats the output of items: [Name], [Caption1], [Caption2], [Caption3], [Caption4], [Caption5], [Caption6], "
    u"[Caption7], [Caption8], [Caption9], [Caption10] and [Attribute=AttributeName], e.g. [Name - Caption1]";
// Defaults named in these texts are repeated as values in the rows of Own and must agree with
// them.
constexpr char16_t kInvisibles[] = u"If 'True' invisible items are shown. The default value is 'False'.";
constexpr char16_t kItemFactor[] =
    u"If 'True' the item or sum value is calculated by the factor. If 'False' the current item or sum value is not "
    u"changed by the factor. However the factor value is still included in the parent sum. This is useful if a value "
    u"is only partially included in the parent sum, but the original value of the child should be displayed. The "
    u"default value is 'False'.";
constexpr char16_t kLevel[] = u"Max level to be shown. If it is '0' all levels are shown. The default value is '0'.";
constexpr char16_t kSubtree[] =
    u"Name of the subtree ([Subtree]). A subtree is a flat extract of items and sums of the tree.";
constexpr char16_t kSubtreeExpand[] = u"if 'True' all sums of the subtree are expanded. The default value is 'False'.";
constexpr char16_t kSumsOnly[] = u"If 'True' only sums are shown. The default value is 'False'.";
constexpr char16_t kTree[] =
    u"Name of the tree ([Dimension].[Tree]). If only a sum from the tree is needed, this can be specified with "
    u"[Dimension].[Tree].[Sum]";
constexpr char16_t kTreeItem[] = u"Name of the tree item ([Item]).";

// Rows have the same layout as in the record query catalogue: name, kind, properties, default as
// text, value list, description. Own is searched first, so a row here would hide a catalogue row
// of the same name.
const std::vector<TParameterDeclaration>& Own() {
    static const std::vector<TParameterDeclaration> parameters{
        {u"Format", K::pkString, {PP::ppBrackets}, nullptr, nullptr, kFormat},
        {u"Invisibles", K::pkBoolean, {PP::ppUnique}, u"False", nullptr, kInvisibles},
        {u"ItemFactor", K::pkBoolean, {PP::ppUnique}, u"False", nullptr, kItemFactor},
        {u"Level", K::pkInteger, {PP::ppUnique}, u"0", nullptr, kLevel},
        {u"Subtree", K::pkString, {PP::ppBrackets, PP::ppUnique, PP::ppUpper}, nullptr, nullptr, kSubtree},
        {u"SubtreeExpand", K::pkBoolean, {PP::ppUnique}, u"False", nullptr, kSubtreeExpand},
        {u"SumsOnly", K::pkBoolean, {PP::ppUnique}, u"False", nullptr, kSumsOnly},
        {u"Tree", K::pkString, {PP::ppNeeded, PP::ppUnique, PP::ppUpper}, nullptr, nullptr, kTree},
        {u"TreeItem", K::pkString, {PP::ppNeeded, PP::ppUpper}, nullptr, nullptr, kTreeItem},
    };
    return parameters;
}

}  // namespace

std::vector<TParameterDeclaration> TreeConsolidationParameters(std::initializer_list<const char16_t*> names) {
    std::vector<TParameterDeclaration> parameters;
    for (const char16_t* name : names) {
        // Both Own() calls return the same static vector, so begin and end belong together;
        // returning a copy instead would break the search.
        const auto own = std::find_if(Own().begin(), Own().end(), [&](const TParameterDeclaration& parameter) {
            return TStringView(parameter.Name) == TStringView(name);
        });
        // A name found in neither place makes RecordQueryParameters throw std::logic_error, so
        // front() never meets an empty vector. The one-row vector is temporary, and push_back
        // copies the row before it is destroyed.
        if (own != Own().end())
            parameters.push_back(*own);
        else
            parameters.push_back(RecordQueryParameters({name}).front());
    }
    return parameters;
}

}  // namespace molvex
