// The controller's settings and the mapping from a stick code to the axis and direction it
// commands.
#include "pendant/controller.h"

namespace pendant {
namespace {

// Stick codes come in three blocks of eight (jog 32-39, slow jog 40-47, step 48-55). Within a
// block, each pair of codes belongs to one stick slot: the even code forward, the odd backward.
constexpr std::uint16_t kFirstStickCode = 32;
constexpr std::uint16_t kLastStickCode = 55;

bool IsStickCode(std::uint16_t code) {
    return code >= kFirstStickCode && code <= kLastStickCode;
}
std::size_t SlotIndexOf(std::uint16_t code) {
    return static_cast<std::size_t>((code - kFirstStickCode) % 8 / 2);
}
bool IsBackward(std::uint16_t code) {
    return (code - kFirstStickCode) % 2 != 0;
}

}  // namespace

PendantController::PendantController() : loadPosition{0.0, 0.0, 0.0} {}

PendantController::~PendantController() = default;

std::int32_t PendantController::AxisOfCode(std::uint16_t code) const {
    if (!IsStickCode(code)) {
        return kNoAxis;
    }
    const std::int32_t a = axis[SlotIndexOf(code)];
    // A slot set to an axis the machine does not have drives nothing.
    return a >= 0 && a <= 5 ? a : kNoAxis;
}

std::int32_t PendantController::DirectionOfCode(std::uint16_t code) const {
    if (!IsStickCode(code)) {
        return kNoAxis;
    }
    // Any nonzero flag reverses the slot, so the slot's two codes always move opposite ways.
    const bool reversed = axisNeg[SlotIndexOf(code)] != 0;
    return reversed != IsBackward(code) ? 1 : 0;
}

}  // namespace pendant
