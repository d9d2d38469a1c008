/*
 * Checks with a table of byte strings that `IsUtf8` tells valid text from invalid and that
 * `ValidUtf8` puts one U+FFFD in place of each byte it cannot use.
 */
#include "platform/core/utf8.h"

#include <gtest/gtest.h>

using namespace rg;

namespace {

TEST(Utf8, WellFormedTextPassesAndEveryOtherByteIsReplaced) {
  const std::string r = "\xEF\xBF\xBD";  // U+FFFD
  // Replacement is per byte, not per broken sequence: the cut-off \xE2\x82 gives two marks and the
  // encoded surrogate three. \xC0\xAF would decode to 0x2F, a slash, which has a one-byte form.
  const struct {
    const char* what;
    std::string text;
    bool valid;
    std::string shown;
  } cases[] = {
      {"plain", "Rivet", true, "Rivet"},
      {"two, three and four bytes", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\xA4\x96", true, "\xC3\xA9\xE2\x82\xAC\xF0\x9F\xA4\x96"},
      {"empty", "", true, ""},
      {"a stray continuation byte", "a\x80z", false, "a" + r + "z"},
      {"a lead byte cut short", "ab\xE2\x82", false, "ab" + r + r},
      {"an overlong slash", "\xC0\xAF", false, r + r},
      {"a surrogate", "\xED\xA0\x80", false, r + r + r},
      {"above U+10FFFF", "\xF4\x90\x80\x80", false, r + r + r + r},
      {"bytes no text has", "\xFF\xFE", false, r + r},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IsUtf8(c.text), c.valid) << c.what;
    EXPECT_EQ(ValidUtf8(c.text), c.shown) << c.what;
    EXPECT_TRUE(IsUtf8(ValidUtf8(c.text))) << c.what;
  }
}

}  // namespace
