// Assigning to and releasing the host's reference-counted strings: blocks come from and go back
// to the manager in the string's own header, shared blocks are never written, and the shared empty
// string is never freed.
#include <gtest/gtest.h>

#include <cstddef>
#include <string>

#include "host/strings.h"
#include "tools/common/heap_string_manager.h"

namespace {

using host::HostString;

// Returns a copy of the characters, so a result taken before a later assignment or release still
// holds the old text.
std::string Text(const HostString& s) {
    return std::string(host::HostStringText(s));
}

class HostStringTest : public ::testing::Test {
  protected:
    // Each test must release every string it makes: a block still live here fails the test that
    // leaked it, and so does a free of the shared empty string, even if its own checks passed.
    void TearDown() override {
        EXPECT_EQ(manager.Live(), 0);
        EXPECT_EQ(manager.NilFrees(), 0);
    }
    // GoogleTest builds a new fixture for each test, so the counts start afresh and can be
    // compared with absolute numbers.
    tools::HeapStringManager manager;
};

TEST_F(HostStringTest, LayoutIsOnePointerBehindAFourFieldHeader) {
    // Checked when the file is built. Offsets are multiples of the pointer size, so they hold for
    // either width: 0, 4, 8 and 12 in a 32-bit build, 0, 8, 16 and 24 in a 64-bit one.
    static_assert(sizeof(HostString) == sizeof(void*));
    static_assert(sizeof(host::HostStringHeader) == 4 * sizeof(void*));
    static_assert(offsetof(host::HostStringHeader, manager) == 0);
    static_assert(offsetof(host::HostStringHeader, dataLength) == sizeof(void*));
    static_assert(offsetof(host::HostStringHeader, allocLength) == 2 * sizeof(void*));
    static_assert(offsetof(host::HostStringHeader, refs) == 3 * sizeof(void*));
    HostString s = manager.Make("abc");
    EXPECT_EQ(host::HeaderOf(s)->dataLength, 3);
    EXPECT_EQ(host::HeaderOf(s)->manager, &manager);
    EXPECT_EQ(s.data[3], '\0');
    host::ReleaseHostString(s);
}

TEST_F(HostStringTest, RoomyUnsharedBlockIsWrittenInPlace) {
    HostString s = manager.Make("a longer text than needed");
    char* const before = s.data;
    ASSERT_TRUE(host::AssignHostString(s, "short"));
    EXPECT_EQ(s.data, before);
    EXPECT_EQ(Text(s), "short");
    // The old text had its 'g' at index 5, so this shows that the assignment writes a new
    // terminator after "short".
    EXPECT_EQ(s.data[5], '\0');
    EXPECT_EQ(manager.Allocations(), 1);
    host::ReleaseHostString(s);
    EXPECT_EQ(manager.Frees(), 1);
}

TEST_F(HostStringTest, TooSmallBlockIsReplacedAndTheOldOneFreed) {
    HostString s = manager.Make("old");
    // These 20 characters do not fit the block made for 3, so a second block is allocated and the
    // first, with no other owner, is freed.
    ASSERT_TRUE(host::AssignHostString(s, "NotifyPlugins(25501)"));
    EXPECT_EQ(Text(s), "NotifyPlugins(25501)");
    EXPECT_EQ(host::HeaderOf(s)->refs, 1);
    EXPECT_EQ(manager.Allocations(), 2);
    EXPECT_EQ(manager.Frees(), 1);
    host::ReleaseHostString(s);
}

TEST_F(HostStringTest, SharedBlockIsLeftToItsOtherOwner) {
    HostString hostCopy = manager.Make("shared text, plenty of room");
    HostString s = tools::HeapStringManager::Share(hostCopy);
    // The block has room for "mine"; only its second owner forces a new one. The assignment gives
    // up one reference, which leaves hostCopy as sole owner with a count of 1.
    ASSERT_TRUE(host::AssignHostString(s, "mine"));
    EXPECT_NE(s.data, hostCopy.data);
    EXPECT_EQ(Text(s), "mine");
    EXPECT_EQ(Text(hostCopy), "shared text, plenty of room");
    EXPECT_EQ(host::HeaderOf(hostCopy)->refs, 1);
    EXPECT_EQ(manager.Frees(), 0);
    host::ReleaseHostString(s);
    host::ReleaseHostString(hostCopy);
}

TEST_F(HostStringTest, EmptyStringIsLeftAloneAndNeverFreed) {
    HostString s = manager.Make("");
    ASSERT_TRUE(manager.IsNil(s));
    const auto countBefore = manager.Nil().refs;
    ASSERT_TRUE(host::AssignHostString(s, "x"));
    EXPECT_FALSE(manager.IsNil(s));
    // Assigning moves s off the shared empty string, which loses just the one reference that s
    // held.
    EXPECT_EQ(manager.Nil().refs, countBefore - 1);
    host::ReleaseHostString(s);

    HostString e = manager.Make("");
    host::ReleaseHostString(e);
    EXPECT_EQ(e.data, nullptr);
    EXPECT_GT(manager.Nil().refs, 1);
}

TEST_F(HostStringTest, LockedBlockWithRoomIsWrittenInPlace) {
    HostString s = manager.Make("locked text");
    // A negative count marks the block as locked. It must still be written in place although its
    // count is not 1.
    host::HeaderOf(s)->refs = -1;
    char* const before = s.data;
    ASSERT_TRUE(host::AssignHostString(s, "new"));
    EXPECT_EQ(s.data, before);
    EXPECT_EQ(Text(s), "new");
    host::ReleaseHostString(s);  // a locked block goes back at release
    EXPECT_EQ(manager.Frees(), 1);
}

TEST_F(HostStringTest, TextTakenFromTheStringItselfSurvivesTheCopy) {
    HostString s = manager.Make("abcdef");
    // Source and target overlap here: the characters at 2 to 5 move to 0 to 3 of the same block,
    // so the copy must tolerate overlap.
    ASSERT_TRUE(host::AssignHostString(s, host::HostStringText(s).substr(2)));
    EXPECT_EQ(Text(s), "cdef");
    HostString t = manager.Make("xy");
    const std::string longer = Text(t) + Text(t) + Text(t);
    ASSERT_TRUE(host::AssignHostString(t, longer));
    EXPECT_EQ(Text(t), "xyxyxy");
    host::ReleaseHostString(s);
    host::ReleaseHostString(t);
}

TEST_F(HostStringTest, FailedAllocationLeavesTheStringAsItWas) {
    HostString s = manager.Make("old");
    char* const before = s.data;
    manager.FailNextAllocation();
    // The 16 characters need a new block, so the refusal is met. The old block may be given up
    // only after the new one is in hand.
    EXPECT_FALSE(host::AssignHostString(s, "much longer text"));
    EXPECT_EQ(s.data, before);
    EXPECT_EQ(Text(s), "old");
    host::ReleaseHostString(s);
}

TEST_F(HostStringTest, StringWithoutDataIsEmptyAndUntouched) {
    HostString s{nullptr};
    EXPECT_EQ(Text(s), "");
    // Without data there is no header, hence no manager to ask for a block, so the assignment
    // reports failure and the release does nothing.
    EXPECT_FALSE(host::AssignHostString(s, "text"));
    host::ReleaseHostString(s);
    EXPECT_EQ(s.data, nullptr);
    EXPECT_EQ(manager.Allocations(), 0);
}

TEST_F(HostStringTest, ReleaseCountsDownAndFreesAtZero) {
    HostString a = manager.Make("profile.xml");
    HostString b = tools::HeapStringManager::Share(a);
    // Takes the count from 2 to 1 and clears only b's pointer; a keeps the block until its own
    // release.
    host::ReleaseHostString(b);
    EXPECT_EQ(b.data, nullptr);
    EXPECT_EQ(manager.Frees(), 0);
    EXPECT_EQ(Text(a), "profile.xml");
    host::ReleaseHostString(a);
    EXPECT_EQ(manager.Frees(), 1);
}

}  // namespace
