#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "command/IdentifierList.h"
#include "model/subtables/Subtable.h"

namespace molvex {

class TDataCommand;
class TTable;
class TTree;

// The subtables of one table, in number order (new ones take the lowest free number from 1000). Its
// key word is "Subtable", so the shared parsers read SUBTABLE and answer Subtable=<name>.
class TSubtableList : public TTypedIdentifierList<TSubtable> {
public:
    explicit TSubtableList(TTable& table);
    ~TSubtableList() override;

    TTable& Table() const { return FTable; }
    // The subtable of that name (trimmed, ignoring case), nullptr when there is none.
    TSubtable* FindSubtable(TStringView name) const;

    // ---- Reactions, forwarded to every subtable ----------------------------------------------------
    // Only when the table's storage holds the tree's dimension (a date or time tree counts for any
    // date or time dimension of the table).
    void ChangeTree(const TTree& tree);
    void ChangeTreeSum(const TTree& tree, TStringView oldName, TStringView newName);
    void ChangeTreeList(const TTree& tree);
    void DeleteTree(const std::vector<TTree*>& trees);
    void DeleteDimension(const TDimension& dimension);
    void DeleteDimensions(const std::vector<const TDimension*>& dimensions);
    void DeleteItems(const std::vector<TItem*>& items);

    // ---- Files -----------------------------------------------------------------------------------

    // ---- Commands --------------------------------------------------------------------------------

private:
    bool HoldsDimension(const TDimension& dimension) const;

    TTable& FTable;
};

}  // namespace molvex
