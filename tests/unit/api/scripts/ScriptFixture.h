#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "api/scripts/Scripter.h"
#include "api/scripts/ScripterLibrary.h"
#include "command/DataCommand.h"
#include "foundation/UtilString.h"
#include "support/FakeContext.h"
#include "support/FakeHost.h"
#include "support/TempDir.h"
#include "support/TestSecurityDatabase.h"

namespace molvex::test {

// The command a run is started by: checked with the session S1.
class TScriptCaller : public TDataCommand {
public:
    TScriptCaller(THttpServerContext* context, TString uid) : TDataCommand(context) { FUid = std::move(uid); }
    TString Name() const override { return u"Caller"; }
    TString GroupName() const override { return u""; }
    void LoadParameters() override {}
    void LoadFields(TDataCommand&) const override {}
};

// A client of a database with a file area of its own, connected as a user who is no
// administrator; a run initialised for it, with the output fields Total (number) and Name (text).
struct TScriptFixture {
    std::shared_ptr<TFakeHost> Host = std::make_shared<TFakeHost>();
    std::filesystem::path Directory = MakeTempDir("scripts");
    std::filesystem::path Files = Directory / "Files";
    std::shared_ptr<TTestSecurityDatabase> Database =
        std::make_shared<TTestSecurityDatabase>(Utf8ToStr(Directory.string()));
    std::shared_ptr<TFakeUser> User = std::make_shared<TFakeUser>();
    TFakeContext Context;
    THostScope Scope{Host};
    TScriptCaller Caller{&Context, u"S1"};
    TScriptInput Input;
    std::unique_ptr<TScripter> Scripter;

    explicit TScriptFixture(TStringList programs = {}) {
        std::filesystem::create_directories(Files);
        User->Name = u"Ann";
        Host->Facts.ScriptPrograms = std::move(programs);
        Context.Headers["user-agent"] = "curl/8";
        auto session = MakeSession(Context, "curl/8", Database, User);
        Host->Sessions[u"S1"] = session;
        Caller.SetSession(session);
        NewRun();
    }
    ~TScriptFixture() {
        Scripter.reset();
        std::error_code error;
        std::filesystem::remove_all(Directory, error);
    }

    void NewRun(TScriptLanguage language = TScriptLanguage::laPascal) {
        Scripter.reset();
        Scripter = std::make_unique<TScripter>();
        Scripter->Init(Caller, u"Calc", 45000.0, language, u"job1", &Input, {u"Total"}, {u"Name"});
    }

    // Another run of the same caller, for runs side by side.
    std::unique_ptr<TScripter> NewScripter() {
        auto scripter = std::make_unique<TScripter>();
        scripter->Init(Caller, u"Calc", 45000.0, TScriptLanguage::laPascal, u"job2", &Input, {u"Total"}, {u"Name"});
        return scripter;
    }

    // Calls a function of the library as a script would, with these arguments.
    TScriptValue Call(TStringView name, std::vector<TScriptValue> arguments = {}) {
        TScriptValue result = CallIn(*Scripter, name, arguments);
        LastArguments = std::move(arguments);
        return result;
    }
    // The same in the run given; arguments passed by reference come back changed.
    static TScriptValue CallIn(TScripter& run, TStringView name, std::vector<TScriptValue>& arguments) {
        for (const TScriptMethod& method : ScripterLibrary()->Functions()) {
            if (!StrSame(method.Name, name)) continue;
            TScriptCall call(run.Engine(), std::span<TScriptValue>(arguments));
            method.Native(call);
            return call.Result();
        }
        throw std::runtime_error("no function " + StrToUtf8(name));
    }

    // Calls a member of Command<n> or Strings<n>.
    TScriptValue Member(void* self, TStringView className, TStringView name, std::vector<TScriptValue> arguments = {},
                        std::vector<TScriptValue> indexes = {}, bool set = false) {
        return MemberIn(*Scripter, self, className, name, std::move(arguments), std::move(indexes), set);
    }
    static TScriptValue MemberIn(TScripter& run, void* self, TStringView className, TStringView name,
                                 std::vector<TScriptValue> arguments = {}, std::vector<TScriptValue> indexes = {},
                                 bool set = false) {
        for (const auto& scriptClass : ScripterLibrary()->Classes()) {
            if (scriptClass->Name() != className) continue;
            TScriptCall call(run.Engine(), std::span<TScriptValue>(arguments), self,
                             std::span<const TScriptValue>(indexes));
            if (const TScriptMethod* method = scriptClass->FindMethod(name)) {
                method->Native(call);
            } else if (const TScriptProperty* property = scriptClass->FindProperty(name)) {
                (set ? property->Setter : property->Getter)(call);
            } else {
                throw std::runtime_error("no member " + StrToUtf8(name));
            }
            return call.Result();
        }
        throw std::runtime_error("no class " + StrToUtf8(className));
    }
    TScriptValue Strings(int index, TStringView name, std::vector<TScriptValue> arguments = {}) {
        return Member(&Scripter->Strings(index), u"TStrings", name, std::move(arguments));
    }

    // The message of the script error the call raises; empty when it raises none.
    TString ErrorOf(TStringView name, std::vector<TScriptValue> arguments) {
        try {
            Call(name, std::move(arguments));
        } catch (const EScriptError& e) {
            return e.Message();
        }
        return {};
    }

    void WriteFile(const std::filesystem::path& path, std::string_view bytes) {
        std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    }
    static std::string ReadFile(const std::filesystem::path& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    std::vector<TScriptValue> LastArguments;
};

}  // namespace molvex::test
