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
    // All items of the dimension are about to go.
    void DeleteAllItems(const TDimension& dimension);
    // Whether the table's storage holds the dimension, a date (time) dimension counting for any.
    bool HoldsDimension(const TDimension& dimension) const;

    // ---- Files -----------------------------------------------------------------------------------
    // Subtables/<table number>_List.tdat, then every subtable's file in list order; the first
    // failure ends the load. A missing list file is a table without subtables.
    bool LoadFile(THttpCommandStrings& output);
    // Subtables/<table number>_List.temp (also with no subtables), then every subtable's .temp.
    bool SaveFile(THttpCommandStrings& output) const;
    TString ListFilePath(TStringView ext) const;

    // ---- Commands --------------------------------------------------------------------------------

private:
    TTable& FTable;
};

}  // namespace molvex
