#include "web/browser_keys.h"

#include <gtest/gtest.h>

namespace talmorven::web {
namespace {

// The names are the browser's; the key each gives must be the one the
// terminal's decoder gives the same key.
TEST(BrowserKeys, EachNameIsThePcKeyTheTerminalGivesTooAndOthersAreKeyZero) {
  struct Case {
    const char* name;
    platform::PcKey key;
  };
  const Case cases[] = {
      {"F1", {platform::keys::kF1, 0}},
      {"F10", {platform::keys::F(10), 0}},
      {"F12", {134, 0}},
      {"ArrowUp", {platform::keys::kUp, 0}},
      {"ArrowRight", {platform::keys::kRight, 0}},
      {"Delete", {83, 0}},
      {"BackTab", {platform::keys::kTab, 0}},
      {"Clear", {76, 0}},
      {"NumpadEnter", {platform::keys::kEnter, 13}},
      {"Numpad5", {76, '5'}},
      {"Numpad/", {53, '/'}},
      {"ContextMenu", {}},
      {"f1", {}},  // names are matched exactly
      {"", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(KeyOfName(c.name), c.key) << c.name;
}

}  // namespace
}  // namespace talmorven::web
