/*
 * Declares Edit Variable through the shared settings template; true adds the Name parameter and
 * makes Variable an existing one.
 */
#include "api/commands/Global/Variable/UtilVariableCommand.h"

namespace molvex {

const TCommandDeclaration& EditVariableDeclaration() {
    return VariableSettingsDeclaration<RunEditVariable>(u"Edit Variable", u"87A840E9-C089-433D-9185-9919C11DBE2C",
                                                        u"Edits a variable.", true);
}

}  // namespace molvex
