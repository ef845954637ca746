// A dozen numbers need no library: the JSON is written by hand.
#include <array>
#include <charconv>

#include "app/json_line.h"

namespace talmorven::app {

namespace {

std::string Number(std::uint64_t value) { return std::to_string(value); }

// A screen value in the shortest plain decimal that reads back as the same
// single-precision value: a whole number has no fraction and no exponent
// (1000000, never 1e+06), and every whole number up to 16,777,216 is exact.
std::string Number(sim::Single value) {
  std::array<char, 64> text{};
  const auto result = std::to_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed);
  return std::string(text.data(), result.ptr);
}

std::string Array(const sim::Combination& numbers) {
  std::string text = "[";
  for (std::size_t i = 0; i < numbers.size(); ++i) text.append(i == 0 ? "" : ",").append(Number(numbers[i]));
  return text + "]";
}

// The four tallies as an object, by the hits they count.
std::string Tallies(const sim::Tallies& tallies) {
  return "{\"three_hits\":" + Number(tallies[0]) + ",\"four_hits\":" + Number(tallies[1]) +
         ",\"five_hits\":" + Number(tallies[2]) + ",\"six_hits\":" + Number(tallies[3]) + "}";
}

// The last winning drawing, or null before the first.
std::string Winning(const std::optional<sim::WinningDrawing>& winning) {
  if (!winning) return "null";
  return "{\"hits\":" + Number(winning->hits) + ",\"numbers\":" + Array(winning->sorted) + "}";
}

}  // namespace

std::string JsonLine(const sim::ScreenValues& values, std::optional<std::uint64_t> endsAt) {
  return "{\"drawing\":" + Number(values.drawing) + ",\"count\":" + Number(values.count) +
         ",\"player\":" + Array(values.selected) + ",\"drawn\":" + Array(values.drawn) +
         ",\"tallies\":" + Tallies(values.tallies) + ",\"last_winning\":" + Winning(values.lastWinning) +
         ",\"ends_at\":" + (endsAt ? Number(*endsAt) : "null") + "}\n";
}

}  // namespace talmorven::app
