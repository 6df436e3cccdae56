#pragma once

#include <optional>

#include "foundation/TypeString.h"
#include "script/ScriptEngine.h"

namespace molvex {

class TScripter;

// The families of the library's natives, each registering its functions in the order of the
// reference; ScripterLibrary calls them in turn.
void DefineTextNatives(TScriptLibrary& library);      // characters, conversion
void DefineDatabaseNatives(TScriptLibrary& library);  // DatabaseVariable
void DefineDateNatives(TScriptLibrary& library);      // date and time
void DefineFileNatives(TScriptLibrary& library);      // the six file functions
void DefineOutputNatives(TScriptLibrary& library);    // input and output
void DefineMathNatives(TScriptLibrary& library);
void DefineSystemNatives(TScriptLibrary& library);
const TScriptClass& DefineCommandClass(TScriptLibrary& library);  // TInternalCommand
const TScriptClass& DefineStringsClass(TScriptLibrary& library);  // TStrings

// The run a native was called in.
TScripter& ScripterOf(TScriptCall& call);

// A native whose work grows with what it is given (a text, a list, a file, a command): the run's
// halt and time limit are looked at before it starts, since a run reads the clock only now and
// then between natives.
template <TScriptNative Native>
void Lengthy(TScriptCall& call) {
    call.Engine().CheckStop();
    Native(call);
}

// The full path of a name of the database's file area when the run's user may use that file:
// every other name (absolute, "..", a link out of the area, a file closed to the user, no
// database) gives false. allowRoot lets the area itself through, for listing it.
bool ScriptFilePath(TScripter& scripter, TStringView name, TString& path, bool allowRoot = false);

}  // namespace molvex
