#pragma once

#include "api/registry/CommandDeclaration.h"
#include "command/DataCommand.h"

namespace molvex {

// A command object built from its declaration.
class TDeclaredCommand : public TDataCommand {
public:
    TDeclaredCommand(THttpServerContext* context, const TCommandDeclaration& declaration);
    // The declaration's parameters made as a command of it makes them, for sharing.
    static THttpCommandParameterList MakeParameters(const TCommandDeclaration& declaration);

    const TCommandDeclaration& Declaration() const { return FDeclaration; }
    TString Name() const override { return FDeclaration.Name; }
    TString GroupName() const override { return FDeclaration.Group; }
    void LoadParameters() override;
    void LoadFields(TDataCommand& command) const override;
    void Run() override;
    void Renew() override;

private:
    struct TUnshared {};
    TDeclaredCommand(THttpServerContext* context, const TCommandDeclaration& declaration, TUnshared);
    void Declare(const THttpCommandParameterList* shared);

    const TCommandDeclaration& FDeclaration;
};

}  // namespace molvex
