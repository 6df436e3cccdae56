// Logons over real HTTP while another client sends failing logons all at once: the password checks
// run a few at a time, the failing client backs off before any further check, and another client's
// logon is answered at once.
#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "api/process/ServerProcess.h"

namespace molvex::test {
namespace {

using namespace std::chrono_literals;

class Logons : public ServerProcessWithDatabase {
protected:
    void BeforeStart() override {
        // A password check costs about a tenth of a second, half the default's.
        std::ofstream(Root / "Control.txt", std::ios::app) << "PasswordIterations=100000\n";
        ServerProcessWithDatabase::BeforeStart();
    }

private:
    const TSmallQuarantine FQuarantine;
};

TEST_F(Logons, FailingLogonsOfOneClientDoNotHoldBackAnothers) {
    constexpr int kFailing = 50;
    const std::string guess = "Database=Demo\nUser=Mallory\nPassword=guess";
    std::atomic<bool> go{false};
    std::atomic<int> wrong{0}, refused{0}, other{0};
    std::vector<std::thread> failing;
    for (int i = 0; i < kFailing; ++i)
        failing.emplace_back([&] {
            while (!go) std::this_thread::yield();
            const TResponse answer = Send(Port, "POST", "/api/Connect", guess, "127.0.0.2");
            if (answer.Body.find("\"Error: User or password wrong.\"") != std::string::npos)
                ++wrong;
            else if (answer.Body.find("\"Error: Too many failed logons.\",\"Seconds=") != std::string::npos)
                ++refused;
            else
                ++other;
        });
    // One logon alone, as the yardstick: a loaded machine (or a sanitizer build) slows the
    // password check, and the bound below must follow it rather than a fixed time.
    const std::string logon = "Database=Demo\nUser=Admin\nPassword=secret";
    auto start = std::chrono::steady_clock::now();
    Send(Port, "POST", "/api/Connect", logon, "127.0.0.1");
    const auto alone = std::chrono::steady_clock::now() - start;

    go = true;
    // The failing logons are under way.
    std::this_thread::sleep_for(100ms);
    start = std::chrono::steady_clock::now();
    const TResponse good = Send(Port, "POST", "/api/Connect", logon, "127.0.0.1");
    const auto took = std::chrono::steady_clock::now() - start;
    for (std::thread& thread : failing) thread.join();

    EXPECT_NE(good.Body.find("\"records\":[[\"ADMIN\",\""), std::string::npos) << good.Body;
    // Loose: one check of its own and at most one of the other client's before it; queued behind
    // the other client's checks it would wait about 25 of them.
    EXPECT_LT(took, 5 * alone + 500ms) << std::chrono::duration_cast<std::chrono::milliseconds>(took).count()
                                       << " ms, alone "
                                       << std::chrono::duration_cast<std::chrono::milliseconds>(alone).count() << " ms";
    EXPECT_EQ(other.load(), 0);
    // The failing logons were checked two at a time, and the first failure refused the others
    // before their check.
    EXPECT_GE(wrong.load(), 1);
    EXPECT_LE(wrong.load(), 4) << refused.load() << " refused";
    EXPECT_EQ(wrong + refused, kFailing);
}

// Sixteen request threads, and 64 client addresses guessing Admin's password, each again as soon as
// it has its answer.
class LogonFlood : public Logons {
protected:
    void BeforeStart() override {
        Logons::BeforeStart();
        std::ofstream(Root / "Control.txt", std::ios::app) << "[Data Service]\nBuiltInThreadPool=16\n";
    }
};

// Once every guessing address has failed, a right logon from an address that has not been failing
// is answered about as fast as alone: it goes ahead of the guesses, and the guesses under way are
// bounded, so they hold neither the password checks nor the request threads it needs.
TEST_F(LogonFlood, ARightLogonFromACleanAddressIsAnsweredPromptly) {
    constexpr int kGuessing = 64;
    const std::string logon = "Database=Demo\nUser=Admin\nPassword=secret";
    auto start = std::chrono::steady_clock::now();
    ASSERT_NE(Send(Port, "POST", "/api/Connect", logon, "127.0.0.1").Body.find("\"records\":[[\"ADMIN\""),
              std::string::npos);
    const auto alone = std::chrono::steady_clock::now() - start;

    std::atomic<bool> stop{false};
    std::atomic<int> failed{0};
    std::vector<std::thread> guessing;
    for (int i = 0; i < kGuessing; ++i)
        guessing.emplace_back([&, source = "127.0.1." + std::to_string(i + 1)] {
            bool counted = false;
            while (!stop) {
                const TResponse answer =
                    Send(Port, "POST", "/api/Connect", "Database=Demo\nUser=Admin\nPassword=guess", source.c_str());
                if (!counted && answer.Body.find("\"Error: User or password wrong.\"") != std::string::npos) {
                    counted = true;
                    ++failed;
                }
            }
        });
    for (int step = 0; step < kWaitSteps && failed < kGuessing; ++step) std::this_thread::sleep_for(kWaitStep);
    const bool allFailed = failed == kGuessing;

    start = std::chrono::steady_clock::now();
    const TResponse good = Send(Port, "POST", "/api/Connect", logon, "127.0.0.1");
    const auto took = std::chrono::steady_clock::now() - start;
    stop = true;
    for (std::thread& thread : guessing) thread.join();

    ASSERT_TRUE(allFailed) << failed.load() << " of " << kGuessing << " addresses failed";
    EXPECT_NE(good.Body.find("\"records\":[[\"ADMIN\",\""), std::string::npos) << good.Body;
    // Loose: its own check and a guess's before it. Behind the guesses it would wait for dozens.
    EXPECT_LT(took, 5 * alone + 500ms) << std::chrono::duration_cast<std::chrono::milliseconds>(took).count()
                                       << " ms, alone "
                                       << std::chrono::duration_cast<std::chrono::milliseconds>(alone).count() << " ms";
}

}  // namespace
}  // namespace molvex::test
