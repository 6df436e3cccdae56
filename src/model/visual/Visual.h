#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "foundation/TypeString.h"
#include "model/visual/TypeVisual.h"
#include "model/visual/VisualGroup.h"

namespace molvex {

class TDataCommand;
class TFileReader;
class TFileWriter;
class THttpCommandStrings;
class TVisualReference;

// Why the runs of a request's visual ended before its rows did: its budget of time was spent, or a
// function would have built a text longer than kVisualMaxTextLength.
enum class TVisualEnd : uint8_t { veNone, veBudget, veTextLength };

// The totals over all answer rows of a consolidation, per Double field by its index, and the
// number of rows; the totals functions read them.
struct TVisualTotals {
    int32_t Count = 0;
    std::span<const double> Max;
    std::span<const double> Min;
    std::span<const double> Sum;
};

// The running position (from 1) and running sums per Double field up to the row being computed.
struct TVisualCumulated {
    int32_t Index = 0;
    std::span<const double> Sum;
};

// A visual script: groups that each compute one output field of a record or row by a tree of
// function items. It is built from parameter lines (Parse) or from the visual section of a storage
// file (LoadFile); either way every group is linked and compiled once, and Run then computes the
// fields of one record after another.
class TVisual {
public:
    // reference: the owner's fields, which outlive the visual; nullptr knows the variables only.
    TVisual(TVisualSource source, const TVisualReference* reference);
    ~TVisual();
    TVisual(const TVisual&) = delete;
    TVisual& operator=(const TVisual&) = delete;

    TVisualSource Source() const { return FSource; }
    const TVisualReference* Reference() const { return FReference; }
    // The request a visual is parsed and run for, for the functions that read other objects of its
    // database (Lookup); nullptr for a visual that outlives its request, as a table's own does.
    TDataCommand* Command() const { return FCommand; }
    // Also the stop of the request's database, which a long parse looks at, and the start of the
    // request's budget (the server's VisualBudgetMilliseconds); without a command there is none.
    void SetCommand(TDataCommand* command);
    // The threads a function may use for one walk of a table of at least parallelRecords records
    // (Lookup's grouped walk): the request's PARALLEL switch and the server's threads per query.
    // One thread unless the owner sets more.
    void SetThreads(int32_t threads, int64_t parallelRecords) {
        FThreads = threads;
        FParallelRecords = parallelRecords;
    }
    int32_t Threads(int64_t records) const { return records >= FParallelRecords ? FThreads : 1; }

    // The time a request's visual may take from its command on, over its parse and its runs. The
    // clock is read within a row too, between its function calls, so one slow row cannot hold the
    // database past it. Once it is spent, or a function of the request's visual refused a text past
    // kVisualMaxTextLength, the runs end (Run computes nothing more), and the owner answers the
    // error EndError writes rather than rows the visual left as they were. A table's own visual,
    // which the writes of many requests run, has no budget, and a refused text only ends its run.
    void SetBudget(std::chrono::milliseconds budget);
    // For runs whose cost a run before has measured within the budget (the writes after their
    // check): they go to the end.
    void ClearBudget() { FBudgeted = false; }
    bool Ended() const { return FEnd != TVisualEnd::veNone; }
    // Whether the runs ended, then with "Visual takes too long." and Seconds, or "Visual too
    // large." and MaxTextLength written.
    bool EndError(THttpCommandStrings& output) const;
    // The same after a read of the clock, for an owner that must know the budget held up to now
    // (a write, before its first change).
    bool CheckEnd(THttpCommandStrings& output);

    // One step of the runs, a row begun or a function called: false once the budget is spent. The
    // clock is read every so many steps, and at every step once steps take long enough that a read
    // costs nothing beside them.
    bool Step() { return --FClockSteps != 0 || ReadClock(); }
    // Whether a function may build a text of that length; otherwise the function is to fail, and
    // the run has refused a text (TextError), which ends a budgeted request's runs.
    bool TextFits(size_t length) { return length <= static_cast<size_t>(kVisualMaxTextLength) || RefuseText(); }
    // The same for a function that knows only that its text would be too long: always false.
    bool RefuseText();
    // Whether a function of the last run refused a text, then with "Visual too large." and
    // MaxTextLength written.
    bool TextError(THttpCommandStrings& output) const;
    // The consolidation row being computed; nullptr while the visual runs on a record or the owner
    // set none. The owner keeps it alive for the run.
    const TVisualRow* Row() const { return FRow; }
    void SetRow(const TVisualRow* row) { FRow = row; }
    // The parameter lines the last parse handled, as given, with each group text expanded.
    const TStringList& Text() const { return FText; }
    int32_t GroupCount() const { return static_cast<int32_t>(FGroups.size()); }
    TVisualGroup& Group(int32_t index) const { return *FGroups[static_cast<size_t>(index)]; }
    TVisualGroup* ActiveGroup() const { return FGroups.empty() ? nullptr : FGroups.back().get(); }
    // The group that computes the Double or String field of that name, for a visual of a table.
    TVisualGroup* FindGroup(TStringView name) const;

    // Builds the groups from the NAME=value lines after the first (the command line); names are
    // compared upper-cased, with or without the prefix "VISUAL", and other names are skipped.
    // GROUPTEXT lines are replaced in lines by what they denote. False with the first error in
    // output; the visual is then to be dropped. addPosition lays out the items of a group text.
    // Lines that describe more than the bounds of TypeVisual.h allow answer "Visual too large."
    // with the bound; a stop of the command's database ends the parse with "Database stopped.".
    bool Parse(TStringList& lines, THttpCommandStrings& output, bool addPosition);
    // Links and compiles every group, in order.
    bool LinkGroups(THttpCommandStrings* output);

    // Computes the groups' fields of the record, in group order. A function that fails ends the
    // record's run: the groups before it keep what they wrote. The number of groups that ran
    // through; none once the runs ended.
    int32_t Run(const TVisualRecord& record, bool isNew);
    bool New() const { return FNew; }
    // After a run: whether a group holding a FillSum item stored a number that is not 0 (a NaN is
    // not) or a text that is not empty, which makes the row of a tree or formula consolidation
    // non-empty.
    bool Filled() const { return FFilled; }

    // The sum information of a tree consolidation's visual: each group notes whether it holds a
    // FieldSum or a FillSum item, and the visual whether some group does. The visit ends at the
    // first group after which both are known to be true.
    void LoadSumInfo();
    bool FieldSum() const { return FFieldSum; }
    bool FillSum() const { return FFillSum; }

    // The groups as the lines of their parameters ("Group", "GroupInfos", "Item" ...).
    int32_t ShowVisual(TVisualPairs& pairs) const;
    // The visual section; false leaves the visual empty.
    bool LoadFile(TFileReader& reader, int32_t version);
    void SaveFile(TFileWriter& writer) const;

    // A field as its lines show it, under the name: the dimension and the format (two pairs), the
    // Double or String field, "None", or the variable's name.
    int32_t ShowField(const TVisualField& field, TStringView name, TVisualPairs& pairs) const;
    // The field a name denotes: the owner's fields first, then the variables Var1 to Var20.
    bool FindField(TStringView name, TVisualKind& kind, int32_t& index) const;
    // Two fields of the kind swapped places.
    void MoveField(TVisualKind kind, int32_t oldIndex, int32_t newIndex);
    // A field went: the group that computed it goes, the others follow the new indexes.
    void DeleteField(TVisualKind kind, int32_t index);
    // Indexes ascending.
    void DeleteFields(TVisualKind kind, const std::vector<int32_t>& indexes);

    // What the owner of a consolidation hands the visual before its runs; nullptr when it has none.
    // The objects stay the owner's and must outlive the runs.
    const TVisualTotals* Totals() const { return FTotals; }
    void SetTotals(const TVisualTotals* totals) { FTotals = totals; }
    const TVisualCumulated* Cumulated() const { return FCumulated; }
    void SetCumulated(const TVisualCumulated* cumulated) { FCumulated = cumulated; }
    // The names of the date items the query's filter gave; InFilterDates ignores case.
    const TStringList& FilterDates() const { return FFilterDates; }
    void SetFilterDates(const TStringList& dates);
    bool InFilterDates(TStringView name) const;

    const TVisualVar& GetVariable(int32_t index) const;
    // The variables as they stand, kept and put back: runs made to check what a write would store
    // leave them as the write's own runs must find them.
    void SaveVariables() { FSavedVariables = FVariables; }
    void RestoreVariables() { FVariables = FSavedVariables; }
    // The value a record or a variable holds in the field, Null for a dimension, no field or one
    // beyond the record.
    void FieldValue(const TVisualRecord& record, const TVisualField& field, TVisualVar& value) const;
    void SetVariable(int32_t index, const TVisualVar& value);

    void Clear();

private:
    bool ExpandGroupTexts(TStringList& lines, THttpCommandStrings& output, bool addPosition) const;
    // handled is false for a name that is no visual line.
    bool ParseLine(TStringView name, const TString& value, THttpCommandStrings& output, bool& handled);
    // Whether the command's database is being stopped, then with the error written.
    bool Stopped(THttpCommandStrings& output) const;
    bool ReadClock();
    bool ValidField(const TVisualField& field) const;
    bool NeedItem(THttpCommandStrings& output, TVisualItem*& item) const;

    TVisualSource FSource;
    const TVisualReference* FReference;
    TDataCommand* FCommand = nullptr;
    int32_t FThreads = 1;
    int64_t FParallelRecords = 0;
    const std::atomic<bool>* FStop = nullptr;
    bool FBudgeted = false;
    TVisualEnd FEnd = TVisualEnd::veNone;
    bool FTextRefused = false;
    std::chrono::milliseconds FBudget{0};
    std::chrono::steady_clock::time_point FDeadline;
    // The steps left to the next read of the clock, the steps between two reads, and the last read.
    uint32_t FClockSteps = 1;
    uint32_t FClockInterval = 1;
    std::chrono::steady_clock::time_point FLastRead;
    const TVisualRow* FRow = nullptr;
    TStringList FText;
    std::vector<std::unique_ptr<TVisualGroup>> FGroups;
    // The items of all groups.
    int32_t FItemCount = 0;
    bool FNew = false;
    bool FFilled = false;
    bool FFieldSum = false;
    bool FFillSum = false;
    std::array<TVisualVar, kVisualVariableCount> FVariables;
    std::array<TVisualVar, kVisualVariableCount> FSavedVariables;
    const TVisualTotals* FTotals = nullptr;
    const TVisualCumulated* FCumulated = nullptr;
    TStringList FFilterDates;
};

}  // namespace molvex
