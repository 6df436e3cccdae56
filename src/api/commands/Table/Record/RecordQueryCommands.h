#pragma once

#include <initializer_list>
#include <utility>
#include <vector>

#include "api/commands/CommandDeclarations.h"
#include "api/commands/Table/Record/RecordCommands.h"

namespace molvex {

inline constexpr char16_t kStartRecord[] =
    u"Record number where the output should start. The default value is '0', which means no start record. This is "
    u"useful when a large number of records should be shown in multiple parts.";

// A record query: any user of the database reads under the read lock; the request names the fields
// of the answer and the visual script its calculated ones.
inline TCommandDeclaration RecordQueryDeclaration(const char16_t* name, const char16_t* group, const char16_t* id,
                                                  const char16_t* description,
                                                  std::vector<TParameterDeclaration> parameters,
                                                  void (*run)(TDatabase& database, TDataCommand& command)) {
    using N = THttpCommandNeeded;
    return {.Name = name,
            .Group = group,
            .Id = id,
            .Lock = TDatabaseLock::dlRead,
            .Kind = THttpCommandKind::ckRead,
            .Needed = {N::cnDatabase, N::cnUid},
            .Properties = {THttpCommandProperty::cpDynamicFields, THttpCommandProperty::cpVisualQueryParameters},
            .Description = description,
            .Parameters = std::move(parameters),
            .RunDatabase = run};
}

// The parameters the record queries share, each declared once; names gives the command's own in
// the order it lists them.
std::vector<TParameterDeclaration> RecordQueryParameters(std::initializer_list<const char16_t*> names);

// A query's parameters followed by the visual script (VisualGroup to VisualItemY): the lines that the
// commands declaring cpVisualQueryParameters read into their calculated fields, last in each of them.
std::vector<TParameterDeclaration> VisualQueryParameters(std::vector<TParameterDeclaration> parameters);

// The parameters of a command that takes another's (base) but those named in without, and adds its
// own: each of own, in their order, before the first of base's that sorts after it by name.
std::vector<TParameterDeclaration> DerivedParameters(const std::vector<TParameterDeclaration>& base,
                                                     std::initializer_list<const char16_t*> without,
                                                     const std::vector<TParameterDeclaration>& own);

}  // namespace molvex
