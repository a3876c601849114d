// The timeline of what the host received from the plug-in, and of what the session did to the
// host, written as text for an operator or as JSON lines for tools.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace pendant_sim {

using Value = std::variant<long long, double, std::string, bool>;

struct EventField {
    std::string key;
    Value value;
};

struct Event {
    std::uint64_t timeMs = 0;
    int lines = 0;     // the pendant code on the six input lines at that moment
    std::string kind;  // "do-button", "gcode", "jog-start", ...
    std::string text;  // the same, in the host's words, for the text timeline
    std::vector<EventField> fields;
    bool fromScript = false;  // an event of the session (the operator, the host), not the plug-in
};

// Something to tell, before it is stamped with its moment: what the machine did, what changed
// in the records or the profile.
struct EventNote {
    std::string kind;
    std::string text;
    std::vector<EventField> fields;
};

enum class Format { kText, kJson };

// Which events are written: all, only what the host received from the plug-in, or none (the
// summary is written all the same).
enum class Shown { kAll, kHost, kNone };

// Collects events; each is written at once, and counted for the summary.
class Timeline {
  public:
    Timeline(std::ostream& out, Format format) : out_(out), format_(format) {}

    // Events are written only while enabled; they are counted either way.
    void SetEcho(bool echo) { echo_ = echo; }
    void SetShown(Shown shown) { shown_ = shown; }
    // Called for each event as it happens (the interactive screen keeps the last ones).
    void SetListener(std::function<void(const Event&)> listener) {
        listener_ = std::move(listener);
    }

    void Add(Event event);
    // Writes an event that was added while the timeline did not echo, as Add would have.
    void WriteEvent(const Event& event) {
        if (Written(event)) {
            Write(event);
        }
    }
    // Writes what is held back: the stop requests of one moment, which the text shows as one
    // line.
    void Flush();
    void WriteHeader(const std::string& title);
    // The summary of the session: counts by kind and by axis.
    void WriteSummary(std::uint64_t durationMs, long long updates);
    // The summary as the JSON timeline's last line.
    std::string SummaryJson(std::uint64_t durationMs, long long updates) const;

    const std::map<std::string, long long>& Counts() const { return counts_; }
    // Every event so far, in order, but those let go of with DropFront.
    const std::vector<Event>& Events() const { return events_; }
    // Lets go of the first n events held, once nothing will look at them again (a run that
    // keeps no timeline); the counts and the summary stay whole. Index n becomes index 0.
    void DropFront(std::size_t n);

    static std::string JsonLine(const Event& event);
    static std::string TextLine(const Event& event);

    // Formats a number for the host's text: shortest form that reads back the same.
    static std::string Number(double value);
    // A time in seconds with its milliseconds: "12.340".
    static std::string Seconds(std::uint64_t ms);

  private:
    long long Count(std::string_view kind) const;
    std::vector<std::pair<std::string, long long>> Details(std::string_view kind) const;

    bool Written(const Event& event) const;
    void Write(const Event& event);

    std::ostream& out_;
    Format format_;
    bool echo_ = true;
    Shown shown_ = Shown::kAll;
    std::vector<Event> stops_;  // the stop requests of one moment, not written yet
    std::function<void(const Event&)> listener_;
    std::map<std::string, long long> counts_;
    std::map<std::string, long long> perAxis_;  // "X jog-start" -> n
    std::vector<Event> events_;
    int lastLines_ = 0;  // the code on the lines at the last event
};

// An event's field of that name (nullptr where it has none), as a text ("" where it is none) and
// as a number.
const Value* FieldOf(const Event& event, std::string_view key);
std::string TextOf(const Event& event, std::string_view key);
std::optional<long long> IntOf(const Event& event, std::string_view key);

// A line of the simulator's own about the plug-in (why it did nothing, its jog timer's life),
// not something the plug-in did to the host.
inline bool IsRemark(const Event& e) {
    return e.kind == "ignored" || e.kind == "timer";
}

// Escapes a text for a JSON string literal (without the quotes).
std::string JsonEscape(const std::string& text);

}  // namespace pendant_sim
