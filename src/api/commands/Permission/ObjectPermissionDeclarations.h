#pragma once

#include <algorithm>
#include <optional>
#include <vector>

#include "api/commands/CaptionDeclarations.h"
#include "api/commands/CommandDeclarations.h"
#include "api/commands/Permission/PermissionCommands.h"
#include "api/commands/Permission/PermissionDeclarations.h"
#include "api/commands/Permission/Role/RoleCommands.h"
#include "api/commands/Permission/User/UserCommands.h"
#include "api/commands/Table/TableRuns.h"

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

// What the four permission commands of one family share: the record its shows answer with, the
// objects its setters name, and the runs of its list.
struct TObjectPermissionFamily {
    TObjectPermissionRecord Record;
    TParameterDeclaration Objects;
    TCommandRun SetRole;
    TCommandRun SetUser;
    TCommandRun ShowRole;
    TCommandRun ShowUser;
    // The Role parameter of the role's show where the family spells it its own way.
    std::optional<TParameterDeclaration> ShowRoleParameter = {};
};

// The texts of a family's four commands, and the declarations built from them.
template <typename T>
struct TObjectPermissionQuartet {
    T SetRole;
    T SetUser;
    T ShowRole;
    T ShowUser;
};
using TObjectPermissionCommands = TObjectPermissionQuartet<TObjectPermissionCommand>;
using TObjectPermissionDeclarations = TObjectPermissionQuartet<TCommandDeclaration>;

// A setter declares the objects, the Permission parameter and the roles or users in the order of
// their names.
inline TCommandDeclaration SetObjectPermissionDeclaration(const TObjectPermissionCommand& command,
                                                          const TParameterDeclaration& objects,
                                                          const THolderDeclaration& holder, TCommandRun run) {
    std::vector<TParameterDeclaration> parameters{objects, PermissionParameter(command.Permission),
                                                  HolderParameter(holder)};
    std::sort(parameters.begin(), parameters.end(),
              [](const auto& a, const auto& b) { return TStringView(a.Name) < TStringView(b.Name); });
    return WriteDeclaration(command.Name, u"Permission", command.Id, command.Description, std::move(parameters), run,
                            kAdminCommandNeeded);
}

inline TCommandDeclaration ShowObjectPermissionsDeclaration(const TObjectPermissionCommand& command,
                                                            const TObjectPermissionRecord& record,
                                                            const THolderDeclaration& holder,
                                                            TParameterDeclaration holderParameter, TCommandRun run) {
    return ReadDeclaration(command.Name, u"Permission", command.Id, command.Description, {std::move(holderParameter)},
                           ObjectPermissionFields(record, holder, command.Permission), run, kAdminCommandNeeded);
}

inline TObjectPermissionDeclarations ObjectPermissionDeclarations(const TObjectPermissionFamily& family,
                                                                  const TObjectPermissionCommands& commands) {
    return {SetObjectPermissionDeclaration(commands.SetRole, family.Objects, kRoleHolder, family.SetRole),
            SetObjectPermissionDeclaration(commands.SetUser, family.Objects, kUserHolder, family.SetUser),
            ShowObjectPermissionsDeclaration(commands.ShowRole, family.Record, kRoleHolder,
                                             family.ShowRoleParameter.value_or(HolderParameter(kRoleHolder)),
                                             family.ShowRole),
            ShowObjectPermissionsDeclaration(commands.ShowUser, family.Record, kUserHolder,
                                             HolderParameter(kUserHolder), family.ShowUser)};
}

// The runs of the role and user forms of the table permission commands.
template <const THolderDeclaration& Holder>
struct TTablePermissionHolder;

template <>
struct TTablePermissionHolder<kRoleHolder> {
    static constexpr auto Set = RunSetTableRolePermission;
    static constexpr auto Show = RunShowTableRolePermissions;
};

template <>
struct TTablePermissionHolder<kUserHolder> {
    static constexpr auto Set = RunSetTableUserPermission;
    static constexpr auto Show = RunShowTableUserPermissions;
};

// "Set Table Role Permission" and its user form, each stating its texts and its holder.
template <const THolderDeclaration& Holder>
TCommandDeclaration SetTablePermissionDeclaration(const TObjectPermissionCommand& command) {
    return WriteDeclaration(command.Name, u"Permission", command.Id, command.Description,
                            SetTablePermissionParameters(Holder, command.Permission),
                            TTablePermissionHolder<Holder>::Set, kAdminCommandNeeded);
}

// "Show Table Role Permissions" and its user form.
template <const THolderDeclaration& Holder>
TCommandDeclaration ShowTablePermissionsDeclaration(const TObjectPermissionCommand& command) {
    return ReadDeclaration(command.Name, u"Permission", command.Id, command.Description, {HolderParameter(Holder)},
                           TablePermissionFields(Holder, command.Permission), TTablePermissionHolder<Holder>::Show,
                           kAdminCommandNeeded);
}

}  // namespace molvex
