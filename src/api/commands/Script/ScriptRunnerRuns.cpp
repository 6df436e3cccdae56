/*
 * Declares the commands that check a script text, run a script and list the commands a script can
 * use. Checking and running go to the database's script list together with a fresh
 * TScripterRunner, while the list of commands needs no database at all. All three are declared
 * without a database lock. The parameters of a run are partly generated, from a table of names
 * that has to outlive the declaration.
 */
#include <vector>

#include "api/commands/Script/ScriptCommands.h"
#include "api/scripts/ScriptReference.h"
#include "api/scripts/ScripterRunner.h"

namespace molvex {

namespace {

using PK = THttpCommandParameterKind;
using PP = THttpCommandParameterProperty;
using FK = TFieldKind;
using L = TScriptList;

void RunCheckScript(TDatabase& database, TDataCommand& command) {
    // The runner belongs to this call alone, so commands that run at the same time share no
    // runner. It is passed to the script list, which thereby needs no runner of its own.
    TScripterRunner runner;
    database.Scripts().CheckScript(command, runner);
}

// The run holds no database lock; the command keeps its database alive for as long as it runs.
void RunRunScript(TDatabase& database, TDataCommand& command) {
    TScripterRunner runner;
    database.Scripts().RunScript(command, runner);
}

// Takes only the command and no database, unlike the two runs above, which is why its declaration
// can do with a uid.
void RunShowScriptCommands(TDataCommand& command) { ShowScriptCommands(command); }

// The four named inputs, then DoubleInput<n> and StringInput<n> for n from 1 to 50 in turn.
std::vector<TParameterDeclaration> RunScriptParameters() {
    // Static because the parameters below take plain pointers from c_str(): the strings have to
    // live as long as the declaration does. The vector is filled completely before the first
    // pointer is taken and is never changed afterwards, since growing it could move the strings
    // and leave the pointers dangling.
    static const std::vector<TString> names = [] {
        std::vector<TString> all;
        // The number entry comes first in each pair, so DoubleInput1 has index 0, StringInput1
        // index 1, and StringInput50 index 99. The loop that reads the pairs relies on this.
        for (int n = 1; n <= 50; ++n) {
            all.push_back(u"DoubleInput" + IntToStr(n));
            all.push_back(u"StringInput" + IntToStr(n));
        }
        return all;
    }();
    // DoubleInput and StringInput are not unique here, so they can be given once for each named
    // value. DoubleInput is declared as a string because its value holds a name as well as a
    // number.
    std::vector<TParameterDeclaration> parameters = {
        {u"CustomID",
         PK::pkString,
         {PP::ppUnique},
         nullptr,
         nullptr,
         u"Custom text to identify the running script with the 'Show Running Scripts' command."},
        {u"DoubleInput",
         PK::pkString,
         {},
         nullptr,
         nullptr,
         u"Number input variable ([Name].[Number]). In the script, the function 'GetInput' is used to get the input "
         u"value by name."},
        ExistingScriptParameter(),
        {u"StringInput",
         PK::pkString,
         {},
         nullptr,
         nullptr,
         u"Text input variable ([Name].[Text]). In the script, the function 'GetInput' is used to get the input value "
         u"by name."}};
    // Steps by two, one pair at a time: i = 0 gives DoubleInput1 and StringInput1, i = 98 gives
    // DoubleInput50 and StringInput50. With the four named inputs the list ends up with 104
    // parameters.
    for (size_t i = 0; i < names.size(); i += 2) {
        // Here the value is the number alone, since the parameter's own name already identifies
        // it, so the kind is pkDouble and the parameter may appear only once.
        parameters.push_back({names[i].c_str(),
                              PK::pkDouble,
                              {PP::ppUnique},
                              nullptr,
                              nullptr,
                              u"Default number input variable. In the script, the function 'GetInput' is used to get "
                              u"the input value by the default name."});
        parameters.push_back({names[i + 1].c_str(),
                              PK::pkString,
                              {PP::ppUnique},
                              nullptr,
                              nullptr,
                              u"Default text input variable. In the script, the function 'GetInput' is used to get "
                              u"the input value by the default name."});
    }
    return parameters;
}

}  // namespace

// It takes the database's read lock itself, only to find the script: a long text compiles
// without holding back the writes.
const TCommandDeclaration& CheckScriptDeclaration() {
    static const TCommandDeclaration declaration = CommandDeclaration(
        {TDatabaseLock::dlNone, THttpCommandKind::ckRead, kAdminCommandNeeded}, u"Check Script", kScriptGroup,
        u"8A2F6C1E-4D93-4B7A-A0E5-3C9B7D1F2E86",
        u"Checks if a script text is valid. The original text of the script is not changed.",
        {ExistingScriptParameter(), {u"Text", PK::pkText, {}, nullptr, nullptr, u"Text of the script."}},
        RunCheckScript);
    return declaration;
}

// Its fields are the output fields of the script it runs.
const TCommandDeclaration& RunScriptDeclaration() {
    static const TCommandDeclaration declaration = [] {
        // The field list is empty because the fields are known only once a script runs, which
        // cpDynamicFields announces. The command counts as a write even though it takes no lock,
        // as a script can itself issue commands that write.
        TCommandDeclaration d = CommandDeclaration(
            {TDatabaseLock::dlNone, THttpCommandKind::ckWrite, kDatabaseCommandNeeded,
             {THttpCommandProperty::cpDynamicFields}},
            u"Run Script", kScriptGroup, u"F1C84E3B-7A25-4D6F-9B0E-2A5D8C3F7E19", u"Runs a script.",
            RunScriptParameters(), std::vector<TFieldDeclaration>{}, RunRunScript);
        return d;
    }();
    return declaration;
}

const TCommandDeclaration& ShowScriptCommandsDeclaration() {
    // Language is marked obsolete but still declared, so the name remains known to the command.
    static const TCommandDeclaration declaration = CommandDeclaration(
        {TDatabaseLock::dlNone, THttpCommandKind::ckRead, {THttpCommandNeeded::cnUid},
         {THttpCommandProperty::cpNoParameters}},
        u"Show Script Commands", kScriptGroup, u"0E7B3A9C-6F12-4D58-8C4A-B9E1F5D2A763", u"Shows the script commands.",
        {{u"Language", PK::pkString, {PP::ppObsolete}, nullptr, nullptr, u"Obsolete."}},
        {{u"Name", FK::fkString, {}, u"Name of the command."},
         {u"Kind", FK::fkString, {}, u"Kind of the command, e.g. Function, Procedure..."},
         {u"Syntax", FK::fkString, {}, u"Syntax of the command."},
         {u"GetSet", FK::fkString, {}, u"If the command is a property, it can have a get (read) and set (write) option."},
         {u"ResultType", FK::fkString, {}, u"Result data type of a function or property."},
         {u"Description", FK::fkString, {}, u"Syntax of the command."},
         {u"Group", FK::fkString, {}, u"Group of the command."}},
        RunShowScriptCommands);
    return declaration;
}

}  // namespace molvex
