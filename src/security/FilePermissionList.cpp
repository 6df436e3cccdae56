#include "security/FilePermissionList.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "command/DataCommand.h"
#include "command/UtilObjectFile.h"
#include "foundation/UtilFile.h"
#include "foundation/UtilString.h"
#include "security/SecurityDatabase.h"

namespace molvex {

namespace fs = std::filesystem;

namespace {

constexpr std::u16string_view kFilesSection = u"Files";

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

// A list written since names compare exactly starts with an entry without a name: no file of the
// area has none, so every reader, an older one too, takes it for the entry of a file that is gone.
void WriteExactMark(TFileWriter& writer) { WriteFilePermission(writer, TStringView(), {}, {}); }

}  // namespace

bool TFilePermissionList::FindFile(TStringView file, size_t& index) const {
    const TString name = FileToSlash(file);
    auto it = std::lower_bound(FList.begin(), FList.end(), name,
                               [](const auto& entry, const TString& key) { return entry->FileName() < key; });
    index = static_cast<size_t>(it - FList.begin());
    return it != FList.end() && (*it)->FileName() == name;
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

void TFilePermissionList::MoveFile(const TString& oldFile, const TString& newFile) {
    size_t index;
    if (!FindFile(oldFile, index)) return;
    std::unique_ptr<TFilePermission> entry = std::move(FList[index]);
    FList.erase(FList.begin() + static_cast<std::ptrdiff_t>(index));
    if (FindFile(newFile, index)) FList.erase(FList.begin() + static_cast<std::ptrdiff_t>(index));
    entry->SetFileName(newFile);
    FindFile(newFile, index);
    FList.insert(FList.begin() + static_cast<std::ptrdiff_t>(index), std::move(entry));
}

void TFilePermissionList::ChangeFile(TStringView oldFile, TStringView newFile) {
    const TString oldName = FileToSlash(oldFile);
    const TString newName = FileToSlash(newFile);
    if (oldName == newName) return;
    MoveFile(oldName, newName);

    // The entries of the files inside a renamed directory follow it, and only those: "DOCS" is
    // another directory than "docs".
    const TString oldDirectory = WithoutTrailingSlash(oldName);
    const TString newDirectory = WithoutTrailingSlash(newName);
    if (oldDirectory.empty() || newDirectory.empty()) return;
    const TString prefix = oldDirectory + u"/";
    TStringList inside;
    for (const auto& entry : FList) {
        const TString& name = entry->FileName();
        if (name.size() > prefix.size() && name.starts_with(prefix)) inside.push_back(name);
    }
    for (const TString& name : inside) MoveFile(name, newDirectory + u"/" + name.substr(prefix.size()));
}

void TFilePermissionList::DeleteFile(TStringView file) {
    size_t index;
    if (FindFile(file, index)) FList.erase(FList.begin() + static_cast<std::ptrdiff_t>(index));
}

void TFilePermissionList::ChangeEntry(TStringView key, TStringView entry, TStringView newKey, TStringView newEntry) {
    ChangeFile(entry, newEntry);
    if (FileToSlash(key) != FileToSlash(entry) && FileToSlash(newKey) != FileToSlash(newEntry)) ChangeFile(key, newKey);
}

void TFilePermissionList::DeleteEntry(TStringView key, TStringView entry) {
    DeleteFile(entry);
    DeleteFile(key);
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
    }
    return loaded;
}

bool TFilePermissionList::SaveFile(THttpCommandStrings& output) {
    const TString directory = FDatabase->DatabaseDirectory();
    CheckFiles(directory);
    return SaveObjectFile(output, JoinPath(directory, u"Permissions/Files.temp"), nullptr, [this](TFileWriter& writer) {
        writer.WriteString(kFilesSection);
        writer.WriteInteger(static_cast<int32_t>(FList.size() + 1));
        WriteExactMark(writer);
        for (const auto& entry : FList) entry->SaveFile(writer);
    });
}

}  // namespace molvex
