#pragma once

#include <cstdint>
#include <optional>

#include "api/commands/Dimension/UtilDimensionCommand.h"
#include "api/commands/Permission/PermissionDeclarations.h"
#include "command/DataCommand.h"
#include "database/Database.h"
#include "model/dimensions/DimensionList.h"
#include "model/dimensions/ItemList.h"

namespace molvex {

// The role and user forms of the dimension and item permission commands differ only in the holder
// whose lines name the accounts, the operation of the dimension list and, for the setters, the
// guard of the run.

// "Set Dimension Role Permission" and "Set Dimension User Permission": the dimensions set as Records.
inline void RunSetDimensionPermission(TDatabase& database, TDataCommand& command, const THolderDeclaration& holder,
                                      TStringView guard,
                                      std::optional<int32_t> (TDimensionList::*set)(const TDimensionPermissionOptions&,
                                                                                    THttpCommandStrings&)) {
    command.Guarded(guard, [&] {
        const TDimensionPermissionOptions options{.Permission = command.Text(u"Permission"),
                                                  .Dimensions = command.Texts(u"Dimension"),
                                                  .Accounts = command.Texts(holder.Name)};
        AnswerRecords(command, (database.Dimensions().*set)(options, command.Output()));
    });
}

// "Set Item Role Permission" and "Set Item User Permission".
inline void RunSetItemPermission(TDatabase& database, TDataCommand& command, const THolderDeclaration& holder,
                                 TStringView guard,
                                 bool (TDimensionList::*set)(const TItemPermissionOptions&, THttpCommandStrings&)) {
    command.Guarded(guard, [&] {
        const TItemPermissionOptions options{.Dimension = command.Text(u"Dimension"),
                                             .Accounts = command.Texts(holder.Name),
                                             .Trees = command.Texts(u"Tree"),
                                             .Items = command.Texts(u"Item")};
        if ((database.Dimensions().*set)(options, command.Output())) command.Output().Ok();
    });
}

// "Show Dimension Role Permissions" and its user form: the accounts of the holder's lines.
template <const THolderDeclaration& Holder,
          void (TDimensionList::*Show)(const TShowPermissionsOptions&, TCommandAnswer&)>
void RunShowDimensionPermissions(TDatabase& database, TDataCommand& command) {
    (database.Dimensions().*Show)({.Accounts = command.Texts(Holder.Name)}, command);
}

// "Show Item Role Permissions" and its user form: the dimension, and the accounts of the holder's
// lines.
template <const THolderDeclaration& Holder,
          void (TDimensionList::*Show)(const TShowPermissionsOptions&, TCommandAnswer&)>
void RunShowItemPermissions(TDatabase& database, TDataCommand& command) {
    (database.Dimensions().*Show)({.Dimension = command.Text(u"Dimension"), .Accounts = command.Texts(Holder.Name)},
                                  command);
}

}  // namespace molvex
