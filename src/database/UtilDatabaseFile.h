#pragma once

#include "foundation/TypeString.h"

namespace molvex {

// The subdirectories of a database directory, in the order the save creates and sweeps them.
// "Files" is the database's file area: user files, which no save sweep touches.
const TStringList& DatabaseSubdirectories();
constexpr char16_t kDatabaseFilesDirectory[] = u"Files";

// A save is made crash-safe by a commit marker in the database directory. Once every list and
// Control.txt are written and synced as .temp files, the marker lists exactly the files the save
// wrote; from then on the save counts as done, and whoever finds the marker (the save itself, the
// next save, the next load) rolls it forward by that list: each .temp replaces its .tdat by an
// atomic rename, the .tdat files the save did not write (objects deleted since) are removed,
// Control.txt is replaced, and the marker goes. Without a marker, stray .temp files are the
// remains of a save that never committed.
constexpr char16_t kSaveCommitFile[] = u"Save.commit";
constexpr char16_t kControlTempFile[] = u"Control.txt.temp";

// Before a save writes and before a load reads: rolls a committed save forward, or deletes the
// .temp files of an uncommitted one. Each failure is appended to failures (path and reason).
bool RecoverDatabaseDirectory(TStringView directory, TStringList& failures);

// Writes the commit marker over the files the save wrote (<subdirectory>/<name>.temp, and
// Control.txt.temp), and rolls the save forward. A file of them that is not there fails the commit
// before the marker is written: the previous files stay as they were, and the save's own .temp
// files are deleted.
bool CommitDatabaseSave(TStringView directory, const TStringList& written, TStringList& failures);

// Whether the directory holds a database and nothing else: its Control.txt, its commit marker and
// the subdirectories of a database, the object folders with nothing but object files in them (the
// file area may hold anything). Otherwise foreign is the first entry that does not belong there
// (the first entry of all when there is no Control.txt).
bool HoldsOnlyADatabase(TStringView directory, TString& foreign);

// Writes a whole text file and syncs it; the error text on failure.
bool WriteSyncedFile(TStringView path, std::string_view content, TString& error);

}  // namespace molvex
