#pragma once

#include <vector>

#include "api/commands/CaptionDeclarations.h"
#include "api/commands/CommandDeclarations.h"
#include "api/commands/Dimension/DimensionCommands.h"
#include "api/commands/Dimension/Item/ItemCommands.h"
#include "api/registry/CommandDeclaration.h"

namespace molvex {

// Texts that several commands of the group declare.
inline constexpr char16_t kTreeKeyword[] = u"Tree";
inline constexpr char16_t kTreeParameterTree[] =
    u"Name of the tree ([Tree]). A tree is a hierarchical structure of a dimension. A tree is build of sums. These "
    u"sums can contain other sums or elements of the dimension";
inline constexpr char16_t kTreeParameterAddNewItems[] =
    u"If 'True' a new dimension item is added to the top level of the tree. The default value is 'False'.";
inline constexpr char16_t kTreeParameterBuilder[] =
    u"Function to build tree sums automatically. Dimension items are assigned to sums via functions, e.g. "
    u"StrStarts(\"Cost_\",Name())";
inline constexpr char16_t kTreeParameterBuilderSort[] =
    u"Sort order of the builder function: [Name], [Caption1], [Caption2], [Caption3], [Caption4], [Caption5], "
    u"[Caption6], [Caption7], [Caption8], [Caption9] or [Caption10].";
inline constexpr char16_t kTreeParameterDefault[] =
    u"If 'True' the tree becomes the default tree. The tree name '<Default>' is a reference to the default tree. The "
    u"default value is 'False'.";
inline constexpr char16_t kTreeParameterInvisible[] =
    u"If 'True' the item or sum is not shown at output. The default value is 'False'.";
inline constexpr char16_t kTreeParameterInvisibles[] =
    u"If 'True' invisible items or sums are shown. The default value is 'True'.";
inline constexpr char16_t kTreeParameterKpi[] =
    u"Kpi function, e.g. Sum(\"Turnover\") - Sum(\"Costs\") + ItemRange(\"10000\",\"20000\") - Item(\"110002\")";
inline constexpr char16_t kTreeParameterParent[] =
    u"Parent sum of the new sum ([Sum]). '<Top>' indicates the top level of the tree.";
inline constexpr char16_t kTreeParameterSum[] = u"Name of the tree sum ([Sum]).";
inline constexpr char16_t kTreeFieldBuilder[] = u"Function to build automatically tree sums.";
inline constexpr char16_t kTreeFieldBuilderSort[] =
    u"Sort order of the builder function: Name, Caption1, Caption2, Caption3, Caption4, Caption5, Caption6, Caption7, "
    u"Caption8, Caption9 or Caption10.";

// The one tree a command works on, and the trees of the commands that take a list of them.
inline TParameterDeclaration TreeParameter() { return ObjectParameter(kTreeKeyword, kTreeParameterTree); }

inline TParameterDeclaration TreeListParameter() { return ObjectListParameter(kTreeKeyword, kTreeParameterTree); }

// The builder function of a sum (the top sum of a tree) and the order it sorts the items in.
inline void AddTreeBuilderParameters(std::vector<TParameterDeclaration>& parameters) {
    using PK = THttpCommandParameterKind;
    using PP = THttpCommandParameterProperty;
    parameters.insert(parameters.end(),
                      {{u"Builder", PK::pkString, {PP::ppUnique}, nullptr, nullptr, kTreeParameterBuilder},
                       {u"BuilderSort",
                        PK::pkString,
                        {PP::ppBrackets, PP::ppUnique, PP::ppUpper},
                        nullptr,
                        nullptr,
                        kTreeParameterBuilderSort}});
}

// The settings of "Create Tree" and "Edit Tree": the flags, the top sum's builder and sort, the
// captions, the dimension, the new name of an edit and the tree (a new name, or the existing tree
// an edit changes).
inline std::vector<TParameterDeclaration> TreeParameters(bool edit) {
    std::vector<TParameterDeclaration> parameters = {
        SwitchParameter(u"AddNewItems", u"False", kTreeParameterAddNewItems)};
    AddTreeBuilderParameters(parameters);
    for (const TParameterDeclaration& caption : CaptionParameters()) parameters.push_back(caption);
    parameters.push_back(SwitchParameter(u"Default", u"False", kTreeParameterDefault));
    parameters.push_back(DimensionParameter());
    if (edit) parameters.push_back(NewNameParameter(u"New name of the tree ([Name])."));
    parameters.push_back(CreatedOrEditedParameter(kTreeKeyword, kTreeParameterTree, edit));
    return parameters;
}

// The settings of "Create Tree Sum" and "Edit Tree Sum": builder and sort, captions, dimension,
// factor, flag, KPI, the new name of an edit, the parent (needed for a new sum), the sum and the
// tree.
inline std::vector<TParameterDeclaration> TreeSumParameters(bool edit) {
    using PK = THttpCommandParameterKind;
    using PP = THttpCommandParameterProperty;
    std::vector<TParameterDeclaration> parameters;
    AddTreeBuilderParameters(parameters);
    for (const TParameterDeclaration& caption : CaptionParameters()) parameters.push_back(caption);
    parameters.push_back(DimensionParameter());
    parameters.push_back(FactorParameter());
    parameters.push_back(SwitchParameter(u"Invisible", u"True", kTreeParameterInvisible));
    parameters.push_back({u"Kpi", PK::pkString, {PP::ppUnique}, nullptr, nullptr, kTreeParameterKpi});
    if (edit) {
        parameters.push_back(NewNameParameter(u"New name of the tree sum ([Name])."));
        parameters.push_back(
            StringParameterWith(u"Parent", {PP::ppBrackets, PP::ppUnique, PP::ppUpper}, kTreeParameterParent));
    } else {
        parameters.push_back(ObjectParameter(u"Parent", kTreeParameterParent));
    }
    parameters.push_back(CreatedOrEditedParameter(u"Sum", kTreeParameterSum, edit));
    parameters.push_back(TreeParameter());
    return parameters;
}

// The tree record: name, captions, flags, the top sum's builder and sort, and the counters.
inline std::vector<TFieldDeclaration> TreeFields() {
    using FK = TFieldKind;
    return CaptionedFields(
        {{u"Tree", FK::fkString, {}, u"Name of the tree."}},
        {
            {u"AddNewItems",
             FK::fkBoolean,
             {},
             u"If 'True' and a new dimension item is created, it is added to the top level of the tree."},
            {u"Default", FK::fkBoolean, {}, u"If 'True' the tree name '<Default>' is a reference to this tree."},
            {u"Builder", FK::fkString, {}, kTreeFieldBuilder},
            {u"BuilderSort", FK::fkString, {}, kTreeFieldBuilderSort},
            {u"Sums", FK::fkInteger, {}, u"Number of sums of the tree."},
            {u"Items", FK::fkInteger, {}, u"Number of dimension items of the tree."},
            {u"MaxLevel", FK::fkInteger, {}, u"Max level of the tree."},
            {u"Subtrees", FK::fkInteger, {}, u"Number of subtrees of the tree."},
        });
}

// The row of a sum or tree item in the listings: with its level first ("Show Tree Items") or its
// parent sum last ("Show Tree Item") where the listing writes them.
inline std::vector<TFieldDeclaration> TreeRowFields(bool level, bool parent) {
    using FK = TFieldKind;
    std::vector<TFieldDeclaration> fields = CaptionedFields(
        {{u"Type", FK::fkString, {}, u"Type of the tree item: Item or Sum."},
         {u"Name", FK::fkString, {}, u"Name of the tree item."}},
        {
            {u"Attributes", FK::fkString, {}, u"List of the dimension item attributes."},
            {u"Factor", FK::fkDouble, {}, u"Factor of the tree item or sum."},
            {u"TreeFactor", FK::fkDouble, {}, u"Cumulated factor from all parents of the item or sum."},
            {u"Invisible", FK::fkBoolean, {}, u"If 'True' the item or sum is invisible."},
            {u"Kpi",
             FK::fkString,
             {},
             u"Calculation of the tree sum KPI. The KPI consists of three parts separated by dot. The first part is a "
             u"list of tree items and sums, which are added. The third part is also a list of tree items and sums, "
             u"which are added. The second part is a mathematical operator for part one and three. It is the keyword "
             u"for the parser: [None], ([Addition], [Add] or [+]), ([Subtraction], [Sub] or [-]), ([Multiplication], "
             u"[Mul] or [*]), ([Division], [Div] or [/]), ([PercentDeviation], [Percent] or [%]), e.g. [Personnel "
             u"Costs],[Material Costs],[Marketing costs].[%].[Turnover]"},
            {u"Builder", FK::fkString, {}, kTreeFieldBuilder},
            {u"BuilderSort", FK::fkString, {}, kTreeFieldBuilderSort},
        });
    if (level) fields.insert(fields.begin(), {u"Level", FK::fkInteger, {}, u"Level of the item or sum."});
    if (parent) fields.push_back({u"Parent", FK::fkString, {}, u"Parent sum of the item or sum."});
    return fields;
}

}  // namespace molvex
