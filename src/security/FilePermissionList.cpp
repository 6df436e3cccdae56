#include "security/FilePermissionList.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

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

}  // namespace

bool TFilePermissionList::FindFile(TStringView file, size_t& index) const {
    const TString name = FileToSlash(file);
    auto it = std::lower_bound(FList.begin(), FList.end(), name, [](const auto& entry, const TString& key) {
        return StrCompareKey(entry->FileName(), key) < 0;
    });
    index = static_cast<size_t>(it - FList.begin());
    return it != FList.end() && StrCompareKey((*it)->FileName(), name) == 0;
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

    // The entries of the files inside a renamed directory follow it. Keys compare ignoring case,
    // so the prefix does too.
    const TString oldDirectory = WithoutTrailingSlash(oldName);
    const TString newDirectory = WithoutTrailingSlash(newName);
    if (oldDirectory.empty() || newDirectory.empty()) return;
    const TString prefix = StrUpper(oldDirectory + u"/");
    TStringList inside;
    for (const auto& entry : FList) {
        const TString& name = entry->FileName();
        if (name.size() > prefix.size() && StrUpper(TStringView(name).substr(0, prefix.size())) == prefix)
            inside.push_back(name);
    }
    for (const TString& name : inside) MoveFile(name, newDirectory + u"/" + name.substr(prefix.size()));
}

void TFilePermissionList::DeleteFile(TStringView file) {
    size_t index;
    if (FindFile(file, index)) FList.erase(FList.begin() + static_cast<std::ptrdiff_t>(index));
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
                     [](const auto& a, const auto& b) { return StrCompareKey(a->FileName(), b->FileName()) < 0; });
    // A name written twice keeps its first entry.
    auto last = std::unique(FList.begin(), FList.end(), [](const auto& a, const auto& b) {
        return StrCompareKey(a->FileName(), b->FileName()) == 0;
    });
    FList.erase(last, FList.end());
}

bool TFilePermissionList::LoadFile(THttpCommandStrings& output) {
    const TString directory = FDatabase->DatabaseDirectory();
    const bool loaded = LoadObjectFile(output, JoinPath(directory, u"Permissions/Files.tdat"), nullptr,
                                       [this](TFileReader& reader, int32_t version, const TString& section) {
                                           return section == kFilesSection && ReadFiles(reader, version);
                                       });
    // What was read before a failure stays, so it must be searchable too.
    SortFiles();
    if (loaded) CheckFiles(directory);
    return loaded;
}

bool TFilePermissionList::SaveFile(THttpCommandStrings& output) {
    const TString directory = FDatabase->DatabaseDirectory();
    CheckFiles(directory);
    return SaveObjectFile(output, JoinPath(directory, u"Permissions/Files.temp"), nullptr, [this](TFileWriter& writer) {
        writer.WriteString(kFilesSection);
        writer.WriteInteger(static_cast<int32_t>(FList.size()));
        for (const auto& entry : FList) entry->SaveFile(writer);
    });
}

}  // namespace molvex
