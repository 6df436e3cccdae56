#pragma once

#include <initializer_list>
#include <vector>

#include "api/commands/CommandDeclarations.h"
#include "api/commands/Table/Record/RecordCommands.h"

namespace molvex {

inline constexpr char16_t kStartRecord[] =
    u"Record number where the output should start. The default value is '0', which means no start record. This is "
    u"useful when a large number of records should be shown in multiple parts.";

// A listing of a table's items or of one dimension's records: any user of the database reads under
// the read lock, and the request names the fields of the answer.
inline constexpr TCommandAccess kRecordItemsQuery =
    ReadAccess(kDatabaseCommandNeeded, THttpCommandPropertySet{THttpCommandProperty::cpDynamicFields});

// The parameters the record queries share, each declared once; names gives the command's own in
// the order it lists them.
std::vector<TParameterDeclaration> RecordQueryParameters(std::initializer_list<const char16_t*> names);

// The parameters of "Consolidate Records" but those named in without, with own added in name order
// (as DerivedParameters adds them), and Min before NameWhenEmpty, as the commands that take them
// from it have always listed them.
std::vector<TParameterDeclaration> ConsolidationParameters(std::initializer_list<const char16_t*> without,
                                                           const std::vector<TParameterDeclaration>& own);

// A query's parameters followed by the visual script (VisualGroup to VisualItemY): the lines that the
// commands declaring cpVisualQueryParameters read into their calculated fields, last in each of them.
std::vector<TParameterDeclaration> VisualQueryParameters(std::vector<TParameterDeclaration> parameters);

}  // namespace molvex
