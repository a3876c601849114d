// The order of the plug-in's stores into the host's records, which the host's engine reads on its
// own schedule: built with every store reported, so that order and width can be checked, not only
// the bytes left behind.
#include <cstdint>
#include <utility>
#include <vector>

#include "tests/pendant/host_fixture.h"

namespace {

struct Store {
    const void* record;
    std::size_t offset;
    std::size_t width;
};

std::vector<Store>& Stores() {
    static std::vector<Store> stores;
    return stores;
}

}  // namespace

namespace host::trace {
void NoteStore(const void* record, std::size_t offset, std::size_t width) {
    Stores().push_back(Store{record, offset, width});
}
}  // namespace host::trace

namespace pendant_test {
namespace {

using Writes = std::vector<std::pair<std::size_t, std::size_t>>;  // offset, width

class WriteOrderTest : public HostFixture {
  protected:
    void SetUp() override {
        HostFixture::SetUp();
        Stores().clear();
    }
    // The engine stores since the last call, as offset and width.
    Writes TakeEngineStores() {
        Writes writes;
        for (const Store& s : Stores()) {
            EXPECT_EQ(s.record, engine_.data()) << "store at " << s.offset;
            writes.emplace_back(s.offset, s.width);
        }
        Stores().clear();
        return writes;
    }
};

TEST_F(WriteOrderTest, InputSetupWritesEachEntryInTurnThenThe104ByteEntries) {
    Controller().settings.hardwareConnection = 0;
    Update();
    Writes expected;
    for (std::size_t k = 0; k < 6; ++k) {
        const std::size_t entry = 165200 + 16 * k;
        // in-use flag, port, pin, second flag
        expected.insert(expected.end(),
                        {{entry, 1}, {entry + 2, 1}, {entry + 1, 1}, {entry + 3, 1}});
    }
    for (std::size_t j = 0; j < 7; ++j) {
        expected.emplace_back(165592 + 104 * j, 1);
    }
    EXPECT_EQ(TakeEngineStores(), expected);
}

TEST_F(WriteOrderTest, JogStartOnZWritesValueBValueAStopJoggingDirectionInOrder) {
    RouteLines();
    Present(36);  // slot 3 forward: Z
    Update();
    Stores().clear();
    Tick();
    EXPECT_EQ(TakeEngineStores(),
              (Writes{{164140, 4}, {164136, 4}, {164146, 1}, {164148, 1}, {164152, 4}}));
    Present(20);
    Tick();
    EXPECT_EQ(TakeEngineStores(), (Writes{{164132, 4}}));
}

TEST_F(WriteOrderTest, StoppingAllJogsWritesOnlyTheSixStopRequestsInAxisOrder) {
    RouteLines();
    Present(32);
    Update();
    Tick();
    Present(0);
    Tick();
    Stores().clear();
    Tick();
    EXPECT_FALSE(plugin::Module().decoder.stickMode);
    EXPECT_EQ(
        TakeEngineStores(),
        (Writes{{163954, 1}, {164050, 1}, {164146, 1}, {164242, 1}, {164338, 1}, {164434, 1}}));
}

// Every store of a busy session lands exactly on a field the plug-in may write, with its width,
// including stores that leave a byte as it was.
TEST_F(WriteOrderTest, EveryStoreHitsAWritableFieldWithItsWidth) {
    Writes fields;
    for (std::size_t k = 0; k < 6; ++k) {
        for (std::size_t b = 0; b < 4; ++b) {
            fields.emplace_back(165200 + 16 * k + b, 1);
        }
    }
    fields.emplace_back(165479, 1);
    for (std::size_t j = 0; j < 7; ++j) {
        fields.emplace_back(165592 + 104 * j, 1);
    }
    for (std::size_t i = 0; i < 6; ++i) {
        const std::size_t base = 96 * i;
        fields.insert(fields.end(), {{163940 + base, 4},
                                     {163944 + base, 4},
                                     {163948 + base, 4},
                                     {163954 + base, 1},
                                     {163956 + base, 1},
                                     {163960 + base, 4}});
    }
    HostPlannerI32(801608, 3100);
    DroValues()[1010] = 50.0;
    RouteLines();
    const unsigned session[] = {61, 0, 12, 0, 28, 0, 20, 0, 24, 0, 48, 0, 62, 0};
    for (const unsigned code : session) {
        Present(code);
        Update();
    }
    for (const unsigned stick : {32u, 34u, 36u, 38u, 33u, 35u, 37u, 39u}) {
        Present(stick);
        Update();
        Tick();
        Present(31);
        Tick();
        Present(0);
        Tick();
    }
    Present(63);
    Tick();
    std::size_t engineStores = 0;
    for (const Store& s : Stores()) {
        if (s.record == planner_.data()) {
            EXPECT_EQ(s.offset, kScriptTextOffset);
            EXPECT_EQ(s.width, sizeof(char*));
            continue;
        }
        ASSERT_EQ(s.record, engine_.data()) << "store at " << s.offset;
        ++engineStores;
        bool known = false;
        for (const auto& [offset, width] : fields) {
            known = known || (s.offset == offset && s.width == width);
        }
        EXPECT_TRUE(known) << "store of " << s.width << " bytes at engine offset " << s.offset;
    }
    EXPECT_GT(engineStores, 60u);
    TakeCalls();
}

}  // namespace
}  // namespace pendant_test
