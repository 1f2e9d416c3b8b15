/*
 * Finds an article's blocks and its paragraphs of two or more sentences, as byte spans of the code
 * page 936 source, by parsing it with gumbo. ParserInput makes a text of the same length that
 * gumbo can read, so every offset gumbo reports is an offset of the article; Reader parses that
 * text as body content and keeps the tree. SourceSpan maps a node to its source bytes and refuses
 * nodes the parser made up or moved. Children lists a container's nodes in source order, and
 * WalkRuns splits them into inline runs and block children for both ReadBlocks and ReadParagraphs.
 * The string passed in must outlive the Reader, whose spans index it.
 */
#include "engine/article_structure.h"

#include <gumbo.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>

#include "base/gbk_text.h"
#include "engine/html_pieces.h"

namespace qinghe {
namespace {

constexpr std::string_view kFullStop = "\xA1\xA3";  // 。

// The parser reads UTF-8. The article is given to it as a text of the same length in
// which each double-byte character is one two-byte UTF-8 letter (é) and every other byte
// that is not ASCII is "_": the parser's offsets are then offsets of the article, and it
// sees the article's markup exactly as it stands.
std::string ParserInput(std::string_view gbk) {
  // Each character keeps its length: a double-byte character becomes the two bytes of é, and any
  // other non-ASCII byte becomes one '_'. For "<p>" followed by a Han character, é sits at offsets
  // 3 and 4 just as the character did, and the ASCII markup is copied unchanged.
  std::string input(gbk);
  for (std::size_t i = 0; i < gbk.size();) {
    const std::size_t length = CharLengthAt(gbk, i);
    if (length == 2) {
      input[i] = '\xC3';
      input[i + 1] = '\xA9';
      i += 2;
      continue;
    }
    // A non-ASCII byte that does not start a two-byte character would be invalid UTF-8 to the
    // parser; replaced by '_', it reads as plain text.
    if (static_cast<unsigned char>(gbk[i]) >= 0x80) input[i] = '_';
    ++i;
  }
  return input;
}

// Frees the whole parse tree. The options Reader parses with differ from the defaults only in the
// fragment fields, so the default options name the same allocator.
struct ParseDeleter {
  void operator()(GumboOutput* output) const {
    gumbo_destroy_output(&kGumboDefaultOptions, output);
  }
};

// Gumbo gives template elements their own node type but the same element data, so both count as
// elements.
bool IsElement(const GumboNode* node) {
  return node->type == GUMBO_NODE_ELEMENT || node->type == GUMBO_NODE_TEMPLATE;
}

GumboTag TagOf(const GumboNode* node) {
  return IsElement(node) ? node->v.element.tag : GUMBO_TAG_UNKNOWN;
}

int HeadingLevel(GumboTag tag) {
  switch (tag) {
    case GUMBO_TAG_H1:
      return 1;
    case GUMBO_TAG_H2:
      return 2;
    case GUMBO_TAG_H3:
      return 3;
    case GUMBO_TAG_H4:
      return 4;
    case GUMBO_TAG_H5:
      return 5;
    case GUMBO_TAG_H6:
      return 6;
    default:
      return 0;
  }
}

// A child with one of these tags ends the inline run before it and becomes a block of its own in
// WalkRuns; headings count through the default case.
bool IsBlockTag(GumboTag tag) {
  switch (tag) {
    case GUMBO_TAG_ADDRESS:
    case GUMBO_TAG_ARTICLE:
    case GUMBO_TAG_ASIDE:
    case GUMBO_TAG_BLOCKQUOTE:
    case GUMBO_TAG_CENTER:
    case GUMBO_TAG_DETAILS:
    case GUMBO_TAG_DD:
    case GUMBO_TAG_DIV:
    case GUMBO_TAG_DL:
    case GUMBO_TAG_DT:
    case GUMBO_TAG_FIELDSET:
    case GUMBO_TAG_FIGCAPTION:
    case GUMBO_TAG_FIGURE:
    case GUMBO_TAG_FOOTER:
    case GUMBO_TAG_FORM:
    case GUMBO_TAG_HEADER:
    case GUMBO_TAG_HGROUP:
    case GUMBO_TAG_HR:
    case GUMBO_TAG_LI:
    case GUMBO_TAG_MAIN:
    case GUMBO_TAG_MENU:
    case GUMBO_TAG_NAV:
    case GUMBO_TAG_OL:
    case GUMBO_TAG_P:
    case GUMBO_TAG_PRE:
    case GUMBO_TAG_SECTION:
    case GUMBO_TAG_SUMMARY:
    case GUMBO_TAG_TABLE:
    case GUMBO_TAG_CAPTION:
    case GUMBO_TAG_THEAD:
    case GUMBO_TAG_TBODY:
    case GUMBO_TAG_TFOOT:
    case GUMBO_TAG_TR:
    case GUMBO_TAG_TD:
    case GUMBO_TAG_TH:
    case GUMBO_TAG_UL:
    case GUMBO_TAG_TEXTAREA:
      return true;
    default:
      return HeadingLevel(tag) > 0;
  }
}

// Elements whose sentences stay as they are.
bool KeepsItsSentences(GumboTag tag) {
  // ReadParagraphs does not descend into these, so their text never yields paragraphs.
  switch (tag) {
    case GUMBO_TAG_PRE:
    case GUMBO_TAG_TEXTAREA:
    case GUMBO_TAG_SCRIPT:
    case GUMBO_TAG_STYLE:
    case GUMBO_TAG_TEMPLATE:
    case GUMBO_TAG_SVG:
    case GUMBO_TAG_MATH:
    case GUMBO_TAG_SELECT:
      return true;
    default:
      return HeadingLevel(tag) > 0;
  }
}

// Nodes that are no content of their own: they travel with the content around them but
// neither make a block nor start one.
bool IsFiller(const GumboNode* node) {
  // Fillers neither start nor extend a run in WalkRuns, but one lying between a run's first and
  // last child is still inside the run's span.
  switch (node->type) {
    case GUMBO_NODE_WHITESPACE:
    case GUMBO_NODE_COMMENT:
      return true;
    case GUMBO_NODE_ELEMENT:
    case GUMBO_NODE_TEMPLATE:
      switch (node->v.element.tag) {
        case GUMBO_TAG_SCRIPT:
        case GUMBO_TAG_STYLE:
        case GUMBO_TAG_TEMPLATE:
        case GUMBO_TAG_NOSCRIPT:
        case GUMBO_TAG_LINK:
        case GUMBO_TAG_META:
        case GUMBO_TAG_BASE:
          return true;
        default:
          return false;
      }
    default:
      return false;
  }
}

// These are the insertion flags of nodes the parser created or moved away from their place in the
// source; SourceSpan gives such nodes no span. Implied elements are not among them, so an element
// the parser only implied is spanned by its children.
constexpr unsigned kMovedByParser =
    GUMBO_INSERTION_RECONSTRUCTED_FORMATTING_ELEMENT | GUMBO_INSERTION_ADOPTION_AGENCY_CLONED |
    GUMBO_INSERTION_ADOPTION_AGENCY_MOVED | GUMBO_INSERTION_FOSTER_PARENTED |
    GUMBO_INSERTION_CONVERTED_FROM_END_TAG | GUMBO_INSERTION_FROM_ISINDEX;

// Parses once in the constructor and reads both views from the same tree. input_ is declared
// before output_, so the tree is destroyed before the text its string pieces point into.
class Reader {
 public:
  // Parsing as a fragment in the body context puts the article's top-level nodes under the root,
  // which is where Read starts.
  explicit Reader(std::string_view html) : html_(html), input_(ParserInput(html)) {
    GumboOptions options = kGumboDefaultOptions;
    options.fragment_context = GUMBO_TAG_BODY;
    options.fragment_namespace = GUMBO_NAMESPACE_HTML;
    output_.reset(gumbo_parse_with_options(&options, input_.data(), input_.size()));
  }

  ArticleStructure Read() {
    ArticleStructure structure;
    // A failed parse gives an empty structure.
    if (!output_ || !output_->root) return structure;
    ReadBlocks(output_->root, structure.blocks);
    ReadParagraphs(output_->root, structure.paragraphs);
    // Every paragraph pushed has at least two sentences, so front() always has an element; sorting
    // by the first sentence's start gives source order.
    std::sort(structure.paragraphs.begin(), structure.paragraphs.end(),
              [](const ArticleParagraph& a, const ArticleParagraph& b) {
                return a.sentences.front().begin < b.sentences.front().begin;
              });
    return structure;
  }

 private:
  // The bytes of a node as it stands in the source, checked to hold its descendants in
  // source order. Nothing when the parser made the node up, moved it or reordered its
  // content; an empty span for an element that the parser implied and left empty.
  struct Span {
    bool ok = false;
    bool empty = false;
    TextSpan span;
  };

  std::size_t Offset(const char* p) const { return static_cast<std::size_t>(p - input_.data()); }

  Span SourceSpan(const GumboNode* node) const {
    // For example, in "<p>a<b>c</b></p>" the start tag covers 0–3, the text 3–4, <b> 4–12 and the
    // end tag 12–16, so the p spans 0–16. A child that starts before the span reached so far, or
    // an end tag before it, means reordered content and fails the whole node.
    if (node->parse_flags & kMovedByParser) return {};
    if (!IsElement(node)) {
      const GumboStringPiece& text = node->v.text.original_text;
      // A text node without original text did not come from the source.
      if (text.data == nullptr) return {};
      const std::size_t begin = Offset(text.data);
      return {true, false, {begin, begin + text.length}};
    }
    const GumboElement& element = node->v.element;
    bool started = element.original_tag.length > 0;
    TextSpan span;
    if (started) {
      span.begin = Offset(element.original_tag.data);
      span.end = span.begin + element.original_tag.length;
    }
    for (unsigned i = 0; i < element.children.length; ++i) {
      const Span child = SourceSpan(static_cast<const GumboNode*>(element.children.data[i]));
      if (!child.ok) return {};
      if (child.empty) continue;
      if (!started) {
        span = child.span;
        started = true;
        continue;
      }
      if (child.span.begin < span.end) return {};
      span.end = child.span.end;
    }
    if (element.original_end_tag.length > 0) {
      const std::size_t end_tag = Offset(element.original_end_tag.data);
      // An element with only an end tag and no content in the source starts at that tag.
      if (!started) {
        span.begin = end_tag;
        started = true;
      } else if (end_tag < span.end) {
        return {};
      }
      span.end = end_tag + element.original_end_tag.length;
    }
    // An element with no tags and no content was implied and left empty; callers skip it.
    if (!started) return {true, true, {}};
    return {true, false, span};
  }

  struct Child {
    const GumboNode* node;
    TextSpan span;
  };

  // The children of `container` with their spans, in source order; nothing when one of
  // them is out of its place.
  std::optional<std::vector<Child>> Children(const GumboNode* container) const {
    // reached is the end of the last spanned child. A child that starts before it, or a child with
    // no span, rejects the whole container, so neither blocks nor paragraphs are read from it.
    if (!IsElement(container)) return std::nullopt;
    const GumboVector& nodes = container->v.element.children;
    std::vector<Child> children;
    std::size_t reached = 0;
    for (unsigned i = 0; i < nodes.length; ++i) {
      const auto* node = static_cast<const GumboNode*>(nodes.data[i]);
      const Span span = SourceSpan(node);
      if (!span.ok || (!span.empty && span.span.begin < reached)) return std::nullopt;
      if (span.empty) continue;
      reached = span.span.end;
      children.push_back({node, span.span});
    }
    return children;
  }

  // A stretch of inline children between block children and <br> tags: [first, last] are
  // the indices of its first and last child that is no filler.
  struct Run {
    std::size_t first;
    std::size_t last;
  };

  // Calls `on_run` for each run and `on_block` for each block child, in order.
  template <typename OnRun, typename OnBlock>
  static void WalkRuns(const std::vector<Child>& children, OnRun on_run, OnBlock on_block) {
    // kNone marks a run with no content child yet, so fillers alone between two blocks flush
    // nothing. For example, the children text, comment, <p>, <br>, <em> give the run [0, 0], the
    // block 2, nothing for the <br>, and the run [4, 4].
    constexpr std::size_t kNone = static_cast<std::size_t>(-1);
    Run run{kNone, kNone};
    const auto flush = [&] {
      if (run.first != kNone) on_run(run);
      run = {kNone, kNone};
    };
    for (std::size_t i = 0; i < children.size(); ++i) {
      const GumboTag tag = TagOf(children[i].node);
      if (IsBlockTag(tag)) {
        flush();
        on_block(i);
      } else if (tag == GUMBO_TAG_BR) {
        flush();
      } else if (!IsFiller(children[i].node)) {
        if (run.first == kNone) run.first = i;
        run.last = i;
      }
    }
    flush();
  }

  // `span` without the white space at its ends.
  TextSpan Trimmed(TextSpan span) const {
    // These are HTML's white space characters. html_ and input_ share offsets, so the span is
    // checked against the article itself.
    const auto space = [this](std::size_t i) {
      const char c = html_[i];
      return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f';
    };
    while (span.begin < span.end && space(span.begin)) ++span.begin;
    while (span.end > span.begin && space(span.end - 1)) --span.end;
    return span;
  }

  // Calls `on_stop` with the end of each "。" of the text `span`.
  template <typename OnStop>
  void ForEachFullStop(TextSpan span, OnStop on_stop) const {
    // Stepping one character at a time matches 。 only where a character starts, never across a
    // trail byte and the next lead. A length of 0 ends the scan instead of looping in place.
    for (std::size_t p = span.begin; p < span.end;) {
      const std::size_t length = CharLengthAt(html_, p);
      if (length == 0) break;
      if (html_.substr(p, kFullStop.size()) == kFullStop) on_stop(p + kFullStop.size());
      p += length;
    }
  }

  // True when the last text inside `element`, white space aside, ends with "。".
  bool EndsWithFullStop(const GumboNode* element) const {
    const GumboVector& nodes = element->v.element.children;
    // Walks back from the last child, skipping white space and comments. A last element decides by
    // its own last text, and any other kind of node gives false.
    for (unsigned i = nodes.length; i-- > 0;) {
      const auto* node = static_cast<const GumboNode*>(nodes.data[i]);
      if (node->type == GUMBO_NODE_WHITESPACE || node->type == GUMBO_NODE_COMMENT) continue;
      if (IsElement(node)) return EndsWithFullStop(node);
      if (node->type != GUMBO_NODE_TEXT) return false;
      const std::size_t begin = Offset(node->v.text.original_text.data);
      const TextSpan text = Trimmed({begin, begin + node->v.text.original_text.length});
      std::size_t last_stop = 0;
      ForEachFullStop(text, [&](std::size_t end) { last_stop = end; });
      // The trimmed text must be non-empty and end exactly at its last stop, so "。 " counts and
      // "。x" does not.
      return last_stop == text.end && text.end > text.begin;
    }
    return false;
  }

  void ReadBlocks(const GumboNode* container, std::vector<ArticleBlock>& blocks) const {
    // A container with children out of order leaves `blocks` as it was, which for the root is
    // empty.
    const std::optional<std::vector<Child>> children = Children(container);
    if (!children) return;
    std::vector<ArticleBlock> found;
    WalkRuns(
        *children,
        [&](Run run) {
          found.push_back(
              {Trimmed({(*children)[run.first].span.begin, (*children)[run.last].span.end})});
        },
        [&](std::size_t i) {
          found.push_back({(*children)[i].span, HeadingLevel(TagOf((*children)[i].node))});
        });
    // When the only block found is a div, section, article, main or center whose span is exactly
    // that block, that element's own blocks replace it, and the check repeats inside. For
    // "<div><p>a</p><p>b</p></div>" the blocks are the two p elements.
    if (found.size() == 1 && found.front().heading_level == 0) {
      for (const Child& child : *children) {
        const GumboTag tag = TagOf(child.node);
        const bool container_tag = tag == GUMBO_TAG_DIV || tag == GUMBO_TAG_SECTION ||
                                   tag == GUMBO_TAG_ARTICLE || tag == GUMBO_TAG_MAIN ||
                                   tag == GUMBO_TAG_CENTER;
        if (container_tag && child.span.begin == found.front().span.begin &&
            child.span.end == found.front().span.end) {
          return ReadBlocks(child.node, blocks);
        }
      }
    }
    // Otherwise the blocks found here replace whatever `blocks` held.
    blocks = std::move(found);
  }

  void ReadParagraphs(const GumboNode* container, std::vector<ArticleParagraph>& out) const {
    const std::optional<std::vector<Child>> children = Children(container);
    if (!children) return;
    // Elements that keep their sentences are not entered, so headings, pre, script and the like
    // give no paragraphs.
    const auto descend = [&](const GumboNode* node) {
      if (!KeepsItsSentences(TagOf(node))) ReadParagraphs(node, out);
    };
    WalkRuns(
        *children,
        [&](Run run) {
          const Child& first = (*children)[run.first];
          // A run that is a single element, such as a lone span, is entered and read inside
          // instead of being read as a paragraph itself.
          if (run.first == run.last && IsElement(first.node)) return descend(first.node);
          ArticleParagraph paragraph;
          // The first sentence starts at the run's first byte that is not white space, and each
          // later one starts where the previous one ended.
          std::size_t start = Trimmed((*children)[run.first].span).begin;
          const auto end_sentence = [&](std::size_t end) {
            paragraph.sentences.push_back({start, end});
            start = end;
          };
          for (std::size_t i = run.first; i <= run.last; ++i) {
            const Child& child = (*children)[i];
            if (child.node->type == GUMBO_NODE_TEXT) {
              // Only a 。 in the paragraph's own text nodes ends a sentence. An element ends one
              // after its end tag when its last text ends with 。, so no sentence cuts an element.
              // For "A。<b>B。</b>C" the sentences end after the first 。 and after </b>, and C,
              // after the last stop, belongs to none.
              ForEachFullStop(child.span, end_sentence);
            } else if (IsElement(child.node) && EndsWithFullStop(child.node)) {
              end_sentence(child.span.end);  // an element whose text ends a sentence
            }
          }
          // A paragraph with fewer than two sentences is dropped.
          if (paragraph.sentences.size() >= 2) out.push_back(std::move(paragraph));
        },
        [&](std::size_t i) { descend((*children)[i].node); });
  }

  std::string_view html_;
  std::string input_;
  std::unique_ptr<GumboOutput, ParseDeleter> output_;
};

}  // namespace

// The Reader is a temporary, and the result holds only offsets into `html`, not pointers into the
// parse tree.
ArticleStructure ReadArticleStructure(std::string_view html) { return Reader(html).Read(); }

// True as soon as any piece SplitHtml returns is markup; no pieces gives false.
bool HasMarkup(std::string_view text) {
  const std::vector<HtmlPiece> pieces = SplitHtml(text);
  return std::any_of(pieces.begin(), pieces.end(),
                     [](const HtmlPiece& piece) { return piece.kind == HtmlPiece::Kind::kMarkup; });
}

}  // namespace qinghe
