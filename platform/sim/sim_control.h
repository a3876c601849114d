// Control of the simulated platform, for tests and the host simulator: the virtual clock that
// drives thread timers, the queue of posted window messages, the record of message boxes, and
// the host's profile: what became of it at each close of a profile store, and the steps of its
// save, at which a test may make it fail.
// The plug-in itself never includes this header.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/profile_file.h"

namespace sim {

struct PostedMessage {
    platform::WindowHandle window;
    unsigned message;
    std::uintptr_t wParam;
    std::intptr_t lParam;
    std::uint64_t timeMs;
};

// Back to the state at load: clock at 0, no timers, empty queues and records, no profile save
// hook.
void Reset();

// The virtual time in milliseconds.
std::uint64_t Now();

// Moves the virtual clock forward by ms, firing each due timer in time order, as the host's
// message loop would dispatch them. A timer of period P started at time T fires at T+P, T+2P, ...
// so advancing by exactly 20 ms gives a 20 ms timer exactly one tick.
void AdvanceClock(std::uint64_t ms);

// The host's thread dispatches nothing for ms (a long load): the virtual clock moves forward and
// no timer fires. The ticks missed are not made up: each timer next fires at its first due time
// after the stall, as a thread timer's one pending message is dispatched once the loop runs again.
void StallThread(std::uint64_t ms);

// Number of thread timers running now.
int RunningTimerCount();

// What the plug-in published with platform::PublishPendantState (nullptr before it has): for a
// host of our own that explains what the plug-in did, its pendant::DecoderState.
const void* PublishedPendantState();

// Posted messages in posting order; Take empties the queue.
const std::vector<PostedMessage>& PostedMessages();
std::vector<PostedMessage> TakePostedMessages();

// Texts of the message boxes shown, in order; each one was answered with OK at once.
const std::vector<std::string>& MessageBoxes();
std::vector<std::string> TakeMessageBoxes();

// Whether the XML document component can be created (true until changed); false makes
// xml::CreateXmlDocument return nullptr, as when the component is missing.
void SetXmlComponentAvailable(bool available);

// What became of the profile at each close of a profile store, in order: not written because
// nothing changed, written, or not written for the reason given. Kept only while recording is on
// (off after Reset, so that a host that never looks keeps no growing record); Take empties the
// record.
using ProfileSave = platform::ProfileSave;
void RecordProfileSaves(bool on);
std::vector<ProfileSave> TakeProfileSaves();

// The steps of a profile save, in their order: the new text written into the temporary file,
// the file flushed, the file read back and compared with the document, and the file moved over
// the profile.
enum class ProfileSaveStep { kWrite, kFlush, kVerify, kRename };

// Called before each step of every profile save with the step: returns 0 to let it run, or an
// errno value (ENOSPC, EIO, ...) with which the step fails. It may also change the files
// meanwhile, as another program could (at kRename: right before the profile is looked at a last
// time and replaced). An empty function removes the hook.
void SetProfileSaveHook(std::function<int(ProfileSaveStep)> hook);

// Clears the profile records and the save hook (part of Reset).
void ResetProfileFiles();

}  // namespace sim
