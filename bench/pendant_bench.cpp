// The pendant's cost per host call: the work of one Update (PollPendant: idle, a button held, a
// new press handed to DoButton) and of one jog tick (JogTick: the stick held, its deflection
// changing), each against a loop that only reads the six state bytes and forms the code.
#include <benchmark/benchmark.h>

#include "bench/bench_support.h"
#include "host/records.h"
#include "pendant/controller.h"
#include "pendant/history.h"
#include "plugin/lifecycle.h"
#include "plugin/module_state.h"

namespace bench {
namespace {

namespace rec = host::records;

constexpr double kGoal = 3.0;

unsigned ReadCode(const std::uint8_t* engine) {
    unsigned code = 0;
    for (std::size_t k = 0; k < rec::engine::kInputEntryCount; ++k) {
        code |= (rec::Load(engine, rec::engine::InputState(k)) & 1u) << k;
    }
    return code;
}

// The baseline: the six state bytes read and formed into the code, nothing else.
void BaselineReadCode(benchmark::State& state) {
    BenchHost& h = Host();
    h.Present(5);
    for (auto _ : state) {
        benchmark::DoNotOptimize(ReadCode(h.Engine().data()));
        benchmark::ClobberMemory();
    }
}

// The baseline of the calls in which the host presents a new code first.
void BaselinePresentAndReadCode(benchmark::State& state) {
    BenchHost& h = Host();
    unsigned code = 5;
    for (auto _ : state) {
        code ^= 3u;  // 5, 6, 5, ...
        h.Present(code);
        benchmark::DoNotOptimize(ReadCode(h.Engine().data()));
        benchmark::ClobberMemory();
    }
}

void PollIdle(benchmark::State& state) {
    BenchHost& h = Host();
    h.Settle();
    for (auto _ : state) {
        plugin::UpdatePendant();
        benchmark::ClobberMemory();
    }
}

void PollHeldButton(benchmark::State& state) {
    BenchHost& h = Host();
    h.Settle();
    h.Present(5);
    plugin::UpdatePendant();  // the press; from now on the button is held
    for (auto _ : state) {
        plugin::UpdatePendant();
        benchmark::ClobberMemory();
    }
}

void PollNewPress(benchmark::State& state) {
    BenchHost& h = Host();
    h.Settle();
    const long before = ButtonsReceived();
    unsigned code = 5;
    for (auto _ : state) {
        code ^= 3u;  // buttons 6 and 5 in turn: each Update takes up a new press
        h.Present(code);
        plugin::UpdatePendant();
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
    pendant::JogTick(c.settings, plugin::Module().decoder);
    return c;
}

void JogTickHeld(benchmark::State& state) {
    BenchHost& h = Host();
    pendant::PendantController& c = StickPushed(h);
    for (auto _ : state) {
        pendant::JogTick(c.settings, plugin::Module().decoder);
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
        pendant::JogTick(c.settings, plugin::Module().decoder);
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
    benchmark::RegisterBenchmark("PollPendant/idle", PollIdle);
    benchmark::RegisterBenchmark("PollPendant/held_button", PollHeldButton);
    benchmark::RegisterBenchmark("PollPendant/new_press", PollNewPress);
    benchmark::RegisterBenchmark("JogTick/stick_held", JogTickHeld);
    benchmark::RegisterBenchmark("JogTick/deflection_change", JogTickDeflection);
    benchmark::RegisterBenchmark("History/note_kept", HistoryNoteKept);
    benchmark::RegisterBenchmark("History/note_counted", HistoryNoteCounted);

    std::vector<Figure>& f = Figures();
    f.push_back({"Update, pendant idle", "PollPendant/idle", "Baseline/read_code", kGoal});
    f.push_back({"Update, button held", "PollPendant/held_button", "Baseline/read_code", kGoal});
    f.push_back({"Update, new press to DoButton", "PollPendant/new_press",
                 "Baseline/present_and_read_code", kGoal});
    f.push_back({"Tick, stick held", "JogTick/stick_held", "Baseline/read_code", kGoal});
    f.push_back({"Tick, deflection change", "JogTick/deflection_change",
                 "Baseline/present_and_read_code", kGoal});
}

}  // namespace bench
