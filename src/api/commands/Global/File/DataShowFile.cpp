/*
 * Declares "Show File", whose record "Rename File" and "Set File" also answer.
 */
#include "api/commands/Global/File/FileCommands.h"
#include "api/commands/Global/File/FileRuns.h"

namespace molvex {

const TCommandDeclaration& ShowFileDeclaration() {
    // Being static, it keeps one address that other declarations can hold.
    static const TCommandDeclaration declaration = ReadDeclaration(u"Show File", u"Global/File", u"52573FE5-86D4-4255-B731-6EDCB3AA3125", u"Shows infos about a file.", {FileParameter()},
                          FileRecordFields(false), RunShowFile, kDesignerCommandNeeded);
    return declaration;
}

}  // namespace molvex
