#include "engine/exchange_marks.h"

#include <gtest/gtest.h>

#include "testsupport/gbk_literal.h"

namespace qinghe {
namespace {

// "[" and "]" stand for the mark bytes in the cases below.
GbkText Marked(const std::string& utf8) {
  GbkText text = Gbk(utf8);
  for (char& c : text) {
    if (c == '[') c = kMarkOpen;
    if (c == ']') c = kMarkClose;
  }
  return text;
}

TEST(ExchangeMarksTest, InsertsAndRemovesMarksAroundPlaces) {
  const GbkText text = Gbk("美丽的花很漂亮");
  const GbkText marked = InsertMarks(text, {{0, 4}, {6, 6}, {10, 14}});
  EXPECT_EQ(marked, Marked("[美丽]的花很[漂亮]"));
  EXPECT_TRUE(HasMarkBytes(marked));
  EXPECT_FALSE(HasMarkBytes(text));
  EXPECT_EQ(RemoveMarks(marked), text);
}

TEST(ExchangeMarksTest, OnlyWordsShownAsTextBecomeHighlighted) {
  struct Case {
    const char* marked;
    const char* html;
  };
  const Case cases[] = {
      {"<p>[美丽]的花</p>", "<p><m>美丽</m>的花</p>"},
      {"[美丽]的[花]", "<m>美丽</m>的<m>花</m>"},
      // Title and textarea content is plain text to the browser: a tag there would show.
      {"<title>[美丽]</title><p>[美丽]", "<title>美丽</title><p><m>美丽</m>"},
      {"<TEXTAREA>[花]</textarea>", "<TEXTAREA>花</textarea>"},
      {"<noscript>[花]</noscript>[花]", "<noscript>花</noscript><m>花</m>"},
      // Marks around or inside markup, or unpaired, are dropped.
      {"[美<b>丽]", "美<b>丽"},
      {"<a title=\"[美丽]\">花</a>", "<a title=\"美丽\">花</a>"},
      {"<!-- [美丽] -->", "<!-- 美丽 -->"},
      {"[美丽[的]花", "美丽<m>的</m>花"},
      {"美丽]的[花", "美丽的花"},
      {"[]花", "花"},
      {"&amp;[美丽]&lt;", "&amp;<m>美丽</m>&lt;"},
  };
  for (const Case& c : cases) {
    const GbkText marked = Marked(c.marked);
    EXPECT_EQ(MarksToHtml(marked, "<m>", "</m>"), Gbk(c.html)) << c.marked;
    EXPECT_EQ(MarksToHtml(marked, "", ""), RemoveMarks(marked)) << c.marked;
  }
}

TEST(ExchangeMarksTest, NumberedMarksKeepTheirPlaceNumberWhenMoved) {
  const GbkText text = Gbk("美丽的花。很快乐。");
  const GbkText marked = InsertNumberedMarks(text, {{0, 4}, {6, 6}, {12, 16}});
  EXPECT_TRUE(HasMarkBytes(marked));
  EXPECT_EQ(RemoveMarks(marked), text);
  // The two sentences swapped, as the sentence shuffle may: each word keeps its number.
  const std::size_t second = marked.find(Gbk("很"));
  const GbkText moved = marked.substr(second) + marked.substr(0, second);
  const auto numbered = [](int number) { return GbkText("<m" + std::to_string(number) + ">"); };
  EXPECT_EQ(MarksToHtml(moved, numbered, "</m>"), Gbk("很<m2>快乐</m>。<m0>美丽</m>的花。"));
  EXPECT_EQ(RemoveMarks(moved), Gbk("很快乐。美丽的花。"));
  // Without the end of the number the digits are text; plain marks have no number.
  const GbkText unnumbered = Marked("[12花]");
  EXPECT_EQ(MarksToHtml(unnumbered, numbered, "</m>"), Gbk("<m-1>12花</m>"));
  EXPECT_EQ(RemoveMarks(unnumbered), Gbk("12花"));
}

}  // namespace
}  // namespace qinghe
