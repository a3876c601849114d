// The pendant's cost per host call, as the host makes it: the `Update` export (idle, a button
// held, a new press handed to DoButton) and the jog timer's callback with the timer's arguments
// (the stick held, its deflection changing), each called through a pointer as the host calls
// them; beside them the plug-in's own functions below the export and the callback
// (`plugin::UpdatePendant`, `pendant::JogTick`). The baseline is a call of the same kind that
// only reads the six state bytes and forms the code, six loads as the plug-in reads them.
#include <benchmark/benchmark.h>

#include <cstddef>
#include <utility>

#include "bench/bench_support.h"
#include "host/interface.h"
#include "host/records.h"
#include "pendant/controller.h"
#include "pendant/history.h"
#include "platform/platform.h"
#include "plugin/exports.h"
#include "plugin/lifecycle.h"
#include "plugin/module_state.h"

extern "C" void Update();

namespace bench {
namespace {

namespace rec = host::records;

// Within twice the six-byte read and forming the code.
constexpr double kGoal = 2.0;

const std::uint8_t* baselineEngine = nullptr;
unsigned baselineCode = 0;

// What an Update that did nothing but read the pendant would be: the record's address loaded,
// six loads, the code formed and kept. Out of line, called through a pointer as the exports are.
[[gnu::noinline]] void ReadOnlyCall() {
    const std::uint8_t* e = baselineEngine;
    const auto bits = [e]<std::size_t... k>(std::index_sequence<k...>) {
        return ((static_cast<unsigned>(rec::Load(e, rec::engine::InputState(k)) & 1u) << k) | ...);
    };
    baselineCode = bits(std::make_index_sequence<rec::engine::kInputEntryCount>{});
}

// A function pointer the optimiser cannot see through: the host looks the export up by name.
template <typename Fn>
Fn Opaque(Fn fn) {
    Fn volatile seen = fn;
    return seen;
}

void BaselineReadCode(benchmark::State& state) {
    BenchHost& h = Host();
    h.Present(5);
    baselineEngine = h.Engine().data();
    const plugin_abi::VoidExport call = Opaque<plugin_abi::VoidExport>(&ReadOnlyCall);
    for (auto _ : state) {
        call();
        benchmark::ClobberMemory();
    }
    if (baselineCode != 5) {
        state.SkipWithError("the read formed another code");
    }
}

// The baseline of the calls in which the host presents a new code first.
void BaselinePresentAndReadCode(benchmark::State& state) {
    BenchHost& h = Host();
    baselineEngine = h.Engine().data();
    const plugin_abi::VoidExport call = Opaque<plugin_abi::VoidExport>(&ReadOnlyCall);
    unsigned code = 5;
    for (auto _ : state) {
        code ^= 3u;  // 5, 6, 5, ...
        h.Present(code);
        call();
        benchmark::ClobberMemory();
    }
}

// The host's Update, through the export or straight to the function below it.
using UpdateCall = void (*)();
UpdateCall ExportUpdate() {
    return Opaque<UpdateCall>(&Update);
}
UpdateCall InnerUpdate() {
    return Opaque<UpdateCall>(&plugin::UpdatePendant);
}

void UpdateIdle(benchmark::State& state, UpdateCall update) {
    BenchHost& h = Host();
    h.Settle();
    for (auto _ : state) {
        update();
        benchmark::ClobberMemory();
    }
}

void UpdateHeldButton(benchmark::State& state, UpdateCall update) {
    BenchHost& h = Host();
    h.Settle();
    h.Present(5);
    plugin::UpdatePendant();  // the press; from now on the button is held
    for (auto _ : state) {
        update();
        benchmark::ClobberMemory();
    }
}

void UpdateNewPress(benchmark::State& state, UpdateCall update) {
    BenchHost& h = Host();
    h.Settle();
    const long before = ButtonsReceived();
    unsigned code = 5;
    for (auto _ : state) {
        code ^= 3u;  // buttons 6 and 5 in turn: each Update takes up a new press
        h.Present(code);
        update();
        benchmark::ClobberMemory();
    }
    if (ButtonsReceived() - before != static_cast<long>(state.iterations())) {
        state.SkipWithError("not every Update handed a press to DoButton");
    }
}

// Stick mode entered and a jog started on X, as the first tick after the push does.
pendant::PendantController& StickPushed(BenchHost& h) {
    h.Settle();
    h.Present(32);
    plugin::UpdatePendant();
    pendant::PendantController& c = *plugin::Controller();
    pendant::JogTick(c.settings, plugin::Module().decoder, host::ReadPendantCode());
    return c;
}

void JogTickHeld(benchmark::State& state) {
    BenchHost& h = Host();
    pendant::PendantController& c = StickPushed(h);
    for (auto _ : state) {
        pendant::JogTick(c.settings, plugin::Module().decoder, host::ReadPendantCode());
        benchmark::ClobberMemory();
    }
}

void JogTickDeflection(benchmark::State& state) {
    BenchHost& h = Host();
    pendant::PendantController& c = StickPushed(h);
    unsigned code = 16;
    for (auto _ : state) {
        code ^= 1u;  // 17, 16, 17, ...: a new velocity at every tick
        h.Present(code);
        pendant::JogTick(c.settings, plugin::Module().decoder, host::ReadPendantCode());
        benchmark::ClobberMemory();
    }
    if (rec::Load(h.Engine().data(), rec::engine::JogVelocity(0)) == 0) {
        state.SkipWithError("the deflection set no velocity");
    }
}

// The jog timer's callback as the host's thread calls it: no window, the timer message, the
// timer's identifier and the time, 20 ms later at each tick. An Update comes between two ticks,
// as while the host runs (without one the timer stops itself on the 21st tick).
struct TimerCall {
    platform::TimerProc proc = Opaque<platform::TimerProc>(&plugin::JogTimerProc);
    platform::TimerId id = plugin::Module().timer.timerId;
    unsigned long timeMs = 0;

    void Tick() {
        plugin::Module().timer.updateSeen = true;
        timeMs += plugin::kJogPeriodMs;
        proc(nullptr, platform::kWmTimer, id, timeMs);
    }
};

void TimerStickHeld(benchmark::State& state) {
    BenchHost& h = Host();
    StickPushed(h);
    TimerCall timer;
    for (auto _ : state) {
        timer.Tick();
        benchmark::ClobberMemory();
    }
    if (plugin::Module().timer.timerId == 0) {
        state.SkipWithError("the timer stopped itself");
    }
}

void TimerDeflection(benchmark::State& state) {
    BenchHost& h = Host();
    StickPushed(h);
    TimerCall timer;
    unsigned code = 16;
    for (auto _ : state) {
        code ^= 1u;  // 17, 16, 17, ...: a new velocity at every tick
        h.Present(code);
        timer.Tick();
        benchmark::ClobberMemory();
    }
    if (rec::Load(h.Engine().data(), rec::engine::JogVelocity(0)) == 0) {
        state.SkipWithError("the deflection set no velocity");
    }
}

// The history's own cost: an outcome kept (a new code), and one only counted (a button held).
void HistoryNoteKept(benchmark::State& state) {
    static pendant::History history;
    pendant::Outcome o;
    o.by = pendant::ReadBy::kUpdate;
    o.did = pendant::Did::kHostButton;
    std::uint64_t at = 0;
    for (auto _ : state) {
        o.code = static_cast<std::uint8_t>(o.code ^ 3u);
        history.Note(++at, o);
        benchmark::ClobberMemory();
    }
}

void HistoryNoteCounted(benchmark::State& state) {
    static pendant::History history;
    pendant::Outcome o;
    o.by = pendant::ReadBy::kUpdate;
    o.code = 5;
    o.why = pendant::Reason::kHeld;
    history.Note(0, o);
    std::uint64_t at = 0;
    for (auto _ : state) {
        history.Note(++at, o);
        benchmark::ClobberMemory();
    }
    state.counters["history_bytes"] = static_cast<double>(sizeof(pendant::History));
}

}  // namespace

void RegisterPendantBenchmarks() {
    benchmark::RegisterBenchmark("Baseline/read_code", BaselineReadCode);
    benchmark::RegisterBenchmark("Baseline/present_and_read_code", BaselinePresentAndReadCode);
    benchmark::RegisterBenchmark("Update/idle", UpdateIdle, ExportUpdate());
    benchmark::RegisterBenchmark("Update/held_button", UpdateHeldButton, ExportUpdate());
    benchmark::RegisterBenchmark("Update/new_press", UpdateNewPress, ExportUpdate());
    benchmark::RegisterBenchmark("Timer/stick_held", TimerStickHeld);
    benchmark::RegisterBenchmark("Timer/deflection_change", TimerDeflection);
    benchmark::RegisterBenchmark("PollPendant/idle", UpdateIdle, InnerUpdate());
    benchmark::RegisterBenchmark("PollPendant/held_button", UpdateHeldButton, InnerUpdate());
    benchmark::RegisterBenchmark("PollPendant/new_press", UpdateNewPress, InnerUpdate());
    benchmark::RegisterBenchmark("JogTick/stick_held", JogTickHeld);
    benchmark::RegisterBenchmark("JogTick/deflection_change", JogTickDeflection);
    benchmark::RegisterBenchmark("History/note_kept", HistoryNoteKept);
    benchmark::RegisterBenchmark("History/note_counted", HistoryNoteCounted);

    // The figures are what the host calls; the functions below them show what the export and
    // the callback add.
    std::vector<Figure>& f = Figures();
    const char* read = "Baseline/read_code";
    const char* presentAndRead = "Baseline/present_and_read_code";
    f.push_back({"Update, pendant idle", "Update/idle", read, kGoal});
    f.push_back({"Update, button held", "Update/held_button", read, kGoal});
    f.push_back({"Update, new press to DoButton", "Update/new_press", presentAndRead, kGoal});
    f.push_back({"Timer callback, stick held", "Timer/stick_held", read, kGoal});
    f.push_back(
        {"Timer callback, deflection change", "Timer/deflection_change", presentAndRead, kGoal});
    f.push_back({"UpdatePendant, pendant idle", "PollPendant/idle", read, kGoal});
    f.push_back({"UpdatePendant, button held", "PollPendant/held_button", read, kGoal});
    f.push_back({"UpdatePendant, new press", "PollPendant/new_press", presentAndRead, kGoal});
    f.push_back({"JogTick, stick held", "JogTick/stick_held", read, kGoal});
    f.push_back({"JogTick, deflection change", "JogTick/deflection_change", presentAndRead, kGoal});
}

}  // namespace bench
