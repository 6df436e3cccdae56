#include "api/commands/Dimension/Tree/TreeCommands.h"
#include "command/DataCommand.h"
#include "database/Database.h"
#include "model/trees/UtilTreeBuilder.h"

namespace molvex {

namespace {

// The check needs no dimension: every Input value in order, run without an item, the first
// invalid one answering with its error.
void RunCheckTreeBuilderInput(TDatabase&, TDataCommand& command) {
    command.Guarded(u"AF57900D-0F6B-4D64-BA8A-F572611D48A5", [&] {
        if (CheckTreeBuilderTexts(command.Texts(u"Input"), command.Output())) command.Output().Ok();
    });
}

}  // namespace

const TCommandDeclaration& CheckTreeBuilderInputDeclaration() {
    static const TCommandDeclaration declaration =
        ReadDeclaration(u"Check Tree Builder Input", u"Dimension/Tree", u"170B176C-C7A0-4CF8-AA6C-559346D01E02",
                        u"Checks if a tree builder input function is valid.",
                        {{u"Input", THttpCommandParameterKind::pkText, {}, nullptr, nullptr, kTreeParameterBuilder}},
                        RunCheckTreeBuilderInput);
    return declaration;
}

}  // namespace molvex
