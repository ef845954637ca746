#include "console/signal_roles.h"

#include <algorithm>

namespace talmorven::console {

std::optional<SignalRole> RoleOf(int signo) {
#ifdef SIGRTMIN
  const int listed = signo >= SIGRTMIN && signo <= SIGRTMAX ? kRealTimeSignals : signo;
#else
  const int listed = signo;
#endif
  const auto* entry =
      std::find_if(kSignalTable.begin(), kSignalTable.end(), [listed](const SignalEntry& e) { return e.signo == listed; });
  if (entry == kSignalTable.end()) return std::nullopt;
  return entry->role;
}

// Each ending signal rotated down to the end of those before it: stable and in
// place for the few of a batch, where std::stable_partition would ask for a
// temporary buffer (through get_temporary_buffer, deprecated since C++17).
void EndingFirst(std::span<int> signals) {
  auto ending = signals.begin();
  for (auto it = signals.begin(); it != signals.end(); ++it) {
    if (RoleOf(*it) != SignalRole::kEnd) continue;
    std::rotate(ending, it, it + 1);
    ++ending;
  }
}

SignalResponse ResponseOf(SignalMode mode, int signo) {
  const std::optional<SignalRole> role = RoleOf(signo);
  if (!role) return SignalResponse::kEnd;
  const RoleResponses& row = kResponses[static_cast<std::size_t>(*role)];
  return mode == SignalMode::kScreen ? row.screen : row.progressLine;
}

}  // namespace talmorven::console
