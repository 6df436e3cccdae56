/*
 * Declares "Get File", which answers a file's content as one record per line.
 */
#include "api/commands/Global/File/FileCommands.h"
#include "api/commands/Global/File/FileRuns.h"

namespace molvex {

const TCommandDeclaration& GetFileDeclaration() {
    // With Base64 a record holds up to 57 bytes, so a 100-byte file gives two records of 76 and 60
    // characters.
    static const TCommandDeclaration declaration = ReadDeclaration(u"Get File", u"Global/File", u"7DB1725B-3C61-427E-BF94-1F9B51FD2E57", u"Shows the text of a file.", {FileBase64Parameter(), FileParameter()},
                          std::vector<TFieldDeclaration>{
                            {u"Text",
                             TFieldKind::fkString,
                             {},
                             u"Text of the file. If 'Base64' is 'True' the file is shown in base 64 format."}}, RunGetFile);
    return declaration;
}

}  // namespace molvex
