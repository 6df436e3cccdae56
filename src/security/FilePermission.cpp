/*
 * Keeps the users and roles of one entry in two vectors sorted by number, and converts them to and
 * from the numbers stored in the list file. Inserting, deleting and checking share templates that
 * search by halves, so they depend on the order InsertSorted keeps. LoadFile looks the numbers up
 * in the database's lists, and SaveFile passes them to WriteFilePermission, which fixes the layout
 * and also serves callers that hold only numbers. The vectors hold plain pointers that nothing
 * here deletes, so a user or role must be taken out before it is destroyed.
 */
#include "security/FilePermission.h"

#include <algorithm>

#include "foundation/FileReader.h"
#include "foundation/FileWriter.h"
#include "foundation/UtilFile.h"
#include "security/RoleList.h"
#include "security/SecurityDatabase.h"
#include "security/UserList.h"

namespace molvex {

namespace {

// These words are part of the file format: LoadFile has to recognise exactly what
// WriteFilePermission writes, and existing files stop loading if one changes.
constexpr std::u16string_view kUsersSection = u"Users";
constexpr std::u16string_view kRolesSection = u"Roles";
constexpr std::u16string_view kEndSection = u"End";

// Reads through both pointers, so the lists must hold no nullptr and callers test the object they
// search for first.
template <typename T>
bool ByNumber(const T* a, const T* b) {
    return a->Number() < b->Number();
}

// The objects to add may come in any order. Adding 7 and 5 to 2, 5, 9 puts 7 before the 9 and
// skips 5, giving 2, 5, 7, 9.
template <typename T>
void InsertSorted(std::vector<T*>& list, const std::vector<T*>& add) {
    for (T* object : add) {
        if (object == nullptr) continue;
        auto it = std::lower_bound(list.begin(), list.end(), object, ByNumber<T>);
        if (it == list.end() || (*it)->Number() != object->Number()) list.insert(it, object);
    }
}

// Objects match by number, not by address. The vector to remove must not be the list itself, since
// erasing would invalidate the loop over it.
template <typename T>
void DeleteSorted(std::vector<T*>& list, const std::vector<T*>& remove) {
    for (const T* object : remove) {
        if (object == nullptr) continue;
        auto it = std::lower_bound(list.begin(), list.end(), object, ByNumber<T>);
        if (it != list.end() && (*it)->Number() == object->Number()) list.erase(it);
    }
}

template <typename T>
bool ContainsSorted(const std::vector<T*>& list, const T* object) {
    if (object == nullptr) return false;
    auto it = std::lower_bound(list.begin(), list.end(), object, ByNumber<T>);
    return it != list.end() && (*it)->Number() == object->Number();
}

template <typename T>
T* At(const std::vector<T*>& list, int index) {
    return index >= 0 && static_cast<size_t>(index) < list.size() ? list[static_cast<size_t>(index)] : nullptr;
}

// Users 3 and 8 are written as "Users", 2, 3, 8; the count tells ReadSection where the section
// stops.
void WriteSection(TFileWriter& writer, std::u16string_view section, const std::vector<int32_t>& numbers) {
    writer.WriteString(section);
    writer.WriteInteger(static_cast<int32_t>(numbers.size()));
    for (int32_t number : numbers) writer.WriteInteger(number);
}

template <typename T>
std::vector<int32_t> Numbers(const std::vector<T*>& list) {
    std::vector<int32_t> numbers;
    numbers.reserve(list.size());
    for (const T* object : list) numbers.push_back(object->Number());
    return numbers;
}

// Reads a section's count and numbers; numbers that resolve to nothing are read past.
template <typename T>
bool ReadSection(TFileReader& reader, const TIdentifierList* list, std::vector<T*>& objects) {
    int32_t count = 0;
    if (!reader.ReadInteger(count)) return false;
    std::vector<T*> found;
    // A count of zero or less reads no numbers and still succeeds. The count is not used to
    // reserve memory, so found grows only with numbers that were really read.
    for (int32_t i = 0; i < count; ++i) {
        int32_t number = 0;
        if (!reader.ReadInteger(number)) return false;
        // The number is consumed before it is looked up, which keeps the reader in step when
        // nothing matches. An identifier of another type fails the cast and is passed over as
        // well.
        if (T* object = list ? dynamic_cast<T*>(list->FindIdentifier(number)) : nullptr) found.push_back(object);
    }
    // Reached only when the whole section was read. Numbers 8, 3, 8 end up as 3, 8, and a section
    // that appears twice is merged with the first.
    InsertSorted(objects, found);
    return true;
}

}  // namespace

void TFilePermission::SetFileName(TStringView fileName) { FFileName = FileToSlash(fileName); }

TUser* TFilePermission::GetUser(int index) const { return At(FUsers, index); }

TRole* TFilePermission::GetRole(int index) const { return At(FRoles, index); }

void TFilePermission::ClearUserRole() {
    FUsers.clear();
    FRoles.clear();
}

// Adds to what is already listed; to replace the lists, call ClearUserRole first, as
// TFilePermissionList::InsertFile does.
void TFilePermission::InsertUserRole(const TUserArray& users, const TRoleArray& roles) {
    InsertUser(users);
    InsertRole(roles);
}

void TFilePermission::InsertUser(const TUserArray& users) { InsertSorted(FUsers, users); }

void TFilePermission::InsertRole(const TRoleArray& roles) { InsertSorted(FRoles, roles); }

void TFilePermission::DeleteUser(const TUserArray& users) { DeleteSorted(FUsers, users); }

void TFilePermission::DeleteRole(const TRoleArray& roles) { DeleteSorted(FRoles, roles); }

bool TFilePermission::CheckUser(const TUser* user) const { return ContainsSorted(FUsers, user); }

bool TFilePermission::CheckRole(const TRole* role) const { return ContainsSorted(FRoles, role); }

bool TFilePermission::LoadFile(int32_t /*version*/, TFileReader& reader) {
    TString name;
    if (!reader.ReadString(name)) return false;
    SetFileName(name);
    // Without a database there is nothing to resolve against: the sections are still read through,
    // but the entry lists nobody.
    const TIdentifierList* users = FDatabase ? &FDatabase->Users() : nullptr;
    const TIdentifierList* roles = FDatabase ? &FDatabase->Roles() : nullptr;
    TString section;
    for (;;) {
        // Input that stops before "End" is a failure, and the entry then keeps its name and the
        // sections completed so far.
        if (!reader.ReadString(section)) return false;
        if (section == kEndSection) return true;
        if (section == kUsersSection) {
            if (!ReadSection(reader, users, FUsers)) return false;
        } else if (section == kRolesSection) {
            if (!ReadSection(reader, roles, FRoles)) return false;
        } else {
            // An unknown section cannot be skipped, because nothing tells where it would end.
            reader.Fail(u"Invalid property value");
            return false;
        }
    }
}

void TFilePermission::SaveFile(TFileWriter& writer) const {
    WriteFilePermission(writer, FFileName, Numbers(FUsers), Numbers(FRoles));
}

// Both sections are written even when empty. For docs/a.txt with user 3 and no roles the output is
// "docs/a.txt", "Users", 1, 3, "Roles", 0, "End".
void WriteFilePermission(TFileWriter& writer, TStringView fileName, const std::vector<int32_t>& users,
                         const std::vector<int32_t>& roles) {
    writer.WriteString(fileName);
    WriteSection(writer, kUsersSection, users);
    WriteSection(writer, kRolesSection, roles);
    writer.WriteString(kEndSection);
}

}  // namespace molvex
