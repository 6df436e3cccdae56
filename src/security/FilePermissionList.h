#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "security/FilePermission.h"

namespace molvex {

class TCommandUser;
class THttpCommandStrings;

using TFilePermissionArray = std::vector<std::unique_ptr<TFilePermission>>;

// An entry as Permissions/Files.tdat holds it: the numbers of its users and roles, which name the
// users and roles saved beside it.
struct TSavedFilePermission {
    TString FileName;
    std::vector<int32_t> Users;
    std::vector<int32_t> Roles;

    bool operator==(const TSavedFilePermission&) const = default;
};
using TSavedFilePermissionArray = std::vector<TSavedFilePermission>;

// The file permissions of a database: at most one entry per file of its file area, sorted by the
// name. Names compare exactly, as the file system tells its files apart: "\" and "/" are the same
// separator, but "Secret.txt" is another file than "secret.txt" and so another entry. Stored in
// Permissions/Files.tdat under the database directory.
//
// The files themselves change on disk at once, while the list changes in memory until the next
// save. So whatever renames, moves or deletes a file of the area writes Files.tdat in the same
// step (ChangeEntry, DeleteEntry): the entries as the last load read them or the last save wrote
// them, with that one change, so a reload without saving or a crash never finds a restricted file
// under a name without its entry, and no change that was not saved is written with it.
//
// A file without entry is open to everybody; an entry restricts its file to the users and roles
// it lists and to administrators, also once it lists nobody. Deleting users or roles therefore
// never opens a file; only InsertFile with two empty lists (the explicit "open it") removes an
// entry. Callers ask HasPermission before they touch a file, so a refusal leaves nothing changed.
class TFilePermissionList {
public:
    explicit TFilePermissionList(TSecurityDatabase& database) : FDatabase(&database) {}
    TFilePermissionList(const TFilePermissionList&) = delete;
    TFilePermissionList& operator=(const TFilePermissionList&) = delete;

    TSecurityDatabase* Database() const { return FDatabase; }
    size_t Count() const { return FList.size(); }
    TFilePermission& operator[](size_t index) const { return *FList[index]; }
    void Clear() { FList.clear(); }

    // Found: its index; not found: the index where it would go.
    bool FindFile(TStringView file, size_t& index) const;
    TFilePermission* FindFilePermission(TStringView file) const;
    // A new empty entry at the end, for the loader, which sorts the list once it is read.
    TFilePermission& AddFile();
    // Sets the file's users and roles; two empty lists remove its entry.
    void InsertFile(TStringView file, const TUserArray& users, const TRoleArray& roles);
    // Moves the entry of old to new, where it replaces an entry of its own. A directory takes the
    // entries of the files inside it along: every "<old>/..." becomes "<new>/...".
    void ChangeFile(TStringView oldFile, TStringView newFile);
    void DeleteFile(TStringView file);
    // Renames or moves an entry of the file area: named key and lying at entry before, newKey and
    // newEntry after (FileAreaKey of the names and TFileArea::EntryKey). change does it on disk and
    // answers whether it did. The entries of its real place go to its new real place; those kept
    // under a name through a link go to the new such name, unless that is the real place, whose
    // own entries count. When saved entries move, Files.tdat gives them to the new names before
    // change runs and takes them from the old ones after, so a crash in between leaves the file
    // restricted under both; a list that cannot be written first leaves change unrun (false).
    bool ChangeEntry(TStringView key, TStringView entry, TStringView newKey, TStringView newEntry,
                     const std::function<bool()>& change);
    // An entry of the file area deleted, named key and lying at entry: the entries of both go, in
    // memory and in Files.tdat.
    void DeleteEntry(TStringView key, TStringView entry);
    // Entries left without anybody stay and keep their files closed to all but administrators.
    void DeleteUser(const TUserArray& users);
    void DeleteRole(const TRoleArray& roles);
    // Administrators always; a file without entry everybody; else a listed user or a user of a
    // listed role. Without a user only a file without entry is open.
    bool HasPermission(const TCommandUser* user, TStringView file) const;
    // Users plus roles listed for the file; 0 without entry.
    int32_t PermissionCount(TStringView file) const;
    // Drops the entries whose file is not a plain file below <databaseDirectory>/Files any more.
    void CheckFiles(TStringView databaseDirectory);

    // Reads Permissions/Files.tdat; a missing file is no error. Entries are sorted afterwards and
    // those whose file is gone are dropped. A file written when names compared ignoring case
    // restricted every file its names matched ignoring case: read as such (it carries no mark of
    // the exact rule), each entry goes to every file whose name matches it ignoring case and has no
    // entry of its own, whether or not a file of its very name exists, so no file that was closed
    // comes open.
    bool LoadFile(THttpCommandStrings& output);
    // Writes Permissions/Files.temp, which the database's save renames; marked as written under
    // the exact rule.
    bool SaveFile(THttpCommandStrings& output);
    // The database's save committed what SaveFile wrote: Files.tdat holds it now.
    void SaveCommitted();

private:
    bool ReadFiles(TFileReader& reader, int32_t version);
    void SortFiles();
    // Takes the mark of the exact rule out of the entries; whether there was one.
    bool TakeExactMark();
    // Gives each entry's users and roles to every file that matches its name ignoring case and has
    // no entry of its own.
    void AdoptFiles(TStringView databaseDirectory);
    TSavedFilePermissionArray Snapshot() const;
    static TSavedFilePermissionArray Snapshot(const std::vector<const TFilePermission*>& list);
    // Replaces Files.tdat by the entries, crash-safe as the database's save: written aside, synced
    // and renamed over it.
    bool WriteSaved(const TSavedFilePermissionArray& entries) const;

    TSecurityDatabase* FDatabase;
    TFilePermissionArray FList;
    // The entries as Files.tdat holds them.
    TSavedFilePermissionArray FSaved;
    // What the last SaveFile wrote, until its save commits.
    TSavedFilePermissionArray FWritten;
};

}  // namespace molvex
