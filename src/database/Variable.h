#pragma once

#include "command/Identifier.h"

namespace molvex {

class THttpCommandStrings;

// A named text value of a database, with the ten captions of every named object.
class TVariable : public TIdentifier {
public:
    explicit TVariable(TIdentifier* database) : FDatabase(database) {}

    TIdentifier* Database() const { return FDatabase; }
    const TString& Value() const { return FValue; }
    void SetValue(TString value) { FValue = std::move(value); }

    // Takes the value and the captions of another variable, not its name or number.
    void Assign(const TVariable& variable);

    // <folder>/<number>.tdat and <folder>/<number>.temp.
    bool LoadFile(THttpCommandStrings& output, TStringView folder);
    bool SaveFile(THttpCommandStrings& output, TStringView folder) const;

private:
    TIdentifier* FDatabase;
    TString FValue;
};

}  // namespace molvex
