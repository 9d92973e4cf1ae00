#pragma once

#include <string>

namespace lmr {
namespace fonts {

// An installed font family for the requested face that can draw every character of text. The
// text source has no fallback of its own, so a face without CJK glyphs is replaced by one that
// has them; an unknown face is replaced by the system's closest match.
std::string faceFor(const std::string &face, const std::string &text);

} // namespace fonts
} // namespace lmr
