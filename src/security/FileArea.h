#pragma once

#include <sys/stat.h>

#include <memory>
#include <string_view>

#include "foundation/FileDescriptor.h"
#include "foundation/TypeString.h"

namespace molvex {

class TCommandDatabase;
class TReadableFile;

// The file area of one database, its folder held open. Every name is resolved below that open
// folder (OpenBeneath), and each operation works on what the resolution opened, never on the
// name again: a folder of the name that is renamed or swapped for a link between a check and the
// use (scripts run without the database lock) cannot make the use read or write outside the
// area. The names are those FileAreaPath checked; its refusals and messages stay the callers'.
// Links inside the area that stay inside are followed as ever.
class TFileArea {
public:
    // create: the area's own folder is made when it is missing (a hand-made or older database
    // directory has none), so that "one missing level" counts from it.
    explicit TFileArea(const TCommandDatabase* database, bool create = false);
    TFileArea(const TFileArea&) = delete;
    TFileArea& operator=(const TFileArea&) = delete;

    // False without a database or without the folder; every operation then fails.
    bool IsOpen() const { return FRoot.Valid(); }
    int Root() const { return FRoot.Get(); }

    // What the name leads to, as a path descriptor (errno set when it leads nowhere inside);
    // followLast false takes a link in the last place as itself.
    TFileDescriptor Find(TStringView name, bool followLast = true) const;
    // The folder that holds the name's last component, which goes to last; none for the area
    // itself.
    TFileDescriptor FindParent(TStringView name, TString& last) const;
    // The key (FileAreaKey's form) of what an open descriptor leads to now; false outside the area.
    bool KeyOf(int fd, TString& key) const;
    // The key of the entry the name names: the folders before it as they really lie, its own last
    // component as written, so a link is keyed by its own place. What "Rename File", "Move File"
    // and "Delete File" really change.
    bool EntryKey(TStringView name, TString& key) const;

    bool Status(TStringView name, bool followLast, struct stat& status) const;
    // A plain file, links followed.
    bool IsFile(TStringView name) const;
    bool IsDirectory(TStringView name, bool followLast = true) const;
    // The name's own entry is there: a link counts, wherever it leads.
    bool Exists(TStringView name) const;

    // A plain file opened for reading through the file system; key gets where it lies. Failures
    // as the file system gives them, "No such file or directory" for what is no plain file.
    std::unique_ptr<TReadableFile> OpenFile(TStringView name, TString& key, TString& error) const;
    // One level: the folder that holds it must exist. True when a folder of that name is there
    // afterwards; made the server user's alone.
    bool CreateDirectory(TStringView name) const;
    // The folder (not a link to one) with everything in it, no link inside followed.
    bool DeleteDirectory(TStringView name) const;
    // A file or a link, never a folder; with expected (the Status of the name's own entry taken
    // before) only while the entry is still that one.
    bool DeleteFile(TStringView name, const struct stat* expected = nullptr) const;
    // Renames from to to, failing when to exists already, whatever its kind.
    bool RenameNew(TStringView from, TStringView to, TString& error) const;
    // Copies the plain file from to to (FileCopy's rules): an existing to only with overwrite, and
    // never a folder. True at once when both lead to the same file.
    bool Copy(TStringView from, TStringView to, bool overwrite) const;
    // Replaces (or creates) the file name by bytes as FileAreaReplace does.
    bool Replace(TStringView name, std::string_view bytes, TString& error) const;

private:
    TFileDescriptor FRoot;
    // The folder's own path, to tell keys from the paths the system gives for descriptors.
    TString FRootPath;
};

}  // namespace molvex
