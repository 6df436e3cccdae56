// The database's lock over real HTTP: reads that keep it read without a gap between them do not
// hold a write back.
#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "api/process/ServerProcess.h"

namespace molvex::test {
namespace {

using namespace std::chrono_literals;

// The table Sales of Customer (kCustomers items) by Product (kProducts items), every record filled,
// so that a consolidation of it holds the database's read lock for a while.
class BusyDatabase : public ServerProcessWithDatabase {
protected:
    static constexpr int kCustomers = 2000;
    static constexpr int kProducts = 500;

    void SetUp() override {
        ServerProcessWithDatabase::SetUp();
        if (HasFatalFailure()) return;
        Uid = Connect();
        ASSERT_FALSE(Uid.empty());
        const auto items = [](const char* prefix, int count) {
            std::string list;
            for (int i = 1; i <= count; ++i) list += (i > 1 ? "," : "") + std::string(prefix) + std::to_string(i);
            return list;
        };
        const std::pair<std::string, std::string> steps[] = {
            {"Create%20Dimension", "Dimension=Customer"},
            {"Create%20Items", "Dimension=Customer\nItem=" + items("C", kCustomers)},
            {"Create%20Dimension", "Dimension=Product"},
            {"Create%20Items", "Dimension=Product\nItem=" + items("P", kProducts)},
            {"Create%20Table", "Table=Sales\nDimension=Customer,Product\nDouble=Amount"},
            {"Create%20Records", "Table=Sales\nValue=[Amount].[1]"},
        };
        for (const auto& [command, body] : steps) {
            const TResponse answer = Run(command, body);
            ASSERT_EQ(answer.StatusLine, "HTTP/1.1 200 OK") << command << "\n" << answer.Body.substr(0, 500);
        }
    }

    TResponse Run(const std::string& command, const std::string& body) {
        return Send(Port, "POST", "/api/" + command, "Uid=" + Uid + "\n" + body);
    }

    std::string Uid;
};

TEST_F(BusyDatabase, AWriteIsAnsweredWhileFourClientsKeepReading) {
    const std::string consolidate = "Table=Sales\nDimension=Product\nSum=Amount";
    std::atomic<bool> done{false};
    std::atomic<int> reads{0}, failedReads{0};
    std::vector<std::thread> readers;
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    for (int i = 0; i < 4; ++i)
        readers.emplace_back([&] {
            while (!done && std::chrono::steady_clock::now() < deadline) {
                const TResponse answer = Run("Consolidate%20Records", consolidate);
                ++(answer.StatusLine == "HTTP/1.1 200 OK" ? reads : failedReads);
            }
        });
    // The reads overlap by now.
    while (reads < 8 && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(5ms);

    const auto asked = std::chrono::steady_clock::now();
    const TResponse write = Run("Set%20Record", "Table=Sales\nItem=[Customer].[C1],[Product].[P1]\nValue=[Amount].[5]");
    const auto took = std::chrono::steady_clock::now() - asked;
    done = true;
    for (std::thread& reader : readers) reader.join();

    EXPECT_EQ(write.StatusLine, "HTTP/1.1 200 OK") << write.Body;
    EXPECT_EQ(failedReads.load(), 0);
    // Loose: the write waits for the reads under way, not for the readers to stop.
    EXPECT_LT(took, 2s) << std::chrono::duration_cast<std::chrono::milliseconds>(took).count() << " ms, "
                        << reads.load() << " reads";
}

}  // namespace
}  // namespace molvex::test
