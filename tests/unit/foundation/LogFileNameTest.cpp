/*
 * Checks how LogFileNameDate reads a log file's name. Given a kind and a name, it says whether the
 * name belongs to that kind and, if so, returns the day and, for database logs, the database. Each
 * row of the table is one call, and the day is turned back into text for comparison.
 */
#include <gtest/gtest.h>

#include "foundation/Log.h"
#include "foundation/UtilDate.h"
#include "foundation/UtilString.h"

namespace molvex {
namespace {

using LF = TLogFileKind;

// Which names the delete commands take, by kind, with the day and the database part they read.
TEST(LogFileNameDate, TakesOnlyTheNamesOfItsKindWithADayThatExists) {
    // The parts of the day need exactly four, two and two digits: "2024_1_012" has the right
    // length but is refused, as is "+2". A database name ends at "@" and is trimmed, so " S @Anna"
    // gives "S"; one that is empty or holds an underscore is refused.
    const struct {
        LF Kind;
        const char* Name;
        bool Taken;
        const char* Day;
        const char* Database;
    } cases[] = {
        {LF::lfSystem, "System_2024_01_02.log", true, "2024-01-02", ""},
        {LF::lfSystem, "system_2024_01_02.LOG", true, "2024-01-02", ""},
        {LF::lfSystem, "Data_2024_01_02.log", true, "2024-01-02", ""},
        {LF::lfSystem, "Data_Sales_2024_01_02.log", false, "", ""},
        {LF::lfSystem, "System_2024_13_01.log", false, "", ""},
        {LF::lfSystem, "System_2024_1_012.log", false, "", ""},
        {LF::lfSystem, "System_2024_01_+2.log", false, "", ""},
        {LF::lfSystem, "System_2024_01_02.txt", false, "", ""},
        {LF::lfSystem, "Web_2024_01_02.log", false, "", ""},
        {LF::lfWeb, "Web_2024_02_29.log", true, "2024-02-29", ""},
        {LF::lfWeb, "Web_2024_02_30.log", false, "", ""},
        {LF::lfWeb, "Web_2024_02_3.log", false, "", ""},
        {LF::lfDatabase, "Data_Sales_2024_01_02.log", true, "2024-01-02", "Sales"},
        {LF::lfDatabase, "Data_Sales@Anna_2024_01_02.log", true, "2024-01-02", "Sales"},
        {LF::lfDatabase, "Data_ S @Anna_2024_01_02.log", true, "2024-01-02", "S"},
        {LF::lfDatabase, "Data_@Anna_2024_01_02.log", false, "", ""},
        {LF::lfDatabase, "Data_My_Db_2024_01_02.log", false, "", ""},
        {LF::lfDatabase, "Data_2024_01_02.log", false, "", ""},
        {LF::lfDatabase, "Data_S_2024_02_30.log", false, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        double date = 0;
        TString database;
        ASSERT_EQ(LogFileNameDate(c.Kind, Utf8ToStr(c.Name), date, &database), c.Taken);
        // For a refused name the result is all that counts; the day and database are not looked
        // at.
        if (!c.Taken) continue;
        int year = 0, month = 0, day = 0;
        DecodeDate(date, year, month, day);
        char text[16];
        std::snprintf(text, sizeof(text), "%04d-%02d-%02d", year, month, day);
        EXPECT_STREQ(text, c.Day);
        EXPECT_EQ(StrToUtf8(database), c.Database);
    }
}

}  // namespace
}  // namespace molvex
