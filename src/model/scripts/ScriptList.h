#pragma once

#include "model/objects/PermissionedList.h"
#include "model/scripts/Script.h"
#include "model/scripts/ScriptRunner.h"

namespace molvex {

class TDataCommand;
class TModelDatabase;
class TRunScripterList;

// The scripts of one database: the script and script permission commands, Check Script and Run
// Script through a runner, the role and user cascades, and the list and object files under
// Scripts. Its key word is "Script".
class TScriptList : public TPermissionedList<TScript, &TScript::ShowScript> {
public:
    // Runs register in runScripters, the database's registry of running scripts.
    TScriptList(TIdentifier* parent, TModelDatabase& database, TRunScripterList& runScripters);

    TScript& Script(size_t index) const { return At(index); }

    // ---- Scripts -------------------------------------------------------------------------------
    TScript* CreateScript(TDataCommand& command);
    void CopyScript(TDataCommand& command);
    void EditScript(TDataCommand& command);
    void EditScriptFields(TDataCommand& command);
    void DeleteScript(TDataCommand& command);
    // Needs the run right.
    void ShowScript(TDataCommand& command) const;
    // Every script whatever the caller's right; its Permission field tells it.
    void ShowScripts(TDataCommand& command) const;
    void ShowScriptFields(TDataCommand& command) const;
    void GetScript(TDataCommand& command) const;
    void SetScript(TDataCommand& command);
    // Compiles the TEXT lines in the script's language under the run right; the stored source
    // stays as it is. The command declares no database lock: the script is found and its language
    // read under the database's read lock, which is released before the compile.
    void CheckScript(TDataCommand& command, TScriptRunner& runner) const;
    // The command declares no database lock: the script is found, its run right tested and what
    // the run needs copied under the database's read lock, which is released before the run.
    void RunScript(TDataCommand& command, TScriptRunner& runner) const;

    // ---- Permissions ---------------------------------------------------------------------------
    void SetScriptRolePermission(TDataCommand& command);
    void SetScriptUserPermission(TDataCommand& command);
    void ShowScriptRolePermissions(TDataCommand& command) const;
    void ShowScriptUserPermissions(TDataCommand& command) const;

private:
    std::unique_ptr<TScript> NewObject() const override;
    // The script's language, before the permission.
    void WritePermissionColumns(const TScript& script, TDataCommand& command) const override;
    // Reads LANGUAGE, DOUBLE and STRING over the script's own language and sets them.
    static bool FillScriptFields(TDataCommand& command, TScript& script);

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
