#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/FileReader.h"
#include "foundation/FileWriter.h"
#include "model/dimensions/Dimension.h"
#include "model/dimensions/ItemPermission.h"
#include "model/dimensions/ModelDatabase.h"

namespace molvex {

class TTree;

// The restrictions one kind of holder (roles or users) has on the items of one dimension: at most
// one entry per holder, sorted by the holder's number, never for an admin. Entries are held by
// pointer, so an entry found stays where it is while others come and go. Every change of an
// entry, its permitted items included, counts up Version, by which the permitted sets made from
// the entries are known to be current. TTraits names the holder:
//   TObject, TEntry                the holder and the entry type, TEntry(dimension, holder)
//   kSection                       the name the section is saved under
//   Object(entry)                  the entry's holder
//   IsAdmin(object)                true for a holder that sees every item without an entry
//   FindNumber(database, number)   the holder of that number, or nullptr
template <typename TTraits>
class TItemPermissionList {
public:
    using TObject = typename TTraits::TObject;
    using TEntry = typename TTraits::TEntry;
    using TObjectArray = std::vector<TObject*>;

    explicit TItemPermissionList(TDimension& dimension) : FDimension(dimension) {}
    TItemPermissionList(const TItemPermissionList&) = delete;
    TItemPermissionList& operator=(const TItemPermissionList&) = delete;

    size_t Count() const { return FList.size(); }
    const TEntry& operator[](size_t index) const { return *FList[index]; }
    uint64_t Version() const { return FVersion; }

    // Found: true and the entry's index; not found: false and the index where the holder belongs;
    // no holder: false and -1.
    bool Find(const TObject* object, int& index) const {
        if (object == nullptr) {
            index = -1;
            return false;
        }
        const auto at = std::lower_bound(FList.begin(), FList.end(), object->Number(),
                                         [](const std::unique_ptr<TEntry>& entry, int32_t number) {
                                             return TTraits::Object(*entry)->Number() < number;
                                         });
        index = static_cast<int>(at - FList.begin());
        return at != FList.end() && TTraits::Object(**at) == object;
    }

    const TEntry* FindEntry(const TObject* object) const {
        int index;
        return Find(object, index) ? FList[static_cast<size_t>(index)].get() : nullptr;
    }

    // The setter: every holder but the admins is restricted to the items below the sums and to the
    // items, an entry made where there is none; without sums and items the holders' entries go,
    // and an admin keeps none.
    void Set(const TObjectArray& objects, const TSourceTreeSumArray& sums, const TItemArray& items) {
        const TEntry* first = nullptr;
        for (TObject* object : objects) {
            if (TTraits::IsAdmin(*object) || (sums.empty() && items.empty())) {
                Delete(*object);
                continue;
            }
            TEntry& entry = Insert(*object);
            // The holders of one call share one set, resolved once.
            if (first)
                entry.Assign(*first);
            else
                entry.SetSources(sums, items);
            first = &entry;
        }
        ++FVersion;
    }

    // The copy gets the holder's restriction, or loses its own when the holder has none.
    void Copy(const TObject& object, TObject& copy) {
        if (const TEntry* entry = FindEntry(&object))
            Insert(copy).Assign(*entry);
        else
            Delete(copy);
        ++FVersion;
    }

    void DeleteIndex(size_t index) {
        FList.erase(FList.begin() + static_cast<std::ptrdiff_t>(index));
        ++FVersion;
    }

    void Delete(const TObject& object) {
        int index;
        if (Find(&object, index)) DeleteIndex(static_cast<size_t>(index));
    }

    void Delete(const TObjectArray& objects) {
        for (const TObject* object : objects) Delete(*object);
    }

    // Items of the dimension are deleted (sorted by number), or all of them: they leave every
    // entry, and the entries stay, admitting what is left.
    void DeleteItems(const TItemArray& items) {
        for (const auto& entry : FList) entry->DeleteItems(items);
        ++FVersion;
    }

    void DeleteItems() {
        for (const auto& entry : FList) entry->DeleteItems();
        ++FVersion;
    }

    // The notifications of the trees, handed to every entry. An entry that a changed or deleted
    // tree leaves without sources goes: what restricted its holder is gone, and the holder sees
    // every item again. Entries the notification does not touch stay as they are.
    void ChangeTree(const TTree& tree) {
        std::erase_if(FList,
                      [&](const std::unique_ptr<TEntry>& entry) { return entry->ChangeTree(tree) && entry->Empty(); });
        ++FVersion;
    }

    void ChangeTreeSum(const TTree& tree, TStringView oldName, TStringView newName) {
        for (const auto& entry : FList) entry->ChangeTreeSum(tree, oldName, newName);
        ++FVersion;
    }

    void ChangeTreeList(const TTree& tree) {
        for (const auto& entry : FList) entry->ChangeTreeList(tree);
        ++FVersion;
    }

    void DeleteTree(const std::vector<TTree*>& trees) {
        std::erase_if(FList,
                      [&](const std::unique_ptr<TEntry>& entry) { return entry->DeleteTree(trees) && entry->Empty(); });
        ++FVersion;
    }

    void AddTopItem(const TTree& tree, TItem& item) {
        for (const auto& entry : FList)
            if (entry->AddTopItem(tree, item)) ++FVersion;
    }

    void CheckSources() {
        for (const auto& entry : FList) entry->CheckSources();
        ++FVersion;
    }

    // The count, then per entry the holder's number and the entry body.
    void SaveSection(TFileWriter& writer) const {
        writer.WriteString(TTraits::kSection);
        writer.WriteInteger(static_cast<int32_t>(FList.size()));
        for (const auto& entry : FList) {
            writer.WriteInteger(TTraits::Object(*entry)->Number());
            entry->SaveBody(writer);
        }
    }

    // The values of a section, its name already read; they replace the entries. An entry whose
    // holder is no longer in the database is read and dropped. The entries are sorted by holder
    // afterwards, a later entry of a holder replacing an earlier one.
    bool LoadSection(TFileReader& reader, int32_t version) {
        int32_t count = 0, number = 0;
        if (!reader.ReadInteger(count)) return false;
        if (count < 0) {
            reader.Fail(u"Invalid property value");
            return false;
        }
        FList.clear();
        ++FVersion;
        TSecurityDatabase* database = FDimension.Database();
        bool read = true;
        for (int32_t i = 0; i < count && read; ++i) {
            TItemPermission body(FDimension);
            read = reader.ReadInteger(number) && body.LoadBody(reader, version);
            TObject* object = database ? TTraits::FindNumber(*database, number) : nullptr;
            if (!read || !object) continue;
            auto entry = std::make_unique<TEntry>(FDimension, *object);
            static_cast<TItemPermission&>(*entry) = std::move(body);
            FList.push_back(std::move(entry));
        }
        std::stable_sort(FList.begin(), FList.end(), [](const auto& a, const auto& b) {
            return TTraits::Object(*a)->Number() < TTraits::Object(*b)->Number();
        });
        const auto sameHolder = [](const auto& a, const auto& b) { return TTraits::Object(*a) == TTraits::Object(*b); };
        for (size_t i = 1; i < FList.size();) {
            if (sameHolder(FList[i - 1], FList[i]))
                FList.erase(FList.begin() + static_cast<std::ptrdiff_t>(i) - 1);
            else
                ++i;
        }
        return read && !reader.Failed();
    }

private:
    // The holder's entry, a new empty one at its sorted place when there is none.
    TEntry& Insert(TObject& object) {
        int index;
        if (!Find(&object, index)) FList.insert(FList.begin() + index, std::make_unique<TEntry>(FDimension, object));
        return *FList[static_cast<size_t>(index)];
    }

    TDimension& FDimension;
    std::vector<std::unique_ptr<TEntry>> FList;
    uint64_t FVersion = 0;
};

}  // namespace molvex
