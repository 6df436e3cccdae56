/*
 * Holds the stored commands of one database, keeps the command groups in step when commands are
 * deleted, and shows which groups each command is in. Reading, setting and running a command look
 * it up by name through OnObject and leave the work to the command itself. The link to the groups
 * is a plain pointer that is null until SetCommandGroups is called, so the methods that use it
 * test it first.
 */
#include "model/commands/CommandList.h"

#include <algorithm>

#include "command/CommandAnswer.h"
#include "command/Replace.h"
#include "command/UtilIdentifier.h"
#include "foundation/UtilString.h"
#include "model/commands/CommandGroup.h"
#include "model/commands/CommandGroupList.h"
#include "model/dimensions/ModelDatabase.h"

namespace molvex {

TCommandList::TCommandList(TIdentifier* parent, TModelDatabase& database)
    : TNamedObjectList<TCommand, &TCommand::WriteRecord>(parent, u"Command", database, u"Commands",
                                                         {.ShowGuard = u"E9649690-569E-4418-A57A-B815599F3B24",
                                                          .ShowAllGuard = u"FC87E0E2-740C-4E17-A0A3-AD4D98743F97",
                                                          .RecordGuard = u"4EAD46BC-B5E1-4E94-B064-00492869BAA9",
                                                          .CreateGuard = u"48DA9826-E83B-436E-84CD-CDB170388E6E",
                                                          .CopyGuard = u"78627D40-8966-43E1-B2AB-846756D20EE5",
                                                          .EditGuard = u"24124275-D3CC-4BF7-95E1-40E14B1B9340",
                                                          .DeleteGuard = u"0283DA84-40FC-4704-BCC5-A47167B5E057",
                                                          .DeleteRefusesFixed = false}) {}

std::unique_ptr<TCommand> TCommandList::NewObject() const { return std::make_unique<TCommand>(Database()); }

int32_t TCommandList::RemoveObjects(const TIdentifierArray& commands) {
    // Of turns the identifiers into the command pointers that the groups compare with their
    // entries. Without groups there is nothing to take out and the commands are retired at once.
    if (FGroups) FGroups->DeleteCommands(Of(commands));
    return RetireIdentifiers(commands);
}

void TCommandList::ShowCommandCommandGroups(const TShowCommandCommandGroupsOptions& options,
                                            TCommandAnswer& answer) const {
    answer.Guarded(u"AB0CB9A4-BE0E-4C5D-A0DF-93F0EA57EEB1", [&] {
        THttpCommandStrings& output = answer.Output();
        TIdentifierArray commands;
        if (!ParseIdentifiers(output, options.Commands, false, commands)) return;
        // No command named means all of them, in list order.
        if (commands.empty())
            for (size_t i = 0; i < Count(); ++i) commands.push_back(&(*this)[i]);
        // Still empty here means that the database has no commands.
        if (commands.empty()) {
            output.Error(u"No commands.");
            return;
        }
        TIdentifierArray groups;
        // Without a group list groups stays empty, so every command counts as being in no group.
        if (FGroups) {
            if (!FGroups->ParseIdentifiers(output, options.Groups, false, groups)) return;
            if (groups.empty())
                for (size_t i = 0; i < FGroups->Count(); ++i) groups.push_back(&(*FGroups)[i]);
        }
        // Sorted once before the loop, so the group names in each record come in name order, while
        // the records keep the order of commands.
        IdentifierSortArray(TIdentifierSort::isName, TIdentifierOrder::ioAscending, groups);
        answer.WriteFieldsPart();
        answer.InitRecords();
        int32_t records = 0;
        for (TIdentifier* identifier : commands) {
            const TCommand& stored = Of(*identifier);
            TString text;
            for (TIdentifier* group : groups) {
                if (TCommandGroupList::Of(*group).FindCommand(&stored) < 0) continue;
                // The comma goes before every name but the first: groups Day and Night give
                // Day,Night or, with brackets, [Day],[Night].
                if (!text.empty()) text += u',';
                text += options.Brackets ? u"[" + group->Name() + u"]" : group->Name();
            }
            // A command in none of the groups gets a record with an empty last field, or no record
            // at all when Nulls is off.
            if (text.empty() && !options.Nulls) continue;
            answer.WriteString(stored.Name());
            for (size_t c = 0; c < 10; ++c) answer.WriteString(stored.Caption(c));
            answer.WriteString(text);
            ++records;
        }
        // Skipped commands are not in records, so the size of commands would be too high here.
        answer.EndRecords(records);
    });
}

void TCommandList::GetCommand(TStringView name, TCommandAnswer& answer) const {
    OnObject(name, answer, u"C4796BEC-68B3-4E77-8AA4-2714E7E71E55",
             [&](const TCommand& found) { found.GetCommand(answer); });
}

// The command gets only the new text and the output; the name in the options serves to find it.
void TCommandList::SetCommand(const TSetCommandOptions& options, TCommandAnswer& answer) {
    OnObject(options.Command, answer, u"450A5519-6243-444D-9FF8-0C18CFDF5C95",
             [&](TCommand& found) { found.SetCommand(options.Text, answer.Output()); });
}

void TCommandList::RunCommand(const TRunCommandOptions& options, TCommandAnswer& answer,
                              TStoredCommandRunner& runner) const {
    OnObject(options.Name, answer, u"5D097E9D-466C-470F-9300-2C79A2D4E6B8", [&](const TCommand& found) {
        THttpCommandStrings& output = answer.Output();
        TReplace replace;
        // The empty view stands where a group's run passes the group's name, as this command runs
        // on its own. The replacements are parsed first, so an error in them prevents the run.
        if (ParseReplaces(options.Replaces, replace, output) &&
            found.Run(replace, options, TStringView(), runner, output))
            output.Ok();
    });
}

}  // namespace molvex
