#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

#include "foundation/TypeString.h"

namespace molvex {

class TCommandDatabase;
class TCommandUser;
class THttpCommand;
class THttpCommandStrings;

// The file area of a database is the directory Files under the database directory. Names in it
// are relative to it and take "/" or "\" as separators; paths are built with "/".

// <database directory>/Files/<name>, and the form that appends each part that is not empty (no
// part: the area itself). The parts are joined as given, unchecked: a name from a request goes
// through FileAreaPath. Empty without a database.
TString GetFilesPath(const TCommandDatabase* database, TStringView name);
TString GetFilesPath(const TCommandDatabase* database, TStringView part1, TStringView part2);

// "<Database>" and "{Database}" become the database directory, then "<Files>" and "{Files}" the
// file area, matched ignoring case; the result takes "/" separators. Unchanged without a database.
TString ExpandDatabaseFileName(const TCommandDatabase* database, TStringView fileName);

// The full path of a name of the file area, for every name that comes from a request. Refuses,
// with the error and the line <label>=<name>:
// - "Directory up (..) not allowed." for a name containing ".." anywhere;
// - "Absolute path not allowed." for a name starting with a separator or a drive ("C:");
// - "Invalid file name." for a name holding a NUL character;
// - "File not found." for a name that leads out of the area, through symbolic links too (a link
//   that leads nowhere counts as leading out), and, unless allowRoot, for a name of the area's
//   root itself, which no file command may delete or replace ("File is empty." when the name is
//   empty);
// - "Database not found." without a database.
// The path keeps the name's own components ("." and empty ones dropped), so a link inside the
// area is named, not followed.
bool FileAreaPath(THttpCommandStrings& output, const TCommandDatabase* database, TStringView name, TString& path,
                  TStringView label = u"File", bool allowRoot = false);

// Whether the user may read and write the file the name of the area names, as "Get File" and
// "Set File" ask it: the entry of the name as given and that of the place it leads to, links
// inside the area followed, so that a link does not open a restricted file under a second name.
// A database without file permissions leaves every file open.
bool FileAreaAllowed(TCommandDatabase* database, const TCommandUser* user, TStringView name);

// The file of a text import or export of the command's database, as the request names it: the
// placeholders expanded, a name that then lies under the area taken relative to it, and the rest
// as FileAreaPath takes it, with its refusals, then the file permission of the command's user
// ("No file permission." with File=<name>); name gets the name relative to the area, which answers
// show. An empty file stays empty, for the import or export to answer. An export passes create:
// as for every writer of the area, its folder is made when it is missing.
bool DatabaseFilePath(THttpCommand& command, TStringView file, TString& path, TString* name = nullptr,
                      bool create = false);
// The files of an import that takes several: with "*" or "?" in its last component, every file of
// that directory whose name matches (FileList's masks, names in byte order), otherwise the one
// file named. Each must stay in the area and be open to the user as DatabaseFilePath checks it;
// "File not found." with File=<name> when a pattern matches nothing. paths and names stand in
// step.
bool DatabaseFileMatches(THttpCommand& command, TStringView file, TStringList& paths, TStringList& names);

// The record of a file or directory of the area: Kind ("File" or "Directory"), Name, File (as
// named), Parent (the name's component before the last), Size and the count of its file
// permissions.
struct TFileRecord {
    TString Kind;
    TString Name;
    TString File;
    TString Parent;
    int64_t Size = 0;
    int32_t Permissions = 0;
};

// The record of a file or directory of the area; hidden entries (a name starting with ".") are
// not found. Failures as FileAreaPath gives them, "File is empty." for an empty name.
bool ReadFileRecord(THttpCommandStrings& output, TCommandDatabase* database, TStringView fileName, TFileRecord& record);

}  // namespace molvex

namespace molvex {

// A name of the area as the file permissions key it: its components joined by "/", "." and
// empty ones dropped. Empty for every name of the area's root itself ("", ".", "\", "./").
TString FileAreaKey(TStringView name);
// The key of what the name leads to, the links inside the area followed: a file reached through
// a link to its directory has the key of its own place, which its permission is kept under. The
// name's own key when it leads nowhere inside the area.
TString FileAreaRealKey(const TCommandDatabase* database, TStringView name);

// Replaces the file at path (or creates it) by bytes without ever leaving it half written: the
// bytes go to a hidden temporary file beside it, which is synced and then renamed over it. On
// failure the old file is untouched, the temporary file is gone and error names the reason. The
// directory must exist.
bool FileAreaReplace(TStringView path, std::string_view bytes, TString& error);

// Renames from to to, failing (with the system's message) when to exists already, whatever its
// kind: a rename never replaces an entry of the area.
bool FileAreaRenameNew(TStringView from, TStringView to, TString& error);

// One entry that WalkFileArea finds: its level (1 for the entries of the listed directory), its
// name, its path relative to the listed directory ("\" separators), the name of the directory
// that holds it (empty at level 1), its size in bytes (0 for a directory) and its key relative to
// the area.
struct TFileAreaEntry {
    int32_t Level = 1;
    bool Directory = false;
    TString Name;
    TString File;
    TString Parent;
    int64_t Size = 0;
    TString Key;
};

// Lists the directory of the area that the (checked) relative name names, each directory's
// entries in the byte order of their names, a directory's own entries right after it when
// subDirectories is set. Hidden entries (a name starting with "."), links that lead out of the
// area or nowhere, and what is neither a plain file nor a directory are left out. A link to a
// directory inside the area is listed, but each directory is entered once: a link cycle ends.
// A name that names no directory lists nothing. take answers false to end the walk.
void WalkFileArea(const TCommandDatabase* database, TStringView directory, bool subDirectories,
                  const std::function<bool(const TFileAreaEntry&)>& take);

}  // namespace molvex
