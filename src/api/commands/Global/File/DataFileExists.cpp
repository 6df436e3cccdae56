/*
 * Declares "File Exists", a read command answering one boolean.
 */
#include "api/commands/Global/File/FileCommands.h"
#include "api/commands/Global/File/FileRuns.h"

namespace molvex {

const TCommandDeclaration& FileExistsDeclaration() {
    // A name that comes down to the area's root answers False, not an error, and no designer
    // requirement is passed.
    static const TCommandDeclaration declaration = ReadDeclaration(u"File Exists", u"Global/File", u"3757947F-AD00-4F7B-8652-5B5E862622A9", u"Checks if a file exists on the server.", {FileParameter()},
                          std::vector<TFieldDeclaration>{{u"Exists", TFieldKind::fkBoolean, {}, u"Shows 'True' if the file exists."}}, RunFileExists);
    return declaration;
}

}  // namespace molvex
