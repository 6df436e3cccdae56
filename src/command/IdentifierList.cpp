/*
 * Keeps objects in FList, ascending by number, and finds them by number with a binary search and
 * by name through a hash or a shared index. FNames holds the same objects for listing by name.
 * Numbers below 1000 mark built-in objects; inserted ones get the lowest free number from 1000 up.
 * Bulk filling puts the name work off: objects inserted with loading set need CheckLoading at the
 * end, and slots made by Init need SetIdentifier and then SortNames. The parsers check command
 * parameters against the list and write errors to the output, without changing an object.
 */
#include "command/IdentifierList.h"

#include <algorithm>
#include <atomic>
#include <set>

#include "command/DataCommand.h"
#include "command/UtilCheck.h"
#include "command/UtilCommandParse.h"
#include "command/UtilIdentifier.h"
#include "command/UtilObjectFile.h"
#include "foundation/Find.h"
#include "foundation/UtilParse.h"
#include "foundation/UtilString.h"

namespace molvex {

// An object made in a block is not a separate allocation; its memory goes with the block in
// FBlocks.
void TIdentifierDelete::operator()(TIdentifier* identifier) const {
    if (!identifier->FInBlock) delete identifier;
}

TIdentifierList::TIdentifierList(TIdentifier* parent, TString key, int32_t hashSize)
    : FParent(parent), FKey(std::move(key)), FNameHash(hashSize) {}

TIdentifierList::~TIdentifierList() = default;

// Each thread takes its values in blocks, so that lists filled on many threads at once (a parallel
// load) do not all write one shared counter per object.
uint64_t TIdentifierList::NextGeneration() {
    constexpr uint64_t kBlock = uint64_t{1} << 16;
    // Counting from 1 keeps 0 out of the values handed out. The first block is 1 to 65536, the
    // next begins at 65537.
    static std::atomic<uint64_t> blocks{1};
    thread_local uint64_t next = 0, end = 0;
    if (next == end) {
        // Relaxed order is enough, since only the uniqueness of the block matters. Values from
        // different threads say nothing about which came first.
        next = blocks.fetch_add(kBlock, std::memory_order_relaxed);
        end = next + kBlock;
    }
    return next++;
}

size_t TIdentifierList::FixedCount() const {
    // Most lists hold no built-in object, or nothing else; neither needs a search, which in a
    // list growing by a million objects would read objects all over memory at every insertion.
    if (FList.empty() || FList.front()->Number() >= 1000) return 0;
    if (FList.back()->Number() < 1000) return FList.size();
    auto it = std::partition_point(FList.begin(), FList.end(), [](const auto& p) { return p->Number() < 1000; });
    return static_cast<size_t>(it - FList.begin());
}

// ---- Lookups -------------------------------------------------------------------------------

TIdentifier* TIdentifierList::FindIdentifier(int32_t number, size_t& index) const {
    auto it = std::lower_bound(FList.begin(), FList.end(), number,
                               [](const TIdentifierOwner& p, int32_t n) { return p->Number() < n; });
    // When the number is missing, index is where an object with it would have to be inserted.
    index = static_cast<size_t>(it - FList.begin());
    return it != FList.end() && (*it)->Number() == number ? it->get() : nullptr;
}

TIdentifier* TIdentifierList::FindIdentifier(int32_t number) const {
    size_t index;
    return FindIdentifier(number, index);
}

int TIdentifierList::FindIndex(int32_t number) const {
    size_t index;
    return FindIdentifier(number, index) ? static_cast<int>(index) : -1;
}

TIdentifier* TIdentifierList::FindNameHashIdentifier(TStringView name) const {
    if (FSharedNames) {
        // Positions of the shared index count in FList, so the list has to hold its objects in the
        // very order the index was made for.
        const int32_t position = FSharedNames->FindPosition(name);
        return position >= 0 && static_cast<size_t>(position) < FList.size()
                   ? FList[static_cast<size_t>(position)].get()
                   : nullptr;
    }
    return FNameHash.FindObject(name);
}

// Finds the lowest free number from 1000 up and its place in the list; false means there is no gap
// and the caller appends. Relies on ascending numbers without duplicates, since gaps are
// recognised by comparing numbers with positions.
bool TIdentifierList::FindGap(int32_t& number, size_t& index) const {
    const size_t fixed = FixedCount();
    const size_t count = FList.size();
    if (count == fixed) return false;
    // Without a gap, n unfixed objects end at 999 + n: three of them hold 1000, 1001 and 1002.
    if (FList.back()->Number() == 999 + static_cast<int32_t>(count - fixed)) return false;
    if (FList[fixed]->Number() != 1000) {
        number = 1000;
        index = fixed;
        return true;
    }
    // From lo to mid the numbers rise by more than the positions exactly when a gap lies between
    // them, and then the search goes left. For 1000, 1001, 1003, 1004, mid 1 shows no gap and lo
    // moves to 1; mid 2 shows one and hi moves to 2. The result is number 1002 at index 2.
    size_t lo = fixed, hi = count - 1;
    for (size_t mid = (lo + hi) / 2; mid != lo; mid = (lo + hi) / 2) {
        if (static_cast<int64_t>(mid - lo) < int64_t(FList[mid]->Number()) - FList[lo]->Number())
            hi = mid;
        else
            lo = mid;
    }
    number = FList[lo]->Number() + 1;
    index = lo + 1;
    return true;
}

// ---- Name indexes --------------------------------------------------------------------------

void TIdentifierList::AddName(TIdentifier* identifier) {
    FNameHash.InsertName(identifier->Name(), identifier);
    FNames.AddIdentifier(identifier);
}

// Fills a slot of FNames by list position, not by name, so SortNames has to follow once the slots
// are full.
void TIdentifierList::SetName(TIdentifier* identifier, size_t index) {
    FNameHash.InsertName(identifier->Name(), identifier);
    FNames.SetIdentifier(identifier, index);
}

// With loading set the hash only collects the name and FNames is left alone; CheckLoading brings
// both up to date.
void TIdentifierList::InsertName(TIdentifier* identifier, bool loading) {
    if (loading) {
        // Asked first: a name that came ready is not read from its object at all.
        if (!FNameHash.TakeReady(identifier)) FNameHash.AddPending(identifier->Name(), identifier);
        return;
    }
    FNameHash.InsertName(identifier->Name(), identifier);
    FNames.InsertIdentifier(identifier);
}

void TIdentifierList::DeleteName(TIdentifier* identifier, bool loading) {
    // Another object may own the hash entry for the same name, and that entry must survive.
    if (FNameHash.FindObject(identifier->Name()) == identifier) FNameHash.DeleteName(identifier->Name());
    if (!loading) FNames.DeleteIdentifier(identifier);
}

// ---- Filling and emptying ------------------------------------------------------------------

TIdentifier& TIdentifierList::InsertIdentifier(std::unique_ptr<TIdentifier> owned, bool loading) {
    TIdentifierOwner identifier(owned.release());
    TIdentifier& object = *identifier;
    Adopt(object);
    int32_t number;
    size_t index;
    if (FindGap(number, index)) {
        object.SetNumber(number);
        FList.insert(FList.begin() + static_cast<std::ptrdiff_t>(index), std::move(identifier));
    } else {
        // Counted before push_back, while this object is still left out. The n unfixed objects
        // fill 1000 to 999 + n, so the new one gets 1000 + n.
        object.SetNumber(static_cast<int32_t>(UnfixedCount()) + 1000);
        FList.push_back(std::move(identifier));
    }
    InsertName(&object, loading);
    if (loading) FLoading = true;
    return object;
}

// Appends the object with the number it already has, so the caller adds in ascending order or
// calls Sort before looking up numbers.
TIdentifier& TIdentifierList::AddIdentifier(std::unique_ptr<TIdentifier> identifier) {
    TIdentifier& object = *identifier;
    Adopt(object);
    FList.emplace_back(identifier.release());
    AddName(&object);
    return object;
}

// Takes over a block and lists the objects in it, which must carry ascending numbers above those
// already listed. Names are not indexed here; UseSharedNames, or UpdateNameHash and UpdateNames,
// can do that.
void TIdentifierList::AppendBlock(std::unique_ptr<TIdentifierBlock> block, const TIdentifierArray& identifiers) {
    FBlocks.push_back(std::move(block));
    FList.reserve(FList.size() + identifiers.size());
    for (TIdentifier* identifier : identifiers) {
        // Has to be set before the owner is made, or its deleter would free memory that belongs to
        // the block.
        identifier->FInBlock = true;
        Adopt(*identifier);
        FList.emplace_back(identifier);
    }
}

void TIdentifierList::UseSharedNames(std::shared_ptr<const TSharedNameIndex> index) {
    FSharedNames = std::move(index);
    FNameHash.Init(1);
    const std::vector<int32_t>& sorted = FSharedNames->SortedPositions();
    FNames.Init(sorted.size());
    // The positions come sorted by name already, so no Sort follows: with 2, 0, 1 the object at
    // FList[2] becomes the first name.
    for (size_t i = 0; i < sorted.size(); ++i) FNames.SetIdentifier(FList[static_cast<size_t>(sorted[i])].get(), i);
}

// Empties the list and makes count empty slots, each to be filled through SetIdentifier before
// anything walks the list or reads numbers from it.
void TIdentifierList::Init(size_t count) {
    NoteChange();
    FSharedNames.reset();
    // Comes before FBlocks, because the deleter reads FInBlock from the object, and a block
    // object's memory goes with its block.
    FList.clear();
    FBlocks.clear();
    FList.resize(count);
    FNameHash.Init(std::max<int32_t>(FNameHash.Size(), static_cast<int32_t>(count)));
    FNames.Init(count);
    FLoading = false;
}

// Grown at least to twice its room, so that many small imports in a row still cost a copy of a
// large list only now and then.
void TIdentifierList::Reserve(size_t count, size_t nameUnits) {
    // With 100 objects in a capacity of 100, asking for one more reserves 200 rather than 101.
    if (FList.capacity() < FList.size() + count) FList.reserve(std::max(FList.size() + count, 2 * FList.capacity()));
    FNameHash.ReservePending(count, nameUnits);
}

void TIdentifierList::Reserve(TNameHashList<TIdentifier>::TReadyNames names) {
    const size_t count = names.Count();
    if (FList.capacity() < FList.size() + count) FList.reserve(std::max(FList.size() + count, 2 * FList.capacity()));
    FNameHash.AddPending(std::move(names));
}

// Meant for an empty slot: an object already there would be freed without its name leaving the
// hash. The caller keeps the numbers ascending over the slots.
TIdentifier& TIdentifierList::SetIdentifier(std::unique_ptr<TIdentifier> identifier, size_t index) {
    TIdentifier& object = *identifier;
    Adopt(object);
    FList[index].reset(identifier.release());
    SetName(&object, index);
    return object;
}

void TIdentifierList::SortNames() { FNames.Sort(); }

// Restores the number order that FindIdentifier, FindGap and FixedCount search by. FNameHash and
// FNames hold pointers, so the move does not affect them.
void TIdentifierList::Sort() {
    NoteChange();
    std::sort(FList.begin(), FList.end(), [](const auto& a, const auto& b) { return a->Number() < b->Number(); });
}

// The indexes go first, since they point to the objects, then the objects, then the blocks they
// may lie in. Objects in FRetired stay.
void TIdentifierList::Clear() {
    NoteChange();
    FSharedNames.reset();
    FNames.Clear();
    FNameHash.Init(FNameHash.Size());
    FList.clear();
    FBlocks.clear();
    FLoading = false;
}

// The names loaded wait for the end, where the hash takes them all at once and the sorted names
// are made anew.
void TIdentifierList::CheckLoading(bool namesInOrder) {
    // Only insertions with loading set leave work to do here. Pass namesInOrder only when the list
    // in number order is in name order too, for then the sort is left out.
    if (!FLoading) return;
    FNameHash.InsertPending();
    UpdateNames(namesInOrder);
    FLoading = false;
}

void TIdentifierList::UpdateNameHash() {
    FNameHash.Init(std::max<int32_t>(static_cast<int32_t>(FList.size()), 32768));
    for (const auto& p : FList) FNameHash.InsertName(p->Name(), p.get());
}

void TIdentifierList::UpdateNames(bool namesInOrder) {
    FNames.Init(FList.size());
    for (size_t i = 0; i < FList.size(); ++i) FNames.SetIdentifier(FList[i].get(), i);
    if (!namesInOrder) FNames.Sort();
}

bool TIdentifierList::DeleteIdentifier(TIdentifier* identifier) { return ExtractIdentifier(identifier) != nullptr; }

// Hands the object over to the caller, or returns null when it is not in this list or lies in a
// block, whose objects cannot be freed one by one. DeleteIdentifier drops the result at once,
// which destroys the object.
std::unique_ptr<TIdentifier> TIdentifierList::ExtractIdentifier(TIdentifier* identifier) {
    const int index = FindIndex(identifier->Number());
    // An object of another list may have the same number, so the pointer decides.
    if (index < 0 || FList[static_cast<size_t>(index)].get() != identifier || identifier->FInBlock) return nullptr;
    DeleteName(identifier);
    std::unique_ptr<TIdentifier> owned(FList[static_cast<size_t>(index)].release());
    FList.erase(FList.begin() + index);
    owned->FParent = nullptr;
    NoteChange();
    return owned;
}

// Takes objects out of the list but keeps them alive in FRetired, so pointers to them held
// elsewhere stay valid. Those ExtractIdentifier refuses are not counted.
int32_t TIdentifierList::RetireIdentifiers(const TIdentifierArray& identifiers) {
    int32_t retired = 0;
    for (TIdentifier* identifier : identifiers) {
        if (auto owned = ExtractIdentifier(identifier)) {
            FRetired.emplace_back(owned.release());
            ++retired;
        }
    }
    return retired;
}

// Expects the objects in ascending number order without duplicates. It walks them backwards, so
// erasing a run never shifts an index still to come. For list positions 2, 3, 4 and 7, the run 7
// is erased when 4 turns up, then 4, 3 and 2 grow into one run erased at the end. Block objects
// leave the list too, though their memory stays with the block.
int TIdentifierList::DeleteIdentifiers(const TIdentifierArray& identifiers) {
    // Above 1024 objects and from a twentieth of the list on, the sorted names are made anew
    // instead of being taken out one by one: in a list of 100000 that starts at 5000.
    const bool rebuild = identifiers.size() > 1024 && !FList.empty() && identifiers.size() * 20 >= FList.size();
    int deleted = 0;
    // Runs of adjacent objects leave the list in one step each.
    size_t runFirst = 0, runLast = 0;
    bool inRun = false;
    auto endRun = [&] {
        if (!inRun) return;
        for (size_t i = runFirst; i <= runLast; ++i) DeleteName(FList[i].get(), rebuild);
        FList.erase(FList.begin() + static_cast<std::ptrdiff_t>(runFirst),
                    FList.begin() + static_cast<std::ptrdiff_t>(runLast + 1));
        inRun = false;
    };
    for (size_t k = identifiers.size(); k-- > 0;) {
        const int found = FindIndex(identifiers[k]->Number());
        if (found < 0 || FList[static_cast<size_t>(found)].get() != identifiers[k]) continue;
        const size_t index = static_cast<size_t>(found);
        ++deleted;
        if (inRun && index + 1 == runFirst) {
            runFirst = index;
            continue;
        }
        endRun();
        runFirst = runLast = index;
        inRun = true;
    }
    endRun();
    if (deleted > 0) NoteChange();
    if (rebuild) UpdateNames();
    return deleted;
}

// The name index serves only when no load is pending and it covers the whole list; otherwise a
// copy of the pointers is sorted.
TIdentifierArray TIdentifierList::LoadSorted(TIdentifierSort sort, TIdentifierOrder order) const {
    // The name index is already in this order; sorting a large list again by the locale's rules
    // would cost far more.
    if (sort == TIdentifierSort::isName && !FLoading && FNames.Count() == FList.size()) {
        TIdentifierArray sorted = FNames.List();
        if (order != TIdentifierOrder::ioAscending) std::reverse(sorted.begin(), sorted.end());
        return sorted;
    }
    TIdentifierArray sorted;
    sorted.reserve(FList.size());
    for (const auto& p : FList) sorted.push_back(p.get());
    IdentifierSortArray(sort, order, sorted);
    return sorted;
}

// Writes the objects that pass the filters, in the order asked for. A Sort that cannot be parsed
// returns false before the fields and records parts are begun.
bool TIdentifierList::ShowListing(TDataCommand& command, const std::function<void(TIdentifier&)>& writeRecord,
                                  const TListingOptions& options) const {
    TIdentifierSort sort = TIdentifierSort::isName;
    TIdentifierOrder order = TIdentifierOrder::ioAscending;
    TFind find;
    if (command.Given(u"Find")) find.SetFind(command.Text(u"Find"));
    // An absent limit is the listings' default, also for a listing that declares another one.
    const int32_t maxRecords = command.Given(u"MaxRecords") ? command.Integer(u"MaxRecords") : 500000;
    if (command.Given(u"Sort") && !IdentifierParseSort(command.Output(), FKey, command.Text(u"Sort"), sort, order))
        return false;
    const int32_t firstRecord =
        options.StartRecord && command.Given(u"StartRecord") ? command.Integer(u"StartRecord") : 0;
    const TIdentifierArray sorted = LoadSorted(sort, order);
    command.WriteFieldsPart();
    command.InitRecords();
    int32_t taken = 0, records = 0;
    for (TIdentifier* identifier : sorted) {
        // A limit of zero or less means no limit.
        if (maxRecords > 0 && records >= maxRecords) break;
        if (options.Accept && !options.Accept(*identifier)) continue;
        if (!identifier->CheckFind(&find)) continue;
        // Counts from 1 and only what passed the filters: StartRecord 11 with MaxRecords 10 writes
        // the matches 11 to 20, while 0 and 1 both begin at the first.
        if (++taken < firstRecord) continue;
        writeRecord(*identifier);
        ++records;
    }
    command.EndRecords(records);
    return true;
}

void TIdentifierList::ShowObject(TDataCommand& command, TStringView guard,
                                 const std::function<void(TIdentifier&)>& show) const {
    command.Guarded(guard, [&] {
        TIdentifier* identifier;
        if (ParseIdentifier(command, false, identifier)) show(*identifier);
    });
}

void TIdentifierList::ShowObjects(TDataCommand& command, TStringView guard,
                                  const std::function<void(TIdentifier&)>& writeRecord) const {
    command.Guarded(guard, [&] { ShowListing(command, writeRecord); });
}

// ---- Create, edit and copy parameters ------------------------------------------------------

TString TIdentifierList::KeyValue(const TDataCommand& command) const { return command.Text(FKey); }

bool TIdentifierList::CheckNewName(THttpCommandStrings& output, TStringView name) const {
    if (CheckNameError(output, FKey, name)) return false;
    if (FindNameHashIdentifier(name) == nullptr) return true;
    output.Error(u"Already exists.");
    output.Value(FKey, name);
    return false;
}

// Returns false in every case, so that a parser can report and fail in one return statement.
bool TIdentifierList::NotFound(THttpCommandStrings& output, TStringView value) const {
    output.Error(u"Not found.");
    output.Value(FKey, value);
    return false;
}

// Works on what the caller put in: empty values for a create, the object's present ones for an
// edit, so a caption not given keeps what was there. After a false the arguments may be partly
// filled.
bool TIdentifierList::ParseCaptionBlock(TDataCommand& command, TCaptionArray& captions, TCaptionTextArray& captionTexts,
                                        TAttributeArray& attributes, TStringList& standardAttributes) const {
    // Each list's commands declare the parts of the block they take; the others stay as they are.
    const auto last = [&](const TString& name, TString& value) {
        return command.Declares(name) && LastGiven(command, name, value);
    };
    if (command.Declares(u"Attribute"))
        for (const TString& value : command.Texts(u"Attribute"))
            if (!ParseAttributes(command.Output(), value, false, attributes)) return false;
    if (command.Declares(u"StandardAttribute"))
        for (const TString& value : command.Texts(u"StandardAttribute"))
            if (!ParseStandardAttributes(command.Output(), value, standardAttributes)) return false;
    for (size_t n = 0; n < captions.size(); ++n) {
        const TString number = IntToStr(static_cast<int32_t>(n + 1));
        TString value;
        if (last(u"Caption" + number, value)) captions[n] = StrRemoveControl(value);
        if (last(u"CaptionText" + number, value)) captionTexts[n] = StrRemoveControl(value);
    }
    for (const TString& caption : captions)
        if (CheckNameErrorEx(command.Output(), u"Caption", caption, false, true)) return false;
    for (const TString& text : captionTexts)
        if (CheckNameErrorEx(command.Output(), u"Caption", text, false, true)) return false;
    return true;
}

// The shorter overloads below end up here with local arguments, so a bad caption or attribute in
// the request fails the command even where the caller does not ask for it.
bool TIdentifierList::ParseCreate(TDataCommand& command, TString& name, TCaptionArray& captions,
                                  TCaptionTextArray& captionTexts, TAttributeArray& attributes,
                                  TStringList& standardAttributes) const {
    captions = {};
    captionTexts = {};
    attributes.clear();
    standardAttributes.clear();
    name = KeyValue(command);
    if (!CheckNewName(command.Output(), name)) return false;
    return ParseCaptionBlock(command, captions, captionTexts, attributes, standardAttributes);
}

bool TIdentifierList::ParseCreate(TDataCommand& command, TString& name) const {
    TCaptionArray captions;
    return ParseCreate(command, name, captions);
}

bool TIdentifierList::ParseCreate(TDataCommand& command, TString& name, TCaptionArray& captions) const {
    TAttributeArray attributes;
    return ParseCreate(command, name, captions, attributes);
}

bool TIdentifierList::ParseCreate(TDataCommand& command, TString& name, TCaptionArray& captions,
                                  TAttributeArray& attributes) const {
    TCaptionTextArray texts;
    TStringList standard;
    return ParseCreate(command, name, captions, texts, attributes, standard);
}

// Fills the arguments with the object's present values and lays the request over them; the object
// itself is left for the caller to change. identifier may be set although the result is false.
bool TIdentifierList::ParseEdit(TDataCommand& command, TString& name, TCaptionArray& captions,
                                TCaptionTextArray& captionTexts, TAttributeArray& attributes,
                                TStringList& standardAttributes, TIdentifier*& identifier) const {
    const TString value = KeyValue(command);
    identifier = FindNameHashIdentifier(value);
    if (!identifier) return NotFound(command.Output(), value);
    name = identifier->Name();
    captions = identifier->Captions();
    captionTexts = identifier->CaptionTexts();
    // Given, the lists are replaced by what the request names; a command that does not take them
    // keeps them.
    const auto given = [&](TStringView name) { return command.Declares(name) && command.Given(name); };
    attributes = given(u"Attribute") ? TAttributeArray() : identifier->Attributes();
    standardAttributes = given(u"StandardAttribute") ? TStringList() : CurrentStandardAttributes(*identifier);
    if (command.Given(u"Name")) {
        const TString newName = command.Text(u"Name");
        // A new name differing only in case skips the check, which would find the object itself
        // and answer that it already exists: abc may become ABC.
        if (StrUpper(newName) != StrUpper(identifier->Name()) && !CheckNewName(command.Output(), newName)) return false;
        name = newName;
    }
    return ParseCaptionBlock(command, captions, captionTexts, attributes, standardAttributes);
}

bool TIdentifierList::ParseEdit(TDataCommand& command, TString& name, TIdentifier*& identifier) const {
    TCaptionArray captions;
    return ParseEdit(command, name, captions, identifier);
}

bool TIdentifierList::ParseEdit(TDataCommand& command, TString& name, TCaptionArray& captions,
                                TIdentifier*& identifier) const {
    TAttributeArray attributes;
    return ParseEdit(command, name, captions, attributes, identifier);
}

bool TIdentifierList::ParseEdit(TDataCommand& command, TString& name, TCaptionArray& captions,
                                TAttributeArray& attributes, TIdentifier*& identifier) const {
    TCaptionTextArray texts;
    TStringList standard;
    return ParseEdit(command, name, captions, texts, attributes, standard, identifier);
}

bool TIdentifierList::ParseCopy(THttpCommandStrings& output, TStringView source, TStringView copy,
                                TIdentifier*& identifier) const {
    identifier = FindNameHashIdentifier(source);
    if (!identifier) return NotFound(output, source);
    return CheckNewName(output, copy);
}

// ---- Object parsers ------------------------------------------------------------------------

bool TIdentifierList::ParseIdentifier(TDataCommand& command, bool fixed, TIdentifier*& identifier) const {
    return ParseIdentifier(command.Output(), KeyValue(command), fixed, identifier);
}

bool TIdentifierList::ParseIdentifier(THttpCommandStrings& output, TStringView text, bool fixed,
                                      TIdentifier*& identifier) const {
    identifier = FindNameHashIdentifier(text);
    if (!identifier) return NotFound(output, text);
    // With fixed set, built-in objects are refused although they were found; identifier then still
    // points to the object.
    if (fixed && identifier->IsFixed()) {
        output.Error(u"Fixed.");
        output.Value(FKey, identifier->Name());
        return false;
    }
    return true;
}

bool TIdentifierList::ParseIdentifier(THttpCommandStrings& output, TStringView text, TIdentifier*& identifier) const {
    identifier = FindNameHashIdentifier(text);
    return identifier ? true : NotFound(output, text);
}

bool TIdentifierList::ParseIdentifier(TStringView text, TIdentifier*& identifier) const {
    identifier = FindNameHashIdentifier(text);
    return identifier != nullptr;
}

bool TIdentifierList::ParseIdentifiers(TDataCommand& command, bool fixed, TIdentifierArray& identifiers) const {
    return ParseIdentifiers(command.Output(), command.Texts(FKey), fixed, identifiers);
}

bool TIdentifierList::ParseIdentifiers(THttpCommandStrings& output, const TStringList& values, bool fixed,
                                       TIdentifierArray& identifiers) const {
    identifiers.clear();
    for (const TString& value : values) {
        if (StrTrim(value).empty()) continue;
        TStringArray parts;
        ParseSplitComma(value, parts);
        for (const TString& part : parts) {
            TIdentifier* identifier;
            if (!ParseIdentifier(output, part, fixed, identifier)) return false;
            IdentifierInsert(identifier, identifiers);
        }
    }
    return true;
}

// Keeps the order of the text, accepts fixed objects and lists an object named twice only once.
bool TIdentifierList::ParseIdentifiers(THttpCommandStrings& output, TStringView text,
                                       TIdentifierArray& identifiers) const {
    identifiers.clear();
    if (text.empty()) return true;
    TStringArray parts;
    ParseSplitComma(text, parts);
    for (const TString& part : parts) {
        TIdentifier* identifier = FindNameHashIdentifier(part);
        if (!identifier) return NotFound(output, part);
        if (std::find(identifiers.begin(), identifiers.end(), identifier) == identifiers.end())
            identifiers.push_back(identifier);
    }
    return true;
}

// An entry has a name, then optionally a caption and a format. With the name alone the caption is
// the name as typed; with an empty second part it is the object's own name. Of several entries for
// one object the first counts.
bool TIdentifierList::ParseIdentifiersOutput(THttpCommandStrings& output, TStringView text,
                                             TIdentifierOutputArray& identifiers) const {
    identifiers.clear();
    if (text.empty()) return true;
    TStringArrayArray entries;
    ParseSplitList(text, entries);
    for (const TStringArray& parts : entries) {
        if (parts.empty() || parts.size() > 3) {
            output.Error(u"Invalid name.");
            return false;
        }
        TIdentifier* identifier = FindNameHashIdentifier(parts[0]);
        if (!identifier) return NotFound(output, parts[0]);
        TString caption = parts.size() == 1 ? parts[0] : parts[1];
        if (caption.empty()) caption = identifier->Name();
        TString format = parts.size() == 3 ? parts[2] : TString();
        const bool seen = std::any_of(identifiers.begin(), identifiers.end(),
                                      [&](const TIdentifierOutput& o) { return o.Identifier == identifier; });
        if (!seen) identifiers.push_back({identifier, std::move(caption), std::move(format)});
    }
    return true;
}

// ---- List files ----------------------------------------------------------------------------

// Entries out of number order, or with a name taken already, are dropped: the list could not hold
// them.
bool TIdentifierList::LoadListFile(THttpCommandStrings& output, const TString& path, TStringView section,
                                   const std::function<std::unique_ptr<TIdentifier>()>& make) {
    struct TListEntry {
        int32_t Number;
        TString Name;
    };
    std::vector<TListEntry> entries;
    // Entries are gathered first, and the list is touched only after the file was read without
    // failure.
    const bool read = LoadObjectFile(output, path, nullptr, [&](TFileReader& reader, int32_t, const TString& name) {
        if (name != section) return !reader.Failed();
        int32_t count = 0;
        if (!reader.ReadInteger(count) || count < 0) return false;
        entries.clear();
        std::set<TString> names;
        for (int32_t i = 0; i < count && !reader.Failed(); ++i) {
            TListEntry entry{0, TString()};
            if (!reader.ReadInteger(entry.Number) || !reader.ReadString(entry.Name)) break;
            // Compared with the last entry kept: of 1000, 1005, 1003, 1006 only 1003 is dropped.
            // The binary searches in FList need this strict order.
            if (!entries.empty() && entry.Number <= entries.back().Number) continue;
            if (!names.insert(StrUpperTrim(entry.Name)).second) continue;
            entries.push_back(std::move(entry));
        }
        return !reader.Failed();
    });
    if (!read) return false;
    if (entries.empty() && Count() == 0) return true;
    Init(entries.size());
    for (size_t i = 0; i < entries.size(); ++i) {
        std::unique_ptr<TIdentifier> object = make();
        // Number and name are set before the list adopts the object, because SetIdentifier indexes
        // the name it finds then.
        object->SetNumber(entries[i].Number);
        object->SetName(entries[i].Name);
        SetIdentifier(std::move(object), i);
    }
    SortNames();
    return true;
}

// Writes the section, a count, and pairs of number and name in list order, which is the ascending
// order LoadListFile expects. Captions and attributes are not saved.
bool TIdentifierList::SaveListFile(THttpCommandStrings& output, const TString& path, TStringView section) const {
    return SaveObjectFile(output, path, nullptr, [&](TFileWriter& writer) {
        writer.WriteString(section);
        writer.WriteInteger(static_cast<int32_t>(Count()));
        for (size_t i = 0; i < Count(); ++i) {
            writer.WriteInteger((*this)[i].Number());
            writer.WriteString((*this)[i].Name());
        }
    });
}

}  // namespace molvex
