/*
 * Gives ProgramModes a termios that mixes flags it clears with flags it keeps, then compares whole
 * flag words, so a flag left on and one wrongly dropped both fail.
 */
#include "console/terminal_modes.h"

#include <gtest/gtest.h>

namespace talmorven::console {
namespace {

TEST(ProgramModes, KeysComeAsTheirBytesAndEverythingElseIsKept) {
  termios saved{};
  saved.c_iflag = IXON | BRKINT | PARMRK | ICRNL | INLCR | IGNCR | IUTF8 | IXANY;
  saved.c_oflag = OPOST | ONLCR;
  saved.c_lflag = ICANON | ISIG | IEXTEN | ECHO | ECHONL | ECHOE | TOSTOP;
  saved.c_cflag = CS8 | CREAD;
  saved.c_cc[VMIN] = 0;
  saved.c_cc[VTIME] = 5;
  saved.c_cc[VINTR] = 3;
  const termios modes = ProgramModes(saved);
  // Ctrl+C, Ctrl+Z, Ctrl+S, Enter and the rest reach the decoder as bytes, unechoed.
  EXPECT_EQ(modes.c_iflag, static_cast<tcflag_t>(IUTF8 | IXANY));
  EXPECT_EQ(modes.c_lflag, static_cast<tcflag_t>(ECHOE | TOSTOP));
  EXPECT_EQ(modes.c_oflag, static_cast<tcflag_t>(OPOST));
  EXPECT_EQ(modes.c_cflag, saved.c_cflag);
  // VMIN 0 with VTIME 5 would let a read come back empty after half a second; 1 and 0 make it wait
  // for a byte.
  EXPECT_EQ(modes.c_cc[VMIN], 1);
  EXPECT_EQ(modes.c_cc[VTIME], 0);
  EXPECT_EQ(modes.c_cc[VINTR], 3);
}

}  // namespace
}  // namespace talmorven::console
