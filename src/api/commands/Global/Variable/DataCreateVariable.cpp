/*
 * Declares Create Variable through the shared settings template; false leaves out the Name
 * parameter and makes Variable a new name.
 */
#include "api/commands/Global/Variable/UtilVariableCommand.h"

namespace molvex {

const TCommandDeclaration& CreateVariableDeclaration() {
    return VariableSettingsDeclaration<RunCreateVariable>(u"Create Variable", u"FD548A1D-E4E3-43C3-99EC-75A2CDB31171",
                                                          u"Creates a variable.", false);
}

}  // namespace molvex
