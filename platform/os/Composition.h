// Unicode's canonical composition of UTF-8 text, the form in which a text typed on one keyboard
// and the same text pasted from another program compare and store alike.
#pragma once

#include <string>
#include <string_view>

namespace orv {

// `text` in Unicode's canonical composition (NFC): a letter followed by a combining mark becomes
// the one letter that carries it where Unicode has one ("e" + U+0301 is "é"); invalid sequences
// become U+FFFD.
std::string ComposedUtf8(std::string_view text);

}  // namespace orv
