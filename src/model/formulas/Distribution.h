#pragma once

#include <cstdint>
#include <optional>
#include <unordered_map>

#include "command/Identifier.h"
#include "foundation/TypeEncoding.h"
#include "model/formulas/TypeDistribution.h"
#include "model/trees/TypeTree.h"

namespace molvex {

class TCommandAnswer;
class TDataCommand;
class TDimension;
class THttpCommandStrings;
class TModelDatabase;
class TTextExport;
class TUser;

// A named list of items of one dimension, each with a factor, that weights the items against each
// other when values are spread over them. The entries keep the order they were added in; an item
// stands at most once, which the commands and the import see to (AddItem itself does not ask).
// The dimension's distribution list owns it; its captions and attributes are its own.
class TDistribution : public TIdentifier {
public:
    explicit TDistribution(TDimension& dimension);

    TDimension& Dimension() const { return *FDimension; }
    TModelDatabase* Database() const;
    const TDistributionItemArray& Items() const { return FItems; }
    size_t Count() const { return FItems.size(); }

    // The position of the item's entry; -1 when the distribution does not hold it.
    int Find(const TItem& item) const;
    void AddItem(TItem& item, double factor);
    // Every entry, or those of the given items, the others keeping their order; the number removed.
    void DeleteItems();
    int32_t DeleteItems(const TIdentifierArray& items);
    // The entries of source replace the own; name, number and captions stay. With a date offset in
    // a main date dimension every item is shifted by that many units of its own level.
    void Assign(const TDistribution& source, int32_t dateOffset);
    // The entries the user may see, in list order, and the sum of their factors.
    void LoadItemFactor(const TUser* user, TItemFactorArray& items, double& sum) const;

    // ---- Commands (each reads its parameters from the command and answers through it) ----
    // The values of the distribution record: Distribution, Caption1 to Caption10, Items
    // (the entries the user may see).
    void WriteRecord(TCommandAnswer& command) const;
    // Item, Caption1 to Caption10 and Factor of the entries the user may see.
    void ShowDistributionItems(TCommandAnswer& command) const;
    // The Item lines' [item].[factor] entries, all checked before any changes: added, or given
    // their new factors. Delete takes plain item names and ignores those the distribution lacks.
    void CreateDistributionItem(TDataCommand& command);
    void EditDistributionItem(TDataCommand& command);
    // "Delete Distribution Item": each value a list of item names; every name is checked before the
    // first entry goes. The entries deleted, or nothing after the error of the first name not found.
    std::optional<int32_t> DeleteDistributionItems(const TStringList& names, THttpCommandStrings& output);

    // ---- Files ----
    // Distributions/<dimension number>_<distribution number>.<ext>.
    TString FilePath(TStringView ext) const;
    // A missing file loads as no entries; entries of items the dimension no longer holds are left
    // out.
    bool LoadFile(THttpCommandStrings& output);
    bool SaveFile(THttpCommandStrings& output) const;
    // The text copy of the export: Distributions/<dimension number>#<dimension name>_<distribution
    // number>#<distribution name>.txt, a header and one row per entry.
    bool SaveText(TTextExport& files, int32_t dimensionNumber, const TString& dimensionName, bool brackets,
                  TTextEncoding coding) const;

private:
    struct TEntry {
        TItem* Item;
        double Factor;
    };
    // The entries of the Item lines, each item once with its first factor: "Invalid item.", "Not
    // found." with Item=, "Invalid number." with Number=, and with held the refusal of an item the
    // distribution holds (create) or lacks (edit).
    bool ParseEntries(TDataCommand& command, bool create, std::vector<TEntry>& entries) const;
    void Reindex();

    TDimension* FDimension;
    TDistributionItemArray FItems;
    // The position of each entry by its item's number.
    std::unordered_map<int32_t, size_t> FIndex;
};

}  // namespace molvex
