#pragma once
// Forced ahead of GoogleTest in the cross build. GoogleTest's Notification
// (used by its thread helpers only, never by our single-threaded tests) is
// written with std::mutex, which the cross compiler's win32 thread model
// does not provide; this one waits on an atomic flag instead.
#include <atomic>

namespace testing::internal {
class Notification {
 public:
  Notification() = default;
  Notification(const Notification&) = delete;
  Notification& operator=(const Notification&) = delete;
  void Notify() { fNotified.store(true); }
  void WaitForNotification() {
    while (!fNotified.load()) {
    }
  }

 private:
  std::atomic<bool> fNotified{false};
};
}  // namespace testing::internal
