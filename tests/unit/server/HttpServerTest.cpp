/*
 * Runs a real HTTP server on the loopback address and checks its start, stop, refusals, log
 * entries and reported facts. The fixture shares one settings object with the server, so a test
 * can change settings after the server is built and before it starts. Start and Stop pass the
 * fixture's string lists to the server, and the tests compare those lists line by line. Some tests
 * go further: they send raw requests through a socket, run internal commands against an installed
 * host, or hold the database list's lock to catch a stop half way. The facts tests at the end need
 * no running server.
 */
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <thread>

#include "api/registry/CommandRegistry.h"
#include "database/DatabaseList.h"
#include "foundation/LogSettings.h"
#include "foundation/UtilDate.h"
#include "foundation/UtilString.h"
#include "server/HttpServer.h"
#include "support/FakeHost.h"
#include "support/FixedClock.h"
#include "support/TempDir.h"

namespace molvex {
namespace {

namespace fs = std::filesystem;

TString PathText(const fs::path& path) { return Utf8ToStr(path.string()); }

// Answers the path whether or not the file exists. With create the file gets one byte of content,
// which is enough for checks that only ask whether it is there.
TString File(const fs::path& root, const char* name, bool create) {
    const fs::path path = root / name;
    if (create) std::ofstream(path) << "x";
    return PathText(path);
}

// A server on the loopback address and a port the system chooses, logging nothing.
class HttpServerTest : public ::testing::Test {
protected:
    // Port 0 lets the system pick a free port, so tests can run beside other programs. The server
    // is built here but not started; each test decides when.
    HttpServerTest() : Root(test::MakeTempDir("HttpServerTest")) {
        Settings->AddIndyIp(u"127.0.0.1");
        Settings->SetDataServicePort(0);
        Server = std::make_unique<THttpServer>(Settings);
    }
    // The server stops first, while its log settings and directory still exist. The log settings
    // are global to the process and must not outlive the test. The error_code form of remove_all
    // keeps a failed removal from throwing out of the destructor.
    ~HttpServerTest() override {
        Server->StopServer();
        SetLogSettings(nullptr);
        std::error_code ignored;
        fs::remove_all(Root, ignored);
    }

    // The three command lists are emptied first, so that a test can compare their whole content
    // with what this one call wrote.
    bool Start() {
        Input.Clear(), Output.Clear(), Statistic.Clear();
        return Server->StartServer(Input, Output, Statistic, TextList, JsonList);
    }
    bool Stop() {
        Input.Clear(), Output.Clear(), Statistic.Clear();
        return Server->StopServer(Input, Output, Statistic, TextList, JsonList);
    }

    fs::path Root;
    // Shared with the server: a change made here after the server was built is what the next start
    // reads.
    std::shared_ptr<TServerSettings> Settings = std::make_shared<TServerSettings>();
    std::unique_ptr<THttpServer> Server;
    THttpCommandStrings Input, Output, Statistic;
    TStringList TextList;
    std::vector<std::string> JsonList;
};

TEST_F(HttpServerTest, ChecksRefuseTheStartWithTheirMessage) {
    using TS = TServerSettings;
    struct TCase {
        const char* Title;
        std::function<void(const fs::path&, TS&)> Set;
        TStringList Output;  // "%d" stands for the test's directory
    };
    // The order of the rows matters, because they share one directory. "TLS certificate missing"
    // needs cert.pem to be absent, and the rows after it create that file; "TLS key missing"
    // likewise comes before the rows that create key.pem.
    const TCase cases[] = {
        {"no service", [](const fs::path&, TS& s) { s.SetDataService(false); }, {u"Error: No service enabled."}},
        {"web directory missing",
         [](const fs::path& root, TS& s) {
             s.SetWebService(true);
             s.SetWebServiceDirectory(File(root, "NoWeb", false));
         },
         {u"Error: Invalid web directory."}},
        {"blank CSRF server header",
         [](const fs::path&, TS& s) { s.SetCsrfServerHeader(u"  "); },
         {u"Error: CSRF server header empty."}},
        {"blank CSRF client header",
         [](const fs::path&, TS& s) { s.SetCsrfClientHeader(u""); },
         {u"Error: CSRF client header empty."}},
        {"log kinds without a directory",
         [](const fs::path&, TS& s) { s.SetLog({THttpCommandKind::ckError}); },
         {u"Log Directory=", u"Error: Invalid or empty log directory."}},
        {"log directory missing",
         [](const fs::path& root, TS& s) {
             s.SetLog({THttpCommandKind::ckSystem});
             s.SetLogDirectory(File(root, "NoLog", false));
         },
         {u"Log Directory=%d/NoLog", u"Error: Invalid or empty log directory."}},
        {"TLS without certificate",
         [](const fs::path&, TS& s) { s.SetIndyTls(true); },
         {u"Error: TLS public certificate is empty."}},
        {"TLS certificate missing",
         [](const fs::path& root, TS& s) {
             s.SetIndyTls(true);
             s.SetIndyTlsCertificateFile(File(root, "cert.pem", false));
         },
         {u"Error: TLS certificate file '%d/cert.pem' not found."}},
        {"TLS without key",
         [](const fs::path& root, TS& s) {
             s.SetIndyTls(true);
             s.SetIndyTlsCertificateFile(File(root, "cert.pem", true));
             s.SetIndyTlsKeyFile(u" ");
         },
         {u"Error: TLS key file is empty."}},
        {"TLS key missing",
         [](const fs::path& root, TS& s) {
             s.SetIndyTls(true);
             s.SetIndyTlsCertificateFile(File(root, "cert.pem", true));
             s.SetIndyTlsKeyFile(File(root, "key.pem", false));
         },
         {u"Error: TLS key file '%d/key.pem' not found."}},
        {"TLS root certificate missing",
         [](const fs::path& root, TS& s) {
             s.SetIndyTls(true);
             s.SetIndyTlsCertificateFile(File(root, "cert.pem", true));
             s.SetIndyTlsKeyFile(File(root, "key.pem", true));
             s.SetIndyTlsRootCertificateFile(File(root, "root.pem", false));
         },
         {u"Error: TLS root certificate file '%d/root.pem' not found."}},
        {"TLS DH parameters missing",
         [](const fs::path& root, TS& s) {
             s.SetIndyTls(true);
             s.SetIndyTlsCertificateFile(File(root, "cert.pem", true));
             s.SetIndyTlsKeyFile(File(root, "key.pem", true));
             s.SetIndyTlsDhParametersFile(File(root, "dh.pem", false));
         },
         {u"Error: TLS DH parameters file '%d/dh.pem' not found."}},
        {"addresses the machine does not have",
         [](const fs::path&, TS& s) {
             s.ClearIndyIps();
             s.AddIndyIp(u"203.0.113.77");
         },
         {u"Error: No Ips."}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Title);
        // New settings and a new server for each row, so that one row's bad value cannot cause the
        // refusal of the next.
        Settings = std::make_shared<TServerSettings>();
        Settings->AddIndyIp(u"127.0.0.1");
        Settings->SetDataServicePort(0);
        Server = std::make_unique<THttpServer>(Settings);
        // Runs after the server was built, which works because the server shares this settings
        // object instead of reading it once at construction.
        c.Set(Root, *Settings);

        EXPECT_FALSE(Start());
        EXPECT_FALSE(Server->IsRunning());
        TStringList expected;
        for (TString line : c.Output) {
            // Only the first "%d" of a line is replaced: "Log Directory=%d/NoLog" becomes the path
            // of the test's directory followed by /NoLog.
            const size_t at = line.find(u"%d");
            if (at != TString::npos) line.replace(at, 2, PathText(Root));
            expected.push_back(line);
        }
        EXPECT_EQ(Output.Lines(), expected);
        // An assertion, because the next line reads the first entry.
        ASSERT_FALSE(Input.Empty());
        EXPECT_EQ(Input[0], u"START SERVER");
        EXPECT_TRUE(Statistic.Empty());
        // The log entry is built in every case, for the caller to show.
        EXPECT_FALSE(TextList.empty());
    }
}

TEST_F(HttpServerTest, StartsStopsAndStartsAgain) {
    const double now = EncodeDateTime(2024, 5, 6, 7, 8, 9, 0);
    // The clock stands still for the whole test, so the start time can be compared for equality
    // below.
    TFixedClockScope clock(now);

    ASSERT_TRUE(Start()) << StrToUtf8(Output.Lines().empty() ? TString() : Output[0]);
    // The line shows the configured port, 0, not the one the system picked; that one comes from
    // BoundPorts.
    EXPECT_EQ(Input.Lines(), (TStringList{u"START SERVER", u"Ip=127.0.0.1:0"}));
    EXPECT_EQ(Output.Lines(), TStringList{u"OK"});
    EXPECT_GE(Statistic.IndexOfName(u"Server Milliseconds"), 0);
    EXPECT_TRUE(Server->IsRunning());
    ASSERT_EQ(Server->BoundPorts().size(), 1u);
    EXPECT_NE(Server->BoundPorts()[0], 0);
    EXPECT_EQ(Settings->Started(), now);
    EXPECT_FALSE(Server->ServerStopped());

    // A second start answers true although its output is an error: the result tells that the
    // server runs, not that this call started it. The stop further down behaves the same way when
    // there is nothing left to stop.
    EXPECT_TRUE(Start());
    EXPECT_EQ(Output.Lines(), TStringList{u"Error: Server already started."});
    EXPECT_TRUE(Server->IsRunning());

    EXPECT_TRUE(Stop());
    EXPECT_EQ(Input.Lines(), TStringList{u"STOP SERVER"});
    EXPECT_EQ(Output.Lines(), TStringList{u"OK"});
    // The stop writes this name without a blank, while the start writes "Server Milliseconds" with
    // one. A reader of the statistic has to look for both spellings.
    EXPECT_GE(Statistic.IndexOfName(u"ServerMilliseconds"), 0);
    EXPECT_FALSE(Server->IsRunning());
    EXPECT_TRUE(Server->ServerStopped());
    EXPECT_TRUE(Server->SessionLock().Stopped());

    EXPECT_TRUE(Stop());
    EXPECT_EQ(Output.Lines(), TStringList{u"Error: Server already stopped."});
    // A stop that found nothing to do measures no time.
    EXPECT_TRUE(Statistic.Empty());

    // A start opens the locks a stop left closed.
    ASSERT_TRUE(Start());
    EXPECT_FALSE(Server->ServerStopped());
    EXPECT_FALSE(Server->SessionLock().Stopped());
    EXPECT_TRUE(Server->IsRunning());
}

// Sends one request and answers the status line of the response.
std::string StatusLine(uint16_t port, const std::string& request) {
    const int client = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // Failures come back as text that cannot equal a status line, so the caller's comparison
    // reports them.
    if (client < 0) return "no socket";
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    std::string answer;
    // A send of only part of the request counts as a failure. MSG_NOSIGNAL turns a connection
    // closed by the server into an error result; without it the signal would end the whole test
    // process.
    if (::connect(client, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 &&
        ::send(client, request.data(), request.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(request.size())) {
        char buffer[4096];
        // TCP may deliver the status line in pieces, so reading goes on until its line end is
        // there. A closed connection or an error ends the loop early.
        while (answer.find("\r\n") == std::string::npos) {
            const ssize_t got = ::recv(client, buffer, sizeof(buffer), 0);
            if (got <= 0) break;
            answer.append(buffer, static_cast<size_t>(got));
        }
    }
    ::close(client);
    // If no line end arrived, find gives npos and substr returns whatever was read, possibly an
    // empty text.
    return answer.substr(0, answer.find("\r\n"));
}

TEST_F(HttpServerTest, TheDataPortServesItsModules) {
    // The modules tell the data port by its configured number, so port 0 will not do here.
    ASSERT_TRUE(Start());
    // The first start only serves to learn a free port. The server is stopped, that number is
    // configured, and the second start binds to it.
    const uint16_t port = Server->BoundPorts().at(0);
    ASSERT_TRUE(Stop());
    Settings->SetDataServicePort(port);
    ASSERT_TRUE(Start()) << StrToUtf8(Output.Lines().empty() ? TString() : Output[0]);
    // The 405 shows that the path reached a module which refuses GET, while the unknown path below
    // finds none and gets 404.
    EXPECT_EQ(StatusLine(port, "GET /api/Test HTTP/1.1\r\nHost: localhost\r\nConnection: close\r\n\r\n"),
              "HTTP/1.1 405 Method Not Allowed");
    EXPECT_EQ(StatusLine(port,
                         "POST /nothing/here HTTP/1.1\r\nHost: localhost\r\nConnection: close\r\n"
                         "Content-Length: 2\r\n\r\n{}"),
              "HTTP/1.1 404 Not Found");
}

TEST_F(HttpServerTest, ACommandAfterTheStopIsRefused) {
    ASSERT_TRUE(Start());
    // The host scope takes a shared server, so ownership moves out of the fixture's unique_ptr.
    std::shared_ptr<THttpServer> server(Server.release());
    // The fixture's destructor calls StopServer through this pointer, so it must not stay empty
    // after the release.
    Server = std::make_unique<THttpServer>(std::make_shared<TServerSettings>());
    test::THostScope host(server);

    // Runs one internal command from creation to its first output line. An empty output gives an
    // empty text, which matches neither of the expected answers.
    const auto run = [] {
        std::unique_ptr<TDataCommand> command =
            CreateDataCommand(nullptr, u"Show Version Info", THttpCommandEndpoint::ceInternal);
        command->Input().Add(u"Show Version Info");
        command->Execute();
        return command->Output().Lines().empty() ? TString() : command->Output()[0];
    };
    EXPECT_EQ(run(), u"OK");
    // The same command is accepted before this line and refused after it, so the stop alone makes
    // the difference.
    ASSERT_TRUE(server->StopServer());
    EXPECT_EQ(run(), u"Error: Server stopped.");
}

// A stop turns new commands away from its first moment, not only once the running ones have left:
// a long save holds the database list's lock meanwhile (a holder of that lock stands in for it).
TEST_F(HttpServerTest, CommandsAreRefusedFromTheMomentAStopBegins) {
    ASSERT_TRUE(Start());
    std::shared_ptr<THttpServer> server(Server.release());
    Server = std::make_unique<THttpServer>(std::make_shared<TServerSettings>());
    test::THostScope host(server);
    const auto run = [] {
        std::unique_ptr<TDataCommand> command =
            CreateDataCommand(nullptr, u"Show Version Info", THttpCommandEndpoint::ceInternal);
        command->Input().Add(u"Show Version Info");
        command->Execute();
        return command->Output().Lines().empty() ? TString() : command->Output()[0];
    };
    // The first promise tells the test that the lock is held, the second tells the holder to let
    // go.
    std::promise<void> holding, release;
    std::thread holder([&holding, released = release.get_future()] {
        // If the lock cannot be had, the promise is still fulfilled; otherwise the test would wait
        // for it for ever.
        if (!DatabaseList().Lock().BeginRead()) return holding.set_value();
        holding.set_value();
        released.wait();
        DatabaseList().Lock().EndRead();
    });
    // The stop must not begin before the lock is held, or it could finish at once and the half-way
    // state would never be seen.
    holding.get_future().wait();
    // A held read lock alone does not turn commands away; the refusal below therefore comes from
    // the stop.
    EXPECT_EQ(run(), u"OK");

    // Runs on a thread of its own, since the call blocks until the holder releases the lock.
    auto stopped = std::async(std::launch::async, [&server] { return server->StopServer(); });
    bool refused = false;
    // The other thread may take a moment to begin the stop, so the command is tried again: at most
    // 500 times with 10 milliseconds between, about five seconds.
    for (int attempt = 0; attempt < 500 && !refused; ++attempt) {
        refused = run() == u"Error: Server stopped.";
        if (!refused) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // A failed expectation lets the test go on. An assertion would return here with the holder
    // thread still joinable, and destroying such a thread ends the process.
    EXPECT_TRUE(refused);
    // The stop still waits for the holder.
    EXPECT_EQ(stopped.wait_for(std::chrono::seconds(0)), std::future_status::timeout);
    EXPECT_TRUE(server->IsRunning());

    // The release comes before the join and the get, because both of those wait for work that the
    // lock is holding up.
    release.set_value();
    holder.join();
    EXPECT_TRUE(stopped.get());
    EXPECT_FALSE(server->IsRunning());
    EXPECT_EQ(run(), u"Error: Server stopped.");
}

TEST_F(HttpServerTest, AnEngineFailureEndsTheStart) {
    // The port is taken by a listening socket of the test.
    const int holder = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(holder, 0);
    // The port stays 0, so the system chooses one at bind; getsockname then reads the chosen
    // number back for the server's settings.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    ASSERT_EQ(::bind(holder, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    ASSERT_EQ(::listen(holder, 1), 0);
    ASSERT_EQ(::getsockname(holder, reinterpret_cast<sockaddr*>(&address), &length), 0);
    Settings->SetDataServicePort(ntohs(address.sin_port));

    EXPECT_FALSE(Start());
    ::close(holder);
    EXPECT_FALSE(Server->IsRunning());
    // The engine's failure must arrive as a single entry without a line break, so that it stays
    // one line of the output.
    ASSERT_EQ(Output.Count(), 1u);
    EXPECT_TRUE(Output[0].starts_with(u"Error: ")) << StrToUtf8(Output[0]);
    EXPECT_EQ(Output[0].find(u'\n'), TString::npos);
    EXPECT_TRUE(Statistic.Empty());
}

TEST_F(HttpServerTest, ServicesOnOnePortShareOneBinding) {
    // The directory must exist before the start, or the check of the web directory would refuse
    // it.
    fs::create_directory(Root / "Web");
    Settings->SetWebService(true);
    // Both services are configured with port 0. Equal numbers count as one port even when it is 0,
    // so one address line and one bound port are expected instead of two separate picks.
    Settings->SetWebServicePort(0);
    Settings->SetWebServiceDirectory(PathText(Root / "Web"));
    ASSERT_TRUE(Start());
    EXPECT_EQ(Input.Lines(), (TStringList{u"START SERVER", u"Ip=127.0.0.1:0"}));
    EXPECT_EQ(Server->BoundPorts().size(), 1u);
}

TEST_F(HttpServerTest, TheWaitComesFirstAndTheEntryReachesTheSystemLog) {
    Settings->SetLog({THttpCommandKind::ckSystem});
    Settings->SetLogDirectory(PathText(Root));
    // The log is written by way of the installed settings, so setting the directory on the object
    // is not enough. The fixture's destructor takes them out again.
    SetLogSettings(Settings);
    Server->SetWaitSeconds(1);

    ASSERT_TRUE(Start());
    EXPECT_EQ(Input.Lines(), (TStringList{u"Wait Seconds=1", u"START SERVER", u"Ip=127.0.0.1:0"}));
    ASSERT_TRUE(Stop());

    std::string logged;
    for (const fs::directory_entry& entry : fs::directory_iterator(Root)) {
        // An entry logged under another kind would lie in a file with another prefix.
        ASSERT_TRUE(entry.path().filename().string().starts_with("System_")) << entry.path();
        std::ifstream file(entry.path());
        logged.assign(std::istreambuf_iterator<char>(file), {});
    }
    EXPECT_NE(logged.find("START SERVER"), std::string::npos);
    EXPECT_NE(logged.find("STOP SERVER"), std::string::npos);
}

// Field by field, so a failure names the fact that differs.
void ExpectSameFacts(const TServerFacts& actual, const TServerFacts& expected) {
    // A field added to TServerFacts needs its line here, or the two tests below cannot notice that
    // it differs.
    EXPECT_EQ(actual.Started, expected.Started);
    EXPECT_EQ(actual.DataService, expected.DataService);
    EXPECT_EQ(actual.DataServicePort, expected.DataServicePort);
    EXPECT_EQ(actual.DataServiceMaxThreadsPerQuery, expected.DataServiceMaxThreadsPerQuery);
    EXPECT_EQ(actual.DataServiceMaxInternalCommands, expected.DataServiceMaxInternalCommands);
    EXPECT_EQ(actual.WebService, expected.WebService);
    EXPECT_EQ(actual.WebServicePort, expected.WebServicePort);
    EXPECT_EQ(actual.ServerType, expected.ServerType);
    EXPECT_EQ(actual.AutoDisconnect, expected.AutoDisconnect);
    EXPECT_EQ(actual.Tls, expected.Tls);
    EXPECT_EQ(actual.CsrfServerHeader, expected.CsrfServerHeader);
    EXPECT_EQ(actual.CsrfClientHeader, expected.CsrfClientHeader);
    EXPECT_EQ(actual.Log, expected.Log);
    EXPECT_EQ(actual.RunningInContainer, expected.RunningInContainer);
}

// Without a server the command host gives the facts of a server with a control file without
// lines, which is what the commands showed before one is installed.
TEST(HttpServerFacts, TheHostWithoutAServerGivesTheDefaultSettings) {
    const THttpServer server(std::make_shared<TServerSettings>());
    ExpectSameFacts(TCommandHost().ServerFacts(), server.ServerFacts());
}

TEST(HttpServerFacts, TheFactsAreTheServersSettings) {
    auto settings = std::make_shared<TServerSettings>();
    settings->SetStarted(45000.5);
    settings->SetDataService(false);
    settings->SetDataServicePort(9100);
    settings->SetDataServiceMaxThreadsPerQuery(1);
    settings->SetWebService(true);
    settings->SetWebServicePort(8080);
    // Show System reports the TLS of the engine that serves, the built-in one, whatever the type.
    settings->SetServerType(TServerType::stHttpSys);
    settings->SetHttpSysTls(false);
    settings->SetIndyTls(true);
    settings->SetAutoDisconnect(30);
    settings->SetCsrfServerHeader(u"X-Server-Token");
    settings->SetCsrfClientHeader(u"X-Client-Token");
    settings->SetLog({THttpCommandKind::ckError, THttpCommandKind::ckWrite});
    THttpServer server(settings);
    // This fact is held by the server itself and not by its settings, so it is set separately.
    server.SetRunningInContainer(true);

    // DataServiceMaxInternalCommands is set on neither side. The comparison therefore also demands
    // that the default of TServerFacts equals the one of the server's settings.
    TServerFacts expected;
    expected.Started = 45000.5;
    expected.DataService = false;
    expected.DataServicePort = 9100;
    expected.DataServiceMaxThreadsPerQuery = 1;
    expected.WebService = true;
    expected.WebServicePort = 8080;
    expected.ServerType = u"HttpSys";
    expected.AutoDisconnect = 30;
    expected.Tls = true;
    expected.CsrfServerHeader = u"X-Server-Token";
    expected.CsrfClientHeader = u"X-Client-Token";
    expected.Log = {THttpCommandKind::ckError, THttpCommandKind::ckWrite};
    expected.RunningInContainer = true;
    ExpectSameFacts(server.ServerFacts(), expected);
}

}  // namespace
}  // namespace molvex
