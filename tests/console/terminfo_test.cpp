#include "console/terminfo.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "console/terminal_error.h"

namespace talmorven::console {
namespace {

namespace fs = std::filesystem;
using Reason = UnusableType::Reason;

// Sets an environment variable for the life of the object, then puts it back.
class ScopedVariable {
 public:
  ScopedVariable(const char* name, const char* value) : name_(name) {
    // Copied into a string because the pointer from getenv may no longer be valid after setenv; an
    // empty old_ means the variable was unset and must be unset again.
    if (const char* old = std::getenv(name)) old_ = old;
    if (value != nullptr) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  }
  ~ScopedVariable() {
    if (old_) {
      setenv(name_, old_->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }
  ScopedVariable(const ScopedVariable&) = delete;
  ScopedVariable& operator=(const ScopedVariable&) = delete;

 private:
  const char* name_;
  std::optional<std::string> old_;
};

// What CheckTerminalType says of TERM=`type`: nothing, or the type it refused.
std::optional<UnusableType> Refusal(const char* type) {
  // Must outlive the check, which reads TERM; the destructor restores it on the normal return and
  // on the caught error alike.
  ScopedVariable term("TERM", type);
  try {
    CheckTerminalType();
  } catch (const TerminalError& error) {
    return error.Type();
  }
  return std::nullopt;
}

// A terminfo directory with a hard-copy and a generic entry compiled by tic, a
// file that is no entry, an empty one, an entry cut short, and an entry's file that cannot be opened (a link to itself).
class TerminfoDirectory : public ::testing::Test {
 protected:
  void SetUp() override {
    directory_ = fs::temp_directory_path() / ("talmorven-terminfo-" + std::to_string(getpid()));
    fs::create_directories(directory_);
    const fs::path source = directory_ / "entries.src";
    std::ofstream(source) << "hardcopy-test|a printer, hc, os, cols#132, cr=\\r, ind=\\n,\n"
                          << "generic-test|too general, am, gn, cols#80, cr=\\r, ind=\\n,\n";
    const std::string tic = "tic -o '" + directory_.string() + "' '" + source.string() + "' >/dev/null 2>&1";
    if (std::system(tic.c_str()) != 0) GTEST_SKIP() << "no tic to compile entries with";
    fs::create_directories(directory_ / "c");
    fs::create_directories(directory_ / "e");
    std::ofstream(directory_ / "c" / "corrupt-test") << "not a compiled entry at all";
    std::ofstream(directory_ / "e" / "empty-test");
    // A real entry cut in the middle of its strings.
    const fs::path whole = directory_ / "g" / "generic-test";
    std::ifstream in(whole, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    fs::create_directories(directory_ / "t");
    std::ofstream(directory_ / "t" / "truncated-test", std::ios::binary) << bytes.substr(0, bytes.size() - 8);
    fs::create_directories(directory_ / "l");
    fs::create_symlink(directory_ / "l" / "loop-test", directory_ / "l" / "loop-test");
  }
  void TearDown() override { fs::remove_all(directory_); }

  fs::path directory_;
};

TEST_F(TerminfoDirectory, SaysWhyATypeIsRefused) {
  struct Case {
    const char* type;
    std::optional<Reason> reason;
  };
  for (const char* variable : {"TERMINFO", "TERMINFO_DIRS"}) {
    ScopedVariable own("TERMINFO", nullptr);
    ScopedVariable list("TERMINFO_DIRS", nullptr);
    ScopedVariable searched(variable, directory_.c_str());
    for (const Case& c : {
             Case{"hardcopy-test", Reason::kHardCopyOrGeneric},
             Case{"generic-test", Reason::kHardCopyOrGeneric},
             Case{"loop-test", Reason::kUnreadableEntry},
             Case{"corrupt-test", Reason::kCorruptEntry},
             Case{"empty-test", Reason::kCorruptEntry},
             Case{"truncated-test", Reason::kCorruptEntry},
             Case{"no-such-test", Reason::kNoEntry},
             Case{"../l/loop-test", Reason::kNoEntry},  // ncurses takes no paths for types
             Case{"dumb", Reason::kLacksCapability},     // the system's entries are still searched
             Case{"xterm", std::nullopt},
         }) {
      const std::optional<UnusableType> refused = Refusal(c.type);
      ASSERT_EQ(refused.has_value(), c.reason.has_value()) << variable << ": " << c.type;
      if (!refused) continue;
      EXPECT_EQ(refused->type, c.type);
      EXPECT_EQ(refused->reason, *c.reason) << variable << ": " << c.type;
    }
  }
}

TEST_F(TerminfoDirectory, NamesTheFileThatCannotBeOpenedAndTheSystemsReason) {
  ScopedVariable own("TERMINFO", directory_.c_str());
  const std::optional<UnusableType> refused = Refusal("loop-test");
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->reason, Reason::kUnreadableEntry);
  EXPECT_EQ(refused->file, (directory_ / "l" / "loop-test").string());
  EXPECT_EQ(refused->error, ELOOP);
}

}  // namespace
}  // namespace talmorven::console
