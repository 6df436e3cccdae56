/*
 * Declares "Move File", which moves one or more files into one directory and answers OK.
 */
#include "api/commands/Global/File/FileCommands.h"
#include "api/commands/Global/File/FileRuns.h"

namespace molvex {

const TCommandDeclaration& MoveFileDeclaration() {
    // File is spelled out here without ppUnique, unlike FileParameter(). RunMoveFile checks all
    // names before it moves the first.
    static const TCommandDeclaration declaration = WriteDeclaration(
        u"Move File", u"Global/File", u"6809FEE9-6863-4E9A-8B18-ABD4CABD1B77", u"Moves a file to another directory.",
        {FileDirectoryParameter(),
         {u"File",
          THttpCommandParameterKind::pkString,
          {THttpCommandParameterProperty::ppBrackets, THttpCommandParameterProperty::ppNeeded},
          nullptr,
          nullptr,
          kFileParameterFile}},
        RunMoveFile, kDesignerCommandNeeded);
    return declaration;
}

}  // namespace molvex
