/*
 * Keeps an ordered list of a dimension's items with a factor each, answers commands on it, and
 * moves it to and from files. FItems holds the order and the factors, while FIndex maps an item's
 * number to its position there, so the two must change together. The create and edit commands
 * first collect their entries through ParseEntries and touch the list only when all of them have
 * passed. Wherever a user is known, the entries are filtered by the items permitted to that user;
 * the file methods write them all.
 */
#include "model/formulas/Distribution.h"

#include <algorithm>

#include "command/DataCommand.h"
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
#include "model/dimensions/UtilFixedDimension.h"
#include "model/dimensions/UtilModelText.h"
#include "security/User.h"

namespace molvex {

namespace {

// A count read from a file reserves at most this much ahead; a damaged count cannot make a load
// take memory for entries that are not there.
constexpr int32_t kMaxReserve = 1 << 16;

}  // namespace

TDistribution::TDistribution(TDimension& dimension) : FDimension(&dimension) {}

TModelDatabase* TDistribution::Database() const { return FDimension->Database(); }

int TDistribution::Find(const TItem& item) const {
    const auto found = FIndex.find(item.Number());
    return found == FIndex.end() ? -1 : static_cast<int>(found->second);
}

// The index takes the size before the push, which is the position the new entry gets. For an item
// already held, emplace would keep the old position while the list grew by a second entry, so
// callers make sure first that the item is absent.
void TDistribution::AddItem(TItem& item, double factor) {
    FIndex.emplace(item.Number(), FItems.size());
    FItems.push_back({&item, factor});
}

// Needed after entries are erased from the middle: with four entries, removing position 1 moves
// those at 2 and 3 to 1 and 2, and the old index would point past them.
void TDistribution::Reindex() {
    FIndex.clear();
    for (size_t i = 0; i < FItems.size(); ++i) FIndex.emplace(FItems[i].Item->Number(), i);
}

void TDistribution::DeleteItems() {
    FItems.clear();
    FIndex.clear();
}

// Counts the entries that went, not the items asked for: given three items of which the list holds
// one, it returns 1. Items it does not hold are passed over, and repeats do no harm.
int32_t TDistribution::DeleteItems(const TIdentifierArray& items) {
    if (items.empty() || FItems.empty()) return 0;
    std::vector<int32_t> numbers;
    numbers.reserve(items.size());
    for (const TIdentifier* item : items) numbers.push_back(item->Number());
    // binary_search below relies on this order.
    std::sort(numbers.begin(), numbers.end());
    const auto removed = static_cast<int32_t>(std::erase_if(FItems, [&](const TDistributionItem& entry) {
        return std::binary_search(numbers.begin(), numbers.end(), entry.Item->Number());
    }));
    if (removed > 0) Reindex();
    return removed;
}

// Two items of the source may shift onto the same item (the last days of months in a month
// shift): the copy keeps the first, so an item still stands once.
void TDistribution::Assign(const TDistribution& source, int32_t dateOffset) {
    // Without this return, DeleteItems would empty the source before it is read.
    if (&source == this) return;
    // When one of the three conditions fails, the items are copied unshifted and offsetMonth is
    // not used.
    const bool shift = dateOffset != 0 && FDimension->IsDateMain() && Database();
    const int32_t offsetMonth = shift ? Database()->OffsetMonth() : 1;
    DeleteItems();
    FItems.reserve(source.FItems.size());
    for (const TDistributionItem& entry : source.FItems) {
        TItem* item = shift ? OffsetItem(*entry.Item, dateOffset, offsetMonth) : entry.Item;
        // Factors of items that meet are not added up: if entries with factors 2 and 3 shift onto
        // one item, it stands with 2.
        if (Find(*item) < 0) AddItem(*item, entry.Factor);
    }
}

// The sum covers only the entries returned: for factors 1, 2 and 3 with the second item hidden, it
// is 4. It is 0 when nothing is permitted, and can be 0 when factors cancel out, so a caller must
// look before dividing by it.
void TDistribution::LoadItemFactor(const TUser* user, TItemFactorArray& items, double& sum) const {
    items.clear();
    sum = 0.0;
    const TPermittedItemsPtr permitted = FDimension->Items().PermittedItems(user);
    for (const TDistributionItem& entry : FItems) {
        if (!permitted->Contains(entry.Item->Number())) continue;
        items.push_back({entry.Item, entry.Factor});
        sum += entry.Factor;
    }
}

// ---- Commands ------------------------------------------------------------------------------

void TDistribution::WriteRecord(TCommandAnswer& command) const {
    command.WriteString(Name());
    for (size_t c = 0; c < 10; ++c) command.WriteString(Caption(c));
    const TPermittedItemsPtr permitted = FDimension->Items().PermittedItems(CommandUser(command));
    // With every item permitted, the size is the answer and no entry needs testing.
    if (permitted->All) {
        command.WriteInteger(static_cast<int32_t>(FItems.size()));
        return;
    }
    command.WriteInteger(
        static_cast<int32_t>(std::count_if(FItems.begin(), FItems.end(), [&](const TDistributionItem& entry) {
            return permitted->Contains(entry.Item->Number());
        })));
}

// Factors of items the user may not see are not shown, not even as a gap.
void TDistribution::ShowDistributionItems(TCommandAnswer& command) const {
    const TPermittedItemsPtr permitted = FDimension->Items().PermittedItems(CommandUser(command));
    command.WriteFieldsPart();
    command.InitRecords();
    // The number of rows is known only once the hidden entries have been skipped, so it is counted
    // here and handed to EndRecords.
    int32_t records = 0;
    for (const TDistributionItem& entry : FItems) {
        if (!permitted->Contains(entry.Item->Number())) continue;
        command.WriteString(entry.Item->Name());
        for (size_t c = 0; c < 10; ++c) command.WriteString(entry.Item->Caption(c));
        command.WriteDouble(entry.Factor);
        ++records;
    }
    command.EndRecords(records);
}

// Only collects and changes nothing in the distribution, so a bad entry late in the command leaves
// the list as it was. On failure the error is already in the output and the entries gathered so
// far are not to be used.
bool TDistribution::ParseEntries(TDataCommand& command, bool create, std::vector<TEntry>& entries) const {
    entries.clear();
    THttpCommandStrings& output = command.Output();
    for (const TString& value : command.Texts(u"Item")) {
        TStringArrayArray list;
        ParseSplitList(value, list);
        for (const TStringArray& parts : list) {
            if (parts.size() > 2) {
                output.Error(u"Invalid item.");
                return false;
            }
            TIdentifier* identifier;
            if (!FDimension->Items().ParseIdentifier(command.Output(), TStringView(parts[0]), identifier)) return false;
            TItem* item = &TItemList::Of(*identifier);
            double factor = 1.0;
            // An entry without a second part gets factor 1, in an edit too: [A] sets A to 1,
            // [A].[2.5] sets it to 2.5.
            if (parts.size() == 2 && !ParseNumber(command.Output(), parts[1], factor)) return false;
            // Tests the distribution as it stands before the command; entries gathered from
            // earlier in the same command are not seen here, which is why they are searched
            // separately below.
            const bool held = Find(*item) >= 0;
            if (create && held)
                return FailValue(command.Output(), u"Item always in distribution.", u"Item", item->Name());
            if (!create && !held)
                return FailValue(command.Output(), u"Item not in distirbution.", u"Item", item->Name());
            const bool taken =
                std::any_of(entries.begin(), entries.end(), [&](const TEntry& entry) { return entry.Item == item; });
            // For [A].[2] followed by [A].[3] the first stays and A gets 2. The later factor has
            // still been parsed, so an invalid number in a repeat fails the command.
            if (!taken) entries.push_back({item, factor});
        }
    }
    return true;
}

void TDistribution::CreateDistributionItem(TDataCommand& command) {
    std::vector<TEntry> entries;
    if (!ParseEntries(command, true, entries)) return;
    // ParseEntries has refused items already held and dropped repeats, which is the condition
    // AddItem sets.
    for (const TEntry& entry : entries) AddItem(*entry.Item, entry.Factor);
    command.Statistic().Value(u"Records", static_cast<int64_t>(entries.size()));
    command.Output().Ok();
}

void TDistribution::EditDistributionItem(TDataCommand& command) {
    std::vector<TEntry> entries;
    if (!ParseEntries(command, false, entries)) return;
    // Find cannot return -1 here, because ParseEntries refuses an edit of an item the list lacks.
    // Positions stay valid throughout, as only factors change.
    for (const TEntry& entry : entries) FItems[static_cast<size_t>(Find(*entry.Item))].Factor = entry.Factor;
    command.Statistic().Value(u"Records", static_cast<int64_t>(entries.size()));
    command.Output().Ok();
}

// A result of 0 differs from no result: 0 means that every name was found but none of the items
// stood in the distribution.
std::optional<int32_t> TDistribution::DeleteDistributionItems(const TStringList& names, THttpCommandStrings& output) {
    TIdentifierArray items;
    const bool found = ForEachListedName(names, [&](const TString& name) {
        TIdentifier* item;
        if (!FDimension->Items().ParseIdentifier(output, TStringView(name), item)) return false;
        if (std::find(items.begin(), items.end(), item) == items.end()) items.push_back(item);
        return true;
    });
    // Leaves before DeleteItems, so one unknown name keeps all entries in place.
    if (!found) return std::nullopt;
    return DeleteItems(items);
}

// ---- Files ---------------------------------------------------------------------------------

TString TDistribution::FilePath(TStringView ext) const {
    // Built from numbers only, so renaming the dimension or the distribution does not change the
    // path: dimension 3, distribution 7 and tdat give Distributions/3_7.tdat. The database must be
    // there, as it is used without a test.
    return FileToSlash(Database()->DatabaseDirectory()) + u"/Distributions/" + IntToStr(FDimension->Number()) + u"_" +
           IntToStr(Number()) + u"." + TString(ext);
}

// The dimension's items are loaded before its distributions, so each entry's item is looked up as
// it is read.
bool TDistribution::LoadFile(THttpCommandStrings& output) {
    return LoadCaptionedFile(output, FilePath(u"tdat"), *this,
                             [&](TFileReader& reader, int32_t, const TString& section) {
                                 if (section == u"DistributionItems") {
                                     int32_t count = 0;
                                     if (!reader.ReadInteger(count)) return false;
                                     // The section replaces what the list held, so loading again
                                     // does not add to it.
                                     DeleteItems();
                                     // A negative count reserves nothing and the loop below does
                                     // not run; a count above the limit only means that the vector
                                     // grows as entries arrive.
                                     FItems.reserve(static_cast<size_t>(std::clamp(count, 0, kMaxReserve)));
                                     for (int32_t i = 0; i < count; ++i) {
                                         int32_t number = 0;
                                         double factor = 0;
                                         // Both values are read before the item is looked up, so
                                         // an entry that is left out still moves the reader on to
                                         // the next one. A short read ends the loop only; the
                                         // entries before it stay, and the reader's state decides
                                         // the result.
                                         if (!reader.ReadInteger(number) || !reader.ReadDouble(factor)) break;
                                         // A file written by hand may name an item twice: the first
                                         // entry stands.
                                         TItem* item = FDimension->Items().FindItem(number);
                                         if (item && Find(*item) < 0) AddItem(*item, factor);
                                     }
                                 }
                                 // Sections of other names carry no values.
                                 return !reader.Failed();
                             });
}

// The order written here is the one LoadFile reads: section name, count, then number and factor
// for each entry. A change to one needs the same change in the other.
bool TDistribution::SaveFile(THttpCommandStrings& output) const {
    return SaveCaptionedFile(output, FilePath(u"temp"), *this, [&](TFileWriter& writer) {
        writer.WriteString(u"DistributionItems");
        writer.WriteInteger(static_cast<int32_t>(FItems.size()));
        for (const TDistributionItem& entry : FItems) {
            writer.WriteInteger(entry.Item->Number());
            writer.WriteDouble(entry.Factor);
        }
    });
}

// Takes no user and writes every entry, unlike the export command. Each row ends with the
// attributes and the factor, in the order of the last two headings.
bool TDistribution::SaveText(TTextExport& files, int32_t dimensionNumber, const TString& dimensionName, bool brackets,
                             TTextEncoding coding) const {
    return SaveTextCopy(
        files, u"Distributions", TextCopyName(dimensionNumber, dimensionName) + u"_" + TextCopyName(Number(), Name()),
        coding, u"Item", u"Attribute\tFactor", [&](TTextWriter& writer) {
            for (const TDistributionItem& entry : FItems)
                writer.WriteLine(CaptionTextLine(*entry.Item, brackets) + u"\t" +
                                 AttributeArrayToText(entry.Item->Attributes()) + u"\t" + FloatToStr(entry.Factor));
        });
}

}  // namespace molvex
