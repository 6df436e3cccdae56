/*
 * Answers with one record per input parameter of a visual command, found by its name. The inputs
 * are the item's descriptions in order, numbered from 1, and the position alone decides the kind
 * of each.
 */
#include "api/commands/CommandDeclarations.h"
#include "api/commands/Global/Visual/VisualCommands.h"

namespace molvex {

namespace {

void RunShowVisualCommandInputs(TDataCommand& command) {
    command.Guarded(u"AE84F859-B18E-4319-A85D-9854D205FF60", [&] {
        const std::unique_ptr<TVisualItem> item = CreateDescribedVisualItem(command);
        // The error is already in the output, so nothing more may be written.
        if (!item) return;
        command.WriteFieldsPart();
        command.InitRecords();
        int32_t input = 0;
        for (TStringView description : item->Descriptions()) {
            ++input;
            command.WriteInteger(input);
            // The item inputs come first and the rest are static. With an ItemInputCount of 2 and
            // three descriptions, inputs 1 and 2 are Item and input 3 is Static.
            command.WriteString(input <= item->ItemInputCount() ? u"Item" : u"Static");
            command.WriteString(description);
        }
        // After the loop the last number equals the count of records, and it is 0 when there are
        // no descriptions.
        command.EndRecords(input);
    });
}

}  // namespace

const TCommandDeclaration& ShowVisualCommandInputsDeclaration() {
    using FK = TFieldKind;
    // The three fields stand in the order in which the run writes its values: number, kind,
    // description.
    static const TCommandDeclaration declaration =
        CommandDeclaration(ServerAccess(THttpCommandKind::ckRead, {THttpCommandNeeded::cnUid}),
                           u"Show Visual Command Inputs", u"Global/Visual", u"9B6E3C52-0A1D-4F87-B2C9-5D4E8A17F036",
                           u"Shows the inputs parameters of the visual command.", {VisualCommandParameter()},
                           {{u"Input", FK::fkInteger, {}, u"Number of the input parameter."},
                            {u"Kind", FK::fkString, {}, kVisualCommandItemInputs},
                            {u"Description", FK::fkString, {}, kVisualCommandDescription}},
                           RunShowVisualCommandInputs);
    return declaration;
}

}  // namespace molvex
