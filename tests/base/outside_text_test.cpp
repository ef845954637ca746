/*
 * Checks how text from outside the program is made printable: controls and bytes that form no
 * character of the codeset come out as a backslash, x and two hex digits, and the rest passes
 * unchanged. The flag given with the text selects UTF-8 rules; without it the result follows the
 * process's LC_CTYPE locale. That locale is shared by the tests, so those that change it save its
 * name first and set it again at the end.
 */
#include "base/outside_text.h"

#include <clocale>

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <span>
#include <string>
#include <utility>

namespace talmorven::base {
namespace {

TEST(OutsideText, ControlsAndEveryByteThatIsNotWellFormedTextAreShownAsHex) {
  struct Case {
    const char* what;
    std::string text;
    std::string underUtf8;
    // Expected with the flag false. The test sets no locale itself, so these values hold only
    // while LC_CTYPE is still C, where bytes above 0x7F are no characters.
    std::string otherwise;  // under C
  };
  // Some literals are split because a hex escape takes in every hex digit that follows: the 2 of
  // "2J" would otherwise join 0x9B. The C0 text gives its length, 10, as it holds a null byte that
  // would end it early. A broken character costs only its own bytes: in F0 9F 98 'A' C3 the first
  // three become hex, the A stays, and the C3 at the end becomes hex.
  const Case cases[] = {
      {"plain ASCII", "xterm-256color 'a b'~", "xterm-256color 'a b'~", "xterm-256color 'a b'~"},
      {"empty", "", "", ""},
      {"C0 controls", std::string("\x1b]2;T\a\x00\t\n\x1f", 10), "\\x1b]2;T\\x07\\x00\\x09\\x0a\\x1f",
       "\\x1b]2;T\\x07\\x00\\x09\\x0a\\x1f"},
      {"DEL", "a\x7f", "a\\x7f", "a\\x7f"},
      {"raw 0x9B (CSI in 8 bits)", "\x9b" "2J", "\\x9b2J", "\\x9b2J"},
      {"U+009B and the C1 edges", "\xc2\x9b \xc2\x80 \xc2\x9f", "\\xc2\\x9b \\xc2\\x80 \\xc2\\x9f",
       "\\xc2\\x9b \\xc2\\x80 \\xc2\\x9f"},
      {"the first code point after C1", "\xc2\xa0", "\xc2\xa0", "\\xc2\\xa0"},
      {"e with an acute accent", "caf\xc3\xa9", "caf\xc3\xa9", "caf\\xc3\\xa9"},
      {"three bytes: the euro sign", "\xe2\x82\xac", "\xe2\x82\xac", "\\xe2\\x82\\xac"},
      {"four bytes: an emoji", "\xf0\x9f\x98\x80!", "\xf0\x9f\x98\x80!", "\\xf0\\x9f\\x98\\x80!"},
      {"the last code point", "\xf4\x8f\xbf\xbf", "\xf4\x8f\xbf\xbf", "\\xf4\\x8f\\xbf\\xbf"},
      {"overlong '/' in two bytes", "\xc0\xaf", "\\xc0\\xaf", "\\xc0\\xaf"},
      {"overlong ESC in two bytes", "\xc1\x9b", "\\xc1\\x9b", "\\xc1\\x9b"},
      {"overlong in three bytes", "\xe0\x80\xaf", "\\xe0\\x80\\xaf", "\\xe0\\x80\\xaf"},
      {"overlong in four bytes", "\xf0\x80\x80\xaf", "\\xf0\\x80\\x80\\xaf", "\\xf0\\x80\\x80\\xaf"},
      {"surrogates", "\xed\xa0\x80\xed\xbf\xbf", "\\xed\\xa0\\x80\\xed\\xbf\\xbf", "\\xed\\xa0\\x80\\xed\\xbf\\xbf"},
      {"past U+10FFFF", "\xf4\x90\x80\x80", "\\xf4\\x90\\x80\\x80", "\\xf4\\x90\\x80\\x80"},
      {"bytes that never start a character", "\xf5\x80\xff", "\\xf5\\x80\\xff", "\\xf5\\x80\\xff"},
      {"a lone continuation byte", "a\x80" "b", "a\\x80b", "a\\x80b"},
      {"truncated at the end", "\xe2\x82", "\\xe2\\x82", "\\xe2\\x82"},
      {"truncated before ASCII", "\xf0\x9f\x98" "A\xc3", "\\xf0\\x9f\\x98A\\xc3", "\\xf0\\x9f\\x98A\\xc3"},
      {"truncated before a control", "\xc3\x1b[2J", "\\xc3\\x1b[2J", "\\xc3\\x1b[2J"},
      // The third byte checked too: a control there ends the character.
      {"three bytes cut by ESC", "\xe2\x82\x1b[2J", "\\xe2\\x82\\x1b[2J", "\\xe2\\x82\\x1b[2J"},
      {"four bytes cut by ESC", "\xf0\x9f\x1b\x80", "\\xf0\\x9f\\x1b\\x80", "\\xf0\\x9f\\x1b\\x80"},
      {"four bytes cut by ESC at the fourth", "\xf0\x9f\x98\x1b", "\\xf0\\x9f\\x98\\x1b", "\\xf0\\x9f\\x98\\x1b"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ShowOutsideText(c.text, true), c.underUtf8) << c.what << " under UTF-8";
    EXPECT_EQ(ShowOutsideText(c.text, false), c.otherwise) << c.what << " under C";
  }
  // A view that stops inside a character: nothing past its end is read.
  const std::string_view cut("\xe2\x82\xac", 2);
  // The literal still has AC just past the view's two bytes, so code that read on would find a
  // whole euro sign and pass it unescaped.
  EXPECT_EQ(ShowOutsideText(cut, true), "\\xe2\\x82");
}

// Locales of two other codesets, made with localedef in a folder of their
// own (LOCPATH), as few systems have them installed.
class OtherCodesets : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes running at the same time out of each other's folders.
    directory_ = std::filesystem::temp_directory_path() / ("talmorven-locales-" + std::to_string(getpid()));
    std::filesystem::create_directories(directory_);
    for (const char* make : {"-i en_US -f ISO-8859-1 ", "-i ja_JP -f EUC-JP "}) {
      // The folder must bear the very name the test later gives to setlocale, which looks it up
      // under LOCPATH.
      const std::string name = std::string(make).find("EUC") != std::string::npos ? "ja_JP.EUC-JP" : "en_US.ISO-8859-1";
      const std::string command = std::string("localedef ") + make + "'" + (directory_ / name).string() + "' >/dev/null 2>&1";
      if (std::system(command.c_str()) > 1) GTEST_SKIP() << "localedef cannot make " << name;  // 1: warnings only
    }
    // Must be set before the test body calls setlocale, or the new locales are not found.
    setenv("LOCPATH", directory_.c_str(), 1);
    // A null locale only asks for the current name. It is copied because later setlocale calls may
    // overwrite the string returned.
    saved_ = std::setlocale(LC_CTYPE, nullptr);
  }
  // Runs after a skipped SetUp as well, so it has to work when only part of the set-up was done.
  void TearDown() override {
    std::setlocale(LC_CTYPE, saved_.c_str());
    unsetenv("LOCPATH");
    std::filesystem::remove_all(directory_);
  }

  std::filesystem::path directory_;
  // Starts as C so that TearDown has a valid name to set when SetUp skips before saving the real
  // one.
  std::string saved_ = "C";
};

TEST_F(OtherCodesets, PrintableCharactersOfTheLocalesCodesetPassAndControlsDoNot) {
  struct Case {
    const char* what;
    std::string text;
    std::string shown;
  };
  // Here each byte is a character by itself, so C3 A9 passes as two printable ones, and only 0x00
  // to 0x1F and 0x7F to 0x9F become hex.
  const Case latin1[] = {
      {"e with an acute accent", "caf\xe9", "caf\xe9"},
      {"y with a diaeresis, the last byte", "\xff", "\xff"},
      {"a no-break space", "\xa0", "\xa0"},
      {"raw 0x9B (CSI in 8 bits)", "\x9b" "2J", "\\x9b2J"},
      {"the C1 edges and NEL", "\x80\x85\x9f", "\\x80\\x85\\x9f"},
      {"C0 controls and DEL", "\x1b[2J\x7f", "\\x1b[2J\\x7f"},
      {"what UTF-8 would make e acute", "caf\xc3\xa9", "caf\xc3\xa9"},
  };
  // A4 needs a second byte: followed by A2 the pair passes whole, but at the end of the text or
  // before ESC it becomes hex alone, and the ESC is then judged separately.
  const Case eucJp[] = {
      {"hiragana a", "\xa4\xa2", "\xa4\xa2"},
      {"half-width katakana a, after SS2", "\x8e\xb1", "\x8e\xb1"},
      {"truncated at the end", "x\xa4", "x\\xa4"},
      {"truncated before a control", "\xa4\x1b[2J", "\\xa4\\x1b[2J"},
      {"raw 0x9B (CSI in 8 bits)", "\x9b" "2J", "\\x9b2J"},
      {"ASCII", "tmux-256color", "tmux-256color"},
  };
  // Spans let the two tables, of different lengths, share one loop.
  for (const auto& [locale, cases] : {std::pair{"en_US.ISO-8859-1", std::span<const Case>(latin1)},
                                      std::pair{"ja_JP.EUC-JP", std::span<const Case>(eucJp)}}) {
    ASSERT_NE(std::setlocale(LC_CTYPE, locale), nullptr) << locale;
    // Confirms that the false passed below agrees with the locale now in force.
    ASSERT_FALSE(Utf8Locale()) << locale;
    for (const Case& c : cases) EXPECT_EQ(ShowOutsideText(c.text, false), c.shown) << c.what << " under " << locale;
  }
}

// The codeset is the one the locale's character type names: C is not
// UTF-8, C.UTF-8 (on every Debian system) is.
TEST(OutsideText, TheCodesetComesFromTheLocale) {
  // Kept as a copy, since the setlocale calls below may overwrite the returned name.
  const std::string saved = std::setlocale(LC_CTYPE, nullptr);
  ASSERT_NE(std::setlocale(LC_CTYPE, "C"), nullptr);
  EXPECT_FALSE(Utf8Locale());
  ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
  EXPECT_TRUE(Utf8Locale());
  std::setlocale(LC_CTYPE, saved.c_str());
}

}  // namespace
}  // namespace talmorven::base
