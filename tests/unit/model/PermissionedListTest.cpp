// The permissioned list as a new family meets it: a family that states only its record, its
// fields and its show gets create, copy, edit, delete, the permission commands and the cascades.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "command/DataCommand.h"
#include "model/objects/PermissionedList.h"
#include "security/Role.h"
#include "security/RoleList.h"
#include "security/RolePermissionList.h"
#include "security/User.h"
#include "security/UserPermissionList.h"
#include "support/ModelDatabase.h"

namespace molvex {
namespace {

using test::Lines;

// A family of its own: a note with a colour, readable and writable per role and user.
class TNote : public TIdentifier {
public:
    // The base and Colour are already built when the two lists receive *this, because members are
    // initialised in their order of declaration. The lists' own members are not all set yet, so a
    // list constructor must not reach back for RolePermissions or UserPermissions.
    explicit TNote(TModelDatabase& database)
        : FRolePermissions(std::make_unique<TRolePermissionList>(*this, database)),
          FUserPermissions(std::make_unique<TUserPermissionList>(*this, database)) {}
    TRolePermissionList& RolePermissions() const { return *FRolePermissions; }
    TUserPermissionList& UserPermissions() const { return *FUserPermissions; }
    // Takes over captions and colour only. The name and both permission lists stay the target's
    // own, which is why Plan2 keeps its new name and starts without role entries when it is copied
    // from Plan.
    void Assign(const TNote& note) {
        SetCaptions(note.Captions());
        Colour = note.Colour;
    }
    // The order of the writes is the order of the columns: it has to match the fields Note and
    // Colour that Answer declares for its command.
    void WriteRecord(TCommandAnswer& command) const {
        command.WriteString(Name());
        command.WriteString(Colour);
    }

    TString Colour;

private:
    std::unique_ptr<TRolePermissionList> FRolePermissions;
    std::unique_ptr<TUserPermissionList> FUserPermissions;
};

// The record writer is bound as a template argument, while the base reaches the rest of the family
// through the three private overrides: making a note, reading its fields and writing its extra
// permission column.
class TNoteList : public TPermissionedList<TNote, &TNote::WriteRecord> {
public:
    // Designated initialisers must follow the order in which the option structs declare their
    // members, so a new option goes in at its declared place. The kind okReadWrite is what makes
    // PERMISSION=RUN an invalid permission for notes.
    explicit TNoteList(TModelDatabase& database)
        : TPermissionedList(nullptr, u"Note", database, u"Notes",
                            {.ShowGuard = u"show",
                             .ShowAllGuard = u"show all",
                             .RecordGuard = u"record",
                             .CreateGuard = u"create",
                             .CopyGuard = u"copy",
                             .EditGuard = u"edit",
                             .DeleteGuard = u"delete",
                             .DeleteRefusesFixed = true},
                            {.Kind = TObjectPermissionKind::okReadWrite,
                             .SetRoleGuard = u"set role",
                             .SetUserGuard = u"set user",
                             .ShowRoleGuard = u"show role",
                             .ShowUserGuard = u"show user"}) {}

    void EditColour(TDataCommand& command) {
        // Goes through the same ReadNewFields as a create, so both share one rule for colours.
        // Returning false stops the whole edit: with NAME=Budget and COLOUR=Grey the note stays
        // Plan and Red.
        EditObjectFields(command, u"edit colour", [&](TNote& note) { return ReadNewFields(command, note); });
    }

private:
    std::unique_ptr<TNote> NewObject() const override { return std::make_unique<TNote>(Database()); }
    // Supplies only the family's part of a permission record; in the answer it lands after the ten
    // captions and before the permission.
    void WritePermissionColumns(const TNote& note, TCommandAnswer& command) const override {
        command.WriteString(note.Colour);
    }
    // A colour must not be "Grey".
    bool ReadNewFields(TDataCommand& command, TNote& note) override {
        const TString colour = command.Text(u"Colour");
        if (colour == u"Grey") {
            command.Output().Error(u"Invalid colour.");
            return false;
        }
        // Assigned only after the check, so a refused colour leaves an existing note as it was.
        note.Colour = colour;
        return true;
    }
};

class PermissionedListTest : public ::testing::Test {
protected:
    // Declared first because the roles and the list are initialised from it; members are destroyed
    // in reverse, so it also outlives the list.
    test::TModelDatabase Db{"PermissionedListTest"};
    TRole& Planner = Db.AddRole(u"Planner");
    TRole& Bosses = Db.AddRole(u"Bosses");
    TNoteList Notes{*Db.Database};

    // The output lines after the operation.
    template <typename TOperation>
    std::string Call(TOperation operation, const TStringList& input) {
        auto command = Db.Command(input);
        operation(*command);
        return Lines(command->Output());
    }

    // The records of the operation's answer, or its output lines when it answered with none.
    template <typename TOperation>
    std::string Answer(TOperation operation, const TStringList& input) {
        auto command = Db.Command(input, {{u"Note", TFieldKind::fkString}, {u"Colour", TFieldKind::fkString}});
        operation(*command);
        const std::string lines = Lines(command->Output());
        // Records are read only after a plain OK. A refusal therefore shows up as its error text
        // and can be compared in the same way as an answer.
        return lines == "OK" ? test::Records(*command) : lines;
    }
};

TEST_F(PermissionedListTest, TheFamilysFieldsDecideWhetherACreateOrAnEditHappens) {
    EXPECT_EQ(Answer([&](TDataCommand& c) { Notes.CreateObject(c); }, {u"NOTE=Plan", u"COLOUR=Red", u"CAPTION1=c"}),
              R"([["Plan","Red"]])");
    // A refused field adds nothing and leaves the name free.
    EXPECT_EQ(Answer([&](TDataCommand& c) { Notes.CreateObject(c); }, {u"NOTE=Other", u"COLOUR=Grey"}),
              "Error: Invalid colour.");
    EXPECT_EQ(Notes.FindName(u"Other"), nullptr);
    EXPECT_EQ(Notes.Count(), 1u);

    // A refused field renames nothing either.
    EXPECT_EQ(Answer([&](TDataCommand& c) { Notes.EditColour(c); }, {u"NOTE=PLAN", u"NAME=Budget", u"COLOUR=Grey"}),
              "Error: Invalid colour.");
    // Finding the note under its old name is itself part of the check: the refused edit also
    // carried NAME=Budget.
    const TNote& plan = *Notes.FindName(u"Plan");
    EXPECT_EQ(plan.Colour, u"Red");
    EXPECT_EQ(Answer([&](TDataCommand& c) { Notes.EditColour(c); }, {u"NOTE=PLAN", u"NAME=Budget", u"COLOUR=Blue"}),
              R"([["Budget","Blue"]])");
    EXPECT_EQ(Notes.FindName(u"Plan"), nullptr);
    EXPECT_EQ(Answer([&](TDataCommand& c) { Notes.EditColour(c); }, {u"NOTE=Nope", u"COLOUR=Blue"}),
              "Error: Not found.|Note=Nope");
}

TEST_F(PermissionedListTest, CopiesTakeTheContentsAndCascadesTheEntries) {
    Answer([&](TDataCommand& c) { Notes.CreateObject(c); }, {u"NOTE=Plan", u"COLOUR=Red", u"CAPTION1=c"});
    // This reference is held across the copy and the cascades, so the test relies on the note
    // keeping its address while the list grows.
    TNote& plan = *Notes.FindName(u"Plan");
    EXPECT_EQ(Call([&](TDataCommand& c) { Notes.SetRolePermission(c); },
                   {u"PERMISSION=WRITE", u"NOTE=PLAN", u"ROLE=PLANNER"}),
              "OK");
    // A read/write family refuses the run permission.
    EXPECT_EQ(
        Call([&](TDataCommand& c) { Notes.SetRolePermission(c); }, {u"PERMISSION=RUN", u"NOTE=PLAN", u"ROLE=PLANNER"}),
        "Error: Invalid permission.|Permission=RUN");

    EXPECT_EQ(Answer([&](TDataCommand& c) { Notes.CopyObject(c); }, {u"NOTE=PLAN", u"COPY=Plan2"}),
              R"([["Plan2","Red"]])");
    const TNote& copy = *Notes.FindName(u"Plan2");
    EXPECT_EQ(copy.Caption(0), u"c");
    // The Planner entry set on Plan above is not carried over to the copy.
    EXPECT_EQ(copy.RolePermissions().Count(), 0u);

    // Has to come before Planner is deleted, while there is still an entry to copy. Plan goes from
    // one entry to two, then back to one when Planner's is removed.
    Notes.CopyRole(Planner, Bosses);
    EXPECT_EQ(plan.RolePermissions().ReadWritePermission(&Bosses), TPermission::pmWrite);
    Notes.DeleteRole({&Planner});
    EXPECT_EQ(plan.RolePermissions().ReadWritePermission(&Planner), TPermission::pmNone);
    EXPECT_EQ(plan.RolePermissions().Count(), 1u);

    // The family's column stands before the permission, one record per role and note.
    auto show = Db.Command({u"ROLE=BOSSES"}, {{u"Role", TFieldKind::fkString},
                                              {u"Note", TFieldKind::fkString},
                                              {u"Caption1", TFieldKind::fkString},
                                              {u"Caption2", TFieldKind::fkString},
                                              {u"Caption3", TFieldKind::fkString},
                                              {u"Caption4", TFieldKind::fkString},
                                              {u"Caption5", TFieldKind::fkString},
                                              {u"Caption6", TFieldKind::fkString},
                                              {u"Caption7", TFieldKind::fkString},
                                              {u"Caption8", TFieldKind::fkString},
                                              {u"Caption9", TFieldKind::fkString},
                                              {u"Caption10", TFieldKind::fkString},
                                              {u"Colour", TFieldKind::fkString},
                                              {u"Permission", TFieldKind::fkString}});
    // Plan2 has no entry for Bosses and is still listed, with None; a missing entry is shown
    // rather than skipped.
    Notes.ShowRolePermissions(*show);
    EXPECT_EQ(test::Records(*show), R"([["Bosses","Plan","c","","","","","","","","","","Red","Write"],)"
                                    R"(["Bosses","Plan2","c","","","","","","","","","","Red","None"]])");

    // One unknown name refuses the whole list: Plan is still there, as the next delete can name it
    // again and succeed.
    EXPECT_EQ(Call([&](TDataCommand& c) { Notes.DeleteObjects(c); }, {u"NOTE=PLAN,NOPE"}),
              "Error: Not found.|Note=NOPE");
    EXPECT_EQ(Call([&](TDataCommand& c) { Notes.DeleteObjects(c); }, {u"NOTE=PLAN,PLAN2"}), "OK");
    EXPECT_EQ(Notes.Count(), 0u);
}

}  // namespace
}  // namespace molvex
