/*
 * Carries out the commands on a database's scripts: setting and showing their fields, reading and
 * replacing their source, checking and running them. Parsing fills local values that reach a
 * script only when the whole command was accepted, so refused fields change nothing. CheckScript
 * and RunScript take the database's command lock just long enough to find the script, test the
 * permission and copy what they need, then hand over to the runner without it. The other methods
 * here take no lock of their own.
 */
#include "model/scripts/ScriptList.h"

#include <array>
#include <functional>
#include <string_view>
#include <vector>

#include "command/DataCommand.h"
#include "command/UtilCheck.h"
#include "foundation/Lock.h"
#include "foundation/UtilParse.h"
#include "foundation/UtilString.h"
#include "model/dimensions/ModelDatabase.h"
#include "model/scripts/RunScripterList.h"
#include "model/scripts/UtilScript.h"
#include "security/User.h"

namespace molvex {

// The kind okRun makes the inherited permission commands parse and show run permissions instead of
// read and write ones. Both braces use designated initialisers, whose fields C++ requires in the
// order the structures declare them.
TScriptList::TScriptList(TIdentifier* parent, TModelDatabase& database, TRunScripterList& runScripters)
    // A run copied what it runs as it started, so a delete leaves nothing of a running script to free.
    : TPermissionedList<TScript, &TScript::WriteRecord>(parent, u"Script", database, u"Scripts",
                                                        {.ShowGuard = u"20A47939-A8E5-40A1-BDDB-ED86408E99F2",
                                                         .ShowAllGuard = u"14A2CF0D-F3B4-470C-9CF9-F802406F73AD",
                                                         .RecordGuard = u"3CA42B1A-AAA9-4F10-A4B8-41E7B7843F85",
                                                         .CreateGuard = u"24762EEC-C5FE-4E54-99F2-E815170124A4",
                                                         .CopyGuard = u"2ECCE539-738D-438E-8A05-41AC333FEE3C",
                                                         .EditGuard = u"0F7152B5-91D8-4D5F-A78A-2D724A060790",
                                                         .DeleteGuard = u"EB492F74-4AC4-4152-B318-665B6640F112",
                                                         .DeleteRefusesFixed = true},
                                                        {.Kind = TObjectPermissionKind::okRun,
                                                         .SetRoleGuard = u"AB35EE09-09E3-4410-9AFB-918A4279FEEC",
                                                         .SetUserGuard = u"B042AF37-E367-4526-9CD2-E918B872941D",
                                                         .ShowRoleGuard = u"86ED9D43-C558-4984-88A8-5B300AEB400E",
                                                         .ShowUserGuard = u"7C6D7554-18F7-4C73-AC50-0BE53E1911EE"}),
      FRunScripters(runScripters) {}

std::unique_ptr<TScript> TScriptList::NewObject() const { return std::make_unique<TScript>(Database()); }

bool TScriptList::MayShow(const TScript& script, TDataCommand& command) const {
    // Showing a script takes the same permission as running it, and a refusal has already written
    // its error when this returns false.
    return script.CheckRun(CommandUser(command), command.Output());
}

void TScriptList::WritePermissionColumns(const TScript& script, TCommandAnswer& command) const {
    // Both permission shows call this, so the language stands just before the permission for roles
    // and users alike.
    command.WriteString(ScriptLanguageName(script.Language()));
}

// ---- Parameters ----------------------------------------------------------------------------

namespace {

// A name joins its kind's names when it is a valid name that the kind does not hold yet.
bool AddScriptField(THttpCommandStrings& output, TStringView value, TStringList& names) {
    TStringArray parts;
    // A value that does not split into names adds nothing and is no error.
    if (!ParseSplitComma(value, parts)) return true;
    for (const TString& part : parts) {
        if (CheckNameError(output, u"Field", part)) return false;
        // The list already holds names from earlier lines and from earlier in this value, so
        // "Mean,mean" is refused at its second part. Number and text names are kept in separate
        // lists, so one name may appear in both.
        if (StrSameAny(part, names)) {
            output.Error(u"Field already exists.");
            output.Value(u"Field", TStringView(part));
            return false;
        }
        // Names accepted before a later refusal stay in the list, so the caller must pass a list
        // it can throw away.
        names.push_back(part);
    }
    return true;
}

bool ReadScriptNumber(THttpCommandStrings& output, TStringView text, const TString& name, double& value) {
    if (StrTryNumber(StrTrim(text), value)) return true;
    output.Error(u"Invalid number.");
    // The answer gives the name of the input, not the text that failed to parse.
    output.Value(u"Number", TStringView(name));
    return false;
}

// The names Run Script reads its inputs from: CUSTOMID, the pair lists, then DOUBLEINPUT<i> and
// STRINGINPUT<i> for i from 1 to 50 in turn.
struct TScriptInputNames {
    // Names holds views into these strings, so a copy of the structure would still view the
    // original's strings.
    std::vector<TString> Owned;
    std::vector<TStringView> Names;
    TScriptInputNames() {
        // The positions matter: ParseScriptInput tells the parameters apart by index alone, 0 for
        // the custom id, 1 and 2 for the pair lists.
        Owned = {u"CustomID", u"DoubleInput", u"StringInput"};
        for (int i = 1; i <= 50; ++i) {
            // DoubleInput1 lands at index 3 and StringInput1 at 4, on to StringInput50 at 102.
            // Adding or reordering names breaks the arithmetic in ParseScriptInput.
            Owned.push_back(u"DoubleInput" + IntToStr(i));
            Owned.push_back(u"StringInput" + IntToStr(i));
        }
        // Filled only when Owned is complete, because a push_back that reallocates would move the
        // strings and leave earlier views dangling.
        for (const TString& name : Owned) Names.push_back(name);
    }
};

}  // namespace

bool ParseScriptFields(TDataCommand& command, TScriptLanguage& language, TStringList& doubles, TStringList& strings) {
    // The index of a name here is what line.Name is compared with below, so the order must match
    // the branches.
    static constexpr std::array<TStringView, 3> kNames = {u"Language", u"Double", u"String"};
    THttpCommandStrings& output = command.Output();
    TStringList readDoubles;
    TStringList readStrings;
    // Starts from the caller's language, which therefore stays when the command gives none.
    TScriptLanguage read = language;
    for (const TDataCommand::TParameterLine& line : command.ParameterLines(kNames)) {
        const bool ok = line.Name == 0   ? ParseScriptLanguage(output, line.Value, read)
                        : line.Name == 1 ? AddScriptField(output, line.Value, readDoubles)
                                         : AddScriptField(output, line.Value, readStrings);
        if (!ok) return false;
    }
    // The caller's values are set only after every line was accepted. The lists are replaced, not
    // extended, so a kind without a parameter comes back empty.
    language = read;
    doubles = std::move(readDoubles);
    strings = std::move(readStrings);
    return true;
}

bool ParseScriptInput(TDataCommand& command, TString& customId, TScriptInput& input) {
    // Built once, on the first call, and shared by all later ones; C++ makes concurrent first
    // calls wait for that one construction.
    static const TScriptInputNames kInputs;
    THttpCommandStrings& output = command.Output();
    // Without the parameter the custom id is empty, whatever the caller passed in.
    customId.clear();
    for (const TDataCommand::TParameterLine& line : command.ParameterLines(kInputs.Names)) {
        if (line.Name == 0) {
            customId = TString(line.Value);
        } else if (line.Name <= 2) {
            TStringArrayArray pairs;
            ParseSplitList(line.Value, pairs);
            for (TStringArray& pair : pairs) {
                // Each pair is a name and a value; one part or three refuse the whole command,
                // though pairs read before it are already in the input.
                if (pair.size() != 2) {
                    output.Error(u"Invalid input.");
                    return false;
                }
                if (line.Name == 1) {
                    double value = 0;
                    if (!ReadScriptNumber(output, pair[1], pair[0], value)) return false;
                    // A name given again replaces the earlier value, also across the two lists,
                    // since numbers and texts share one map.
                    input.insert_or_assign(pair[0], value);
                } else {
                    input.insert_or_assign(pair[0], std::move(pair[1]));
                }
            }
        } else {
            // Undoes the layout of TScriptInputNames: index 7 gives (7 - 3) / 2 + 1 = 3 with
            // remainder 0, so DoubleInput3; index 8 also gives 3 but remainder 1, so StringInput3.
            const size_t index = (line.Name - 3) / 2 + 1;
            const TString number = IntToStr(static_cast<int32_t>(index));
            if ((line.Name - 3) % 2 == 0) {
                // The command core has checked the number; an empty value reaches the run as 1.
                const TStringView text = StrTrim(line.Value).empty() ? TStringView(u"1") : line.Value;
                double value = 0;
                if (!ReadScriptNumber(output, text, u"DoubleInput" + number, value)) return false;
                // Stored under both the short and the parameter's own name, so DoubleInput3 can be
                // looked up as Double3 too.
                input.insert_or_assign(u"Double" + number, value);
                input.insert_or_assign(u"DoubleInput" + number, value);
            } else {
                // The text is kept as given: unlike a number, an empty one stays empty.
                input.insert_or_assign(u"String" + number, TString(line.Value));
                input.insert_or_assign(u"StringInput" + number, TString(line.Value));
            }
        }
    }
    return true;
}

// ---- Scripts -------------------------------------------------------------------------------

bool TScriptList::ReadNewFields(TDataCommand& command, TScript& script) {
    TScriptLanguage language = script.Language();
    TStringList doubles;
    TStringList strings;
    // Returns before the first setter, so a refused command leaves the script's language and both
    // name lists as they were.
    if (!ParseScriptFields(command, language, doubles, strings)) return false;
    script.SetLanguage(language);
    // An edit replaces both lists whole: a command that gives only a language clears the output
    // names.
    script.SetDoubleOutputs(std::move(doubles));
    script.SetStringOutputs(std::move(strings));
    return true;
}

void TScriptList::EditScriptFields(TDataCommand& command) {
    EditObjectFields(command, u"1CFE65E2-D17E-4361-8403-F62F32DB0018",
                     [&](TScript& script) { return ReadNewFields(command, script); });
}

void TScriptList::ShowScriptFields(TStringView name, TCommandAnswer& answer) const {
    OnObject(name, answer, u"8FD7B122-EBF2-4AF2-A2EE-2A16350DF0CF",
             [&](const TScript& script) { script.ShowScriptFields(answer); });
}

void TScriptList::GetScript(TStringView name, TCommandAnswer& answer) const {
    OnObject(name, answer, u"C1FBD6CC-05C6-4D1C-980D-0854A224EA3D",
             [&](const TScript& script) { script.GetScript(answer); });
}

void TScriptList::SetScript(const TSetScriptOptions& options, TCommandAnswer& answer) {
    OnObject(options.Script, answer, u"AF37F82F-8AA1-496C-84FC-06BFD116C243",
             [&](TScript& script) { script.SetScript(options.Text, answer.Output()); });
}

void TScriptList::CheckScript(TDataCommand& command, TScriptRunner& runner) const {
    command.Guarded(u"34A811AF-2867-44E3-9CDA-0E0421470BA2", [&] {
        // Declared outside the block so that it outlives the lock; the script pointer stays
        // inside, as the script may be changed or deleted once the lock is released.
        TScriptLanguage language;
        {
            TLockScope lock(Database().CommandLock(), false);
            if (!lock.Locked()) return;
            const TScript* script = FindObject(command);
            if (!script || !script->CheckRun(CommandUser(command), command.Output())) return;
            language = script->Language();
        }
        // Compiles the text sent with the command, not the stored source; the stored script
        // supplies only the language and the permission. "OK" is answered only when the
        // compilation succeeds.
        if (runner.CompileScript(command, language, command.Texts(u"Text"))) command.Output().Ok();
    });
}

void TScriptList::RunScript(TDataCommand& command, TScriptRunner& runner) const {
    command.Guarded(u"E97E4BDD-E75D-4689-B739-E8B9001D794E", [&] {
        TScriptRunSource source;
        {
            // Changes to scripts hold the write lock, so the copy never meets half an edit; a
            // stopped lock (the server or the database stopping) answers nothing, as the core does.
            TLockScope lock(Database().CommandLock(), false);
            if (!lock.Locked()) return;
            const TScript* script = FindObject(command);
            if (!script || !script->CheckRun(CommandUser(command), command.Output())) return;
            // The last use of the script pointer. From here on the run works from this copy, so a
            // long run does not hold up commands that change scripts.
            source = script->RunSource();
        }
        TString customId;
        TScriptInput input;
        // Read after the permission check, so a user who may not run the script gets that refusal,
        // not an error about the inputs. A failure here drops the partly filled input.
        if (!ParseScriptInput(command, customId, input)) return;
        runner.RunScript(command, source, customId, input, FRunScripters);
    });
}

}  // namespace molvex
