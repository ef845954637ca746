#include "console/signal_roles.h"

#include <algorithm>

namespace talmorven::console {

std::optional<SignalRole> RoleOf(int signo) {
  const int listed = signo >= SIGRTMIN && signo <= SIGRTMAX ? kRealTimeSignals : signo;
  const auto* entry =
      std::find_if(kSignalTable.begin(), kSignalTable.end(), [listed](const SignalEntry& e) { return e.signo == listed; });
  if (entry == kSignalTable.end()) return std::nullopt;
  return entry->role;
}

void EndingFirst(std::span<int> signals) {
  std::stable_partition(signals.begin(), signals.end(), [](int signo) { return RoleOf(signo) == SignalRole::kEnd; });
}

SignalResponse ResponseOf(SignalMode mode, int signo) {
  const std::optional<SignalRole> role = RoleOf(signo);
  if (!role) return SignalResponse::kEnd;
  const RoleResponses& row = kResponses[static_cast<std::size_t>(*role)];
  return mode == SignalMode::kScreen ? row.screen : row.progressLine;
}

}  // namespace talmorven::console
