// Text from outside (content files, saves, scripts) is meant to be UTF-8 but need not be.
#pragma once

#include <string>
#include <string_view>

namespace rg {

// Whether `text` is well-formed UTF-8: no stray or missing continuation bytes, no overlong
// forms, no surrogates, nothing above U+10FFFF.
bool IsUtf8(std::string_view text);
// `text` with every byte that does not belong to a well-formed sequence replaced by U+FFFD.
std::string ValidUtf8(std::string_view text);

}  // namespace rg
