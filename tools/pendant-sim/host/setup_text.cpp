/*
 * Words a default-constructed HostSetupValues as aligned rows, so a changed default there shows up
 * here by itself. The last two rows are fixed words and have to be kept in step by hand.
 */
#include "tools/pendant-sim/host/setup_text.h"

#include <algorithm>
#include <cstddef>

#include "tools/pendant-sim/axes.h"
#include "tools/pendant-sim/host/sim_host.h"
#include "tools/pendant-sim/names.h"
#include "tools/pendant-sim/timeline.h"

namespace pendant_sim {

namespace {

// Values start in the same column: "positions" has 9 letters and gets 11 blanks. The min keeps the
// unsigned subtraction from wrapping for a label longer than kWidth, which gets no blank at all.
std::string Row(const std::string& label, const std::string& value) {
    constexpr std::size_t kWidth = 20;
    return "  " + label + std::string(kWidth - std::min(kWidth, label.size()), ' ') + value + "\n";
}

template <typename Values>
std::string PerAxis(const Values& values) {
    std::string text;
    for (std::size_t a = 0; a < values.size(); ++a) {
        text += (a == 0 ? "" : ", ") + AxisLetter(a) + " " +
                Timeline::Number(static_cast<double>(values[a]));
    }
    return text;
}

}  // namespace

std::string HostStartText() {
    const HostSetupValues v;
    std::string text =
        "The simulated host at its start (\"position\", \"dro\" and \"increment\"\n"
        "lines change them)\n";
    text += Row("positions", PerAxis(v.position));
    text += Row("jog velocities", PerAxis(v.velocity) + " (the velocity table)");
    text += Row("second table", PerAxis(v.second));
    text += Row("step increment", Timeline::Number(v.stepIncrement));
    for (const auto& [dro, value] : v.dros) {
        const std::string name = DroName(dro);
        std::string number = Timeline::Number(value);
        // Pads the number to six characters so that the names line up; the max keeps resize from
        // cutting a longer number.
        number.resize(std::max<std::size_t>(number.size(), 6), ' ');
        text += Row("DRO " + std::to_string(dro), number + name);
    }
    text += Row("other DROs", "0");
    text += Row("engine", "idle, no soft limits");
    return text;
}

}  // namespace pendant_sim
