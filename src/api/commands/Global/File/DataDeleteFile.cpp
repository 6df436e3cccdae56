/*
 * Declares "Delete File", which takes a list of names and answers OK without a record.
 */
#include "api/commands/Global/File/FileCommands.h"
#include "api/commands/Global/File/FileRuns.h"

namespace molvex {

const TCommandDeclaration& DeleteFileDeclaration() {
    // FILE lacks ppUnique, and each value may itself be a comma-separated list. RunDeleteFile
    // looks up every name before the first deletion.
    static const TCommandDeclaration declaration = WriteDeclaration(u"Delete File", u"Global/File", u"3144D54F-F5F3-4389-99AC-B28EDD48907B", u"Deletes one or multiple files.", {{u"FILE",
                           THttpCommandParameterKind::pkString,
                           {THttpCommandParameterProperty::ppBrackets, THttpCommandParameterProperty::ppNeeded},
                           nullptr,
                           nullptr,
                           kFileParameterFile}}, RunDeleteFile, kDesignerCommandNeeded);
    return declaration;
}

}  // namespace molvex
