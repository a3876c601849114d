// The controller's settings and the mapping from a stick code to the axis and direction it
// commands.
#include "pendant/controller.h"

#include "pendant/code_space.h"

namespace pendant {
namespace {

// The settings' index of the slot a stick code belongs to.
std::size_t SlotIndexOf(std::uint16_t code) {
    return static_cast<std::size_t>(codes::SlotOf(code) - 1);
}

}  // namespace

PendantController::PendantController() : loadPosition{0.0, 0.0, 0.0} {}

PendantController::~PendantController() = default;

std::int32_t PendantController::AxisOfCode(std::uint16_t code) const {
    if (!codes::IsStickCode(code)) {
        return kNoAxis;
    }
    const std::int32_t a = axis[SlotIndexOf(code)];
    // A slot set to an axis the machine does not have drives nothing.
    return kAxisRange.Holds(a) ? a : kNoAxis;
}

std::int32_t PendantController::DirectionOfCode(std::uint16_t code) const {
    if (!codes::IsStickCode(code)) {
        return kNoAxis;
    }
    // Any nonzero flag reverses the slot, so the slot's two codes always move opposite ways.
    const bool reversed = axisNeg[SlotIndexOf(code)] != 0;
    return reversed != codes::IsBack(code) ? 1 : 0;
}

}  // namespace pendant
