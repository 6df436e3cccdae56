#pragma once

#include "api/registry/CommandDeclaration.h"
#include "command/DataCommand.h"

namespace molvex {

// A command object built from its declaration.
class TDeclaredCommand : public TDataCommand {
public:
    TDeclaredCommand(THttpServerContext* context, const TCommandDeclaration& declaration);

    const TCommandDeclaration& Declaration() const { return FDeclaration; }
    TString Name() const override { return FDeclaration.Name; }
    TString GroupName() const override { return FDeclaration.Group; }
    void LoadParameters() override;
    void LoadFields(TDataCommand& command) const override;
    void Run() override;
    void Renew() override;

private:
    const TCommandDeclaration& FDeclaration;
};

}  // namespace molvex
