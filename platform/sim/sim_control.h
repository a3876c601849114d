// Control of the simulated platform, for tests and the host simulator: the virtual clock that
// drives thread timers, the queue of posted window messages and the record of message boxes.
// The plug-in itself never includes this header.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace sim {

struct PostedMessage {
    platform::WindowHandle window;
    unsigned message;
    std::uintptr_t wParam;
    std::intptr_t lParam;
    std::uint64_t timeMs;
};

// Back to the state at load: clock at 0, no timers, empty queues, NT family.
void Reset();

// The virtual time in milliseconds.
std::uint64_t Now();

// Moves the virtual clock forward by ms, firing each due timer in time order, as the host's
// message loop would dispatch them. A timer of period P started at time T fires at T+P, T+2P, ...
// so advancing by exactly 20 ms gives a 20 ms timer exactly one tick.
void AdvanceClock(std::uint64_t ms);

// Number of thread timers running now.
int RunningTimerCount();

// Posted messages in posting order; Take empties the queue.
const std::vector<PostedMessage>& PostedMessages();
std::vector<PostedMessage> TakePostedMessages();

// Texts of the message boxes shown, in order; each one was answered with OK at once.
const std::vector<std::string>& MessageBoxes();
std::vector<std::string> TakeMessageBoxes();

// What IsNtFamily reports (true after Reset).
void SetNtFamily(bool nt);

// Whether the XML document component can be created (true until changed); false makes
// platform::CreateXmlDocument return nullptr, as when the component is missing.
void SetXmlComponentAvailable(bool available);

}  // namespace sim
