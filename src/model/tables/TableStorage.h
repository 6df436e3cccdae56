#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "foundation/TypeEncoding.h"
#include "foundation/TypeString.h"
#include "model/dimensions/Item.h"
#include "model/dimensions/TypeDimension.h"
#include "model/links/TypeLink.h"
#include "storage/Storage.h"

namespace molvex {

class THttpCommandStrings;
class TFileReader;
class TFileWriter;
class TLink;
class TLinkList;
class TModelDatabase;
class TRecordCache;
class TTable;
class TTableStorage;
class TTextExport;

// The table's visual script of calculated fields, as the storage drives it: it runs on every
// record a write changes and follows the field list when fields move or go. Tables have none until
// the visual scripts are built; the storage then skips every step that would call it.
class TTableVisual {
public:
    virtual ~TTableVisual() = default;
    // Whether the visual computes anything ("Visual" of the table's record).
    virtual bool HasGroups() const = 0;
    // Sets the calculated fields of the record.
    virtual void Run(TTableStorage& storage, std::span<const int32_t> items, TRecordRef record, bool isNew) = 0;
    // The calculated fields computed on the values a write would leave in a record (isNew: a
    // record the write makes), before the write: value takes them. False with "Invalid number."
    // (Field, Number) when one would be a Double that is not finite. Between BeginCheck and
    // EndCheck the visual's state moves on from record to record as in the runs, so a write checks
    // its records in the order it writes them; EndCheck puts the state back.
    // Only a visual that computes a Double needs the check.
    virtual bool StoresDoubles() const { return false; }
    virtual void BeginCheck() {}
    virtual bool Check(std::span<const int32_t>, TStorageValue&, bool, THttpCommandStrings&) { return true; }
    virtual void EndCheck() {}
    virtual void DeleteFields(TStorageFieldKind kind, const std::vector<int32_t>& indexes) = 0;
    virtual void MoveField(TStorageFieldKind kind, bool up, int32_t index) = 0;
    // Whether a group computes the Double (String) field ("VisualScript" of the table's fields).
    virtual bool ComputesField(TStorageFieldKind kind, int32_t index) const = 0;
    // The "Visual" section of the storage file, its name written (read) by the storage.
    virtual void SaveSection(TFileWriter& writer) const = 0;
    virtual bool LoadSection(TFileReader& reader, int32_t version) = 0;
};

// A link between two tables as the storage drives it: a new record of the destination pulls its
// linked Doubles, every change of a source record is pushed along with its mark (1 new, 0 changed,
// -1 removed), and clearing the source clears what the link fed. The link list fills the storage's
// link arrays; until links are built they stay empty.
class TTableLink {
public:
    virtual ~TTableLink() = default;
    virtual bool IsDerivation() const = 0;
    virtual void DestinationValue(TTableStorage& destination, std::span<const int32_t> items, TRecordRef record) = 0;
    virtual void SourceValue(std::span<const int32_t> items, const TStorageValue& change, int32_t mark) = 0;
    virtual void ClearDestination() = 0;
};

// The record store of one table: the engine's storage with the table's rules around it. Every
// record change of a table goes through SetTableRecord (or its cache form) and ends in
// AfterSetTableRecord, so that the visual and the links see every change; fields of a table are
// always of the kind Set.
class TTableStorage : public TStorage {
public:
    // table is nullptr for the scratch storage that "Create Table" builds the structure in.
    TTableStorage(TTable* table, TModelDatabase& database);
    ~TTableStorage();

    TTable* Table() const { return FTable; }
    TModelDatabase& Database() const { return FDatabase; }

    // ---- Links and visual ------------------------------------------------------------------------
    int32_t SourceLinksCount() const { return static_cast<int32_t>(FSourceLinks.size()); }
    int32_t DestinationLinksCount() const { return static_cast<int32_t>(FDestinationLinks.size()); }
    TTableLink* SourceLink(int32_t index) const;
    TTableLink* DestinationLink(int32_t index) const;
    void AddSourceLink(TTableLink& link) { FSourceLinks.push_back(&link); }
    void AddDestinationLink(TTableLink& link) { FDestinationLinks.push_back(&link); }
    void DeleteLink(const TTableLink& link);
    // Whether a derivation link feeds the table; its records with a derivation count belong to it.
    bool CheckDestinationDerivation() const;
    // Asked of the destination of a new link: a table that feeds a link already may not become a
    // destination ("Link is recursion."), which keeps every chain of links free of circles.
    bool CheckRecursion(THttpCommandStrings& output) const;
    // "Link is active." with Double= and Link= when a written Double is fed by a destination link.
    bool CheckDestinationLinks(THttpCommandStrings& output, std::span<const TStorageDouble> doubles) const;
    bool CheckDestinationLinks(THttpCommandStrings& output, const std::vector<TStorageDoubleArray>& doubles) const;
    // Whether a destination link feeds the named Double.
    bool CheckDestinationLinkField(TStringView field) const;
    // The fed Doubles with the first link that feeds each, sorted by name ignoring case.
    void LoadDestinationLinkInfos(TLinkInfoArray& infos) const;

    // ---- What a link does to its tables ----------------------------------------------------------
    // On a derivation destination: the record of the items (found or made) gains the change of
    // the pairs, and its derivation count moves by mark; at 0 or below the record goes.
    void SetSourceValue(TLink& link, std::span<const int32_t> items, const TStorageValue& change, int32_t mark);
    // On a plain destination: every existing record the match reaches gains the change; none is made.
    void UpdateSourceValue(TLink& link, const TLinkLevelMatchArray& match, const TStorageValue& change);
    // On the source: the linked Doubles of a new destination record become the sums of the source
    // records the match reaches.
    void UpdateDestinationValue(TLink& link, const TLinkLevelMatchArray& match, TTableStorage& destination,
                                TRecordRef record);
    // On the source: every record pushed through a new link, as new.
    void InitLink(TLink& link);
    // On the destination: the linked Doubles of every record set to 0 through the write path.
    void ClearDestinationValue(TLink& link);
    // The database's link list, reached through a link of the table; nullptr without links.
    TLinkList* LinkList() const;
    TTableVisual* Visual() const { return FVisual.get(); }
    // The visual that replaces the table's; the calculated fields of every record are then
    // recomputed (InitVisual).
    void SetVisual(std::unique_ptr<TTableVisual> visual);
    bool HasVisual() const { return FVisual && FVisual->HasGroups(); }
    bool ChecksVisual() const { return FVisual && FVisual->StoresDoubles(); }
    void InitVisual();
    // Whether the visual, computed on the values the write of doubles and strings (add: added) would
    // leave in the record of items, stores only finite Doubles; otherwise "Invalid number." with
    // Field and Number, and false. Changes nothing.
    bool CheckVisual(std::span<const int32_t> items, std::span<const TStorageDouble> doubles,
                     std::span<const TStorageString> strings, bool add, THttpCommandStrings& output);

    // ---- Structure (the table checks the names and the emptiness first) ----------------------------
    void CreateDoubles(const TStringList& names);
    void CreateStrings(const TStringList& names);
    // Each dimension's level goes, in the given order; only on an empty table.
    void DeleteDimensions(const TDimensionArray& dimensions);
    void MoveDimension(bool up, int32_t level);
    void MoveDouble(bool up, int32_t index);
    void MoveString(bool up, int32_t index);
    // Indexes ascending and distinct; the visual drops its uses of them and recomputes every record.
    void DeleteDoubles(const std::vector<int32_t>& indexes);
    void DeleteStrings(const std::vector<int32_t>& indexes);
    // Every record goes, and what the source links fed into their destinations; the old count.
    int64_t Clear();

    // ---- The write path --------------------------------------------------------------------------
    // Writes one record (items one per level) and propagates the change: see AfterSetTableRecord.
    TRecordRef SetTableRecord(std::span<const int32_t> items, std::span<const TStorageDouble> doubles,
                              std::span<const TStorageString> strings, bool add, bool& isNew);
    // The same through a record cache, for writers of many records in key order.
    TRecordRef SetTableRecordCache(std::span<const int32_t> items, std::span<const TStorageDouble> doubles,
                                   std::span<const TStorageString> strings, TRecordCache& cache, bool add, bool& isNew);
    // What follows every change of a record: a new record pulls its linked Doubles from the
    // destination links, the visual computes its fields, and the difference to oldValue (the whole
    // record without one) goes to every source link. The link a change arrived through (from) is
    // skipped, so nothing is sent back along it. The record reference may change on the way
    // (a visual's write), so the current one is answered.
    TRecordRef AfterSetTableRecord(const TTableLink* from, std::span<const int32_t> items,
                                   const TStorageValue* oldValue, TRecordRef record, bool isNew);

    // ---- Removal and items in use ----------------------------------------------------------------
    // Removes every record keyed by one of the items (sorted by number) on the dimension's level; a
    // dimension not in the table removes nothing. The number removed.
    int64_t DeleteItems(const TDimension& dimension, const TItemArray& items);
    // Removes the records whose Doubles are all 0 and Strings all empty; the number removed.
    int64_t Clean();
    // Removes every record the walk's accept reaches and test holds for, handing each back with its
    // values; the source links learn of each as a removal. Records that a derivation link owns stay.
    template <typename TAccept, typename TTest>
    int64_t SaveAndDeleteRecords(TAccept&& accept, TTest&& test, TStorageRecordArray* records);
    // Removes from items (sorted by number) every item that a record uses on the dimension.
    void UnusedItems(const TDimension& dimension, TItemArray& items) const;
    // The item numbers used on the dimension's level, ascending; none when it has no level.
    std::vector<int32_t> GetItems(const TDimension& dimension) const;
    // Recounts the records from the storage (nothing to do for the engine, kept for the table).
    void UpdateRecordsCount() {}

    // ---- Files -----------------------------------------------------------------------------------
    // Storages/<number>.temp (save) and Storages/<number>.tdat (load, into an empty storage).
    bool SaveFile(THttpCommandStrings& output, int32_t number) const;
    bool LoadFile(THttpCommandStrings& output, int32_t number);
    // Tables/<number>#<name>: the records as TAB-separated text; false on any failure, with no message.
    bool SaveText(TTextExport& files, int32_t number, const TString& name, bool brackets, TTextEncoding coding) const;

private:
    // The visual drops its uses of the deleted fields of kind and recomputes every record.
    void FieldsDeleted(TStorageFieldKind kind, const std::vector<int32_t>& indexes);
    // A record's removal as the source links see it: its Doubles negated, mark -1.
    void SendRemoval(std::span<const int32_t> items, TRecordRef record);
    // Whether a derivation link owns the record, so no removal may take it.
    bool Derived(TRecordRef record) const;
    // The pairs' changes added into the record, then the propagation as a change through the link.
    TRecordRef AddLinked(TLink& link, std::span<const int32_t> items, TRecordRef record,
                         std::span<const TStorageDouble> additions);

    // The write whose change the source links are being given, and the link it is at.
    struct TPendingChange {
        const int32_t* Items = nullptr;
        const TStorageValue* Change = nullptr;
        size_t Link = 0;
    };

    TTable* FTable;
    TModelDatabase& FDatabase;
    TPendingChange FPending;
    TStorageValue FOldScratch;
    TStorageValue FChangeScratch;
    TStorageValue FCheckScratch;
    std::vector<TTableLink*> FSourceLinks;
    std::vector<TTableLink*> FDestinationLinks;
    std::unique_ptr<TTableVisual> FVisual;
};

template <typename TAccept, typename TTest>
int64_t TTableStorage::SaveAndDeleteRecords(TAccept&& accept, TTest&& test, TStorageRecordArray* records) {
    const bool derivation = CheckDestinationDerivation();
    return DeleteRecords(accept, [&](const int32_t* items, uint32_t position) {
        if (!test(items, position)) return false;
        if (derivation && Derived(position)) return false;
        const std::span<const int32_t> key(items, static_cast<size_t>(DimensionsCount()));
        if (records) {
            TStorageRecord& record = records->emplace_back();
            record.Items.assign(key.begin(), key.end());
            TStorageValue value;
            GetValue(position, value);
            record.Doubles = std::move(value.Doubles);
            record.Strings = std::move(value.Strings);
        }
        SendRemoval(key, position);
        return true;
    });
}

}  // namespace molvex
