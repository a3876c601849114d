// A night's soak: a session of 24 simulated hours with --quiet, which keeps no timeline, runs in
// the memory of a 10-minute session of the same pattern, give or take a small margin. Memory is
// the simulator's own peak resident size as the system counts it, so a slow machine cannot fail
// the test.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <string>
#include <vector>

#include "tools/pendant-sim/temp_dir.h"

extern char** environ;

namespace pendant_sim {
namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

// Every five minutes: presses, stick pushes both ways, a step and checks.
std::string Soak(int seconds) {
    std::string script;
    for (int t = 0; t < seconds; t += 300) {
        auto at = [t](int s) { return std::to_string(t + s) + "s "; };
        script += at(1) + "press Zero Y for 200ms\n" + at(2) + "stick 1+ 16 for 1s\n" + at(4) +
                  "stick 1- 16 for 1s\n" + at(6) + "step 2+\n+200ms release\n" + at(7) +
                  "stick 2+ 31 for 500ms\n" + at(8) + "press Ref X for 200ms\n" + at(9) +
                  "expect DoButton Ref X\nexpect stop all\n" + at(10) + "stick 3- 20 for 300ms\n";
    }
    return script + std::to_string(seconds) + "s end\n";
}

struct SimRun {
    int status = -1;
    long peakKb = 0;
};

// Runs the simulator with its output thrown away; its exit status and peak resident size.
SimRun RunSim(const std::vector<std::string>& args) {
    std::vector<std::string> all = {PENDANT_SIM_PATH};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : all) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    SimRun run;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0) {
        int status = 0;
        rusage usage{};
        if (wait4(pid, &status, 0, &usage) == pid && WIFEXITED(status)) {
            run.status = WEXITSTATUS(status);
            run.peakKb = usage.ru_maxrss;
        }
    }
    posix_spawn_file_actions_destroy(&actions);
    return run;
}

TEST(LongSession, DayLongQuietSoakRunsInTheMemoryOfTenMinutes) {
    if (kSanitized) {
        GTEST_SKIP() << "the sanitizers keep freed memory: peak sizes mean nothing there";
    }
    TempDir dir;
    ASSERT_TRUE(dir.Ok());
    const SimRun tenMinutes = RunSim({"--quiet", dir.Write("ten.txt", Soak(600))});
    const SimRun day = RunSim({"--quiet", dir.Write("day.txt", Soak(24 * 3600))});
    ASSERT_EQ(tenMinutes.status, 0);
    ASSERT_EQ(day.status, 0);
    // The margin holds the day's longer script (2880 lines); a kept timeline of the day is
    // more than 10 MB.
    constexpr long kMarginKb = 3 * 1024;
    EXPECT_LE(day.peakKb, tenMinutes.peakKb + kMarginKb)
        << "10 minutes: " << tenMinutes.peakKb << " KB, 24 hours: " << day.peakKb << " KB";
}

}  // namespace
}  // namespace pendant_sim
