/*
 * Declares the commands that create, show, change and run groups of stored commands, and holds the
 * small functions behind some of them. Each declaration function builds its declaration on the
 * first call and returns the same object from then on. The declaration ties parameters and
 * answered fields to a run function, which takes its values from the request and hands them, with
 * the request itself, to the command group list of the database, where the work is done.
 * Parameters are looked up by their text, so a name in a declaration and the name its run function
 * reads must change together.
 */
#include "api/commands/Command/CommandCommands.h"
#include "api/commands/ListingDeclarations.h"
#include "api/registry/InternalStoredCommandRunner.h"
#include "database/Database.h"
#include "model/commands/CommandGroupList.h"

namespace molvex {

namespace {

using PP = THttpCommandParameterProperty;
using FK = TFieldKind;
using L = TCommandGroupList;

constexpr char16_t kGroup[] = u"Command/Command Group";

// The calls of the group's commands run as calls of this request.
void RunGroup(TDatabase& database, TDataCommand& command) {
    // The runner wraps this request and lives on the stack, so it is gone once RunCommandGroup
    // returns and must not be kept beyond that call. RunGroup reads neither IgnoreErrors nor
    // Replace by itself; they reach the run through RunOptions or the request passed along.
    TInternalStoredCommandRunner runner(command);
    database.CommandGroups().RunCommandGroup(RunOptions(command, u"CommandGroup"), command, runner);
}

// A change of the group's list: the group and the COMMAND values.
template <auto Operation>
void RunGroupCommands(TDatabase& database, TDataCommand& command) {
    (database.CommandGroups().*Operation)({command.Text(u"CommandGroup"), command.Texts(u"Command")}, command);
}

// For operations that need the group name alone. The operation is a template argument, so each
// instance is a plain function without state that fits a declaration's run. The parentheses around
// the member call are needed because .* binds more weakly than the call.
template <auto Operation>
void RunOnGroup(TDatabase& database, TDataCommand& command) {
    (database.CommandGroups().*Operation)(command.Text(u"CommandGroup"), command);
}

// Reads Command with Text, as one value, unlike RunGroupCommands, which reads the same name with
// Texts as a list. The declaration below therefore uses StoredNameParameter for it and not
// CommandsParameter.
void RunMoveCommandGroupCommand(TDatabase& database, TDataCommand& command) {
    std::optional<TString> direction;
    // Without a given Direction the optional stays empty, so the list can tell a missing direction
    // from a text. With Direction [Up] it holds that text.
    if (command.Given(u"Direction")) direction = command.Text(u"Direction");
    database.CommandGroups().MoveCommandGroupCommand(
        {command.Text(u"CommandGroup"), command.Text(u"Command"), std::move(direction)}, command);
}

// The way to name an existing group, shared by the commands that work on one group. Create and
// Delete declare CommandGroup themselves because they need other properties.
TParameterDeclaration GroupParameter() { return StoredNameParameter(u"CommandGroup", kCommandParameterCommandGroup); }

// Leaves out ppUnique, which fits RunGroupCommands reading the values as a list. The description
// is passed in because adding words it differently from removing and setting.
TParameterDeclaration CommandsParameter(const char16_t* description) {
    return StoredStringParameter(u"Command", {PP::ppNeeded}, description);
}

}  // namespace

const TCommandDeclaration& ShowCommandGroupDeclaration() {
    // The lambda runs once, on the first call, and the language makes that safe for threads
    // calling at the same time. It allows the declaration to be completed in steps and still be
    // const afterwards.
    static const TCommandDeclaration declaration = [] {
        TCommandDeclaration d = StoredCommandDeclaration(
            u"Show Command Group", kGroup, u"783A811F-08F9-4EF0-B006-3CEE09173BCE", false, false, false,
            u"Shows a command group.", {GroupParameter()}, Forward<&TDatabase::CommandGroups, &L::ShowOne>);
        // Copy, Create, Edit and Show Command Groups answer with this record too, through
        // FieldsOf, so a change to these fields changes the answers of all four.
        d.Fields = {{u"CommandGroup", FK::fkString, {}, u"Name of the command group."}};
        AddCaptionFields(d.Fields);
        d.Fields.push_back({u"Commands", FK::fkInteger, {}, u"List of all commands in the command group."});
        return d;
    }();
    return declaration;
}

const TCommandDeclaration& ShowCommandGroupCommandsDeclaration() {
    static const TCommandDeclaration declaration = [] {
        TCommandDeclaration d = StoredCommandDeclaration(
            u"Show Command Group Commands", kGroup, u"87265BC3-17E3-4B31-ACF4-C1F070BC145B", false, false, false,
            u"Shows the command groups of one ore more commands. With the 'CommandGroup' parameter the command "
            u"groups can be filtered. If no commands are set, all commands are used.",
            {GroupParameter()}, RunOnGroup<&L::ShowCommandGroupCommands>);
        // Set Command Group Commands points to this record, so both commands declare the same
        // answer.
        d.Fields = {{u"Command", FK::fkString, {}, u"Name of the command."}};
        AddCaptionFields(d.Fields);
        return d;
    }();
    return declaration;
}

const TCommandDeclaration& AddCommandGroupCommandDeclaration() {
    // Declares no fields and no FieldsOf, so no record is described for it, in contrast to Set
    // Command Group Commands, which changes the same list.
    static const TCommandDeclaration declaration =
        StoredCommandDeclaration(u"Add Command Group Command", kGroup, u"175172F0-CCB3-42BA-8FD7-EF884084DBDF", true,
                                 true, true, u"Adds a command to a command group.",
                                 {CommandsParameter(u"Name of the command to be added ([Command])."), GroupParameter()},
                                 RunGroupCommands<&L::AddCommandGroupCommand>);
    return declaration;
}

const TCommandDeclaration& ClearCommandGroupCommandsDeclaration() {
    // Shares its shape with RunOnGroup's other user: the group name is all that
    // ClearCommandGroupCommands gets, and no command names are read.
    static const TCommandDeclaration declaration = StoredCommandDeclaration(
        u"Clear Command Group Commands", kGroup, u"31980D06-31E6-4ABA-9345-72DB7F26E3A3", true, true, true,
        u"Removes all commands from a command group. The commands are not deleted.", {GroupParameter()},
        RunOnGroup<&L::ClearCommandGroupCommands>);
    return declaration;
}

const TCommandDeclaration& CopyCommandGroupDeclaration() {
    static const TCommandDeclaration declaration = [] {
        TCommandDeclaration d = StoredCommandDeclaration(
            u"Copy Command Group", kGroup, u"37DE1FFB-40ED-4D5C-9BF2-E24D094793ED", true, true, false,
            u"Copies a command group.",
            {GroupParameter(), StoredStringParameter(u"Copy", {PP::ppBrackets, PP::ppNeeded, PP::ppUnique},
                                                     u"Name of the copy ([Copy]).")},
            Forward<&TDatabase::CommandGroups, &L::CopyObject>);
        // Keeping the address is sound because the other declaration is a static that lives until
        // the program ends. The call also builds that declaration first if needed. Show Command
        // Group must not refer back to this one, as entering a static's initialization again while
        // it runs is undefined behaviour.
        d.FieldsOf = &ShowCommandGroupDeclaration();
        return d;
    }();
    return declaration;
}

const TCommandDeclaration& CreateCommandGroupDeclaration() {
    static const TCommandDeclaration declaration = [] {
        // The new name carries ppBrackets, ppNeeded and ppUnique, the same set that Copy puts on
        // its Copy parameter, since both name a group that is about to be made.
        TCommandDeclaration d = StoredCommandDeclaration(
            u"Create Command Group", kGroup, u"C7F27EC5-8948-4D00-9C32-A291044892F1", true, true, false,
            u"Creates a command group.",
            CaptionsAnd({StoredStringParameter(u"CommandGroup", {PP::ppBrackets, PP::ppNeeded, PP::ppUnique},
                                               kCommandParameterCommandGroup)}),
            Forward<&TDatabase::CommandGroups, &L::CreateObject>);
        d.FieldsOf = &ShowCommandGroupDeclaration();
        return d;
    }();
    return declaration;
}

const TCommandDeclaration& DeleteCommandGroupDeclaration() {
    // CommandGroup has no ppUnique here, because one call may delete several groups; DeleteObjects
    // gets the request and not a single name.
    static const TCommandDeclaration declaration = StoredCommandDeclaration(
        u"Delete Command Group", kGroup, u"79462849-0DCE-4A49-8DBD-544E6F49A432", true, true, true,
        u"Deletes one or multiple command groups.",
        {StoredStringParameter(u"CommandGroup", {PP::ppNeeded, PP::ppUpper}, kCommandParameterCommandGroup)},
        Forward<&TDatabase::CommandGroups, &L::DeleteObjects>);
    return declaration;
}

const TCommandDeclaration& DeleteCommandGroupCommandDeclaration() {
    static const TCommandDeclaration declaration = StoredCommandDeclaration(
        u"Delete Command Group Command", kGroup, u"6C04BF02-28F2-41D1-87CA-883C7B81E516", true, true, true,
        u"Removes one or multiple commands from the command group. The command is not deleted.",
        {CommandsParameter(kCommandParameterCommand), GroupParameter()},
        RunGroupCommands<&L::DeleteCommandGroupCommand>);
    return declaration;
}

const TCommandDeclaration& EditCommandGroupDeclaration() {
    static const TCommandDeclaration declaration = [] {
        // CommandGroup names the group to edit and Name its new name. Name lacks ppNeeded, so
        // captions can be edited without renaming.
        TCommandDeclaration d = StoredCommandDeclaration(
            u"Edit Command Group", kGroup, u"47536D51-B127-4AF7-84FC-9832C5EE4373", true, true, false,
            u"Edits a command group.",
            CaptionsAnd({GroupParameter(), StoredStringParameter(u"Name", {PP::ppBrackets, PP::ppUnique},
                                                                 u"New name of the command group ([Name]).")}),
            Forward<&TDatabase::CommandGroups, &L::EditObject>);
        d.FieldsOf = &ShowCommandGroupDeclaration();
        return d;
    }();
    return declaration;
}

const TCommandDeclaration& MoveCommandGroupCommandDeclaration() {
    static const TCommandDeclaration declaration =
        StoredCommandDeclaration(u"Move Command Group Command", kGroup, u"47CAD8B4-FF8C-4DD7-998A-3D25A6EC8384", true,
                                 true, true, u"Moves a command of a command group up or down.",
                                 {StoredNameParameter(u"Command", kCommandParameterCommand), GroupParameter(),
                                  StoredNameParameter(u"Direction", u"Move direction: [Up] or [Down].")},
                                 RunMoveCommandGroupCommand);
    return declaration;
}

const TCommandDeclaration& RunCommandGroupDeclaration() {
    // Replace has no properties and may be left out. With [<Year>].[2022] the text <Year> in the
    // group's commands becomes 2022.
    static const TCommandDeclaration declaration = StoredCommandDeclaration(
        u"Run Command Group", kGroup, u"CC0F8AD4-979A-4EB8-9F81-FC5C39C060B2", true, false, true,
        u"Runs all commands of a command group.",
        {GroupParameter(), IgnoreErrorsParameter(),
         StoredStringParameter(u"Replace", {},
                               u"Replaces text in all commands of the command group ([Text].[Value]), e.g. "
                               u"[<Year>].[2022]")},
        RunGroup);
    return declaration;
}

const TCommandDeclaration& SetCommandGroupCommandsDeclaration() {
    static const TCommandDeclaration declaration = [] {
        TCommandDeclaration d = StoredCommandDeclaration(
            u"Set Command Group Commands", kGroup, u"CD10F7C3-6A7D-4E3B-B7BE-417A1BB51E31", true, true, false,
            u"Sets the commands of a command group.", {CommandsParameter(kCommandParameterCommand), GroupParameter()},
            RunGroupCommands<&L::SetCommandGroupCommands>);
        // Borrows the record of the command that shows a group's commands, not the one of Show
        // Command Group that Copy, Create and Edit use.
        d.FieldsOf = &ShowCommandGroupCommandsDeclaration();
        return d;
    }();
    return declaration;
}

const TCommandDeclaration& ShowCommandGroupsDeclaration() {
    static const TCommandDeclaration declaration = [] {
        TCommandDeclaration d = StoredCommandDeclaration(
            u"Show Command Groups", kGroup, u"5297CB1B-53F5-4412-B559-96422DC2EC30", false, false, false,
            u"Shows a command group.",
            ListingParameters(u"Sorts the output by name or caption ([Field].[Caption1]). The field can be "
                              u"[CommandGroup]/[Name], [Caption1], [Caption2], [Caption3], [Caption4], [Caption5], "
                              u"[Caption6], [Caption7], [Caption8], [Caption9], [Caption10]. Sort can be Ascending "
                              u"(Asc) or Descending (Desc), e.g. [Caption1].[Ascending]"),
            Forward<&TDatabase::CommandGroups, &L::ShowAll>);
        // The list answers with the same fields as showing a single group, so a reader can treat
        // both answers alike.
        d.FieldsOf = &ShowCommandGroupDeclaration();
        return d;
    }();
    return declaration;
}

}  // namespace molvex
