#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <vector>

#include "command/Identifier.h"
#include "model/links/TypeLink.h"
#include "model/tables/TableStorage.h"
#include "storage/RecordCache.h"

namespace molvex {

class TCommandAnswer;
class TDimension;
class TTable;

// A link from the Doubles of a source table into Doubles of a destination table. The mapping is
// held as arrays indexed by level, and what a push needs of the dimensions (the fixed item
// numbers, the destination level of every mapped source level, the date conversions) is compiled
// once and kept until a dimension's items change, so a record pushed costs no allocation and no
// name lookup.
class TLink : public TIdentifier, public TTableLink {
public:
    TLink() = default;
    ~TLink() override;

    TTableStorage* SourceStorage() const { return FSource; }
    TTableStorage* DestinationStorage() const { return FDestination; }
    const TLinkDimensionArray& Dimensions() const { return FDimensions; }
    const TLinkFieldArray& Doubles() const { return FDoubles; }
    int32_t DimensionsCount() const { return static_cast<int32_t>(FDimensions.size()); }
    int32_t DoublesCount() const { return static_cast<int32_t>(FDoubles.size()); }
    bool Derivation() const { return FDerivation; }
    void SetDerivation(bool derivation) { FDerivation = derivation; }

    // ---- Mapping ---------------------------------------------------------------------------------
    // Both storages, and every source dimension mapped onto the same destination dimension, or a
    // date (time) dimension onto the destination's first date (time) dimension; the rest lkNone.
    void Init(TTableStorage& source, TTableStorage& destination);
    // False when the dimension is not in the source, or already fixed or summed.
    bool AddSum(const TDimension& dimension);
    bool AddFixed(TItem& item);
    void AddDouble(int32_t source, int32_t destination) { FDoubles.push_back({source, destination}); }
    // On the source side (source) or the destination side, indexes old and new trade places.
    void MoveDouble(bool source, int32_t oldIndex, int32_t newIndex);
    // On one side: a pair on the index goes, higher indexes move down by one.
    void DeleteDouble(bool source, int32_t index);
    int32_t FindSourceDouble(int32_t source) const;
    int32_t FindSourceField(TStringView field) const;
    int32_t FindDestinationField(TStringView field) const;
    // Whether the pair list feeds the destination Double.
    bool FeedsDouble(int32_t destination) const;
    // The dimension has a fixed item (among items).
    bool FindDimension(const TDimension& dimension) const;
    bool FindItem(const TDimension& dimension, const std::vector<const TItem*>& items) const;
    // Unregisters the link from both storages.
    void Detach();

    // ---- TTableLink ------------------------------------------------------------------------------
    bool IsDerivation() const override { return FDerivation; }
    void DestinationValue(TTableStorage& destination, std::span<const int32_t> items, TRecordRef record) override;
    void SourceValue(std::span<const int32_t> items, const TStorageValue& change, int32_t mark) override;
    void ClearDestination() override;
    // The first fill of the destination as one consolidation of the source onto the destination's
    // levels, each result record pushed once with its sums (and, for a derivation, the number of
    // source records it stands for): the records, values and counts of pushing every source record.
    // False when a coarser source level feeds a finer destination level, which a consolidation
    // cannot express; the caller then pushes the records one by one.
    bool FillConsolidated();

    // ---- What the storages read while they apply a push --------------------------------------
    // The destination Doubles of the pairs with the source values of the change, to add.
    std::span<const TStorageDouble> Additions(const TStorageValue& change);
    TStorageValue& OldValue() { return FOld; }
    TRecordCache& DestinationCache() { return FCache; }

    // ---- Answers and files -----------------------------------------------------------------------
    void ShowLink(TCommandAnswer& answer) const;
    void WriteRecord(TCommandAnswer& answer) const;
    void ShowLinkFields(TCommandAnswer& answer) const;
    // Links/<number>.temp; Links/<number>.tdat read into a link with no tables yet. A missing file
    // answers true and leaves the link without tables (missing).
    bool SaveFile(THttpCommandStrings& output) const;
    bool LoadFile(THttpCommandStrings& output, TStringView directory, const std::function<TTable*(int32_t)>& findTable,
                  bool& missing);
    // The tables of the link (set by the list before Init, read back by the file).
    void SetTables(TTable& source, TTable& destination);
    // The tables a loaded link names, to register with once the parallel phase is over.
    TTable* LoadedSource() const { return FLoadedSource; }
    TTable* LoadedDestination() const { return FLoadedDestination; }
    void Attach();

private:
    struct TDestLevel {
        int32_t Source = 0;
        int32_t Destination = 0;
        // The source item converted into the destination's dimension (a finer source), or the
        // destination's items converted into the source's (a finer destination); neither when the
        // two levels share their dimension.
        const TItemConversion* Down = nullptr;
        const TItemConversion* Up = nullptr;
    };
    struct TFixedLevel {
        int32_t Level = 0;
        int32_t Item = 0;
    };

    // Rebuilds the compiled mapping when it is missing or a dimension's items changed since.
    void Compile();
    bool Stale() const;
    TDimension* LevelDimension(const TTableStorage& storage, int32_t level) const;
    void LogDropped(const char* what, const std::exception& error) const;

    TTableStorage* FSource = nullptr;
    TTableStorage* FDestination = nullptr;
    TLinkDimensionArray FDimensions;
    TLinkFieldArray FDoubles;
    bool FDerivation = false;
    TTable* FLoadedSource = nullptr;
    TTable* FLoadedDestination = nullptr;

    // Compiled mapping.
    bool FCompiled = false;
    std::vector<TFixedLevel> FFixed;
    std::vector<TDestLevel> FDest;
    std::vector<std::shared_ptr<const TItemConversion>> FConversions;
    std::vector<std::pair<const TDimension*, uint64_t>> FGenerations;
    // Scratch of the pushes, sized once.
    std::vector<int32_t> FDestItems;
    TLinkLevelMatchArray FDestMatch;
    TLinkLevelMatchArray FSourceMatch;
    std::vector<TStorageDouble> FAdd;
    TStorageValue FOld;
    TRecordCache FCache;
};

}  // namespace molvex
