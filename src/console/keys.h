// What the terminal's key sequences stand for: the keys its type's entry
// names, in both their CSI and SS3 forms, the F1 forms every terminal may
// send, and the keys of the CSI and SS3 sequences no entry lists.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/key_map.h"

namespace talmorven::console {

// The longest key sequence the decoder waits for; longer ones are garbage.
inline constexpr std::size_t kLongestSequence = 32;

// A form of F1 that terminals send, and whether its bytes are F1 even where
// the terminal's entry gives them to another key.
struct F1Form {
  std::string_view sequence;
  bool aboveEntry = false;
};

// F1 sequences, plain and with modifiers, that some terminfo entries lack or
// give to another key.
std::span<const F1Form> F1Forms();

// Whether a key sequence is one of the F1 forms above.
bool IsF1Sequence(std::string_view sequence);

// Whether `key` is F1, which ends the run.
constexpr bool IsF1(platform::PcKey key) { return key.keyNumber == platform::keys::kF1; }

// How long, in milliseconds, a lone Escape waits for the rest of a sequence:
// ESCDELAY's figure where it is set to a whole number (the curses
// convention), else long enough for a link of 100 ms round trip.
int EscapeDelayMs(const char* escdelay);

// A terminfo string capability by name; empty where the entry lacks it.
using CapabilityLookup = std::function<std::string_view(const char* name)>;

// The key sequences of one terminal type.
class KeyTable {
 public:
  struct Entry {
    std::string bytes;
    platform::PcKey key;
  };
  // What the bytes from a position match: the longest entry they start with
  // (length 0 for none), and whether they are the start of a longer one.
  struct Match {
    std::size_t length = 0;
    platform::PcKey key{};
    bool longer = false;
  };

  // The keys of the type whose capabilities `capability` reads, then the
  // other form (CSI or SS3) of each, then the F1 forms, by their rules.
  explicit KeyTable(const CapabilityLookup& capability);

  Match Find(std::span<const std::uint8_t> bytes) const;
  std::span<const Entry> Entries() const { return entries_; }

 private:
  // Adds `bytes` as `key` unless an entry has them already; returns whether it did.
  bool Add(std::string_view bytes, platform::PcKey key);
  Entry* Exact(std::string_view bytes);

  std::vector<Entry> entries_;
};

// How bytes that start with Escape stand as a CSI (ESC [) or SS3 (ESC O)
// sequence: complete (its length), cut short so far, or none at all (bytes
// that cannot continue one, or too many).
struct SequenceScan {
  enum class Shape { kComplete, kIncomplete, kNone };
  Shape shape = Shape::kNone;
  std::size_t length = 0;
  friend bool operator==(const SequenceScan&, const SequenceScan&) = default;
};
SequenceScan ScanSequence(std::span<const std::uint8_t> bytes);

// The key of a complete CSI or SS3 sequence that no entry lists, by the
// xterm, vt220 and rxvt conventions, whatever modifiers it carries; no key
// (number 0) where the PC has none, and for F1, which only its known forms
// may be.
platform::PcKey UnlistedSequenceKey(std::span<const std::uint8_t> sequence);

}  // namespace talmorven::console
