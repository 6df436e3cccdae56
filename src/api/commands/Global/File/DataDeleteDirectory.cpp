/*
 * Declares "Delete Directory", a designer's write command.
 */
#include "api/commands/Global/File/FileCommands.h"
#include "api/commands/Global/File/FileRuns.h"

namespace molvex {

const TCommandDeclaration& DeleteDirectoryDeclaration() {
    // No fields are declared because RunDeleteDirectory answers a bare OK and writes no record.
    static const TCommandDeclaration declaration = WriteDeclaration(
        u"Delete Directory", u"Global/File", u"0EADD214-5EAE-4553-AD31-C73491EB24A6", u"Deletes a directory.",
        {FileDirectoryParameter()}, RunDeleteDirectory, kDesignerCommandNeeded);
    return declaration;
}

}  // namespace molvex
