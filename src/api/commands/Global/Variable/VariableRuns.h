#pragma once

#include "database/Database.h"

namespace molvex {

class TDataCommand;
class TVariable;
class TVariableList;

// The runs of the Global/Variable commands: each reads its lines here and hands the variable list
// what they say; a create, copy or edit answers with the variable's record.
void RunCreateVariable(TVariableList& variables, TDataCommand& command);
void RunEditVariable(TVariableList& variables, TDataCommand& command);
void RunCopyVariable(TVariableList& variables, TDataCommand& command);
void RunDeleteVariable(TVariableList& variables, TDataCommand& command);
void RunShowVariable(TVariableList& variables, TDataCommand& command);
void RunShowVariables(TVariableList& variables, TDataCommand& command);
// Read the options typed and run a TVariablesImport or TVariablesExport on the file the command
// names; the first option that fails to parse ends the command with its error.
void RunImportVariables(TVariableList& variables, TDataCommand& command);
void RunExportVariables(TVariableList& variables, TDataCommand& command);

// The one record of a variable: name, captions 1 to 10, value.
void ShowVariable(TDataCommand& command, const TVariable& variable);

// The run of a variable command on its database's variables:
// .RunDatabase = OnVariables<RunCreateVariable>.
template <void (*Run)(TVariableList&, TDataCommand&)>
void OnVariables(TDatabase& database, TDataCommand& command) {
    Run(database.Variables(), command);
}

}  // namespace molvex
