// The binding of a record request: a command's lines bound once into the record parameters in line
// order (columns with their selects), the RECORD lines and the typed switches, and the walk that
// applies what every record command shares.
#include <gtest/gtest.h>

#include <string>

#include "command/DataCommand.h"
#include "foundation/UtilString.h"
#include "model/tables/query/RecordRequest.h"
#include "support/TestCommand.h"

namespace molvex {
namespace {

using PK = THttpCommandParameterKind;
using PP = THttpCommandParameterProperty;

// A record query as the registry declares one: some columns, filters and switches of Consolidate
// Records. Its run binds the request and applies it, noting the parameters in the order they reach
// the operation.
class TQueryCommand : public TDataCommand {
public:
    TQueryCommand() : TQueryCommand(true) {}
    TString Name() const override { return u"Test Records"; }
    TString GroupName() const override { return u"Table/Record"; }
    void LoadParameters() override {
        AddParameter(u"Table", PK::pkString, {PP::ppUnique});
        AddParameter(u"Dimension", PK::pkString);
        AddParameter(u"Sum", PK::pkString);
        AddParameter(u"GroupAverage", PK::pkString);
        AddParameter(u"Field", PK::pkString);
        AddParameter(u"Filter", PK::pkString, {PP::ppUpper});
        AddParameter(u"FilterTree", PK::pkString, {PP::ppUpper});
        AddParameter(u"Sort", PK::pkString);
        AddParameter(u"Subtable", PK::pkString, {PP::ppBrackets, PP::ppUnique, PP::ppUpper});
        AddParameter(u"Tablecalculation", PK::pkString, {PP::ppBrackets, PP::ppUnique, PP::ppUpper});
        AddParameter(u"Nulls", PK::pkBoolean, {PP::ppUnique}, u"True");
        AddParameter(u"GroupsToFilters", PK::pkBoolean, {PP::ppUnique}, u"False");
        AddParameter(u"MaxRecords", PK::pkInteger, {PP::ppUnique}, u"500000");
        AddParameter(u"DateOffset", PK::pkInteger, {PP::ppUnique}, u"0");
        AddParameter(u"Find", PK::pkString, {}, u"*");
    }
    void LoadFields(TDataCommand&) const override {}
    void Run() override {
        Request = TRecordRequest::Bind(*this);
        if (Request.Apply(nullptr, {}, Output(), [&](const TRecordParameter& parameter) {
                Applied += (Applied.empty() ? "" : "|") + Text(parameter);
                return true;
            }))
            Output().Ok();
    }

    // A parameter as OPTION=value, a column with its select: /dimension, /field sum, /group average.
    static std::string Text(const TRecordParameter& parameter) {
        static const char* const kSelects[] = {"", "dimension", "total", "field", "group", "calc", "calc"};
        static const char* const kCalcs[] = {"average", "count",  "countitems", "factor", "max",
                                             "min",     "script", "set",        "sum",    "target"};
        std::string text = std::to_string(static_cast<int>(parameter.Option)) + "=" + StrToUtf8(parameter.Text);
        if (parameter.Select == TSelectParameterKind::spNone) return text;
        text += std::string("/") + kSelects[static_cast<size_t>(parameter.Select)];
        if (parameter.Select == TSelectParameterKind::spField || parameter.Select == TSelectParameterKind::spGroup)
            text += std::string(" ") + kCalcs[static_cast<size_t>(parameter.ValueCalc)];
        return text;
    }

    TRecordRequest Request;
    std::string Applied;

protected:
    // A class of other declarations makes its own.
    explicit TQueryCommand(bool declare) : TDataCommand(nullptr) {
        if (declare) LoadParameters();
    }
};

std::string Option(TRecordOption option, const char* value) {
    return std::to_string(static_cast<int>(option)) + "=" + value;
}

TEST(RecordRequest, BindsTheLinesOfAQueryInTheirOrder) {
    using O = TRecordOption;
    const struct TCase {
        TStringList Lines;
        std::string Answer;
        std::string Applied;
    } cases[] = {
        // Columns, filters and sort keys keep the order of their lines across names; short names
        // and blanks in names count as the command core reads them.
        {{u"SORT=[Amount]", u"Filter=[Region].[North]", u"dim=Region", u"Sum=Amount", u"GROUP AVERAGE=Price",
          u"FILTER=[Product].[A]", u"Field=Note"},
         "OK",
         Option(O::roSort, "[Amount]") + "|" + Option(O::roFilter, "[REGION].[NORTH]") + "|" +
             Option(O::roDimension, "Region") + "/dimension|" + Option(O::roSum, "Amount") + "/field sum|" +
             Option(O::roGroupAverage, "Price") + "/group average|" + Option(O::roFilter, "[PRODUCT].[A]") + "|" +
             Option(O::roField, "Note") + "/field set"},
        // SUBTABLE and TABLECALCULATION are the walk's own: an empty one names none, a named one is
        // not found, and what follows it is not applied.
        {{u"Subtable=", u"Tablecalculation=", u"Sum=Amount"}, "OK", Option(O::roSum, "Amount") + "/field sum"},
        {{u"Sum=Amount", u"Tablecalculation=Plan", u"Dimension=Region"},
         "Error: Not found.|Tablecalculation=PLAN",
         Option(O::roSum, "Amount") + "/field sum"},
        {{u"Subtable=[Top]", u"Sum=Amount"}, "Error: Not found.|Subtable=TOP", ""},
        // A switch whose value the command core refuses, and a parameter the command does not
        // declare, end the request before anything is bound.
        {{u"Sum=Amount", u"Nulls=maybe"}, "Error: Wrong boolean parameter.|Parameter=NULLS=maybe", ""},
        {{u"Sum=Amount", u"SumsOnly=True"}, "Error: Wrong parameter.|Parameter=SUMSONLY=True", ""},
    };
    for (const TCase& c : cases) {
        TQueryCommand command;
        TStringList lines{u"Test Records"};
        lines.insert(lines.end(), c.Lines.begin(), c.Lines.end());
        command.Input().Assign(lines);
        command.Execute();
        EXPECT_EQ(test::Lines(command.Output()), c.Answer) << StrToUtf8(StrJoin(c.Lines, u"|", false, false, false));
        EXPECT_EQ(command.Applied, c.Applied) << StrToUtf8(StrJoin(c.Lines, u"|", false, false, false));
    }
}

TEST(RecordRequest, ReadsTheSwitchesTypedWithTheirDefaults) {
    TQueryCommand given;
    given.Input().Assign(
        {u"Test Records", u"Nulls=no", u"MaxRecords= 7", u"DateOffset=-2", u"GroupsToFilters=yes", u"Find=%a%"});
    given.Execute();
    ASSERT_EQ(test::Lines(given.Output()), "OK");
    const TRecordSwitches& on = given.Request.Switches;
    EXPECT_FALSE(on.Nulls);
    EXPECT_TRUE(on.GroupsToFilters);
    EXPECT_EQ(on.MaxRecords, 7);
    EXPECT_EQ(on.DateOffset, -2);
    EXPECT_EQ(on.Find, u"%a%");
    // Not given: the declared default; not declared: the default of the switch.
    TQueryCommand none;
    none.Input().Assign({u"Test Records"});
    none.Execute();
    const TRecordSwitches& off = none.Request.Switches;
    EXPECT_TRUE(off.Nulls && off.NullFactor && off.AddName);
    EXPECT_FALSE(off.GroupsToFilters || off.SumsOnly);
    EXPECT_EQ(off.MaxRecords, 500000);
    EXPECT_EQ(off.Find, u"*");
    EXPECT_TRUE(none.Request.Parameters.empty() && none.Request.Records.empty());
}

// A replay runs one command object call after call, and commands of other classes run between:
// each run binds its own lines under its own declarations.
TEST(RecordRequest, BindsEachRunUnderItsOwnDeclarations) {
    // The same names as the query declares, fewer and in another order.
    class TNarrowCommand : public TQueryCommand {
    public:
        TNarrowCommand() : TQueryCommand(false) {
            AddParameter(u"Find", PK::pkString, {}, u"%");
            AddParameter(u"Sum", PK::pkString);
            AddParameter(u"Nulls", PK::pkBoolean, {PP::ppUnique}, u"False");
        }
    };
    TQueryCommand query;
    TNarrowCommand narrow;
    const auto run = [](TQueryCommand& command, TStringList lines) {
        command.Renew();
        command.Applied.clear();
        lines.insert(lines.begin(), u"Test Records");
        command.Input().Assign(lines);
        command.Execute();
        const std::string answer = test::Lines(command.Output());
        if (answer != "OK") return answer;
        return answer + " " + command.Applied + " " + StrToUtf8(command.Request.Switches.Find) +
               (command.Request.Switches.Nulls ? " nulls" : "");
    };
    using O = TRecordOption;
    const std::string sum = Option(O::roSum, "Amount") + "/field sum";
    const std::string dimension = Option(O::roDimension, "Region") + "/dimension";
    for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(run(query, {u"Nulls=no", u"Sum=Amount"}), "OK " + sum + " *");
        EXPECT_EQ(run(query, {u"Find=x", u"Dimension=Region"}), "OK " + dimension + " x nulls");
        EXPECT_EQ(run(narrow, {u"Sum=Amount"}), "OK " + sum + " %");
        EXPECT_EQ(run(narrow, {u"Nulls=TRUE", u"Find=y"}), "OK  y nulls");
        EXPECT_EQ(run(narrow, {u"Dimension=Region"}), "Error: Wrong parameter.|Parameter=DIMENSION=Region");
    }
}

// The system's own commands declare nothing and go unchecked: the binder reads their lines by name
// and short name, the first line of a switch decides it, and RECORD lines stay views of the input.
TEST(RecordRequest, BindsAnUncheckedCommandByItsLines) {
    test::TTestDataCommand command({u"Internal", u"DIM=Region", u"Avg=Amount", u"Group Avg=Price", u"tabcalc=x",
                                    u"ADD=TRUE", u"ADD=FALSE", u"Adjust=FALSE", u"ADJUST=TRUE", u"Max_Records=7",
                                    u"MAXRECORDS=9", u"CREATEITEMS=yes", u"NULLFACTOR=FALSE", u"Record.=[I]",
                                    u"RecordsAndMoreThanThirtyTwoCharacters=1", u"Records=1"});
    const TRecordRequest request = TRecordRequest::Bind(command);
    std::string bound;
    for (const TRecordParameter& parameter : request.Parameters)
        bound += (bound.empty() ? "" : "|") + TQueryCommand::Text(parameter);
    using O = TRecordOption;
    EXPECT_EQ(bound, Option(O::roDimension, "Region") + "/dimension|" + Option(O::roAverage, "Amount") +
                         "/field average|" + Option(O::roGroupAverage, "Price") + "/group average|" +
                         Option(O::roTablecalculation, "x"));
    ASSERT_EQ(request.Records.size(), 1u);
    EXPECT_EQ(request.Records[0], u"[I]");
    EXPECT_EQ(request.Records[0].data(), command.Input()[13].data() + 8);
    // A switch is on only for "TRUE" and off only for "FALSE"; a number that is none counts 0.
    EXPECT_TRUE(request.Switches.Add);
    EXPECT_FALSE(request.Switches.Adjust);
    EXPECT_FALSE(request.Switches.CreateItems);
    EXPECT_FALSE(request.Switches.NullFactor);
    EXPECT_EQ(request.Switches.MaxRecords, 7);

    // The command core would refuse a date offset that is no integer: it counts as 0, and an
    // operation that refuses it asks.
    test::TTestDataCommand offset({u"Internal", u"ITEM=[Region].[North]", u"DATEOFFSET=1x"});
    const TRecordRequest shifted = TRecordRequest::Bind(offset);
    EXPECT_EQ(shifted.Switches.DateOffset, 0);
    EXPECT_TRUE(request.CheckDateOffset(offset.Output()));
    EXPECT_FALSE(shifted.CheckDateOffset(offset.Output()));
    EXPECT_EQ(test::Lines(offset.Output()), "Error: Invalid date offset.|DateOffset=1x");
}

}  // namespace
}  // namespace molvex
