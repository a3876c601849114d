// The decoder at the host's Update: the input-line routing, the code space with the factory map,
// the repeat rule and the reading of the six state bytes. The tables are the behaviour tests'
// (tests/support/code_space_cases.h), run here on the core itself.
#include <array>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "tests/pendant/host_fixture.h"
#include "tests/support/code_space_cases.h"

namespace pendant_test {
namespace {

using Calls = std::vector<std::string>;

// Starts each test with known host values and with the input lines already routed, so that the
// first Update in a test decodes a code instead of spending itself on the routing.
class DecoderTest : public HostFixture {
  protected:
    void SetUp() override {
        HostFixture::SetUp();
        DroValues()[54] = 2.0;
        DroValues()[1010] = 99.9;
        for (std::size_t i = 0; i < 4; ++i) {
            // Four doubles, eight bytes apart, set to 1.0, 2.0, 3.0 and 4.0. As they all differ, a
            // value taken from the wrong place would show.
            HostPlannerF64(kPosition + 8 * i, 1.0 + static_cast<double>(i));
        }
        HostPlannerF64(kStepIncrement, 0.1);
        RouteLines();
        // Empties the call log, so that a test sees just the calls it causes itself.
        TakeCalls();
    }
};

TEST_F(DecoderTest, EachCodeOfThePendantActsAsItsTableSays) {
    // A value that is neither 0 nor 1, so a code that leaves the flag alone can be told from one
    // that writes it. A negative flag in the table means left alone.
    constexpr std::uint8_t kHostFlag = 0x5A;
    for (unsigned code = 0; code < 64; ++code) {
        plugin::Module().decoder = pendant::DecoderState{};
        // A fresh DecoderState would make the next Update route the lines and decode nothing.
        plugin::Module().decoder.inputSetupDone = true;
        HostU8(kPendantFlag, kHostFlag);
        Present(code);
        Update();

        const auto it = behaviour::CodeSpace().find(code);
        const behaviour::CodeCase none;
        // A code missing from the table is held to a default CodeCase, so codes without a function
        // are checked as well.
        const behaviour::CodeCase& expected =
            it == behaviour::CodeSpace().end() ? none : it->second;
        EXPECT_EQ(TakeCalls(), expected.calls) << "code " << code;
        EXPECT_EQ(EngineU8(kPendantFlag), expected.flag < 0 ? kHostFlag : expected.flag)
            << "code " << code;
        const pendant::DecoderState& d = plugin::Module().decoder;
        EXPECT_EQ(d.stickMode, expected.stick) << "code " << code;
        EXPECT_EQ(d.slowStick, expected.stick && expected.selection.slow) << "code " << code;
        // A stick code is remembered in lastCode but leaves currentCode at 0.
        EXPECT_EQ(d.currentCode, expected.stick ? 0u : code) << "code " << code;
        EXPECT_EQ(d.lastCode, code) << "code " << code;
        // Code 0 equals the last code at load, so that call is not even counted.
        EXPECT_EQ(d.repeatCount, code == 0 ? 0 : 1) << "code " << code;
    }
}

TEST_F(DecoderTest, SpindleCodesIgnoreTheirMapEntries) {
    // If these entries were used, 1022 would show up as a DoButton call and 10004 as posted key
    // messages. The checks below find neither, while the flag still goes from 1 to 0.
    Controller().settings.buttonMap[12] = 1022;
    Controller().settings.buttonMap[28] = 10004;
    HostU8(kPendantFlag, 1);
    for (const unsigned code : {12u, 0u, 28u}) {
        Present(code);
        Update();
    }
    EXPECT_EQ(TakeCalls(), Calls{});
    EXPECT_EQ(EngineU8(kPendantFlag), 0);
    EXPECT_TRUE(sim::PostedMessages().empty());
}

// Map values: 0 nothing, 10000 to 10005 the plug-in's own, anything else to the host unchanged.
TEST_F(DecoderTest, MapValuesDispatchToOwnFunctionsOrTheHost) {
    HostWindow(0x00C0FFEE);
    for (const auto& [value, calls] : behaviour::MapValueCases()) {
        Controller().settings.buttonMap[1] = value;
        Present(1);
        Update();
        // The release between two values is needed because code 1 is presented every time, and an
        // unchanged code would be taken for a held button.
        Present(0);
        Update();
        EXPECT_EQ(TakeCalls(), calls) << "value " << value;
    }
    // 10004 and 10005 pressed the torch keys U and D.
    const auto posted = sim::TakePostedMessages();
    // Each of the two keys posts two messages, so indices 0 and 2 are the first message of each
    // pair.
    ASSERT_EQ(posted.size(), 4u);
    EXPECT_EQ(posted[0].wParam, 85u);
    EXPECT_EQ(posted[2].wParam, 68u);
}

TEST_F(DecoderTest, HeldButtonActsOnceAndReleaseRearmsIt) {
    for (const behaviour::RepeatCase& k : behaviour::RepeatCases()) {
        // Every sequence starts from a fresh state, so the last code and count of one cannot
        // affect the next.
        plugin::Module().decoder = pendant::DecoderState{};
        plugin::Module().decoder.inputSetupDone = true;
        for (const unsigned code : k.codes) {
            Present(code);
            Update();
        }
        EXPECT_EQ(TakeCalls(), k.calls) << k.name;
    }
}

TEST_F(DecoderTest, SameCodeIsTakenUpAgainOnceTheCountReachesFour) {
    struct Case {
        std::int32_t count;
        bool acts;
    };
    // 3 and 4 lie on either side of the limit. A negative count stays below it and does not act.
    for (const Case k : {Case{3, false}, Case{4, true}, Case{255, true}, Case{256, true},
                         Case{100000, true}, Case{-7, false}}) {
        // The last code equals the code presented, so the count alone decides whether it is taken
        // up.
        plugin::Module().decoder.lastCode = 5;
        plugin::Module().decoder.repeatCount = k.count;
        Present(5);
        Update();
        EXPECT_EQ(TakeCalls(), k.acts ? Calls{"DoButton 1022"} : Calls{}) << "count " << k.count;
        if (k.acts) {
            // Taking the code up starts the count again at 1, so a button still held has to reach
            // the limit once more.
            EXPECT_EQ(plugin::Module().decoder.repeatCount, 1);
        }
    }
    // Beyond 255 the count restarts at 6, so an unchanged code still counts as taken up.
    plugin::Module().decoder.lastCode = 0;
    // 256 is beyond 255, so the count goes back to 6, and this Update adds one to make 7.
    plugin::Module().decoder.repeatCount = 256;
    Present(0);
    Update();
    EXPECT_EQ(plugin::Module().decoder.repeatCount, 7);
}

// A button held through many Updates, and a change of the decoder's state between two of them
// while the code stays the same: the next Update does what that state asks, not what the Update
// before did (most Updates of a held button only count it).
TEST_F(DecoderTest, AHeldButtonsUpdateSeesWhatChangedSinceTheOneBefore) {
    struct Case {
        const char* change;
        void (*make)(pendant::DecoderState&);
        Calls calls;
        pendant::Did did;
        pendant::Reason why;
    };
    const Case cases[] = {
        {"a configuration's OK: the lines to be routed again",
         [](pendant::DecoderState& d) { d.inputSetupDone = false; }, Calls{},
         pendant::Did::kRoutedLines, pendant::Reason::kActed},
        {"the repeat count at its threshold",
         [](pendant::DecoderState& d) { d.repeatCount = pendant::decoder::kRepeatThreshold; },
         Calls{"DoButton 1022"}, pendant::Did::kHostButton, pendant::Reason::kActed},
        {"the lines unseen (the jog timer stopped)",
         [](pendant::DecoderState& d) { d.linesUnseen = true; }, Calls{}, pendant::Did::kNothing,
         pendant::Reason::kHeldAfterPause},
        {"stick mode", [](pendant::DecoderState& d) { d.stickMode = true; }, Calls{},
         pendant::Did::kNothing, pendant::Reason::kStickOwned},
    };
    for (const Case& k : cases) {
        plugin::Module().decoder = pendant::DecoderState{};
        plugin::Module().decoder.inputSetupDone = true;
        Present(5);
        for (int i = 0; i < 4; ++i) {
            Update();
        }
        ASSERT_EQ(TakeCalls(), Calls{"DoButton 1022"}) << k.change;
        ASSERT_EQ(plugin::Module().decoder.outcomes.update.why, pendant::Reason::kHeld) << k.change;
        k.make(plugin::Module().decoder);
        Update();
        EXPECT_EQ(TakeCalls(), k.calls) << k.change;
        EXPECT_EQ(plugin::Module().decoder.outcomes.update.did, k.did) << k.change;
        EXPECT_EQ(plugin::Module().decoder.outcomes.update.why, k.why) << k.change;
    }
}

TEST_F(DecoderTest, StickModeLeavesThePendantToTheJogLoop) {
    // 34 is a stick code, so Update hands the pendant over by setting stickMode instead of calling
    // the host.
    Present(34);
    Update();
    EXPECT_TRUE(plugin::Module().decoder.stickMode);
    EXPECT_EQ(plugin::Module().decoder.currentCode, 0u);
    EXPECT_EQ(plugin::Module().decoder.repeatCount, 1);
    // While the jog loop owns the pendant, Update only counts.
    Present(5);
    // Three Updates take the count from 1 to 4. Code 5 would otherwise give "DoButton 1022", but
    // no call is made.
    Update();
    Update();
    Update();
    EXPECT_EQ(plugin::Module().decoder.repeatCount, 4);
    EXPECT_EQ(plugin::Module().decoder.currentCode, 0u);
    EXPECT_EQ(TakeCalls(), Calls{});
    // After stick mode the count lets the same selection be taken up again.
    plugin::Module().decoder.stickMode = false;
    // The count of 4 left by the jog phase is what lets 34 through, since it was also the code
    // taken up before.
    Present(34);
    Update();
    EXPECT_TRUE(plugin::Module().decoder.stickMode);
}

TEST_F(DecoderTest, EachStateByteCountsByItsLowestBit) {
    struct Case {
        std::array<std::uint8_t, 6> bytes;
        unsigned code;
    };
    // Byte e supplies bit e of the code. {1, 0, 0, 0, 0, 1} is 1 + 32 = 33, and {0xFF, 0x02, 0x01,
    // 0, 0, 0} has the lowest bits 1, 0, 1 and so gives 1 + 4 = 5.
    const Case cases[] = {
        {{1, 0, 0, 0, 0, 1}, 33},         {{1, 1, 1, 1, 1, 1}, 63},
        {{0xFF, 0x02, 0x01, 0, 0, 0}, 5}, {{0x03, 0xFE, 0x80, 0x40, 0x10, 0x01}, 33},
        {{0, 0, 0, 0, 0, 0}, 0},
    };
    for (const Case& k : cases) {
        // Six bits cannot produce 99, so every case counts as a new code, the all-zero one
        // included.
        plugin::Module().decoder.lastCode = 99;
        for (std::size_t e = 0; e < 6; ++e) {
            HostU8(kInputState0 + 16 * e, k.bytes[e]);
        }
        Update();
        EXPECT_EQ(plugin::Module().decoder.lastCode, k.code);
        // Code 33 turns stick mode on. Left set, it would make the next Update count without
        // reading the bytes.
        plugin::Module().decoder.stickMode = false;
        plugin::Module().decoder.slowStick = false;
        plugin::Module().decoder.stickPushed = false;
    }
    TakeCalls();
}

}  // namespace

// Routing the pendant's six lines, before anything is decoded.
class InputLinesTest : public HostFixture {};

TEST_F(InputLinesTest, FirstUpdateRoutesTheLinesOfTheConnectionAndDecodesNothing) {
    for (const behaviour::LineCase& k : behaviour::kLineCases) {
        plugin::Module().decoder = pendant::DecoderState{};
        for (std::size_t j = 0; j < 7; ++j) {
            // Nonzero filler, so that the zeros found afterwards must have been written by Update.
            // The 0xEE below does the same for the four bytes of each input entry.
            HostU8(kEntry104First + 104 * j, 0xA5);
        }
        for (std::size_t e = 0; e < 6; ++e) {
            for (std::size_t b = 0; b < 4; ++b) {
                HostU8(kInputEntry0 + 16 * e + b, 0xEE);
            }
        }
        Controller().settings.hardwareConnection = k.connection;
        Present(5);
        Update();
        for (std::size_t e = 0; e < 6; ++e) {
            const std::size_t entry = kInputEntry0 + 16 * e;
            EXPECT_EQ(EngineU8(entry + 0), 1) << "in-use flag, entry " << e;
            // The indices cross over: the table holds the port first and then the pin, while the
            // entry has the pin at offset 1 and the port at offset 2.
            EXPECT_EQ(EngineU8(entry + 1), k.portPin[e][1]) << "pin, entry " << e;
            EXPECT_EQ(EngineU8(entry + 2), k.portPin[e][0]) << "port, entry " << e;
            EXPECT_EQ(EngineU8(entry + 3), 1) << "second flag, entry " << e;
        }
        for (std::size_t j = 0; j < 7; ++j) {
            EXPECT_EQ(EngineU8(kEntry104First + 104 * j), 0) << "104-byte entry " << j;
        }
        EXPECT_EQ(TakeCalls(), Calls{}) << "connection " << k.connection;
        // The Update that routes is counted too, although it decodes nothing.
        EXPECT_EQ(plugin::Module().decoder.repeatCount, 1);
        EXPECT_TRUE(plugin::Module().decoder.inputSetupDone);
        // The next Update decodes.
        Update();
        // Code 5 was present during the routing without being recorded as seen, so it is still new
        // here and acts.
        EXPECT_EQ(TakeCalls(), Calls{"DoButton 1022"});
    }
}

TEST_F(InputLinesTest, UnknownConnectionOnlyClearsThe104ByteEntries) {
    for (std::size_t j = 0; j < 7; ++j) {
        HostU8(kEntry104First + 104 * j, 0xA5);
    }
    for (std::size_t e = 0; e < 6; ++e) {
        // Offset 2 is the port byte. Finding 0xEE there afterwards, with the in-use flag still 0,
        // shows that no line was routed.
        HostU8(kInputEntry0 + 16 * e + 2, 0xEE);
    }
    Controller().settings.hardwareConnection = 5;
    Update();
    for (std::size_t e = 0; e < 6; ++e) {
        EXPECT_EQ(EngineU8(kInputEntry0 + 16 * e), 0);
        EXPECT_EQ(EngineU8(kInputEntry0 + 16 * e + 2), 0xEE);
    }
    for (std::size_t j = 0; j < 7; ++j) {
        EXPECT_EQ(EngineU8(kEntry104First + 104 * j), 0);
    }
}

TEST_F(InputLinesTest, AcceptedConfigurationReroutesAtTheNextUpdate) {
    RouteLines();
    EXPECT_EQ(EngineU8(kInputEntry0 + 2), 2);  // connection 1: entry 0 on port 2
    // What a confirmed configuration leaves behind: a new connection, lines not routed.
    Controller().settings.hardwareConnection = 0;
    // The cleared flag makes the next Update route the lines again from the current setting.
    plugin::Module().decoder.inputSetupDone = false;
    Present(5);
    Update();
    EXPECT_EQ(EngineU8(kInputEntry0 + 2), 1);  // connection 0: entry 0 on port 1, pin 11
    EXPECT_EQ(EngineU8(kInputEntry0 + 1), 11);
    // Code 5 is already on the lines, but this Update went into the routing, so the button acts
    // one Update later.
    EXPECT_EQ(TakeCalls(), Calls{});
    Update();
    EXPECT_EQ(TakeCalls(), Calls{"DoButton 1022"});
}

}  // namespace pendant_test
