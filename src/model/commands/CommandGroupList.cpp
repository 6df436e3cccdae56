/*
 * Holds the command groups of one database and passes each request on to the group it names. These
 * methods give OnObject the group's name, the answer and a block to carry out on the group found;
 * the group then parses its values and writes the result. A run differs: the replacements are
 * parsed here and the OK is written here, as the group's own run only reports true or false. The
 * command list calls DeleteCommands before it removes commands.
 */
#include "model/commands/CommandGroupList.h"

#include "command/CommandAnswer.h"
#include "command/Replace.h"
#include "foundation/UtilString.h"
#include "model/commands/CommandList.h"
#include "model/dimensions/ModelDatabase.h"

namespace molvex {

// FCommands is kept as a reference and handed to every new group, so the command list must outlive
// this list and its groups.
TCommandGroupList::TCommandGroupList(TIdentifier* parent, TModelDatabase& database, const TCommandList& commands)
    : TNamedObjectList<TCommandGroup, &TCommandGroup::WriteRecord>(
          parent, u"CommandGroup", database, u"CommandGroups",
          {.ShowGuard = u"1DE7CD89-5A83-4B63-B6D2-BA3668B34CBC",
           .ShowAllGuard = u"F3888869-E29B-4560-9228-3312694D0BAF",
           .RecordGuard = u"A6963532-33BD-45CB-9ABE-1F148FB3A96F",
           .CreateGuard = u"7BF8763D-AAD2-4334-A889-50EEBCFCFC80",
           .CopyGuard = u"DBAE9509-C9CF-4E1C-B8D3-86B21C409413",
           .EditGuard = u"021BA10B-D1DA-452C-A8F1-A46A390FD941",
           .DeleteGuard = u"6FC58E4A-378D-49B9-A057-D69B28BA8FD4",
           .DeleteRefusesFixed = false}),
      FCommands(commands) {}

// Each group gets this list's FCommands, so the names and numbers it looks up are those of the
// same commands.
std::unique_ptr<TCommandGroup> TCommandGroupList::NewObject() const {
    return std::make_unique<TCommandGroup>(Database(), FCommands);
}

// All groups are visited, since one command may stand in several. A group that loses its last
// command stays, with an empty list.
void TCommandGroupList::DeleteCommands(const TCommandArray& commands) {
    for (size_t i = 0; i < Count(); ++i) CommandGroup(i).DeleteCommands(commands);
}

void TCommandGroupList::AddCommandGroupCommand(const TCommandGroupCommandsOptions& options, TCommandAnswer& answer) {
    OnObject(options.CommandGroup, answer, u"5E40BCE3-2C2A-4882-A5DF-5C7D363E3F86",
             [&](TCommandGroup& group) { group.AddCommandGroupCommand(options.Commands, answer); });
}

void TCommandGroupList::ClearCommandGroupCommands(TStringView group, TCommandAnswer& answer) {
    OnObject(group, answer, u"F93606E8-07A0-4374-B1F0-26477ED27578",
             [&](TCommandGroup& found) { found.ClearCommandGroupCommands(answer); });
}

void TCommandGroupList::DeleteCommandGroupCommand(const TCommandGroupCommandsOptions& options, TCommandAnswer& answer) {
    OnObject(options.CommandGroup, answer, u"3229E31C-5E33-4F17-9136-FB447D77A5AF",
             [&](TCommandGroup& group) { group.DeleteCommandGroupCommand(options.Commands, answer); });
}

void TCommandGroupList::MoveCommandGroupCommand(const TMoveCommandGroupCommandOptions& options,
                                                TCommandAnswer& answer) {
    OnObject(options.CommandGroup, answer, u"D99EB9A3-2FF2-48E7-94E7-C9BF5DAC348B",
             [&](TCommandGroup& group) { group.MoveCommandGroupCommand(options, answer); });
}

// The group answers with its resulting command list rather than a count of records.
void TCommandGroupList::SetCommandGroupCommands(const TCommandGroupCommandsOptions& options, TCommandAnswer& answer) {
    OnObject(options.CommandGroup, answer, u"D7DCF449-31AA-4E28-B2A1-7AEF99F4C541",
             [&](TCommandGroup& group) { group.SetCommandGroupCommands(options.Commands, answer); });
}

void TCommandGroupList::ShowCommandGroupCommands(TStringView group, TCommandAnswer& answer) const {
    OnObject(group, answer, u"C8BC664A-C7DC-4663-97C7-856B765786B3",
             [&](TCommandGroup& found) { found.ShowCommandGroupCommands(answer); });
}

void TCommandGroupList::RunCommandGroup(const TRunCommandOptions& options, TCommandAnswer& answer,
                                        TStoredCommandRunner& runner) const {
    OnObject(options.Name, answer, u"C013349E-958B-4AB3-BE5E-74FA3EC45075", [&](TCommandGroup& group) {
        // One set of replacements serves the whole run and is parsed before the first command
        // starts, so an error in it means that no command is called. OK is written only when both
        // steps succeed; otherwise the output keeps what the failed step left there.
        TReplace replace;
        if (ParseReplaces(options.Replaces, replace, answer.Output()) &&
            group.RunCommandGroup(replace, options, runner, answer.Output()))
            answer.Output().Ok();
    });
}

}  // namespace molvex
