#include "api/commands/Database/Command/DatabaseCommandCommands.h"
#include "api/commands/Database/Connection/ConnectionCommands.h"
#include "api/commands/Database/DatabaseCommands.h"
#include "api/commands/Dimension/DimensionCommands.h"
#include "api/commands/Dimension/Formula/FormulaCommands.h"
#include "api/commands/Dimension/Item/ItemCommands.h"
#include "api/commands/Dimension/Tree/TreeCommands.h"
#include "api/commands/Global/Variable/VariableCommands.h"
#include "api/commands/Permission/Role/RoleCommands.h"
#include "api/commands/Permission/User/UserCommands.h"
#include "api/commands/System/SystemCommands.h"
#include "api/registry/CommandRegistry.h"

namespace molvex {

// The declarations of every command that is built; the registry puts them in list order.
std::vector<const TCommandDeclaration*> BuiltCommandDeclarations() {
    return {
        &CopyDatabaseDirectoryDeclaration(),
        &CreateDatabaseDeclaration(),
        &EditDatabaseSettingsDeclaration(),
        &ExportDatabaseDeclaration(),
        &LoadDatabaseDeclaration(),
        &ReloadDatabaseDeclaration(),
        &SaveDatabaseDeclaration(),
        &SaveDatabasesDeclaration(),
        &ShowDatabaseDeclaration(),
        &ShowDatabaseCatalogDeclaration(),
        &ShowDatabaseSettingsDeclaration(),
        &ShowDatabaseTreeDeclaration(),
        &ShowDatabasesDeclaration(),
        &UnloadDatabaseDeclaration(),
        &UnloadDatabasesDeclaration(),
        &ShowDatabaseCommandDeclaration(),
        &ShowDatabaseCommandFieldsDeclaration(),
        &ShowDatabaseCommandParametersDeclaration(),
        &ShowDatabaseCommandsDeclaration(),
        &AliveDeclaration(),
        &ConnectDeclaration(),
        &DisconnectDeclaration(),
        &PingDeclaration(),
        &ShowConnectionDeclaration(),
        &ShowConnectionsDeclaration(),
        &CleanDimensionDeclaration(),
        &ClearDimensionDeclaration(),
        &CreateDimensionDeclaration(),
        &CreateDimensionsDeclaration(),
        &DeleteDimensionDeclaration(),
        &EditDimensionDeclaration(),
        &ShowDimensionDeclaration(),
        &ShowDimensionTablesDeclaration(),
        &ShowDimensionsDeclaration(),
        &CheckFormulaInputDeclaration(),
        &CreateItemDeclaration(),
        &CreateItemsDeclaration(),
        &DeleteDimensionAttributeDeclaration(),
        &DeleteItemDeclaration(),
        &DeleteItemAttributeDeclaration(),
        &EditItemDeclaration(),
        &SetItemAttributeDeclaration(),
        &ShowAttributesDeclaration(),
        &ShowConversionItemDeclaration(),
        &ShowConversionItemsDeclaration(),
        &ShowCurrentItemDeclaration(),
        &ShowItemDeclaration(),
        &ShowItemAttributesDeclaration(),
        &ShowItemTablesDeclaration(),
        &ShowItemsDeclaration(),
        &ShowOffsetItemDeclaration(),
        &CheckTreeBuilderInputDeclaration(),
        &CheckTreeKpiDeclaration(),
        &CopyVariableDeclaration(),
        &ExportVariablesDeclaration(),
        &ImportVariablesDeclaration(),
        &CreateVariableDeclaration(),
        &DeleteVariableDeclaration(),
        &EditVariableDeclaration(),
        &ShowVariableDeclaration(),
        &ShowVariablesDeclaration(),
        &CopyRoleDeclaration(),
        &CreateRoleDeclaration(),
        &DeleteRoleDeclaration(),
        &EditRoleDeclaration(),
        &ShowRoleDeclaration(),
        &ShowRolesDeclaration(),
        &CopyUserDeclaration(),
        &CreateUserDeclaration(),
        &DeleteUserDeclaration(),
        &EditPasswordDeclaration(),
        &EditUserDeclaration(),
        &EditUserPasswordDeclaration(),
        &ShowUserDeclaration(),
        &ShowUsersDeclaration(),
        &ShowUserHistoryDeclaration(),
        &MinimizeMemoryDeclaration(),
        &ShowSystemDeclaration(),
        &ShowVersionInfoDeclaration(),
    };
}

}  // namespace molvex
