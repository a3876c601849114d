#include "bench/bench_support.h"

#include <cstring>

#include "host/interface.h"
#include "host/records.h"
#include "pendant/decoder_state.h"
#include "plugin/lifecycle.h"

namespace bench {
namespace {

namespace rec = host::records;

long buttons = 0;

extern "C" void RecordButton(std::int32_t /*code*/) {
    ++buttons;
}
extern "C" double ReadDro(std::int32_t /*dro*/) {
    return 1.0;
}
extern "C" void WriteDro(std::int32_t /*dro*/, double /*value*/) {}
extern "C" void TakeLine(const char* /*line*/) {}
extern "C" void NoLed() {}

}  // namespace

std::vector<Figure>& Figures() {
    static std::vector<Figure> figures;
    return figures;
}

long ButtonsReceived() {
    return buttons;
}

BenchHost::BenchHost()
    : engine(rec::engine::kMinSize, 0),
      planner(rec::planner::kMinSize, 0),
      view(rec::view::kMinSize, 0) {
    for (std::size_t axis = 0; axis < rec::planner::kAxisCount; ++axis) {
        rec::Store(planner.data(), rec::planner::VelocityTable(axis), std::int32_t{1000});
        rec::Store(planner.data(), rec::planner::SecondTable(axis), std::int32_t{500});
    }
    rec::Store(planner.data(), rec::planner::kStepIncrement, 0.1);
    const host::HostString empty = strings.Make("");
    std::memcpy(planner.data() + rec::planner::kScriptText, &empty, sizeof empty);
    rec::Store(view.data(), rec::view::kMainWindow, std::uint32_t{0x1234});

    // What the host does at start-up: the callbacks, then InitControl.
    host::SetDoButtonCallback(&RecordButton);
    host::SetGetDroCallback(&ReadDro);
    host::SetSetDroCallback(&WriteDro);
    host::SetGetLedCallback(&NoLed);
    host::SetSetLedCallback(&NoLed);
    host::SetCodeCallback(&TakeLine);
    host::SetRecords(engine.data(), nullptr, planner.data(), view.data());
    plugin::ResetTimerState();
    plugin::EnsureController();
}

void BenchHost::Present(unsigned code) {
    for (std::size_t k = 0; k < rec::engine::kInputEntryCount; ++k) {
        rec::Store(engine.data(), rec::engine::InputState(k),
                   static_cast<std::uint8_t>((code >> k) & 1u));
    }
}

void BenchHost::Settle() {
    pendant::decoderState = pendant::DecoderState{};
    Present(0);
    plugin::UpdatePendant();  // routes the lines and starts the jog timer
    plugin::UpdatePendant();
}

BenchHost& Host() {
    static BenchHost host;
    return host;
}

}  // namespace bench
