#include "api/registry/DeclaredCommand.h"

#include "database/Database.h"

namespace molvex {

TDeclaredCommand::TDeclaredCommand(THttpServerContext* context, const TCommandDeclaration& declaration)
    : TDataCommand(context), FDeclaration(declaration) {
    FDatabaseLock = declaration.Lock;
    FDescription = declaration.Description;
    FId = declaration.Id;
    FKind = declaration.Kind;
    SetNeeded(declaration.Needed);
    FProperties = declaration.Properties;
    FVersionInfo = declaration.VersionInfo;
    LoadParameters();
    LoadFields(*this);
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
