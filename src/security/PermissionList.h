#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "command/Identifier.h"
#include "foundation/FileReader.h"
#include "foundation/FileWriter.h"
#include "security/TypePermission.h"
#include "security/UtilPermission.h"

namespace molvex {

class TItemPermissionOwner;
class TSecurityDatabase;

// The permissions one kind of holder (roles or users) has on one object: at most one entry per
// holder, sorted by its number, never pmNone, never for an admin. TTraits names the holder:
//   TObject, TEntry                the holder and the entry type, TEntry{TObject*, TPermission}
//   kSection                       the name the section is saved under
//   kAdminHasEveryRight            whether ReadWritePermission and RunPermission answer for admins
//   Object(entry)                  the entry's holder
//   IsAdmin(object)                true for a holder that has every right without entries
//   FindNumber(database, number)   the holder of that number, or nullptr
//   DeleteItemPermissions(owner, objects)
template <typename TTraits>
class TPermissionList {
public:
    using TObject = typename TTraits::TObject;
    using TEntry = typename TTraits::TEntry;
    using TObjectArray = std::vector<TObject*>;
    using TEntryArray = std::vector<TEntry>;

    TPermissionList(TIdentifier& identifier, TSecurityDatabase& database, TItemPermissionOwner* itemOwner)
        : FIdentifier(identifier), FDatabase(database), FItemOwner(itemOwner) {}
    TPermissionList(const TPermissionList&) = delete;
    TPermissionList& operator=(const TPermissionList&) = delete;

    TIdentifier& Identifier() const { return FIdentifier; }
    size_t Count() const { return FList.size(); }
    const TEntry& operator[](size_t index) const { return FList[index]; }
    const TEntryArray& List() const { return FList; }

    void DeleteIndex(size_t index) { FList.erase(FList.begin() + static_cast<std::ptrdiff_t>(index)); }

    // Stores the permission for every holder but the admins; pmNone deletes the entries. Write
    // permission also drops the holders' item permissions of the owning object.
    void SetPermission(const TObjectArray& objects, TPermission permission) {
        for (TObject* object : objects) {
            if (TTraits::IsAdmin(*object)) continue;
            if (permission != TPermission::pmNone) {
                Store(*object, permission);
                continue;
            }
            int index;
            if (Find(object, index)) DeleteIndex(index);
        }
        if (FItemOwner != nullptr && permission == TPermission::pmWrite)
            TTraits::DeleteItemPermissions(*FItemOwner, objects);
    }

    // "Write" / "Run" for an admin, else the entry's text, "None" without entry.
    TString PermissionReadWriteName(const TObject* object) const {
        return IsAdmin(object) ? PermissionName(TPermission::pmWrite) : EntryName(object);
    }

    TString PermissionRunName(const TObject* object) const {
        return IsAdmin(object) ? PermissionName(TPermission::pmRun) : EntryName(object);
    }

    // pmWrite or pmRead as the entry holds, else pmNone (also without a holder); pmWrite for an
    // admin where kAdminHasEveryRight.
    TPermission ReadWritePermission(const TObject* object) const {
        if (TTraits::kAdminHasEveryRight && IsAdmin(object)) return TPermission::pmWrite;
        const TEntry* entry = FindEntry(object);
        if (entry != nullptr && (entry->Permission == TPermission::pmWrite || entry->Permission == TPermission::pmRead))
            return entry->Permission;
        return TPermission::pmNone;
    }

    // pmRun when the entry holds it, else pmNone (also without a holder); pmRun for an admin where
    // kAdminHasEveryRight.
    TPermission RunPermission(const TObject* object) const {
        if (TTraits::kAdminHasEveryRight && IsAdmin(object)) return TPermission::pmRun;
        const TEntry* entry = FindEntry(object);
        return entry != nullptr && entry->Permission == TPermission::pmRun ? TPermission::pmRun : TPermission::pmNone;
    }

    // The section's name, the count, then number and permission text of every entry.
    void SaveSection(TFileWriter& writer) const {
        writer.WriteString(TTraits::kSection);
        writer.WriteInteger(static_cast<int32_t>(FList.size()));
        for (const TEntry& entry : FList) {
            writer.WriteInteger(TTraits::Object(entry)->Number());
            writer.WriteString(PermissionName(entry.Permission));
        }
    }

    // The values of the section, its name already read. Entries for numbers that name no holder
    // are read past and dropped.
    bool LoadSection(TFileReader& reader, TPermissionParser parse) {
        int32_t count;
        if (!reader.ReadInteger(count) || count < 0) return false;
        for (int32_t i = 0; i < count; ++i) {
            int32_t number;
            TString text;
            if (!reader.ReadInteger(number) || !reader.ReadString(text)) return false;
            Add(number, parse(text));
        }
        return true;
    }

protected:
    // Found: true and the entry's index; not found: false and the index where the holder belongs;
    // no holder: false and -1.
    bool Find(const TObject* object, int& index) const {
        if (object == nullptr) {
            index = -1;
            return false;
        }
        const int32_t number = object->Number();
        int low = 0;
        int high = static_cast<int>(FList.size()) - 1;
        while (low <= high) {
            const int middle = low + (high - low) / 2;
            const int32_t current = TTraits::Object(FList[middle])->Number();
            if (current < number) {
                low = middle + 1;
            } else if (current > number) {
                high = middle - 1;
            } else {
                index = middle;
                return true;
            }
        }
        index = low;
        return false;
    }

    int Find(const TObject* object) const {
        int index;
        return Find(object, index) ? index : -1;
    }

    const TEntry* FindEntry(const TObject* object) const {
        const int index = Find(object);
        return index < 0 ? nullptr : &FList[index];
    }

    bool Add(int32_t number, TPermission permission) {
        TObject* object = TTraits::FindNumber(FDatabase, number);
        if (object == nullptr) return false;
        // A file written by this list is in order; only a damaged or edited one takes the search.
        if (FList.empty() || TTraits::Object(FList.back())->Number() < number) {
            FList.push_back({object, permission});
            return true;
        }
        Store(*object, permission);
        return true;
    }

    void Copy(const TObject& object, TObject& copy) {
        const TEntry* entry = FindEntry(&object);
        if (entry != nullptr) Store(copy, entry->Permission);
    }

    void Delete(const TObject& object) {
        const int index = Find(&object);
        if (index >= 0) DeleteIndex(index);
    }

    void Delete(const TObjectArray& objects) {
        for (const TObject* object : objects) Delete(*object);
    }

    void Insert(TObject& object, TPermission permission, size_t index) {
        FList.insert(FList.begin() + static_cast<std::ptrdiff_t>(index), TEntry{&object, permission});
    }

private:
    static bool IsAdmin(const TObject* object) { return object != nullptr && TTraits::IsAdmin(*object); }

    TString EntryName(const TObject* object) const {
        const TEntry* entry = FindEntry(object);
        return PermissionName(entry ? entry->Permission : TPermission::pmNone);
    }

    void Store(TObject& object, TPermission permission) {
        int index;
        if (Find(&object, index))
            FList[index].Permission = permission;
        else
            Insert(object, permission, index);
    }

    TIdentifier& FIdentifier;
    TSecurityDatabase& FDatabase;
    TItemPermissionOwner* FItemOwner;
    TEntryArray FList;
};

}  // namespace molvex
