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
    explicit TNote(TModelDatabase& database)
        : FRolePermissions(std::make_unique<TRolePermissionList>(*this, database)),
          FUserPermissions(std::make_unique<TUserPermissionList>(*this, database)) {}
    TRolePermissionList& RolePermissions() const { return *FRolePermissions; }
    TUserPermissionList& UserPermissions() const { return *FUserPermissions; }
    void Assign(const TNote& note) {
        SetCaptions(note.Captions());
        Colour = note.Colour;
    }
    void Show(TDataCommand& command) const {
        command.Output().Value(u"Note", TStringView(Name()));
        command.Output().Value(u"Colour", TStringView(Colour));
    }

    TString Colour;

private:
    std::unique_ptr<TRolePermissionList> FRolePermissions;
    std::unique_ptr<TUserPermissionList> FUserPermissions;
};

class TNoteList : public TPermissionedList<TNote, &TNote::Show> {
public:
    explicit TNoteList(TModelDatabase& database)
        : TPermissionedList(nullptr, u"Note", database, u"Notes", TObjectPermissionKind::okReadWrite) {}

    void Create(TDataCommand& command) { CreateObject(command, u"guard", ReadColour(command)); }
    void Copy(TDataCommand& command) { CopyObject(command, u"guard"); }
    void Edit(TDataCommand& command) { EditObject(command, u"guard", ReadColour(command)); }
    void Delete(TDataCommand& command) { DeleteObjects(command, u"guard", true); }
    void SetRole(TDataCommand& command) { SetRolePermission(command, u"guard"); }
    void ShowRoles(TDataCommand& command) const { ShowRolePermissions(command, u"guard"); }

private:
    std::unique_ptr<TNote> NewObject() const override { return std::make_unique<TNote>(Database()); }
    void WritePermissionColumns(const TNote& note, TDataCommand& command) const override {
        command.WriteString(note.Colour);
    }
    // A colour must be given and must not be "Grey".
    static TFill ReadColour(TDataCommand& command) {
        return [&command](TNote& note) {
            const TString colour = command.Text(u"Colour");
            if (colour == u"Grey") {
                command.Output().Error(u"Invalid colour.");
                return false;
            }
            note.Colour = colour;
            return true;
        };
    }
};

class PermissionedListTest : public ::testing::Test {
protected:
    test::TModelDatabase Db{"PermissionedListTest"};
    TRole& Planner = Db.AddRole(u"Planner");
    TRole& Bosses = Db.AddRole(u"Bosses");
    TNoteList Notes{*Db.Database};

    template <typename TOperation>
    std::string Call(TOperation operation, const TStringList& input) {
        auto command = Db.Command(input);
        operation(*command);
        return Lines(command->Output());
    }
};

TEST_F(PermissionedListTest, TheFamilysFieldsDecideWhetherACreateOrAnEditHappens) {
    EXPECT_EQ(Call([&](TDataCommand& c) { Notes.Create(c); }, {u"NOTE=Plan", u"COLOUR=Red", u"CAPTION1=c"}),
              "Note=Plan|Colour=Red");
    // A refused field adds nothing and leaves the name free.
    EXPECT_EQ(Call([&](TDataCommand& c) { Notes.Create(c); }, {u"NOTE=Other", u"COLOUR=Grey"}),
              "Error: Invalid colour.");
    EXPECT_EQ(Notes.FindName(u"Other"), nullptr);
    EXPECT_EQ(Notes.Count(), 1u);

    // A refused field renames nothing either.
    EXPECT_EQ(Call([&](TDataCommand& c) { Notes.Edit(c); }, {u"NOTE=PLAN", u"NAME=Budget", u"COLOUR=Grey"}),
              "Error: Invalid colour.");
    const TNote& plan = *Notes.FindName(u"Plan");
    EXPECT_EQ(plan.Colour, u"Red");
    EXPECT_EQ(Call([&](TDataCommand& c) { Notes.Edit(c); }, {u"NOTE=PLAN", u"NAME=Budget", u"COLOUR=Blue"}),
              "Note=Budget|Colour=Blue");
    EXPECT_EQ(Notes.FindName(u"Plan"), nullptr);
    EXPECT_EQ(Call([&](TDataCommand& c) { Notes.Edit(c); }, {u"NOTE=Nope", u"COLOUR=Blue"}),
              "Error: Not found.|Note=Nope");
}

TEST_F(PermissionedListTest, CopiesTakeTheContentsAndCascadesTheEntries) {
    Call([&](TDataCommand& c) { Notes.Create(c); }, {u"NOTE=Plan", u"COLOUR=Red", u"CAPTION1=c"});
    TNote& plan = *Notes.FindName(u"Plan");
    EXPECT_EQ(Call([&](TDataCommand& c) { Notes.SetRole(c); }, {u"PERMISSION=WRITE", u"NOTE=PLAN", u"ROLE=PLANNER"}),
              "OK");
    // A read/write family refuses the run permission.
    EXPECT_EQ(Call([&](TDataCommand& c) { Notes.SetRole(c); }, {u"PERMISSION=RUN", u"NOTE=PLAN", u"ROLE=PLANNER"}),
              "Error: Invalid permission.|Permission=RUN");

    EXPECT_EQ(Call([&](TDataCommand& c) { Notes.Copy(c); }, {u"NOTE=PLAN", u"COPY=Plan2"}), "Note=Plan2|Colour=Red");
    const TNote& copy = *Notes.FindName(u"Plan2");
    EXPECT_EQ(copy.Caption(0), u"c");
    EXPECT_EQ(copy.RolePermissions().Count(), 0u);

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
    Notes.ShowRoles(*show);
    EXPECT_EQ(test::Records(*show), R"([["Bosses","Plan","c","","","","","","","","","","Red","Write"],)"
                                    R"(["Bosses","Plan2","c","","","","","","","","","","Red","None"]])");

    EXPECT_EQ(Call([&](TDataCommand& c) { Notes.Delete(c); }, {u"NOTE=PLAN,NOPE"}), "Error: Not found.|Note=NOPE");
    EXPECT_EQ(Call([&](TDataCommand& c) { Notes.Delete(c); }, {u"NOTE=PLAN,PLAN2"}), "OK");
    EXPECT_EQ(Notes.Count(), 0u);
}

}  // namespace
}  // namespace molvex
