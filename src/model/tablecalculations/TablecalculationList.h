#pragma once

#include "command/IdentifierList.h"
#include "model/tablecalculations/Tablecalculation.h"

namespace molvex {

class TCommandAnswer;
class TDataCommand;
class THttpCommandStrings;
class TTable;

// What Create and Edit Tablecalculation give beside the name and captions: the FIELD values as
// given, each a comma list of field names.
struct TTablecalculationOptions {
    TStringList Fields;
};

// The table calculations of one table, in number order (new ones take the lowest free number from
// 1000). Its key word is "Tablecalculation", so the shared parsers read TABLECALCULATION and answer
// Tablecalculation=<name>.
class TTablecalculationList : public TTypedIdentifierList<TTablecalculation> {
public:
    explicit TTablecalculationList(TTable& table);
    ~TTablecalculationList() override;

    TTable& Table() const { return FTable; }
    // The table calculation of that name (trimmed, ignoring case), nullptr when there is none.
    TTablecalculation* FindTablecalculation(TStringView name) const;

    // ---- Files -----------------------------------------------------------------------------------
    // Tablecalculations/<table number>_List.tdat, then every object file in list order; the first
    // failure ends the load. A missing list file is a table without table calculations.
    bool LoadFile(THttpCommandStrings& output);
    // Tablecalculations/<table number>_List.temp (also with none), then every object's .temp.
    bool SaveFile(THttpCommandStrings& output) const;
    TString ListFilePath(TStringView ext) const;

    // ---- Commands --------------------------------------------------------------------------------
    // Each guards itself. Create, Copy and Edit answer the record; a refused command changes nothing.
    TTablecalculation* CopyTablecalculation(TStringView tablecalculation, TStringView copy, TCommandAnswer& answer);
    // With show the new record is the answer; without it nothing is written on success.
    TTablecalculation* CreateTablecalculation(const TTablecalculationOptions& options, TDataCommand& command,
                                              bool show);
    // Every TABLECALCULATION line, each a comma list; every name is checked before any goes.
    void DeleteTablecalculation(const TStringList& tablecalculations, TCommandAnswer& answer);
    // FIELD lines replace the fields only when there is one; "FIELD=" alone empties them.
    void EditTablecalculation(const TTablecalculationOptions& options, TDataCommand& command);
    void ShowTablecalculation(TStringView tablecalculation, TCommandAnswer& answer) const;
    void ShowTablecalculationVisual(TStringView tablecalculation, TCommandAnswer& answer) const;

private:
    // The table calculation of that name answers through show, or the refusal stands; under the guard.
    void Show(TStringView tablecalculation, TCommandAnswer& answer, TStringView guard,
              void (TTablecalculation::*show)(TCommandAnswer&) const) const;

    TTable& FTable;
};

}  // namespace molvex
