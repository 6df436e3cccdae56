#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "foundation/TextSearch.h"
#include "foundation/UtilString.h"

namespace molvex {
namespace {

// Every text and pattern over a small alphabet, where periods, overlaps and near matches are
// common, answered as the plain search answers.
TEST(TextSearch, FindsWhatThePlainSearchFinds) {
    std::mt19937 random(7);
    for (const TString& alphabet : {TString(u"ab"), TString(u"abc"), TString(u"a\xFFFF")}) {
        for (int round = 0; round < 4000; ++round) {
            const auto make = [&](size_t length) {
                TString text;
                for (size_t i = 0; i < length; ++i) text += alphabet[random() % alphabet.size()];
                return text;
            };
            const TString pattern = make(random() % 12);
            // A pattern repeated makes periodic texts; a random text the rest.
            TString text = round % 3 == 0 ? TString() : make(random() % 60);
            if (round % 3 == 0)
                for (int i = 0; i < 6; ++i) text += pattern + make(random() % 2);
            SCOPED_TRACE(StrToUtf8(pattern) + " in " + StrToUtf8(text));
            const TTextSearch search(pattern);
            for (size_t from = 0; from <= text.size() + 1; ++from)
                ASSERT_EQ(search.Find(text, from), TStringView(text).find(pattern, from)) << "from " << from;
            std::vector<bool> starts;
            search.FindAll(text, starts);
            ASSERT_EQ(starts.size(), text.size());
            for (size_t i = 0; i < text.size(); ++i)
                ASSERT_EQ(starts[i], !pattern.empty() && TStringView(text).substr(i, pattern.size()) == pattern)
                    << "at " << i;
        }
    }
}

// The case the plain search takes the text's length times the pattern's for.
TEST(TextSearch, ALongPatternThatAlmostMatchesEverywhere) {
    const TString text(1 << 17, u'a');
    const TString pattern = TString(1 << 16, u'a') + u"b";
    EXPECT_EQ(TTextSearch(pattern).Find(text), TTextSearch::npos);
    EXPECT_EQ(TTextSearch(pattern).Find(text + pattern), text.size());
    std::vector<bool> starts;
    TTextSearch(TString(1 << 16, u'a')).FindAll(text, starts);
    EXPECT_EQ(std::count(starts.begin(), starts.end(), true), (1 << 17) - (1 << 16) + 1);
}

}  // namespace
}  // namespace molvex
