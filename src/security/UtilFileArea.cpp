/*
 * Turns the names commands give into paths inside a database's Files folder, and lists and changes
 * what lies there. FileAreaPath tests a name first as text and then against the links on disk;
 * FileAreaAllowed then asks the file permissions. DatabaseFilePath and DatabaseFileMatches run
 * both in that order. FileAreaReplace and FileAreaRenameNew take finished paths and do not run
 * these tests, so a name has to pass them beforehand.
 */
#include "security/UtilFileArea.h"

#include <fcntl.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <set>
#include <system_error>

#include "command/CommandHost.h"
#include "command/HttpCommand.h"
#include "command/UtilCommandParse.h"
#include "foundation/HttpCommandStrings.h"
#include "foundation/UtilFile.h"
#include "foundation/UtilString.h"
#include "security/FileAreaWriter.h"
#include "security/FilePermissionList.h"
#include "security/SecurityDatabase.h"

namespace molvex {

namespace fs = std::filesystem;

namespace {

constexpr std::u16string_view kFilesDirectory = u"Files";

TString DatabaseDirectoryOf(const TCommandDatabase* database) {
    if (!database) return TString();
    // Trailing slashes go so that "/Files" can be appended: "/data/db//" becomes "/data/db", while
    // a lone "/" stays.
    TString directory = FileToSlash(database->DatabaseDirectory());
    while (directory.size() > 1 && directory.back() == u'/') directory.pop_back();
    return directory;
}

TString FilesRoot(const TCommandDatabase* database) {
    const TString directory = DatabaseDirectoryOf(database);
    // No directory must stay empty; appending to it would give "/Files", a folder at the root of
    // the system. Callers take the empty text as no area.
    return directory.empty() ? TString() : directory + u"/" + TString(kFilesDirectory);
}

// The components of a relative name, without empty and "." ones.
TStringList SplitName(TStringView name) {
    // "a//./b/" gives the two parts a and b.
    TStringList parts;
    StrSplitEx(FileToSlash(name), parts, u"/", false, false, true);
    std::erase(parts, TString(u"."));
    return parts;
}

fs::path OsPath(TStringView path) { return fs::path(StrToUtf8(path)); }

// Compares whole components, so "/data/Files2/x" is not inside "/data/Files", which a comparison
// of the text would accept. The root itself counts as inside.
bool IsInside(const fs::path& root, const fs::path& path) {
    auto p = path.begin();
    for (auto r = root.begin(); r != root.end(); ++r, ++p) {
        // A trailing separator of the root shows up as one empty last element.
        if (r->empty() && std::next(r) == root.end()) break;
        if (p == path.end() || *p != *r) return false;
    }
    return true;
}

// Walks the components from the root as the system would, following every symbolic link, and
// answers whether each step stays inside the root. What does not exist yet is taken as written.
bool StaysInside(const TString& root, const TStringList& parts) {
    std::error_code error;
    // The root may itself be reached through a link, so its real place is the base of the
    // comparisons. If that cannot be found, its absolute path is tidied as text.
    fs::path base = fs::weakly_canonical(OsPath(root), error);
    if (error) base = fs::absolute(OsPath(root), error).lexically_normal();
    fs::path current = base;
    bool missing = false;
    for (const TString& part : parts) {
        // Each part is a single plain name (no separator, no ".."), so "/" cannot leave current.
        fs::path next = current / OsPath(part);
        // Below a missing component nothing exists, so there are no further links to follow.
        if (missing) {
            current = std::move(next);
            continue;
        }
        // The entry itself is examined, not its target. Following it would make a link with a
        // missing target look like a missing name, which is accepted as written.
        const fs::file_status status = fs::symlink_status(next, error);
        if (error || !fs::exists(status)) {
            missing = true;
            current = std::move(next);
            continue;
        }
        if (fs::is_symlink(status)) {
            // A link that leads nowhere (or in a circle) could be made to lead anywhere later.
            fs::path target = fs::canonical(next, error);
            if (error) return false;
            current = std::move(target);
        } else {
            current = std::move(next);
        }
        // Testing at each step refuses a link that leads out even when a later one would lead back
        // in.
        if (!IsInside(base, current)) return false;
    }
    return IsInside(base, current);
}

// Drive letters count on every system: "C:/x" and "c:x" are absolute, "ab:c" is not. The name is
// expected with its slashes already converted.
bool IsAbsolute(const TString& name) {
    if (!name.empty() && name[0] == u'/') return true;
    const bool letter =
        name.size() >= 2 && ((name[0] >= u'A' && name[0] <= u'Z') || (name[0] >= u'a' && name[0] <= u'z'));
    return letter && name[1] == u':';
}

}  // namespace

TString GetFilesPath(const TCommandDatabase* database, TStringView name) {
    return GetFilesPath(database, name, TStringView());
}

TString GetFilesPath(const TCommandDatabase* database, TStringView part1, TStringView part2) {
    // Only joins text, without testing the parts. Either may be empty: "" and "a.csv" give the
    // Files folder plus "/a.csv".
    TString path = FilesRoot(database);
    if (path.empty()) return path;
    if (!part1.empty()) path += u"/" + FileToSlash(part1);
    if (!part2.empty()) path += u"/" + FileToSlash(part2);
    return path;
}

TString ExpandDatabaseFileName(const TCommandDatabase* database, TStringView fileName) {
    // Without a database there is nothing to put in, and the name comes back as it is.
    if (database == nullptr) return TString(fileName);
    const TString directory = DatabaseDirectoryOf(database);
    const TString files = FilesRoot(database);
    // With the database in /srv/db, "<Files>/x.csv" becomes "/srv/db/Files/x.csv".
    TString result = StrReplaceAllText(fileName, u"<Database>", directory);
    result = StrReplaceAllText(result, u"{Database}", directory);
    result = StrReplaceAllText(result, u"<Files>", files);
    result = StrReplaceAllText(result, u"{Files}", files);
    return FileToSlash(result);
}

bool FileAreaPath(THttpCommandStrings& output, const TCommandDatabase* database, TStringView name, TString& path,
                  TStringView label, bool allowRoot) {
    // Cleared first and filled only after the last test, so path is empty whenever false is
    // returned.
    path.clear();
    const TString slashed = FileToSlash(name);
    // Two dots are refused anywhere, even in "a..b.txt". StaysInside relies on this, as it takes
    // each part for a plain name.
    if (slashed.find(u"..") != TString::npos) return FailValue(output, u"Directory up (..) not allowed.", label, name);
    // System calls end a path at the first NUL, so the file opened would differ from the name
    // tested.
    if (slashed.find(u'\0') != TString::npos) return FailValue(output, u"Invalid file name.", label, name);
    if (IsAbsolute(slashed)) return FailValue(output, u"Absolute path not allowed.", label, name);
    const TStringList parts = SplitName(slashed);
    // A name such as "." has no parts left and means the area's root, which is accepted only with
    // allowRoot.
    if (parts.empty() && !allowRoot) {
        if (name.empty()) {
            output.Error(u"File is empty.");
            return false;
        }
        return FailValue(output, u"File not found.", label, name);
    }
    const TString root = FilesRoot(database);
    if (root.empty()) {
        output.Error(u"Database not found.");
        return false;
    }
    if (!StaysInside(root, parts)) return FailValue(output, u"File not found.", label, name);
    path = root;
    // The path is rebuilt from the parts, so "a//./b" ends in "/a/b". Links in it are kept, not
    // replaced by their targets.
    for (const TString& part : parts) path += u"/" + part;
    return true;
}

bool FileAreaAllowed(TCommandDatabase* database, const TCommandUser* user, TStringView name) {
    auto* security = dynamic_cast<TSecurityDatabase*>(database);
    // The cast also gives nullptr for a null database; without a security database there is no
    // file permission list to ask.
    if (security == nullptr) return true;
    const TFilePermissionList& permissions = security->FilePermissions();
    // Both the name as written and the real place behind any links must be permitted, so a link in
    // a permitted folder does not open a file in another one.
    return permissions.HasPermission(user, FileAreaKey(name)) &&
           permissions.HasPermission(user, FileAreaRealKey(database, name));
}

bool DatabaseFilePath(THttpCommand& command, TStringView file, TString& path, TString* name, bool create) {
    TCommandDatabase* database = command.Database().get();
    THttpCommandStrings& output = command.Output();
    path = ExpandDatabaseFileName(database, file);
    if (name) name->clear();
    // An empty name succeeds with path and name empty, so true alone does not mean there is a
    // path.
    if (path.empty()) return true;
    const TString root = FilesRoot(database) + u"/";
    // With the area at /srv/db/Files, "/srv/db/Files/a/b.csv" becomes "a/b.csv". A full path
    // elsewhere stays whole, and FileAreaPath refuses it as absolute.
    const TString relative = path.starts_with(root) ? path.substr(root.size()) : path;
    if (name) *name = relative;
    if (!FileAreaPath(output, database, relative, path)) return false;
    if (!FileAreaAllowed(database, command.User().get(), relative)) {
        // FileAreaPath has already filled path, so it is emptied again for the refusal.
        path.clear();
        return FailValue(output, u"No file permission.", u"File", relative);
    }
    // The export writes its file by path: the area's own folder is made for it here.
    if (create) FileCreateDirectory(FilesRoot(database), false);
    return true;
}

bool DatabaseFileMatches(THttpCommand& command, TStringView file, TStringList& paths, TStringList& names) {
    paths.clear();
    names.clear();
    TCommandDatabase* database = command.Database().get();
    THttpCommandStrings& output = command.Output();
    TString path, name;
    if (!DatabaseFilePath(command, file, path, &name)) return false;
    const size_t slash = name.rfind(u'/');
    const TString mask = slash == TString::npos ? name : name.substr(slash + 1);
    if (mask.find_first_of(u"*?") == TString::npos) {
        paths.push_back(std::move(path));
        names.push_back(std::move(name));
        return true;
    }
    // The pattern was checked as a name; what it matches is checked again, since a link in the
    // directory may lead out of the area.
    const TString directory = slash == TString::npos ? TString() : name.substr(0, slash + 1);
    TStringList found;
    // The path ends with the mask, so cutting off its length leaves the folder with its slash.
    FileList(found, path.substr(0, path.size() - mask.size()), mask, true, false);
    for (const TString& match : found) {
        TString matchPath;
        // One refused match fails the whole call. The lists may then hold earlier matches, so they
        // are for use only after true; there, paths and names correspond by index.
        if (!FileAreaPath(output, database, directory + match, matchPath)) return false;
        if (!FileAreaAllowed(database, command.User().get(), directory + match))
            return FailValue(output, u"No file permission.", u"File", directory + match);
        paths.push_back(std::move(matchPath));
        names.push_back(directory + match);
    }
    // A pattern that matches nothing is an error, whereas a plain name is returned above without
    // asking whether it exists.
    if (!paths.empty()) return true;
    return FailValue(output, u"File not found.", u"File", name);
}

bool ReadFileRecord(THttpCommandStrings& output, TCommandDatabase* database, TStringView fileName,
                    TFileRecord& record) {
    try {
        if (fileName.empty()) {
            output.Error(u"File is empty.");
            return false;
        }
        TString path;
        if (!FileAreaPath(output, database, fileName, path)) return false;
        const TStringList parts = SplitName(fileName);
        std::error_code error;
        const fs::path osPath = OsPath(path);
        // Links are followed, so a link to a folder is described as a folder.
        const fs::file_status status = fs::status(osPath, error);
        // Names beginning with a dot are reported as not found, in keeping with WalkFileArea,
        // which leaves them out.
        if (error || !fs::exists(status) || parts.back().starts_with(u'.')) {
            FailValue(output, u"File not found.", u"File", fileName);
            return false;
        }
        const bool directory = fs::is_directory(status);
        record.Size = 0;
        if (!directory) {
            const uintmax_t bytes = fs::file_size(osPath, error);
            // If the size cannot be read, it stays 0 and the record still succeeds.
            if (!error) record.Size = static_cast<int64_t>(bytes);
        }
        auto* security = dynamic_cast<TSecurityDatabase*>(database);
        record.Permissions = security ? security->FilePermissions().PermissionCount(FileAreaKey(fileName)) : 0;
        record.Kind = directory ? u"Directory" : u"File";
        record.Name = Utf8ToStr(osPath.filename().string());
        record.File = TString(fileName);
        // The parent is only the name of the folder directly above: "a/b/c.txt" gives "b", and
        // "c.txt" gives an empty text.
        record.Parent = parts.size() >= 2 ? parts[parts.size() - 2] : TString();
        return true;
    } catch (const std::exception& e) {
        output.Error(Utf8ToStr(e.what()));
        return false;
    }
}

// Gives one spelling for one name, so "a//b/./c" and "a/b/c" share a permission key. The area's
// root has the empty key.
TString FileAreaKey(TStringView name) { return StrJoin(SplitName(name), u"/", false, false, false); }

// Where "x" links to the folder "y" of the area, "x/a.csv" gives "y/a.csv", even if that file does
// not exist yet. When the real place cannot be found or lies outside, the plain key is returned.
TString FileAreaRealKey(const TCommandDatabase* database, TStringView name) {
    const TString key = FileAreaKey(name);
    const TString root = FilesRoot(database);
    if (root.empty()) return key;
    std::error_code error;
    const fs::path base = fs::canonical(OsPath(root), error);
    if (error) return key;
    const fs::path real = fs::weakly_canonical(OsPath(root + u"/" + key), error);
    if (error || !IsInside(base, real)) return key;
    const fs::path relative = real.lexically_relative(base);
    // The relative path of the area to itself is ".", but its key is empty.
    return relative == "." ? TString() : Utf8ToStr(relative.generic_string());
}

bool FileAreaReplace(TStringView path, std::string_view bytes, TString& error) {
    const TString target = FileToSlash(path);
    const size_t slash = target.rfind(u'/');
    TFileAreaWriter writer;
    bool exists = false;
    // "/a/b.csv" is opened as "b.csv" in folder "/a", and a name without a slash in the current
    // folder. The chain stops at the first step that fails.
    if (!writer.Open(slash == TString::npos ? TString(u".") : target.substr(0, slash),
                     slash == TString::npos ? target : target.substr(slash + 1), error) ||
        !writer.Write(bytes, error) || !writer.Commit(true, exists, error))
        return false;
    writer.SyncFolder();
    return true;
}

bool FileAreaRenameNew(TStringView from, TStringView to, TString& error) {
    const std::string source = StrToUtf8(FileToSlash(from));
    const std::string dest = StrToUtf8(FileToSlash(to));
    // The flag makes the system refuse an existing target within the rename itself, leaving no gap
    // between test and rename.
    if (::renameat2(AT_FDCWD, source.c_str(), AT_FDCWD, dest.c_str(), RENAME_NOREPLACE) == 0) return true;
    // Saved at once, because later calls may change errno.
    int code = errno;
    if (code == EINVAL || code == ENOSYS) {
        // A file system without the flag: the write lock of the database keeps the area still
        // between the test and the rename.
        std::error_code exists;
        // The entry is examined without following links, so a link with a missing target also
        // counts as taken.
        if (fs::symlink_status(dest, exists).type() != fs::file_type::not_found && !exists)
            code = EEXIST;
        else if (::rename(source.c_str(), dest.c_str()) == 0)
            return true;
        else
            code = errno;
    }
    error = Utf8ToStr(std::generic_category().message(code));
    return false;
}

namespace {

// One walk through a folder tree, with its state shared by all levels of the recursion. Entered
// holds the real folders already descended into, so circular links end and no folder's content is
// listed twice. Take is only a reference and must outlive the walk.
struct TAreaWalk {
    fs::path Base;
    bool SubDirectories;
    const std::function<bool(const TFileAreaEntry&)>& Take;
    std::set<fs::path> Entered;

    // false: the walk ends.
    bool Walk(const fs::path& directory, int32_t level, const TString& path, const TString& key,
              const TString& parent) {
        std::error_code error;
        std::vector<std::string> names;
        // A folder that cannot be opened gives no names; an error midway keeps those read before
        // it.
        for (fs::directory_iterator it(directory, error), end; !error && it != end; it.increment(error)) {
            std::string name = it->path().filename().string();
            if (!name.empty() && name[0] != '.') names.push_back(std::move(name));
        }
        // The system returns entries in no particular order, so sorting makes the listing
        // repeatable.
        std::sort(names.begin(), names.end());
        for (const std::string& osName : names) {
            const fs::path full = directory / osName;
            // full keeps the name as seen through links, and real is the place behind it. A link
            // that is broken or leads out of the area is passed over without an error.
            fs::path real = full;
            const fs::file_status own = fs::symlink_status(full, error);
            if (error) continue;
            if (fs::is_symlink(own)) {
                real = fs::canonical(full, error);
                if (error || !IsInside(Base, real)) continue;
            }
            const fs::file_status status = fs::status(real, error);
            if (error || (!fs::is_directory(status) && !fs::is_regular_file(status))) continue;
            TFileAreaEntry entry;
            entry.Level = level;
            entry.Directory = fs::is_directory(status);
            entry.Name = Utf8ToStr(osName);
            // File is relative to the start and uses backslashes, while Key is relative to the
            // area and uses slashes: starting in "a", the file c.txt in b has File "b\c.txt" and
            // Key "a/b/c.txt".
            entry.File = path.empty() ? entry.Name : path + u"\\" + entry.Name;
            entry.Key = key.empty() ? entry.Name : key + u"/" + entry.Name;
            entry.Parent = parent;
            if (!entry.Directory) {
                const uintmax_t size = fs::file_size(real, error);
                entry.Size = error ? 0 : static_cast<int64_t>(size);
            }
            // A folder is handed over before its content. A false answer passes up through every
            // level and ends the whole walk.
            if (!Take(entry)) return false;
            if (!entry.Directory || !SubDirectories) continue;
            const fs::path canonical = fs::canonical(real, error);
            // A folder reached a second time through a link is still listed, but not entered
            // again.
            if (error || !Entered.insert(canonical).second) continue;
            if (!Walk(full, level + 1, entry.File, entry.Key, entry.Name)) return false;
        }
        return true;
    }
};

}  // namespace

void WalkFileArea(const TCommandDatabase* database, TStringView directory, bool subDirectories,
                  const std::function<bool(const TFileAreaEntry&)>& take) {
    const TString root = FilesRoot(database);
    if (root.empty()) return;
    std::error_code error;
    const fs::path base = fs::canonical(OsPath(root), error);
    if (error) return;
    const TString key = FileAreaKey(directory);
    const fs::path start = fs::canonical(OsPath(GetFilesPath(database, key)), error);
    // A start that is missing, outside the area or not a folder ends here without a call to take,
    // so the caller sees the same as for an empty folder.
    if (error || !IsInside(base, start) || !fs::is_directory(start, error)) return;
    // The start counts as entered from the beginning, so a link back to it does not repeat the
    // listing.
    TAreaWalk walk{base, subDirectories, take, {start}};
    walk.Walk(start, 1, TString(), key, TString());
}

}  // namespace molvex
