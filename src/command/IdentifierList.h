#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "command/Identifier.h"
#include "command/NameHashList.h"
#include "command/NameList.h"

namespace molvex {

class TDataCommand;
class THttpCommandStrings;

// Objects made together in one allocation (the items of a calendar dimension). The list that holds
// them owns the block and frees them together, never one by one.
class TIdentifierBlock {
public:
    virtual ~TIdentifierBlock() = default;
};

// Deletes an object of a list unless it lives in a block.
struct TIdentifierDelete {
    void operator()(TIdentifier* identifier) const;
};
using TIdentifierOwner = std::unique_ptr<TIdentifier, TIdentifierDelete>;

// The names of a list whose objects never change their names and come in the same order in every
// database (the calendar dimensions): one index serves all such lists, by position in the list.
class TSharedNameIndex {
public:
    virtual ~TSharedNameIndex() = default;
    // The position of the object of that name (trimmed, case ignored), -1 when none.
    virtual int32_t FindPosition(TStringView name) const = 0;
    // The positions in the order of the name index (by the locale's rules ignoring case).
    virtual const std::vector<int32_t>& SortedPositions() const = 0;
};

// What a listing adds to Find, MaxRecords and Sort: a filter, and StartRecord (the accepted objects
// counted from 1 and written from that count on). A listing's parameters of its own are read by
// its command before the listing.
struct TListingOptions {
    std::function<bool(const TIdentifier&)> Accept;
    bool StartRecord = false;
};

// The base of every object list: owns its objects sorted by number (built-in objects below 1000
// first), numbers new ones with the lowest free number from 1000 up, and finds them by number,
// through a name hash and through a name-sorted index. Its key word ("Dimension", "User", ...)
// names the command parameter of its objects and labels its messages.
class TIdentifierList {
public:
    TIdentifierList(TIdentifier* parent, TString key, int32_t hashSize);
    virtual ~TIdentifierList();
    TIdentifierList(const TIdentifierList&) = delete;
    TIdentifierList& operator=(const TIdentifierList&) = delete;

    TIdentifier* Parent() const { return FParent; }
    const TString& Key() const { return FKey; }
    size_t Count() const { return FList.size(); }
    TIdentifier& operator[](size_t index) const { return *FList[index]; }
    const std::vector<TIdentifierOwner>& List() const { return FList; }
    // The objects numbered below 1000, which form the front of the list.
    size_t FixedCount() const;
    size_t UnfixedCount() const { return Count() - FixedCount(); }
    const TNameHashList<TIdentifier>& NameHash() const { return FNameHash; }
    const TNameList& Names() const { return FNames; }
    bool Loading() const { return FLoading; }
    // A value that changes whenever an object enters or leaves the list, changes its number or its
    // attributes. Values are unique across all lists and over time, so a cache keyed by a list's
    // address and this value never serves a later list that took the same address.
    uint64_t Generation() const { return FGeneration; }
    void NoteChange() { FGeneration = NextGeneration(); }

    // Lookups.
    int FindIndex(int32_t number) const;
    TIdentifier* FindIdentifier(int32_t number) const;
    TIdentifier* FindIdentifier(int32_t number, size_t& index) const;
    TIdentifier* FindNameHashIdentifier(TStringView name) const;
    bool FindGap(int32_t& number, size_t& index) const;

    // The name indexes (renames call these).
    void AddName(TIdentifier* identifier);
    void SetName(TIdentifier* identifier, size_t index);
    void InsertName(TIdentifier* identifier, bool loading = false);
    void DeleteName(TIdentifier* identifier, bool loading = false);

    // Filling and emptying.
    TIdentifier& InsertIdentifier(std::unique_ptr<TIdentifier> identifier, bool loading = false);
    // Appends in number order (built-in objects, loaders that create objects themselves).
    TIdentifier& AddIdentifier(std::unique_ptr<TIdentifier> identifier);
    // Appends in number order without entering the names: a list that then takes a shared name
    // index (UseSharedNames) is filled this way. The objects live in the block, which the list
    // keeps until it is cleared.
    void AppendBlock(std::unique_ptr<TIdentifierBlock> block, const TIdentifierArray& identifiers);
    // From now on names are found through the shared index; the objects must not be renamed,
    // inserted or deleted while it is in use (Init and Clear give it up).
    void UseSharedNames(std::shared_ptr<const TSharedNameIndex> index);
    bool HasSharedNames() const { return FSharedNames != nullptr; }
    // Room for that many objects more, whose names have nameUnits code units in all, for a caller
    // that is about to insert them one by one: the list and its names waiting for the hash
    // (InsertIdentifier with loading) then grow once.
    void Reserve(size_t count, size_t nameUnits);
    // The same for the objects of names, whose names the caller made ready (TReadyNames) and
    // which it then inserts while loading, in that order.
    void Reserve(TNameHashList<TIdentifier>::TReadyNames names);
    // Loading from a file: Init(n), SetIdentifier for each slot, then SortNames.
    void Init(size_t count);
    TIdentifier& SetIdentifier(std::unique_ptr<TIdentifier> identifier, size_t index);
    void SortNames();
    void Sort();
    void Clear();
    void InitLoading() { FLoading = false; }
    // The names inserted while loading go into the indexes. namesInOrder: the caller knows that
    // the objects of the list stand in name order already, so the sorted index needs no sort (an
    // import into an empty list whose lines came in that order).
    void CheckLoading(bool namesInOrder = false);
    void UpdateNameHash();
    void UpdateNames(bool namesInOrder = false);
    bool DeleteIdentifier(TIdentifier* identifier);
    // Takes the object out of the list and its indexes and hands it over; nullptr when absent or
    // when it lives in a block.
    std::unique_ptr<TIdentifier> ExtractIdentifier(TIdentifier* identifier);
    // Takes the objects out of the list but keeps them allocated until the list goes, for kinds
    // that a request may still read after the delete (users and roles, read by the rights check
    // before the database lock). The number taken out.
    int32_t RetireIdentifiers(const TIdentifierArray& identifiers);
    // Deletes the objects of an array in ascending number order; the number deleted.
    int DeleteIdentifiers(const TIdentifierArray& identifiers);

    TIdentifierArray LoadSorted(TIdentifierSort sort, TIdentifierOrder order) const;
    // The shared listing: the parameters read typed, the accepted objects written by
    // writeRecord between the fields part and the records count, "Records" and "OK".
    bool ShowListing(TDataCommand& command, const std::function<void(TIdentifier&)>& writeRecord,
                     const TListingOptions& options = {}) const;
    // The show commands of a list, each under the guard of its operation: the object that the
    // key-word parameter names handed to show, and the listing of every object's record.
    void ShowObject(TDataCommand& command, TStringView guard, const std::function<void(TIdentifier&)>& show) const;
    void ShowObjects(TDataCommand& command, TStringView guard,
                     const std::function<void(TIdentifier&)>& writeRecord) const;

    // Parameters of create, edit and copy commands.
    bool ParseCreate(TDataCommand& command, TString& name, TCaptionArray& captions, TCaptionTextArray& captionTexts,
                     TAttributeArray& attributes, TStringList& standardAttributes) const;
    bool ParseCreate(TDataCommand& command, TString& name) const;
    bool ParseCreate(TDataCommand& command, TString& name, TCaptionArray& captions) const;
    bool ParseCreate(TDataCommand& command, TString& name, TCaptionArray& captions, TAttributeArray& attributes) const;
    bool ParseEdit(TDataCommand& command, TString& name, TCaptionArray& captions, TCaptionTextArray& captionTexts,
                   TAttributeArray& attributes, TStringList& standardAttributes, TIdentifier*& identifier) const;
    bool ParseEdit(TDataCommand& command, TString& name, TIdentifier*& identifier) const;
    bool ParseEdit(TDataCommand& command, TString& name, TCaptionArray& captions, TIdentifier*& identifier) const;
    bool ParseEdit(TDataCommand& command, TString& name, TCaptionArray& captions, TAttributeArray& attributes,
                   TIdentifier*& identifier) const;
    // The object named source, and copy free as the name of its copy.
    bool ParseCopy(THttpCommandStrings& output, TStringView source, TStringView copy, TIdentifier*& identifier) const;

    // The object parsers; a list may replace the virtual ones. A command's forms read its key word:
    // the first line names one object, every line (each a comma list) several. The forms with
    // values take the key word's lines as a command bound them; fixed refuses a fixed object too.
    bool ParseIdentifier(TDataCommand& command, bool fixed, TIdentifier*& identifier) const;
    virtual bool ParseIdentifier(THttpCommandStrings& output, TStringView text, bool fixed,
                                 TIdentifier*& identifier) const;
    virtual bool ParseIdentifier(THttpCommandStrings& output, TStringView text, TIdentifier*& identifier) const;
    virtual bool ParseIdentifier(TStringView text, TIdentifier*& identifier) const;
    bool ParseIdentifiers(TDataCommand& command, bool fixed, TIdentifierArray& identifiers) const;
    // The objects of the values in number order, each once.
    virtual bool ParseIdentifiers(THttpCommandStrings& output, const TStringList& values, bool fixed,
                                  TIdentifierArray& identifiers) const;
    virtual bool ParseIdentifiers(THttpCommandStrings& output, TStringView text, TIdentifierArray& identifiers) const;
    virtual bool ParseIdentifiersOutput(THttpCommandStrings& output, TStringView text,
                                        TIdentifierOutputArray& identifiers) const;

    // A text literal must not pick the Boolean overloads above: a text goes with the answer lines.
    bool ParseIdentifier(TDataCommand&, const char16_t*, TIdentifier*&) const = delete;
    bool ParseIdentifiers(TDataCommand&, const char16_t*, TIdentifierArray&) const = delete;

protected:
    // The standard attributes an edit starts from; only dimensions have them.
    virtual TStringList CurrentStandardAttributes(const TIdentifier&) const { return {}; }
    // The value of the key-word parameter.
    TString KeyValue(const TDataCommand& command) const;
    // A name a new or renamed object may take: a valid name no other object of the list has;
    // otherwise the name's error, or "Already exists." with the key word and the name.
    bool CheckNewName(THttpCommandStrings& output, TStringView name) const;
    bool NotFound(THttpCommandStrings& output, TStringView value) const;
    bool ParseCaptionBlock(TDataCommand& command, TCaptionArray& captions, TCaptionTextArray& captionTexts,
                           TAttributeArray& attributes, TStringList& standardAttributes) const;
    // The list file of objects that keep their contents in files of their own: the section word,
    // the count, then each object's number and name. A load replaces the objects by new ones that
    // make creates, numbered and named from the file; the objects' own files are the caller's.
    bool LoadListFile(THttpCommandStrings& output, const TString& path, TStringView section,
                      const std::function<std::unique_ptr<TIdentifier>()>& make);
    bool SaveListFile(THttpCommandStrings& output, const TString& path, TStringView section) const;

private:
    static uint64_t NextGeneration();
    void Adopt(TIdentifier& identifier) {
        identifier.FParent = this;
        NoteChange();
    }

    TIdentifier* FParent;
    bool FLoading = false;
    // Before the list, so the objects go before the blocks that hold some of them.
    std::vector<std::unique_ptr<TIdentifierBlock>> FBlocks;
    std::vector<TIdentifierOwner> FList;
    TString FKey;
    TNameHashList<TIdentifier> FNameHash;
    TNameList FNames;
    std::vector<TIdentifierOwner> FRetired;
    std::shared_ptr<const TSharedNameIndex> FSharedNames;
    uint64_t FGeneration = NextGeneration();
};

// A list of objects of one kind: its lookups hand back the kind itself, so that no caller casts
// what the list holds. Base is TIdentifierList or a list derived from it.
template <typename T, typename Base = TIdentifierList>
class TTypedIdentifierList : public Base {
public:
    using Base::Base;

    T& At(size_t index) const { return Of((*this)[index]); }
    T* Find(int32_t number) const { return static_cast<T*>(this->FindIdentifier(number)); }
    T* FindName(TStringView name) const { return static_cast<T*>(this->FindNameHashIdentifier(name)); }
    T& Insert(std::unique_ptr<T> object, bool loading = false) {
        return Of(this->InsertIdentifier(std::move(object), loading));
    }
    // An object that this list's parsers or lookups gave as an identifier.
    static T& Of(TIdentifier& identifier) { return static_cast<T&>(identifier); }
    static const T& Of(const TIdentifier& identifier) { return static_cast<const T&>(identifier); }
    static std::vector<T*> Of(const TIdentifierArray& identifiers) {
        std::vector<T*> objects;
        objects.reserve(identifiers.size());
        for (TIdentifier* identifier : identifiers) objects.push_back(static_cast<T*>(identifier));
        return objects;
    }
    // The object an edit names, given the name and the captions the command reads; nullptr, with the
    // error written, when ParseEdit refuses them, and then nothing changed.
    T* EditNameCaptions(TDataCommand& command) {
        TString name;
        TCaptionArray captions;
        TIdentifier* identifier = nullptr;
        if (!this->ParseEdit(command, name, captions, identifier)) return nullptr;
        T& object = Of(*identifier);
        object.SetName(name);
        object.SetCaptions(captions);
        return &object;
    }
};

}  // namespace molvex
