/*
 * Declares the commands that manage single stored commands: their names and captions, their text,
 * running them, and the groups they belong to. Operations on the object itself go straight from
 * the declaration to the command list through Forward. Reading, setting and running the text, and
 * listing groups, use local functions that first turn request parameters into the arguments the
 * list expects. The request travels along in every local function, as the list's methods take it
 * next to those arguments. Show Command defines the record that several of the other declarations
 * refer to.
 */
#include "api/commands/Command/CommandCommands.h"
#include "api/commands/ListingDeclarations.h"
#include "api/registry/InternalStoredCommandRunner.h"
#include "database/Database.h"
#include "model/commands/CommandList.h"

namespace molvex {

namespace {

using PP = THttpCommandParameterProperty;
using FK = TFieldKind;
using L = TCommandList;

// The command group file defines a kGroup and an L of its own. The unnamed namespaces keep them
// apart as long as the two files are compiled separately; joined into one translation unit they
// would clash.
constexpr char16_t kGroup[] = u"Command";

// The calls of the text run as calls of this request.
void RunStoredCommand(TDatabase& database, TDataCommand& command) {
    // One runner serves the whole run, however many calls the text holds. It is declared before
    // the call so that it outlives RunCommand, which takes it as an argument.
    TInternalStoredCommandRunner runner(command);
    database.Commands().RunCommand(RunOptions(command, u"Command"), command, runner);
}

// Needs a function of its own because GetCommand takes the name as a separate argument, next to
// the request.
void RunGetCommand(TDatabase& database, TDataCommand& command) {
    database.Commands().GetCommand(command.Text(u"Command"), command);
}

// Text is read with Texts, so the list receives a sequence of texts, while the command name is a
// single value. The designated initializers must follow the order in which the struct declares its
// members.
void RunSetCommand(TDatabase& database, TDataCommand& command) {
    database.Commands().SetCommand({.Command = command.Text(u"Command"), .Text = command.Texts(u"Text")}, command);
}

// An absent Nulls lists the commands in no group, whatever the declared default says.
void RunShowCommandCommandGroups(TDatabase& database, TDataCommand& command) {
    // Bool is asked for Nulls just when the parameter was given. A given False yields false ||
    // false and a given True yields false || true, so an explicit value passes unchanged and the
    // override touches a missing one alone.
    database.Commands().ShowCommandCommandGroups({.Commands = command.Texts(u"Command"),
                                                  .Groups = command.Texts(u"CommandGroup"),
                                                  .Brackets = command.Bool(u"Brackets"),
                                                  .Nulls = !command.Given(u"Nulls") || command.Bool(u"Nulls")},
                                                 command);
}

// Names one existing command. Create, Delete and Show Command Command Groups declare Command
// themselves, with other properties.
TParameterDeclaration CommandParameter() { return StoredNameParameter(u"Command", kCommandParameterCommand); }

}  // namespace

const TCommandDeclaration& ShowCommandDeclaration() {
    static const TCommandDeclaration declaration = [] {
        TCommandDeclaration d = StoredCommandDeclaration(
            u"Show Command", kGroup, u"EF9E6B07-3C93-4020-9CBD-D5B47D794620", false, false, false, u"Shows a command.",
            {CommandParameter()}, Forward<&TDatabase::Commands, &L::ShowOne>);
        // Copy, Create, Edit and Show Commands refer to this record, so a field added or removed
        // here changes what those four declare as well.
        d.Fields = {{u"Command", FK::fkString, {}, u"Name of the command."}};
        AddCaptionFields(d.Fields);
        d.Fields.push_back({u"Lines", FK::fkInteger, {}, u"Number of lines of the command."});
        return d;
    }();
    return declaration;
}

const TCommandDeclaration& CopyCommandDeclaration() {
    static const TCommandDeclaration declaration = [] {
        // Two names with different roles: Command is the source, looked up as an existing command,
        // and Copy is the name to be made, which is why it has the properties of a new name.
        TCommandDeclaration d = StoredCommandDeclaration(
            u"Copy Command", kGroup, u"665F2219-EA11-4795-A301-BDDE6FDC8E5F", true, true, false, u"Copies a command.",
            {CommandParameter(), StoredStringParameter(u"Copy", {PP::ppBrackets, PP::ppNeeded, PP::ppUnique},
                                                       u"Name of the copy ([Copy]).")},
            Forward<&TDatabase::Commands, &L::CopyObject>);
        // Stores a pointer and not a copy of the fields. The static behind it is built by this
        // call at the latest and is never destroyed before the program ends.
        d.FieldsOf = &ShowCommandDeclaration();
        return d;
    }();
    return declaration;
}

const TCommandDeclaration& CreateCommandDeclaration() {
    static const TCommandDeclaration declaration = [] {
        // CaptionsAnd joins the caption parameters with the name, so a command can get its
        // captions in the call that creates it. The text is set separately, with Set Command.
        TCommandDeclaration d = StoredCommandDeclaration(
            u"Create Command", kGroup, u"937AC933-E92C-4D9F-88FA-9ACC5269127C", true, true, false,
            u"Creates a command.",
            CaptionsAnd({StoredStringParameter(u"Command", {PP::ppBrackets, PP::ppNeeded, PP::ppUnique},
                                               kCommandParameterCommand)}),
            Forward<&TDatabase::Commands, &L::CreateObject>);
        d.FieldsOf = &ShowCommandDeclaration();
        return d;
    }();
    return declaration;
}

const TCommandDeclaration& DeleteCommandDeclaration() {
    // Leaving out ppUnique matches the description: one call may name several commands.
    static const TCommandDeclaration declaration = StoredCommandDeclaration(
        u"Delete Command", kGroup, u"4F742664-9348-486E-B8B5-9756849A585D", true, true, true,
        u"Deletes one or multiple commands.",
        {StoredStringParameter(u"Command", {PP::ppNeeded, PP::ppUpper}, kCommandParameterCommand)},
        Forward<&TDatabase::Commands, &L::DeleteObjects>);
    return declaration;
}

const TCommandDeclaration& EditCommandDeclaration() {
    static const TCommandDeclaration declaration = [] {
        // Name is optional, as it lacks ppNeeded, while Command still says which command is
        // edited.
        TCommandDeclaration d = StoredCommandDeclaration(
            u"Edit Command", kGroup, u"C11FE571-53A1-4BDB-863C-874877658F9C", true, true, false, u"Edits a command.",
            CaptionsAnd({CommandParameter(), StoredStringParameter(u"Name", {PP::ppBrackets, PP::ppUnique},
                                                                   u"New name of the command ([Name]).")}),
            Forward<&TDatabase::Commands, &L::EditObject>);
        d.FieldsOf = &ShowCommandDeclaration();
        return d;
    }();
    return declaration;
}

const TCommandDeclaration& GetCommandDeclaration() {
    static const TCommandDeclaration declaration = [] {
        TCommandDeclaration d =
            StoredCommandDeclaration(u"Get Command", kGroup, u"84BD4E32-0E28-4266-B192-655DACDEDF24", false, true,
                                     false, u"Shows the text of a command.", {CommandParameter()}, RunGetCommand);
        // Has a record of its own with the text alone. Show Command gives the number of lines
        // instead, so a caller who wants the content has to use Get Command.
        d.Fields = {{u"Text", FK::fkString, {}, u"Text of the command."}};
        return d;
    }();
    return declaration;
}

const TCommandDeclaration& RunCommandDeclaration() {
    // With Replace [<Year>].[2022], each <Year> in the stored text is to become 2022 for the run.
    // The name read by RunOptions in RunStoredCommand has to stay the one CommandParameter
    // declares.
    static const TCommandDeclaration declaration = StoredCommandDeclaration(
        u"Run Command", kGroup, u"592F0F3C-B045-4EED-ACF7-ADB5AA62A9DB", true, false, true,
        u"Runs a list of commands. The list contains several commands. It is used to change data with multiple "
        u"commands at once.",
        {CommandParameter(), IgnoreErrorsParameter(),
         StoredStringParameter(u"Replace", {}, u"Replaces text in the command ([Text].[Value]), e.g. [<Year>].[2022]")},
        RunStoredCommand);
    return declaration;
}

const TCommandDeclaration& SetCommandDeclaration() {
    // Text is written out as a full parameter because it has the kind pkText. It carries no
    // properties, so it is not marked as needed.
    static const TCommandDeclaration declaration = StoredCommandDeclaration(
        u"Set Command", kGroup, u"104E1FC4-2097-422E-A6D9-5A037AA7237A", true, true, true,
        u"Sets the text of a command.",
        {CommandParameter(),
         {u"Text", THttpCommandParameterKind::pkText, {}, nullptr, nullptr, u"Text of the command."}},
        RunSetCommand);
    return declaration;
}

const TCommandDeclaration& ShowCommandCommandGroupsDeclaration() {
    static const TCommandDeclaration declaration = [] {
        using PK = THttpCommandParameterKind;
        // Command and CommandGroup have neither ppNeeded nor ppUnique: both may be left out or
        // hold several values, and the run function reads them with Texts to match.
        TCommandDeclaration d = StoredCommandDeclaration(
            u"Show Command Command Groups", kGroup, u"9ADA983F-07FA-4F6A-9895-37129FD681BF", false, false, false,
            u"Shows the command groups of a command.",
            {{u"Brackets",
              PK::pkBoolean,
              {PP::ppUnique},
              u"False",
              nullptr,
              u"If 'True' the command groups are shown with brackets, e.g. [LoadCosts], [LoadTurnOver]. The default "
              u"value is 'False'"},
             StoredStringParameter(u"Command", {PP::ppUpper}, kCommandParameterCommand),
             {u"Nulls",
              PK::pkBoolean,
              {PP::ppUnique},
              u"False",
              nullptr,
              u"If 'True' commands are hidden that are not found in a command group specified in the "
              u"'CommandGroups' parameter. The default value is 'False'."},
             StoredStringParameter(u"CommandGroup", {PP::ppUpper}, kCommandParameterCommandGroup)},
            RunShowCommandCommandGroups);
        d.Fields = {{u"Command", FK::fkString, {}, u"Name of the command."}};
        AddCaptionFields(d.Fields);
        // The answered field is CommandGroups, while the parameter that filters is CommandGroup.
        // The groups of a command come as one string, for example [LoadCosts], [LoadTurnOver] when
        // Brackets is set.
        d.Fields.push_back(
            {u"CommandGroups", FK::fkString, {}, u"List of the command groups that contain the command."});
        return d;
    }();
    return declaration;
}

const TCommandDeclaration& ShowCommandsDeclaration() {
    static const TCommandDeclaration declaration = [] {
        TCommandDeclaration d = StoredCommandDeclaration(
            u"Show Commands", kGroup, u"BC70D748-24C0-4438-82ED-E8ED834055CA", false, false, false,
            u"Shows the commands.",
            ListingParameters(u"Sorts the output by name or caption ([Field].[Caption1]). The field can be "
                              u"[Command]/[Name], [Caption1], [Caption2], [Caption3], [Caption4], [Caption5], "
                              u"[Caption6], [Caption7], [Caption8], [Caption9], [Caption10]. Sort can be Ascending "
                              u"(Asc) or Descending (Desc), e.g. [Caption1].[Ascending]"),
            Forward<&TDatabase::Commands, &L::ShowAll>);
        // One entry of the list has the fields of Show Command, so both stay in step without a
        // second field list.
        d.FieldsOf = &ShowCommandDeclaration();
        return d;
    }();
    return declaration;
}

}  // namespace molvex
