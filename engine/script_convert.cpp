/*
 * Converts a code page 936 text in place, one character at a time. Each double-byte character with
 * a table offset is overwritten by the two bytes at that offset in the table chosen by the mode.
 * Any other byte is left alone, so the byte length never changes.
 */
#include "engine/script_convert.h"

#include "engine/convert_tables.h"

namespace qinghe {

GbkText ConvertScript(std::string_view text, int mode) {
  GbkText result(text);
  const ConversionTable* table = mode == kToSimplified    ? &kTraditionalToSimplified
                                 : mode == kToTraditional ? &kSimplifiedToTraditional
                                                          : nullptr;
  // A mode without a table returns the copy untouched.
  if (table == nullptr) return result;
  for (std::size_t pos = 0; pos < result.size();) {
    const std::size_t length = CharLengthAt(result, pos);
    // A lead byte with no trail byte ends the walk at that point.
    if (length == 0) break;  // a lead byte without its trail byte ends the text
    if (length == 2) {
      const auto offset = ConversionTableOffset(static_cast<unsigned char>(result[pos]),
                                                static_cast<unsigned char>(result[pos + 1]));
      // Codes outside the table have no offset and keep their bytes.
      if (offset) {
        result[pos] = static_cast<char>((*table)[*offset]);
        result[pos + 1] = static_cast<char>((*table)[*offset + 1]);
      }
    }
    pos += length;
  }
  return result;
}

}  // namespace qinghe
