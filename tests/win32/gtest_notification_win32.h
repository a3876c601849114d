// GoogleTest's Notification on a Windows event, read by every file that includes GoogleTest in
// the Windows build. GoogleTest builds its own one on std::mutex, which the compiler's win32
// thread model lacks; everything else of GoogleTest's locking is on the Windows API already.
#ifndef ZDL_GTEST_NOTIFICATION_WIN32_H
#define ZDL_GTEST_NOTIFICATION_WIN32_H

#ifdef __cplusplus
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN 1
#endif
#ifndef NOMINMAX
#define NOMINMAX 1
#endif
#include <windows.h>

namespace testing {
namespace internal {

class Notification {
  public:
    Notification() : event_(CreateEventA(nullptr, TRUE, FALSE, nullptr)) {}
    ~Notification() { CloseHandle(event_); }
    Notification(const Notification&) = delete;
    Notification& operator=(const Notification&) = delete;

    void Notify() { SetEvent(event_); }
    void WaitForNotification() { WaitForSingleObject(event_, INFINITE); }

  private:
    HANDLE event_;
};

}  // namespace internal
}  // namespace testing

#define GTEST_HAS_NOTIFICATION_ 1
#endif  // __cplusplus

#endif  // ZDL_GTEST_NOTIFICATION_WIN32_H
