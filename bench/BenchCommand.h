#pragma once

#include <memory>
#include <string>

#include "command/DataCommand.h"
#include "database/Database.h"
#include "foundation/UtilString.h"

namespace molvex {

// A command run straight on the model, as the unit tests run them: its input lines, the database
// and the user it runs as.
class TBenchCommand : public TDataCommand {
public:
    TBenchCommand(const std::shared_ptr<TDatabase>& database, TUser& user, TStringList input) : TDataCommand(nullptr) {
        input.insert(input.begin(), u"Bench");
        Input().Assign(input);
        SetEndpoint(THttpCommandEndpoint::ceApi);
        SetDatabase(database);
        SetUser(std::shared_ptr<TCommandUser>(database, &user));
    }
    TString Name() const override { return u"Bench"; }
    TString GroupName() const override { return u"Bench"; }
    void LoadParameters() override {}
    void LoadFields(TDataCommand&) const override {}

    // The output lines and then the statistic lines, joined by "|".
    std::string Answer() const {
        TStringList lines = Output().Lines();
        for (const TString& line : Statistic().Lines()) lines.push_back(line);
        return StrToUtf8(StrJoin(lines, u"|", false, false, false));
    }
    // The output lines alone, joined by "|".
    std::string OutputAnswer() const { return StrToUtf8(StrJoin(Output().Lines(), u"|", false, false, false)); }
    bool Ok() const { return Output().Count() > 0 && Output()[0] == u"OK"; }
    // Whether the request ran in parallel, as its statistic says.
    bool Parallel() const {
        for (const TString& line : Statistic().Lines())
            if (line == u"Parallel=True") return true;
        return false;
    }
};

}  // namespace molvex
