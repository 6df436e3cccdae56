#pragma once

#include "foundation/TypeString.h"

namespace molvex {

// The subdirectories of a database directory, in the order the save creates and sweeps them.
// "Files" is the database's file area: user files, which no save sweep touches.
const TStringList& DatabaseSubdirectories();
constexpr char16_t kDatabaseFilesDirectory[] = u"Files";

// A save is made crash-safe by a commit marker in the database directory. Once every list and
// Control.txt are written and synced as .temp files, the marker lists them; from then on the save
// counts as done, and whoever finds the marker (the save itself, the next save, the next load)
// rolls it forward: each .temp replaces its .tdat by an atomic rename, the .tdat files the save
// did not write (objects deleted since) are removed, Control.txt is replaced, and the marker goes.
// Without a marker, stray .temp files are the remains of a save that never committed.
constexpr char16_t kSaveCommitFile[] = u"Save.commit";

// Before a save writes and before a load reads: rolls a committed save forward, or deletes the
// .temp files of an uncommitted one. Each failure is appended to failures (path and reason).
bool RecoverDatabaseDirectory(TStringView directory, TStringList& failures);

// Writes the commit marker over every .temp file now in the object subdirectories and the
// database directory, and rolls the save forward.
bool CommitDatabaseSave(TStringView directory, TStringList& failures);

// Writes a whole text file and syncs it; the error text on failure.
bool WriteSyncedFile(TStringView path, std::string_view content, TString& error);

}  // namespace molvex
