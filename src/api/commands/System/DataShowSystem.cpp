/*
 * Answers with a single record of facts about the server: its settings, version, platform and
 * memory use. One table, SystemFields(), holds for each field both its declaration and the
 * function that computes its value. The declaration of the command reads the first half and the
 * run reads the second, so columns and values cannot get out of step. A run first takes a
 * TSystemState and then passes it to each value function, which lets related figures come from the
 * same reading.
 */
#include <cmath>
#include <functional>
#include <type_traits>
#include <variant>
#include <vector>

#include "api/commands/CommandDeclarations.h"
#include "api/commands/Database/Command/UtilDatabaseCommand.h"
#include "command/CommandHost.h"
#include "command/DataCommand.h"
#include "command/UtilObjectFile.h"
#include "database/DatabaseList.h"
#include "foundation/ServerVersion.h"
#include "foundation/UtilLog.h"
#include "foundation/UtilProcess.h"

namespace molvex {

namespace {

// 1024 * 1024, so 157286400 bytes are shown as 150 MB.
constexpr double kBytesPerMegabyte = 1048576.0;
// The databases' object files are written in this version.
constexpr int32_t kDatabaseVersion = kObjectFileVersion;
// The year limits and the record limit below are only reported by this code; changing them here
// alters the answer and nothing else in this command.
constexpr int32_t kMinYear = 1990;
constexpr int32_t kMaxYear = 2100;
constexpr int32_t kDefaultMaxRecords = 500000;

// Two decimals, ties to even: the process never leaves the default rounding mode.
double RoundTwoDecimals(double value) { return std::nearbyint(value * 100.0) / 100.0; }

// The settings and the process as they are now: nothing is locked, so the figures may change
// while they are taken.
struct TSystemState {
    // The members are filled in the order of their declaration as soon as a state is created:
    // settings, memory, then the database count. The memory figures are read once, so total, used
    // and unused belong together within one answer.
    TServerFacts Server = CommandHost().ServerFacts();
    TMemoryUsage Memory = GetMemoryUsage();
    int32_t Databases = LoadedDatabases();

    double AllocatedMB() const { return static_cast<double>(Memory.Allocated) / kBytesPerMegabyte; }
    double OverheadMB() const { return static_cast<double>(Memory.Overhead) / kBytesPerMegabyte; }
    // Derived and not measured, so the total always equals used plus unused before rounding. After
    // rounding, the three figures can differ by a hundredth.
    double TotalMB() const { return AllocatedMB() + OverheadMB(); }

    // The read lock is held just for the count. If BeginRead() fails, the count stays 0 and the
    // command still answers; EndRead() must be called only after a successful BeginRead(), which
    // is why it stands inside the branch.
    static int32_t LoadedDatabases() {
        int32_t databases = 0;
        if (DatabaseList().Lock().BeginRead()) {
            databases = static_cast<int32_t>(DatabaseList().Count());
            DatabaseList().Lock().EndRead();
        }
        return databases;
    }
};

using TSystemValue = std::variant<bool, int32_t, double, TString>;

// One field of the record: its declaration, and the value it takes from the state, whose type
// gives the field's kind.
struct TSystemField {
    TFieldDeclaration Declaration;
    // Called anew for each run with that run's state, so the table itself stores no values.
    std::function<TSystemValue(const TSystemState&)> Value;
};

// Builds one table entry from a name, a description and a lambda. The field kind follows from what
// the lambda returns, so it cannot contradict the value. The version info is left null for fields
// that need no note about when they were added.
template <typename F>
TSystemField Field(const char16_t* name, const char16_t* description, F value, const char16_t* versionInfo = nullptr) {
    using T = std::invoke_result_t<F, const TSystemState&>;
    // The type must match exactly. A lambda that returns a size_t or a plain character pointer
    // stops the build here instead of being converted silently, so such values need a cast or a
    // TString around them, as ServerVersion shows.
    static_assert(std::is_same_v<T, bool> || std::is_same_v<T, int32_t> || std::is_same_v<T, double> ||
                      std::is_same_v<T, TString>,
                  "a field's value is a Boolean, an Integer, a Double or a String");
    // Worked out while compiling: a lambda that returns s.Databases, an int32_t, gives fkInteger,
    // and one that returns RoundTwoDecimals(...) gives fkDouble.
    constexpr TFieldKind kind = std::is_same_v<T, bool>      ? TFieldKind::fkBoolean
                                : std::is_same_v<T, int32_t> ? TFieldKind::fkInteger
                                : std::is_same_v<T, double>  ? TFieldKind::fkDouble
                                                             : TFieldKind::fkString;
    // The lambda is copied into the entry, so the entry does not depend on the argument passed in.
    // The result is wrapped in the variant so that fields of all four types fit into one vector.
    return {{name, kind, {}, description, versionInfo},
            [value](const TSystemState& state) { return TSystemValue(value(state)); }};
}

// The state each value is taken from, kept short for the table below.
using S = const TSystemState&;

// The order of the entries is the order of the columns in the answer. A new field needs one entry
// here and no other change, provided its type is one of the four. MemoryEfficiencyPercent divides
// by the total, so it returns 100 when the total is 0; with 150 MB allocated and 50 MB of overhead
// it gives 150 / 200 * 100 = 75.
const std::vector<TSystemField>& SystemFields() {
    static const std::vector<TSystemField> fields = {
        Field(u"ServerVersion", u"Version of the server.", [](S) { return TString(kServerVersion); }),
        Field(u"Started", u"Datetime of the server start.", [](S s) { return LogDateTimeText(s.Server.Started); }),
        Field(u"Databases", u"Number of loaded databases.", [](S s) { return s.Databases; }),
        Field(u"DatabaseVersion", u"Database version which the server supports.", [](S) { return kDatabaseVersion; }),
        Field(u"DataService", u"If 'True' the data service is active.", [](S s) { return s.Server.DataService; }),
        Field(u"DataServicePort", u"Port of the data service.", [](S s) { return s.Server.DataServicePort; }),
        Field(u"DataServiceMaxThreadsPerQuery",
              u"Queries can be processed in parallel. This parameter shows the maximum number of threads used by "
              u"a query.",
              [](S s) { return s.Server.DataServiceMaxThreadsPerQuery; }),
        Field(u"WebService", u"If 'True' the web service is active.", [](S s) { return s.Server.WebService; }),
        Field(u"WebServicePort", u"Port of the web service.", [](S s) { return s.Server.WebServicePort; }),
        Field(u"ServerType", u"Type of the http server: HttpSys or BuiltIn.", [](S s) { return s.Server.ServerType; }),
        Field(u"AutoDisconnectMinutes", u"Minutes after which an inactive connection is closed.",
              [](S s) { return s.Server.AutoDisconnect; }),
        Field(u"TLS", u"If 'True' TLS is active.", [](S s) { return s.Server.Tls; }),
        Field(
            u"CsrfServerHeader",
            u"CSRF header name, which is sent by the server. It is used when the uid is returned in a cookie. "
            u"For this, the 'SetCookie' parameter in the 'Connect' command must be 'True'.",
            [](S s) { return s.Server.CsrfServerHeader; }, kAddedV510),
        Field(
            u"CsrfClientHeader",
            u"CSRF header name, which must be returned by the client. It is used when the uid is returned in a "
            u"cookie. For this, the 'SetCookie' parameter in the 'Connect' command must be 'True'.",
            [](S s) { return s.Server.CsrfClientHeader; }, kAddedV510),
        Field(u"Log", u"Active log kinds: Connect, Error, File, Read, Request, System or Write.",
              [](S s) { return HttpCommandKindSetText(s.Server.Log); }),
        Field(u"MinYear", u"First year of fixed date dimensions of the database.", [](S) { return kMinYear; }),
        Field(u"MaxYear", u"Last year of fixed date dimensions of the database.", [](S) { return kMaxYear; }),
        Field(u"DefaultMaxRecords",
              u"Default maximum number of records to be returned. It is used when 'MaxRecords' is not set in the "
              u"query.",
              [](S) { return kDefaultMaxRecords; }),
        Field(u"SystemPlatform", u"System platform: Windows or Linux.", [](S) { return GetPlatformName(); }),
        Field(u"SystemVersion", u"System platform version.", [](S) { return GetSystemVersion(); }),
        Field(u"SystemCPUs", u"Number of system CPUs.", [](S) { return GetProcessorCount(); }),
        Field(u"SystemIsContainer", u"If 'True' the server runs inside a container.",
              [](S s) { return s.Server.RunningInContainer; }),
        Field(u"Priority",
              u"Priority of the server application: High, Above Normal, Normal, Below Normal or Low. Only "
              u"available with Windows.",
              [](S) { return GetPriorityName(); }),
        Field(u"MemoryTotalMB", u"Total memory of the server process (in megabytes). Only available with Windows.",
              [](S s) { return RoundTwoDecimals(s.TotalMB()); }),
        Field(u"MemoryUsedMB",
              u"Used memory for data of the server process (in megabytes). Only available with Windows.",
              [](S s) { return RoundTwoDecimals(s.AllocatedMB()); }),
        Field(u"MemoryUnusedMB", u"Unused memory of the server process (in megabytes). Only available with Windows.",
              [](S s) { return RoundTwoDecimals(s.OverheadMB()); }),
        Field(u"MemoryEfficiencyPercent",
              u"Ratio of used to unused memory of the server (in percent). Only available with Windows.",
              [](S s) { return s.TotalMB() > 0 ? RoundTwoDecimals(s.AllocatedMB() / s.TotalMB() * 100.0) : 100.0; }),
    };
    return fields;
}

void RunShowSystem(TDataCommand& command) {
    command.Guarded(u"3B696E67-BBA7-46AD-9BEA-D26639286136", [&] {
        // Taken once, before anything is written, so all fields of the record draw on the same
        // state. Values such as the priority or the number of CPUs are not part of it and are read
        // when their field is reached.
        const TSystemState state;
        // The order matters: the field part first, then the start of the records, then one value
        // for each field, then the end.
        command.WriteFieldsPart();
        command.InitRecords();
        for (const TSystemField& field : SystemFields()) {
            // The lambda is compiled once for each type the variant can hold, and the one that
            // fits the stored value is called.
            std::visit(
                [&](const auto& value) {
                    using T = std::decay_t<decltype(value)>;
                    // The choice has to be made with if constexpr: with an ordinary if, each
                    // branch would have to compile for every type, a string passed to WriteBoolean
                    // included.
                    if constexpr (std::is_same_v<T, bool>)
                        command.WriteBoolean(value);
                    else if constexpr (std::is_same_v<T, int32_t>)
                        command.WriteInteger(value);
                    else if constexpr (std::is_same_v<T, double>)
                        command.WriteDouble(value);
                    else
                        command.WriteString(value);
                },
                field.Value(state));
        }
        // The whole loop has written a single record, one value per field, hence the 1.
        command.EndRecords(1);
    });
}

}  // namespace

const TCommandDeclaration& ShowSystemDeclaration() {
    // Declared with ServerAccess, and its run takes no database, so the command concerns the
    // server as a whole.
    static const TCommandDeclaration declaration = CommandDeclaration(
        ServerAccess(THttpCommandKind::ckRead, {THttpCommandNeeded::cnSysTechOrAdmin, THttpCommandNeeded::cnUid},
                     {THttpCommandProperty::cpNoParameters}),
        u"Show System", u"System", u"7505B21B-BBC7-4892-B8A4-323AA6BFB943", u"Shows system infos of the server.", {},
        [] {
            // Copies the declarations out of the same table the run walks through, in the same
            // order. The lambda is called on the spot, once, when the static declaration is built.
            std::vector<TFieldDeclaration> declarations;
            for (const TSystemField& field : SystemFields()) declarations.push_back(field.Declaration);
            return declarations;
        }(),
        RunShowSystem);
    return declaration;
}

}  // namespace molvex
