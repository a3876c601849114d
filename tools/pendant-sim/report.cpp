#include "tools/pendant-sim/report.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>

#include "tools/pendant-sim/dialogs.h"
#include "tools/pendant-sim/host/explain.h"

namespace pendant_sim {

namespace {

constexpr std::array<const char*, kMachineAxes> kAxisColours = {"#d62728", "#2ca02c", "#1f77b4",
                                                                "#9467bd", "#8c564b", "#e377c2"};

std::string Html(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

std::string Num(double v, int decimals = 1) {
    char buf[48];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
    return buf;
}

// A step of 1, 2 or 5 times a power of ten that cuts range into about `count` parts.
double NiceStep(double range, int count) {
    if (!(range > 0)) {
        return 1;
    }
    const double raw = range / count;
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    for (const double m : {1.0, 2.0, 5.0}) {
        if (raw <= m * power) {
            return m * power;
        }
    }
    return 10 * power;
}

std::string TickText(double v, double step) {
    const int decimals = step >= 1 ? 0 : static_cast<int>(std::ceil(-std::log10(step)));
    return Num(std::fabs(v) < step / 1e6 ? 0.0 : v, decimals);
}

// One plot against time: lines, bands and marks, drawn as an SVG element.
class Chart {
  public:
    // Values from low to high, a little widened to whole grid steps.
    Chart(std::string id, std::string title, double seconds, double low, double high,
          std::string unit)
        : id_(std::move(id)),
          title_(std::move(title)),
          seconds_(std::max(seconds, 0.001)),
          unit_(std::move(unit)) {
        if (!(high > low)) {
            high = low + 1;
        }
        const double pad = (high - low) * 0.05;
        step_ = NiceStep(high - low + 2 * pad, 5);
        low_ = std::floor((low - pad) / step_) * step_;
        high_ = std::ceil((high + pad) / step_) * step_;
    }
    // Values from low to high exactly, with a grid line every step, and a plot of that height.
    Chart(std::string id, std::string title, double seconds, double low, double high, double step,
          double plotHeight, std::string unit)
        : id_(std::move(id)),
          title_(std::move(title)),
          seconds_(std::max(seconds, 0.001)),
          unit_(std::move(unit)),
          low_(low),
          high_(high),
          step_(step),
          plotHeight_(plotHeight) {}

    double X(double t) const { return kLeft + t / seconds_ * kPlotWidth; }
    double Y(double v) const { return kTop + (high_ - v) / (high_ - low_) * plotHeight_; }
    double Height() const { return kTop + plotHeight_ + 34; }

    void Line(const std::vector<std::pair<double, double>>& points, const std::string& colour,
              const std::string& label) {
        std::string pts;
        for (const auto& [t, v] : points) {
            pts += (pts.empty() ? "" : " ") + Num(X(t)) + "," + Num(Y(v));
        }
        body_ += "<polyline class=\"series\" data-series=\"" + Html(label) + "\" points=\"" + pts +
                 "\" fill=\"none\" stroke=\"" + colour + "\" stroke-width=\"1.8\"/>\n";
        legend_.emplace_back(label, colour);
    }

    // A labelled band of values, such as the codes of the stick.
    void Band(double from, double to, const std::string& label, const std::string& fill) {
        const double y1 = Y(to);
        const double y2 = Y(from);
        bands_ += "<rect x=\"" + Num(kLeft) + "\" y=\"" + Num(y1) + "\" width=\"" +
                  Num(kPlotWidth) + "\" height=\"" + Num(y2 - y1) + "\" fill=\"" + fill +
                  "\"/>\n<text class=\"band\" x=\"" + Num(kLeft + kPlotWidth - 4) + "\" y=\"" +
                  Num((y1 + y2) / 2 + 4) + "\" text-anchor=\"end\">" + Html(label) + "</text>\n";
    }

    // A moment worth seeing on the plot: a thin vertical line with a short label.
    // A label that would run into one before it goes a row lower, or is left off when both rows
    // are taken; near the right edge the label goes to the left of its line.
    void Mark(double t, const std::string& label, const std::string& colour) {
        const double x = X(t);
        body_ += "<line class=\"mark\" x1=\"" + Num(x) + "\" y1=\"" + Num(kTop) + "\" x2=\"" +
                 Num(x) + "\" y2=\"" + Num(kTop + plotHeight_) + "\" stroke=\"" + colour +
                 "\" stroke-dasharray=\"3,3\"/>\n";
        const double width = 6.5 * static_cast<double>(label.size());
        const bool left = x + 3 + width > kLeft + kPlotWidth;
        const double from = left ? x - 3 - width : x + 3;
        std::size_t row = 0;
        while (row < labelEnds_.size() && from < labelEnds_[row] + 4) {
            ++row;
        }
        if (row == labelEnds_.size()) {
            return;
        }
        labelEnds_[row] = from + width;
        body_ += "<text class=\"mark\" x=\"" + Num(left ? x - 3 : x + 3) + "\" y=\"" +
                 Num(kTop + 11 + 12 * static_cast<double>(row)) + "\" fill=\"" + colour + "\"" +
                 (left ? " text-anchor=\"end\"" : "") + ">" + Html(label) + "</text>\n";
    }

    std::string Svg() const {
        std::string out = "<svg class=\"plot\" id=\"" + id_ +
                          "\" xmlns=\"http://www.w3.org/2000/svg\" " + "viewBox=\"0 0 " +
                          Num(kWidth, 0) + " " + Num(Height(), 0) + "\" width=\"" + Num(kWidth, 0) +
                          "\" height=\"" + Num(Height(), 0) + "\" role=\"img\" aria-label=\"" +
                          Html(title_) + "\">\n";
        out +=
            "<text class=\"title\" x=\"" + Num(kLeft) + "\" y=\"14\">" + Html(title_) + "</text>\n";
        out += bands_;
        // The grid: values every step, time every nice number of seconds.
        for (double v = low_; v <= high_ + step_ / 2; v += step_) {
            out += "<line class=\"grid\" x1=\"" + Num(kLeft) + "\" y1=\"" + Num(Y(v)) + "\" x2=\"" +
                   Num(kLeft + kPlotWidth) + "\" y2=\"" + Num(Y(v)) +
                   "\"/>\n<text class=\"tick\" x=\"" + Num(kLeft - 6) + "\" y=\"" + Num(Y(v) + 4) +
                   "\" text-anchor=\"end\">" + TickText(v, step_) + "</text>\n";
        }
        const double tStep = NiceStep(seconds_, 12);
        for (double t = 0; t <= seconds_ + tStep / 1e6; t += tStep) {
            out += "<line class=\"grid\" x1=\"" + Num(X(t)) + "\" y1=\"" + Num(kTop) + "\" x2=\"" +
                   Num(X(t)) + "\" y2=\"" + Num(kTop + plotHeight_) +
                   "\"/>\n<text class=\"tick\" x=\"" + Num(X(t)) + "\" y=\"" +
                   Num(kTop + plotHeight_ + 16) + "\" text-anchor=\"middle\">" +
                   TickText(t, tStep) + "</text>\n";
        }
        out += "<text class=\"tick\" x=\"" + Num(kLeft + kPlotWidth) + "\" y=\"" +
               Num(Height() - 2) + "\" text-anchor=\"end\">time, s</text>\n";
        out +=
            "<text class=\"tick\" x=\"4\" y=\"" + Num(kTop - 6) + "\">" + Html(unit_) + "</text>\n";
        out += "<rect class=\"frame\" x=\"" + Num(kLeft) + "\" y=\"" + Num(kTop) + "\" width=\"" +
               Num(kPlotWidth) + "\" height=\"" + Num(plotHeight_) + "\"/>\n";
        out += body_;
        double x = kLeft + 20 + 7.5 * static_cast<double>(title_.size());
        for (const auto& [label, colour] : legend_) {
            out += "<rect x=\"" + Num(x) + "\" y=\"5\" width=\"14\" height=\"4\" fill=\"" + colour +
                   "\"/><text class=\"legend\" x=\"" + Num(x + 18) + "\" y=\"11\">" + Html(label) +
                   "</text>\n";
            x += 26 + 7.0 * static_cast<double>(label.size());
        }
        out += "</svg>\n";
        return out;
    }

  private:
    static constexpr double kWidth = 1000;
    static constexpr double kLeft = 56;
    static constexpr double kTop = 30;
    static constexpr double kPlotWidth = kWidth - kLeft - 16;

    std::string id_;
    std::string title_;
    double seconds_;
    std::string unit_;
    double low_ = 0;
    double high_ = 1;
    double step_ = 1;
    double plotHeight_ = 124;
    std::array<double, 3> labelEnds_{};
    std::string bands_;
    std::string body_;
    std::vector<std::pair<std::string, std::string>> legend_;
};

// Splits a caption into at most two lines of about width characters.
std::vector<std::string> CaptionLines(const std::string& text, std::size_t width) {
    if (text.size() <= width) {
        return {text};
    }
    std::size_t cut = text.rfind(' ', width);
    if (cut == std::string::npos || cut == 0) {
        cut = width;
    }
    std::string rest = text.substr(cut == width ? cut : cut + 1);
    if (rest.size() > width) {
        rest = rest.substr(0, width - 1) + "~";
    }
    return {text.substr(0, cut), rest};
}

std::string KeypadSvg(const KeypadCaptions& keypad) {
    constexpr double kCell = 124;
    constexpr double kCellH = 62;
    constexpr double kGap = 28;
    constexpr double kPage = 4 * kCell;
    const double width = 2 * kPage + kGap + 2;
    const double height = 4 * kCellH + 30;
    std::string out =
        "<svg class=\"keypad\" id=\"keypad\" xmlns=\"http://www.w3.org/2000/svg\" "
        "viewBox=\"0 0 " +
        Num(width, 0) + " " + Num(height, 0) + "\" width=\"" + Num(width, 0) + "\" height=\"" +
        Num(height, 0) + "\" role=\"img\" aria-label=\"The keypad of both pages\">\n";
    for (int upper = 0; upper < 2; ++upper) {
        const auto& page = upper ? keypad.upper : keypad.lower;
        const double x0 = 1 + upper * (kPage + kGap);
        out += "<text class=\"title\" x=\"" + Num(x0) + "\" y=\"16\">" +
               (upper ? "Upper page (shift off), codes 16 to 31"
                      : "Lower page (shift on), codes 0 to 15") +
               "</text>\n";
        for (std::size_t i = 0; i < page.size(); ++i) {
            const double x = x0 + static_cast<double>(i % 4) * kCell;
            const double y = 26 + static_cast<double>(i / 4) * kCellH;
            const bool fixed = !page[i].enabled || i == 0;
            const int code = static_cast<int>(i) + (upper ? kUpperPageOffset : 0);
            out += "<g class=\"key\"><rect x=\"" + Num(x + 2) + "\" y=\"" + Num(y + 2) +
                   "\" width=\"" + Num(kCell - 4) + "\" height=\"" + Num(kCellH - 4) +
                   "\" rx=\"6\" class=\"" + (fixed ? "fixed" : "free") + "\"/>";
            out += "<text class=\"code\" x=\"" + Num(x + 8) + "\" y=\"" + Num(y + 16) + "\">" +
                   std::to_string(code) + "</text>";
            out += "<text class=\"name\" x=\"" + Num(x + 30) + "\" y=\"" + Num(y + 16) + "\">" +
                   Html(std::string(kKeypad[i].name)) + "</text>";
            const auto lines = CaptionLines(page[i].caption, 18);
            for (std::size_t l = 0; l < lines.size(); ++l) {
                out += "<text class=\"caption\" x=\"" + Num(x + 8) + "\" y=\"" +
                       Num(y + 34 + 14 * static_cast<double>(l)) + "\">" + Html(lines[l]) +
                       "</text>";
            }
            out += "</g>\n";
        }
    }
    out += "</svg>\n";
    return out;
}

// The code on the lines as steps over time.
std::string CodeChart(const ReportInput& in, double seconds) {
    Chart chart("plot-code", "Pendant code on the six input lines", seconds, 0, 64, 16, 200,
                "code");
    chart.Band(0.5, 31.5, "keypad 1-31 (deflection in stick mode)", "#f4f6fb");
    chart.Band(31.5, 47.5, "stick 32-39, slow 40-47", "#eef7ee");
    chart.Band(47.5, 55.5, "steps 48-55", "#fbf3e6");
    chart.Band(60.5, 63.5, "61 flag, 62 Run, 63 Reset", "#f9ecec");
    std::vector<std::pair<double, double>> pts;
    double last = 0;
    pts.emplace_back(0.0, 0.0);
    for (const auto& [ms, code] : *in.codes) {
        const double t = static_cast<double>(ms) / 1000.0;
        pts.emplace_back(t, last);
        pts.emplace_back(t, code);
        last = code;
    }
    pts.emplace_back(seconds, last);
    chart.Line(pts, "#333333", "code");
    return chart.Svg();
}

// The moments worth marking on the motion plots: the jog timer's end and the soft limits.
void MarkMoments(Chart& chart, const std::vector<Event>& events) {
    for (const auto& e : events) {
        const double t = static_cast<double>(e.timeMs) / 1000.0;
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

std::string MotionCharts(const ReportInput& in, double seconds, std::string& still) {
    const auto& motion = *in.motion;
    std::array<bool, kMachineAxes> moved{};
    double pLow = 0, pHigh = 0, vLow = 0, vHigh = 0;
    bool first = true;
    for (const auto& s : motion) {
        for (std::size_t a = 0; a < kMachineAxes; ++a) {
            moved[a] = moved[a] || s.velocity[a] != 0;
        }
    }
    for (const auto& s : motion) {
        for (std::size_t a = 0; a < kMachineAxes; ++a) {
            if (!moved[a]) {
                continue;
            }
            if (first) {
                pLow = pHigh = s.position[a];
                first = false;
            }
            pLow = std::min(pLow, s.position[a]);
            pHigh = std::max(pHigh, s.position[a]);
            vLow = std::min(vLow, s.velocity[a]);
            vHigh = std::max(vHigh, s.velocity[a]);
        }
    }
    Chart position("plot-position", "Axis positions", seconds, pLow, pHigh, "units");
    Chart velocity("plot-velocity", "Axis velocities", seconds, vLow, vHigh, "units/s");
    for (std::size_t a = 0; a < kMachineAxes; ++a) {
        const std::string letter(1, kAxisLetters[a]);
        if (!moved[a]) {
            still += (still.empty() ? "" : ", ") + letter;
            continue;
        }
        std::vector<std::pair<double, double>> p;
        std::vector<std::pair<double, double>> v;
        for (std::size_t i = 0; i < motion.size(); ++i) {
            const double t = static_cast<double>(motion[i].timeMs) / 1000.0;
            p.emplace_back(t, motion[i].position[a]);
            if (i > 0) {
                v.emplace_back(t, motion[i - 1].velocity[a]);
            }
            v.emplace_back(t, motion[i].velocity[a]);
        }
        position.Line(p, kAxisColours[a], letter);
        velocity.Line(v, kAxisColours[a], letter);
    }
    MarkMoments(position, *in.events);
    MarkMoments(velocity, *in.events);
    return position.Svg() + velocity.Svg();
}

constexpr const char* kStyle = R"(
body { font: 14px/1.4 "DejaVu Sans", "Liberation Sans", Arial, sans-serif; margin: 24px; color: #222; }
h1 { font-size: 22px; margin: 0 0 4px; } h2 { font-size: 17px; margin: 28px 0 8px; }
.meta { color: #555; margin-bottom: 12px; }
svg { display: block; margin: 6px 0 14px; background: #fff; }
svg text { font-family: "DejaVu Sans", "Liberation Sans", Arial, sans-serif; }
svg .title { font-size: 13px; font-weight: bold; fill: #222; }
svg .tick, svg .band, svg .legend, svg .mark { font-size: 11px; fill: #555; }
svg .grid { stroke: #e3e3e3; stroke-width: 1; }
svg .frame { fill: none; stroke: #999; }
svg .key rect.free { fill: #f7f9fc; stroke: #6b7a99; }
svg .key rect.fixed { fill: #e6e6e6; stroke: #9a9a9a; }
svg .key .code { font-size: 11px; fill: #6b7a99; } svg .key .name { font-size: 12px; font-weight: bold; }
svg .key .caption { font-size: 12px; fill: #1f3d7a; }
table { border-collapse: collapse; font-size: 12.5px; }
th, td { text-align: left; padding: 2px 8px; border-bottom: 1px solid #eee; vertical-align: top; }
th { background: #f2f2f2; position: sticky; top: 0; white-space: nowrap; }
td.t, td.c { text-align: right; font-variant-numeric: tabular-nums; white-space: nowrap; }
tr.op td { color: #555; } tr.op td.x { font-style: italic; }
tr.ignored td.x { color: #8a5a00; } tr.check td.x { color: #1b7a1b; }
tr.check-failed td { color: #b00000; font-weight: bold; } tr.timer td.x { color: #b45f06; font-weight: bold; }
.ok { color: #1b7a1b; } .bad { color: #b00000; font-weight: bold; }
)";

}  // namespace

std::string ReportHtml(const ReportInput& in) {
    const double seconds = static_cast<double>(in.durationMs) / 1000.0;
    std::map<std::string, int> counts;
    for (const auto& e : *in.events) {
        ++counts[e.kind];
    }
    const int passed = counts["check"];
    const int failed = counts["check-failed"];
    std::string out = "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n";
    // Nothing is fetched and nothing runs: the file shows the same anywhere, without a network.
    out +=
        "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; "
        "style-src 'unsafe-inline'\">\n";
    out += "<title>pendant-sim report: " + Html(in.session) + "</title>\n<style>" + kStyle +
           "</style>\n</head>\n<body>\n";
    out += "<h1>pendant-sim session report: " + Html(in.session) + "</h1>\n";
    out += "<div class=\"meta\">Host " + Html(in.host) + ", " + std::to_string(in.rate) +
           " Update calls a second; " + Timeline::Seconds(in.durationMs) + " s of session, " +
           std::to_string(in.updates) + " Update calls, " + std::to_string(in.events->size()) +
           " events. Checks: <span class=\"ok\">" + std::to_string(passed) +
           " passed</span>, <span class=\"" + (failed ? "bad" : "ok") + "\">" +
           std::to_string(failed) + " failed</span>.</div>\n";
    if (in.keypad != nullptr) {
        out +=
            "<h2>Keypad</h2>\n<div class=\"meta\">Each button's function as the configuration "
            "dialog captioned it at the start; grey buttons keep their own text.</div>\n" +
            KeypadSvg(*in.keypad);
    }
    out += "<h2>Plots</h2>\n" + CodeChart(in, seconds);
    std::string still;
    out += MotionCharts(in, seconds, still);
    if (!still.empty()) {
        out += "<div class=\"meta\">" + still + " did not move.</div>\n";
    }
    if (passed + failed > 0) {
        out += "<h2>Checks</h2>\n<table id=\"checks\">\n<tr><th>time, s</th><th>check</th></tr>\n";
        for (const auto& e : *in.events) {
            if (e.kind == "check" || e.kind == "check-failed") {
                out += "<tr class=\"" + e.kind + "\"><td class=\"t\">" +
                       Timeline::Seconds(e.timeMs) + "</td><td class=\"x\">" + Html(e.text) +
                       "</td></tr>\n";
            }
        }
        out += "</table>\n";
    }
    out +=
        "<h2>Timeline</h2>\n<div class=\"meta\">Rows in grey are the operator's and the "
        "host's own doings; the others are what the plug-in did, with the reasons where it "
        "did nothing.</div>\n<table id=\"timeline\">\n<tr><th>time, s</th><th>code</th>"
        "<th>event</th><th>what</th></tr>\n";
    for (const auto& e : *in.events) {
        std::string cls = e.fromScript ? "op" : "plugin";
        if (e.kind == "ignored" || e.kind == "check" || e.kind == "check-failed" ||
            e.kind == "timer") {
            cls += " " + e.kind;
        }
        out += "<tr class=\"" + cls + "\"><td class=\"t\">" + Timeline::Seconds(e.timeMs) +
               "</td><td class=\"c\" title=\"" + Html(CodeName(e.lines)) + "\">" +
               std::to_string(e.lines) + "</td><td>" + Html(e.kind) + "</td><td class=\"x\">" +
               Html(e.text) + "</td></tr>\n";
    }
    out += "</table>\n</body>\n</html>\n";
    return out;
}

bool WriteReport(const std::string& path, const ReportInput& input, std::string& error) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) {
        error = "cannot write the report " + path + ": " + std::strerror(errno);
        return false;
    }
    out << ReportHtml(input);
    out.close();
    if (!out) {
        error = "cannot write the report " + path + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

}  // namespace pendant_sim
