/*
 * Declares "Create Directory", a designer's write command that answers one record after the
 * directory is made.
 */
#include "api/commands/Global/File/FileCommands.h"
#include "api/commands/Global/File/FileRuns.h"

namespace molvex {

const TCommandDeclaration& CreateDirectoryDeclaration() {
    // The single field has to match RunCreateDirectory, which writes exactly one string: the name
    // as given, with backslashes, not the server's full path.
    static const TCommandDeclaration declaration = CommandDeclaration(
        WriteAccess(kDesignerCommandNeeded), u"Create Directory", u"Global/File",
        u"4C31D37B-DEF2-4B2B-A272-06EAB1576AF9", u"Creates a directory.", {FileDirectoryParameter()},
        std::vector<TFieldDeclaration>{{u"Directory",
                                        TFieldKind::fkString,
                                        {},
                                        u"Path of the directory. The root directory is the 'Files' folder of the "
                                        u"database on the server."}},
        RunCreateDirectory);
    return declaration;
}

}  // namespace molvex
