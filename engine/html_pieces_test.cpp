/*
 * Tests SplitHtml by turning each split into a tagged string with Describe and comparing it with
 * the expected one, over a table of cases fed to a parameterized suite. A separate test splits a
 * long article and checks that the pending-events hook ran during the split.
 */
#include "engine/html_pieces.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/gbk_text.h"

namespace qinghe {
namespace {

// The pieces written as T[...] for text, R[...] for references and M[...] for markup.
std::string Describe(std::string_view html) {
  std::string out;
  // Because the pieces cover the input in order, the bracketed parts of an expected string, read
  // together, give back the input, so each case also checks that nothing is lost or doubled.
  for (const HtmlPiece& piece : SplitHtml(html)) {
    const char kind = piece.kind == HtmlPiece::Kind::kText        ? 'T'
                      : piece.kind == HtmlPiece::Kind::kReference ? 'R'
                                                                  : 'M';
    out += kind;
    // substr takes a length, so the byte range [begin, end) becomes end - begin.
    out += "[" + std::string(html.substr(piece.begin, piece.end - piece.begin)) + "]";
  }
  return out;
}

struct SplitCase {
  const char* name;
  std::string html, pieces;
};

// gtest uses this to print a failing parameter, so it is reported by its case name rather than as
// raw bytes.
void PrintTo(const SplitCase& c, std::ostream* os) { *os << c.name; }

class SplitHtmlTest : public testing::TestWithParam<SplitCase> {};

TEST_P(SplitHtmlTest, CutsTextFromMarkup) {
  EXPECT_EQ(Describe(GetParam().html), GetParam().pieces);
}

// The final lambda names each generated test after its case, so case names must be unique and made
// only of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, SplitHtmlTest,
    testing::Values(SplitCase{"Empty", "", ""}, SplitCase{"PlainText", "abc", "T[abc]"},
                    SplitCase{"Tags", "<p>a</p>", "M[<p>]T[a]M[</p>]"},
                    SplitCase{"QuotedGreaterThan", "<a title=\"x>y\" b='>'>z",
                              "M[<a title=\"x>y\" b='>'>]T[z]"},
                    SplitCase{"UnquotedValue", "<a b=c>d", "M[<a b=c>]T[d]"},
                    SplitCase{"QuoteNotAfterEquals", "<a \"b>c", "M[<a \"b>]T[c]"},
                    SplitCase{"Comment", "a<!-- <b> -->c", "T[a]M[<!-- <b> -->]T[c]"},
                    SplitCase{"AbruptComments", "<!-->a<!--->b", "M[<!-->]T[a]M[<!--->]T[b]"},
                    SplitCase{"DoctypeAndProcessing", "<!DOCTYPE html><?xml x?>a",
                              "M[<!DOCTYPE html>]M[<?xml x?>]T[a]"},
                    SplitCase{"EmptyEndTag", "a</>b", "T[a]M[</>]T[b]"},
                    SplitCase{"BogusEndTag", "a</ b>c", "T[a]M[</ b>]T[c]"},
                    SplitCase{"LessThanAsText", "a < b <3", "T[a < b <3]"},
                    SplitCase{"LessThanAtEnd", "a<", "T[a<]"},
                    SplitCase{"EndTagOpenerAtEnd", "a</", "T[a</]"},
                    SplitCase{"Script", "<script>if (a<b) x='</p>';</script>c",
                              "M[<script>if (a<b) x='</p>';</script>]T[c]"},
                    SplitCase{"ScriptAnyCase", "<SCRIPT type=x>a</sCrIpT >b",
                              "M[<SCRIPT type=x>a</sCrIpT >]T[b]"},
                    SplitCase{"ScriptNeedsWholeEndTagName", "<script>a</scripts>b</script>c",
                              "M[<script>a</scripts>b</script>]T[c]"},
                    SplitCase{"ScriptsIsNotScript", "<scripts>a", "M[<scripts>]T[a]"},
                    SplitCase{"Style", "<style>p{color:red}</style>p",
                              "M[<style>p{color:red}</style>]T[p]"},
                    SplitCase{"References", "&amp;&#123;&#x4E00;&#X4e;&nbsp;",
                              "R[&amp;]R[&#123;]R[&#x4E00;]R[&#X4e;]R[&nbsp;]"},
                    SplitCase{"NotReferences", "a&b &; &#; &#x; &#xZ; &amp &#12a;",
                              "T[a&b &; &#; &#x; &#xZ; &amp &#12a;]"},
                    SplitCase{"AmpersandBeforeDoubleByte", "&\xC3\xC0;", "T[&\xC3\xC0;]"},
                    SplitCase{"UnclosedTagRunsToEnd", "a<p class=\"b", "T[a]M[<p class=\"b]"},
                    SplitCase{"UnclosedCommentRunsToEnd", "a<!-- b", "T[a]M[<!-- b]"},
                    SplitCase{"UnclosedScriptRunsToEnd", "a<script>b", "T[a]M[<script>b]"},
                    SplitCase{"UnclosedScriptStartTag", "a<script", "T[a]M[<script]"},
                    SplitCase{"DoubleByteTextAroundTags", "\xC3\xC0<b>\xC0\xF6</b>",
                              "T[\xC3\xC0]M[<b>]T[\xC0\xF6]M[</b>]"}),
    [](const testing::TestParamInfo<SplitCase>& param_info) { return param_info.param.name; });

// Splitting a long article lets the window handle its events on the way.
TEST(SplitHtmlLongTest, LetsTheWindowHandleEvents) {
  std::string article;
  // Each repeat splits into five pieces, M[<p>] T[text ] R[&amp;] T[ more] M[</p>], so 200000
  // repeats give the 1000000 pieces checked below.
  for (int i = 0; i < 200000; ++i) article += "<p>text &amp; more</p>";
  int calls = 0;
  // The lambda holds `calls` by reference, so the hook is cleared right after the split, before
  // `calls` goes out of scope.
  SetPendingEventsHook([&] { ++calls; });
  const std::vector<HtmlPiece> pieces = SplitHtml(article);
  SetPendingEventsHook(nullptr);
  EXPECT_EQ(pieces.size(), 1000000u);
  // Only requires at least one call and does not fix a number, so the test does not depend on how
  // often events are handled.
  EXPECT_GT(calls, 0);
}

}  // namespace
}  // namespace qinghe
