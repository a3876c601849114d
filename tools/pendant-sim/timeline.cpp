/*
 * Collects a session's events, writes them as text or JSON lines, and counts them for the closing
 * summary. Add is the way in: it updates the counters, writes the event if the settings show it,
 * calls the listener and then stores the event. The counters are kept apart from the stored
 * events, so hiding events or dropping stored ones leaves the summary whole. In text, stop
 * requests of one moment wait in stops_ until another written event, a header, the summary or a
 * direct Flush puts them out. A text session must therefore end with WriteSummary or Flush, or the
 * last stops stay unwritten.
 */
#include "tools/pendant-sim/timeline.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdio>
#include <string_view>

#include "tools/pendant-sim/names.h"

namespace pendant_sim {

namespace {

// The summary's rows: which kinds of event it counts, in the operator's words.
struct SummaryRow {
    std::string_view kind;
    std::string_view label;
};

// Both summaries follow this order. A kind has to match the string given to Add exactly; a kind
// without a row is still counted but appears in neither summary. The array size has to follow the
// rows: too small does not compile, too large leaves an empty row that the JSON summary would
// print.
constexpr std::array<SummaryRow, 21> kSummaryRows = {{
    {"do-button", "DoButton calls"},
    {"gcode", "G-code lines"},
    {"dro-read", "DRO reads"},
    {"dro-write", "DRO writes"},
    {"script-text", "script texts set"},
    {"host-script", "scripts run by the host"},
    {"key", "key messages posted"},
    {"jog-start", "jog starts"},
    {"jog-velocity", "jog velocity changes"},
    {"stop-request", "stop requests"},
    {"host-stop", "jogs stopped by the host"},
    {"input-line", "input lines set up"},
    {"entry-cleared", "104-byte entries cleared"},
    {"flag", "flag byte changes"},
    {"message-box", "message boxes"},
    {"profile-unchanged", "profiles left unchanged"},
    {"profile-written", "profile saves"},
    {"profile-not-written", "profile saves that failed"},
    {"profile-key", "profile keys changed"},
    {"check", "checks passed"},
    {"check-failed", "checks failed"},
}};

// Widths are in bytes. A text already at the width or beyond comes back whole, so a long value
// pushes its column out instead of losing characters.
std::string Pad(std::string text, std::size_t width, bool right) {
    if (text.size() >= width) {
        return text;
    }
    const std::string fill(width - text.size(), ' ');
    return right ? fill + text : text + fill;
}

// Only strings get quotes; numbers and booleans stand bare. A type added to Value needs its own
// overload in the visitor.
std::string JsonValue(const Value& value) {
    struct Visitor {
        std::string operator()(long long v) const { return std::to_string(v); }
        std::string operator()(double v) const { return Timeline::Number(v); }
        std::string operator()(const std::string& v) const { return "\"" + JsonEscape(v) + "\""; }
        std::string operator()(bool v) const { return v ? "true" : "false"; }
    };
    return std::visit(Visitor{}, value);
}

}  // namespace

// The first field of that name wins. The pointer leads into the event, so it holds only while the
// event lives and its fields stay unchanged.
const Value* FieldOf(const Event& event, std::string_view key) {
    for (const auto& f : event.fields) {
        if (f.key == key) {
            return &f.value;
        }
    }
    return nullptr;
}

// A missing field, a field of another type and an empty string all give "", which is why callers
// test for empty rather than for presence.
std::string TextOf(const Event& event, std::string_view key) {
    const Value* v = FieldOf(event, key);
    const auto* s = v != nullptr ? std::get_if<std::string>(v) : nullptr;
    return s != nullptr ? *s : std::string();
}

// Only a field stored as long long counts: a double or a bool gives no value, even where it would
// convert.
std::optional<long long> IntOf(const Event& event, std::string_view key) {
    const Value* v = FieldOf(event, key);
    const auto* n = v != nullptr ? std::get_if<long long>(v) : nullptr;
    return n != nullptr ? std::optional<long long>(*n) : std::nullopt;
}

std::string JsonEscape(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (const char ch : text) {
        // Taken as unsigned so that bytes from 0x80 up, such as those of UTF-8 letters, do not
        // turn negative and fall under the control character test; they pass through unchanged.
        const auto c = static_cast<unsigned char>(ch);
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (c < 0x20) {
                    char buf[8];
                    std::snprintf(buf, sizeof buf, "\\u%04x", static_cast<unsigned>(c));
                    out += buf;
                } else {
                    out += ch;
                }
        }
    }
    return out;
}

std::string Timeline::Number(double value) {
    char buf[64];
    // to_chars ignores the locale, so the decimal sign is a point on every system, and it writes
    // no terminator: the string is built from the range up to ptr.
    const auto [ptr, ec] = std::to_chars(buf, buf + sizeof buf, value);
    if (ec != std::errc{}) {
        return "0";
    }
    return std::string(buf, ptr);
}

std::string Timeline::Seconds(std::uint64_t ms) {
    char buf[32];
    // The remainder is padded to three digits, without which 12005 ms would read as 12.5 instead
    // of 12.005.
    std::snprintf(buf, sizeof buf, "%llu.%03llu", static_cast<unsigned long long>(ms / 1000),
                  static_cast<unsigned long long>(ms % 1000));
    return buf;
}

std::string Timeline::JsonLine(const Event& event) {
    std::string line = "{\"time_ms\":" + std::to_string(event.timeMs) +
                       ",\"lines\":" + std::to_string(event.lines) + ",\"event\":\"" +
                       JsonEscape(event.kind) + "\"";
    for (const auto& f : event.fields) {
        line += ",\"" + JsonEscape(f.key) + "\":" + JsonValue(f.value);
    }
    line += "}";
    return line;
}

// The time and the code are right-aligned in 9 and 2 columns. An event of the session follows
// after "  > ", one of the plug-in after six blanks, so the plug-in's lines stand two columns
// further in.
std::string Timeline::TextLine(const Event& event) {
    return Pad(Seconds(event.timeMs), 9, true) + "  " + Pad(std::to_string(event.lines), 2, true) +
           (event.fromScript ? "  > " : "      ") + event.text;
}

void Timeline::WriteHeader(const std::string& title) {
    Flush();
    // JSON output gets no header, so that each of its lines stays an object a tool can parse.
    if (format_ == Format::kText && echo_ && shown_ != Shown::kNone) {
        out_ << title << "\n\n"
             << "     time  code  (> the operator and the host; indented: what the plug-in did)\n";
    }
}

void Timeline::Add(Event event) {
    // Counted before the test for writing, so that the summary includes events that are not shown.
    ++counts_[event.kind];
    if (const std::string letter = TextOf(event, "axis"); !letter.empty()) {
        // The kind comes first in the key, as in "jog-start X", because Details finds a kind's
        // entries by that prefix.
        ++perAxis_[event.kind + " " + letter];
    }
    if (event.kind == "do-button") {
        // Codes outside the catalogue are told apart by their number.
        std::string name = TextOf(event, "name");
        // Such codes share one name, so the number goes in front to give each its own entry in the
        // breakdown.
        if (name == NotInCatalogue()) {
            name = std::to_string(IntOf(event, "code").value_or(0)) + " " + name;
        }
        if (!name.empty()) {
            ++perAxis_["do-button " + name];
        }
    }
    if (Written(event)) {
        Write(event);
    }
    if (listener_) {
        listener_(event);
    }
    lastLines_ = event.lines;
    // The event is moved away here, so everything that reads it has to come before. The listener's
    // reference is to this local event and ends with the call: a listener that keeps the event
    // must copy it.
    events_.push_back(std::move(event));
}

// A count beyond the events held empties the list. The remaining events move down, so indexes,
// pointers and references into Events() taken earlier no longer fit.
void Timeline::DropFront(std::size_t n) {
    events_.erase(events_.begin(),
                  events_.begin() + static_cast<std::ptrdiff_t>(std::min(n, events_.size())));
}

bool Timeline::Written(const Event& event) const {
    switch (shown_) {
        case Shown::kNone:
            return false;
        case Shown::kHost:
            return echo_ && !event.fromScript && !IsRemark(event);
        default:
            return echo_;
    }
}

void Timeline::Write(const Event& event) {
    if (format_ == Format::kJson) {
        out_ << JsonLine(event) << '\n';
        return;
    }
    const bool stop = event.kind == "stop-request";
    // All the stops held share one time and one code, so comparing with the first is enough. With
    // stops for X and Y held at 1200 ms, a stop at 1201 ms writes those two first and then starts
    // a new group; an event of another kind also writes them first, which keeps the output in
    // order.
    if (!stops_.empty() &&
        (!stop || stops_.front().timeMs != event.timeMs || stops_.front().lines != event.lines)) {
        Flush();
    }
    if (stop) {
        stops_.push_back(event);
        return;
    }
    out_ << TextLine(event) << '\n';
}

void Timeline::Flush() {
    if (stops_.size() == 1) {
        out_ << TextLine(stops_.front()) << '\n';
    } else if (!stops_.empty()) {
        // A release asks every axis to stop at once: one line with the axes.
        Event all = stops_.front();
        all.text = "stop requests";
        for (std::size_t i = 0; i < stops_.size(); ++i) {
            all.text += (i == 0 ? " " : ", ") + TextOf(stops_[i], "axis");
        }
        out_ << TextLine(all) << '\n';
    }
    stops_.clear();
}

std::vector<std::pair<std::string, long long>> Timeline::Details(std::string_view kind) const {
    // The breakdown of one kind by axis or by button name, in the order of the map.
    std::vector<std::pair<std::string, long long>> out;
    // The space ends the kind, so that a longer kind beginning with the same letters does not
    // match. As the map is sorted, the entries with this prefix stand together, and the loop can
    // stop at the first one without it.
    const std::string prefix = std::string(kind) + " ";
    for (auto it = perAxis_.lower_bound(prefix);
         it != perAxis_.end() && it->first.compare(0, prefix.size(), prefix) == 0; ++it) {
        out.emplace_back(it->first.substr(prefix.size()), it->second);
    }
    return out;
}

long long Timeline::Count(std::string_view kind) const {
    // Looked up with find, since operator[] would insert an entry and cannot be used in a const
    // method.
    const auto it = counts_.find(std::string(kind));
    return it == counts_.end() ? 0LL : it->second;
}

std::string Timeline::SummaryJson(std::uint64_t durationMs, long long updates) const {
    // At the session's end, with the code on the lines then, as every event has them.
    const int lines = lastLines_;
    std::string line = "{\"time_ms\":" + std::to_string(durationMs) +
                       ",\"lines\":" + std::to_string(lines) +
                       ",\"event\":\"summary\",\"duration_ms\":" + std::to_string(durationMs) +
                       ",\"updates\":" + std::to_string(updates) + ",\"counts\":{";
    bool first = true;
    // Rows with a zero count are kept here, unlike in the text summary, so a tool finds the same
    // keys after every session.
    for (const auto& row : kSummaryRows) {
        line += (first ? "\"" : ",\"") + std::string(row.kind) +
                "\":" + std::to_string(Count(row.kind));
        first = false;
    }
    line += "}";
    // These breakdowns stand beside "counts", not inside it, and an object is written even when it
    // is empty.
    for (const std::string_view kind : {"do-button", "jog-start", "stop-request"}) {
        line += ",\"" + std::string(kind) + "\":{";
        bool firstDetail = true;
        for (const auto& [name, n] : Details(kind)) {
            line += (firstDetail ? "\"" : ",\"") + JsonEscape(name) + "\":" + std::to_string(n);
            firstDetail = false;
        }
        line += "}";
    }
    line += "}";
    return line;
}

void Timeline::WriteSummary(std::uint64_t durationMs, long long updates) {
    auto count = [&](std::string_view kind) { return Count(kind); };
    auto details = [&](std::string_view kind) { return Details(kind); };
    // Stops still held back belong above the summary.
    Flush();
    if (format_ == Format::kJson) {
        out_ << SummaryJson(durationMs, updates) << '\n';
        return;
    }
    out_ << "\nSummary: " << Seconds(durationMs) << " s of session, " << updates
         << " Update calls\n";
    for (const auto& row : kSummaryRows) {
        const long long n = count(row.kind);
        if (n == 0) {
            continue;
        }
        std::string line =
            "  " + Pad(std::string(row.label), 26, false) + Pad(std::to_string(n), 4, true);
        const auto parts = details(row.kind);
        // The breakdown follows for any listed kind that has one, for instance "X 2, Y 1" after a
        // count of 3 jog starts.
        if (!parts.empty()) {
            line += "   ";
            for (std::size_t i = 0; i < parts.size(); ++i) {
                line += (i ? ", " : "") + parts[i].first + " " + std::to_string(parts[i].second);
            }
        }
        out_ << line << '\n';
    }
}

}  // namespace pendant_sim
