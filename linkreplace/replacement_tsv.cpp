/*
 * Turns replacement records into tab-separated UTF-8 text and reads them back.
 * FormatReplacementsTsv writes the header, then one line per record with the id, the tick (1 or 0)
 * and the three texts, each passed through Field. ParseReplacementsTsv drops a UTF-8 byte-order
 * mark and rejects text that is not UTF-8. It then lets SplitRows cut the text into rows that
 * remember their line numbers, skips a leading header row and checks each row field by field. The
 * records it returns carry id 0 and texts converted back with Utf8ToCarried; past the encoding
 * check, every error names `name` and the line.
 */
#include "linkreplace/replacement_tsv.h"

#include <charconv>

#include "codepage/cp936.h"
#include "codepage/text_encoding.h"

namespace qinghe {
namespace {

// Quotes the UTF-8 form of a text only when it holds a tab, a line break or a quote, doubling each
// quote inside: a"b becomes "a""b", while ab stays ab.
std::string Field(std::string_view carried) {
  std::string utf8 = CarriedToUtf8(carried);
  const bool quoted = utf8.find_first_of("\t\r\n\"") != std::string::npos;
  if (!quoted) return utf8;
  std::string out = "\"";
  for (const char c : utf8) {
    out.push_back(c);
    if (c == '"') out.push_back('"');
  }
  out.push_back('"');
  return out;
}

// Splits `text` into records of fields; a quoted field may hold tabs, line breaks and
// doubled quotes. Each record keeps the number of the line it starts on.
struct Row {
  std::size_t line = 0;
  std::vector<std::string> fields;
};

Result<std::vector<Row>> SplitRows(std::string_view text, const std::string& name) {
  std::vector<Row> rows;
  std::size_t line = 1;
  std::size_t i = 0;
  while (i < text.size()) {
    Row row;
    row.line = line;
    while (true) {
      std::string field;
      // Only a quote that opens a field starts a quoted field; a quote later in an unquoted field
      // is kept as a plain character.
      if (i < text.size() && text[i] == '"') {
        ++i;
        while (true) {
          if (i >= text.size()) {
            return Status(ErrorCode::kInvalid,
                          name + ":" + std::to_string(row.line) + ": a quoted field is not closed");
          }
          if (text[i] == '"') {
            if (i + 1 < text.size() && text[i + 1] == '"') {
              field.push_back('"');
              i += 2;
              continue;
            }
            ++i;
            break;
          }
          if (text[i] == '\n') ++line;
          field.push_back(text[i++]);
        }
        // After a closing quote only a tab, a line break or the end of the text may follow: "ab"c
        // is refused.
        if (i < text.size() && text[i] != '\t' && text[i] != '\n' && text[i] != '\r') {
          return Status(ErrorCode::kInvalid, name + ":" + std::to_string(line) +
                                                 ": text after the closing quote of a field");
        }
      } else {
        while (i < text.size() && text[i] != '\t' && text[i] != '\n' && text[i] != '\r') {
          field.push_back(text[i++]);
        }
      }
      row.fields.push_back(std::move(field));
      if (i < text.size() && text[i] == '\t') {
        ++i;
        continue;
      }
      break;
    }
    if (i < text.size() && text[i] == '\r') ++i;
    if (i < text.size() && text[i] == '\n') ++i;
    ++line;
    // An empty line, or one holding only "", gives a single empty field and is dropped; a line
    // holding just a tab gives two fields and is kept.
    const bool blank = row.fields.size() == 1 && row.fields[0].empty();
    if (!blank) rows.push_back(std::move(row));
  }
  return rows;
}

}  // namespace

std::string FormatReplacementsTsv(const std::vector<Replacement>& records) {
  std::string out = std::string(kReplacementTsvHeader) + "\n";
  for (const Replacement& r : records) {
    out += std::to_string(r.id) + "\t" + (r.enabled ? "1" : "0") + "\t" + Field(r.find) + "\t" +
           Field(r.replacement) + "\t" + Field(r.link) + "\n";
  }
  return out;
}

Result<std::vector<Replacement>> ParseReplacementsTsv(std::string_view text,
                                                      const std::string& name) {
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  if (!IsValidUtf8(text)) return Status(ErrorCode::kInvalid, name + ": not UTF-8 text");
  Result<std::vector<Row>> rows = SplitRows(text, name);
  if (!rows.ok()) return rows.status();
  std::vector<Replacement> records;
  for (std::size_t n = 0; n < rows->size(); ++n) {
    const Row& row = (*rows)[n];
    const std::string where = name + ":" + std::to_string(row.line) + ": ";
    // The header is recognised only as the first row, and it is compared after unquoting.
    if (n == 0 && row.fields.size() == 5) {
      std::string joined = row.fields[0];
      for (std::size_t f = 1; f < 5; ++f) joined += "\t" + row.fields[f];
      if (joined == kReplacementTsvHeader) continue;
    }
    if (row.fields.size() != 5) {
      return Status(ErrorCode::kInvalid, where + "expected 5 fields (id, tick, a, b, c), found " +
                                             std::to_string(row.fields.size()));
    }
    const std::string& id = row.fields[0];
    std::int32_t number = 0;
    const auto [end, ec] = std::from_chars(id.data(), id.data() + id.size(), number);
    // An empty id is accepted; "12a", " 5" or a number beyond the int32 range is refused.
    if (!id.empty() && (ec != std::errc() || end != id.data() + id.size())) {
      return Status(ErrorCode::kInvalid, where + "the id '" + id + "' is not a whole number");
    }
    const std::string& tick = row.fields[1];
    if (tick != "0" && tick != "1") {
      return Status(ErrorCode::kInvalid, where + "the tick must be 1 or 0, not '" + tick + "'");
    }
    records.push_back({0, Utf8ToCarried(row.fields[2]), Utf8ToCarried(row.fields[3]),
                       Utf8ToCarried(row.fields[4]), tick == "1"});
  }
  return records;
}

}  // namespace qinghe
