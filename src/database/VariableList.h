#pragma once

#include <shared_mutex>
#include <utility>
#include <vector>

#include "command/IdentifierList.h"
#include "database/Variable.h"
#include "foundation/TypeEncoding.h"
#include "foundation/TypeParse.h"

namespace molvex {

class TCommandDatabase;
class THttpCommandStrings;
class TTextExport;

// The variables of a database, stored in Variables/List.tdat and one <number>.tdat each.
//
// The command core replaces variable references before the command takes the database lock, and
// scripts read variables without it, so names and values are guarded by a lock of the list's own:
// the readers share it, every change of a name or a value takes it exclusively.
class TVariableList : public TIdentifierList {
public:
    TVariableList(TIdentifier* database, TCommandDatabase& commandDatabase);

    TVariable& Variable(size_t index) const { return static_cast<TVariable&>((*this)[index]); }
    TVariable* FindVariable(TStringView name) const { return static_cast<TVariable*>(FindNameHashIdentifier(name)); }

    // The value of the variable of that name; empty when there is none.
    TString FindValue(TStringView name) const;
    // (name, value) of every variable in number order.
    std::vector<std::pair<TString, TString>> Values() const;

    // The changes of the Global/Variable commands, each under the list's lock; the names are
    // checked by the caller. An edit states the whole variable: its name (renamed when it differs),
    // its captions and its value.
    TVariable& CreateVariable(const TString& name, const TCaptionArray& captions, TString value);
    void EditVariable(TVariable& variable, const TString& name, const TCaptionArray& captions, TString value);
    // A new variable with the source's captions and value.
    TVariable& CopyVariable(const TVariable& source, const TString& copyName);
    void DeleteVariables(const TIdentifierArray& variables);

    // A variable's texts as an import reads them.
    struct TVariableTexts {
        TString Name;
        TCaptionArray Captions;
        TString Value;
    };
    // The changes of an import, each under the list's lock. StoreVariable gives the variable of
    // that name (ignoring case and surrounding blanks) the captions and the value, and makes a new
    // one when there is none. StoreVariables makes all of an import's changes at once, so no reader
    // sees half of them: with clear every variable goes first, then each one is stored in order.
    void ClearVariables();
    void StoreVariable(const TString& name, const TCaptionArray& captions, TString value);
    void StoreVariables(bool clear, std::vector<TVariableTexts>& variables);
    // Holds changes of names and values off while the caller walks the variables.
    std::shared_lock<std::shared_mutex> LockValues() const { return std::shared_lock(FValuesLock); }

    // With parallel set, the object files are read or written on the shared thread pool, every
    // one tried; otherwise one after another, stopping at the first failure.
    bool LoadFile(THttpCommandStrings& output, bool parallel);
    bool SaveFile(THttpCommandStrings& output, bool parallel);
    // Variables/Variables.txt of the export: a header and one TAB-separated line per variable in
    // number order, nothing escaped. Writes no error; the export keeps the failure.
    bool SaveText(TTextExport& files, bool brackets, TTextEncoding coding) const;

private:
    TString Folder() const;
    // The caller holds the values lock for writing.
    void Store(const TString& name, const TCaptionArray& captions, TString value);
    bool LoadList(THttpCommandStrings& output, const TString& path);

    TCommandDatabase& FCommandDatabase;
    mutable std::shared_mutex FValuesLock;
};

}  // namespace molvex
