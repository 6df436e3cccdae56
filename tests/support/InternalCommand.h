#pragma once

#include <functional>
#include <memory>
#include <utility>

#include "command/DataCommand.h"
#include "foundation/UtilString.h"

namespace molvex::test {

// A command as the server makes it for its own calls: no request, no session, no check. Execute
// takes the database lock it is given, as the command core does for a request, and runs the action
// under it. The variable record's fields are declared, so the variable handlers answer records.
class TInternalCommand : public TDataCommand {
public:
    using TAction = std::function<void(TDataCommand&)>;

    explicit TInternalCommand(TStringList input, std::shared_ptr<TCommandDatabase> database = nullptr,
                              TDatabaseLock lock = TDatabaseLock::dlNone, TAction action = {})
        : TDataCommand(nullptr), FAction(std::move(action)) {
        SetInternal(true);
        Input().Assign(input);
        SetDatabase(std::move(database));
        SetDatabaseLock(lock);
        AddField(u"Variable", TFieldKind::fkString);
        for (int i = 1; i <= 10; ++i) AddField(u"Caption" + IntToStr(i), TFieldKind::fkString);
        AddField(u"Value", TFieldKind::fkString);
    }
    TString Name() const override { return u"Internal"; }
    TString GroupName() const override { return u"Test"; }
    void LoadParameters() override {}
    void LoadFields(TDataCommand&) const override {}
    void Run() override {
        if (FAction) FAction(*this);
    }

    bool Ok() const { return Output().Count() > 0 && Output()[0] == u"OK"; }
    // The output lines joined by "|", for failure messages.
    std::string Answer() const { return StrToUtf8(StrJoin(Output().Lines(), u"|", false, false, false)); }

private:
    TAction FAction;
};

}  // namespace molvex::test
