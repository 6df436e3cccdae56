/*
 * Stores a table's subtables as one list file plus one file for each subtable, and copies a
 * subtable's source to text. A load takes the list file first, because it makes the TSubtable
 * objects whose numbers name the other files. Each of those holds named sections, a count followed
 * by that many entries, for the filter items, the source sums and the source items. Dimensions and
 * items are stored by number and looked up again at load, so the dimensions have to be in the
 * database before the subtables are read. Saves use the extension temp, loads tdat.
 */
#include <set>
#include <utility>

#include "command/UtilObjectFile.h"
#include "foundation/FileSystem.h"
#include "foundation/HttpCommandStrings.h"
#include "foundation/Log.h"
#include "foundation/TextExport.h"
#include "foundation/TextWriter.h"
#include "foundation/UtilAttribute.h"
#include "foundation/UtilFile.h"
#include "foundation/UtilString.h"
#include "model/dimensions/Dimension.h"
#include "model/dimensions/DimensionList.h"
#include "model/dimensions/ItemList.h"
#include "model/dimensions/ModelDatabase.h"
#include "model/dimensions/UtilModelText.h"
#include "model/subtables/Subtable.h"
#include "model/subtables/SubtableList.h"
#include "model/tables/Table.h"
#include "model/trees/Tree.h"
#include "model/trees/TreeList.h"
#include "model/trees/TreeSum.h"

namespace molvex {

namespace {

// Files of version 9 and older hold only the filters: their items were the user's choice.
constexpr int32_t kLastVersionWithoutSource = 9;
// A count read from a file reserves at most this much ahead, so a damaged count cannot make a load
// take memory for entries that are not there.
constexpr int32_t kMaxReserve = 1 << 16;

TString SubtablesFolder(const TTable& table) {
    return FileToSlash(table.Database().DatabaseDirectory() + u"/Subtables");
}

// Zero is a valid count and gives an empty section. A negative one has to stop here, because the
// source sections cast the count to size_t for reserve, where -1 would turn into an enormous size.
bool ReadCount(TFileReader& reader, int32_t& count) {
    if (!reader.ReadInteger(count)) return false;
    if (count >= 0) return true;
    reader.Fail(u"Invalid property value");
    return false;
}

// What a subtable file named in a dimension its table no longer holds. The load goes on without it;
// the system log is the one place that tells an administrator what went.
struct TDroppedEntry {
    const TDimension* Dimension;
    int32_t Item;  // -1 for a sum
    TString Sum;
    // Orders by dimension number, then item, then sum name, so the sums of a dimension (Item -1)
    // come before its items. The set in LoadFile relies on this to merge repeats: item 7 refused
    // in both Items and SourceItems leaves one entry and so one log line.
    bool operator<(const TDroppedEntry& other) const {
        if (Dimension->Number() != other.Dimension->Number()) return Dimension->Number() < other.Dimension->Number();
        if (Item != other.Item) return Item < other.Item;
        return Sum < other.Sum;
    }
};

// Shapes the warning like a logged command, with LOAD DATABASE as its input and the warning as its
// output. The sign of Item picks the form: 0 or more logs an item by its number, -1 logs a sum by
// its name.
void LogDropped(const TSubtable& subtable, const TDroppedEntry& entry) {
    const TTable& table = subtable.Table();
    THttpCommandStrings input;
    THttpCommandStrings output;
    input.Add(u"LOAD DATABASE");
    input.Value(u"Database", table.Database().DatabaseName());
    output.Add(entry.Item >= 0 ? u"Warning: Subtable item dropped." : u"Warning: Subtable sum dropped.");
    output.Value(u"Table", TStringView(table.Name()));
    output.Value(u"Subtable", TStringView(subtable.Name()));
    output.Value(u"Dimension", TStringView(entry.Dimension->Name()));
    if (entry.Item >= 0)
        output.Value(u"Item", entry.Item);
    else
        output.Value(u"Sum", TStringView(entry.Sum));
    output.Value(u"Message", u"Dimension not in table.");
    Log().AddSystem(&input, &output, nullptr);
}

}  // namespace

// ---- TSubtable ------------------------------------------------------------------------------------

TString TSubtable::FilePath(TStringView ext) const {
    // All tables share one folder, so the table number has to be part of the name: table 12 and
    // subtable 1003 with tdat give 12_1003.tdat.
    return SubtablesFolder(*FTable) + u"/" + IntToStr(FTable->Number()) + u"_" + IntToStr(Number()) + u"." +
           TString(ext);
}

bool TSubtable::SaveFile(THttpCommandStrings& output) const {
    // LoadFile has to read the same section names and the same fields in the same order. The file
    // carries counts but no entry lengths, so a field added on one side only shifts everything
    // behind it.
    return SaveCaptionedFile(output, FilePath(u"temp"), *this, [&](TFileWriter& writer) {
        writer.WriteString(u"Items");
        // This has to equal the number of pairs the two loops below write: filters with 3, 0 and 2
        // items write the count 5 and then 5 pairs. A filter without items leaves no trace in the
        // file.
        writer.WriteInteger(static_cast<int32_t>(FFilters.ItemsCount()));
        for (size_t index = 0; index < FFilters.Count(); ++index) {
            const TSubtableFilter& filter = FFilters.Filter(index);
            for (const int32_t item : filter.Items) {
                writer.WriteInteger(filter.Dimension->Number());
                writer.WriteInteger(item);
            }
        }
        writer.WriteString(u"SourceSums");
        writer.WriteInteger(static_cast<int32_t>(FSourceSums.size()));
        for (const TSourceDimensionTreeSum& entry : FSourceSums) {
            // An entry without a dimension is written too, with -1 as its number, because it is
            // already included in the count above.
            writer.WriteInteger(entry.Dimension ? entry.Dimension->Number() : -1);
            writer.WriteInteger(entry.Tree);
            writer.WriteString(entry.Sum);
        }
        writer.WriteString(u"SourceItems");
        writer.WriteInteger(static_cast<int32_t>(FSourceItems.size()));
        for (const TItem* item : FSourceItems) {
            writer.WriteInteger(item->Dimension()->Number());
            writer.WriteInteger(item->Number());
        }
    });
}

bool TSubtable::LoadFile(THttpCommandStrings& output) {
    const TString path = FilePath(u"tdat");
    // A subtable without a file of its own counts as loaded, so the list's load goes on to the
    // next one.
    if (!FileSystem().FileExists(path)) return true;
    TDimensionList& dimensions = FTable->Database().Dimensions();
    std::set<TDroppedEntry> dropped;
    // The item of a pair, nullptr when the pair does not resolve or is dropped.
    const auto resolve = [&](int32_t dimensionNumber, int32_t itemNumber) -> TItem* {
        // Two kinds of miss are kept apart. A dimension or item that is not found gives nullptr
        // without a trace; an item that exists, but in a dimension the filters do not accept, is
        // also noted for the log. The null check has to come before Accepts, which dereferences
        // the dimension.
        const auto* dimension = static_cast<const TDimension*>(dimensions.FindIdentifier(dimensionNumber));
        TItem* item = dimension ? dimension->Items().FindItem(itemNumber) : nullptr;
        if (!item) return nullptr;
        if (FFilters.Accepts(*dimension)) return item;
        dropped.insert(TDroppedEntry{dimension, itemNumber, TString()});
        return nullptr;
    };
    const bool loaded =
        LoadCaptionedFile(output, path, *this, [&](TFileReader& reader, int32_t version, const TString& section) {
            if (section == u"Items") {
                int32_t count = 0;
                if (!ReadCount(reader, count)) return false;
                FFilters.Clear();
                for (int32_t index = 0; index < count; ++index) {
                    int32_t dimension = 0, number = 0;
                    // Both numbers are read before the pair is judged, so skipping an item that
                    // does not resolve leaves the reader at the next pair.
                    if (!reader.ReadInteger(dimension) || !reader.ReadInteger(number)) return false;
                    TItem* item = resolve(dimension, number);
                    if (!item) continue;
                    FFilters.AddItem(std::vector<TItem*>{item});
                    // In files up to version 9 the filter items also serve as the source; from
                    // version 10 on the source comes from its own sections.
                    if (version <= kLastVersionWithoutSource) AddSourceItem(*item);
                }
            } else if (section == u"SourceSums") {
                int32_t count = 0;
                if (!ReadCount(reader, count)) return false;
                FSourceSums.clear();
                // A count of 40 reserves 40 entries, a count of 2,000,000 only 65,536; beyond that
                // the vector grows as entries are really read.
                FSourceSums.reserve(static_cast<size_t>(std::min(count, kMaxReserve)));
                for (int32_t index = 0; index < count; ++index) {
                    TSourceDimensionTreeSum entry;
                    int32_t dimension = 0;
                    if (!reader.ReadInteger(dimension) || !reader.ReadInteger(entry.Tree) ||
                        !reader.ReadString(entry.Sum))
                        return false;
                    entry.Dimension = static_cast<const TDimension*>(dimensions.FindIdentifier(dimension));
                    // An unknown dimension number is skipped without a log line, and has to be,
                    // before Accepts is given a reference to the dimension.
                    if (!entry.Dimension) continue;
                    if (!FFilters.Accepts(*entry.Dimension)) {
                        dropped.insert(TDroppedEntry{entry.Dimension, -1, entry.Sum});
                        continue;
                    }
                    // The tree number and sum name are taken unchecked, so an entry may name a sum
                    // that is gone. SaveText looks both up again and leaves such an entry out.
                    FSourceSums.push_back(std::move(entry));
                }
            } else if (section == u"SourceItems") {
                int32_t count = 0;
                if (!ReadCount(reader, count)) return false;
                FSourceItems.clear();
                FSourceItems.reserve(static_cast<size_t>(std::min(count, kMaxReserve)));
                for (int32_t index = 0; index < count; ++index) {
                    int32_t dimension = 0, number = 0;
                    if (!reader.ReadInteger(dimension) || !reader.ReadInteger(number)) return false;
                    // Kept sorted whatever order a damaged file gives: the reactions search it.
                    if (TItem* item = resolve(dimension, number)) AddSourceItem(*item);
                }
            }
            // Sections of later versions are skipped as their name alone.
            return !reader.Failed();
        });
    // Written once the reading is over, also when it failed, so the entries dropped up to that
    // point still reach the log.
    for (const TDroppedEntry& entry : dropped) LogDropped(*this, entry);
    return loaded;
}

// Every caption is wrapped in brackets on request; the attribute text never is.
bool TSubtable::SaveText(TTextExport& files, int32_t tableNumber, const TString& tableName, bool brackets,
                         TTextEncoding coding) const {
    return SaveTextCopy(
        files, u"Subtables", TextCopyName(tableNumber, tableName) + u"_" + TextCopyName(Number(), Name()), coding,
        u"Kind\tItem", u"Attribute\tFactor\tInvisible", [&](TTextWriter& writer) {
            const auto row = [&](TStringView kind, const TString& reference, const TIdentifier& object) {
                writer.WriteLine(TextField(kind, brackets, false) + u"\t" + TextField(reference, brackets, false) +
                                 CaptionFields(object, brackets) + u"\t" + AttributeArrayToText(object.Attributes()));
            };
            for (const TItem* item : FSourceItems)
                row(u"ITEM", u"[" + item->Dimension()->Name() + u"].[" + item->Name() + u"]", *item);
            for (const TSourceDimensionTreeSum& entry : FSourceSums) {
                // Resolved at the time of writing, so the row shows the present names of the tree
                // and the sum rather than the stored spelling.
                const TTree* tree = entry.Dimension ? entry.Dimension->Trees().Find(entry.Tree) : nullptr;
                const TTreeSum* sum = tree ? tree->FindSum(entry.Sum) : nullptr;
                if (!sum) continue;
                row(u"SUM", u"[" + entry.Dimension->Name() + u"].[" + tree->Name() + u"].[" + sum->Name() + u"]", *sum);
            }
        });
}

// ---- TSubtableList --------------------------------------------------------------------------------

TString TSubtableList::ListFilePath(TStringView ext) const {
    // The word List stands where a subtable's file has its number, so 12_List.tdat cannot collide
    // with 12_1003.tdat.
    return SubtablesFolder(FTable) + u"/" + IntToStr(FTable.Number()) + u"_List." + TString(ext);
}

bool TSubtableList::LoadFile(THttpCommandStrings& output) {
    const TString path = ListFilePath(u"tdat");
    if (!FileSystem().FileExists(path)) return true;
    // The factory gives each new subtable its table, which FilePath needs together with the number
    // to find the subtable's own file in the loop below.
    if (!LoadListFile(output, path, u"Subtables", [this] { return std::make_unique<TSubtable>(FTable); })) return false;
    for (size_t index = 0; index < Count(); ++index)
        if (!At(index).LoadFile(output)) return false;
    return true;
}

bool TSubtableList::SaveFile(THttpCommandStrings& output) const {
    if (!SaveListFile(output, ListFilePath(u"temp"), u"Subtables")) return false;
    // A failure here leaves the list file and the files of the earlier subtables already written
    // under temp.
    for (size_t index = 0; index < Count(); ++index)
        if (!At(index).SaveFile(output)) return false;
    return true;
}

}  // namespace molvex
