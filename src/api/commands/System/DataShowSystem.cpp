#include <cmath>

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

constexpr double kBytesPerMegabyte = 1048576.0;
// The databases' object files are written in this version.
constexpr int32_t kDatabaseVersion = kObjectFileVersion;
constexpr int32_t kMinYear = 1990;
constexpr int32_t kMaxYear = 2100;
constexpr int32_t kDefaultMaxRecords = 500000;

// Two decimals, ties to even: the process never leaves the default rounding mode.
double RoundTwoDecimals(double value) { return std::nearbyint(value * 100.0) / 100.0; }

// The settings and the process as they are now: nothing is locked, so the figures may change
// while they are written.
void RunShowSystem(TDataCommand& command) {
    command.Guarded(u"3B696E67-BBA7-46AD-9BEA-D26639286136", [&] {
        const TServerFacts server = CommandHost().ServerFacts();
        const TMemoryUsage memory = GetMemoryUsage();
        const double allocated = static_cast<double>(memory.Allocated);
        const double total = allocated + static_cast<double>(memory.Overhead);

        command.WriteFieldsPart();
        command.InitRecords();
        command.WriteString(kServerVersion);
        command.WriteString(LogDateTimeText(server.Started));
        int32_t databases = 0;
        if (DatabaseList().Lock().BeginRead()) {
            databases = static_cast<int32_t>(DatabaseList().Count());
            DatabaseList().Lock().EndRead();
        }
        command.WriteInteger(databases);
        command.WriteInteger(kDatabaseVersion);
        command.WriteBoolean(server.DataService);
        command.WriteInteger(server.DataServicePort);
        command.WriteInteger(server.DataServiceMaxThreadsPerQuery);
        command.WriteBoolean(server.WebService);
        command.WriteInteger(server.WebServicePort);
        command.WriteString(server.ServerType);
        command.WriteInteger(server.AutoDisconnect);
        command.WriteBoolean(server.Tls);
        command.WriteString(server.CsrfServerHeader);
        command.WriteString(server.CsrfClientHeader);
        command.WriteString(HttpCommandKindSetText(server.Log));
        command.WriteInteger(kMinYear);
        command.WriteInteger(kMaxYear);
        command.WriteInteger(kDefaultMaxRecords);
        command.WriteString(GetPlatformName());
        command.WriteString(GetSystemVersion());
        command.WriteInteger(GetProcessorCount());
        command.WriteBoolean(server.RunningInContainer);
        command.WriteString(GetPriorityName());
        command.WriteDouble(RoundTwoDecimals(total / kBytesPerMegabyte));
        command.WriteDouble(RoundTwoDecimals(allocated / kBytesPerMegabyte));
        command.WriteDouble(RoundTwoDecimals(static_cast<double>(memory.Overhead) / kBytesPerMegabyte));
        command.WriteDouble(total > 0 ? RoundTwoDecimals(allocated / total * 100.0) : 100.0);
        command.EndRecords(1);
    });
}

}  // namespace

const TCommandDeclaration& ShowSystemDeclaration() {
    using FK = TFieldKind;
    static const TCommandDeclaration declaration = CommandDeclaration(
        ServerAccess(THttpCommandKind::ckRead, {THttpCommandNeeded::cnSysTechOrAdmin, THttpCommandNeeded::cnUid},
                     {THttpCommandProperty::cpNoParameters}),
        u"Show System", u"System", u"7505B21B-BBC7-4892-B8A4-323AA6BFB943", u"Shows system infos of the server.", {},
        {
            {u"ServerVersion", FK::fkString, {}, u"Version of the server."},
            {u"Started", FK::fkString, {}, u"Datetime of the server start."},
            {u"Databases", FK::fkInteger, {}, u"Number of loaded databases."},
            {u"DatabaseVersion", FK::fkInteger, {}, u"Database version which the server supports."},
            {u"DataService", FK::fkBoolean, {}, u"If 'True' the data service is active."},
            {u"DataServicePort", FK::fkInteger, {}, u"Port of the data service."},
            {u"DataServiceMaxThreadsPerQuery",
             FK::fkInteger,
             {},
             u"Queries can be processed in parallel. This parameter shows the maximum number of threads used by "
             u"a query."},
            {u"WebService", FK::fkBoolean, {}, u"If 'True' the web service is active."},
            {u"WebServicePort", FK::fkInteger, {}, u"Port of the web service."},
            {u"ServerType", FK::fkString, {}, u"Type of the http server: HttpSys or BuiltIn."},
            {u"AutoDisconnectMinutes", FK::fkInteger, {}, u"Minutes after which an inactive connection is closed."},
            {u"TLS", FK::fkBoolean, {}, u"If 'True' TLS is active."},
            {u"CsrfServerHeader",
             FK::fkString,
             {},
             u"CSRF header name, which is sent by the server. It is used when the uid is returned in a cookie. "
             u"For this, the 'SetCookie' parameter in the 'Connect' command must be 'True'.",
             kAddedV510},
            {u"CsrfClientHeader",
             FK::fkString,
             {},
             u"CSRF header name, which must be returned by the client. It is used when the uid is returned in a "
             u"cookie. For this, the 'SetCookie' parameter in the 'Connect' command must be 'True'.",
             kAddedV510},
            {u"Log", FK::fkString, {}, u"Active log kinds: Connect, Error, File, Read, Request, System or Write."},
            {u"MinYear", FK::fkInteger, {}, u"First year of fixed date dimensions of the database."},
            {u"MaxYear", FK::fkInteger, {}, u"Last year of fixed date dimensions of the database."},
            {u"DefaultMaxRecords",
             FK::fkInteger,
             {},
             u"Default maximum number of records to be returned. It is used when 'MaxRecords' is not set in the "
             u"query."},
            {u"SystemPlatform", FK::fkString, {}, u"System platform: Windows or Linux."},
            {u"SystemVersion", FK::fkString, {}, u"System platform version."},
            {u"SystemCPUs", FK::fkInteger, {}, u"Number of system CPUs."},
            {u"SystemIsContainer", FK::fkBoolean, {}, u"If 'True' the server runs inside a container."},
            {u"Priority",
             FK::fkString,
             {},
             u"Priority of the server application: High, Above Normal, Normal, Below Normal or Low. Only "
             u"available with Windows."},
            {u"MemoryTotalMB",
             FK::fkDouble,
             {},
             u"Total memory of the server process (in megabytes). Only available with Windows."},
            {u"MemoryUsedMB",
             FK::fkDouble,
             {},
             u"Used memory for data of the server process (in megabytes). Only available with Windows."},
            {u"MemoryUnusedMB",
             FK::fkDouble,
             {},
             u"Unused memory of the server process (in megabytes). Only available with Windows."},
            {u"MemoryEfficiencyPercent",
             FK::fkDouble,
             {},
             u"Ratio of used to unused memory of the server (in percent). Only available with Windows."},
        },
        RunShowSystem);
    return declaration;
}

}  // namespace molvex
