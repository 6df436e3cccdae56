#include "security/FilePermissionList.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "command/DataCommand.h"
#include "command/UtilObjectFile.h"
#include "foundation/FileSystem.h"
#include "foundation/UtilFile.h"
#include "foundation/UtilString.h"
#include "security/SecurityDatabase.h"

namespace molvex {

namespace fs = std::filesystem;

namespace {

constexpr std::u16string_view kFilesSection = u"Files";
constexpr std::u16string_view kPermissionsFolder = u"Permissions";
constexpr std::u16string_view kListFile = u"Files.tdat";
// Where a file change writes the list before it replaces Files.tdat; one that a crash leaves is
// swept as the remains of a save are, by the database's next save or load.
constexpr std::u16string_view kChangeFile = u"Files.change.temp";

// directory + "/" + name, with exactly one separator between them; an empty directory gives
// the name alone rather than a path from the root.
TString JoinPath(TStringView directory, TStringView name) {
    if (directory.empty()) return TString(name);
    TString result = FileToSlash(directory);
    while (result.size() > 1 && result.back() == u'/') result.pop_back();
    result += u'/';
    result += name;
    return result;
}

TString WithoutTrailingSlash(TString name) {
    while (!name.empty() && name.back() == u'/') name.pop_back();
    return name;
}

bool IsPlainFile(const TString& path) {
    std::error_code error;
    return fs::is_regular_file(fs::path(StrToUtf8(path)), error);
}

// The plain files below directory whose path from there matches parts[index..] ignoring case, by
// their own names, appended to found after prefix.
void MatchIgnoringCase(const fs::path& directory, const TStringList& parts, size_t index, const TString& prefix,
                       TStringList& found) {
    const TString wanted = StrUpper(parts[index]);
    const bool last = index + 1 == parts.size();
    std::error_code error;
    std::vector<std::string> names;
    for (fs::directory_iterator it(directory, error), end; !error && it != end; it.increment(error))
        names.push_back(it->path().filename().string());
    std::sort(names.begin(), names.end());
    for (const std::string& own : names) {
        const TString name = Utf8ToStr(own);
        if (StrUpper(name) != wanted) continue;
        const fs::path next = directory / own;
        const TString key = prefix.empty() ? name : prefix + u"/" + name;
        if (last) {
            if (fs::is_regular_file(next, error)) found.push_back(key);
        } else if (fs::is_directory(next, error)) {
            MatchIgnoringCase(next, parts, index + 1, key, found);
        }
    }
}

// The entries of the list in memory and those of Files.tdat follow a file change by the same rules.
const TString& NameOf(const std::unique_ptr<TFilePermission>& entry) { return entry->FileName(); }
const TString& NameOf(const TSavedFilePermission& entry) { return entry.FileName; }
void Rename(std::unique_ptr<TFilePermission>& entry, const TString& name) { entry->SetFileName(name); }
void Rename(TSavedFilePermission& entry, const TString& name) { entry.FileName = name; }

// name with "/" separators.
template <typename TList>
bool FindName(const TList& list, const TString& name, size_t& index) {
    auto it = std::lower_bound(list.begin(), list.end(), name,
                               [](const auto& entry, const TString& key) { return NameOf(entry) < key; });
    index = static_cast<size_t>(it - list.begin());
    return it != list.end() && NameOf(*it) == name;
}

template <typename TList>
void DeleteName(TList& list, TStringView file) {
    size_t index;
    if (FindName(list, FileToSlash(file), index)) list.erase(list.begin() + static_cast<std::ptrdiff_t>(index));
}

// The entry of oldName goes to newName, where it replaces an entry of newName's own.
template <typename TList>
void MoveName(TList& list, const TString& oldName, const TString& newName) {
    size_t index;
    if (!FindName(list, oldName, index)) return;
    typename TList::value_type entry = std::move(list[index]);
    list.erase(list.begin() + static_cast<std::ptrdiff_t>(index));
    if (FindName(list, newName, index)) list.erase(list.begin() + static_cast<std::ptrdiff_t>(index));
    Rename(entry, newName);
    list.insert(list.begin() + static_cast<std::ptrdiff_t>(index), std::move(entry));
}

// Files.tdat while a change is under way: the entry of oldName stays and newName gets it too. An
// entry of newName's own that allows other users then allows none, since the file under that name
// may be the one before or the one after.
void CopyName(TSavedFilePermissionArray& list, const TString& oldName, const TString& newName) {
    size_t index;
    if (!FindName(list, oldName, index)) return;
    TSavedFilePermission copy = list[index];
    copy.FileName = newName;
    if (FindName(list, newName, index)) {
        TSavedFilePermission& own = list[index];
        if (own.Users != copy.Users || own.Roles != copy.Roles) {
            own.Users.clear();
            own.Roles.clear();
        }
        return;
    }
    list.insert(list.begin() + static_cast<std::ptrdiff_t>(index), std::move(copy));
}

// step(list, oldName, newName) is MoveName or CopyName.
template <typename TList, typename TStep>
void ChangeName(TList& list, TStringView oldFile, TStringView newFile, TStep step) {
    const TString oldName = FileToSlash(oldFile);
    const TString newName = FileToSlash(newFile);
    if (oldName == newName) return;
    step(list, oldName, newName);

    // The entries of the files inside a renamed directory follow it, and only those: "DOCS" is
    // another directory than "docs".
    const TString oldDirectory = WithoutTrailingSlash(oldName);
    const TString newDirectory = WithoutTrailingSlash(newName);
    if (oldDirectory.empty() || newDirectory.empty()) return;
    const TString prefix = oldDirectory + u"/";
    TStringList inside;
    for (const auto& entry : list) {
        const TString& name = NameOf(entry);
        if (name.size() > prefix.size() && name.starts_with(prefix)) inside.push_back(name);
    }
    for (const TString& name : inside) step(list, name, newDirectory + u"/" + name.substr(prefix.size()));
}

template <typename TList, typename TStep>
void ChangeEntryIn(TList& list, TStringView key, TStringView entry, TStringView newKey, TStringView newEntry,
                   TStep step) {
    ChangeName(list, entry, newEntry, step);
    if (FileToSlash(key) != FileToSlash(entry) && FileToSlash(newKey) != FileToSlash(newEntry))
        ChangeName(list, key, newKey, step);
}

template <typename TList>
void DeleteEntryIn(TList& list, TStringView key, TStringView entry) {
    DeleteName(list, entry);
    DeleteName(list, key);
}

// A list written since names compare exactly starts with an entry without a name: no file of the
// area has none, so every reader, an older one too, takes it for the entry of a file that is gone.
void WriteExactMark(TFileWriter& writer) { WriteFilePermission(writer, TStringView(), {}, {}); }

}  // namespace

bool TFilePermissionList::FindFile(TStringView file, size_t& index) const {
    return FindName(FList, FileToSlash(file), index);
}

TFilePermission* TFilePermissionList::FindFilePermission(TStringView file) const {
    size_t index;
    return FindFile(file, index) ? FList[index].get() : nullptr;
}

TFilePermission& TFilePermissionList::AddFile() {
    FList.push_back(std::make_unique<TFilePermission>(FDatabase));
    return *FList.back();
}

void TFilePermissionList::InsertFile(TStringView file, const TUserArray& users, const TRoleArray& roles) {
    if (users.empty() && roles.empty()) return DeleteFile(file);
    size_t index;
    if (FindFile(file, index)) {
        FList[index]->ClearUserRole();
        FList[index]->InsertUserRole(users, roles);
        return;
    }
    auto entry = std::make_unique<TFilePermission>(FDatabase);
    entry->SetFileName(file);
    entry->InsertUserRole(users, roles);
    FList.insert(FList.begin() + static_cast<std::ptrdiff_t>(index), std::move(entry));
}

void TFilePermissionList::ChangeFile(TStringView oldFile, TStringView newFile) {
    ChangeName(FList, oldFile, newFile, MoveName<TFilePermissionArray>);
}

void TFilePermissionList::DeleteFile(TStringView file) { DeleteName(FList, file); }

bool TFilePermissionList::ChangeEntry(TStringView key, TStringView entry, TStringView newKey, TStringView newEntry,
                                      const std::function<bool()>& change) {
    TSavedFilePermissionArray after = FSaved;
    ChangeEntryIn(after, key, entry, newKey, newEntry, MoveName<TSavedFilePermissionArray>);
    const bool saved = after != FSaved && !FDatabase->DatabaseDirectory().empty();
    bool widened = false;
    if (saved) {
        TSavedFilePermissionArray both = FSaved;
        ChangeEntryIn(both, key, entry, newKey, newEntry, CopyName);
        widened = both != FSaved;
        if (widened && !WriteSaved(both)) return false;
    }
    if (!change()) {
        if (widened) WriteSaved(FSaved);
        return false;
    }
    ChangeEntryIn(FList, key, entry, newKey, newEntry, MoveName<TFilePermissionArray>);
    if (saved) {
        FSaved = std::move(after);
        // Should this fail, Files.tdat keeps the entries under both names, which the next load
        // drops for the name that is gone.
        WriteSaved(FSaved);
    }
    return true;
}

void TFilePermissionList::DeleteEntry(TStringView key, TStringView entry) {
    DeleteEntryIn(FList, key, entry);
    TSavedFilePermissionArray after = FSaved;
    DeleteEntryIn(after, key, entry);
    if (after == FSaved) return;
    FSaved = std::move(after);
    // An entry that stays in Files.tdat names a file that is gone, which the next load drops.
    if (!FDatabase->DatabaseDirectory().empty()) WriteSaved(FSaved);
}

void TFilePermissionList::DeleteUser(const TUserArray& users) {
    for (const auto& entry : FList) entry->DeleteUser(users);
}

void TFilePermissionList::DeleteRole(const TRoleArray& roles) {
    for (const auto& entry : FList) entry->DeleteRole(roles);
}

bool TFilePermissionList::HasPermission(const TCommandUser* user, TStringView file) const {
    if (user != nullptr && user->IsAdmin()) return true;
    const TFilePermission* entry = FindFilePermission(file);
    if (entry == nullptr) return true;
    const TUser* listed = dynamic_cast<const TUser*>(user);
    if (listed == nullptr) return false;
    return entry->CheckUser(listed) || entry->CheckRole(listed->Role());
}

int32_t TFilePermissionList::PermissionCount(TStringView file) const {
    const TFilePermission* entry = FindFilePermission(file);
    return entry ? static_cast<int32_t>(entry->Count()) : 0;
}

void TFilePermissionList::CheckFiles(TStringView databaseDirectory) {
    // Without a directory every path would be taken from the working directory.
    if (databaseDirectory.empty()) return;
    const TString files = JoinPath(databaseDirectory, u"Files");
    for (size_t i = FList.size(); i-- > 0;) {
        if (!IsPlainFile(JoinPath(files, FList[i]->FileName())))
            FList.erase(FList.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

bool TFilePermissionList::ReadFiles(TFileReader& reader, int32_t version) {
    int32_t count = 0;
    if (!reader.ReadInteger(count)) return false;
    for (int32_t i = 0; i < count; ++i) {
        if (!AddFile().LoadFile(version, reader)) return false;
    }
    return true;
}

void TFilePermissionList::SortFiles() {
    std::stable_sort(FList.begin(), FList.end(),
                     [](const auto& a, const auto& b) { return a->FileName() < b->FileName(); });
    // A name written twice keeps its first entry.
    auto last = std::unique(FList.begin(), FList.end(),
                            [](const auto& a, const auto& b) { return a->FileName() == b->FileName(); });
    FList.erase(last, FList.end());
}

bool TFilePermissionList::TakeExactMark() {
    size_t index;
    if (!FindFile(TStringView(), index)) return false;
    FList.erase(FList.begin() + static_cast<std::ptrdiff_t>(index));
    return true;
}

void TFilePermissionList::AdoptFiles(TStringView databaseDirectory) {
    if (databaseDirectory.empty()) return;
    const TString files = JoinPath(databaseDirectory, u"Files");
    std::vector<std::unique_ptr<TFilePermission>> adopted;
    for (const auto& entry : FList) {
        TStringList parts;
        StrSplitEx(entry->FileName(), parts, u"/", false, false, true);
        if (parts.empty()) continue;
        TStringList found;
        MatchIgnoringCase(fs::path(StrToUtf8(files)), parts, 0, TString(), found);
        for (const TString& name : found) {
            // A file with an entry of its own keeps it.
            if (FindFilePermission(name) != nullptr ||
                std::any_of(adopted.begin(), adopted.end(), [&](const auto& a) { return a->FileName() == name; }))
                continue;
            auto copy = std::make_unique<TFilePermission>(FDatabase);
            copy->SetFileName(name);
            copy->InsertUserRole(entry->Users(), entry->Roles());
            adopted.push_back(std::move(copy));
        }
    }
    for (auto& entry : adopted) {
        size_t index;
        FindFile(entry->FileName(), index);
        FList.insert(FList.begin() + static_cast<std::ptrdiff_t>(index), std::move(entry));
    }
}

bool TFilePermissionList::LoadFile(THttpCommandStrings& output) {
    const TString directory = FDatabase->DatabaseDirectory();
    const bool loaded = LoadObjectFile(output, JoinPath(directory, u"Permissions/Files.tdat"), nullptr,
                                       [this](TFileReader& reader, int32_t version, const TString& section) {
                                           return section == kFilesSection && ReadFiles(reader, version);
                                       });
    // What was read before a failure stays, so it must be searchable too.
    SortFiles();
    const bool exact = TakeExactMark();
    if (loaded) {
        if (!exact) AdoptFiles(directory);
        CheckFiles(directory);
        FSaved = Snapshot();
    }
    return loaded;
}

bool TFilePermissionList::SaveFile(THttpCommandStrings& output) {
    // A save holds only the database's read lock, beside commands that read the list, so it leaves
    // the list as it is and writes just the entries whose file is still there; the next load drops
    // the others from memory too.
    const TString directory = FDatabase->DatabaseDirectory();
    std::vector<const TFilePermission*> kept;
    kept.reserve(FList.size());
    const TString files = JoinPath(directory, u"Files");
    for (const auto& entry : FList)
        if (directory.empty() || IsPlainFile(JoinPath(files, entry->FileName()))) kept.push_back(entry.get());
    FWritten = Snapshot(kept);
    return SaveObjectFile(output, JoinPath(directory, u"Permissions/Files.temp"), nullptr,
                          [&kept](TFileWriter& writer) {
                              writer.WriteString(kFilesSection);
                              writer.WriteInteger(static_cast<int32_t>(kept.size() + 1));
                              WriteExactMark(writer);
                              for (const TFilePermission* entry : kept) entry->SaveFile(writer);
                          });
}

void TFilePermissionList::SaveCommitted() { FSaved = std::move(FWritten); }

TSavedFilePermissionArray TFilePermissionList::Snapshot() const {
    std::vector<const TFilePermission*> all;
    all.reserve(FList.size());
    for (const auto& entry : FList) all.push_back(entry.get());
    return Snapshot(all);
}

TSavedFilePermissionArray TFilePermissionList::Snapshot(const std::vector<const TFilePermission*>& list) {
    TSavedFilePermissionArray entries;
    entries.reserve(list.size());
    for (const TFilePermission* entry : list) {
        TSavedFilePermission& saved = entries.emplace_back();
        saved.FileName = entry->FileName();
        for (const TUser* user : entry->Users()) saved.Users.push_back(user->Number());
        for (const TRole* role : entry->Roles()) saved.Roles.push_back(role->Number());
    }
    return entries;
}

bool TFilePermissionList::WriteSaved(const TSavedFilePermissionArray& entries) const {
    const TString directory = FDatabase->DatabaseDirectory();
    if (directory.empty()) return false;
    const TString folder = JoinPath(directory, kPermissionsFolder);
    const TString written = JoinPath(folder, kChangeFile);
    THttpCommandStrings ignored;
    TString error;
    if (!FileCreateDirectory(folder, true) || !SaveObjectFile(ignored, written, nullptr, [&](TFileWriter& writer) {
            writer.WriteString(kFilesSection);
            writer.WriteInteger(static_cast<int32_t>(entries.size() + 1));
            WriteExactMark(writer);
            for (const TSavedFilePermission& entry : entries)
                WriteFilePermission(writer, entry.FileName, entry.Users, entry.Roles);
        }))
        return false;
    if (!FileSystem().RenameFile(written, JoinPath(folder, kListFile), error)) {
        FileSystem().DeleteFile(written, error);
        return false;
    }
    return FileSystem().SyncDirectory(folder, error);
}

}  // namespace molvex
