/*
 * Declares "Set File", which writes a file from the text lines sent and answers the record that
 * "Show File" gives.
 */
#include "api/commands/Global/File/FileCommands.h"
#include "api/commands/Global/File/FileRuns.h"

namespace molvex {

const TCommandDeclaration& SetFileDeclaration() {
    // Without Base64 the run puts a UTF-8 byte-order mark first and ends each line with CR LF, so
    // the lines "ab" and "c" make 3 + 4 + 3 = 10 bytes. With Base64 the decoded bytes are written
    // as they are. Overwrite given as False is checked early and again at the commit.
    static const TCommandDeclaration declaration = WriteDeclaration(u"Set File", u"Global/File", u"331D5AC2-6331-4492-8E43-F0FAF7EBD707", u"Creates or updates a file on the the server.", {FileBase64Parameter(),
                          FileParameter(),
                          {u"CreateDirectory",
                           THttpCommandParameterKind::pkBoolean,
                           {THttpCommandParameterProperty::ppUnique},
                           u"True",
                           nullptr,
                           u"If 'True', the target directory will be created if it does not exist. Only the last "
                           u"directory will be created and not the entire directory tree. The default value is 'True'."},
                          {u"Overwrite",
                           THttpCommandParameterKind::pkBoolean,
                           {THttpCommandParameterProperty::ppUnique},
                           u"True",
                           nullptr,
                           u"If 'True' an existing file is overwritten. The default value is 'True'."},
                          {u"Text", THttpCommandParameterKind::pkText, {}, nullptr, nullptr, u"Text of the file."}},
                          &ShowFileDeclaration(), RunSetFile, kDesignerCommandNeeded);
    return declaration;
}

}  // namespace molvex
