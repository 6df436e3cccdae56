/*
 * Keeps an ordered list of entries that name sums by text and items by number, not by pointer, so
 * that an entry can outlast what it names. EntrySum and EntryItem resolve an entry against the
 * tree on each use, and listings, text copies and the clean-up in ChangeTree build on them. The
 * tree's changes come in through ChangeTree, ChangeTreeSum and DeleteItems. LoadFile and SaveFile
 * mirror each other: a section name, a count, then a kind word and a value for each entry.
 */
#include "model/trees/Subtree.h"

#include <algorithm>

#include "command/DataCommand.h"
#include "command/UtilImportExport.h"
#include "command/UtilObjectFile.h"
#include "foundation/TextExport.h"
#include "foundation/TextWriter.h"
#include "foundation/UtilAttribute.h"
#include "foundation/UtilFile.h"
#include "foundation/UtilString.h"
#include "model/dimensions/Dimension.h"
#include "model/dimensions/ItemList.h"
#include "model/dimensions/ModelDatabase.h"
#include "model/dimensions/UtilModelText.h"
#include "model/trees/Tree.h"
#include "security/User.h"

namespace molvex {

namespace {

// A count read from a file reserves at most this much ahead; a damaged count cannot make a load
// take memory for entries that are not there.
constexpr int32_t kMaxReserve = 1 << 16;

// These words are stored in the object files as well as shown in listings. LoadFile compares them
// exactly and passes over a kind it does not know, so another spelling here would keep it from
// reading the entries of files already written.
constexpr char16_t kSumKind[] = u"Sum";
constexpr char16_t kItemKind[] = u"Item";

}  // namespace

TSubtree::TSubtree(TTree& tree) : FTree(&tree) {}

TDimension& TSubtree::Dimension() const { return FTree->Dimension(); }

TModelDatabase* TSubtree::Database() const { return FTree->Database(); }

// Only the entries are copied, with no look at the source's tree. Both should belong to the same
// tree, as the sum names and item numbers are looked up in this one's.
void TSubtree::Assign(const TSubtree& source) {
    if (&source != this) FItems = source.FItems;
}

void TSubtree::AddSum(const TString& name) { FItems.push_back({TSubtreeKind::skSum, 0, name}); }

void TSubtree::AddItem(int32_t number) { FItems.push_back({TSubtreeKind::skItem, number, TString()}); }

int TSubtree::FindSum(TStringView name) const {
    for (size_t i = 0; i < FItems.size(); ++i)
        if (FItems[i].Kind == TSubtreeKind::skSum && StrSame(FItems[i].Sum, name)) return static_cast<int>(i);
    return -1;
}

// The kind is tested as well because a sum entry carries the number 0.
int TSubtree::FindItem(int32_t number) const {
    for (size_t i = 0; i < FItems.size(); ++i)
        if (FItems[i].Kind == TSubtreeKind::skItem && FItems[i].Item == number) return static_cast<int>(i);
    return -1;
}

const TTreeSum* TSubtree::EntrySum(const TSubtreeItem& entry) const {
    return entry.Kind == TSubtreeKind::skSum ? FTree->FindSum(entry.Sum) : nullptr;
}

const TTreeItem* TSubtree::EntryItem(const TSubtreeItem& entry) const {
    return entry.Kind == TSubtreeKind::skItem ? FTree->ItemHash().FindNumber(entry.Item) : nullptr;
}

// ---- Following the tree --------------------------------------------------------------------

void TSubtree::ChangeTree() {
    // An entry goes when both lookups give nullptr. Each lookup also gives nullptr for the other
    // kind, so a sum entry is judged by its sum alone and an item entry by its item alone.
    std::erase_if(FItems, [&](const TSubtreeItem& entry) { return !EntrySum(entry) && !EntryItem(entry); });
}

// Has to run before ChangeTree once a sum has its new name: entries still holding the old name
// would no longer be found and would be dropped.
void TSubtree::ChangeTreeSum(TStringView oldName, TStringView newName) {
    for (TSubtreeItem& entry : FItems)
        if (entry.Kind == TSubtreeKind::skSum && StrSame(entry.Sum, oldName)) entry.Sum = TString(newName);
}

int32_t TSubtree::DeleteItems() {
    return static_cast<int32_t>(
        std::erase_if(FItems, [](const TSubtreeItem& entry) { return entry.Kind == TSubtreeKind::skItem; }));
}

int32_t TSubtree::DeleteItems(const TIdentifierArray& items) {
    if (items.empty()) return 0;
    std::vector<int32_t> numbers;
    numbers.reserve(items.size());
    for (const TIdentifier* item : items) numbers.push_back(item->Number());
    // Sorting the numbers lets each entry be tested by binary search. Items 7 and 3 sort to 3, 7,
    // and entries 3, sum, 7, 3 leave just the sum, giving 3 as the number dropped.
    std::sort(numbers.begin(), numbers.end());
    return static_cast<int32_t>(std::erase_if(FItems, [&](const TSubtreeItem& entry) {
        return entry.Kind == TSubtreeKind::skItem && std::binary_search(numbers.begin(), numbers.end(), entry.Item);
    }));
}

// ---- Listings ------------------------------------------------------------------------------

void TSubtree::WriteRecord(TCommandAnswer& command) const {
    command.WriteString(Name());
    for (size_t c = 0; c < 10; ++c) command.WriteString(Caption(c));
    const TPermittedItemsPtr permitted = Dimension().Items().PermittedItems(CommandUser(command));
    if (permitted->All) {
        command.WriteInteger(static_cast<int32_t>(FItems.size()));
        return;
    }
    // Sums count for every user, items only when permitted: one sum and items 3 and 5, with 3
    // alone permitted, give 2. The tree is not asked, so the count can be above the number of rows
    // ShowSubtreeItems writes.
    command.WriteInteger(
        static_cast<int32_t>(std::count_if(FItems.begin(), FItems.end(), [&](const TSubtreeItem& entry) {
            return entry.Kind == TSubtreeKind::skSum || permitted->Contains(entry.Item);
        })));
}

void TSubtree::ShowSubtreeItems(TCommandAnswer& command, bool sumsOnly) const {
    const TPermittedItemsPtr permitted = Dimension().Items().PermittedItems(CommandUser(command));
    command.WriteFieldsPart();
    command.InitRecords();
    int32_t records = 0;
    // Each record is 13 values: type, name, ten captions and attributes. A sum passes an empty
    // attribute text rather than none, which keeps the values of later records in their columns.
    const auto row = [&](TStringView type, const TIdentifier& object, TStringView attributes) {
        command.WriteString(type);
        command.WriteString(object.Name());
        for (size_t c = 0; c < 10; ++c) command.WriteString(object.Caption(c));
        command.WriteString(attributes);
        ++records;
    };
    for (const TSubtreeItem& entry : FItems) {
        if (const TTreeSum* sum = EntrySum(entry)) {
            row(kSumKind, *sum, TStringView());
        } else if (const TTreeItem* treeItem = EntryItem(entry); treeItem && !sumsOnly) {
            const TItem& item = *treeItem->Item();
            if (permitted->Contains(item.Number())) row(kItemKind, item, AttributeArrayToText(item.Attributes()));
        }
    }
    command.EndRecords(records);
}

// ---- Files ---------------------------------------------------------------------------------

TString TSubtree::FilePath(TStringView ext) const {
    // The numbers, not the names, make the path, so a rename leaves it alone: dimension 3, tree 2,
    // subtree 5 with ext tdat ends in /Subtrees/3_2_5.tdat.
    return FileToSlash(Database()->DatabaseDirectory()) + u"/Subtrees/" + IntToStr(Dimension().Number()) + u"_" +
           IntToStr(FTree->Number()) + u"_" + IntToStr(Number()) + u"." + TString(ext);
}

// The tree is loaded before its subtrees, so what an entry names is looked up as it is read.
bool TSubtree::LoadFile(THttpCommandStrings& output) {
    return LoadCaptionedFile(output, FilePath(u"tdat"), *this,
                             [&](TFileReader& reader, int32_t, const TString& section) {
                                 if (section == u"Items") {
                                     int32_t count = 0;
                                     if (!reader.ReadInteger(count)) return false;
                                     FItems.clear();
                                     // A count of 1000000 reserves 65536 entries, and the array
                                     // grows if more are really read; a negative count reserves
                                     // none and the loop does not run.
                                     FItems.reserve(static_cast<size_t>(std::clamp(count, 0, kMaxReserve)));
                                     for (int32_t i = 0; i < count && !reader.Failed(); ++i) {
                                         TString kind;
                                         if (!reader.ReadString(kind)) break;
                                         // A kind of another name carries no value.
                                         if (kind == kSumKind) {
                                             TString name;
                                             // The value is read before the lookup, so a dropped
                                             // entry still leaves the reader at the next kind
                                             // word.
                                             if (reader.ReadString(name) && FTree->FindSum(name)) AddSum(name);
                                         } else if (kind == kItemKind) {
                                             int32_t number = 0;
                                             if (reader.ReadInteger(number) && FTree->ItemHash().FindNumber(number))
                                                 AddItem(number);
                                         }
                                     }
                                 }
                                 // Sections of other names carry no values.
                                 return !reader.Failed();
                             });
}

// Entries are written without asking the tree, so the count matches what follows; those the tree
// no longer holds are left out at the next load.
bool TSubtree::SaveFile(THttpCommandStrings& output) const {
    return SaveCaptionedFile(output, FilePath(u"temp"), *this, [&](TFileWriter& writer) {
        writer.WriteString(u"Items");
        writer.WriteInteger(static_cast<int32_t>(FItems.size()));
        for (const TSubtreeItem& entry : FItems) {
            if (entry.Kind == TSubtreeKind::skSum) {
                writer.WriteString(kSumKind);
                writer.WriteString(entry.Sum);
            } else {
                writer.WriteString(kItemKind);
                writer.WriteInteger(entry.Item);
            }
        }
    });
}

bool TSubtree::SaveText(TTextExport& files, int32_t dimensionNumber, const TString& dimensionName, bool brackets,
                        TTextEncoding coding) const {
    return SaveTextCopy(files, u"Subtrees",
                        TextCopyName(dimensionNumber, dimensionName) + u"_" +
                            TextCopyName(FTree->Number(), FTree->Name()) + u"_" + TextCopyName(Number(), Name()),
                        coding, u"Kind\tItem", u"Attribute", [&](TTextWriter& writer) {
                            const auto line = [&](TStringView kind, const TIdentifier& object) {
                                writer.WriteLine(TextField(kind, brackets, false) + u"\t" +
                                                 CaptionTextLine(object, brackets) + u"\t" +
                                                 AttributeArrayToText(object.Attributes()));
                            };
                            // The copy takes no user and no permission filter, so it holds every
                            // entry the tree can resolve, in entry order.
                            for (const TSubtreeItem& entry : FItems) {
                                if (const TTreeSum* sum = EntrySum(entry))
                                    line(u"SUM", *sum);
                                else if (const TTreeItem* treeItem = EntryItem(entry))
                                    line(u"ITEM", *treeItem->Item());
                            }
                        });
}

}  // namespace molvex
