/*
 * Resolves names to the objects of one owner, settles which of them is the default, and lists,
 * loads and saves them. The parsers that report errors for a single name or a comma list go
 * through Resolve, so "<Default>" and the refusal of fixed objects are decided in one place; the
 * form without output does its own lookup. Loading runs in a set order: the list file creates the
 * objects, each then reads its own file, and only then is the default settled.
 */
#pragma once

// The members of TDimensionObjectList, for the list classes' own sources: each instantiates its
// list there (template class TDimensionObjectList<TTree>;).

#include <algorithm>
#include <memory>

#include "command/DataCommand.h"
#include "command/UtilIdentifier.h"
#include "foundation/UtilFile.h"
#include "foundation/UtilParse.h"
#include "foundation/UtilString.h"
#include "model/dimensions/DimensionObjectList.h"
#include "model/dimensions/ModelDatabase.h"

namespace molvex {

namespace object_list_detail {

constexpr int32_t kObjectHashSize = 1024;

}  // namespace object_list_detail

template <typename T, typename TOwner>
TDimensionObjectList<T, TOwner>::TDimensionObjectList(TOwner& owner, TString key, TString folder)
    : TTypedIdentifierList<T>(&owner, std::move(key), object_list_detail::kObjectHashSize),
      FFolder(std::move(folder)) {}

template <typename T, typename TOwner>
TDimensionObjectList<T, TOwner>::~TDimensionObjectList() = default;

template <typename T, typename TOwner>
TOwner& TDimensionObjectList<T, TOwner>::Owner() const {
    // The cast is unchecked and holds because the constructor hands a TOwner to the base as the
    // parent.
    return static_cast<TOwner&>(*this->Parent());
}

template <typename T, typename TOwner>
TModelDatabase* TDimensionObjectList<T, TOwner>::Database() const {
    // An owner type must offer Database() and an ObjectListStem overload; for kinds with a default
    // flag UpdateDefault asks for its Name() as well.
    return Owner().Database();
}

// ---- Default -------------------------------------------------------------------------------

template <typename T, typename TOwner>
T* TDimensionObjectList<T, TOwner>::GetDefault() const requires kDefaultFlagged<T> {
    for (size_t i = 0; i < this->Count(); ++i)
        if (T& object = this->At(i); object.Default()) return &object;
    return nullptr;
}

// Pass the object just changed, or null when there is none, as after loading. For a dimension
// "Region" whose trees "Zone" and "Area" both lack the flag, "Area" takes it as first by name; a
// tree named "Region" would come before both.
template <typename T, typename TOwner>
void TDimensionObjectList<T, TOwner>::UpdateDefault(T* changed) requires kDefaultFlagged<T> {
    if (changed && changed->Default()) {
        for (size_t i = 0; i < this->Count(); ++i) {
            T& object = this->At(i);
            if (&object == changed || !object.Default()) continue;
            // Stopping at the first other holder relies on at most one object having held the flag
            // before the change.
            object.SetDefault(false);
            break;
        }
        return;
    }
    if (this->Count() == 0 || GetDefault()) return;
    T* chosen = this->FindName(Owner().Name());
    if (!chosen) {
        // In number order, so of names that compare equal the lower number stays.
        for (size_t i = 0; i < this->Count(); ++i) {
            T& object = this->At(i);
            if (!chosen || StrCompareText(object.Name(), chosen->Name()) < 0) chosen = &object;
        }
    }
    chosen->SetDefault(true);
}

// ---- Parsers -------------------------------------------------------------------------------

template <typename T, typename TOwner>
bool TDimensionObjectList<T, TOwner>::IsDefaultReference(TStringView text) {
    return StrSame(text, u"<Default>");
}

// A true fixed means that fixed objects are refused, not that they are allowed. The object is null
// whenever an error is written.
template <typename T, typename TOwner>
bool TDimensionObjectList<T, TOwner>::Resolve(THttpCommandStrings& output, TStringView text, bool fixed,
                                              T*& object) const {
    object = nullptr;
    // The default is tested before the names, so in a flagged kind "<Default>" never reaches an
    // object of that name; in other kinds it is looked up like any name.
    if constexpr (kDefaultFlagged<T>) {
        if (IsDefaultReference(text)) {
            object = GetDefault();
            if (!object) {
                output.Error(u"No default " + StrLower(this->Key()) + u".");
                return false;
            }
        }
    }
    if (!object) {
        object = this->FindName(text);
        if (!object) return this->NotFound(output, text);
    }
    if (!fixed || !object->IsFixed()) return true;
    output.Error(u"Fixed.");
    output.Value(this->Key(), object->Name());
    // Cleared so that a caller never holds an object it was refused.
    object = nullptr;
    return false;
}

template <typename T, typename TOwner>
bool TDimensionObjectList<T, TOwner>::ParseObject(TDataCommand& command, bool fixed, T*& object) const {
    return Resolve(command.Output(), this->KeyValue(command), fixed, object);
}

template <typename T, typename TOwner>
bool TDimensionObjectList<T, TOwner>::ParseObjects(TDataCommand& command, bool fixed, std::vector<T*>& objects) const {
    TIdentifierArray identifiers;
    const bool parsed = ParseIdentifiers(command, fixed, identifiers);
    // Replaces what the vector held, even when parsing failed, so the result must be checked
    // before the objects are used.
    objects = this->Of(identifiers);
    return parsed;
}

template <typename T, typename TOwner>
bool TDimensionObjectList<T, TOwner>::ParseIdentifier(THttpCommandStrings& output, TStringView text, bool fixed,
                                                      TIdentifier*& identifier) const {
    // A T* cannot bind to a TIdentifier*&, hence the local pointer that is copied over afterwards,
    // null on failure.
    T* object;
    const bool found = Resolve(output, text, fixed, object);
    identifier = object;
    return found;
}

template <typename T, typename TOwner>
bool TDimensionObjectList<T, TOwner>::ParseIdentifier(THttpCommandStrings& output, TStringView text,
                                                      TIdentifier*& identifier) const {
    T* object;
    // Without a fixed argument, fixed objects are accepted.
    const bool found = Resolve(output, text, false, object);
    identifier = object;
    return found;
}

template <typename T, typename TOwner>
bool TDimensionObjectList<T, TOwner>::ParseIdentifier(TStringView text, TIdentifier*& identifier) const {
    // Writes no error. The default overrides whatever the name lookup found, which gives the same
    // precedence as Resolve, and leaves null when no object holds the flag.
    identifier = this->FindNameHashIdentifier(text);
    if constexpr (kDefaultFlagged<T>)
        if (IsDefaultReference(text)) identifier = GetDefault();
    return identifier != nullptr;
}

template <typename T, typename TOwner>
bool TDimensionObjectList<T, TOwner>::ParseIdentifiers(THttpCommandStrings& output, TStringView text,
                                                       TIdentifierArray& identifiers) const {
    // The array is cleared first, so an empty text succeeds with no objects. After a bad name the
    // objects before it stay in the array.
    identifiers.clear();
    if (text.empty()) return true;
    TStringArray parts;
    ParseSplitComma(text, parts);
    for (const TString& part : parts) {
        T* object;
        if (!Resolve(output, part, false, object)) return false;
        // Compares objects, not texts: "A,B,A" gives A and B, and "<Default>" beside the default's
        // own name gives one entry.
        if (std::find(identifiers.begin(), identifiers.end(), object) == identifiers.end())
            identifiers.push_back(object);
    }
    return true;
}

// ---- Listing -------------------------------------------------------------------------------

template <typename T, typename TOwner>
void TDimensionObjectList<T, TOwner>::ShowRecord(const T& object, TDataCommand& command) {
    command.WriteFieldsPart();
    command.InitRecords();
    object.WriteRecord(command);
    // The 1 matches the single record written above.
    command.EndRecords(1);
}

template <typename T, typename TOwner>
void TDimensionObjectList<T, TOwner>::ShowList(TDataCommand& command) const {
    this->ShowListing(command, [&](TIdentifier& object) { this->Of(object).WriteRecord(command); });
}

// ---- Items ---------------------------------------------------------------------------------

template <typename T, typename TOwner>
void TDimensionObjectList<T, TOwner>::DeleteItems() {
    // Only the contents of the objects change; the objects themselves stay in the list.
    for (size_t i = 0; i < this->Count(); ++i) this->At(i).DeleteItems();
}

template <typename T, typename TOwner>
void TDimensionObjectList<T, TOwner>::DeleteItems(const TIdentifierArray& items) {
    for (size_t i = 0; i < this->Count(); ++i) this->At(i).DeleteItems(items);
}

// ---- Files ---------------------------------------------------------------------------------

template <typename T, typename TOwner>
TString TDimensionObjectList<T, TOwner>::FilePath(TStringView ext) const {
    // With folder "Trees", dimension 12 and ext "tdat" the path ends in "/Trees/12_List.tdat".
    return FileToSlash(Database()->DatabaseDirectory()) + u"/" + FFolder + u"/" + ObjectListStem(Owner()) + u"_List." +
           TString(ext);
}

template <typename T, typename TOwner>
bool TDimensionObjectList<T, TOwner>::LoadFile(THttpCommandStrings& output) {
    // The factory ties each object read from the list to this owner. The objects must exist before
    // the loop below can load their own files.
    if (!this->LoadListFile(output, FilePath(u"tdat"), FFolder, [&] { return std::make_unique<T>(Owner()); }))
        return false;
    for (size_t i = 0; i < this->Count(); ++i)
        if (!this->At(i).LoadFile(output)) return false;
    // Runs last because it needs the flags and names of the loaded objects; a failed load returns
    // before it.
    if constexpr (kDefaultFlagged<T>) UpdateDefault(nullptr);
    return true;
}

template <typename T, typename TOwner>
bool TDimensionObjectList<T, TOwner>::SaveFile(THttpCommandStrings& output) {
    // Stops at the first failure, and object files already saved by then are not undone here.
    if (!this->SaveListFile(output, FilePath(u"temp"), FFolder)) return false;
    for (size_t i = 0; i < this->Count(); ++i)
        if (!this->At(i).SaveFile(output)) return false;
    return true;
}

template <typename T, typename TOwner>
bool TDimensionObjectList<T, TOwner>::SaveText(TTextExport& files, int32_t dimensionNumber,
                                               const TString& dimensionName, bool brackets,
                                               TTextEncoding coding) const {
    bool saved = true;
    // SaveText stands left of && on purpose: with saved first, one failure would skip the
    // remaining objects.
    for (size_t i = 0; i < this->Count(); ++i)
        saved = this->At(i).SaveText(files, dimensionNumber, dimensionName, brackets, coding) && saved;
    return saved;
}

}  // namespace molvex
