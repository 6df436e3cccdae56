// The session list on its own, without databases: how it finds its idle sessions.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "foundation/UtilDate.h"
#include "foundation/UtilString.h"
#include "session/ConnectionList.h"
#include "support/FixedClock.h"

namespace molvex {
namespace {

// A Connect's sweep looks only at the sessions filed at or before its limit, not at every session,
// so its cost does not grow with the sessions open. The probe sets the last contact of recent
// sessions back behind the list's back (a real session's last contact only moves forward): a scan
// of every session would drop them at the first sweep, the order of last contact only once the
// time they were filed under has passed the limit.
TEST(ConnectionListTest, TheSweepLooksOnlyAtSessionsFiledBeforeItsLimit) {
    const double start = EncodeDateTime(2024, 5, 6, 7, 0, 0, 0);
    const double minute = 1.0 / 1440;
    SetClock(std::make_shared<TFixedClock>(start));
    TConnectionList list;
    std::vector<std::shared_ptr<TConnection>> sessions;
    for (int i = 0; i < 1000; ++i) {
        sessions.push_back(
            std::make_shared<TConnection>(0, 0, u"localhost", 8700, nullptr, nullptr, u"Session" + IntToStr(i), u""));
        ASSERT_FALSE(list.CreateConnection(sessions.back()).empty());
    }
    for (const std::shared_ptr<TConnection>& session : sessions) session->FLast = start - 1000 * minute;

    SetClock(std::make_shared<TFixedClock>(start + minute));
    list.DeleteInactive(240);
    EXPECT_EQ(list.Count(), 1000);

    // Renewed sessions move back in the order; the others go once their time has come.
    sessions[7]->FLast = start + 100 * minute;
    SetClock(std::make_shared<TFixedClock>(start + 240 * minute));
    list.DeleteInactive(240);
    EXPECT_EQ(list.Count(), 1);
    EXPECT_TRUE(list.HasConnection(u"SESSION7"));
    SetClock(std::make_shared<TFixedClock>(start + 340 * minute));
    list.DeleteInactive(240);
    EXPECT_EQ(list.Count(), 0);
    SetClock(nullptr);
}

}  // namespace
}  // namespace molvex
