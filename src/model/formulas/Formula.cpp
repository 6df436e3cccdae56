/*
 * Keeps one ordered list of sum and item rows in step with two indexes, a hash of sums by name and
 * an item list by number, and with two counters. Rows enter through AddSum or AddItem and leave
 * through ForgetRow or Clear, which update all of these. Commands first read and check their
 * parameters, then change rows, then report the number of records. Listings and the text copy walk
 * the list in order, and listings also filter item rows by the user's permitted items. SaveFile
 * and LoadFile must agree on the order of fields.
 */
#include "model/formulas/Formula.h"

#include <algorithm>
#include <map>
#include <unordered_set>
#include <utility>

#include "command/DataCommand.h"
#include "command/UtilCheck.h"
#include "command/UtilCommandParse.h"
#include "command/UtilImportExport.h"
#include "command/UtilObjectFile.h"
#include "foundation/TextExport.h"
#include "foundation/TextWriter.h"
#include "foundation/UtilAttribute.h"
#include "foundation/UtilFile.h"
#include "foundation/UtilParse.h"
#include "foundation/UtilString.h"
#include "model/dimensions/Dimension.h"
#include "model/dimensions/ItemList.h"
#include "model/dimensions/ModelDatabase.h"
#include "model/dimensions/UtilModelText.h"
#include "model/formulas/UtilFormula.h"
#include "security/User.h"

namespace molvex {

namespace {

// The sum hash starts small and grows with the sums.
constexpr int32_t kFirstSumBuckets = 16;
// A count read from a file reserves at most this much ahead; a damaged count cannot make a load
// take memory for rows that are not there.
constexpr int32_t kMaxReserve = 1 << 20;

bool Fail(THttpCommandStrings& output, TStringView error, TStringView name, TStringView value) {
    output.Error(error);
    output.Value(name, value);
    return false;
}

// The rows of "Show Formula Item" and "Show Formula Items": Type, Name, Caption1 to Caption10,
// Attributes, Rubric, Factor, Invisible and Input.
void WriteSumRow(TCommandAnswer& command, const TFormulaSum& sum) {
    command.WriteString(u"Sum");
    command.WriteString(sum.Name());
    for (size_t c = 0; c < 10; ++c) command.WriteString(sum.Caption(c));
    command.WriteString(TStringView());
    command.WriteString(sum.Rubric());
    command.WriteDouble(sum.Factor());
    command.WriteBoolean(sum.Invisible());
    command.WriteString(sum.Input());
}

// Writes the same 17 values in the same order as WriteSumRow, because both kinds of row go into
// one record list. An item row has no input expression and a sum row shows no attributes, so each
// writes an empty text there and the columns stay aligned.
void WriteItemRow(TCommandAnswer& command, const TFormulaItem& row) {
    const TItem& item = row.Item();
    command.WriteString(u"Item");
    command.WriteString(item.Name());
    for (size_t c = 0; c < 10; ++c) command.WriteString(item.Caption(c));
    command.WriteString(AttributeArrayToText(item.Attributes()));
    command.WriteString(row.Rubric());
    command.WriteDouble(row.Factor());
    command.WriteBoolean(row.Invisible());
    command.WriteString(TStringView());
}

}  // namespace

TFormula::TFormula(TDimension& dimension) : FDimension(&dimension), FSumHash(kFirstSumBuckets) {}

TFormula::~TFormula() = default;

TModelDatabase* TFormula::Database() const { return FDimension->Database(); }

// ---- Rows ----------------------------------------------------------------------------------

TFormulaSum& TFormula::AddSum(std::unique_ptr<TFormulaSum> sum) {
    // The object stays at its address when the pointer moves into FList and when FList grows
    // later, so the hash and the caller can use this reference until the row is deleted.
    TFormulaSum& added = *sum;
    FSumHash.InsertName(added.Name(), &added);
    ++FSums;
    FList.push_back({std::move(sum), nullptr});
    return added;
}

TFormulaItem& TFormula::AddItem(TItem& item, TString rubric, double factor, bool invisible) {
    auto row = std::make_unique<TFormulaItem>(*this, item);
    row->SetRubric(std::move(rubric));
    row->SetFactor(factor);
    row->SetInvisible(invisible);
    TFormulaItem& added = *row;
    FItemList.InsertFormulaItem(added);
    ++FItems;
    FList.push_back({nullptr, std::move(row)});
    return added;
}

// Must run while the row still owns its object, because the sum's name and the item row are needed
// to find the index entries. It leaves FList alone: the caller has to drop the row right
// afterwards, or the list would hold a row that the indexes and counters no longer cover.
void TFormula::ForgetRow(const TFormulaRow& row) {
    if (row.IsSum()) {
        FSumHash.DeleteName(row.Sum->Name());
        --FSums;
    } else {
        FItemList.DeleteFormulaItem(*row.Item);
        --FItems;
    }
}

void TFormula::DeleteObject(size_t index) {
    if (index >= FList.size()) return;
    ForgetRow(FList[index]);
    FList.erase(FList.begin() + static_cast<ptrdiff_t>(index));
}

// Packs the kept rows to the front and cuts the tail once, instead of an erase per row. With rows
// A, B, C, D and B selected, A stays, B is forgotten, C moves to place 1 and D to place 2, and the
// resize leaves 3 rows. The object of a deleted row is freed when a kept row moves over it or at
// the resize.
template <typename F>
int32_t TFormula::DeleteRows(F selected) {
    int32_t deleted = 0;
    size_t kept = 0;
    for (size_t i = 0; i < FList.size(); ++i) {
        if (selected(FList[i])) {
            ForgetRow(FList[i]);
            ++deleted;
            continue;
        }
        if (kept != i) FList[kept] = std::move(FList[i]);
        ++kept;
    }
    FList.resize(kept);
    return deleted;
}

void TFormula::Clear() {
    FList.clear();
    FItemList.Clear();
    FSumHash.Init(kFirstSumBuckets);
    FSums = 0;
    FItems = 0;
}

void TFormula::Assign(const TFormula& source) {
    // Clear would otherwise empty the source before it is copied.
    if (&source == this) return;
    Clear();
    FList.reserve(source.FList.size());
    for (const TFormulaRow& row : source.FList) {
        if (row.IsSum()) {
            // A sum is built anew for this formula and then filled from the source row. An item
            // row is new as well but refers to the same TItem, so that item must belong to this
            // formula's dimension too.
            auto sum = std::make_unique<TFormulaSum>(*this, Database());
            sum->Assign(*row.Sum);
            AddSum(std::move(sum));
        } else {
            AddItem(row.Item->Item(), row.Item->Rubric(), row.Item->Factor(), row.Item->Invisible());
        }
    }
}

int32_t TFormula::DeleteItems() {
    if (FItems == 0) return 0;
    const int32_t deleted = DeleteRows([](const TFormulaRow& row) { return !row.IsSum(); });
    FItemList.Clear();
    return deleted;
}

int32_t TFormula::DeleteItems(const TIdentifierArray& items) {
    if (items.empty() || FItems == 0) return 0;
    // Rows are matched by the address of the item, so a repeated entry in items has no effect and
    // every row of a listed item goes, including a second one from an import.
    const std::unordered_set<const TIdentifier*> gone(items.begin(), items.end());
    return DeleteRows([&](const TFormulaRow& row) { return !row.IsSum() && gone.contains(&row.Item->Item()); });
}

void TFormula::RenameSum(TFormulaSum& sum, const TString& name) {
    // The entry has to go while the sum still has its old name, since the hash is told what to
    // delete by name. Renaming first would leave the old name behind, still leading to this sum.
    FSumHash.DeleteName(sum.Name());
    sum.SetName(name);
    FSumHash.InsertName(sum.Name(), &sum);
}

// ---- Sum commands --------------------------------------------------------------------------

void TFormula::CreateFormulaSum(TDataCommand& command) {
    THttpCommandStrings& output = command.Output();
    double factor = 1.0;
    if (command.Given(u"Factor") && !StrTryNumber(StrTrim(command.Text(u"Factor")), factor)) factor = 1.0;
    // The flag is set only by a true value, whatever default a command declares.
    const bool invisible = command.Given(u"Invisible") && command.Bool(u"Invisible");
    const TString name = command.Text(u"Sum");
    if (CheckNameError(output, u"Sum", name)) return;
    if (FindSum(name)) {
        Fail(output, u"Sum already exists.", u"Sum", name);
        return;
    }
    TString input;
    if (command.Given(u"Input") && !CheckFormulaText(output, command.Text(u"Input"), input)) return;
    TCaptionArray captions{};
    if (!ParseCaptions(command, captions)) return;
    // Built only now that name, input and captions have passed, so a refused command leaves the
    // formula unchanged. The name is known to be free, which AddSum requires.
    auto sum = std::make_unique<TFormulaSum>(*this, Database());
    sum->SetName(name);
    sum->SetCaptions(captions);
    sum->SetRubric(command.Text(u"Rubric"));
    sum->SetFactor(factor);
    sum->SetInvisible(invisible);
    sum->SetInput(std::move(input));
    AddSum(std::move(sum));
    command.Statistic().Value(u"Records", int32_t(1));
    output.Ok();
}

// A new name is checked against every sum, the edited one included: a name the formula holds in
// any case is refused.
void TFormula::EditFormulaSum(TDataCommand& command) {
    THttpCommandStrings& output = command.Output();
    const TString value = command.Text(u"Sum");
    if (StrTrimView(value).empty()) {
        output.Error(u"Sum is empty.");
        return;
    }
    TFormulaSum* sum = FindSum(value);
    if (!sum) {
        Fail(output, u"Sum not found.", u"Sum", value);
        return;
    }
    // Starts from the current factor, which stays when the parameter is absent. A given text that
    // is not a number sets 1 instead of keeping it.
    double factor = sum->Factor();
    if (command.Given(u"Factor") && !StrTryNumber(StrTrim(command.Text(u"Factor")), factor)) factor = 1.0;
    const bool invisible = command.Given(u"Invisible") ? command.Bool(u"Invisible") : sum->Invisible();
    TString name = sum->Name();
    if (command.Given(u"Name")) {
        name = command.Text(u"Name");
        if (CheckNameError(output, u"Sum", name)) return;
        if (FindSum(name)) {
            Fail(output, u"Sum already exists.", u"Sum", name);
            return;
        }
    }
    // Input, rubric and captions are gathered in locals that start from the sum's present values,
    // so an absent Input or Rubric changes nothing and a failed check below returns with the sum
    // untouched.
    TString input = sum->Input();
    if (command.Given(u"Input") && !CheckFormulaText(output, command.Text(u"Input"), input)) return;
    const TString rubric = command.Given(u"Rubric") ? command.Text(u"Rubric") : sum->Rubric();
    TCaptionArray captions = sum->Captions();
    if (!ParseCaptions(command, captions)) return;
    // Without a new name the two are equal and the hash is left alone. A new name differs by more
    // than case here, since FindSum would have refused it above.
    if (name != sum->Name()) RenameSum(*sum, name);
    sum->SetCaptions(captions);
    sum->SetRubric(rubric);
    sum->SetFactor(factor);
    sum->SetInvisible(invisible);
    sum->SetInput(std::move(input));
    command.Statistic().Value(u"Records", int32_t(1));
    output.Ok();
}

std::optional<int32_t> TFormula::DeleteFormulaSums(const TStringList& names, THttpCommandStrings& output) {
    std::unordered_set<const TFormulaSum*> selected;
    const bool found = ForEachListedName(names, [&](const TString& part) {
        const TFormulaSum* sum = FindSum(part);
        if (!sum) return Fail(output, u"Sum not found.", u"Sum", part);
        selected.insert(sum);
        return true;
    });
    if (!found) return std::nullopt;
    // Item rows have a null Sum, and the set holds only sums that were found, so the test never
    // picks an item row. An empty set skips the pass and gives 0, which differs from the empty
    // optional of a failed lookup.
    return selected.empty() ? 0 : DeleteRows([&](const TFormulaRow& row) { return selected.contains(row.Sum.get()); });
}

// ---- Item commands -------------------------------------------------------------------------

bool TFormula::ReadItemEntries(TDataCommand& command, bool inFormula, TFormulaItemFactorArray& entries) const {
    const TItemList& items = FDimension->Items();
    for (const TString& value : command.Texts(u"Item")) {
        TStringArrayArray list;
        ParseSplitList(value, list);
        for (TStringArray& parts : list) {
            // Checked before the resize, which would silently cut off a fifth part. An entry is
            // the item name, rubric, factor and invisible flag, in that order. The resize makes a
            // missing part equal to an empty one, so a name alone gives an empty rubric, factor 1
            // and a visible row.
            if (parts.size() > 4) {
                command.Output().Error(u"Invalid item.");
                return false;
            }
            parts.resize(4);
            if (parts[2].empty()) parts[2] = u"1";
            if (parts[3].empty()) parts[3] = u"False";
            TIdentifier* item;
            TFormulaItemFactor entry;
            if (!items.ParseIdentifier(command.Output(), TStringView(parts[0]), item) ||
                !ParseNumber(command.Output(), parts[2], entry.Factor) ||
                !ParseBoolean(command.Output(), parts[3], entry.Invisible))
                return false;
            entry.Item = &TItemList::Of(*item);
            entry.Rubric = std::move(parts[1]);
            // Tests the rows as they stood before the command, since nothing is added until all
            // entries are read. An item named twice in one create request therefore passes here
            // both times, and CreateFormulaItem has to drop the repeat.
            const bool held = FItemList.FindFormulaItem(item->Number()) != nullptr;
            if (held != inFormula)
                return Fail(command.Output(), held ? u"Item always in formula." : u"Item not in formula.", u"Item",
                            item->Name());
            entries.push_back(std::move(entry));
        }
    }
    return true;
}

// An item named twice in the request gets the row of its first entry.
void TFormula::CreateFormulaItem(TDataCommand& command) {
    TFormulaItemFactorArray entries;
    if (!ReadItemEntries(command, false, entries)) return;
    std::unordered_set<const TItem*> added;
    int32_t created = 0;
    for (TFormulaItemFactor& entry : entries) {
        // The insert fails for an item already taken from this request. Two entries for one item
        // with factors 2 and 3 give a single row with factor 2 and a record count of 1.
        if (!added.insert(entry.Item).second) continue;
        AddItem(*entry.Item, std::move(entry.Rubric), entry.Factor, entry.Invisible);
        ++created;
    }
    command.Statistic().Value(u"Records", created);
    command.Output().Ok();
}

// Only factor and flag change: the rubric part of an entry is read for its place and the row keeps
// its own. Every row of an item changes, for a formula an import gave a second row of it.
void TFormula::EditFormulaItem(TDataCommand& command) {
    TFormulaItemFactorArray entries;
    if (!ReadItemEntries(command, true, entries)) return;
    std::map<const TItem*, const TFormulaItemFactor*> requests;
    for (const TFormulaItemFactor& entry : entries) requests.emplace(entry.Item, &entry);
    int32_t changed = 0;
    // Walks the whole list because the item index returns just one row per item. The count is of
    // rows, not entries: one entry for an item with two rows reports 2.
    for (const TFormulaRow& row : FList) {
        if (row.IsSum()) continue;
        const auto found = requests.find(&row.Item->Item());
        if (found == requests.end()) continue;
        row.Item->SetFactor(found->second->Factor);
        row.Item->SetInvisible(found->second->Invisible);
        ++changed;
    }
    command.Statistic().Value(u"Records", changed);
    command.Output().Ok();
}

std::optional<int32_t> TFormula::DeleteFormulaItems(const TStringList& names, THttpCommandStrings& output) {
    const TItemList& items = FDimension->Items();
    TIdentifierArray selected;
    const bool found = ForEachListedName(names, [&](const TString& part) {
        TIdentifier* item;
        if (!items.ParseIdentifier(output, TStringView(part), item)) return false;
        selected.push_back(item);
        return true;
    });
    if (!found) return std::nullopt;
    // An item that the dimension has but the formula has no row of is not an error; it just adds
    // nothing to the count.
    return DeleteItems(selected);
}

// ---- Listings ------------------------------------------------------------------------------

void TFormula::WriteRecord(TCommandAnswer& command) const {
    command.WriteString(Name());
    for (size_t c = 0; c < 10; ++c) command.WriteString(Caption(c));
    command.WriteBoolean(FDefault);
    command.WriteInteger(FSums);
    // A user who may see all items gets the stored counter. For others the rows are counted one by
    // one, so two rows of one permitted item count as 2.
    const TPermittedItemsPtr permitted = FDimension->Items().PermittedItems(CommandUser(command));
    if (permitted->All) {
        command.WriteInteger(FItems);
        return;
    }
    command.WriteInteger(static_cast<int32_t>(std::count_if(FList.begin(), FList.end(), [&](const TFormulaRow& row) {
        return !row.IsSum() && permitted->Contains(row.Item->Item().Number());
    })));
}

// Sums are listed whatever the user may see; item rows only when the user may see the item.
void TFormula::ShowFormulaItem(TCommandAnswer& command, TStringView name) const {
    command.WriteFieldsPart();
    command.InitRecords();
    int32_t records = 0;
    if (const TFormulaSum* sum = FindSum(name)) {
        WriteSumRow(command, *sum);
        ++records;
    }
    const TItemList& items = FDimension->Items();
    // A sum and an item can share the name, so the answer has none, one or two records. A row the
    // user may not see is left out without an error, just like a name that matches nothing.
    if (const TItem* item = items.FindItem(name)) {
        const TFormulaItem* row = FItemList.FindFormulaItem(item->Number());
        if (row && items.PermittedItems(CommandUser(command))->Contains(item->Number())) {
            WriteItemRow(command, *row);
            ++records;
        }
    }
    command.EndRecords(records);
}

void TFormula::ShowFormulaItems(TCommandAnswer& command, bool sumsOnly, bool invisibles) const {
    const TPermittedItemsPtr permitted = FDimension->Items().PermittedItems(CommandUser(command));
    command.WriteFieldsPart();
    command.InitRecords();
    int32_t records = 0;
    for (const TFormulaRow& row : FList) {
        if (row.IsSum()) {
            if (!invisibles && row.Sum->Invisible()) continue;
            WriteSumRow(command, *row.Sum);
        } else {
            if (sumsOnly || (!invisibles && row.Item->Invisible())) continue;
            if (!permitted->Contains(row.Item->Item().Number())) continue;
            WriteItemRow(command, *row.Item);
        }
        ++records;
    }
    command.EndRecords(records);
}

// ---- Files ---------------------------------------------------------------------------------

TString TFormula::FilePath(TStringView ext) const {
    // Dimension 3 and formula 1000 with ext tdat give a path ending in /Formulas/3_1000.tdat. Only
    // numbers go into the file name, so renaming the dimension or the formula does not change it.
    return FileToSlash(Database()->DatabaseDirectory()) + u"/Formulas/" + IntToStr(FDimension->Number()) + u"_" +
           IntToStr(Number()) + u"." + TString(ext);
}

// Writes named sections that LoadFile picks out by name. Inside the Formula section the row count
// comes first, then each row led by its kind, Sum or Item. A field added or moved here must be
// added or moved in LoadFile too, or later values are read out of place.
bool TFormula::SaveFile(THttpCommandStrings& output) const {
    return SaveCaptionedFile(output, FilePath(u"temp"), *this, [&](TFileWriter& writer) {
        writer.WriteString(u"Default");
        writer.WriteBoolean(FDefault);
        writer.WriteString(u"Formula");
        writer.WriteInteger(static_cast<int32_t>(FList.size()));
        for (const TFormulaRow& row : FList) {
            if (row.IsSum()) {
                const TFormulaSum& sum = *row.Sum;
                writer.WriteString(u"Sum");
                writer.WriteString(sum.Name());
                for (size_t c = 0; c < 10; ++c) writer.WriteString(sum.Caption(c));
                writer.WriteString(sum.Rubric());
                writer.WriteDouble(sum.Factor());
                writer.WriteBoolean(sum.Invisible());
                writer.WriteString(sum.Input());
            } else {
                const TFormulaItem& item = *row.Item;
                writer.WriteString(u"Item");
                writer.WriteInteger(item.Item().Number());
                writer.WriteString(item.Rubric());
                writer.WriteDouble(item.Factor());
                writer.WriteBoolean(item.Invisible());
            }
        }
    });
}

// A row of an item the dimension no longer has is read and dropped, and so is a sum whose name an
// earlier sum took (a file this system never writes).
bool TFormula::LoadFile(THttpCommandStrings& output) {
    const TItemList& items = FDimension->Items();
    // The old rows go before anything is read, so a load that fails leaves the formula empty or
    // with the rows read so far.
    Clear();
    return LoadCaptionedFile(output, FilePath(u"tdat"), *this,
                             [&](TFileReader& reader, int32_t, const TString& section) {
                                 if (section == u"Default") {
                                     reader.ReadBoolean(FDefault);
                                 } else if (section == u"Formula") {
                                     int32_t count = 0;
                                     if (!reader.ReadInteger(count) || count < 0) return false;
                                     FList.reserve(static_cast<size_t>(std::min(count, kMaxReserve)));
                                     for (int32_t i = 0; i < count && !reader.Failed(); ++i) {
                                         TString kind, rubric;
                                         double factor = 1.0;
                                         bool invisible = false;
                                         if (!reader.ReadString(kind)) break;
                                         if (kind == u"Sum") {
                                             auto sum = std::make_unique<TFormulaSum>(*this, Database());
                                             TString name, input;
                                             TCaptionArray captions;
                                             reader.ReadString(name);
                                             for (TString& caption : captions) reader.ReadString(caption);
                                             reader.ReadString(rubric);
                                             reader.ReadDouble(factor);
                                             reader.ReadBoolean(invisible);
                                             reader.ReadString(input);
                                             // Tested after the last field, because a dropped sum
                                             // must still be read to its end. After a failed read
                                             // the loop condition stops the loop.
                                             if (reader.Failed() || FindSum(name)) continue;
                                             sum->SetName(name);
                                             sum->SetCaptions(captions);
                                             sum->SetRubric(std::move(rubric));
                                             sum->SetFactor(factor);
                                             sum->SetInvisible(invisible);
                                             sum->SetInput(std::move(input));
                                             AddSum(std::move(sum));
                                             continue;
                                         }
                                         // A row of any kind other than Sum is read as an item
                                         // row. All its fields are taken before the item is looked
                                         // up, so a row that gets dropped still leaves the reader
                                         // at the start of the next one.
                                         int32_t number = 0;
                                         reader.ReadInteger(number);
                                         reader.ReadString(rubric);
                                         reader.ReadDouble(factor);
                                         reader.ReadBoolean(invisible);
                                         if (reader.Failed()) break;
                                         if (TItem* item = items.FindItem(number))
                                             AddItem(*item, std::move(rubric), factor, invisible);
                                     }
                                 }
                                 // Sections of other names carry no values.
                                 return !reader.Failed();
                             });
}

bool TFormula::SaveText(TTextExport& files, int32_t dimensionNumber, const TString& dimensionName, bool brackets,
                        TTextEncoding coding) const {
    return SaveTextCopy(
        files, u"Formulas", TextCopyName(dimensionNumber, dimensionName) + u"_" + TextCopyName(Number(), Name()),
        coding, u"Kind\tItem", u"Attribute\tRubric\tFactor\tInvisible\tInput", [&](TTextWriter& writer) {
            // One layout serves both kinds of row: a sum is itself an identifier, so it is passed
            // where an item row passes its item. Rubric, factor and flag come from the row, not
            // from the item, and item rows leave the last column, Input, empty.
            const auto line = [&](TStringView kind, const TIdentifier& object, const TString& rubric, double factor,
                                  bool invisible, TStringView input) {
                writer.WriteLine(TextField(kind, brackets, false) + u"\t" + CaptionTextLine(object, brackets) + u"\t" +
                                 AttributeArrayToText(object.Attributes()) + u"\t" + rubric + u"\t" +
                                 FloatToStr(factor) + u"\t" + StrBool(invisible) + u"\t" + TString(input));
            };
            // Rows go out in list order without a filter, so invisible rows are included and
            // marked in their own column.
            for (const TFormulaRow& row : FList) {
                if (row.IsSum())
                    line(u"SUM", *row.Sum, row.Sum->Rubric(), row.Sum->Factor(), row.Sum->Invisible(),
                         row.Sum->Input());
                else
                    line(u"ITEM", row.Item->Item(), row.Item->Rubric(), row.Item->Factor(), row.Item->Invisible(),
                         TStringView());
            }
        });
}

}  // namespace molvex
