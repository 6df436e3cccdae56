#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <unordered_set>
#include <utility>
#include <vector>

#include "command/IdentifierTexts.h"
#include "command/NameHashList.h"
#include "foundation/TypeAttribute.h"
#include "foundation/TypeString.h"
#include "model/dimensions/Item.h"

namespace molvex {

class TDimension;

// The captions an import line gives an item: those of the columns it names, the others left as
// they are.
struct TItemCaptions {
    std::array<bool, 10> Given{};
    TCaptionArray Captions{};
};

// What an import does to the items of one dimension, kept apart from it until the whole import
// went through. New items are made as the objects they will be, with the numbers they will take,
// and wait outside the dimension; existing items change at once, each keeping its former texts
// (captions and attributes; names never change) until Commit. An object dropped without Commit
// leaves the dimension exactly as it was. Lives for one command, under the database's write lock.
class TItemChanges {
public:
    explicit TItemChanges(TDimension& dimension);
    ~TItemChanges();
    TItemChanges(const TItemChanges&) = delete;
    TItemChanges& operator=(const TItemChanges&) = delete;

    // From now on the dimension counts as empty: its items are not found, and Commit deletes them
    // before the new ones go in. Only before the first Add.
    void Clear();
    // The item of that name (trimmed, any case): a new one of this import, else one of the
    // dimension; nullptr when neither.
    TItem* Find(TStringView name);
    // Start reading the memory that Find will read for a name of that hash (StrUpperTrimHash),
    // changing nothing: an import calls Prefetch for each name of a batch of rows, then
    // PrefetchEntry for each, then Find for each, so the waits for distant memory overlap
    // (TNameHashList::Prefetch).
    void Prefetch(uint64_t hash) const;
    void PrefetchEntry(uint64_t hash) const;
    // The same for the names that a batch of text rows (ImportTextRows) gives in that column,
    // each guessed from its field as it stands: a guess that misses only costs its reading.
    void PrefetchRows(const TStringList& lines, size_t count, int32_t column, char16_t separator, bool quoted);
    // A new item with the number it will take in the dimension; name and room are the caller's to
    // check. The second form gives it its captions (by index, the last ones may be missing) and
    // attributes as well.
    TItem& Add(const TString& name);
    TItem& Add(TString name, std::vector<TString> captions, TAttributeArray attributes);
    // The given captions and, with attributes, all attributes of an item that Find or Add gave.
    void Edit(TItem& item, const TItemCaptions& captions, const TAttributeArray* attributes);

    // Hands the changes to the dimension: its items deleted first after Clear, the changed items
    // kept as they are now, then the new items in the order they were made, each handed to the
    // trees that take new items, and the name indexes rebuilt once.
    void Commit();

private:
    uint32_t NextNumber();
    TItem& Insert(std::unique_ptr<TItem> item);
    // The slot of a name in the index of new items: its own, or the empty one it would take.
    size_t Probe(TStringView name, uint32_t hash) const;
    // StrUpperTrimHash of a name, taken from the rows of PrefetchRows when one of the next two
    // was guessed right.
    uint64_t NameHash(TStringView name);
    void Grow();

    TDimension* FDimension;
    bool FCleared = false;
    bool FCommitted = false;
    std::vector<std::unique_ptr<TItem>> FNew;
    // The index of the new items by name: open addressing over their positions (plus one; 0 is an
    // empty slot) with the hash of each name beside it, so no name is kept twice.
    struct TSlot {
        uint32_t Hash = 0;
        uint32_t Position = 0;
    };
    std::vector<TSlot> FSlots;
    // The names of the new items for the dimension's name hash, made as the items are.
    TNameHashList<TIdentifier>::TReadyNames FNewNames;
    // The names the rows of the batch shown to PrefetchRows were guessed to have, with their hashes,
    // and the row the next Find likely comes from: its name's hash then needs no second reckoning.
    std::vector<TStringView> FRowNames;
    std::vector<uint64_t> FRowHashes;
    size_t FRowNext = 0;
    // Where the last Find looked for a name that no new item has.
    bool FProbed = false;
    TString FProbedName;
    uint64_t FProbedHash = 0;
    size_t FProbedSlot = 0;
    // The existing items changed so far, each with its texts as they were before.
    std::vector<std::pair<TItem*, TIdentifierTextsRef>> FSaved;
    std::unordered_set<const TItem*> FSavedItems;
    // Whether the new items were made in name order, each name after the one before.
    bool FNewInNameOrder = true;
    // The next free number is searched from here: the list position and the number it stands at.
    size_t FScan = 0;
    int32_t FCandidate = 1000;
};

}  // namespace molvex
