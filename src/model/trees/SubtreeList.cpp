#include "model/trees/SubtreeList.h"

#include <memory>
#include <vector>

#include "command/DataCommand.h"
#include "foundation/UtilFile.h"
#include "foundation/UtilString.h"
#include "model/dimensions/Dimension.h"
#include "model/dimensions/ModelDatabase.h"
#include "model/trees/Subtree.h"
#include "model/trees/SubtreeExport.h"
#include "model/trees/SubtreeImport.h"
#include "model/trees/Tree.h"

namespace molvex {

namespace {

constexpr int32_t kSubtreeHashSize = 1024;

TSubtree& AsSubtree(TIdentifier& identifier) { return static_cast<TSubtree&>(identifier); }

}  // namespace

TSubtreeList::TSubtreeList(TTree& tree) : TIdentifierList(&tree, u"Subtree", kSubtreeHashSize) {}

TSubtreeList::~TSubtreeList() = default;

TTree& TSubtreeList::Tree() const { return static_cast<TTree&>(*Parent()); }

TModelDatabase* TSubtreeList::Database() const { return Tree().Database(); }

TSubtree& TSubtreeList::Subtree(size_t index) const { return AsSubtree((*this)[index]); }

// ---- Following the tree --------------------------------------------------------------------

void TSubtreeList::ChangeTree() {
    for (size_t i = 0; i < Count(); ++i) Subtree(i).ChangeTree();
}

void TSubtreeList::ChangeTreeSum(TStringView oldName, TStringView newName) {
    for (size_t i = 0; i < Count(); ++i) Subtree(i).ChangeTreeSum(oldName, newName);
}

void TSubtreeList::DeleteItems() {
    for (size_t i = 0; i < Count(); ++i) Subtree(i).DeleteItems();
}

void TSubtreeList::DeleteItems(const TIdentifierArray& items) {
    for (size_t i = 0; i < Count(); ++i) Subtree(i).DeleteItems(items);
}

// ---- Commands ------------------------------------------------------------------------------

void TSubtreeList::ClearSubtree(TDataCommand& command) {
    TIdentifierArray identifiers;
    if (!ParseIdentifiers(command, true, identifiers)) return;
    for (TIdentifier* identifier : identifiers) AsSubtree(*identifier).Clear();
    command.Output().Ok();
}

void TSubtreeList::DeleteSubtree(TDataCommand& command) {
    TIdentifierArray identifiers;
    if (!ParseIdentifiers(command, true, identifiers)) return;
    const int32_t deleted = DeleteIdentifiers(identifiers);
    command.Statistic().Value(u"Records", deleted);
    command.Output().Ok();
}

TSubtree* TSubtreeList::CopySubtree(TDataCommand& command) {
    const TString copyName = command.Text(u"Copy");
    TIdentifier* identifier;
    if (!ParseCopy(command, copyName, identifier)) return nullptr;
    const TSubtree& source = AsSubtree(*identifier);
    auto subtree = std::make_unique<TSubtree>(Tree());
    subtree->SetName(copyName);
    subtree->SetCaptions(source.Captions());
    subtree->Assign(source);
    TSubtree& copied = AsSubtree(InsertIdentifier(std::move(subtree)));
    copied.ShowSubtree(command);
    return &copied;
}

TSubtree* TSubtreeList::CreateSubtree(TDataCommand& command, bool show) {
    TString name;
    TCaptionArray captions;
    if (!ParseCreate(command, name, captions)) return nullptr;
    auto subtree = std::make_unique<TSubtree>(Tree());
    subtree->SetName(name);
    subtree->SetCaptions(captions);
    TSubtree& created = AsSubtree(InsertIdentifier(std::move(subtree)));
    if (show) created.ShowSubtree(command);
    return &created;
}

// The subtree's own name in another case is a new spelling, not a name taken.
void TSubtreeList::EditSubtree(TDataCommand& command) {
    TString name;
    TCaptionArray captions;
    TIdentifier* identifier;
    if (!ParseEdit(command, name, captions, identifier)) return;
    TSubtree& subtree = AsSubtree(*identifier);
    subtree.SetName(name);
    subtree.SetCaptions(captions);
    subtree.ShowSubtree(command);
}

void TSubtreeList::SetSubtreeItems(const TSetSubtreeItemsOptions& options, TDataCommand& command) {
    auto* subtree = static_cast<TSubtree*>(FindNameHashIdentifier(options.Subtree));
    std::unique_ptr<TSubtree> created;
    if (!subtree) {
        if (!options.Create) {
            command.Output().Error(u"Subtree not found.");
            command.Output().Value(u"Subtree", options.Subtree);
            return;
        }
        if (!CheckNewName(command, options.Subtree)) return;
        created = std::make_unique<TSubtree>(Tree());
        created->SetName(StrTrim(options.Subtree));
        subtree = created.get();
    }
    TSubtreeImport import(*subtree, TSubtreeImport::SetSubtreeItemsImport(options));
    if (!import.ImportList(command, TSubtreeImport::SetSubtreeItemsLines(options))) return;
    if (created) InsertIdentifier(std::move(created));
}

void TSubtreeList::ShowSubtree(TDataCommand& command) {
    TIdentifier* identifier;
    if (ParseIdentifier(command, false, identifier)) AsSubtree(*identifier).ShowSubtree(command);
}

void TSubtreeList::ShowSubtreeItems(TDataCommand& command) {
    TIdentifier* identifier;
    if (ParseIdentifier(command, false, identifier))
        AsSubtree(*identifier).ShowSubtreeItems(command, command.Bool(u"SumsOnly"));
}

void TSubtreeList::ShowSubtrees(TDataCommand& command) {
    ShowListing(command, [&](TIdentifier& subtree) { AsSubtree(subtree).WriteRecord(command); });
}

void TSubtreeList::ImportSubtree(const TSubtreeImportOptions& options, TDataCommand& command) {
    TIdentifier* identifier;
    if (ParseIdentifier(command, true, identifier)) TSubtreeImport(AsSubtree(*identifier), options).ImportFile(command);
}

void TSubtreeList::ExportSubtree(const TSubtreeExportOptions& options, TDataCommand& command) {
    TIdentifier* identifier;
    if (ParseIdentifier(command, false, identifier)) TSubtreeExport(AsSubtree(*identifier), options).Export(command);
}

// ---- Files ---------------------------------------------------------------------------------

TString TSubtreeList::FilePath(TStringView ext) const {
    return FileToSlash(Database()->DatabaseDirectory()) + u"/Subtrees/" + IntToStr(Tree().Dimension().Number()) + u"_" +
           IntToStr(Tree().Number()) + u"_List." + TString(ext);
}

bool TSubtreeList::LoadFile(TDataCommand& command) {
    if (!LoadListFile(command, FilePath(u"tdat"), u"Subtrees", [&] { return std::make_unique<TSubtree>(Tree()); }))
        return false;
    for (size_t i = 0; i < Count(); ++i)
        if (!Subtree(i).LoadFile(command)) return false;
    return true;
}

bool TSubtreeList::SaveFile(TDataCommand& command) {
    if (!SaveListFile(command, FilePath(u"temp"), u"Subtrees")) return false;
    for (size_t i = 0; i < Count(); ++i)
        if (!Subtree(i).SaveFile(command)) return false;
    return true;
}

bool TSubtreeList::SaveText(TTextExport& files, int32_t dimensionNumber, const TString& dimensionName, bool brackets,
                            TTextEncoding coding) const {
    bool saved = true;
    for (size_t i = 0; i < Count(); ++i)
        saved = Subtree(i).SaveText(files, dimensionNumber, dimensionName, brackets, coding) && saved;
    return saved;
}

}  // namespace molvex
