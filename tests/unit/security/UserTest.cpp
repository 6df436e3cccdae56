/*
 * Checks a user object on its own, without a list or database: how its flags and worksheet combine
 * with those of its role, how its history summary is built, and what the show functions write. The
 * questions such as IsAdmin and CheckWorksheet take the role into account, while records and the
 * summary show what is stored at the user. The objects are created directly, so the tests set the
 * bits themselves.
 */
#include <gtest/gtest.h>

#include "api/commands/Permission/AccountRuns.h"
#include "foundation/Clock.h"
#include "security/User.h"
#include "support/FixedClock.h"
#include "support/TestCommand.h"

namespace molvex {
namespace {

using IO = TIdentifierOption;

TEST(User, FlagsComeFromTheUserOrItsRole) {
    TRole adminRole;
    // Only this one bit is set; Designer and Import follow from it when the user is asked.
    adminRole.Options().Include(IO::ioAdmin);
    TUser user;
    user.SetRole(&adminRole);
    EXPECT_TRUE(user.IsAdmin());
    EXPECT_TRUE(user.IsDesigner());
    EXPECT_TRUE(user.IsImport());
    EXPECT_TRUE(user.IsSysAdmin());
    EXPECT_FALSE(user.IsSysTechOrAdmin());  // the role does not count here

    TRole plainRole;
    TUser designer;
    designer.SetRole(&plainRole);
    // The role has no flags, so the user's own bit is enough by itself: the two sources add up.
    designer.Options().Include(IO::ioDesigner);
    EXPECT_TRUE(designer.IsDesigner());
    EXPECT_FALSE(designer.IsAdmin());
    TUser nobody;
    EXPECT_FALSE(nobody.IsDesigner());
    EXPECT_FALSE(nobody.IsImport());

    TUser sys, tech;
    // Sys carries both bits, as IsSys and IsSysTech are asked separately. Include returns the
    // options, so calls can be chained.
    sys.Options().Include(IO::ioSys).Include(IO::ioSysTech);
    tech.Options().Include(IO::ioSysTech);
    EXPECT_TRUE(sys.IsSys() && sys.IsSysTech() && sys.IsSysTechOrAdmin());
    EXPECT_TRUE(tech.IsSysTech());
    EXPECT_FALSE(tech.IsSys());
    EXPECT_FALSE(tech.IsSysAdmin());
}

TEST(User, WorksheetAndHistorySummary) {
    TRole role;
    role.SetName(u"Planning");
    role.SetWorksheet(u"Plan");
    TUser user;
    EXPECT_EQ(user.CheckWorksheet(), u"");
    EXPECT_EQ(user.HistoryInfo(), u"");
    user.SetRole(&role);
    // Without a worksheet of its own the user gets the one of its role; once it has one, that
    // takes precedence.
    EXPECT_EQ(user.CheckWorksheet(), u"Plan");
    user.Options().Include(IO::ioAdmin);
    // The text starts with a blank because it is appended to an action such as Created, and it is
    // empty when there is nothing to tell. Only stored bits appear, so Designer is not named here.
    EXPECT_EQ(user.HistoryInfo(), u" (Admin,Role=Planning)");
    user.SetDomain(u"CORP");
    user.SetWorksheet(u"Mine");
    user.Options().Include(IO::ioInactive).Include(IO::ioIndividualLog).Include(IO::ioImport);
    EXPECT_EQ(user.CheckWorksheet(), u"Mine");
    // The parts come in alphabetical order, not in the order in which they were set.
    EXPECT_EQ(user.HistoryInfo(), u" (Admin,Domain=CORP,Import,Inactive,IndividualLog,Role=Planning,Worksheet=Mine)");
}

// A command whose columns are given by the constructor's list; their order is the order of the
// values in a record.
class TShowCommand : public test::TTestDataCommand {
public:
    explicit TShowCommand(std::initializer_list<std::pair<const char16_t*, TFieldKind>> fields) {
        SetEndpoint(THttpCommandEndpoint::ceApi);
        for (const auto& [name, kind] : fields) AddField(name, kind);
    }
};

TEST(User, RecordsShowTheUsersOwnFlags) {
    TRole role;
    role.SetName(u"Boss");
    role.Options().Include(IO::ioAdmin);
    TUser user;
    user.SetName(u"ann");
    user.SetRole(&role);
    TShowCommand command({{u"User", TFieldKind::fkString},
                          {u"Active", TFieldKind::fkBoolean},
                          {u"Admin", TFieldKind::fkBoolean},
                          {u"Designer", TFieldKind::fkBoolean},
                          {u"Import", TFieldKind::fkBoolean},
                          {u"Fixed", TFieldKind::fkBoolean},
                          {u"Domain", TFieldKind::fkString},
                          {u"Role", TFieldKind::fkString},
                          {u"IndividualLog", TFieldKind::fkBoolean},
                          {u"Worksheet", TFieldKind::fkString}});
    ShowAccount(command, user);
    const std::string json = command.JsonAnswer();
    // The user is admin through Boss, yet its record shows false: the role appears only by its
    // name.
    EXPECT_NE(json.find("\"records\":[[\"ann\",true,false,false,false,false,\"\",\"Boss\",false,\"\"]]"),
              std::string::npos)
        << json;

    TShowCommand roleCommand({{u"Role", TFieldKind::fkString},
                              {u"Admin", TFieldKind::fkBoolean},
                              {u"Designer", TFieldKind::fkBoolean},
                              {u"Import", TFieldKind::fkBoolean},
                              {u"Worksheet", TFieldKind::fkString}});
    ShowAccount(roleCommand, role);
    // A role's record does show Designer and Import as true, although only the admin bit was set.
    EXPECT_NE(roleCommand.JsonAnswer().find("[[\"Boss\",true,true,true,\"\"]]"), std::string::npos);
}

TEST(User, HistoryLines) {
    // Half a day is noon and 1/86400 of a day is one second. The clock has to be fixed before
    // AddHistory, which stamps the entry.
    TFixedClockScope clock(45000.5 + 1.0 / 86400);  // 2023-03-15 12:00:01
    TUser user;
    TShowCommand empty({{u"Date", TFieldKind::fkString}, {u"Action", TFieldKind::fkString}});
    ShowHistory(empty, user);
    // An empty history still reports its count, so the caller can tell it from a failure.
    EXPECT_EQ(empty.Statistic().Lines(), (TStringList{u"Records=0"}));
    user.AddHistory(u"Created");
    TShowCommand command({{u"Date", TFieldKind::fkString}, {u"Action", TFieldKind::fkString}});
    ShowHistory(command, user);
    EXPECT_NE(command.JsonAnswer().find("[[\"2023-03-15 12:00:01\",\"Created\"]]"), std::string::npos)
        << command.JsonAnswer();
}

}  // namespace
}  // namespace molvex
