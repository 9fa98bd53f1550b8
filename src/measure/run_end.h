#pragma once

namespace quorvel {

// How a run of the measurement ended.
enum class RunEnd {
  kCompleted,
  kFailed,           // After its message.
  kFailedWithUsage,  // After its message; the usage follows.
};

}  // namespace quorvel
