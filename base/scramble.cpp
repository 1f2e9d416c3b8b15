/*
 * XORs each byte with the key up to the first key byte, then lets waiting interface events run.
 */
#include "base/scramble.h"

namespace qinghe {

GbkText Unscramble(std::string_view text) {
  GbkText out(text.substr(0, text.find(static_cast<char>(kScrambleKey))));
  for (char& byte : out) byte = static_cast<char>(static_cast<unsigned char>(byte) ^ kScrambleKey);
  ProcessPendingEventsThrottled();
  return out;
}

}  // namespace qinghe
