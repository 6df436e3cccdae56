/*
 * Declares the commands that show, create, copy, edit and delete scripts, read and set their text,
 * and list or stop running ones. Each declaration ties a name, parameters and answer fields to a
 * run function. Most runs are RunScriptOperation with a member of the script list; the small
 * functions here exist where arguments must first be taken out of the command or where the
 * registry of running scripts is addressed. Commands that change a script's settings answer with
 * the record of Show Script, by pointing to its declaration.
 */
#include "api/commands/CopyDeclarations.h"
#include "api/commands/ListingDeclarations.h"
#include "api/commands/Script/ScriptCommands.h"
#include "model/scripts/RunScripterList.h"

namespace molvex {

namespace {

using PK = THttpCommandParameterKind;
using PP = THttpCommandParameterProperty;
using FK = TFieldKind;
using L = TScriptList;

// Passed as a template argument to ObjectSortDescription, which needs a named array and not a
// string literal.
constexpr char16_t kScriptKeyword[] = u"Script";

constexpr char16_t kScriptParameterDouble[] =
    u"Name of a number output field. In the script, the functions 'AddOutput' and 'SetOutput' are used to fill "
    u"output fields.";
constexpr char16_t kScriptParameterString[] =
    u"Name of a text output field. In the script, the functions 'AddOutput' and 'SetOutput' are used to fill "
    u"output fields.";
constexpr char16_t kScriptParameterName[] = u"New name of the script ([Name]).";
constexpr char16_t kScriptParameterLanguage[] = u"Language of the script: [Basic] or [Pascal].";
constexpr char16_t kScriptParameterText[] = u"Text of the script.";

// The language parameter keeps a pointer to this list, so it has to be static; a list returned by
// value would be gone before the declaration is used.
const TStringList& ScriptLanguages() {
    static const TStringList languages = {u"Basic", u"Pascal"};
    return languages;
}

// Not unique, so the parameter can be repeated, once for each number output field. StringParameter
// does the same for the text fields.
TParameterDeclaration DoubleParameter() {
    return {u"Double", PK::pkString, {}, nullptr, nullptr, kScriptParameterDouble};
}
TParameterDeclaration StringParameter() {
    return {u"String", PK::pkString, {}, nullptr, nullptr, kScriptParameterString};
}
// The new name in an edit. It is not marked as needed, so an edit that leaves it out is accepted,
// for instance one that changes only the captions.
TParameterDeclaration NameParameter() {
    return {u"Name", PK::pkString, {PP::ppBrackets, PP::ppUnique}, nullptr, nullptr, kScriptParameterName};
}
// Needed wherever it is declared, so Edit Script Fields has to be given the language too, even if
// it is to stay as it is. The values allowed are those of ScriptLanguages().
TParameterDeclaration LanguageParameter() {
    return {u"Language", PK::pkString,       {PP::ppBrackets, PP::ppNeeded, PP::ppUnique, PP::ppUpper},
            nullptr,     &ScriptLanguages(), kScriptParameterLanguage};
}

// The script name is taken out here, and the command is passed along as well, so that the list can
// write its answer to it.
void RunShowScriptFields(TDatabase& database, TDataCommand& command) {
    database.Scripts().ShowScriptFields(command.Text(u"Script"), command);
}

void RunGetScript(TDatabase& database, TDataCommand& command) {
    database.Scripts().GetScript(command.Text(u"Script"), command);
}

// Texts, in the plural, collects every Text line of the command, whereas Text reads the single
// script name. Reading the source with Text would not keep the lines apart.
void RunSetScript(TDatabase& database, TDataCommand& command) {
    database.Scripts().SetScript({.Script = command.Text(u"Script"), .Text = command.Texts(u"Text")}, command);
}

// The registry of running scripts, under its own lock.
void RunShowRunningScripts(TDatabase& database, TDataCommand& command) {
    database.RunScripters().ShowRunningScripts(command);
}

// Goes to the registry of running scripts and not to the script list, because what is stopped is
// one run, found by its run ID, and not a stored script.
void RunStopRunningScript(TDatabase& database, TDataCommand& command) {
    database.RunScripters().StopRunningScript(command);
}

}  // namespace

// Also the source of the answer fields for create, copy and both edits, which take the address of
// this declaration. A change to its fields therefore changes what those commands declare as their
// answer.
const TCommandDeclaration& ShowScriptDeclaration() {
    static const TCommandDeclaration declaration =
        ReadDeclaration(u"Show Script", kScriptGroup, u"5B1E0C4A-7D2F-4A8B-9C63-1E4F7A2D9B05", u"Shows the script.",
                        {ExistingScriptParameter()}, ScriptFields(), RunScriptOperation<&L::ShowOne>);
    return declaration;
}

// Uses the same ScriptFields() as Show Script, so a script has the same columns in the list as on
// its own. Only the parameters differ: sorting and the other listing options replace the script
// name.
const TCommandDeclaration& ShowScriptsDeclaration() {
    static const TCommandDeclaration declaration = ReadDeclaration(
        u"Show Scripts", kScriptGroup, u"C2D47A19-3E85-4B6F-A0D2-8F9B3C6E1A74", u"Shows the scripts.",
        ListingParameters(ObjectSortDescription<kScriptKeyword>()), ScriptFields(), RunScriptOperation<&L::ShowAll>);
    return declaration;
}

// Answers with one kind and one name per field, so number and text fields share a single list and
// are told apart by Kind.
const TCommandDeclaration& ShowScriptFieldsDeclaration() {
    static const TCommandDeclaration declaration =
        ReadDeclaration(u"Show Script Fields", kScriptGroup, u"9E3A6F21-C84D-4E7B-B15A-2D6C8F0E4A93",
                        u"Shows the script input fields (number and text).", {ExistingScriptParameter()},
                        {{u"Kind", FK::fkString, {}, u"Kind of the field: Double or String."},
                         {u"Name", FK::fkString, {}, u"Name of the field."}},
                        RunShowScriptFields);
    return declaration;
}

// The script parameter is built with its own properties here, because ExistingScriptParameter()
// stands for a script that is already there, while this name is new. Double and String may be left
// out, which creates a script without output fields.
const TCommandDeclaration& CreateScriptDeclaration() {
    static const TCommandDeclaration declaration = WriteDeclaration(
        u"Create Script", kScriptGroup, u"4A8D2E6B-1F93-4C75-8E0A-B3D5F7C91E26", u"Creates a script.",
        WithCaptions({DoubleParameter(), LanguageParameter(),
                      ScriptParameter({PP::ppBrackets, PP::ppNeeded, PP::ppUnique}), StringParameter()}),
        &ShowScriptDeclaration(), RunScriptOperation<&L::CreateObject>, kAdminCommandNeeded);
    return declaration;
}

// CopyParameter() carries the name of the copy and the script parameter names the source, which
// must exist.
const TCommandDeclaration& CopyScriptDeclaration() {
    static const TCommandDeclaration declaration =
        WriteDeclaration(u"Copy Script", kScriptGroup, u"E7B19C53-2A64-4D8F-9B3E-6C0A4F8D2B71", u"Copies a script.",
                         {CopyParameter(), ExistingScriptParameter()}, &ShowScriptDeclaration(),
                         RunScriptOperation<&L::CopyObject>, kAdminCommandNeeded);
    return declaration;
}

// Changes the name and the captions only. Language and output fields are left to Edit Script
// Fields, so a client that merely renames a script need not send them.
const TCommandDeclaration& EditScriptDeclaration() {
    static const TCommandDeclaration declaration =
        WriteDeclaration(u"Edit Script", kScriptGroup, u"1C6F8A3D-5B27-4E90-A4C8-D2E9B7F05A13", u"Edits a script.",
                         WithCaptions({NameParameter(), ExistingScriptParameter()}), &ShowScriptDeclaration(),
                         RunScriptOperation<&L::EditObject>, kAdminCommandNeeded);
    return declaration;
}

// Takes all that Edit Script takes, plus the language and the number and text fields.
const TCommandDeclaration& EditScriptFieldsDeclaration() {
    static const TCommandDeclaration declaration =
        WriteDeclaration(u"Edit Script Fields", kScriptGroup, u"B8E24D7A-6C19-4F3B-8D5E-0A7C2F9E3B64",
                         u"Edits the script name, captions, language and number/text fields.",
                         WithCaptions({DoubleParameter(), LanguageParameter(), NameParameter(),
                                       ExistingScriptParameter(), StringParameter()}),
                         &ShowScriptDeclaration(), RunScriptOperation<&L::EditScriptFields>, kAdminCommandNeeded);
    return declaration;
}

// Script is neither unique nor bracketed: each line is a comma list of names, which may stand in
// brackets one by one.
const TCommandDeclaration& DeleteScriptDeclaration() {
    static const TCommandDeclaration declaration = WriteDeclaration(
        u"Delete Script", kScriptGroup, u"6D3A9F1E-8B42-4C7D-A0E5-F3B8C2D61A97", u"Deletes one or multiple scripts.",
        {ScriptParameter({PP::ppNeeded, PP::ppUpper})}, RunScriptOperation<&L::DeleteObjects>, kAdminCommandNeeded);
    return declaration;
}

// Asks for admin rights, unlike Show Script and Show Scripts, which pass no such requirement: the
// record of a script is open to more users than its source.
const TCommandDeclaration& GetScriptDeclaration() {
    static const TCommandDeclaration declaration =
        ReadDeclaration(u"Get Script", kScriptGroup, u"F2A85C6D-9E31-4B7A-8C0F-5D3E1A7B9C48",
                        u"Shows the text of a script.", {ExistingScriptParameter()},
                        {{u"Text", FK::fkString, {}, u"Text of the script."}}, RunGetScript, kAdminCommandNeeded);
    return declaration;
}

// Text may stand on any number of lines; an empty one is an empty line of the source.
const TCommandDeclaration& SetScriptDeclaration() {
    // Text is neither unique nor needed, so a command without any Text line passes these declared
    // properties. No answer fields are declared, because the caller already has the text.
    static const TCommandDeclaration declaration =
        WriteDeclaration(u"Set Script", kScriptGroup, u"3E9B7D2F-4A61-4C8E-B5D3-A8F0C6E2B917", u"Sets the script text.",
                         {ExistingScriptParameter(), {u"Text", PK::pkText, {}, nullptr, nullptr, kScriptParameterText}},
                         RunSetScript, kAdminCommandNeeded);
    return declaration;
}

// RunID in the answer is the value that Stop Running Script expects. Several runs of one script
// have the same Script value, so CustomID and RunID are what tells them apart. Find and the record
// limit are both optional ways to shorten the list.
const TCommandDeclaration& ShowRunningScriptsDeclaration() {
    static const TCommandDeclaration declaration = ReadDeclaration(
        u"Show Running Scripts", kScriptGroup, u"A4C71E9B-2D58-4F3A-9E6C-B0D8F5A3C127", u"Shows the running scripts.",
        {{u"Find",
          PK::pkString,
          {PP::ppUnique, PP::ppUpper},
          nullptr,
          nullptr,
          u"Value to search for in script, language, user, started, custom ID and run ID."},
         MaxRecordsParameter()},
        {{u"Script", FK::fkString, {}, kScriptFieldScript},
         {u"Language", FK::fkString, {}, kScriptFieldLanguage},
         {u"User", FK::fkString, {}, u"Name of the user who started the script."},
         {u"Started", FK::fkString, {}, u"Datetime when the script was started."},
         {u"CustomID",
          FK::fkString,
          {},
          u"Custom text to identify the running script with the 'Show Running Scripts' command."},
         {u"RunID",
          FK::fkString,
          {},
          u"Unique ID of the running script. It is needed for the 'Stop Running Script' command."}},
        RunShowRunningScripts, kAdminCommandNeeded);
    return declaration;
}

// Under the database's write lock, so it waits for any command of the database that writes, an
// internal command of a running script included; the run's halt is asked for and not waited for.
const TCommandDeclaration& StopRunningScriptDeclaration() {
    // Lock and kind are set separately here: the command takes the write lock but is classed as a
    // read. It therefore goes through CommandDeclaration, where both are spelled out, and not
    // through ReadDeclaration or WriteDeclaration.
    static const TCommandDeclaration declaration = CommandDeclaration(
        {TDatabaseLock::dlWrite, THttpCommandKind::ckRead, kAdminCommandNeeded}, u"Stop Running Script", kScriptGroup,
        u"D5E83B1A-7C96-4A2F-8B4D-1F6E9C0A3D58", u"Stops a running script.",
        {{u"RunID",
          PK::pkString,
          {PP::ppUnique, PP::ppUpper},
          nullptr,
          nullptr,
          u"Unique ID of the running script. ([RunID])."}},
        RunStopRunningScript);
    return declaration;
}

}  // namespace molvex
