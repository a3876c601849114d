// The built-in demo session and the built-in host profile, embedded into the program at build
// time from demo/session.txt and demo/plasma_table.xml.
#pragma once

namespace pendant_sim {

extern const char* const kDemoSession;
extern const char* const kDemoProfile;
// The file names they carry in the timeline.
inline constexpr const char* kDemoSessionName = "demo-session";
inline constexpr const char* kDemoProfileName = "plasma_table.xml";

}  // namespace pendant_sim
