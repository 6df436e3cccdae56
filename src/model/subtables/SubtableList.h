#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "command/IdentifierList.h"
#include "model/subtables/Subtable.h"

namespace molvex {

class TCommandAnswer;
class TDataCommand;
class TTable;
class TTree;
struct TSetSubtableItemsOptions;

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
    // Each guards itself. Create, copy and edit answer the subtable record; the others "OK" (with
    // Records where counted). Clear and Delete take every Subtable line, each a comma list, and
    // check every name before they change anything.
    void ClearSubtable(const TStringList& subtables, TCommandAnswer& answer);
    // The copy, named copy, holds the source and exactly the filters of the subtable copied.
    TSubtable* CopySubtable(TStringView subtable, TStringView copy, TCommandAnswer& answer);
    // With show the new subtable's record is the answer; without it nothing is written on success.
    TSubtable* CreateSubtable(TDataCommand& command, bool show);
    void DeleteSubtable(const TStringList& subtables, TCommandAnswer& answer);
    // Name and captions; a subtable's own name in another case is a new spelling, not a name taken.
    void EditSubtable(TDataCommand& command);
    // The subtable takes the source of the rows only when they went through (with IgnoreErrors,
    // those that did); one made for them with Create joins the list only then.
    void SetSubtableItems(const TSetSubtableItemsOptions& options, TDataCommand& command);
    void ShowSubtable(TStringView subtable, TCommandAnswer& answer) const;
    void ShowSubtableItems(TStringView subtable, TCommandAnswer& answer) const;

private:
    // The subtable of that name answers through show, or the refusal stands; under the guard.
    void Show(TStringView subtable, TCommandAnswer& answer, TStringView guard,
              void (TSubtable::*show)(TCommandAnswer&) const) const;

    TTable& FTable;
};

}  // namespace molvex
