#pragma once

#include <utility>
#include <vector>

#include "api/commands/CaptionDeclarations.h"
#include "api/commands/CommandDeclarations.h"
#include "api/commands/ListingDeclarations.h"
#include "api/commands/ParameterDeclarations.h"
#include "api/registry/CommandDeclaration.h"

namespace molvex {

// Texts that several commands of the group declare.
inline constexpr char16_t kTableParameterTable[] = u"Name of the table ([Table]).";
inline constexpr const auto& kTableParameterDimension = kParameterDimension;
inline constexpr char16_t kTableParameterDirection[] = u"Move direction: [Up] or [Down].";
// The system's own text, unbalanced bracket and all.
inline constexpr char16_t kTableParameterDouble[] = u"Name of a number field ([Field]=.";
inline constexpr char16_t kTableParameterString[] = u"Name of a text field ([Field]).";
inline constexpr char16_t kTableParameterSubtable[] =
    u"Name of the subtable ([Subtable]). A subtable contains additional filters used by the table.";
inline constexpr char16_t kTableParameterTablecalculation[] = u"Name of the tablecalculation ([Tablecalculation]).";
inline constexpr char16_t kTableFieldTable[] = u"Name of the table.";
// The group lines of a visual script. GroupText is worded as the expression tree it holds, except in
// "Set Table Visual", which gives it the informational text of GroupInfos.
inline constexpr char16_t kTableParameterGroupInfos[] = u"User defined informational text about the group.";
inline constexpr char16_t kTableParameterGroupText[] =
    u"Visual items in text format (expression tree). E.g. Multiplication(Field(\"Amount\"),Field(\"Price\")).";

// A string parameter of the group with its properties.
inline TParameterDeclaration TableStringParameter(const char16_t* name, THttpCommandParameterPropertySet properties,
                                                  const char16_t* description) {
    return StringParameterWith(name, properties, description);
}

// One existing object named once: the table a command works on, the dimension or field it moves or
// renames, the direction of a move.
inline TParameterDeclaration TableNameParameter(const char16_t* name, const char16_t* description) {
    return ObjectParameter(name, description);
}

// A change to the definition of the tables (a table's removal, its dimensions and fields): the
// administrator's, under the write lock, answering no fields.
inline constexpr TCommandAccess kTableDefinition = WriteAccess(kAdminCommandNeeded, {THttpCommandProperty::cpNoFields});
// A change of a table's records under the write lock, open to every user of the database (the table
// checks the user's right); the answer has no fields.
inline constexpr TCommandAccess kRecordChange = WriteAccess(kDatabaseCommandNeeded, {THttpCommandProperty::cpNoFields});
// A record query: any user of the database reads under the read lock; the request names the fields
// of the answer and the visual script its calculated ones.
inline constexpr TCommandAccess kRecordQuery = ReadAccess(
    kDatabaseCommandNeeded, {THttpCommandProperty::cpDynamicFields, THttpCommandProperty::cpVisualQueryParameters});

// The declaration of a command of one of the families, whose properties are the command's own; the
// command gives its own name, group, id, text, parameters and run.
inline TCommandDeclaration TableCommandDeclaration(const TCommandAccess& family, const char16_t* name,
                                                   const char16_t* group, const char16_t* id,
                                                   const char16_t* description,
                                                   std::vector<TParameterDeclaration> parameters, TCommandRun run) {
    return CommandDeclaration(family, name, group, id, description, std::move(parameters),
                              std::vector<TFieldDeclaration>{}, run);
}

// Table as the commands that work on one table declare it.
inline TParameterDeclaration TableParameter() { return ObjectParameter(u"Table", kTableParameterTable); }

// The row of a dimension item or a tree sum, after the field that leads it (the dimension of a
// subtable's item, the role or user of an item permission), with the captions.
inline std::vector<TFieldDeclaration> TreeItemFields(TFieldDeclaration lead) {
    using FK = TFieldKind;
    return CaptionedFields({lead,
                            {u"Tree",
                             FK::fkString,
                             {},
                             u"If 'Item' contains a tree sum item, 'Tree' contains the tree, otherwise it is empty."},
                            {u"Item",
                             FK::fkString,
                             {},
                             u"If 'Tree' is filled, 'Item' contains a tree sum item otherwise it contains a dimension "
                             u"item."}});
}

// The listing of one of a table's object lists: FIND, MAXRECORDS and SORT, then the table.
inline std::vector<TParameterDeclaration> TableListingParameters(const char16_t* sortDescription) {
    std::vector<TParameterDeclaration> parameters = ListingParameters(sortDescription);
    parameters.push_back(TableParameter());
    return parameters;
}

// Table as the commands that take it on any number of lines declare it, with brackets or without.
inline TParameterDeclaration TableLinesParameter(bool brackets) {
    using PP = THttpCommandParameterProperty;
    return brackets ? StringParameterWith(u"Table", {PP::ppBrackets, PP::ppNeeded, PP::ppUpper}, kTableParameterTable)
                    : ObjectListParameter(u"Table", kTableParameterTable);
}

// The dimensions or fields a command adds to or removes from the table, and the table: the names
// on any number of lines.
inline std::vector<TParameterDeclaration> TableMemberParameters(const char16_t* name, const char16_t* description) {
    return {StringParameterWith(name, {THttpCommandParameterProperty::ppNeeded}, description), TableParameter()};
}

// The lines of a visual script as the commands that set one declare them, in name order. The
// commands word GroupText's description apart.
inline std::vector<TParameterDeclaration> VisualScriptParameters(const char16_t* groupText) {
    using K = THttpCommandParameterKind;
    using PP = THttpCommandParameterProperty;
    return {
        {u"Group",
         K::pkString,
         {PP::ppBrackets, PP::ppVisual},
         nullptr,
         nullptr,
         u"Starts a new group (name of the calculated field) in the visual script."},
        {u"GroupInfos", K::pkString, {PP::ppVisual}, nullptr, nullptr, kTableParameterGroupInfos},
        {u"GroupText", K::pkString, {PP::ppVisual}, nullptr, nullptr, groupText},
        {u"Item",
         K::pkString,
         {PP::ppBrackets, PP::ppVisual},
         nullptr,
         nullptr,
         u"Starts a new item (name of the function) in the group."},
        {u"ItemColor", K::pkString, {PP::ppVisual}, u"Default", nullptr, u"Color of the item in the editor."},
        {u"ItemId",
         K::pkString,
         {PP::ppVisual},
         nullptr,
         nullptr,
         u"Unique ID of the item. It is used by other items to reference the item as input."},
        {u"ItemInput",
         K::pkString,
         {PP::ppVisual},
         nullptr,
         nullptr,
         u"Values from other items (referenced via 'ItemId') needed for the calculations."},
        {u"ItemX",
         K::pkInteger,
         {PP::ppVisual},
         u"0",
         nullptr,
         u"Horizontal position (pixels) of the item in the editor. The default value is '0'."},
        {u"ItemY",
         K::pkInteger,
         {PP::ppVisual},
         u"0",
         nullptr,
         u"Vertical position (pixels) of the item in the editor. The default value is '0'."},
    };
}

}  // namespace molvex
