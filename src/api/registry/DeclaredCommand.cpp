#include "api/registry/DeclaredCommand.h"

#include <memory>

#include "database/Database.h"

namespace molvex {

// What a command of the declaration was made from: the parameters, and the parts of the
// declaration they depend on.
struct TDeclaredParameters::TMade {
    const TParameterDeclaration* Parameters;
    size_t Count;
    THttpCommandNeededSet Needed;
    THttpCommandParameterList List;

    bool Matches(const TCommandDeclaration& declaration) const {
        return Parameters == declaration.Parameters.data() && Count == declaration.Parameters.size() &&
               Needed == declaration.Needed;
    }
};

TDeclaredParameters::~TDeclaredParameters() { delete FMade.load(); }

const THttpCommandParameterList* TDeclaredParameters::Get(const TCommandDeclaration& declaration) const {
    const TMade* made = FMade.load(std::memory_order_acquire);
    if (!made) {
        auto fresh = std::make_unique<TMade>(TMade{declaration.Parameters.data(), declaration.Parameters.size(),
                                                   declaration.Needed, TDeclaredCommand::MakeParameters(declaration)});
        // Two first commands at once both make them; one set is kept.
        if (FMade.compare_exchange_strong(made, fresh.get(), std::memory_order_acq_rel))
            made = fresh.release();
    }
    return made->Matches(declaration) ? &made->List : nullptr;
}

TDeclaredCommand::TDeclaredCommand(THttpServerContext* context, const TCommandDeclaration& declaration)
    : TDataCommand(context), FDeclaration(declaration) {
    Declare(declaration.SharedParameters.Get(declaration));
}

TDeclaredCommand::TDeclaredCommand(THttpServerContext* context, const TCommandDeclaration& declaration, TUnshared)
    : TDataCommand(context), FDeclaration(declaration) {
    Declare(nullptr);
}

void TDeclaredCommand::Declare(const THttpCommandParameterList* shared) {
    FDatabaseLock = FDeclaration.Lock;
    FDescription = FDeclaration.Description;
    FId = FDeclaration.Id;
    FKind = FDeclaration.Kind;
    // The shared parameters hold the Uid parameter the needs declare, so setting them adds none.
    if (shared) FParameters.Share(*shared);
    SetNeeded(FDeclaration.Needed);
    FProperties = FDeclaration.Properties;
    FVersionInfo = FDeclaration.VersionInfo;
    if (!shared) LoadParameters();
    LoadFields(*this);
}

THttpCommandParameterList TDeclaredCommand::MakeParameters(const TCommandDeclaration& declaration) {
    TDeclaredCommand command(nullptr, declaration, TUnshared{});
    return std::move(command.FParameters);
}

void TDeclaredCommand::Renew() {
    TDataCommand::Renew();
    FDatabaseLock = FDeclaration.Lock;
}

void TDeclaredCommand::LoadParameters() {
    for (const TParameterDeclaration& p : FDeclaration.Parameters)
        AddParameter(p.Name, p.Kind, p.Properties, p.Default, p.Allowed, p.Description, p.VersionInfo);
}

void TDeclaredCommand::LoadFields(TDataCommand& command) const {
    for (const TFieldDeclaration& f : FDeclaration.DeclaredFields())
        command.AddField(f.Name, f.Kind, f.Properties, f.Description, f.VersionInfo);
}

void TDeclaredCommand::Run() {
    if (FDeclaration.Run) FDeclaration.Run(*this);
    // The session's database is a database of this server wherever a run is reached; the cast is
    // the one place that turns the command core's view of it into the typed one. A database of
    // another kind here is a fault of the server, not of the request: say so rather than answer
    // an empty success.
    if (FDeclaration.RunDatabase) {
        if (auto* database = dynamic_cast<TDatabase*>(Database().get()))
            FDeclaration.RunDatabase(*database, *this);
        else
            UnexpectedError(u"The session's database is not a database of this server.",
                            u"3F0C8B52-6E1D-4A7B-9D25-C81E4F6A2B90");
    }
}

}  // namespace molvex
