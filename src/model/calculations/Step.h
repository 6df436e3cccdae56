#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "command/Identifier.h"
#include "command/IdentifierList.h"
#include "foundation/HttpCommandStrings.h"

namespace molvex {

class TCalculation;
class TCommandAnswer;
class TCommandUser;
class TDataCommand;
class TDimension;
class TDimensionList;
class TStepCommandRunner;

// "Dimension" hands on the run's filters of that dimension; "Item" and "Tree" are fixed selections.
struct TStepFilter {
    TString Kind;
    TString Parameter1;
    TString Parameter2;
    TString Parameter3;
    // Shown only, never compared.
    TString Caption;
};
using TStepFilterArray = std::vector<TStepFilter>;

// Filters sorted by kind and the three parameters, ignoring case, without repeats. A step keeps
// its filters in one, and a calculation run gathers the caller's filters in another.
class TStepFilterList {
public:
    size_t Count() const { return FList.size(); }
    const TStepFilter& operator[](size_t index) const { return FList[index]; }
    const TStepFilterArray& List() const { return FList; }
    void Clear() { FList.clear(); }
    // True and the entry's index when an equal entry is held, else false and the sorted place.
    bool FindFilter(const TStepFilter& filter, size_t& index) const;
    // A file's entries as they stand.
    void AddFilter(TStepFilter filter) { FList.push_back(std::move(filter)); }
    // At its sorted place; an equal entry already held leaves the list as it is.
    void InsertFilter(TStepFilter filter);
    // The item of a filter's [Dimension].[Item] parts, found with the user's rights, inserted as an
    // Item entry; false with the error written. dimension: the item's, nullptr when none was found.
    bool InsertItemFilter(TDimensionList& dimensions, const TCommandUser* user, const TStringList& parts,
                          THttpCommandStrings& output, const TDimension*& dimension);

private:
    TStepFilterArray FList;
};

// What Set Step Filters gives: its DIMENSION and FILTER values in the order of the request, each a
// comma list. A dimension hands on the run's filters of that dimension; a filter is a fixed item
// ([Dimension].[Item]) or tree sum or tree item ([Dimension].[Tree].[Sum]).
struct TStepFiltersOptions {
    struct TLine {
        bool Dimension = false;
        TString Value;
    };
    std::vector<TLine> Lines;
};

// What Create Step and Edit Step give beside the name and captions: the table the step writes and
// whether it creates records. An edit keeps what it is not given.
struct TStepOptions {
    std::optional<TString> Table;
    std::optional<bool> CreateRecords;
};

// What Move Step gives: "Up" or "Down" as it was sent (Up when none was).
struct TMoveStepOptions {
    std::optional<TString> Direction;
};

// One step of a calculation: a "Create Records" or "Update Records" command on one table, built
// from the step's filters and visual lines when the calculation runs. Only texts are kept, so a
// table or dimension renamed later shows up as the record command's error.
class TStep : public TIdentifier {
public:
    explicit TStep(TCalculation& calculation) : FCalculation(&calculation) { SetSort(-1); }

    TCalculation& Calculation() const { return *FCalculation; }
    const TString& Table() const { return FTable; }
    void SetTable(TString table) { FTable = std::move(table); }
    bool CreateRecords() const { return FCreateRecords; }
    void SetCreateRecords(bool create) { FCreateRecords = create; }
    const TStepFilterList& Filters() const { return FFilters; }
    const TStringList& VisualText() const { return FVisualText; }
    void SetVisualText(TStringList text) { FVisualText = std::move(text); }

    // Table, create flag, filters and visual lines; not the name, captions or sort position.
    void Assign(const TStep& step);
    // The filters replace the step's when every one is found in the step's table, with at most one
    // date and one time dimension among them; items are found with the user's rights.
    bool SetStepFilters(const TStepFiltersOptions& options, const TCommandUser* user, THttpCommandStrings& output);
    void ShowStepFilters(TCommandAnswer& command) const;
    void SetStepVisual(TDataCommand& command);
    void ShowStepVisual(TCommandAnswer& command) const;
    void ShowStep(TCommandAnswer& command) const;
    void WriteRecord(TCommandAnswer& command) const;
    // The record command's lines for a run with these filters.
    TStringList CommandLines(const TStepFilterList& runFilters) const;
    // Runs the record command; on failure its answer lines and Step=<name> follow in the output, and
    // false.
    bool RunStep(const TStepFilterList& runFilters, TStepCommandRunner& runner, THttpCommandStrings& output) const;

    // Steps/<calculation>_<step>.temp; a missing .tdat loads as an empty step.
    bool SaveFile(THttpCommandStrings& output, TStringView directory) const;
    bool LoadFile(THttpCommandStrings& output, TStringView directory);

private:
    TCalculation* FCalculation;
    TString FTable;
    bool FCreateRecords = false;
    TStepFilterList FFilters;
    TStringList FVisualText;
};

// The steps of one calculation, kept in number order, which is the order a run takes. The sort
// positions order "Show Steps" only. Its key word is "Step".
class TStepList : public TTypedIdentifierList<TStep> {
public:
    explicit TStepList(TCalculation& calculation);

    TStep& Step(size_t index) const { return At(index); }
    // The steps by ascending sort position.
    std::vector<TStep*> LoadSort() const;
    // Sort positions 1 to n in the order of LoadSort.
    void UpdateSort();
    // A copy of every step of the source, in its order (numbers from 1000, sort positions kept).
    void Assign(const TStepList& source);

    // The step STEP names, or nullptr with "Not found." and Step=<value>. The commands on one step
    // start here and hand the step the rest.
    TStep* FindStep(TDataCommand& command) const;

    void ShowSteps(TCommandAnswer& command) const;
    // The table is found by name; a new step is sorted last.
    TStep* CreateStep(const TStepOptions& options, TDataCommand& command);
    void CopyStep(TDataCommand& command);
    void EditStep(const TStepOptions& options, TDataCommand& command);
    void DeleteStep(TDataCommand& command);
    // One place up or down in the sort order; the first step does not move up, nor the last down.
    void MoveStep(TStep& step, const TMoveStepOptions& options, THttpCommandStrings& output);

    // Steps/<calculation>.temp and every step's file, in list order.
    bool SaveFile(THttpCommandStrings& output, TStringView directory) const;
    bool LoadFile(THttpCommandStrings& output, TStringView directory);

private:
    TCalculation& FCalculation;
};

}  // namespace molvex
