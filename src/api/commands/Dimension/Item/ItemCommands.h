#pragma once

#include <vector>

#include "api/commands/CaptionDeclarations.h"
#include "api/commands/CommandDeclarations.h"
#include "api/commands/Dimension/DimensionCommands.h"
#include "api/registry/CommandDeclaration.h"

namespace molvex {

// Texts that several commands of the group declare.
inline constexpr char16_t kItemKeyword[] = u"Item";
inline constexpr char16_t kItemParameterItem[] = u"Name of the dimension item ([Item]).";
inline constexpr char16_t kItemParameterAttribute[] =
    u"Attribute of the item ([Attribute].[Value]), e.g. [Size].[L],[Color].[Blue]";
inline constexpr char16_t kItemParameterAttributeName[] = u"Name of the attribute ([Attribute]).";
inline constexpr char16_t kItemFieldItem[] = u"Name of the dimension item.";
inline constexpr char16_t kItemFieldAttributes[] = u"List of the attributes of the dimension item.";

// The one existing item a command works on.
inline TParameterDeclaration ItemParameter() { return ObjectParameter(kItemKeyword, kItemParameterItem); }

// Item as the commands that change a list of items declare it: on any number of lines, each a
// comma-separated list.
inline TParameterDeclaration ItemListParameter() { return ObjectListParameter(kItemKeyword, kItemParameterItem); }

// The settings of "Create Item" and "Edit Item": the attributes, the captions, the dimension, the
// item (a new one, or the existing one an edit changes) and the new name of an edit.
inline std::vector<TParameterDeclaration> ItemParameters(bool edit) {
    std::vector<TParameterDeclaration> parameters = {StringParameterWith(u"Attribute", {}, kItemParameterAttribute)};
    for (const TParameterDeclaration& caption : CaptionParameters()) parameters.push_back(caption);
    parameters.push_back(DimensionParameter());
    parameters.push_back(CreatedOrEditedParameter(kItemKeyword, kItemParameterItem, edit));
    if (edit) parameters.push_back(NewNameParameter(u"New name of the dimension item ([Name])."));
    return parameters;
}

// The item record: name, ten captions and the attributes as one text.
inline std::vector<TFieldDeclaration> ItemFields() {
    return CaptionedFields({{u"Item", TFieldKind::fkString, {}, kItemFieldItem}},
                           {{u"Attributes", TFieldKind::fkString, {}, kItemFieldAttributes}});
}

// What the commands that show where items are used ("Show Item Tables", "Show Item Trees") declare
// alike: the dimension and its items, the objects looked in (on any number of lines), and whether
// the list is bracketed and the unused items listed. Each words its own texts.
inline std::vector<TParameterDeclaration> ItemUseParameters(const char16_t* brackets, const char16_t* nulls,
                                                            const char16_t* object, const char16_t* objectText) {
    using PK = THttpCommandParameterKind;
    using PP = THttpCommandParameterProperty;
    return {SwitchParameter(u"Brackets", u"False", brackets),
            DimensionParameter(),
            {u"Item", PK::pkString, {PP::ppUpper}, nullptr, nullptr, kItemParameterItem},
            SwitchParameter(u"Nulls", u"True", nulls),
            {object, PK::pkString, {PP::ppUpper}, nullptr, nullptr, objectText}};
}

// The item record with the list of the objects that use the item.
inline std::vector<TFieldDeclaration> ItemUseFields(const char16_t* name, const char16_t* description) {
    std::vector<TFieldDeclaration> fields = ItemFields();
    fields.push_back({name, TFieldKind::fkString, {}, description});
    return fields;
}

}  // namespace molvex
