/*
 * Declares "Rename File", which renames an entry within its directory and answers its file record.
 */
#include "api/commands/Global/File/FileCommands.h"
#include "api/commands/Global/File/FileRuns.h"

namespace molvex {

const TCommandDeclaration& RenameFileDeclaration() {
    // Name replaces just the last part of the path: File "Planning\a.txt" with Name "b.txt" gives
    // "Planning\b.txt". The answer's fields are those of ShowFileDeclaration(), matching the
    // ShowFileRecord call that ends the run.
    static const TCommandDeclaration declaration = WriteDeclaration(u"Rename File", u"Global/File", u"8C48AABA-A40F-4A86-A796-8957DC6163B4", u"Renames a file on the server.", {FileParameter(),
                          {u"Name",
                           THttpCommandParameterKind::pkString,
                           {THttpCommandParameterProperty::ppBrackets, THttpCommandParameterProperty::ppNeeded,
                            THttpCommandParameterProperty::ppUnique},
                           nullptr,
                           nullptr,
                           u"New name of the file ([Name])."}},
                          &ShowFileDeclaration(), RunRenameFile, kDesignerCommandNeeded);
    return declaration;
}

}  // namespace molvex
