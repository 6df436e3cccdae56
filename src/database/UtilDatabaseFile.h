#pragma once

#include "foundation/TypeString.h"

namespace molvex {

// The subdirectories of a database directory, in the order the save creates and sweeps them.
// "Files" is the database's file area: user files, which no save sweep touches.
const TStringList& DatabaseSubdirectories();
constexpr char16_t kDatabaseFilesDirectory[] = u"Files";

// A save is made crash-safe by a commit marker in the database directory. Once every list and
// Control.txt are written and synced as .temp files, the marker lists exactly the files the save
// wrote, and the .tdat files it kept because they already held what it would have written; from
// then on the save counts as done, and whoever finds the marker (the save itself, the next save,
// the next load) rolls it forward by that list: each .temp replaces its .tdat by an atomic rename,
// the .tdat files the list does not name (objects deleted since) are removed, Control.txt is
// replaced, and the marker goes. Without a marker, stray .temp files are the remains of a save
// that never committed.
constexpr char16_t kSaveCommitFile[] = u"Save.commit";
constexpr char16_t kControlTempFile[] = u"Control.txt.temp";

// Before a save writes and before a load reads: rolls a committed save forward, or deletes the
// .temp files of an uncommitted one. Each failure is appended to failures (path and reason).
bool RecoverDatabaseDirectory(TStringView directory, TStringList& failures);

// Writes the commit marker over the files the save wrote (<subdirectory>/<name>.temp, and
// Control.txt.temp) and kept (<subdirectory>/<name>.tdat), and rolls the save forward. A file of
// them that is not there fails the commit before the marker is written: the previous files stay as
// they were, and the save's own .temp files are deleted.
bool CommitDatabaseSave(TStringView directory, const TStringList& written, TStringList& failures);

// What a copy's Clear may remove from its target directory.
enum class TClearableDirectory {
    // Nothing but the remains of a copy or a save: object folders with nothing but object files in
    // them, temporary files, an empty file area.
    cdClearable,
    // A database: its Control.txt, a commit marker that its next load rolls forward, or a file
    // area with files in it. Clearing it would wipe that database, loaded or not.
    cdDatabase,
    // Something that belongs to no database; foreign is its path.
    cdForeign,
};
TClearableDirectory CheckClearableDirectory(TStringView directory, TString& foreign);

// Writes a whole text file and syncs it; the error text on failure.
bool WriteSyncedFile(TStringView path, std::string_view content, TString& error);

}  // namespace molvex
