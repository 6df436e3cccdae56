/*
 * Declares the command that lists which fields a link connects. Each row pairs a source field with
 * a destination field and gives their kind, and the fixed item where there is one.
 */
#include "api/commands/Table/Link/LinkCommands.h"
#include "command/DataCommand.h"
#include "database/Database.h"
#include "model/links/LinkList.h"

namespace molvex {

namespace {

void ShowLinkFields(TDatabase& database, TDataCommand& command) {
    // The guard has its own identifier, distinct from those of Show Link and Create Link. A copied
    // handler needs a new one.
    command.Guarded(u"93B6E2F8-1A4C-4C07-BD59-6E8A3F1C7D42",
                    [&] { database.Links().ShowLinkFields(command.Input().ValueByName(u"LINK"), command); });
}

}  // namespace

const TCommandDeclaration& ShowLinkFieldsDeclaration() {
    using FK = TFieldKind;
    // Lists its own columns, since a row here is a field pair and not a link.
    static const TCommandDeclaration declaration = ReadDeclaration(
        u"Show Link Fields", u"Table/Link", u"F0C38D5A-6B9E-4A21-8D7F-B4E1A9C2F653", u"Shows the fields of a link.",
        {LinkParameter()},
        std::vector<TFieldDeclaration>{
            {u"Kind", FK::fkString, {}, u"Kind of the linked fields: Dimension, Double or String."},
            {u"Source", FK::fkString, {}, u"Source table field."},
            {u"Destination", FK::fkString, {}, u"Destination table field."},
            {u"Fixed", FK::fkString, {}, u"If the destination is fixed, the fixed dimension item is shown."},
        },
        ShowLinkFields);
    return declaration;
}

}  // namespace molvex
