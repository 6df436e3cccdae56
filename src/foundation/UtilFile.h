#pragma once

#include <optional>

#include "foundation/TypeEncoding.h"
#include "foundation/TypeString.h"

namespace molvex {

// Paths use "/" inside; both "/" and "\" are accepted in what callers pass. Names compare as the
// file system does: case-sensitively.
//
// Where a function enumerates files it means plain files: entries that are no directory and whose
// name does not start with "." (hidden). Masks apply to the last path component only: "*" stands
// for any run of characters, "?" for one, and a trailing ".*" also matches names without a dot,
// so "*.*" matches every name. Enumerations run in the byte order of the names.

TString FileAllMask();
TString FileToBackslash(TStringView text);
TString FileToSlash(TStringView text);
// Blanks become "_"; only 0-9, A-Z, "_", a-z and the Latin-1 codes 196-220, 223 and 228-252 stay.
TString FileCleanName(TStringView text);
// The coding its byte order mark announces, ANSI without one or when the file cannot be read,
// no value when the file does not exist.
std::optional<TTextEncoding> FileEncoding(TStringView fileName);

// True at once when both name the same file. Fails when the source is no file, or the destination
// exists and overwrite is not set or it cannot be deleted; with deleteSource the source is deleted
// after the copy, and the answer is whether that worked.
bool FileCopy(TStringView source, TStringView dest, bool overwrite, bool deleteSource);
// Replaces dest by a copy of the tree source (an existing dest is deleted first; its parent must
// exist). The copy is the server user's alone, whatever the umask: its directories 0700, its files
// 0600, as the database directories it copies. The first failure stops the copy and gives false;
// what was copied so far stays.
bool FileCopyDirectory(TStringView source, TStringView dest);
// Creates the directory, with its missing parents when withParents is set (else its parent must
// exist). Every directory it creates is the server user's alone (0700), whatever the umask. True
// when the directory exists afterwards.
bool FileCreateDirectory(TStringView directory, bool withParents);
// Appends the files of directory matching mask, as directory + "/" + name with withPath.
void FileList(TStringList& list, TStringView directory, TStringView mask, bool clear, bool withPath);
// True when the directory does not exist or holds no entry at all.
bool FileIsDirectoryEmpty(TStringView directory);

// These delete or rename files of one directory and ignore failures.
void FileDeleteAll(TStringView directory);
void FileDeleteMask(TStringView directory, TStringView mask);
void FileDeleteExt(TStringView directory, TStringView ext);
// directory/*.ext1 becomes *.ext2; an existing *.ext2 is not replaced, that file keeps its name.
void FileRenameExt(TStringView directory, TStringView ext1, TStringView ext2);

// Deletes a directory tree; true when it does not exist. Symbolic links inside are removed, never
// followed. The first failure stops and gives false, the tree left partly emptied.
bool FileDeleteDirectory(TStringView directory);

// The crash-safe form of FileRenameExt for saves: every directory/*.ext1 is synced and renamed
// over directory/<stem>.ext2 (an atomic replace), the directory is synced, and then the *.ext2
// files whose stem had no *.ext1 (objects gone since the last save) are deleted and the directory
// synced again. Nothing is renamed unless every *.ext1 was synced, and nothing is deleted unless
// every rename went through. Each failure is appended to failures naming the file and the system's
// error; false when anything failed.
bool FileReplaceExt(TStringView directory, TStringView ext1, TStringView ext2, TStringList& failures);

bool DirectoryExists(TStringView directory);
// Whether inner is outer or lies inside it, both resolved as StrSamePath resolves them.
bool StrPathWithin(TStringView inner, TStringView outer);

// Whether the two texts, trimmed, name the same path once made absolute and resolved (symbolic
// links, "." and ".." included); the part of a path that does not exist is taken as written.
bool StrSamePath(TStringView a, TStringView b);

}  // namespace molvex
