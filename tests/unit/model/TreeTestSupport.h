#pragma once

#include <gtest/gtest.h>

#include <boost/json.hpp>
#include <initializer_list>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "api/commands/Dimension/Tree/Subtree/SubtreeCommands.h"
#include "api/commands/Dimension/Tree/TreeCommands.h"
#include "database/Database.h"
#include "model/dimensions/Dimension.h"
#include "model/dimensions/DimensionList.h"
#include "model/dimensions/ItemList.h"
#include "model/trees/Tree.h"
#include "model/trees/TreeList.h"
#include "support/ModelDatabase.h"

namespace molvex::test {

// A tree or subtree command as its API command runs it: the dimension the command names with the
// right it needs (read for the listings and the exports, write for the rest), refused there with
// its error, then the operation on the dimension's tree list; what run gives, or nothing.
template <typename F>
auto OnTrees(TDimensionList& dimensions, TDataCommand& command, bool write, F run) {
    TDimension* dimension =
        dimensions.CommandDimension(command, write ? TDimensionAccess::daWrite : TDimensionAccess::daRead);
    using R = decltype(run(dimension->Trees()));
    if constexpr (std::is_void_v<R>) {
        if (dimension) run(dimension->Trees());
    } else {
        return dimension ? run(dimension->Trees()) : R{};
    }
}
template <typename R>
R RunTrees(TDimensionList& dimensions, R (TTreeList::*operation)(TDataCommand&), TDataCommand& command,
           bool write = true) {
    return OnTrees(dimensions, command, write, [&](TTreeList& trees) { return (trees.*operation)(command); });
}
// A command whose declaration names the operation of one tree or of its subtrees, run by its
// declaration: the dimension with the access the declaration names, then the tree, then the
// operation.
using TDeclared = const TCommandDeclaration& (*)();
inline void RunTrees(TDimensionList& dimensions, TDeclared declared, TDataCommand& command, bool = true) {
    declared().RunDatabase(static_cast<TDatabase&>(*dimensions.Database()), command);
}
inline TTree* CreateTree(TDimensionList& dimensions, TDataCommand& command) {
    return OnTrees(dimensions, command, true, [&](TTreeList& trees) { return trees.CreateTree(command, true); });
}

// The fields of the tree record of "Show Tree", "Show Trees", "Create Tree", "Copy Tree" and "Edit
// Tree".
inline TFieldList TreeFields() {
    TFieldList fields{{u"Tree", TFieldKind::fkString}};
    for (int i = 1; i <= 10; ++i) fields.push_back({u"Caption" + IntToStr(i), TFieldKind::fkString});
    fields.push_back({u"AddNewItems", TFieldKind::fkBoolean});
    fields.push_back({u"Default", TFieldKind::fkBoolean});
    fields.push_back({u"Builder", TFieldKind::fkString});
    fields.push_back({u"BuilderSort", TFieldKind::fkString});
    for (const char16_t* name : {u"Sums", u"Items", u"MaxLevel", u"Subtrees"})
        fields.push_back({name, TFieldKind::fkInteger});
    return fields;
}

// The row of the tree listings, with Level first ("Show Tree Items") or Parent last ("Show Tree
// Item") when asked.
inline TFieldList TreeRowFields(bool level = false, bool parent = false) {
    TFieldList fields;
    if (level) fields.push_back({u"Level", TFieldKind::fkInteger});
    fields.push_back({u"Type", TFieldKind::fkString});
    fields.push_back({u"Name", TFieldKind::fkString});
    for (int i = 1; i <= 10; ++i) fields.push_back({u"Caption" + IntToStr(i), TFieldKind::fkString});
    fields.push_back({u"Attributes", TFieldKind::fkString});
    fields.push_back({u"Factor", TFieldKind::fkDouble});
    fields.push_back({u"TreeFactor", TFieldKind::fkDouble});
    fields.push_back({u"Invisible", TFieldKind::fkBoolean});
    for (const char16_t* name : {u"Kpi", u"Builder", u"BuilderSort"}) fields.push_back({name, TFieldKind::fkString});
    if (parent) fields.push_back({u"Parent", TFieldKind::fkString});
    return fields;
}

// The output lines joined by "|", then the statistic lines.
inline std::string Answer(const TDataCommand& command) {
    TStringList lines = command.Output().Lines();
    for (const TString& line : command.Statistic().Lines()) lines.push_back(line);
    return StrToUtf8(StrJoin(lines, u"|", false, false, false));
}

// A JSON value as text: strings as they are, everything else as JSON writes it.
inline std::string Cell(const boost::json::value& value) {
    return value.is_string() ? std::string(value.as_string()) : boost::json::serialize(value);
}

// The chosen columns of every record, the values of a record joined by ":", the records by "|".
inline std::string Rows(TDataCommand& command, std::initializer_list<size_t> columns) {
    std::string out;
    const boost::json::value records = boost::json::parse(Records(command));
    for (const boost::json::value& record : records.as_array()) {
        std::string row;
        for (size_t column : columns) row += (row.empty() ? "" : ":") + Cell(record.as_array().at(column));
        out += (out.empty() ? "" : "|") + row;
    }
    return out;
}

// A user dimension "Region" with items, and the tree commands run on it through the dimension list
// by the built-in user Sys.
class TreeTest : public ::testing::Test {
protected:
    explicit TreeTest(const char* name = "TreeTest") : Db(name), Region(Db.AddDimension(u"Region")) {}

    TDimensionList& Dimensions() const { return Db.Dimensions(); }
    TTreeList& Trees() const { return Region.Trees(); }

    void AddItems(std::initializer_list<const char16_t*> names) {
        for (const char16_t* name : names) Region.Items().NewItem(name);
    }
    TItem& Item(TStringView name) const {
        TItem* item = Region.Items().FindItem(name);
        EXPECT_NE(item, nullptr) << StrToUtf8(name);
        return *item;
    }
    TTree& Tree(TStringView name) const {
        TIdentifier* tree = Trees().FindNameHashIdentifier(name);
        EXPECT_NE(tree, nullptr) << StrToUtf8(name);
        return static_cast<TTree&>(*tree);
    }

    // The command's input with Dimension=Region first.
    std::unique_ptr<TTestDataCommand> Command(TStringList input, const TFieldList& fields = {}) const {
        input.insert(input.begin(), u"Dimension=Region");
        return Db.Command(std::move(input), fields);
    }
    // An operation of the dimension list, those that give the tree they made among them.
    template <typename R>
    std::unique_ptr<TTestDataCommand> Run(R (TDimensionList::*operation)(TDataCommand&), TStringList input,
                                          const TFieldList& fields = {}) {
        auto command = Command(std::move(input), fields);
        (Dimensions().*operation)(*command);
        return command;
    }
    // The same for a tree command, run as its API command runs it.
    template <typename R>
    std::unique_ptr<TTestDataCommand> Run(R (TTreeList::*operation)(TDataCommand&), TStringList input,
                                          const TFieldList& fields = {}, bool write = true) {
        auto command = Command(std::move(input), fields);
        RunTrees(Dimensions(), operation, *command, write);
        return command;
    }
    std::unique_ptr<TTestDataCommand> Run(TDeclared declared, TStringList input, const TFieldList& fields = {},
                                          bool = true) {
        auto command = Command(std::move(input), fields);
        RunTrees(Dimensions(), declared, *command);
        return command;
    }
    template <typename TOperation>
    std::string RunAnswer(TOperation operation, TStringList input) {
        return Answer(*Run(operation, input));
    }

    TTree& CreateTree(TStringList input) {
        auto command = Command(std::move(input), TreeFields());
        TTree* tree = test::CreateTree(Dimensions(), *command);
        EXPECT_NE(tree, nullptr) << Answer(*command);
        return *tree;
    }
    template <typename TOperation>
    void Ok(TOperation operation, TStringList input) {
        const std::string answer = RunAnswer(operation, input);
        EXPECT_EQ(answer.substr(0, 2), "OK") << answer;
    }
    // Sums with their parents, then items with their sums and factors: "A>B" puts B under A.
    void CreateSum(const char16_t* tree, const char16_t* parent, const char16_t* sum, TStringList more = {}) {
        TStringList input{TString(u"Tree=") + tree, TString(u"Parent=") + parent, TString(u"Sum=") + sum};
        input.insert(input.end(), more.begin(), more.end());
        Ok(&CreateTreeSumDeclaration, input);
    }
    void CreateItems(const char16_t* tree, const char16_t* sum, const char16_t* items) {
        Ok(&CreateTreeItemDeclaration, {TString(u"Tree=") + tree, TString(u"Sum=") + sum, TString(u"Item=") + items});
    }
    // Level, type and name of every row of "Show Tree Items".
    std::string Walk(const char16_t* tree, TStringList more = {}) {
        TStringList input{TString(u"Tree=") + tree};
        input.insert(input.end(), more.begin(), more.end());
        auto command = Run(&ShowTreeItemsDeclaration, input, TreeRowFields(true), false);
        EXPECT_EQ(command->Output()[0], u"OK") << Answer(*command);
        return Rows(*command, {0, 2});
    }
    // Sums, Items and MaxLevel of the tree's record.
    static std::string Counters(const TTree& tree) {
        return std::to_string(tree.Sums()) + "/" + std::to_string(tree.Items()) + "/" + std::to_string(tree.MaxLevel());
    }

    TModelDatabase Db;
    TDimension& Region;
};

}  // namespace molvex::test
