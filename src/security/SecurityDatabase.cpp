/*
 * Gives a command's database as a security database, or nullptr when it is none.
 */
#include "security/SecurityDatabase.h"

#include "command/DataCommand.h"

namespace molvex {

TSecurityDatabase* SecurityDatabaseOf(const TDataCommand& command) {
    return dynamic_cast<TSecurityDatabase*>(command.Database().get());
}

}  // namespace molvex
