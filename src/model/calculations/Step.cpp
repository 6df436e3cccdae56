/*
 * Holds the steps of a calculation and turns each one into the lines of a record command. A step
 * keeps its table, filters and visual as names and texts; SetStepFilters and SetStepVisual check
 * them against the table before storing them, and CommandLines later joins them with the filters
 * of the run. RunStep gives the lines to the runner and passes on the answer of a failure.
 * TStepList owns the steps and their sort numbers, and loads its list file before the steps' own
 * files, whose names hold the step numbers.
 */
#include "model/calculations/Step.h"

#include <algorithm>

#include "command/DataCommand.h"
#include "command/UtilObjectFile.h"
#include "foundation/FileReader.h"
#include "foundation/FileWriter.h"
#include "foundation/UtilParse.h"
#include "foundation/UtilString.h"
#include "model/calculations/Calculation.h"
#include "model/dimensions/Dimension.h"
#include "model/dimensions/DimensionList.h"
#include "model/dimensions/Item.h"
#include "model/dimensions/ModelDatabase.h"
#include "model/tables/StepCommandRunner.h"
#include "model/tables/Table.h"
#include "model/tables/TableList.h"
#include "model/tables/TableStorage.h"
#include "model/tables/TableVisualReference.h"
#include "model/trees/Tree.h"
#include "model/trees/TreeItem.h"
#include "model/trees/TreeSum.h"
#include "model/visual/Visual.h"

namespace molvex {

namespace {

constexpr char16_t kKindDimension[] = u"Dimension";
constexpr char16_t kKindItem[] = u"Item";
constexpr char16_t kKindTree[] = u"Tree";

// Orders filters by kind and then by the three names, ignoring case. The caption is not compared,
// so two filters that differ only there count as the same one. FindFilter depends on this order.
int CompareFilters(const TStepFilter& a, const TStepFilter& b) {
    if (const int c = StrCompareText(a.Kind, b.Kind)) return c;
    if (const int c = StrCompareText(a.Parameter1, b.Parameter1)) return c;
    if (const int c = StrCompareText(a.Parameter2, b.Parameter2)) return c;
    return StrCompareText(a.Parameter3, b.Parameter3);
}

TString StepFolder(TStringView directory) { return TString(directory) + u"/Steps"; }

// For calculation 12 and step 3 the name ends in Steps/12_3.temp, while StepListFileName gives
// Steps/12.temp, so the list's file never meets that of a step.
TString StepFileName(TStringView directory, const TStep& step, TStringView ext) {
    return StepFolder(directory) + u"/" + IntToStr(step.Calculation().Number()) + u"_" + IntToStr(step.Number()) +
           u"." + TString(ext);
}

TString StepListFileName(TStringView directory, const TCalculation& calculation, TStringView ext) {
    return StepFolder(directory) + u"/" + IntToStr(calculation.Number()) + u"." + TString(ext);
}

// A step's texts become parts of FILTER and TABLE lines in brackets; a file holding a break or a
// bracket in them would hand the record command parts it never was given.
bool SafePart(TStringView text) {
    // An empty text passes, which filters need: an Item filter leaves its third name empty and a
    // Dimension filter the second as well.
    return std::none_of(text.begin(), text.end(),
                        [](char16_t ch) { return ch == u'\n' || ch == u'\r' || ch == u'[' || ch == u']'; });
}

// A step holds the table's name and no pointer, so the table is looked up at each use. Null means
// that it was not found and that the error is already in output.
TTable* FindTable(const TStep& step, THttpCommandStrings& output) {
    auto* table = static_cast<TTable*>(step.Calculation().Tables().FindNameHashIdentifier(step.Table()));
    if (!table) {
        output.Error(u"Invalid table.");
        output.Value(u"Table", TStringView(step.Table()));
    }
    return table;
}

// The result is always false, so a caller can report the error and leave with one return.
bool DimensionError(THttpCommandStrings& output, TStringView error, TStringView dimension) {
    output.Error(error);
    output.Value(u"Dimension", dimension);
    return false;
}

// The table has the dimension, or any date (time) dimension for a date (time) dimension.
bool TableFindsDimension(const TTableStorage& storage, const TDimension& dimension) {
    // FindDimension gives a position, so 0 is a hit as well.
    if (storage.FindDimension(dimension.Number()) >= 0) return true;
    if (dimension.IsDate() && storage.FindDateDimension() >= 0) return true;
    return dimension.IsTime() && storage.FindTimeDimension() >= 0;
}

// The table has the dimension, or a main date (time) dimension for a date (time) dimension.
bool TableParsesDimension(const TTableStorage& storage, const TDimension& dimension) {
    if (storage.FindDimension(dimension.Number()) >= 0) return true;
    if (dimension.IsDate() && storage.FindDateDimension(false) >= 0) return true;
    return dimension.IsTime() && storage.FindTimeDimension(false) >= 0;
}

}  // namespace

// ---- TStepFilterList -----------------------------------------------------------------------

bool TStepFilterList::FindFilter(const TStepFilter& filter, size_t& index) const {
    // A binary search over the places from low up to but not including high, which needs FList in
    // CompareFilters order. On a miss, low is the place that keeps the order: looking for C in A,
    // B, D first goes right of B, then left of D, and ends at index 2.
    size_t low = 0, high = FList.size();
    while (low < high) {
        const size_t middle = low + (high - low) / 2;
        const int c = CompareFilters(FList[middle], filter);
        if (c < 0) {
            low = middle + 1;
        } else if (c > 0) {
            high = middle;
        } else {
            index = middle;
            return true;
        }
    }
    index = low;
    return false;
}

void TStepFilterList::InsertFilter(TStepFilter filter) {
    size_t index = 0;
    // A duplicate is dropped, and the stored filter keeps its caption. A new one goes in at the
    // place the search gave, which keeps the list sorted for the next search.
    if (FindFilter(filter, index)) return;
    FList.insert(FList.begin() + static_cast<std::ptrdiff_t>(index), std::move(filter));
}

bool TStepFilterList::InsertItemFilter(TDimensionList& dimensions, const TCommandUser* user, const TStringArray& parts,
                                       THttpCommandStrings& output, const TDimension*& dimension) {
    // A true result does not prove that a filter was added: when no item is found, the list is
    // unchanged and dimension stays null. Of several items found only the first is used.
    dimension = nullptr;
    TItemArray items;
    if (!dimensions.ParseItems(output, user, parts, false, false, items)) return false;
    if (items.empty()) return true;
    const TItem& item = *items.front();
    dimension = item.Dimension();
    InsertFilter({kKindItem, dimension ? dimension->Name() : TString(), item.Name(), {}, item.Caption(0)});
    return true;
}

// ---- TStep ---------------------------------------------------------------------------------

void TStep::Assign(const TStep& step) {
    // Name, captions and sort number are not copied. TStepList::Assign and CopyStep set a name and
    // a number themselves, since a copy within the same list needs its own.
    FTable = step.FTable;
    FCreateRecords = step.FCreateRecords;
    FFilters = step.FFilters;
    FVisualText = step.FVisualText;
}

// Builds a new list and stores it only when all lines and dimensions have passed, so an error
// leaves the step's filters as they were. The dimensions met on the way are collected in noted and
// checked together at the end. Options without lines give an empty list, which clears the filters.
bool TStep::SetStepFilters(const TStepFiltersOptions& options, const TCommandUser* user, THttpCommandStrings& output) {
    TTable* table = FindTable(*this, output);
    if (!table) return false;
    const TTableStorage& storage = table->Storage();
    TDimensionList& dimensions = FCalculation->Database().Dimensions();
    TStepFilterList filters;
    std::vector<const TDimension*> noted;
    // Keeps each dimension once, so that several items of one date dimension do not look like
    // several date dimensions. Null, as InsertItemFilter gives it when nothing was found, is
    // passed over.
    const auto note = [&](const TDimension* dimension) {
        if (dimension && std::find(noted.begin(), noted.end(), dimension) == noted.end()) noted.push_back(dimension);
    };
    for (const TStepFiltersOptions::TLine& line : options.Lines) {
        if (line.Dimension) {
            TIdentifierArray found;
            if (!dimensions.ParseIdentifiers(output, line.Value, found)) return false;
            for (TIdentifier* identifier : found) {
                const auto& dimension = static_cast<const TDimension&>(*identifier);
                if (!TableFindsDimension(storage, dimension))
                    return DimensionError(output, u"Dimension not in table.", dimension.Name());
                // A Dimension filter names no item: it is an open place that CommandLines fills
                // with the run's own filters on that dimension.
                filters.InsertFilter({kKindDimension, dimension.Name(), {}, {}, dimension.Caption(0)});
                note(&dimension);
            }
            continue;
        }
        TStringArrayArray entries;
        ParseSplitList(line.Value, entries);
        for (const TStringArray& parts : entries) {
            // Two parts name an item, three a sum or an item within a tree. Only the first object
            // found is used, and finding none is no error.
            if (parts.size() == 2) {
                const TDimension* dimension = nullptr;
                if (!filters.InsertItemFilter(dimensions, user, parts, output, dimension)) return false;
                note(dimension);
            } else if (parts.size() == 3) {
                TTreeObjectArray objects;
                if (!dimensions.ParseTreeObjects(output, parts, false, objects)) return false;
                if (objects.empty()) continue;
                const TTreeObject& object = objects.front();
                if (object.Sum) {
                    TTree& tree = object.Sum->Tree();
                    filters.InsertFilter(
                        {kKindTree, tree.Dimension().Name(), tree.Name(), object.Sum->Name(), object.Sum->Caption(0)});
                    note(&tree.Dimension());
                } else if (object.TreeItem && object.TreeItem->Item()) {
                    const TItem& item = *object.TreeItem->Item();
                    const TDimension* dimension = item.Dimension();
                    // An item within a tree is stored like a sum, with kind Tree and its name in
                    // third place, so CommandLines writes both as [Dimension].[Tree].[Name].
                    filters.InsertFilter({kKindTree, dimension ? dimension->Name() : TString(),
                                          object.TreeItem->Tree().Name(), item.Name(), item.Caption(0)});
                    note(dimension);
                }
            } else {
                output.Error(u"Invalid item.");
                return false;
            }
        }
    }
    const TDimension* date = nullptr;
    const TDimension* time = nullptr;
    // Items and trees had no table check until here. The test is narrower than the one for
    // Dimension lines above: a date or time dimension the table lacks passes only through a main
    // one of the table.
    for (const TDimension* dimension : noted) {
        if (!TableParsesDimension(storage, *dimension))
            return DimensionError(output, u"Dimension not in table.", dimension->Name());
        // A step takes at most one main date dimension and one main time dimension. If Day and
        // Month are both main date dimensions, the second one met is refused and the error names
        // "Day, Month".
        if (dimension->IsDateMain()) {
            if (date && date != dimension)
                return DimensionError(output, u"More than one date dimension.",
                                      date->Name() + u", " + dimension->Name());
            date = dimension;
        }
        if (dimension->IsTimeMain()) {
            if (time && time != dimension)
                return DimensionError(output, u"More than one time dimension.",
                                      time->Name() + u", " + dimension->Name());
            time = dimension;
        }
    }
    FFilters = std::move(filters);
    output.Ok();
    return true;
}

void TStep::ShowStepFilters(TCommandAnswer& command) const {
    command.Guarded(u"7C1E4B9A-3D6F-4A52-B8E0-2F9D5C7A1B63", [&] {
        command.WriteFieldsPart();
        command.InitRecords();
        for (const TStepFilter& filter : FFilters.List()) {
            command.WriteString(filter.Kind);
            command.WriteString(filter.Parameter1);
            command.WriteString(filter.Parameter2);
            command.WriteString(filter.Parameter3);
            command.WriteString(filter.Caption);
        }
        command.EndRecords(static_cast<int32_t>(FFilters.Count()));
    });
}

void TStep::SetStepVisual(TDataCommand& command) {
    command.Guarded(u"A7D3F1B9-4E2C-4D65-9B8A-C0E5D2F7A143", [&] {
        THttpCommandStrings& output = command.Output();
        TTable* table = FindTable(*this, output);
        if (!table) return;
        // The visual is given a pointer to reference, which therefore has to live as long as the
        // visual does; declared first, it is destroyed last.
        TTableVisualReference reference(table->Storage());
        TVisual visual(TVisualSource::vsStep, &reference);
        visual.SetCommand(&command);
        TStringList lines = command.Input().Lines();
        // A failed parse leaves the old FVisualText in place. What is stored on success is the
        // text the visual gives back, not the input lines themselves.
        if (!visual.Parse(lines, output, true)) return;
        FVisualText = visual.Text();
        output.Ok();
    });
}

void TStep::ShowStepVisual(TCommandAnswer& command) const {
    command.Guarded(u"E5A2D8F1-6B4C-4E37-9A1D-C3F7B0E26D58", [&] {
        command.WriteFieldsPart();
        command.InitRecords();
        for (const TString& line : FVisualText) {
            TString name, value;
            // The visual is stored as whole lines and split only for the answer, one record of
            // name and value for each line.
            ParseNameValue(line, name, value);
            command.WriteString(name);
            command.WriteString(value);
        }
        command.EndRecords(static_cast<int32_t>(FVisualText.size()));
    });
}

// ShowStep and TStepList::ShowSteps both write through here, so a change to the fields or their
// order changes both answers.
void TStep::WriteRecord(TCommandAnswer& command) const {
    command.WriteString(Name());
    for (size_t i = 0; i < 10; ++i) command.WriteString(Caption(i));
    command.WriteString(FTable);
    command.WriteBoolean(FCreateRecords);
    command.WriteInteger(Sort());
}

void TStep::ShowStep(TCommandAnswer& command) const {
    command.Guarded(u"2A9F6C3E-8D1B-4F74-B5E2-7C0A4D9E1F36", [&] {
        command.WriteFieldsPart();
        command.InitRecords();
        WriteRecord(command);
        command.EndRecords(1);
    });
}

// Builds the command anew for each run. With a Dimension filter on Region and the run filters
// [Region].[North] and [Product].[A], the result holds FILTER=[Region].[North]; the Product filter
// is left out unless the step has a Dimension filter for it too. The step's own Item and Tree
// filters are added whatever the run gives.
TStringList TStep::CommandLines(const TStepFilterList& runFilters) const {
    TStringList lines;
    lines.push_back(FCreateRecords ? u"CREATE RECORDS" : u"UPDATE RECORDS");
    lines.push_back(u"TABLE=[" + FTable + u"]");
    // The callers below pass only Item and Tree filters, so whatever is not an Item has three
    // names.
    const auto filterLine = [](const TStepFilter& filter) -> TString {
        if (filter.Kind == kKindItem) return u"FILTER=[" + filter.Parameter1 + u"].[" + filter.Parameter2 + u"]";
        return u"FILTER=[" + filter.Parameter1 + u"].[" + filter.Parameter2 + u"].[" + filter.Parameter3 + u"]";
    };
    for (const TStepFilter& filter : FFilters.List()) {
        if (filter.Kind == kKindDimension) {
            // Each run filter on the dimension gets its own line, so two items of Region give two
            // FILTER lines. When the run has none, the Dimension filter adds nothing.
            for (const TStepFilter& run : runFilters.List())
                if (StrSame(run.Parameter1, filter.Parameter1) && (run.Kind == kKindItem || run.Kind == kKindTree))
                    lines.push_back(filterLine(run));
        } else if (filter.Kind == kKindItem || filter.Kind == kKindTree) {
            lines.push_back(filterLine(filter));
        }
    }
    // Layout lines only place the items on a designer's canvas.
    static const TStringList kLayout = {u"GROUPINFOS", u"ITEMCOLOR", u"ITEMX", u"ITEMY"};
    for (const TString& line : FVisualText) {
        // StrFindText counts from 1, so 1 means that the line begins with the prefix. A line
        // "ITEMX=5" is left out here though it stays stored, and a line "TITLE=A" goes out as
        // "VISUALTITLE=A".
        const bool layout = std::any_of(kLayout.begin(), kLayout.end(),
                                        [&](const TString& prefix) { return StrFindText(prefix, line) == 1; });
        if (!layout) lines.push_back(u"VISUAL" + line);
    }
    return lines;
}

bool TStep::RunStep(const TStepFilterList& runFilters, TStepCommandRunner& runner, THttpCommandStrings& output) const {
    // The runner answers into a list of its own, so a step that succeeds adds nothing to output
    // and the calculation can write a single Ok for the whole run. After a failure the answer's
    // lines are copied in order, followed by the name of the step.
    THttpCommandStrings answer;
    if (runner.RunStepCommand(CommandLines(runFilters), answer)) return true;
    for (size_t i = 0; i < answer.Count(); ++i) output.Add(TString(answer[i]));
    output.Value(u"Step", TStringView(Name()));
    return false;
}

bool TStep::SaveFile(THttpCommandStrings& output, TStringView directory) const {
    return SaveCaptionedFile(output, StepFileName(directory, *this, u"temp"), *this, [&](TFileWriter& writer) {
        // Each section is its name followed by its values, and a list has its count in front.
        // LoadFile finds a section by name but reads the values inside it in exactly this order,
        // so both must change together.
        writer.WriteString(u"Table");
        writer.WriteString(FTable);
        writer.WriteString(u"CreateRecords");
        writer.WriteBoolean(FCreateRecords);
        writer.WriteString(u"Sort");
        writer.WriteInteger(Sort());
        writer.WriteString(u"Filter");
        writer.WriteInteger(static_cast<int32_t>(FFilters.Count()));
        for (const TStepFilter& filter : FFilters.List()) {
            writer.WriteString(filter.Kind);
            writer.WriteString(filter.Parameter1);
            writer.WriteString(filter.Parameter2);
            writer.WriteString(filter.Parameter3);
            writer.WriteString(filter.Caption);
        }
        writer.WriteString(u"Visual");
        writer.WriteInteger(static_cast<int32_t>(FVisualText.size()));
        for (const TString& line : FVisualText) writer.WriteString(line);
    });
}

bool TStep::LoadFile(THttpCommandStrings& output, TStringView directory) {
    return LoadCaptionedFile(
        output, StepFileName(directory, *this, u"tdat"), *this,
        [&](TFileReader& reader, int32_t, const TString& section) {
            if (section == u"Table") {
                if (!reader.ReadString(FTable)) return false;
                if (!SafePart(FTable)) {
                    reader.Fail(u"Invalid table name.");
                    return false;
                }
            } else if (section == u"CreateRecords") {
                if (!reader.ReadBoolean(FCreateRecords)) return false;
            } else if (section == u"Sort") {
                int32_t sort = 0;
                if (!reader.ReadInteger(sort)) return false;
                SetSort(sort);
            } else if (section == u"Filter") {
                int32_t count = 0;
                // A negative count is refused while the present filters are still there. The
                // filters are read one by one, so a count that is too high ends at the first read
                // that fails.
                if (!reader.ReadInteger(count) || count < 0) return false;
                FFilters.Clear();
                for (int32_t i = 0; i < count; ++i) {
                    TStepFilter filter;
                    if (!reader.ReadString(filter.Kind) || !reader.ReadString(filter.Parameter1) ||
                        !reader.ReadString(filter.Parameter2) || !reader.ReadString(filter.Parameter3) ||
                        !reader.ReadString(filter.Caption))
                        return false;
                    // Only these three names are written into command lines. The kind is merely
                    // compared there and the caption is not used, so neither is tested.
                    if (!SafePart(filter.Parameter1) || !SafePart(filter.Parameter2) || !SafePart(filter.Parameter3)) {
                        reader.Fail(u"Invalid filter.");
                        return false;
                    }
                    FFilters.AddFilter(std::move(filter));
                }
            } else if (section == u"Visual") {
                int32_t count = 0;
                if (!reader.ReadInteger(count) || count < 0) return false;
                FVisualText.clear();
                for (int32_t i = 0; i < count; ++i) {
                    TString line;
                    if (!reader.ReadString(line)) return false;
                    FVisualText.push_back(std::move(line));
                }
            }
            // A section with a name not handled above also ends here and passes unless the reader
            // has failed.
            return !reader.Failed();
        });
}

// ---- TStepList -----------------------------------------------------------------------------

TStepList::TStepList(TCalculation& calculation)
    : TTypedIdentifierList<TStep>(&calculation, u"Step", 1024), FCalculation(calculation) {}

// Gives the steps in sort order without moving them in the list, whose index order stays as it is.
// The stable sort leaves steps with equal numbers in list order. The pointers hold only as long as
// the steps stay in the list.
std::vector<TStep*> TStepList::LoadSort() const {
    std::vector<TStep*> steps;
    for (size_t i = 0; i < Count(); ++i) steps.push_back(&Step(i));
    std::stable_sort(steps.begin(), steps.end(), [](const TStep* a, const TStep* b) { return a->Sort() < b->Sort(); });
    return steps;
}

void TStepList::UpdateSort() {
    int32_t sort = 0;
    // Numbers 1, 3, 4 become 1, 2, 3. LoadSort has returned its finished order before the first
    // number changes, so renumbering cannot disturb it. MoveStep and the numbers given to new
    // steps count on a row from 1 to Count() without gaps.
    for (TStep* step : LoadSort()) step->SetSort(++sort);
}

// The copies are made with this list's calculation, so they look up tables there and not in the
// source's. Sort numbers are taken over unchanged and the list is not emptied first, so the
// numbers stay distinct only when it starts out empty.
void TStepList::Assign(const TStepList& source) {
    for (size_t i = 0; i < source.Count(); ++i) {
        const TStep& from = source.Step(i);
        auto step = std::make_unique<TStep>(FCalculation);
        step->SetName(from.Name());
        step->SetCaptions(from.Captions());
        step->SetSort(from.Sort());
        step->Assign(from);
        Insert(std::move(step));
    }
}

// The step the command names, still owned by the list; null when the name does not lead to one.
TStep* TStepList::FindStep(TDataCommand& command) const {
    TIdentifier* identifier = nullptr;
    if (!ParseIdentifier(command, false, identifier)) return nullptr;
    return &Of(*identifier);
}

void TStepList::ShowSteps(TCommandAnswer& command) const {
    command.Guarded(u"9D3B7E2A-5F1C-4B86-A0D4-E8C2F6A19B73", [&] {
        command.WriteFieldsPart();
        command.InitRecords();
        const std::vector<TStep*> steps = LoadSort();
        for (const TStep* step : steps) step->WriteRecord(command);
        command.EndRecords(static_cast<int32_t>(steps.size()));
    });
}

TStep* TStepList::CreateStep(const TStepOptions& options, TDataCommand& command) {
    TStep* created = nullptr;
    command.Guarded(u"4F8A2C6E-1B9D-4E53-A7C0-D5B3E9F1A284", [&] {
        TString name;
        TCaptionArray captions;
        if (!ParseCreate(command, name, captions)) return;
        TIdentifier* table = nullptr;
        // A missing table option is looked up as an empty name, so the check is not skipped. If
        // the name, the captions or the table fail, nothing is inserted and the method returns
        // null.
        if (!FCalculation.Tables().ParseIdentifier(command.Output(), options.Table.value_or(TString()), table)) return;
        auto step = std::make_unique<TStep>(FCalculation);
        step->SetName(name);
        step->SetCaptions(captions);
        step->SetTable(table->Name());
        // The new step goes last: beside steps 1 to 3 it gets 4. The count is taken before Insert,
        // hence the + 1.
        step->SetSort(static_cast<int32_t>(Count()) + 1);
        step->SetCreateRecords(options.CreateRecords.value_or(false));
        // Insert takes over the step and leaves the local pointer empty, so the answer is written
        // through the reference it returns.
        created = &Insert(std::move(step));
        created->ShowStep(command);
    });
    return created;
}

void TStepList::CopyStep(TDataCommand& command) {
    command.Guarded(u"B6E1D4A9-7C3F-4A25-9E8B-1F5D0C7A3E62", [&] {
        TIdentifier* identifier = nullptr;
        const TString copy = StrTrim(command.Text(u"Copy"));
        if (!ParseCopy(command.Output(), TStringView(StrTrim(KeyValue(command))), copy, identifier)) return;
        auto step = std::make_unique<TStep>(FCalculation);
        step->SetName(copy);
        step->SetSort(static_cast<int32_t>(Count()) + 1);
        // Assign brings the table, the record mode, the filters and the visual, and leaves the
        // name and the number set just above alone.
        step->Assign(Of(*identifier));
        Insert(std::move(step)).ShowStep(command);
    });
}

void TStepList::EditStep(const TStepOptions& options, TDataCommand& command) {
    command.Guarded(u"3C7E9A1D-6F2B-4D48-B1E5-A9D0F4C82E17", [&] {
        TString name;
        TCaptionArray captions;
        TIdentifier* identifier = nullptr;
        if (!ParseEdit(command, name, captions, identifier)) return;
        TStep& step = Of(*identifier);
        // Starting from the present table keeps it when the option is not given. A new table is
        // looked up before the first setter runs, so an unknown one leaves the step as it was.
        TString table = step.Table();
        if (options.Table) {
            TIdentifier* found = nullptr;
            if (!FCalculation.Tables().ParseIdentifier(command.Output(), *options.Table, found)) return;
            table = found->Name();
        }
        step.SetName(name);
        step.SetCaptions(captions);
        step.SetTable(table);
        // Without the option the present value stays, whereas CreateStep falls back to false.
        step.SetCreateRecords(options.CreateRecords.value_or(step.CreateRecords()));
        step.ShowStep(command);
    });
}

void TStepList::DeleteStep(TDataCommand& command) {
    command.Guarded(u"8E4B1F7C-2D9A-4C63-A5E0-B7F3D1C96A48", [&] {
        TIdentifierArray steps;
        if (!ParseIdentifiers(command, true, steps)) return;
        const int deleted = DeleteIdentifiers(steps);
        command.Statistic().Value(u"Records", static_cast<int32_t>(deleted));
        command.Output().Ok();
        // Closes the gaps. Deleting step 2 of 3 leaves the numbers 1 and 3 with a count of 2, so
        // the next new step would get a second 3 and MoveStep would no longer recognise the last
        // place.
        UpdateSort();
    });
}

void TStepList::MoveStep(TStep& step, const TMoveStepOptions& options, THttpCommandStrings& output) {
    // A move without a direction goes up. Any text other than UP or DOWN, after trimming and in
    // either case, is refused before a number changes.
    bool up = true;
    if (options.Direction) {
        const TString direction = StrUpper(StrTrim(*options.Direction));
        if (direction == u"DOWN") {
            up = false;
        } else if (direction != u"UP") {
            output.Error(u"Invalid direction.");
            output.Value(u"Direction", TStringView(*options.Direction));
            return;
        }
    }
    const int32_t sort = step.Sort();
    const int32_t target = up ? sort - 1 : sort + 1;
    // The first step cannot go up nor the last one down; both are answered with Ok and change
    // nothing.
    if ((up && sort != 1) || (!up && sort != static_cast<int32_t>(Count()))) {
        // Swaps numbers with the neighbour: moving step 3 up gives the step numbered 2 the 3, and
        // then this one the 2. The neighbour must come first, because once this step had the
        // target number the search could find the step itself.
        for (size_t i = 0; i < Count(); ++i)
            if (Step(i).Sort() == target) {
                Step(i).SetSort(sort);
                break;
            }
        step.SetSort(target);
    }
    output.Ok();
}

bool TStepList::SaveFile(THttpCommandStrings& output, TStringView directory) const {
    // The list's file comes first, and the first file that fails ends the save, so later steps are
    // then not written.
    if (!SaveListFile(output, StepListFileName(directory, FCalculation, u"temp"), u"Steps")) return false;
    for (size_t i = 0; i < Count(); ++i)
        if (!Step(i).SaveFile(output, directory)) return false;
    return true;
}

bool TStepList::LoadFile(THttpCommandStrings& output, TStringView directory) {
    const TString path = StepListFileName(directory, FCalculation, u"tdat");
    // The list's file creates the steps, and only then are there numbers from which each step can
    // form the name of its own file. The steps are made for this calculation, whose number is part
    // of that name too.
    if (!LoadListFile(output, path, u"Steps", [&] { return std::make_unique<TStep>(FCalculation); })) return false;
    for (size_t i = 0; i < Count(); ++i)
        if (!Step(i).LoadFile(output, directory)) return false;
    return true;
}

}  // namespace molvex
