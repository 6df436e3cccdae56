#pragma once

#include "model/objects/PermissionedList.h"
#include "model/scripts/Script.h"
#include "model/scripts/ScriptRunner.h"

namespace molvex {

class TCommandAnswer;
class TDataCommand;
class TModelDatabase;
class TRunScripterList;

// What Set Script gives: the script and its TEXT values.
struct TSetScriptOptions {
    TString Script;
    TStringList Text;
};

// The scripts of one database: the script and script permission commands, Check Script and Run
// Script through a runner, the role and user cascades, and the list and object files under
// Scripts. Its key word is "Script".
class TScriptList : public TPermissionedList<TScript, &TScript::WriteRecord> {
public:
    // Runs register in runScripters, the database's registry of running scripts.
    TScriptList(TIdentifier* parent, TModelDatabase& database, TRunScripterList& runScripters);

    TScript& Script(size_t index) const { return At(index); }

    // ---- Scripts -------------------------------------------------------------------------------
    void EditScriptFields(TDataCommand& command);
    void ShowScriptFields(TStringView name, TCommandAnswer& answer) const;
    void GetScript(TStringView name, TCommandAnswer& answer) const;
    void SetScript(const TSetScriptOptions& options, TCommandAnswer& answer);
    // Compiles the TEXT lines in the script's language under the run right; the stored source
    // stays as it is. The command declares no database lock: the script is found and its language
    // read under the database's read lock, which is released before the compile.
    void CheckScript(TDataCommand& command, TScriptRunner& runner) const;
    // The command declares no database lock: the script is found, its run right tested and what
    // the run needs copied under the database's read lock, which is released before the run.
    void RunScript(TDataCommand& command, TScriptRunner& runner) const;

private:
    std::unique_ptr<TScript> NewObject() const override;
    // Showing a script needs the run right; the listing shows every script whatever the caller's
    // right, and its Permission field tells it.
    bool MayShow(const TScript& script, TDataCommand& command) const override;
    // The script's language, before the permission.
    void WritePermissionColumns(const TScript& script, TCommandAnswer& command) const override;
    // LANGUAGE, DOUBLE and STRING, read over the script's own language and set; a create and
    // "Edit Script Fields" read them.
    bool ReadNewFields(TDataCommand& command, TScript& script) override;

    TRunScripterList& FRunScripters;
};

// LANGUAGE, DOUBLE and STRING in input order: the language, and the number and text output names,
// each a comma list; a name must be valid and new within its kind. False at the first error.
bool ParseScriptFields(TDataCommand& command, TScriptLanguage& language, TStringList& doubles, TStringList& strings);
// The custom id and the inputs of Run Script, in input order, a later value replacing an earlier
// one of the same name: DOUBLEINPUT and STRINGINPUT pairs ([Name].[Value], ...), DOUBLEINPUT<i>
// stored as Double<i> and DoubleInput<i>, STRINGINPUT<i> as String<i> and StringInput<i>. False
// at the first error: "Invalid input." for a pair of other than two parts, "Invalid number." with
// Number=<name> for a number that does not read.
bool ParseScriptInput(TDataCommand& command, TString& customId, TScriptInput& input);

}  // namespace molvex
