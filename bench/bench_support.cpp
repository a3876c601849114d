/*
 * Plays the host's part: one BenchHost, built on first use, hands the core its callbacks and
 * record pointers, and the benchmarks then drive it through Present and Settle. The host, the
 * button count and the figure table are static, so their state carries over from one benchmark to
 * the next.
 */
#include "bench/bench_support.h"

#include "host/interface.h"
#include "pendant/decoder_state.h"
#include "plugin/lifecycle.h"
#include "plugin/module_state.h"

namespace bench {
namespace {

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

// The class declares strings before records, so it is already constructed when records takes it.
BenchHost::BenchHost() : records(strings) {
    // What the host does at start-up: the callbacks, then InitControl.
    host::SetDoButtonCallback(&RecordButton);
    host::SetGetDroCallback(&ReadDro);
    host::SetSetDroCallback(&WriteDro);
    host::SetGetLedCallback(&NoLed);
    host::SetSetLedCallback(&NoLed);
    host::SetCodeCallback(&TakeLine);
    host::SetRecords(records.Engine().data(), nullptr, records.Planner().data(),
                     records.View().data());
    plugin::ResetTimerState();
    plugin::EnsureController();
}

void BenchHost::Present(unsigned code) {
    records.Present(code);
}

void BenchHost::Settle() {
    // Drops whatever press or stick mode an earlier benchmark left, before code 0 is presented and
    // polled.
    plugin::Module().decoder = pendant::DecoderState{};
    Present(0);
    plugin::UpdatePendant();  // routes the lines and starts the jog timer
    plugin::UpdatePendant();
}

BenchHost& Host() {
    static BenchHost host;
    return host;
}

}  // namespace bench
