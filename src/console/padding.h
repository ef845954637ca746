// terminfo's padding ("$<5>", "$<2*/>"): delays only tputs reads, for
// terminals that needed time after a string. The console writes its own
// bytes and sends every string with its padding left out.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace talmorven::console {

// Calls `use` with each part of `value` between its paddings; an unclosed
// "$<" is text.
template <class Use>
void ForEachUnpadded(std::string_view value, Use use) {
  for (std::size_t at = 0; at < value.size();) {
    const std::size_t padding = value.find("$<", at);
    const std::size_t end = padding == std::string_view::npos ? std::string_view::npos : value.find('>', padding);
    if (end == std::string_view::npos) {
      use(value.substr(at));
      return;
    }
    use(value.substr(at, padding - at));
    at = end + 1;
  }
}

inline void AppendWithoutPadding(std::string& out, std::string_view value) {
  ForEachUnpadded(value, [&out](std::string_view part) { out += part; });
}

// The bytes `value` takes with its padding left out.
inline std::size_t UnpaddedSize(std::string_view value) {
  std::size_t size = 0;
  ForEachUnpadded(value, [&size](std::string_view part) { size += part.size(); });
  return size;
}

// `value` with its padding left out, copied to the start of `out` and viewed
// there; none if it does not fit.
inline std::optional<std::string_view> CopyWithoutPadding(std::string_view value, std::span<char> out) {
  std::size_t size = 0;
  bool fits = true;
  ForEachUnpadded(value, [&](std::string_view part) {
    fits = fits && size + part.size() <= out.size();
    if (fits) part.copy(out.data() + size, part.size());
    size += part.size();
  });
  if (!fits) return std::nullopt;
  return std::string_view(out.data(), size);
}

}  // namespace talmorven::console
