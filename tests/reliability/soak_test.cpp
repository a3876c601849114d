// A soak of the plug-in in the simulator, through the exports: random pendant events (codes on the
// lines with Update, 20 ms ticks, the engine turning busy and idle, the host's engine finishing
// stopped jogs) with the configuration changed every 10,000 events. After every event every
// invariant holds; at every change of configuration the live heap allocations are what they were
// at the first.
//
// ZDL_SOAK_EVENTS sets the number of events (50,000 by default), ZDL_SOAK_SEED the random seed;
// ZDL_SOAK_VERBOSE prints the live allocations at each count and what the soak did.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <random>

#include "dialogs/control_ids.h"
#include "pendant/own_functions.h"
#include "tests/fixtures/host_profiles.h"
#include "tests/reliability/alloc_counter.h"
#include "tests/reliability/reliability_support.h"
#include "tests/support/expected_catalogue.h"

namespace reliability {
namespace {

constexpr long kEventsPerConfiguration = 10000;

long EnvNumber(const char* name, long fallback) {
    const char* text = std::getenv(name);
    return text == nullptr ? fallback : std::strtol(text, nullptr, 10);
}

class Soak : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_NE(host, nullptr);
        path = dir.File("profile.xml");
        WriteFile(path, host_profiles::Bytes(host_profiles::kIndented));
        host->SetProName(path);
    }

    // A pendant code, weighted as a session at the pendant presents them: often nothing, then
    // buttons, stick selections and deflections, now and then anything.
    unsigned RandomCode() {
        switch (Pick(10)) {
            case 0:
            case 1:
            case 2:
            case 3:
                return 0;
            case 4:
                return 1 + Pick(31);  // a button, or a deflection in stick mode
            case 5:
                return 32 + Pick(16);  // a stick selection, at either speed
            case 6:
                return 1 + Pick(31);
            case 7:
                return 48 + Pick(8);  // a step
            case 8:
                return 61 + Pick(3);  // flag, Run, Reset
            default:
                return Pick(64);
        }
    }

    unsigned Pick(unsigned n) { return static_cast<unsigned>(random() % n); }

    // One random event of the host.
    void Event() {
        const unsigned kind = Pick(20);
        if (kind < 8) {
            code = RandomCode();
            host->Present(code);
            Update();
        } else if (kind < 10) {
            Update();
        } else if (kind < 16) {
            if (kind < 13) {
                code = RandomCode();
                host->Present(code);
            }
            Tick();
        } else if (kind < 18) {
            // The engine turns busy for a while, or idle again.
            host->SetBusy(Pick(4) != 0 ? 0 : 1);
        } else if (kind < 19) {
            host->EngineStopsRequestedAxes();
        } else {
            // No Update for a while: the jog timer stops itself, the next Update restarts it.
            for (unsigned t = 0; t < 22 + Pick(5); ++t) {
                Tick();
            }
        }
    }

    void Update() {
        const long before = Calls().buttons;
        host->Update();
        sinceUpdate = 0;
        EXPECT_LE(Calls().buttons - before, 1) << "one press, one host button";
    }

    void Tick() {
        const bool jogLoopRuns = sim::RunningTimerCount() == 1 && sinceUpdate < 20;
        const long before = Calls().buttons;
        host->Tick();
        ++sinceUpdate;
        EXPECT_LE(Calls().buttons - before, 1) << "one tick, at most one host button";
        if (!jogLoopRuns) {
            return;
        }
        if (!host->EngineIdle()) {
            // A stick released while the engine is busy ends without stop requests.
            stopsOwed = false;
            centredTicks = 0;
            return;
        }
        centredTicks = code == 0 ? centredTicks + 1 : 0;
    }

    // Every invariant the host relies on, after each event.
    void CheckInvariants(long event) {
        const std::string violation = host->TakeWriteSetViolation();
        ASSERT_EQ(violation, "") << "event " << event;
        ASSERT_EQ(Calls().leds, 0);
        ASSERT_LE(sim::RunningTimerCount(), 1) << "event " << event;
        ASSERT_TRUE(Calls().buttons == 0 || Calls().lastButton != 0);
        for (const pendant::OwnFunction& own : pendant::kOwnFunctions) {
            ASSERT_NE(Calls().lastButton, own.value)
                << "the plug-in's own functions never reach the host";
        }
        for (const sim::PostedMessage& m : sim::TakePostedMessages()) {
            ASSERT_EQ(m.window,
                      reinterpret_cast<platform::WindowHandle>(std::uintptr_t{host->MainWindow()}));
            ASSERT_TRUE(m.message == platform::kWmKeyDown || m.message == platform::kWmKeyUp);
            ASSERT_TRUE(m.wParam == 85 || m.wParam == 68);
        }
        // A stick centred for two samples of the jog loop with the engine idle has stopped the
        // machine: no axis is left jogging without a stop request.
        bool clean = true;
        for (std::size_t axis = 0; axis < rec::engine::kAxisCount; ++axis) {
            clean = clean && !(host->Engine(rec::engine::JogActive(axis)) != 0 &&
                               host->Engine(rec::engine::JogStopRequest(axis)) == 0);
        }
        if (!clean) {
            ++eventsWithJogs;
        }
        if (clean) {
            releasesThatStopped += wasJogging && centredTicks >= 2 ? 1 : 0;
            stopsOwed = true;
        } else if (stopsOwed && centredTicks >= 2) {
            FAIL() << "event " << event << ": the stick was released and an axis still jogs";
        }
        wasJogging = !clean;
    }

    // The user changes the configuration: a few random edits, mostly confirmed.
    void ChangeConfiguration() {
        const unsigned slot = Pick(4);
        const unsigned axis = Pick(6);
        const unsigned edits = Pick(64);
        const unsigned item =
            Pick(static_cast<unsigned>(std::size(testsupport::kExpectedCatalogue)));
        const bool ok = Pick(5) != 0;
        sim::SetDialogDriver([&](sim::OpenDialog& d) {
            switch (d.TemplateId()) {
                case ZDL_IDD_CONFIG:
                    if ((edits & 1) != 0) {
                        d.SelectCombo(dialogs::kAxisComboIds[slot], static_cast<int>(axis));
                    }
                    if ((edits & 2) != 0) {
                        d.Click(dialogs::kReverseIds[slot]);
                    }
                    if ((edits & 4) != 0) {
                        d.Click(ZDL_IDC_KEY_REF_X);  // a keypad button's function
                    }
                    if ((edits & 8) != 0) {
                        d.Click(ZDL_IDC_CONNECTION);
                    }
                    if ((edits & 16) != 0) {
                        d.Click(ZDL_IDC_RESET_DEFAULTS);
                    }
                    ok ? d.PressOk() : d.PressCancel();
                    break;
                case ZDL_IDD_COMMANDS:
                    d.SelectList(ZDL_IDC_COMMAND_LIST,
                                 static_cast<int>(item % d.ListItems(ZDL_IDC_COMMAND_LIST).size()));
                    d.PressOk();
                    break;
                case ZDL_IDD_CONNECTION:
                    d.Click(dialogs::ConnectionChoiceId((edits & 32) != 0 ? 0 : 1));
                    d.PressOk();
                    break;
                case ZDL_IDD_LAYOUT:
                    d.Click((edits & 32) != 0 ? ZDL_IDC_ROUTER_MILL : ZDL_IDC_PLASMA_TORCH);
                    d.PressOk();
                    break;
                default:
                    break;
            }
        });
        host->CallConfig();
        sim::SetDialogDriver({});
        // Now and then the host names its profile again, or stops and starts the plug-in.
        if (Pick(3) == 0) {
            host->SetProName(path);
        }
        if (Pick(4) == 0) {
            host->StopPlug();
            host->PostInitControl();
            host->SetProName(path);
            // The stop left any jog to the host; a new session is judged afresh.
            stopsOwed = false;
        }
        sim::TakeMessageBoxes();
    }

    std::unique_ptr<Host> host = StartedHost();
    ScratchDir dir;
    std::string path;
    std::mt19937 random{static_cast<std::mt19937::result_type>(EnvNumber("ZDL_SOAK_SEED", 4711))};
    unsigned code = 0;
    int sinceUpdate = 0;
    int centredTicks = 0;
    bool stopsOwed = true;
    bool wasJogging = false;
    long eventsWithJogs = 0;
    long releasesThatStopped = 0;
};

TEST_F(Soak, RandomPendantEventsKeepEveryInvariantAndMemoryFlat) {
    const long events = EnvNumber("ZDL_SOAK_EVENTS", 50000);
    long liveAtFirstChange = -1;
    for (long event = 1; event <= events; ++event) {
        Event();
        CheckInvariants(event);
        if (HasFatalFailure() || HasFailure()) {
            return;
        }
        if (event % kEventsPerConfiguration == 0) {
            ChangeConfiguration();
            // The same state at every count: the jog timer runs (it holds a timer entry).
            Update();
            CheckInvariants(event);
            const long live = LiveAllocations();
            if (std::getenv("ZDL_SOAK_VERBOSE") != nullptr) {
                std::printf("event %ld: %ld live allocations\n", event, live);
            }
            if (liveAtFirstChange < 0) {
                liveAtFirstChange = live;
            }
            EXPECT_LE(live, liveAtFirstChange) << "live allocations grew by event " << event;
        }
    }
    EXPECT_GT(Calls().buttons, events / 50) << "the soak pressed buttons";
    EXPECT_GT(Calls().lines, 0) << "the soak ran macro actions";
    if (std::getenv("ZDL_SOAK_VERBOSE") != nullptr) {
        std::printf(
            "%ld events with jogs, %ld releases that stopped them, %ld host buttons, "
            "%ld G-code lines\n",
            eventsWithJogs, releasesThatStopped, Calls().buttons, Calls().lines);
    }
    EXPECT_GT(eventsWithJogs, events / 100) << "the soak jogged the machine";
    EXPECT_GT(releasesThatStopped, events / 10000) << "the soak released the stick while jogging";
}

}  // namespace
}  // namespace reliability
