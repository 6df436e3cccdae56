/*
 * Answers a command with one role as a single record; WriteRecord takes the flags from the
 * getters, so an admin role is reported as designer and import too, even without those options.
 */
#include "security/Role.h"

#include <exception>

#include "command/DataCommand.h"
#include "foundation/UtilString.h"

namespace molvex {

void TRole::ShowRole(TDataCommand& command) const {
    command.Guarded(u"920F6C4E-D968-402E-833B-93065260CCAE", [&] {
        command.WriteFieldsPart();
        command.InitRecords();
        WriteRecord(command);
        command.EndRecords(1);
    });
}

void TRole::WriteRecord(TDataCommand& command) const {
    command.WriteString(Name());
    command.WriteBoolean(IsAdmin());
    command.WriteBoolean(IsDesigner());
    command.WriteBoolean(IsImport());
    command.WriteString(FWorksheet);
}

}  // namespace molvex
