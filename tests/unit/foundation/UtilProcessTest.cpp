#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cerrno>

#include "foundation/UtilProcess.h"
#include "foundation/UtilString.h"

namespace molvex {
namespace {

TEST(UtilProcess, PriorityNamesAreNormalised) {
    const struct {
        const char16_t* Text;
        const char16_t* Name;
    } cases[] = {
        {u"  below normal ", u"Below Normal"},
        {u"HIGH", u"High"},
        {u"above normal", u"Above Normal"},
        {u"low", u"Low"},
        {u"Realtime", u"Normal"},
        {u"Idle", u"Normal"},
        {u"", u"Normal"},
        {u"BelowNormal", u"Normal"},
    };
    for (const auto& c : cases) EXPECT_EQ(NormalizePriorityName(c.Text), c.Name) << StrToUtf8(c.Text);
}

TEST(UtilProcess, RealtimeSetsTheNormalPriority) {
    errno = 0;
    if (::getpriority(PRIO_PROCESS, 0) != 0 || errno != 0) GTEST_SKIP() << "the test does not run at nice 0";
    SetProcessPriority(u"Realtime");
    EXPECT_EQ(GetPriorityName(), u"Normal");
    SetProcessPriority(u" below NORMAL ");
    EXPECT_EQ(GetPriorityName(), u"Below Normal");
    // Going back up needs the privilege to raise a priority; without it the rest of the run stays lowered.
    SetProcessPriority(u"Normal");
}

}  // namespace
}  // namespace molvex
