#pragma once

#include <cstdint>
#include <vector>

namespace molvex {

class TDataCommand;
class TRecordRequest;
class TTable;
struct TRecordSwitches;
class TTreeAxis;

// The table tree answer of one table: the part of a tree of one of its dimensions that its
// records use. The items of the dimension that occur in the records the filters admit are taken
// into the tree's axis below the named sum, the sums left without any of them are dropped, and the
// nodes are written as Level, Type, Name, the ten captions, Attributes and Factor: in axis order, or
// a subtree's entries each followed, when expanded, by the nodes below it. The caller's item
// permissions apply to the records read and to the tree items written alike.
class TTableTree {
public:
    explicit TTableTree(TTable& table) : FTable(table) {}

    void ShowTableTree(const TRecordRequest& request, TDataCommand& command);

private:
    // The rows of a filled axis, then Records and "OK".
    static void Write(TDataCommand& command, const TTreeAxis& axis, const TRecordSwitches& options, bool hasInvisible);
    // Every node at or below an invisible node, when the axis is walked without a subtree and
    // invisible nodes are not shown; otherwise every node's own invisible flag.
    static std::vector<uint8_t> Hidden(const TTreeAxis& axis, const TRecordSwitches& options);

    TTable& FTable;
};

}  // namespace molvex
