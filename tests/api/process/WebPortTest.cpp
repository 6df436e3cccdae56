// The web port of a started server: static files of WebServiceDirectory, the Basic authentication
// of a database's web directory whatever spelling or link reaches it, byte ranges, files beyond
// 2 GiB, the web log, and the branch chosen by the port connected to rather than the Host header.
#include <sys/socket.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "api/process/ServerProcess.h"

namespace molvex::test {
namespace {

// Each three bytes become four digits of six bits. A last group of one or two bytes is filled with
// zero bits and closed with "=". For example "d" (100) gives 100 >> 2 = 25, "Z", then its low two
// bits, 0, as "A", so "ZA==".
std::string Base64(const std::string& text) {
    static const char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (size_t i = 0; i < text.size(); i += 3) {
        // The cast to uint8_t keeps a byte of 128 or more from being sign-extended where char is
        // signed, which would set bits outside its place in n.
        uint32_t n = uint8_t(text[i]) << 16;
        if (i + 1 < text.size()) n |= uint8_t(text[i + 1]) << 8;
        if (i + 2 < text.size()) n |= uint8_t(text[i + 2]);
        out += kDigits[(n >> 18) & 63];
        out += kDigits[(n >> 12) & 63];
        out += i + 1 < text.size() ? kDigits[(n >> 6) & 63] : '=';
        out += i + 2 < text.size() ? kDigits[n & 63] : '=';
    }
    return out;
}

// One request with the given header lines (each ending in "\r\n"); the head and as much of the body
// as the answer has, up to maxBody bytes (the connection is closed then).
TResponse Request(uint16_t port, const std::string& method, const std::string& path, const std::string& headers,
                  size_t maxBody = 1 << 20) {
    // A failed connect returns this empty response, which has no status line for Status to cut
    // from.
    TResponse response;
    const int client = Connect(port);
    if (client < 0) return response;
    // The limit holds for one recv at a time. A server that stops answering ends the loop below
    // after 30 seconds, and what arrived until then is still parsed.
    timeval timeout{30, 0};
    ::setsockopt(client, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof(timeout));
    std::string request = method + " " + path + " HTTP/1.1\r\n";
    // A caller's own Host line replaces the default one, which lets a test name another port than
    // the one it connects to.
    if (headers.find("Host:") == std::string::npos) request += "Host: 127.0.0.1\r\n";
    // Asking the server to close lets the loop below read until the stream ends, without working
    // out the length of the body.
    request += headers + "Connection: close\r\n\r\n";
    std::string answer;
    // MSG_NOSIGNAL turns a write to a closed connection into an error, where SIGPIPE would end the
    // test process.
    if (::send(client, request.data(), request.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(request.size())) {
        char buffer[65536];
        for (;;) {
            const ssize_t got = ::recv(client, buffer, sizeof(buffer), 0);
            if (got <= 0) break;
            answer.append(buffer, static_cast<size_t>(got));
            const size_t headEnd = answer.find("\r\n\r\n");
            // The head does not count towards maxBody. The body is not cut to it either, so it can
            // be longer by up to one buffer.
            if (headEnd != std::string::npos && answer.size() - headEnd - 4 >= maxBody) break;
        }
    }
    ::close(client);
    const size_t lineEnd = answer.find("\r\n");
    const size_t headEnd = answer.find("\r\n\r\n");
    response.StatusLine = answer.substr(0, lineEnd);
    if (headEnd != std::string::npos) {
        // The length reaches two bytes past headEnd - 2, so Head keeps the "\r\n" of its last
        // header, by which Header finds the end of that value.
        response.Head = answer.substr(lineEnd + 2, headEnd - lineEnd);
        response.Body = answer.substr(headEnd + 4);
    }
    return response;
}

// Skips the nine characters of "HTTP/1.1 " and takes the three digits after them. substr throws on
// a status line shorter than nine characters.
std::string Status(const TResponse& response) { return response.StatusLine.substr(9, 3); }

// A header's value in the head; "" when absent.
std::string Header(const TResponse& response, const std::string& name) {
    // The line break before the name makes it match only at the start of a line, so "Type" does
    // not find "Content-Type". The next line puts one before the head as well, so that its first
    // header can match. Upper and lower case must be as the server writes them.
    const std::string key = "\r\n" + name + ": ";
    const std::string head = "\r\n" + response.Head;
    const size_t at = head.find(key);
    if (at == std::string::npos) return "";
    const size_t from = at + key.size();
    return head.substr(from, head.find("\r\n", from) - from);
}

// Lays out a web directory with an open part (other), a part claimed by the Demo database (sales),
// a link inside the tree to the claimed part (shop) and a link leading out of the tree (out).
class WebPort : public ServerProcessWithDatabase {
protected:
    // The base class goes first because the steps below append to the server's control file and
    // edit the one of the Demo database, which must exist by then.
    void BeforeStart() override {
        ServerProcessWithDatabase::BeforeStart();
        // A failed ASSERT in the base method returns from that method alone, so the failure has to
        // be looked for here before going on.
        if (HasFailure()) return;
        WebPortNumber = FreePort();
        Web = Root / "web";
        Outside = Root / "outside";
        fs::create_directories(Web / "sales");
        fs::create_directories(Web / "other");
        fs::create_directories(Outside);
        std::ofstream(Web / "index.html") << "<h1>front</h1>";
        std::ofstream(Web / "sales" / "index.html") << "<h1>sales</h1>";
        std::ofstream(Web / "other" / "x.html") << "<p>other</p>";
        std::ofstream(Web / "other" / "data.txt") << std::string(1000, 'd');
        std::ofstream(Outside / "secret.txt") << "secret";
        // The two links test opposite answers: shop must ask for the same credentials as sales,
        // while out must not serve the file it leads to.
        fs::create_directory_symlink(Web / "sales", Web / "shop");
        fs::create_directory_symlink(Outside, Web / "out");
        std::ofstream(Root / "Control.txt", std::ios::app)
            << "[Web Service]\nWebService=True\nWebServicePort=" << WebPortNumber
            << "\nWebServiceDirectory=" << Web.string() << "\nLogWeb=True\n";
        const fs::path databaseControl = Root / "Data" / "Demo" / "Control.txt";
        std::string text = ReadFile(databaseControl);
        const size_t at = text.find("WebDirectory=");
        ASSERT_NE(at, std::string::npos) << text;
        // Replaces from the key to the end of its line and leaves the other settings as they are.
        // On a last line without a line break the count is larger than the rest of the text, and
        // replace stops at its end.
        text.replace(at, text.find('\n', at) - at, "WebDirectory=/sales");
        std::ofstream(databaseControl, std::ios::trunc) << text;
    }

    // Clerk's password contains colons, so a check of "Clerk:pa:ss:word" must split at the first
    // colon only. Idle has a valid password but is not active. A failed ASSERT here ends this
    // method, not the calling test.
    void CreateUsers() {
        const std::string uid = Connect();
        for (const std::string& body :
             {std::string("User=Clerk\nPassword=pa:ss:word"), std::string("User=Idle\nPassword=idle\nActive=False")}) {
            const TResponse created = Send(Port, "POST", "/api/Create%20User", body + "\nUid=" + uid);
            ASSERT_EQ(created.StatusLine, "HTTP/1.1 200 OK") << created.Body;
        }
    }

    TResponse Get(const std::string& path, const std::string& headers = "", size_t maxBody = 1 << 20) {
        return Request(WebPortNumber, "GET", path, headers, maxBody);
    }

    uint16_t WebPortNumber = 0;
    fs::path Web;
    fs::path Outside;
};

// A request without credentials gets 401 and the challenge. One whose credentials do not hold, by
// a wrong password, an inactive user or a scheme other than Basic, gets 403.
TEST_F(WebPort, WebDirectoryWantsTheDatabasesCredentialsWhateverReachesIt) {
    CreateUsers();
    const std::string challenge = "Basic realm=\"Directory is protected by database\"";
    const std::string clerk = "Authorization: Basic " + Base64("Clerk:pa:ss:word") + "\r\n";
    struct Case {
        std::string Path;
        std::string Headers;
        std::string Status;
    };
    // "%73" is an encoded "s" and "%2e%2e" an encoded "..", so the check has to work on the
    // decoded and normalized path. "/SALES/x" names no file made here and still gets 401, not 404:
    // the credentials are asked for before the file's absence is told. "Clerk:pa" is what a split
    // at the wrong colon could take for the whole password.
    const Case cases[] = {
        {"/", "", "200"},
        {"/other/x.html", "", "200"},
        {"/sales/index.html", "", "401"},
        {"/sales/index.html", clerk, "200"},
        {"/sales", clerk, "200"},
        {"/sales/index.html", "Authorization: Basic " + Base64("Idle:idle") + "\r\n", "403"},
        {"/sales/index.html", "Authorization: Basic " + Base64("Clerk:pa") + "\r\n", "403"},
        {"/sales/index.html", "Authorization: Bearer abc\r\n", "403"},
        {"/SALES/x", "", "401"},
        {"/sales", "", "401"},
        {"/%73ales/index.html", "", "401"},
        {"//sales/index.html", "", "401"},
        {"/x/../sales/index.html", "", "401"},
        {"/shop/index.html", "", "401"},
        {"/shop/index.html", clerk, "200"},
        {"/shop", "", "401"},
        {"/%2e%2e/x", "", "404"},
        {"/out/secret.txt", "", "404"},
        {"/other/missing.html", "", "404"},
    };
    for (const Case& c : cases) {
        const TResponse response = Get(c.Path, c.Headers);
        EXPECT_EQ(Status(response), c.Status) << c.Path << " " << c.Headers << response.StatusLine;
        if (c.Status == "401") {
            EXPECT_EQ(Header(response, "WWW-Authenticate"), challenge) << c.Path;
            EXPECT_EQ(response.Body, "") << c.Path;
        }
        // Each path answered with 200 here is an HTML page. "/", "/sales" and "/shop/index.html"
        // all end at an index.html, so one content type fits them all.
        if (c.Status == "200") {
            EXPECT_EQ(Header(response, "Content-Type"), "text/html") << c.Path;
            EXPECT_NE(response.Body.find("<"), std::string::npos) << c.Path;
        }
    }
    EXPECT_EQ(Get("/").Body, "<h1>front</h1>");
    // A directory reached through the link, with a slash at the end, serves the index.html of the
    // link's target.
    EXPECT_EQ(Get("/shop/", clerk).Body, "<h1>sales</h1>");
    // Files can only be read: another method is refused even on an existing open file, and Allow
    // has to name the two that work.
    const TResponse post = Request(WebPortNumber, "POST", "/other/x.html", "Content-Length: 0\r\n");
    EXPECT_EQ(Status(post), "405");
    EXPECT_EQ(Header(post, "Allow"), "GET, HEAD");
}

TEST_F(WebPort, RangesLargeFilesAndTheWebLog) {
    // Both ends of a byte range are included, so 0-99 is 100 bytes of the 1000.
    const TResponse part = Get("/other/data.txt", "Range: bytes=0-99\r\n");
    EXPECT_EQ(Status(part), "206");
    EXPECT_EQ(Header(part, "Content-Range"), "bytes 0-99/1000");
    EXPECT_EQ(part.Body, std::string(100, 'd'));
    // The last byte lies at offset 999, so a range from 1000 holds nothing. The answer gives the
    // total size with "*" in place of a range.
    const TResponse beyond = Get("/other/data.txt", "Range: bytes=1000-\r\n");
    EXPECT_EQ(Status(beyond), "416");
    EXPECT_EQ(Header(beyond, "Content-Range"), "bytes */1000");
    // A request for several ranges is answered as if it had none: status 200 and the whole file.
    const TResponse several = Get("/other/data.txt", "Range: bytes=0-1,5-6\r\n");
    EXPECT_EQ(Status(several), "200");
    EXPECT_EQ(several.Body.size(), 1000u);

    // A sparse file one byte beyond 2 GiB: its length, and its last bytes where they lie.
    constexpr uint64_t kSize = 2147483649ULL;
    {
        // resize_file needs an existing file, so an empty one is made first. Growing it to
        // 2147483644 bytes writes no data, and the five appended bytes bring it to 2147483649,
        // which is 2^31 + 1 and too large for a signed 32-bit length.
        std::ofstream(Web / "other" / "big.bin").close();
        fs::resize_file(Web / "other" / "big.bin", kSize - 5);
        std::ofstream(Web / "other" / "big.bin", std::ios::app | std::ios::binary) << "tail!";
    }
    ASSERT_EQ(fs::file_size(Web / "other" / "big.bin"), kSize);
    // Reading stops soon after 4096 bytes of the body. The length is checked from the header,
    // without fetching 2 GiB.
    const TResponse whole = Get("/other/big.bin", "", 4096);
    EXPECT_EQ(Status(whole), "200");
    EXPECT_EQ(Header(whole, "Content-Length"), std::to_string(kSize));
    EXPECT_EQ(Header(whole, "Content-Type"), "application/octet-stream");
    const TResponse head = Request(WebPortNumber, "HEAD", "/other/big.bin", "");
    EXPECT_EQ(Header(head, "Content-Length"), std::to_string(kSize));
    EXPECT_EQ(head.Body, "");
    // "-7" asks for the last seven bytes: 2147483649 - 7 = 2147483642 up to 2147483648. The first
    // two come from the unwritten part and read as zero, the other five are the tail.
    const TResponse last = Get("/other/big.bin", "Range: bytes=-7\r\n");
    EXPECT_EQ(Status(last), "206");
    EXPECT_EQ(Header(last, "Content-Range"), "bytes 2147483642-2147483648/2147483649");
    // The explicit length 7 is needed because the text starts with zero bytes, at which a plain C
    // string would end.
    EXPECT_EQ(last.Body, std::string("\0\0tail!", 7));

    // Each served request writes ContentType, then ContentLength, to the day's web log.
    std::string log;
    // The log may be written after the client has its answer, so it is polled for a limited number
    // of steps. It is cleared each time because the files are read again from the start.
    for (int step = 0; step < kWaitSteps && log.find("ContentLength=100") == std::string::npos; ++step) {
        log.clear();
        for (const fs::directory_entry& entry : fs::directory_iterator(Root / "Log"))
            if (entry.path().filename().string().starts_with("Web_")) log += ReadFile(entry.path());
        if (log.find("ContentLength=100") == std::string::npos) std::this_thread::sleep_for(kWaitStep);
    }
    const size_t type = log.find("ContentType=text/plain");
    ASSERT_NE(type, std::string::npos) << log;
    // The search starts at the content type found above, so the length has to come after it in the
    // log.
    EXPECT_NE(log.find("ContentLength=100", type), std::string::npos) << log;
}

// Each listener gets a Host line that names the other one's port. A server that trusted the header
// would swap the two answers.
TEST_F(WebPort, HostHeaderDoesNotChooseTheBranch) {
    // On the web port, a Host naming the data port still gets the file.
    const TResponse file = Get("/other/x.html", "Host: 127.0.0.1:" + std::to_string(Port) + "\r\n");
    EXPECT_EQ(Status(file), "200");
    EXPECT_EQ(file.Body, "<p>other</p>");
    // On the data port, a Host naming the web port gets no file: "/" takes JSON-RPC posts only.
    const TResponse data =
        Request(Port, "GET", "/other/x.html", "Host: 127.0.0.1:" + std::to_string(WebPortNumber) + "\r\n");
    EXPECT_EQ(Status(data), "405");
    // The data modules' paths on the web port are files too.
    EXPECT_EQ(Status(Get("/api/Connect")), "404");
}

// A second database listed in the control file whose load fails, with the web directory /vault.
class WebPortWithFailedDatabase : public WebPort {
protected:
    // WebPort's preparation has to be complete first: the copy below takes over Demo's control
    // file with "/sales" already in it, which is the text replaced by "/vault".
    void BeforeStart() override {
        WebPort::BeforeStart();
        if (HasFailure()) return;
        Foreground = true;
        fs::create_directories(Web / "vault");
        std::ofstream(Web / "vault" / "index.html") << "<h1>vault</h1>";
        const fs::path failed = Root / "Data" / "Failed";
        fs::copy(Root / "Data" / "Demo", failed, fs::copy_options::recursive);
        const std::string control = ReadFile(failed / "Control.txt");
        std::ofstream(failed / "Control.txt", std::ios::trunc)
            << Replaced(Replaced(control, "Database=Demo", "Database=Failed"), "/sales", "/vault");
        // Only the user list is spoilt. The control file of the copy stays readable and still
        // names /vault as its web directory.
        std::ofstream(failed / "Users" / "List.tdat", std::ios::trunc) << "not a user list";
        std::ofstream(Root / "Control.txt", std::ios::app) << "DatabaseDirectory=" << failed.string() << "\n";
    }
};

// Nobody can be checked against the users of a database that is not loaded: the web directory of a
// listed database whose load failed, and that of a database unloaded while the server runs, are
// closed to everyone.
TEST_F(WebPortWithFailedDatabase, WebDirectoriesOfDatabasesNotLoadedAreClosed) {
    // Clerk is created in the Demo database, so these credentials are good for /sales and show
    // that /vault stays closed even to a valid user of another database.
    CreateUsers();
    const std::string clerk = "Authorization: Basic " + Base64("Clerk:pa:ss:word") + "\r\n";
    EXPECT_EQ(Status(Get("/vault/index.html")), "503");
    EXPECT_EQ(Status(Get("/vault/index.html", clerk)), "503");
    // The failed load closes only its own directory. This 200 is also the state that the unload
    // below must change.
    EXPECT_EQ(Status(Get("/sales/index.html", clerk)), "200");

    const TResponse unload = Send(Port, "POST", "/api/Unload%20Database", "Uid=" + Connect());
    ASSERT_EQ(unload.StatusLine, "HTTP/1.1 200 OK") << unload.Body;
    // The answer is 503 and not 401: with no users loaded, asking for credentials would be of no
    // use.
    EXPECT_EQ(Status(Get("/sales/index.html")), "503");
    EXPECT_EQ(Status(Get("/sales/index.html", clerk)), "503");
    // Directories that no database claims stay open.
    EXPECT_EQ(Status(Get("/other/x.html")), "200");
}

}  // namespace
}  // namespace molvex::test
