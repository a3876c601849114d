// The controller, what new settings change, and the mapping from a stick code to the axis and
// direction it commands.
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

void ApplySettings(PendantController& c, DecoderState& d, const Settings& settings) {
    c.settings = settings;
    d.inputSetupDone = false;
}

std::int32_t AxisOfCode(const Settings& settings, std::uint16_t code) {
    if (!codes::IsStickCode(code)) {
        return kNoAxis;
    }
    const std::int32_t a = settings.axis[SlotIndexOf(code)];
    // A slot set to an axis the machine does not have drives nothing.
    return host::IsMachineAxis(a) ? a : kNoAxis;
}

std::int32_t DirectionOfCode(const Settings& settings, std::uint16_t code) {
    if (!codes::IsStickCode(code)) {
        return kNoDirection;
    }
    // Any nonzero flag reverses the slot, so the slot's two codes always move opposite ways.
    const bool reversed = settings.axisNeg[SlotIndexOf(code)] != 0;
    return reversed != codes::IsBack(code) ? 1 : 0;
}

}  // namespace pendant
