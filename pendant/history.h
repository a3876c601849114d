// The plug-in's recent history of what it read and did: the decoder's and the jog loop's outcomes
// (pendant/outcome.h) with the time of each Update and tick that mattered, for the diagnostics
// file an operator saves from the pendant test. Always kept, in one fixed buffer that is part of
// the plug-in's module state: nothing is allocated, ever, and noting an outcome is a few
// compares and one store.
//
// An outcome matters when the plug-in did something, when the code differs from the one of the
// event before, or when its reason is one that explains something (a pause, a busy engine, an
// axis missing, ...). The calls in between (a button held, an idle pendant, a tick that only
// watched) are not kept one by one: the next event counts them.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "pendant/outcome.h"

namespace pendant {

struct HistoryEvent {
    // When (platform::ClockMs) the Update or the tick read the lines.
    std::uint64_t atMs = 0;
    Outcome outcome;
    // The Updates and the ticks since the event before that were not kept, each with the same
    // code and nothing done (they saturate at their largest value).
    std::uint16_t updatesBetween = 0;
    std::uint16_t ticksBetween = 0;
};

class History {
  public:
    // Some minutes of an operator's pressing and jogging.
    static constexpr std::size_t kCapacity = 1024;

    // Notes one read of the lines; kept, with the time now() gives, when it matters, else
    // counted (and the clock is not asked).
    template <class Clock>
    void Note(const Outcome& o, Clock now) noexcept {
        if (!Matters(o)) {
            Count(o.by);
            return;
        }
        HistoryEvent& e = events_[next_];
        e.atMs = now();
        e.outcome = o;
        e.updatesBetween = Saturated(updatesBetween_);
        e.ticksBetween = Saturated(ticksBetween_);
        updatesBetween_ = 0;
        ticksBetween_ = 0;
        last_ = o;
        next_ = next_ + 1 == kCapacity ? 0 : next_ + 1;
        if (size_ < kCapacity) {
            ++size_;
        }
    }
    void Note(std::uint64_t atMs, const Outcome& o) noexcept {
        Note(o, [atMs] { return atMs; });
    }
    // For a read that did nothing and whose reason the history counts (a button held, an idle
    // pendant, the stick held still: see Matters), with the code read: counts it, as Note would,
    // when the event kept last has the same code; otherwise false, and nothing is noted.
    bool CountRepeat(ReadBy by, std::uint16_t code) noexcept {
        if (code != last_.code) {
            return false;
        }
        Count(by);
        return true;
    }

    // The events kept, oldest first: At(0) to At(Size() - 1).
    std::size_t Size() const noexcept { return size_; }
    const HistoryEvent& At(std::size_t i) const noexcept {
        const std::size_t oldest = size_ < kCapacity ? 0 : next_;
        return events_[(oldest + i) % kCapacity];
    }
    // Whether the oldest events have been dropped to make room.
    bool Wrapped() const noexcept { return size_ == kCapacity; }

  private:
    // No code on the lines: the code of the event kept last before any is.
    static constexpr std::uint8_t kNoCode = 0xFF;

    // Every outcome matters while nothing is kept (last_ holds no code then).
    bool Matters(const Outcome& o) const noexcept {
        if (o.did != Did::kNothing || o.code != last_.code) {
            return true;
        }
        switch (o.why) {
            case Reason::kNothingPressed:
            case Reason::kHeld:
            case Reason::kStickOwned:
            case Reason::kWatching:
            case Reason::kSameCode:
                return false;
            default:
                // The same explanation again for the same code (a code held after a pause) is
                // counted, not kept again.
                return o.why != last_.why || o.by != last_.by;
        }
    }

    // A count of 64 bits never wraps; an event takes it saturated at its field's largest value.
    void Count(ReadBy by) noexcept { ++(by == ReadBy::kTick ? ticksBetween_ : updatesBetween_); }
    static std::uint16_t Saturated(std::uint64_t n) noexcept {
        return n < UINT16_MAX ? static_cast<std::uint16_t>(n) : std::uint16_t{UINT16_MAX};
    }

    std::array<HistoryEvent, kCapacity> events_{};
    std::size_t next_ = 0;
    std::size_t size_ = 0;
    std::uint64_t updatesBetween_ = 0;
    std::uint64_t ticksBetween_ = 0;
    Outcome last_{.code = kNoCode};
};

}  // namespace pendant
