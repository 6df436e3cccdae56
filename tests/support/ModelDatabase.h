#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "api/registry/CommandDeclaration.h"
#include "command/UtilObjectFile.h"
#include "database/Database.h"
#include "foundation/FileSystem.h"
#include "foundation/FileWriter.h"
#include "foundation/UtilString.h"
#include "model/dimensions/Dimension.h"
#include "model/dimensions/DimensionList.h"
#include "model/dimensions/ItemList.h"
#include "security/Role.h"
#include "security/RoleList.h"
#include "security/User.h"
#include "security/UserList.h"
#include "support/TempDir.h"
#include "support/TestCommand.h"

namespace molvex::test {

using TFieldList = std::vector<std::pair<TString, TFieldKind>>;

// The fields of the item record: Item, Caption1 to Caption10, Attributes.
inline TFieldList ItemFields() {
    TFieldList fields{{u"Item", TFieldKind::fkString}};
    for (int i = 1; i <= 10; ++i) fields.push_back({u"Caption" + IntToStr(i), TFieldKind::fkString});
    fields.push_back({u"Attributes", TFieldKind::fkString});
    return fields;
}

// The fields of the dimension record of "Show Dimension" and "Show Dimensions".
inline TFieldList DimensionFields() {
    TFieldList fields{{u"Dimension", TFieldKind::fkString},
                      {u"OriginalName", TFieldKind::fkString},
                      {u"Group", TFieldKind::fkString}};
    for (int i = 1; i <= 10; ++i) fields.push_back({u"Caption" + IntToStr(i), TFieldKind::fkString});
    for (int i = 1; i <= 10; ++i) fields.push_back({u"CaptionText" + IntToStr(i), TFieldKind::fkString});
    fields.push_back({u"StandardAttributes", TFieldKind::fkString});
    for (const char16_t* name : {u"Items", u"Trees", u"Formulas", u"Distributions"})
        fields.push_back({name, TFieldKind::fkInteger});
    fields.push_back({u"Fixed", TFieldKind::fkBoolean});
    fields.push_back({u"Permission", TFieldKind::fkString});
    return fields;
}

// An object file of that version written value by value, "End" included by the caller.
inline void WriteObjectFile(const std::filesystem::path& path, const std::function<void(TFileWriter&)>& values,
                            int32_t version = kObjectFileVersion) {
    std::filesystem::create_directories(path.parent_path());
    TString error;
    const auto file = FileSystem().NewWritableFile(Utf8ToStr(path.string()), error);
    ASSERT_NE(file, nullptr) << StrToUtf8(error);
    TFileWriter writer(*file);
    writer.WriteInteger(version);
    values(writer);
    ASSERT_TRUE(writer.Close());
}

// A database in a temporary directory (removed at the end), with commands run on it by the
// built-in user Sys unless another user is given.
class TModelDatabase {
public:
    explicit TModelDatabase(const char* name, int32_t offsetMonth = 1)
        : Dir(MakeTempDir(name)), Database(std::make_shared<TDatabase>(0.0, offsetMonth)) {
        Database->SetName(Utf8ToStr(name));
        Database->SetDirectory(Utf8ToStr(Dir.string()));
    }
    ~TModelDatabase() {
        Database.reset();
        std::filesystem::remove_all(Dir);
    }

    TDimensionList& Dimensions() const { return Database->Dimensions(); }

    std::unique_ptr<TTestDataCommand> Command(TStringList input, const TFieldList& fields = {},
                                              TUser* user = nullptr) const {
        input.insert(input.begin(), u"Test");
        auto command = std::make_unique<TTestDataCommand>(std::move(input));
        command->SetEndpoint(THttpCommandEndpoint::ceApi);
        command->SetDatabase(Database);
        TUser* by = user ? user : Database->Users().FindUser(u"Sys");
        command->SetUser(std::shared_ptr<TCommandUser>(Database, by));
        for (const auto& [fieldName, kind] : fields) command->AddField(fieldName, kind);
        return command;
    }

    // A command whose declaration names the operation of one object of a dimension, run by its
    // declaration as the API runs it.
    void Run(const TCommandDeclaration& (*declared)(), TDataCommand& command) const {
        declared().RunDatabase(*Database, command);
    }

    // A custom dimension, a role and a user added straight to their lists.
    TDimension& AddDimension(const TString& name) const {
        auto dimension = std::make_unique<TDimension>(Database.get(), TDimensionKind::dkDefault, 32768);
        dimension->SetName(name);
        return static_cast<TDimension&>(Dimensions().InsertIdentifier(std::move(dimension)));
    }
    // The same with items made as Create Items makes them from a comma list.
    TDimension& AddDimension(const TString& name, const TString& items) const {
        TDimension& dimension = AddDimension(name);
        THttpCommandStrings output;
        int32_t created = 0;
        EXPECT_TRUE(dimension.Items().CreateItems({.Items = {items}}, output, created)) << Lines(output);
        return dimension;
    }
    TRole& AddRole(const char16_t* name) const {
        auto role = std::make_unique<TRole>();
        role->SetName(name);
        return static_cast<TRole&>(Database->Roles().InsertIdentifier(std::move(role)));
    }
    TUser& AddUser(const char16_t* name, TRole* role = nullptr, bool admin = false) const {
        auto user = std::make_unique<TUser>();
        user->SetName(name);
        user->SetRole(role);
        if (admin) user->Options().Include(TIdentifierOption::ioAdmin);
        return static_cast<TUser&>(Database->Users().InsertIdentifier(std::move(user)));
    }

    std::filesystem::path Dir;
    std::shared_ptr<TDatabase> Database;
};

}  // namespace molvex::test
