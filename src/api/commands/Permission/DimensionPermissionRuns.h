#pragma once

#include <cstdint>
#include <optional>

#include "api/commands/Dimension/UtilDimensionCommand.h"
#include "api/commands/Permission/PermissionCommands.h"
#include "api/commands/Permission/PermissionDeclarations.h"
#include "command/DataCommand.h"
#include "database/Database.h"
#include "model/dimensions/DimensionList.h"
#include "model/dimensions/ItemList.h"

namespace molvex {

template <const THolderDeclaration& Holder>
inline constexpr bool kIsRoleHolder = false;
template <>
inline constexpr bool kIsRoleHolder<kRoleHolder> = true;

// The role and user forms of the dimension and item permission commands differ only in the holder
// whose lines name the accounts: its operations of the dimension list and the places its setters
// report an unexpected error at, the role's first and the user's second.
template <const THolderDeclaration& Holder>
struct TDimensionPermissionHolder {
    static constexpr bool kRole = kIsRoleHolder<Holder>;
    static constexpr auto SetDimension =
        kRole ? &TDimensionList::SetDimensionRolePermission : &TDimensionList::SetDimensionUserPermission;
    static constexpr const char16_t* kSetDimensionGuard =
        kRole ? u"0B5C3E7A-5D2F-4C41-9A7E-3F6B8D1C2E90" : u"8E41D6B2-0C7A-4F93-B5E8-6A2D9C4F1B37";
    static constexpr auto SetItem =
        kRole ? &TDimensionList::SetItemRolePermission : &TDimensionList::SetItemUserPermission;
    static constexpr const char16_t* kSetItemGuard =
        kRole ? u"5F17B3D8-2E6C-4A9B-8D40-C1A7E3F95B26" : u"A2D84F6E-93B1-4C7A-B6E9-0F5C8A3D7E41";
    static constexpr auto ShowDimension =
        kRole ? &TDimensionList::ShowDimensionRolePermissions : &TDimensionList::ShowDimensionUserPermissions;
    static constexpr auto ShowItem =
        kRole ? &TDimensionList::ShowItemRolePermissions : &TDimensionList::ShowItemUserPermissions;
};

// "Set Dimension Role Permission" and "Set Dimension User Permission": the dimensions set as Records.
template <const THolderDeclaration& Holder>
void RunSetDimensionPermission(TDatabase& database, TDataCommand& command) {
    using H = TDimensionPermissionHolder<Holder>;
    command.Guarded(H::kSetDimensionGuard, [&] {
        const TDimensionPermissionOptions options{.Permission = command.Text(u"Permission"),
                                                  .Dimensions = command.Texts(u"Dimension"),
                                                  .Accounts = command.Texts(Holder.Name)};
        AnswerRecords(command, (database.Dimensions().*H::SetDimension)(options, command.Output()));
    });
}

// "Set Item Role Permission" and "Set Item User Permission".
template <const THolderDeclaration& Holder>
void RunSetItemPermission(TDatabase& database, TDataCommand& command) {
    using H = TDimensionPermissionHolder<Holder>;
    command.Guarded(H::kSetItemGuard, [&] {
        const TItemPermissionOptions options{.Dimension = command.Text(u"Dimension"),
                                             .Accounts = command.Texts(Holder.Name),
                                             .Trees = command.Texts(u"Tree"),
                                             .Items = command.Texts(u"Item")};
        if ((database.Dimensions().*H::SetItem)(options, command.Output())) command.Output().Ok();
    });
}

// "Show Dimension Role Permissions" and its user form: the accounts of the holder's lines.
template <const THolderDeclaration& Holder>
void RunShowDimensionPermissions(TDatabase& database, TDataCommand& command) {
    (database.Dimensions().*TDimensionPermissionHolder<Holder>::ShowDimension)({.Accounts = command.Texts(Holder.Name)},
                                                                               command);
}

// "Show Item Role Permissions" and its user form: the dimension, and the accounts of the holder's
// lines.
template <const THolderDeclaration& Holder>
void RunShowItemPermissions(TDatabase& database, TDataCommand& command) {
    (database.Dimensions().*TDimensionPermissionHolder<Holder>::ShowItem)(
        {.Dimension = command.Text(u"Dimension"), .Accounts = command.Texts(Holder.Name)}, command);
}

// The declarations of both forms: administrators' commands of the group Permission, each stating
// its texts and its holder.
template <const THolderDeclaration& Holder>
TCommandDeclaration SetDimensionPermissionDeclaration(const char16_t* name, const char16_t* id,
                                                      const char16_t* description, const char16_t* permission) {
    return WriteDeclaration(name, u"Permission", id, description, SetDimensionPermissionParameters(Holder, permission),
                            RunSetDimensionPermission<Holder>, kAdminCommandNeeded);
}

template <const THolderDeclaration& Holder>
TCommandDeclaration SetItemPermissionDeclaration(const char16_t* name, const char16_t* id,
                                                 const char16_t* description) {
    return WriteDeclaration(name, u"Permission", id, description, SetItemPermissionParameters(Holder),
                            RunSetItemPermission<Holder>, kAdminCommandNeeded);
}

template <const THolderDeclaration& Holder>
TCommandDeclaration ShowDimensionPermissionsDeclaration(const char16_t* name, const char16_t* id,
                                                        const char16_t* description) {
    return ReadDeclaration(name, u"Permission", id, description, {HolderParameter(Holder)},
                           DimensionPermissionFields(Holder), RunShowDimensionPermissions<Holder>, kAdminCommandNeeded);
}

template <const THolderDeclaration& Holder>
TCommandDeclaration ShowItemPermissionsDeclaration(const char16_t* name, const char16_t* id,
                                                   const char16_t* description) {
    return ReadDeclaration(name, u"Permission", id, description, ShowItemPermissionParameters(Holder),
                           ItemPermissionFields(Holder), RunShowItemPermissions<Holder>, kAdminCommandNeeded);
}

}  // namespace molvex
