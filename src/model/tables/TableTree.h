#pragma once

#include <cstdint>
#include <vector>

#include "foundation/TypeString.h"

namespace molvex {

class TDataCommand;
class TTable;
class TTreeAxis;

// What "Show Table Tree" reads of its request besides the filters.
struct TTableTreeOptions {
    // [Dimension].[Tree] or [Dimension].[Tree].[Sum], and the optional subtree of that tree.
    TString Tree;
    TString Subtree;
    bool SubtreeExpand = false;
    // The depth limit: 0 or less shows every depth.
    int32_t Level = 0;
    bool SumsOnly = false;
    bool Invisibles = true;

    static TTableTreeOptions Read(const TDataCommand& command);
};

// The table tree answer of one table: the part of a tree of one of its dimensions that its
// records use. The items of the dimension that occur in the records the filters admit are taken
// into the tree's axis below the named sum, the sums left without any of them are dropped, and the
// nodes are written as Level, Type, Name, the ten captions, Attributes and Factor: in axis order, or
// a subtree's entries each followed, when expanded, by the nodes below it. The caller's item
// permissions apply to the records read and to the tree items written alike.
class TTableTree {
public:
    explicit TTableTree(TTable& table) : FTable(table) {}

    void ShowTableTree(TDataCommand& command);

private:
    // The rows of a filled axis, then Records and "OK".
    static void Write(TDataCommand& command, const TTreeAxis& axis, const TTableTreeOptions& options,
                      bool hasInvisible);
    // Every node at or below an invisible node, when the axis is walked without a subtree and
    // invisible nodes are not shown; otherwise every node's own invisible flag.
    static std::vector<uint8_t> Hidden(const TTreeAxis& axis, const TTableTreeOptions& options);

    TTable& FTable;
};

}  // namespace molvex
