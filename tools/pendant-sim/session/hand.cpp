#include "tools/pendant-sim/session/hand.h"

#include <string>

namespace pendant_sim {

// ---- the host's Update rate -----------------------------------------------------------------

std::uint64_t UpdateSchedule::NextAtOrAfter(std::uint64_t t) const {
    const auto n = static_cast<std::uint64_t>(perSecond_);
    std::uint64_t k = (t * n) / 1000;
    while (At(k) < t) {
        ++k;
    }
    while (k > 0 && At(k - 1) >= t) {
        --k;
    }
    return At(k);
}

// ---- the hand on the pendant ----------------------------------------------------------------

void PendantHand::Present(int code, int ownerLine) {
    stick_.reset();
    owner_ = ownerLine;
    host_.SetLines(code);
}

bool PendantHand::Release(int ofLine) {
    if (ofLine != 0 && ofLine != owner_) {
        return false;
    }
    stick_.reset();
    owner_ = 0;
    host_.SetLines(0);
    return true;
}

void PendantHand::PushStick(int slot, bool backward, bool slow, int deflection, int ownerLine) {
    // The selection code stays for two of the host's Update calls and the jog tick after them;
    // then the deflection follows. Two, because the first Update after the start or after a
    // configuration's OK only sets the input lines up and reads no code.
    const std::uint64_t now = host_.Now();
    const std::uint64_t second = schedule_.NextAtOrAfter(schedule_.NextAtOrAfter(now) + 1);
    stick_ = Stick{slot, backward, slow, deflection, second + SimHost::kJogPeriodMs};
    owner_ = ownerLine;
    host_.SetLines(SelectionCode(slot, backward, slow));
}

void PendantHand::Deflect(int deflection) {
    if (!stick_) {
        return;
    }
    stick_->deflection = deflection;
    if (!stick_->deflectAt) {
        host_.SetLines(deflection);
    }
}

void PendantHand::Tick(std::uint64_t now) {
    if (stick_ && stick_->deflectAt && now >= *stick_->deflectAt) {
        stick_->deflectAt.reset();
        host_.SetLines(stick_->deflection);
        host_.Note("pendant", "stick deflected -> code " + std::to_string(stick_->deflection),
                   {{"action", std::string("deflected")},
                    {"code", static_cast<long long>(stick_->deflection)}});
    }
}

// ---- the host's pauses ------------------------------------------------------------------------

bool UpdatePause::Allows(SimHost& host, std::uint64_t t) {
    if (until_ && t >= *until_) {
        until_.reset();
        host.Note("host", "the host calls Update again", {{"pause_ms", 0LL}});
    }
    return !until_;
}

}  // namespace pendant_sim
