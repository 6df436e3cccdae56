/*
 * Lists the commands the registry reports, one record each. GetDataCommandInfos gives names and
 * groups; the rest of a record comes from an instance created for each name and dropped at the end
 * of its loop turn. Since the command takes no parameters, it opens and closes the answer itself
 * instead of going through ShowDescribedCommand: fields part, records, then the count.
 */
#include "api/commands/CommandDeclarations.h"
#include "api/commands/Database/Command/UtilDatabaseCommand.h"
#include "api/registry/CommandRegistry.h"

namespace molvex {

namespace {

void RunShowDatabaseCommands(TDataCommand& command) {
    command.Guarded(u"428ABAD0-9810-49D2-9DE1-B8249EAADCE3", [&] {
        command.WriteFieldsPart();
        command.InitRecords();
        int32_t records = 0;
        TDataCommandInfoArray infos;
        GetDataCommandInfos(infos);
        for (const TDataCommandInfo& info : infos) {
            // The instance gives access to kind, needed rights and texts; it is not run here.
            const std::unique_ptr<TDataCommand> described =
                CreateDataCommand(command.Context(), info.Name, THttpCommandEndpoint::ceRpc);
            // A listed name that yields no known command for this endpoint is left out before a
            // value is written, so no half record results.
            if (described->IsUnknownCommand()) continue;
            command.WriteString(info.Group);
            command.WriteString(info.Name);
            // Adds six values to Group and Name, which makes the eight declared fields.
            WriteCommandDescription(command, *described);
            ++records;
        }
        command.EndRecords(records);
    });
}

}  // namespace

const TCommandDeclaration& ShowDatabaseCommandsDeclaration() {
    using FK = TFieldKind;
    static const TCommandDeclaration declaration = CommandDeclaration(
        ServerAccess(THttpCommandKind::ckRead, {THttpCommandNeeded::cnUid}, {THttpCommandProperty::cpNoParameters}),
        u"Show Database Commands", u"Database/Command", u"A6CBE5A4-68DC-41E0-A0EB-FA55DFFFA0FE",
        u"Shows the database commands.", {},
        {{u"Group", FK::fkString, {}, u"Group of the command, e.g. Calculation, Command, Command Group, Connection..."},
         {u"Name", FK::fkString, {}, u"Name of the command."},
         {u"Kind", FK::fkString, {}, kCommandKindDescription},
         {u"Needed", FK::fkString, {}, kCommandNeededDescription},
         {u"Properties", FK::fkString, {}, kCommandPropertiesDescription},
         {u"Description", FK::fkString, {}, kCommandDescriptionDescription},
         // Spelled so since clients first read it; they still read it by this name.
         {u"DocumentaionUrl", FK::fkString, {}, kCommandDocumentationUrlDescription, kAddedV512},
         {u"VersionInfo", FK::fkString, {}, kCommandVersionInfoDescription, kAddedV510}},
        RunShowDatabaseCommands);
    return declaration;
}

}  // namespace molvex
