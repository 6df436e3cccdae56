#pragma once

#include <cstdint>
#include <vector>

#include "command/IdentifierList.h"
#include "foundation/TypeEncoding.h"

namespace molvex {

class TDataCommand;
class TDimension;
class TModelDatabase;
class TTextExport;
class TTree;

// The kinds whose objects carry a default flag (Default(), SetDefault()), of which their lists keep
// one object the default: trees and formulas, which say so beside their list.
template <typename T>
inline constexpr bool kDefaultFlagged = false;

// The stem of the list file of the objects that an owner holds: "<dimension number>" for a
// dimension's trees, formulas and distributions, "<dimension number>_<tree number>" for a tree's
// subtrees.
TString ObjectListStem(const TDimension& dimension);
TString ObjectListStem(const TTree& tree);

// A list of the named objects of one kind T built over one owner (a dimension's trees, formulas
// and distributions, a tree's subtrees): the owner is the list's parent, the objects are found
// through a hash of 1024 buckets, and each object keeps its contents in a file of its own beside
// the list file <folder>/<stem>_List.tdat. A kind that carries a default flag is resolved by
// "<Default>" too (trimmed, any case), "No default <key>." when no object holds the flag.
template <typename T, typename TOwner = TDimension>
class TDimensionObjectList : public TTypedIdentifierList<T> {
public:
    using TObject = T;

    // folder: the objects' folder below the database directory, also the section of the list file.
    TDimensionObjectList(TOwner& owner, TString key, TString folder);
    ~TDimensionObjectList() override;

    TOwner& Owner() const;
    TModelDatabase* Database() const;

    // The first object in number order that carries the default flag; nullptr when none does.
    T* GetDefault() const requires kDefaultFlagged<T>;

    // The object parsers: those of every list, with "<Default>" where the kind has a default, and
    // typed forms that give the objects themselves.
    using TIdentifierList::ParseIdentifier;
    using TIdentifierList::ParseIdentifiers;
    bool ParseIdentifier(THttpCommandStrings& output, TStringView text, bool fixed,
                         TIdentifier*& identifier) const override;
    bool ParseIdentifier(THttpCommandStrings& output, TStringView text, TIdentifier*& identifier) const override;
    bool ParseIdentifier(TStringView text, TIdentifier*& identifier) const override;
    // One comma list: the objects in the order first named.
    bool ParseIdentifiers(THttpCommandStrings& output, TStringView text, TIdentifierArray& identifiers) const override;
    bool ParseObject(TDataCommand& command, bool fixed, T*& object) const;
    bool ParseObjects(TDataCommand& command, bool fixed, std::vector<T*>& objects) const;

    // The record of one object as the whole answer, as Show Tree (Subtree, Formula, Distribution)
    // and the creates, copies and edits answer.
    static void ShowRecord(const T& object, TDataCommand& command);
    // The listing of every object's record, as Show Trees, Show Subtrees, Show Formulas and Show
    // Distributions answer.
    void ShowList(TDataCommand& command) const;

    // Every item, or the given ones, leave every object.
    void DeleteItems();
    void DeleteItems(const TIdentifierArray& items);

    // The list file, then every object's own file in number order. A missing list file loads as
    // no objects.
    bool LoadFile(THttpCommandStrings& output);
    bool SaveFile(THttpCommandStrings& output);
    // The objects' text copies of the export; every one is written even when one fails.
    bool SaveText(TTextExport& files, int32_t dimensionNumber, const TString& dimensionName, bool brackets,
                  TTextEncoding coding) const;

protected:
    // The default rule: an object that has just taken the flag takes it from the one that held it.
    // Otherwise, when no object holds it, the object named like the dimension takes it, else the
    // first by name.
    void UpdateDefault(T* changed) requires kDefaultFlagged<T>;
    TString FilePath(TStringView ext) const;

private:
    // One name resolved as the command parsers resolve it, with the refusal of a fixed object.
    bool Resolve(THttpCommandStrings& output, TStringView text, bool fixed, T*& object) const;
    static bool IsDefaultReference(TStringView text);

    TString FFolder;
};

}  // namespace molvex
