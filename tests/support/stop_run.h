// How a test or the benchmark stops a run from inside it.
#pragma once

namespace talmorven::testing {

// Thrown by a watcher to stop a run that would otherwise go on until F1.
struct StopRun {};

}  // namespace talmorven::testing
