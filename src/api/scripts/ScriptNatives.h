#pragma once

#include <optional>

#include "foundation/FileDescriptor.h"
#include "foundation/TypeString.h"
#include "script/ScriptEngine.h"

namespace molvex {

class TCommandDatabase;
class TFileArea;
class TFileAreaWriter;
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

// The database of the run; nullptr without one.
TCommandDatabase* ScriptDatabase(TScripter& scripter);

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
// database) gives false. allowRoot lets the area itself through, for listing it. Runs go without
// the database lock, so the permissions are read under its read lock.
bool ScriptFilePath(TScripter& scripter, TStringView name, TString& path, bool allowRoot = false);
// Whether the run's user may use the file the area keys so: the place a name was really found at.
bool ScriptFileAllowed(TScripter& scripter, TStringView key);

// A run changes the file area while commands and other runs work on it, and holds no lock of its
// own. So a file function checks a name and uses what it found in one step: under the database's
// read lock, the name's checks, the finding below the area's folder (TFileArea) and the check of
// the place it was found at. The file then is used through the descriptor, never by its name.

// The plain file (a folder with directory, the area itself included) a name leads to, when the
// run's user may use it; invalid otherwise.
TFileDescriptor ScriptFindFile(TScripter& scripter, const TFileArea& area, TStringView name, bool directory = false);
// Starts writing the file name (TFileAreaWriter) when the run's user may use it and the place it
// goes to; false otherwise, and for a folder.
bool ScriptStartFile(TScripter& scripter, const TFileArea& area, TStringView name, TFileAreaWriter& writer);
// Puts a file started and written in place, the checks made again: the permissions may have
// changed while it was written. overwrite as TFileAreaWriter::Commit takes it.
bool ScriptCommitFile(TScripter& scripter, TStringView name, TFileAreaWriter& writer, bool overwrite);

}  // namespace molvex
