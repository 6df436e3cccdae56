#pragma once

#include <vector>

#include "api/commands/CaptionDeclarations.h"
#include "api/commands/CommandDeclarations.h"
#include "api/commands/Permission/PermissionDeclarations.h"

namespace molvex {

// The permission commands of a list whose objects carry a permission per role and per user
// (texts, scripts, calculations): administrators' commands of the group Permission. A family
// states its object's field and the columns of its own; the shows answer with the role or user,
// the object's name, its captions, those columns and the permission.
struct TObjectPermissionRecord {
    const char16_t* Object;
    const char16_t* ObjectDescription;
    std::vector<TFieldDeclaration> Columns = {};
};

// One permission command: for a setter, permission describes its Permission parameter; for a
// show, its Permission field.
struct TObjectPermissionCommand {
    const char16_t* Name;
    const char16_t* Id;
    const char16_t* Description;
    const char16_t* Permission;
};

inline std::vector<TFieldDeclaration> ObjectPermissionFields(const TObjectPermissionRecord& record,
                                                             const THolderDeclaration& holder,
                                                             const char16_t* permission) {
    using FK = TFieldKind;
    std::vector<TFieldDeclaration> fields{{holder.Name, FK::fkString, {}, holder.FieldDescription},
                                          {record.Object, FK::fkString, {}, record.ObjectDescription}};
    AddCaptionFields(fields);
    fields.insert(fields.end(), record.Columns.begin(), record.Columns.end());
    fields.push_back({u"Permission", FK::fkString, {}, permission});
    return fields;
}

// parameters: the family's, in its order, the Permission parameter among them.
inline TCommandDeclaration SetObjectPermissionDeclaration(const TObjectPermissionCommand& command,
                                                          std::vector<TParameterDeclaration> parameters,
                                                          TCommandRun run) {
    return WriteDeclaration(command.Name, u"Permission", command.Id, command.Description, std::move(parameters), run,
                            kAdminCommandNeeded);
}

// holderParameter: the roles or users shown, as the family spells the parameter.
inline TCommandDeclaration ShowObjectPermissionsDeclaration(const TObjectPermissionCommand& command,
                                                            const TObjectPermissionRecord& record,
                                                            const THolderDeclaration& holder,
                                                            TParameterDeclaration holderParameter, TCommandRun run) {
    return ReadDeclaration(command.Name, u"Permission", command.Id, command.Description, {holderParameter},
                           ObjectPermissionFields(record, holder, command.Permission), run, kAdminCommandNeeded);
}

inline TCommandDeclaration ShowObjectPermissionsDeclaration(const TObjectPermissionCommand& command,
                                                            const TObjectPermissionRecord& record,
                                                            const THolderDeclaration& holder, TCommandRun run) {
    return ShowObjectPermissionsDeclaration(command, record, holder, HolderParameter(holder), run);
}

}  // namespace molvex
