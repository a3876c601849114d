/*
 * Turns a recorded session into a single HTML page with its styles and SVG pictures inside, and
 * writes it to a path. WriteReport fills the file with the text from ReportHtml, which walks one
 * event list several times: for the counts, the names and marks on the plots, and the tables.
 * Motion samples go through Extent, which finds the axes that moved and the ranges for the scales,
 * then through Trace, which makes each line's points. A Chart takes its lines and labels first, is
 * drawn by Svg, and only then can tell how many labels it left off. Measured widths and written
 * classes must agree with kStyle.
 */
#include "tools/pendant-sim/report.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fstream>
#include <map>
#include <optional>

#include "tools/pendant-sim/dialogs.h"
#include "tools/pendant-sim/host/explain.h"
#include "tools/pendant-sim/plot.h"

namespace pendant_sim {

namespace {

// Indexed by axis like kAxisLetters, so an axis keeps its colour from one motion plot to the next.
// An added axis needs a colour here: a shorter list still compiles and leaves a null pointer at
// its end, which Chart::Line would be given as a string.
constexpr std::array<const char*, kMachineAxes> kAxisColours = {"#d62728", "#2ca02c", "#1f77b4",
                                                                "#9467bd", "#8c564b", "#e377c2"};

// The keypad picture's measures, in pixels; a page scales down with the page it is on.
constexpr double kKeyMinWidth = 124;
// The space left and right of a key's texts, and the least gap between its name and its code.
constexpr double kKeyPad = 8;
// These three repeat the font sizes that .name, .code and .caption have in kStyle. Text is
// measured with these and drawn with the style's, so changing one side alone makes captions
// overrun the key or wrap too early.
constexpr double kNameSize = 12;  // the style's sizes of a key's texts
constexpr double kCodeSize = 12;
constexpr double kCaptionSize = 12;
constexpr double kCaptionLine = 14;
// Room for the page's title, whose baseline is at 16; the first row of keys starts below it.
constexpr double kPageTitleRow = 26;

// The jogs get a plot of their own where the fastest motion is more than this many times the
// fastest jog: drawn to the moves' scale they would be a flat line.
constexpr double kJogScaleRatio = 2;

// The plots are drawn for three widths of the window, and the style shows the one that keeps
// their labels at least as large as 9 px (11 px at a scale of 0.8): on a narrower picture fewer
// labels find room, and the rest are counted under it.
struct Rendering {
    double width;
    const char* name;  // the class of its block, and its plots' ids' ending
};
// Each name follows "at-" in the class of its block, and kStyle picks the block by window width:
// narrow up to 599 px, mid up to 899, wide above that. A rendering added here needs rules there,
// or it shows beside the others.
constexpr std::array<Rendering, 3> kRenderings = {
    {{Chart::kWideWidth, "wide"}, {620, "mid"}, {400, "narrow"}}};

// A plot's id in a rendering: "plot-code", "plot-code-mid".
std::string PlotId(const char* plot, const Rendering& r) {
    // The renderings stand in one document, where an id may occur only once. Comparing the doubles
    // is exact here, since the wide entry is kWideWidth itself.
    return std::string(plot) + (r.width == Chart::kWideWidth ? "" : std::string("-") + r.name);
}

// One page of the keypad as a picture: every caption whole, in as many lines as it needs.
std::string KeypadPageSvg(const KeypadCaptions& keypad, bool upper) {
    const auto& page = upper ? keypad.upper : keypad.lower;
    double cell = kKeyMinWidth;
    for (const auto& key : kKeypad) {
        // One width for all keys, from the widest name with a two-digit code beside it. A name 90
        // wide and a code 14 wide need 3 * 8 + 104 = 128, so every key grows from 124 to 128.
        cell = std::max(cell, 2 * kKeyPad + TextWidth(key.name, kNameSize, true) + kKeyPad +
                                  TextWidth("31", kCodeSize));
    }
    // Both pages' keys as high as the longest caption of either needs, so that they line up.
    std::size_t lines = 1;
    for (const auto* side : {&keypad.lower, &keypad.upper}) {
        for (const auto& key : *side) {
            // Wrapping depends on the cell's width, so this has to come after the loop that
            // settles it.
            lines = std::max(lines, WrapText(key.Shown(), cell - 2 * kKeyPad, kCaptionSize).size());
        }
    }
    // Caption baselines start 36 below the cell's top and step by 14, which leaves 10 under the
    // last one. Two lines give a cell of 60 with baselines at 36 and 50, and the key's rectangle
    // ends at 58.
    const double cellHeight = 32 + kCaptionLine * static_cast<double>(lines);
    // The keys start at x = 1, so the 2 extra leaves a margin of 1 on both sides for the outlines.
    const double width = 4 * cell + 2;
    const double height = kPageTitleRow + 4 * cellHeight + 2;
    std::string out =
        "<svg class=\"keypad-page\" id=\"keypad-" + std::string(upper ? "upper" : "lower") +
        "\" xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 " + Num(width, 0) + " " +
        Num(height, 0) + "\" width=\"" + Num(width, 0) + "\" height=\"" + Num(height, 0) +
        "\" role=\"img\" aria-label=\"The keypad's " + (upper ? "upper" : "lower") + " page\">\n";
    out += "<text class=\"title\" x=\"1\" y=\"16\">" +
           std::string(upper ? "Upper page (shift off), codes 16 to 31"
                             : "Lower page (shift on), codes 0 to 15") +
           "</text>\n";
    for (std::size_t i = 0; i < page.size(); ++i) {
        const double x = 1 + static_cast<double>(i % 4) * cell;
        // Keys run row by row, four to a row: index 6 is the third key of the second row.
        const double y = kPageTitleRow + static_cast<double>(i / 4) * cellHeight;
        const bool fixed = page[i].fixed;
        // The index within the page is the code itself on the lower page; the upper page adds its
        // offset.
        const int code = static_cast<int>(i) + (upper ? kUpperPageOffset : 0);
        out += "<g class=\"key\"><rect x=\"" + Num(x + 2) + "\" y=\"" + Num(y + 2) + "\" width=\"" +
               Num(cell - 4) + "\" height=\"" + Num(cellHeight - 4) + "\" rx=\"6\" class=\"" +
               (fixed ? "fixed" : "free") + "\"/>";
        out += "<text class=\"name\" x=\"" + Num(x + kKeyPad) + "\" y=\"" + Num(y + 18) + "\">" +
               Html(kKeypad[i].name) + "</text>";
        out += "<text class=\"code\" x=\"" + Num(x + cell - kKeyPad) + "\" y=\"" + Num(y + 18) +
               "\" text-anchor=\"end\">" + std::to_string(code) + "</text>";
        // Wrapped with the same width and size as in the measuring loop above, so no caption has
        // more lines than cellHeight allows for.
        const auto caption = WrapText(page[i].Shown(), cell - 2 * kKeyPad, kCaptionSize);
        for (std::size_t l = 0; l < caption.size(); ++l) {
            out += "<text class=\"caption\" x=\"" + Num(x + kKeyPad) + "\" y=\"" +
                   Num(y + 36 + kCaptionLine * static_cast<double>(l)) + "\">" + Html(caption[l]) +
                   "</text>";
        }
        out += "</g>\n";
    }
    out += "</svg>\n";
    return out;
}

// Under a plot whose labels did not all find room.
std::string LeftOffNote(int count, const char* one, const char* many) {
    // An empty text adds nothing to the page when every label found room.
    if (count == 0) {
        return {};
    }
    // The caller's words bring their own verb, so that both numbers read well: "1 press is not
    // named above", "3 presses are not named above".
    return "<div class=\"meta\">" + std::to_string(count) + " " + (count == 1 ? one : many) +
           " not named above for want of room; the timeline has each.</div>\n";
}

// A press, a push of the stick or a step on the code plot, named as a script names it ("Ref X",
// "Ref X upper", "stick 2- slow", "step 1+", "Run"); nothing for the hand's other doings (a
// deflection of the stick that is held, a release, the end of a hold).
std::optional<std::string> PulseName(const Event& e) {
    const std::string action = TextOf(e, "action");
    // The slot and its direction as a script writes them, such as "2-". A missing slot reads as 0,
    // which matters only to the stick and step branches below.
    const std::string slot = std::to_string(IntOf(e, "slot").value_or(0)) + TextOf(e, "direction");
    const Value* slow = FieldOf(e, "slow");
    if (e.kind != "pendant") {
        return std::nullopt;
    }
    if (action == "press") {
        return TextOf(e, "button") + (TextOf(e, "page") == "upper" ? " upper" : "");
    }
    if (action == "stick") {
        // Slow counts only when the field is there, holds a bool and is true. The null test has to
        // stay first, because the later tests dereference the pointer.
        const bool isSlow = slow != nullptr && std::get_if<bool>(slow) && *std::get_if<bool>(slow);
        return "stick " + slot + (isSlow ? " slow" : "");
    }
    if (action == "step") {
        return "step " + slot;
    }
    // Actions whose name needs no other field of the event; built once, at the first call that
    // gets this far.
    static const std::map<std::string, std::string> kOthers = {
        {"flag", "flag on"}, {"run", "Run"}, {"reset", "Reset"}};
    if (const auto it = kOthers.find(action); it != kOthers.end()) {
        return it->second;
    }
    if (action == "code") {
        return "code " + std::to_string(IntOf(e, "code").value_or(0));
    }
    return std::nullopt;
}

// The code on the lines as steps over time, each press, push and step named by its button.
std::string CodeChart(const ReportInput& in, double seconds, const Rendering& r) {
    // Six lines carry the codes 0 to 63, hence a scale up to 64. Grid lines every 16 fall where
    // the upper keypad page, the stick and the steps begin.
    Chart chart(PlotId("plot-code", r), "Pendant code on the six input lines", seconds, {0, 64, 16},
                200, "code", r.width);
    // Band edges lie on halves so that a whole code is inside one band and never on an edge: 31
    // belongs to the keypad, 32 to the stick. Code 0 and the codes 56 to 60 lie in no band.
    chart.Band(0.5, 31.5, "keypad 1-31 (in stick mode: the deflection)", "#f4f6fb");
    chart.Band(31.5, 47.5, "stick 32-39, slow 40-47", "#eef7ee");
    chart.Band(47.5, 55.5, "steps 48-55", "#fbf3e6");
    chart.Band(60.5, 63.5, "61 flag on, 62 Run, 63 Reset", "#f9ecec");
    std::vector<std::pair<double, double>> pts;
    double last = 0;
    pts.emplace_back(0.0, 0.0);
    for (const auto& [ms, code] : *in.codes) {
        const double t = static_cast<double>(ms) / 1000.0;
        // Two points at the same time make the upright edge of a step: the old code, then the new
        // one. Code 5 at 2000 ms and 0 at 2500 ms give (2, 0), (2, 5), (2.5, 5), (2.5, 0). The
        // codes must come in order of time.
        pts.emplace_back(t, last);
        pts.emplace_back(t, code);
        last = code;
    }
    // The last code holds until the session ends; without this point the line would stop at the
    // last change.
    pts.emplace_back(seconds, last);
    chart.Line(pts, "#333333", "code");
    for (const auto& e : *in.events) {
        if (const auto name = PulseName(e)) {
            chart.Name(static_cast<double>(e.timeMs) / 1000.0, *name);
        }
    }
    // Drawn in a statement of its own because LeftOff counts what Svg arranged. In a single
    // expression the two calls could run in either order.
    std::string out = chart.Svg();
    return out + LeftOffNote(chart.LeftOff(), "press is", "presses are");
}

// The moments worth marking on the motion plots: the jog timer's end and the soft limits.
void MarkMoments(Chart& chart, const std::vector<Event>& events) {
    for (const auto& e : events) {
        const double t = static_cast<double>(e.timeMs) / 1000.0;
        // The event is known by how its text begins, so rewording it where it is written makes
        // this mark vanish without an error. The limit events below depend on their wording in the
        // same way.
        if (e.kind == "timer" && e.text.starts_with("jog timer stopped")) {
            chart.Mark(t, "jog timer stopped", "#b45f06");
        } else if (e.kind == "limit") {
            const bool line = e.text.starts_with("the host refuses");
            chart.Mark(t, line ? "line refused" : "soft limit", "#990000");
        } else if (e.kind == "check-failed") {
            chart.Mark(t, "check failed", "#cc0000");
        }
    }
}

// What moved in a session, and how far and fast.
struct MotionExtent {
    std::array<bool, kMachineAxes> moved{};
    std::array<bool, kMachineAxes> jogged{};
    // The lowest and highest position over the axes that moved; both stay 0 when none did.
    double pLow = 0, pHigh = 0;
    // Velocity ranges grow from 0, so they include standstill: the low end is never above 0 and
    // the high end never below it. The jog range below works alike.
    double vLow = 0, vHigh = 0;
    double jLow = 0, jHigh = 0;
};

// Takes two passes, because whether an axis moved is known only after its last sample. The second
// pass skips axes that stood still: one parked at 500 would otherwise flatten the trace of another
// moving between 0 and 10.
MotionExtent Extent(const std::vector<MotionSample>& motion) {
    MotionExtent x;
    for (const auto& s : motion) {
        for (std::size_t a = 0; a < kMachineAxes; ++a) {
            x.moved[a] = x.moved[a] || s.velocity[a] != 0;
            x.jogged[a] = x.jogged[a] || s.jog[a] != 0;
        }
    }
    bool first = true;
    for (const auto& s : motion) {
        for (std::size_t a = 0; a < kMachineAxes; ++a) {
            if (!x.moved[a]) {
                continue;
            }
            // Positions start from the first value seen instead of 0, so that motion between 100
            // and 120 gets a scale around those values.
            if (first) {
                x.pLow = x.pHigh = s.position[a];
                first = false;
            }
            x.pLow = std::min(x.pLow, s.position[a]);
            x.pHigh = std::max(x.pHigh, s.position[a]);
            x.vLow = std::min(x.vLow, s.velocity[a]);
            x.vHigh = std::max(x.vHigh, s.velocity[a]);
            x.jLow = std::min(x.jLow, s.jog[a]);
            x.jHigh = std::max(x.jHigh, s.jog[a]);
        }
    }
    return x;
}

// One axis's trace of a sample's member: positions change linearly between two samples,
// velocities hold until the next one.
std::vector<std::pair<double, double>> Trace(const std::vector<MotionSample>& motion,
                                             std::size_t axis,
                                             std::array<double, kMachineAxes> MotionSample::*of,
                                             bool steps) {
    std::vector<std::pair<double, double>> points;
    for (std::size_t i = 0; i < motion.size(); ++i) {
        const double t = static_cast<double>(motion[i].timeMs) / 1000.0;
        // The value before is repeated at the new time, so a velocity holds and then jumps: 0 at 1
        // s and 10 at 1.5 s give (1, 0), (1.5, 0), (1.5, 10). The first sample has none before it.
        if (steps && i > 0) {
            points.emplace_back(t, (motion[i - 1].*of)[axis]);
        }
        points.emplace_back(t, (motion[i].*of)[axis]);
    }
    return points;
}

// Draws the position and velocity plots, and the jog plot where it helps, as one piece of HTML.
// The letters of axes that did not move are appended to still, which the caller must empty first.
std::string MotionCharts(const ReportInput& in, double seconds, const Rendering& r,
                         std::string& still) {
    const auto& motion = *in.motion;
    const MotionExtent x = Extent(motion);
    // The greatest speed in either direction: a range of -30 to 20 gives 30.
    const double fastest = std::max(-x.vLow, x.vHigh);
    const double fastestJog = std::max(-x.jLow, x.jHigh);
    // With motion up to 100, jogs up to 20 get their own plot (100 > 40) and jogs up to 60 do not
    // (100 < 120). The first condition avoids an empty plot in a session without jogs, where any
    // motion at all would pass the second.
    const bool jogPlot = fastestJog > 0 && fastest > kJogScaleRatio * fastestJog;
    Chart position(PlotId("plot-position", r), "Axis positions", seconds,
                   Chart::Around(x.pLow, x.pHigh), 124, "units", r.width);
    Chart velocity(PlotId("plot-velocity", r),
                   jogPlot ? "Axis velocities: all motion, to one scale" : "Axis velocities",
                   seconds, Chart::Around(x.vLow, x.vHigh), 124, "units/s", r.width);
    // Built and given its lines in any case, which keeps the loop over the axes simple; it reaches
    // the page only if jogPlot holds.
    Chart jog(PlotId("plot-jog", r), "Jog velocities: the jogs alone, at a scale of their own",
              seconds, Chart::Around(x.jLow, x.jHigh), 124, "units/s", r.width);
    for (std::size_t a = 0; a < kMachineAxes; ++a) {
        const std::string letter(1, kAxisLetters[a]);
        if (!x.moved[a]) {
            still += (still.empty() ? "" : ", ") + letter;
            continue;
        }
        position.Line(Trace(motion, a, &MotionSample::position, false), kAxisColours[a], letter);
        velocity.Line(Trace(motion, a, &MotionSample::velocity, true), kAxisColours[a], letter);
        if (x.jogged[a]) {
            jog.Line(Trace(motion, a, &MotionSample::jog, true), kAxisColours[a], letter);
        }
    }
    std::string out;
    for (Chart* chart : {&position, &velocity, &jog}) {
        if (chart == &jog && !jogPlot) {
            continue;
        }
        // Marks have to be added before Svg arranges the labels, and LeftOff read after it.
        MarkMoments(*chart, *in.events);
        out += chart->Svg();
        out += LeftOffNote(chart->LeftOff(), "mark is", "marks are");
    }
    return out;
}

// An event's text in full: a failed check with every event it saw, not the few of its line.
std::string WholeText(const Event& e) {
    const auto line = IntOf(e, "line");
    const std::string check = TextOf(e, "check");
    // The full text is put together from the event's fields; if the line or the check's name is
    // missing, the event's own text stands in.
    if (e.kind != "check-failed" || !line || check.empty()) {
        return e.text;
    }
    return "line " + std::to_string(*line) + ": " + check + ": FAILED: " + TextOf(e, "seen");
}

// Goes into the page's style element as it is. In the width queries the order matters: at 599 px
// and below both apply, and the later one has to hide the mid block that the earlier one showed.
// The timeline's row classes rely on order and precedence too: a failed check's red comes after
// the operator's grey and so wins on a row that has both. On paper the table heads stop being
// sticky, and pictures and rows are kept from splitting across pages.
constexpr const char* kStyle = R"(
body { font: 14px/1.4 "DejaVu Sans", "Liberation Sans", Arial, sans-serif; margin: 24px; color: #222; }
h1 { font-size: 22px; margin: 0 0 4px; } h2 { font-size: 17px; margin: 28px 0 8px; }
.meta { color: #555; margin-bottom: 12px; }
table.settings th { width: 1%; padding-right: 12px; }
table.settings td { overflow-wrap: anywhere; }
svg { display: block; margin: 6px 0 14px; background: #fff; height: auto; }
svg.plot { width: 100%; max-width: 1200px; }
.keypad { display: flex; flex-wrap: wrap; column-gap: 28px; }
.keypad svg { flex: 1 1 400px; min-width: 0; }
svg text { font-family: "DejaVu Sans", "Liberation Sans", Arial, sans-serif; }
svg .title { font-size: 13px; font-weight: bold; fill: #222; }
svg .tick, svg .band, svg .legend, svg .mark, svg .name { font-size: 11px; fill: #555; }
svg .grid { stroke: #e3e3e3; stroke-width: 1; }
svg .frame { fill: none; stroke: #999; }
svg .leader { stroke: #999; stroke-width: 1; }
svg .key rect.free { fill: #f7f9fc; stroke: #6b7a99; }
svg .key rect.fixed { fill: #e6e6e6; stroke: #9a9a9a; }
svg .key .code { font-size: 12px; fill: #6b7a99; } svg .key .name { font-size: 12px; font-weight: bold; }
svg .key .caption { font-size: 12px; fill: #1f3d7a; }
table { border-collapse: collapse; font-size: 12.5px; width: 100%; }
th, td { text-align: left; padding: 2px 8px; border-bottom: 1px solid #eee; vertical-align: top; }
td { overflow-wrap: anywhere; }
th { background: #f2f2f2; position: sticky; top: 0; white-space: nowrap; }
td.t, td.c { text-align: right; font-variant-numeric: tabular-nums; white-space: nowrap; width: 1%; }
tr.op td { color: #555; } tr.op td.x { font-style: italic; }
tr.ignored td.x { color: #8a5a00; } tr.check td.x { color: #1b7a1b; }
tr.check-failed td { color: #b00000; font-weight: bold; } tr.timer td.x { color: #b45f06; font-weight: bold; }
.ok { color: #1b7a1b; } .bad { color: #b00000; font-weight: bold; }
@media (max-width: 760px) { body { margin: 12px; } th, td { padding: 2px 4px; } }
.at-mid, .at-narrow { display: none; }
@media (max-width: 899px) { .at-wide { display: none; } .at-mid { display: block; } }
@media (max-width: 599px) { .at-mid { display: none; } .at-narrow { display: block; } }
@page { size: A4; margin: 12mm; }
@media print {
  body { margin: 0; font-size: 10pt; }
  th { position: static; }
  svg, tr { break-inside: avoid; }
  h2 { break-after: avoid; }
}
)";

std::string ChecksTable(const std::vector<Event>& events) {
    std::string out =
        "<h2>Checks</h2>\n<table id=\"checks\">\n<tr><th>time, s</th><th>check</th></tr>\n";
    for (const auto& e : events) {
        if (e.kind == "check" || e.kind == "check-failed") {
            // The kind serves as the row's class without escaping, since the test above lets only
            // two fixed words through.
            out += "<tr class=\"" + e.kind + "\"><td class=\"t\">" + Timeline::Seconds(e.timeMs) +
                   "</td><td class=\"x\">" + Html(WholeText(e)) + "</td></tr>\n";
        }
    }
    return out + "</table>\n";
}

// One row for every event, in the order of the list, whether or not the plots had room to name it;
// the note under a plot sends the reader here.
std::string TimelineTable(const std::vector<Event>& events) {
    std::string out =
        "<h2>Timeline</h2>\n<div class=\"meta\">Rows in grey are the operator's and the "
        "host's own doings; the others are what the plug-in did, with the reasons where it "
        "did nothing.</div>\n<table id=\"timeline\">\n<tr><th>time, s</th><th>code</th>"
        "<th>event</th><th>what</th></tr>\n";
    for (const auto& e : events) {
        std::string cls = e.fromScript ? "op" : "plugin";
        // Only kinds that have a row colour in kStyle become a class; the others show by their
        // text in the kind column. A script's check gets "op check", which keeps the row grey and
        // its text green.
        if (e.kind == "ignored" || e.kind == "check" || e.kind == "check-failed" ||
            e.kind == "timer") {
            cls += " " + e.kind;
        }
        // The code on the lines at the event is shown as a number, with its name as the cell's
        // tooltip.
        out += "<tr class=\"" + cls + "\"><td class=\"t\">" + Timeline::Seconds(e.timeMs) +
               "</td><td class=\"c\" title=\"" + Html(CodeName(e.lines)) + "\">" +
               std::to_string(e.lines) + "</td><td>" + Html(e.kind) + "</td><td class=\"x\">" +
               Html(WholeText(e)) + "</td></tr>\n";
    }
    return out + "</table>\n";
}

}  // namespace

// Builds the whole page in memory. The events, codes and motion are dereferenced unchecked and
// must be set; the keypad may be null and the settings empty, and their sections are then left
// out.
std::string ReportHtml(const ReportInput& in) {
    const double seconds = static_cast<double>(in.durationMs) / 1000.0;
    std::map<std::string, int> counts;
    for (const auto& e : *in.events) {
        ++counts[e.kind];
    }
    // Looking up a kind that never occurred gives 0, so a session without checks needs no case of
    // its own.
    const int passed = counts["check"];
    const int failed = counts["check-failed"];
    std::string out = "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n";
    // Nothing is fetched and nothing runs: the file shows the same anywhere, without a network.
    out +=
        "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; "
        "style-src 'unsafe-inline'\">\n"
        "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n";
    // The inline style element works only because the policy above allows inline styles. The
    // session's name is escaped, the style is not, as it is a constant.
    out += "<title>pendant-sim report: " + Html(in.session) + "</title>\n<style>" + kStyle +
           "</style>\n</head>\n<body>\n";
    out += "<h1>pendant-sim session report: " + Html(in.session) + "</h1>\n";
    out += "<div class=\"meta\">Host " + Html(in.host) + ", " + std::to_string(in.rate) +
           " Update calls a second; " + Timeline::Seconds(in.durationMs) + " s of session, " +
           std::to_string(in.updates) + " Update calls, " + std::to_string(in.events->size()) +
           " events. Checks: <span class=\"ok\">" + std::to_string(passed) +
           " passed</span>, <span class=\"" + (failed ? "bad" : "ok") + "\">" +
           std::to_string(failed) + " failed</span>.</div>\n";
    if (!in.settings.empty()) {
        out += "<h2>Settings</h2>\n<table class=\"settings\">\n";
        for (const auto& [label, value] : in.settings) {
            out += "<tr><th>" + Html(label) + "</th><td>" + Html(value) + "</td></tr>\n";
        }
        out += "</table>\n";
    }
    if (in.keypad != nullptr) {
        out +=
            "<h2>Keypad</h2>\n<div class=\"meta\">Each button's function as the configuration "
            "dialog captioned it at the start; grey buttons are fixed: the dialog does not let "
            "their function be changed.</div>\n"
            "<div class=\"keypad\" id=\"keypad\">\n" +
            KeypadPageSvg(*in.keypad, false) + KeypadPageSvg(*in.keypad, true) + "</div>\n";
    }
    out += "<h2>Plots</h2>\n";
    std::string still;
    for (const Rendering& r : kRenderings) {
        // Every rendering appends the same axes again; without this the note below would name each
        // one three times. What the last rendering leaves is right for all, as it depends on the
        // motion alone.
        still.clear();
        out += "<div class=\"plots at-" + std::string(r.name) + "\">\n" +
               CodeChart(in, seconds, r) + MotionCharts(in, seconds, r, still) + "</div>\n";
    }
    if (!still.empty()) {
        out += "<div class=\"meta\">" + still + " did not move.</div>\n";
    }
    // The table is left out when the session made no checks; the timeline always follows.
    if (passed + failed > 0) {
        out += ChecksTable(*in.events);
    }
    out += TimelineTable(*in.events) + "</body>\n</html>\n";
    return out;
}

// Returns false with the reason in error, which is left alone on success. Opening empties an
// existing report at once, so a later failure does not bring the old one back. The directory must
// exist already.
bool WriteReport(const std::string& path, const ReportInput& input, std::string& error) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) {
        error = "cannot write the report " + path + ": " + std::strerror(errno);
        return false;
    }
    out << ReportHtml(input);
    // Closing writes out what is still buffered, so a full disk may show only here. The stream is
    // therefore tested after the close, not before it.
    out.close();
    if (!out) {
        error = "cannot write the report " + path + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

}  // namespace pendant_sim
