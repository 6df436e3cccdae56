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
    using N = THttpCommandNeeded;
    static const TCommandDeclaration declaration{
        .Name = u"Check Tree Builder Input",
        .Group = u"Dimension/Tree",
        .Id = u"170B176C-C7A0-4CF8-AA6C-559346D01E02",
        .Lock = TDatabaseLock::dlRead,
        .Kind = THttpCommandKind::ckRead,
        .Needed = {N::cnDatabase, N::cnUid},
        .Properties = {THttpCommandProperty::cpNoFields},
        .Description = u"Checks if a tree builder input function is valid.",
        .Parameters = {{u"Input", THttpCommandParameterKind::pkText, {}, nullptr, nullptr, kTreeParameterBuilder}},
        .RunDatabase = RunCheckTreeBuilderInput,
    };
    return declaration;
}

}  // namespace molvex
