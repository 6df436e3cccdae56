#include "security/SecurityDatabase.h"

#include "foundation/DataCommand.h"

namespace molvex {

TSecurityDatabase* SecurityDatabaseOf(const TDataCommand& command) {
    return dynamic_cast<TSecurityDatabase*>(command.Database().get());
}

}  // namespace molvex
