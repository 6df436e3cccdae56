#pragma once

#include <cstdint>

#include "command/IdentifierList.h"
#include "model/links/Link.h"

namespace molvex {

class TCommandAnswer;
class TDataCommand;
class TDimension;
class TModelDatabase;
class TTable;
class TTableList;

// The links of one database: their list file and object files, the link operations, and the
// cascades that keep every link valid when Doubles, tables or items go. Its key word is "Link".
class TLinkList : public TTypedIdentifierList<TLink> {
public:
    TLinkList(TIdentifier* parent, TModelDatabase& database, TTableList& tables);
    ~TLinkList() override;

    TLink& Link(size_t index) const { return static_cast<TLink&>((*this)[index]); }

    // ---- Operations ----------------------------------------------------------------------------
    // Reads LINK, the captions, SOURCE, DESTINATION, then DERIVATION, FIELD, FIXED and SUM lines in
    // order; on success registers, fills and inserts the link and answers it; otherwise the first
    // refusal is the answer and nothing changed.
    TLink* CreateLink(TDataCommand& command);
    // Unregisters and deletes the links; what they put into their destinations stays.
    void DeleteLinks(const TIdentifierArray& links);
    // Every line of links a comma list of links: "Records" the number deleted, then "OK".
    void DeleteLink(const TStringList& links, TCommandAnswer& answer);
    // LINK, NAME and the captions; tables, kinds, pairs and the derivation stay as they are.
    void EditLink(TDataCommand& command);
    void ShowLink(TStringView link, TCommandAnswer& answer) const;
    void ShowLinkFields(TStringView link, TCommandAnswer& answer) const;

    // ---- Cascades ------------------------------------------------------------------------------
    // Indexes ascending: the pairs on each deleted Double of the storage go (last first), higher
    // indexes move down, and a link left without pairs goes.
    void DeleteDoubles(TTableStorage& storage, const std::vector<int32_t>& indexes);
    void MoveDouble(TTableStorage& storage, int32_t oldIndex, int32_t newIndex);
    // Every link from or into one of the tables goes (before the tables do).
    void DeleteTables(const std::vector<TTable*>& tables);
    void DeleteStorage(const TTableStorage& storage);
    // Every link fixed on the dimension (on one of the items) goes.
    void DeleteItems(const TDimension& dimension);
    void DeleteItems(const TDimension& dimension, const std::vector<const TItem*>& items);

    // ---- Files ---------------------------------------------------------------------------------
    // Links/List.tdat and each link's file, after the tables. The object files are read in parallel
    // when the server says so; the links register with their storages afterwards, in list order, and
    // the report lines of failing links are written in list order. A link without its object file is
    // dropped and named in the system log.
    bool LoadFile(THttpCommandStrings& output);
    bool SaveFile(THttpCommandStrings& output);

private:
    void DeleteLink(TLink& link);
    // The link of that name, or nullptr with "Link not found." answered.
    const TLink* FindLink(THttpCommandStrings& output, TStringView value) const;

    TModelDatabase& FDatabase;
    TTableList& FTables;
};

}  // namespace molvex
