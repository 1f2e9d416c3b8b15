/*
 * Tests the text operations with gtest, wrapping non-ASCII literals in Gbk. The ReplaceAll cases
 * form a table of named parameters. The random and pending-events tests change the process-wide
 * tick source and hook, and they reset both to nullptr before they end, so later tests see the
 * defaults.
 */
#include "base/gbk_text.h"

#include <gtest/gtest.h>

#include <set>

#include "testsupport/gbk_literal.h"

namespace qinghe {
namespace {

struct ReplaceCase {
  const char* name;
  std::string text, find, replacement;
  CaseRule rule;
  std::string expected;
};

// Lets gtest name a failing case by its `name` field instead of dumping its bytes.
void PrintTo(const ReplaceCase& c, std::ostream* os) { *os << c.name; }

class ReplaceAllTest : public testing::TestWithParam<ReplaceCase> {};

TEST_P(ReplaceAllTest, GivesExpectedText) {
  const ReplaceCase& c = GetParam();
  EXPECT_EQ(ReplaceAll(c.text, c.find, c.replacement, c.rule), c.expected);
}

constexpr CaseRule kExact = CaseRule::kExact;
constexpr CaseRule kIgnore = CaseRule::kIgnoreAsciiCase;

// The last argument names each instance after its `name` field, so each name must be unique and
// usable as a test name. In "TrailByteIsComparedExactly", the find's walk pairs 0xB0 with 0x41,
// and 0x41 differs from the text's 0x61. In "FinalLoneLeadByteKeptOneByteFind", the walk matches
// at 0 and 1, then stops at the lone 0xC1, which the tail copy keeps.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReplaceAllTest,
    testing::Values(
        ReplaceCase{"ExactLeavesOtherCases", "<br><Br><BR>", "<br>", "<BR>", kExact,
                    "<BR><Br><BR>"},
        ReplaceCase{"IgnoringCaseMatchesAnyCase", "abc aBc ABC", "ABC", "x", kIgnore, "x x x"},
        ReplaceCase{"TrailByteIsComparedExactly", "\xB0\x61", "\xB0\x41", "x", kIgnore, "\xB0\x61"},
        ReplaceCase{"FullWidthLettersAreNotFolded", Gbk("Ａ"), Gbk("ａ"), "x", kIgnore, Gbk("Ａ")},
        ReplaceCase{"LetterNeverMatchesTrailByte", "\xB0\x41", "A", "x", kIgnore, "\xB0\x41"},
        ReplaceCase{"EmptyFindChangesNothing", "abc", "", "x", kIgnore, "abc"},
        ReplaceCase{"EmptyTextStaysEmpty", "", "a", "x", kIgnore, ""},
        ReplaceCase{"FindLongerThanText", "ab", "abc", "x", kIgnore, "ab"},
        ReplaceCase{"NonOverlappingLeftToRight", "aaaa", "aa", "b", kExact, "bb"},
        ReplaceCase{"ThreeAsOnceAtStart", "aaa", "aa", "b", kExact, "ba"},
        ReplaceCase{"ReplacementIsNotSearchedAgain", "a", "a", "aa", kExact, "aa"},
        ReplaceCase{"EmptyReplacementDeletes", Gbk("美丽的花"), Gbk("美丽"), "", kIgnore,
                    Gbk("的花")},
        ReplaceCase{"FinalLoneLeadByteKept", "a\xB0", "\xB0", "x", kExact, "a\xB0"},
        ReplaceCase{"FinalLoneLeadByteKeptOneByteFind", "aa\xC1", "a", "b", kExact, "bb\xC1"},
        ReplaceCase{"MatchNeverStartsOnTrailByte", Gbk("啊"), "\xA1", "x", kExact, Gbk("啊")},
        // 0x80 (the euro sign) is a character of one byte: the character after it is
        // read on its own boundary.
        ReplaceCase{"EuroSignIsOneByte", "\x80" + Gbk("中国"), Gbk("中"), Gbk("美"), kExact,
                    "\x80" + Gbk("美国")},
        ReplaceCase{"ByteFFIsOneByte", "\xFF" + Gbk("中"), Gbk("中"), "z", kExact, "\xFFz"}),
    [](const testing::TestParamInfo<ReplaceCase>& param_info) { return param_info.param.name; });

TEST(SplitTextTest, FollowsTheDelimiterRules) {
  const std::string stop = Gbk("。");
  const std::string a = Gbk("甲"), b = Gbk("乙");
  EXPECT_EQ(SplitText("", stop), TextList{});
  EXPECT_EQ(SplitText("abc", ""), TextList{"abc"});
  EXPECT_EQ(SplitText(a + stop + b + stop, stop), (TextList{a, b}));
  EXPECT_EQ(SplitText(a + stop + b, stop), (TextList{a, b}));
  // A leading delimiter yields an empty first item, while a trailing one (581) adds no empty last
  // item.
  EXPECT_EQ(SplitText(stop + a, stop), (TextList{"", a}));
  EXPECT_EQ(SplitText(a + stop + stop + b, stop), (TextList{a, "", b}));
  EXPECT_EQ(SplitText(a, stop), TextList{a});
  // At the final 0xB0 CharLengthAt gives 0, the walk stops, and the remaining "y\xB0" becomes the
  // last item.
  EXPECT_EQ(SplitText("x|y\xB0", "|"), (TextList{"x", "y\xB0"}));
  // "|" is 0x7C, a possible trail byte: it never splits a double-byte character.
  EXPECT_EQ(SplitText("\xB0|a|b", "|"), (TextList{"\xB0|a", "b"}));
}

TEST(FindTextTest, SearchesFromStartOnCharacterBoundaries) {
  EXPECT_EQ(FindText("ab/cd/ef/g", "/", 4), 6);
  // Start 11 gives begin 10, which equals the size, so the result is -1.
  EXPECT_EQ(FindText("ab/cd/ef/g", "/", 11), -1);
  // An empty find gives 1 whatever the start; at 595 start 4 lies past "abc" and gives -1 first.
  EXPECT_EQ(FindText("ab/cd/ef/g", "", 5), 1);
  EXPECT_EQ(FindText("abc", "", 4), -1);
  // Start 0 counts as 1, and the default rule ignores case.
  EXPECT_EQ(FindText("abc", "B", 0), 2);
  EXPECT_EQ(FindText("abc", "B", 1, CaseRule::kExact), -1);
  // The walk steps over the pair 0xB0 0x41, so the first match is the lone "A" at byte 3.
  EXPECT_EQ(FindText("\xB0\x41"
                     "A",
                     "A"),
            3);
  EXPECT_EQ(FindText("a\xB0", "\xB0"), -1);
}

TEST(CuttingTest, ClampsPositionsAndCounts) {
  // Start 5 takes substr(4, 10), which the end clamps to "ef".
  EXPECT_EQ(MidBytes("abcdef", 5, 10), "ef");
  EXPECT_EQ(MidBytes("abcdef", 0, 2), "");
  EXPECT_EQ(MidBytes("abcdef", 7, 2), "");
  EXPECT_EQ(MidBytes("abcdef", 2, 0), "");
  EXPECT_EQ(LeftBytes("abc", 2), "ab");
  EXPECT_EQ(LeftBytes("abc", 9), "abc");
  EXPECT_EQ(LeftBytes("abc", -1), "");
  EXPECT_EQ(RightBytes("abc", 2), "bc");
  EXPECT_EQ(RightBytes("abc", 9), "abc");
  EXPECT_EQ(RightBytes("abc", 0), "");
  EXPECT_EQ(ReplaceRange("http://x.cn", 1, 7), "x.cn");
  EXPECT_EQ(ReplaceRange("abc", 0, 1, "X"), "Xbc");
  EXPECT_EQ(ReplaceRange("abc", 9, 1, "X"), "abcX");
  EXPECT_EQ(ReplaceRange("abc", 2, 99, ""), "a");
  EXPECT_EQ(ReplaceRange("abc", 2, -3, "X"), "aXbc");
  // Cutting works on bytes and may split a double-byte character.
  EXPECT_EQ(LeftBytes(Gbk("中"), 1), "\xD6");
}

TEST(CaseTest, FoldsSingleByteLettersOnly) {
  EXPECT_EQ(AsciiUpper("a" + Gbk("中") + "b"), "A" + Gbk("中") + "B");
  EXPECT_EQ(AsciiUpper(Gbk("ａ") + "\xB0\x61"), Gbk("ａ") + "\xB0\x61");
  EXPECT_EQ(AsciiLower("AbC\xB0\x41"), "abc\xB0\x41");
  EXPECT_EQ(CompareText("ABC", "abc", CaseRule::kIgnoreAsciiCase), 0);
  EXPECT_NE(CompareText("ABC", "abc", CaseRule::kExact), 0);
  // The trail bytes differ in ASCII case but are compared exactly.
  EXPECT_NE(CompareText("\xB0\x41", "\xB0\x61", CaseRule::kIgnoreAsciiCase), 0);
  EXPECT_LT(CompareText("ab", "abc", CaseRule::kExact), 0);
  EXPECT_GT(CompareText("b", "abc", CaseRule::kExact), 0);
}

TEST(SmallOperationsTest, GiveTheirValues) {
  EXPECT_EQ(IntToText(-12), "-12");
  EXPECT_EQ(IntToText(0), "0");
  EXPECT_EQ(CharFromCode(0x141), "A");
  EXPECT_EQ(CharFromCode(0), "");
  EXPECT_EQ(SpaceText(3), "   ");
  EXPECT_EQ(SpaceText(0), "");
  EXPECT_EQ(ByteLength(Gbk("中a")), 3);
  EXPECT_EQ(ConcatText({"a", "", "bc"}), "abc");
  EXPECT_TRUE(TextEquals("", std::string_view()));
  EXPECT_EQ(IntegerDivide(7, 2), 3);
  EXPECT_EQ(IntegerDivide(5, 2), 2);
  EXPECT_EQ(IntegerDivide(-3, 2), -1);
  // The death test matches the message written to standard error before the abort.
  EXPECT_DEATH(IntegerDivide(1, 0), Gbk("不能整除于零"));
}

TEST(BytesTest, StopAtZeroAndClamp) {
  EXPECT_EQ(BytesToText(std::string("A\0B", 3)), "A");
  EXPECT_EQ(BytesToText(std::string("\0A", 2)), "");
  EXPECT_EQ(BytesToText(""), "");
  EXPECT_EQ(ToBytes("ab"), "ab");
  EXPECT_EQ(ZeroBytes(2), std::string("\0\0", 2));
  EXPECT_EQ(ZeroBytes(-1), "");
  EXPECT_EQ(BytesPrefix("abc", 2), "ab");
  EXPECT_EQ(BytesPrefix("abc", 9), "abc");
  EXPECT_EQ(BytesPrefix("abc", -1), "");
  EXPECT_EQ(ConcatBytes({std::string("a\0", 2), "b"}), std::string("a\0b", 3));
}

TEST(ParseNumberTest, ReadsLeadingDecimalNumberAfterFullWidthMapping) {
  EXPECT_EQ(ParseNumber(Gbk("８０８０")), 8080);
  EXPECT_EQ(ParseNumber("3.0abc"), 3.0);
  EXPECT_EQ(ParseNumber("  -2.5e2x"), -250.0);
  EXPECT_EQ(ParseNumber(Gbk("　－１．５")), -1.5);
  EXPECT_EQ(ParseNumber("abc"), 0.0);
  // The scan reads only "0" and stops at 'x', so the value is 0 because the number is 0, not
  // because no number was found.
  EXPECT_EQ(ParseNumber("0x10"), 0.0);
  EXPECT_EQ(ParseNumber("inf"), 0.0);
  EXPECT_EQ(ParseNumber("4e"), 4.0);
  EXPECT_EQ(ParseNumber(""), 0.0);
  EXPECT_FLOAT_EQ(ParseFloat("3.1"), 3.1f);
}

// The same reading, telling "no number" apart from a zero.
TEST(ParseNumberTest, ReadLeadingNumberTellsNoNumberFromZero) {
  EXPECT_EQ(ReadLeadingNumber("0"), 0.0);
  EXPECT_EQ(ReadLeadingNumber(Gbk("３．１\r\nx")), 3.1);
  EXPECT_EQ(ReadLeadingNumber("1e39"), 1e39);
  // " e5" skips the space but has no digits, so it gives no number.
  for (const char* text : {"", "abc", "inf", "nan", "-", ".", " e5"}) {
    EXPECT_EQ(ReadLeadingNumber(text), std::nullopt) << text;
  }
}

TEST(RandomTest, RangeRulesAndReproducibleSeeding) {
  EXPECT_EQ(RandomInRange(1, 1), 1);
  EXPECT_EQ(RandomInRange(-5, 0), 0);
  std::set<int> seen;
  for (int i = 0; i < 500; ++i) {
    // With bounds swapped, 500 draws over the span 1..5 are expected to reach all five values
    // (698).
    const int r = RandomInRange(5, 1);
    ASSERT_GE(r, 1);
    ASSERT_LE(r, 5);
    seen.insert(r);
  }
  EXPECT_EQ(seen.size(), 5u);

  // Two reseeds at the same tick differ thanks to the reseed counter; a fixed tick
  // source replays the same sequence.
  const auto draws = [] {
    // With a tick of 42, the two seeds are 42 and 184, so the two draws differ. A second call
    // resets the counter and repeats them.
    SetTickSource([] { return 42u; });
    std::vector<int> values;
    for (int round = 0; round < 2; ++round) {
      SeedRandom();
      values.push_back(RandomInRange(0, 1 << 30));
    }
    return values;
  };
  const std::vector<int> first = draws();
  EXPECT_NE(first[0], first[1]);
  EXPECT_EQ(draws(), first);
  // Restores the steady clock for later tests.
  SetTickSource(nullptr);
}

TEST(PendingEventsTest, HookRunsWhenInstalledAndThrottles) {
  int calls = 0;
  SetPendingEventsHook([&] { ++calls; });
  ProcessPendingEvents();
  EXPECT_EQ(calls, 1);
  // The clock is read only on calls 16, 32, 48 and 64, and each read finds less than 20 ms since
  // the call at 720.
  for (int i = 0; i < 64; ++i) ProcessPendingEventsThrottled();
  EXPECT_EQ(calls, 1);  // well under 20 ms since the last call
  SetPendingEventsHook(nullptr);
  ProcessPendingEvents();
  EXPECT_EQ(calls, 1);
}

}  // namespace
}  // namespace qinghe
