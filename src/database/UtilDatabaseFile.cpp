#include "database/UtilDatabaseFile.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <system_error>
#include <unordered_set>
#include <vector>

#include "foundation/FileSystem.h"
#include "foundation/UtilFile.h"
#include "foundation/UtilString.h"

namespace molvex {

namespace {

constexpr char16_t kTempExt[] = u".temp";
constexpr char16_t kTdatExt[] = u".tdat";
constexpr char16_t kControlTemp[] = u"Control.txt.temp";
constexpr char16_t kControlFile[] = u"Control.txt";
static_assert(TStringView(kControlTemp) == TStringView(kControlTempFile));
// The marker's first and last lines: a marker without both was never completely written.
constexpr char kMarkerHeader[] = "Molvex save commit 1";
constexpr char kMarkerEnd[] = "End";

TString Join(TStringView directory, TStringView name) { return FileToSlash(directory) + u"/" + TString(name); }

void Fail(TStringList& failures, const TString& error) { failures.push_back(error); }

// The object subdirectories: every one but the file area.
TStringList ObjectSubdirectories() {
    TStringList result;
    for (const TString& name : DatabaseSubdirectories())
        if (name != kDatabaseFilesDirectory) result.push_back(name);
    return result;
}

bool ReadWholeFile(TStringView path, std::string& content, TString& error) {
    std::unique_ptr<TReadableFile> file = FileSystem().NewReadableFile(path, error);
    if (!file) return false;
    char buffer[65536];
    for (;;) {
        size_t got = 0;
        if (!file->Read(buffer, sizeof buffer, got, error)) return false;
        if (got == 0) return true;
        content.append(buffer, got);
    }
}

bool Kept(const TString& entry) { return entry.ends_with(kTdatExt); }

// The marker's entries: paths relative to the database directory, each naming a .temp file the
// save wrote or a .tdat file it kept as it was. False when there is no complete marker.
bool ReadMarker(TStringView directory, TStringList& entries) {
    const TString path = Join(directory, kSaveCommitFile);
    if (!FileSystem().FileExists(path)) return false;
    std::string content;
    TString error;
    if (!ReadWholeFile(path, content, error)) return false;
    TStringList lines;
    StrSplit(Utf8ToStr(content), lines, u"\n", false);
    for (TString& line : lines)
        if (!line.empty() && line.back() == u'\r') line.pop_back();
    while (!lines.empty() && lines.back().empty()) lines.pop_back();
    if (lines.size() < 2 || lines.front() != Utf8ToStr(kMarkerHeader) || lines.back() != Utf8ToStr(kMarkerEnd))
        return false;
    for (size_t i = 1; i + 1 < lines.size(); ++i) {
        const TString& entry = lines[i];
        // Only names this save writes are taken: nothing may step outside the directory.
        if ((!entry.ends_with(kTempExt) && !Kept(entry)) || entry.find(u"..") != TString::npos ||
            entry.starts_with(u"/"))
            return false;
        entries.push_back(entry);
    }
    return true;
}

// The final name of an entry.
TString FinalName(const TString& entry) {
    if (entry == kControlTemp) return kControlFile;
    if (Kept(entry)) return entry;
    return entry.substr(0, entry.size() - TStringView(kTempExt).size()) + kTdatExt;
}

void SyncDirectory(TStringView directory, TStringList& failures) {
    TString error;
    if (!FileSystem().SyncDirectory(directory, error)) Fail(failures, error);
}

// The plain files of a folder (no directories, no hidden names), as the file system spells them,
// in no order: the commit looks names up in thousands, it does not show them.
std::vector<std::string> FolderFiles(const TString& folder) {
    namespace stdfs = std::filesystem;
    std::vector<std::string> names;
    std::error_code error;
    for (stdfs::directory_iterator it(stdfs::path(StrToUtf8(folder)), error);
         !error && it != stdfs::directory_iterator(); it.increment(error)) {
        std::string name = it->path().filename().string();
        std::error_code kind;
        if (name.starts_with('.') || it->is_directory(kind)) continue;
        names.push_back(std::move(name));
    }
    return names;
}

bool RollForward(TStringView directory, const TStringList& entries, TStringList& failures) {
    const size_t failed = failures.size();
    TFileSystem& fs = FileSystem();
    // <subdirectory>/<name> of every file the save wrote or kept.
    std::unordered_set<std::string> written;
    TString control;
    for (const TString& entry : entries) {
        const TString final = FinalName(entry);
        if (entry == kControlTemp) {
            control = entry;
            continue;
        }
        written.insert(StrToUtf8(final));
        if (Kept(entry)) continue;
        const TString from = Join(directory, entry);
        // A file that is not there was renamed by an earlier roll forward that did not finish.
        TString error;
        if (!fs.RenameFile(from, Join(directory, final), error) && fs.FileExists(from)) Fail(failures, error);
    }
    // Files of objects deleted since the last save go only once every new file is in place.
    if (failures.size() == failed) {
        for (const TString& sub : ObjectSubdirectories()) {
            const TString folder = Join(directory, sub);
            const std::string prefix = StrToUtf8(sub) + "/";
            for (const std::string& file : FolderFiles(folder)) {
                if (!file.ends_with(".tdat") || written.count(prefix + file)) continue;
                TString error;
                if (!fs.DeleteFile(Join(folder, Utf8ToStr(file)), error)) Fail(failures, error);
            }
        }
    }
    for (const TString& sub : ObjectSubdirectories())
        if (DirectoryExists(Join(directory, sub))) SyncDirectory(Join(directory, sub), failures);
    if (failures.size() != failed) return false;
    if (!control.empty()) {
        TString error;
        const TString from = Join(directory, control);
        if (!fs.RenameFile(from, Join(directory, kControlFile), error) && fs.FileExists(from)) {
            Fail(failures, error);
            return false;
        }
    }
    SyncDirectory(directory, failures);
    if (failures.size() != failed) return false;
    TString error;
    if (!fs.DeleteFile(Join(directory, kSaveCommitFile), error)) {
        Fail(failures, error);
        return false;
    }
    SyncDirectory(directory, failures);
    return failures.size() == failed;
}

// The .temp files of a save that never committed, and a marker that was never completed.
bool DeleteStrayTemp(TStringView directory, TStringList& failures) {
    const size_t failed = failures.size();
    TFileSystem& fs = FileSystem();
    auto remove = [&](const TString& path) {
        TString error;
        if (fs.FileExists(path) && !fs.DeleteFile(path, error)) Fail(failures, error);
    };
    for (const TString& sub : ObjectSubdirectories()) {
        const TString folder = Join(directory, sub);
        for (const std::string& file : FolderFiles(folder))
            if (file.ends_with(".temp")) remove(Join(folder, Utf8ToStr(file)));
    }
    remove(Join(directory, kControlTemp));
    remove(Join(directory, TString(kSaveCommitFile) + kTempExt));
    remove(Join(directory, kSaveCommitFile));
    return failures.size() == failed;
}

}  // namespace

const TStringList& DatabaseSubdirectories() {
    static const TStringList subdirectories = {
        u"Calculations", u"Dimensions",  u"Distributions", u"Files",     u"Formulas",          u"Items",
        u"Links",        u"Permissions", u"Roles",         u"Commands",  u"CommandGroups",     u"Scripts",
        u"Steps",        u"Storages",    u"Subtables",     u"Subtrees",  u"Tablecalculations", u"Tables",
        u"Texts",        u"Trees",       u"Users",         u"Variables",
    };
    return subdirectories;
}

bool WriteSyncedFile(TStringView path, std::string_view content, TString& error) {
    std::unique_ptr<TWritableFile> file = FileSystem().NewWritableFile(path, error);
    if (!file) return false;
    if (!file->Append(content, error) || !file->Sync(error)) {
        TString ignored;
        file->Close(ignored);
        return false;
    }
    return file->Close(error);
}

bool RecoverDatabaseDirectory(TStringView directory, TStringList& failures) {
    TStringList entries;
    if (ReadMarker(directory, entries)) return RollForward(directory, entries, failures);
    return DeleteStrayTemp(directory, failures);
}

bool CommitDatabaseSave(TStringView directory, const TStringList& written, TStringList& failures) {
    const size_t failed = failures.size();
    TFileSystem& fs = FileSystem();
    // A file of the save that is gone now (moved away by someone else) would leave its object
    // without a file once the commit removed the .tdat files the save did not write. One listing
    // per folder answers for all of its files, where a check of each took a call each.
    std::map<TString, std::unordered_set<std::string>> folders;
    for (const TString& entry : written)
        if (const size_t slash = entry.rfind(u'/'); slash != TString::npos) folders[entry.substr(0, slash)];
    for (auto& [folder, names] : folders)
        for (std::string& name : FolderFiles(Join(directory, folder))) names.insert(std::move(name));
    for (const TString& entry : written) {
        const size_t slash = entry.rfind(u'/');
        const bool there = slash == TString::npos
                               ? fs.FileExists(Join(directory, entry))
                               : folders[entry.substr(0, slash)].count(StrToUtf8(entry.substr(slash + 1))) != 0;
        if (!there)
            Fail(failures, u"Cannot commit file \"" + Join(directory, entry) + u"\". " +
                               Utf8ToStr(std::generic_category().message(ENOENT)));
    }
    if (failures.size() != failed) {
        // The files this save wrote go; the ones it kept are the last save's.
        TString ignored;
        for (const TString& entry : written)
            if (!Kept(entry)) fs.DeleteFile(Join(directory, entry), ignored);
        return false;
    }
    // The new files' names must be durable before the marker says they are there.
    for (const auto& [folder, names] : folders) SyncDirectory(Join(directory, folder), failures);
    if (failures.size() != failed) return false;

    std::string content = std::string(kMarkerHeader) + "\n";
    for (const TString& entry : written) content += StrToUtf8(entry) + "\n";
    content += std::string(kMarkerEnd) + "\n";
    // Written aside and renamed, so the marker is either complete or not there at all.
    const TString temp = Join(directory, TString(kSaveCommitFile) + kTempExt);
    TString error;
    if (!WriteSyncedFile(temp, content, error) ||
        !FileSystem().RenameFile(temp, Join(directory, kSaveCommitFile), error)) {
        Fail(failures, error);
        return false;
    }
    SyncDirectory(directory, failures);
    if (failures.size() != failed) return false;
    return RollForward(directory, written, failures);
}

TClearableDirectory CheckClearableDirectory(TStringView directory, TString& foreign) {
    namespace stdfs = std::filesystem;
    // The entries of a folder in byte order, links not followed; none when it cannot be read.
    const auto entries = [](const stdfs::path& folder) {
        std::vector<stdfs::directory_entry> list;
        std::error_code error;
        for (stdfs::directory_iterator it(folder, error); !error && it != stdfs::directory_iterator();
             it.increment(error))
            list.push_back(*it);
        std::sort(list.begin(), list.end(), [](const auto& a, const auto& b) { return a.path() < b.path(); });
        return list;
    };
    const auto name = [](const stdfs::directory_entry& entry) { return Utf8ToStr(entry.path().filename().string()); };
    static const std::set<TString> kDatabaseFiles = {kControlFile, kSaveCommitFile};
    static const std::set<TString> kLeftoverFiles = {kControlTemp, TString(kSaveCommitFile) + kTempExt};
    const std::set<TString> folders(DatabaseSubdirectories().begin(), DatabaseSubdirectories().end());
    const TString root = FileToSlash(directory);
    const std::vector<stdfs::directory_entry> top = entries(stdfs::path(StrToUtf8(root)));
    // A database anywhere in the directory outweighs a foreign file found before it.
    TClearableDirectory result = TClearableDirectory::cdClearable;
    const auto foreignAt = [&](const TString& path) {
        if (result != TClearableDirectory::cdClearable) return;
        foreign = path;
        result = TClearableDirectory::cdForeign;
    };
    for (const stdfs::directory_entry& entry : top) {
        std::error_code error;
        const stdfs::file_status status = entry.symlink_status(error);
        const TString entryName = name(entry);
        if (stdfs::is_regular_file(status) && kDatabaseFiles.count(entryName)) return TClearableDirectory::cdDatabase;
        if (stdfs::is_regular_file(status) && kLeftoverFiles.count(entryName)) continue;
        if (!stdfs::is_directory(status) || !folders.count(entryName)) {
            foreignAt(Join(root, entryName));
            continue;
        }
        const std::vector<stdfs::directory_entry> files = entries(entry.path());
        if (entryName == kDatabaseFilesDirectory) {
            if (!files.empty()) return TClearableDirectory::cdDatabase;
            continue;
        }
        for (const stdfs::directory_entry& file : files) {
            const TString fileName = name(file);
            if (!stdfs::is_regular_file(file.symlink_status(error)) ||
                (!fileName.ends_with(kTdatExt) && !fileName.ends_with(kTempExt))) {
                foreignAt(Join(root, entryName + u"/" + fileName));
                break;
            }
        }
    }
    if (result == TClearableDirectory::cdForeign) return result;
    foreign.clear();
    return result;
}

}  // namespace molvex
