#include "tools/pendant-sim/plot.h"

#include "xml/xml_entity_text.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <optional>

namespace pendant_sim {

namespace {

// The picture's frame of reference: a plot scales with the page from its width.
constexpr double kLeft = 52;
constexpr double kColumn = 150;  // the column at the right: legend, bands, the time axis's name
constexpr double kColumnWidth = kColumn - 22;
// About this many pixels of the plot to a time tick, so that the ticks' texts stay apart.
constexpr double kTickSpacing = 63;
constexpr double kTitleRow = 26;
constexpr double kTitleSize = 13;  // px, bold, as the style sets it
constexpr double kTitleLine = 16;
constexpr double kLabelSize = 11;  // px, the labels' font size as the style sets it
constexpr double kRow = 14;        // one row of labels; a label is about 13 px high
constexpr double kLineHeight = 13;
constexpr double kLegendStep = 16;
constexpr double kGap = 4;  // between a label and what it must not touch
constexpr int kMarkRows = 10;
constexpr int kNameRows = 3;
constexpr double kUprightHalf = 7;  // half the width of an upright label, about 13 px

// Advance widths of the printable ASCII characters in DejaVu Sans, the widest of the faces the
// style names, in units of 1/2048 em.
constexpr std::array<int, 95> kAdvance = {
    651,  821,  942,  1716, 1303, 1946, 1597, 563,  799,  799,  1024, 1716, 651,  739,  651,  690,
    1303, 1303, 1303, 1303, 1303, 1303, 1303, 1303, 1303, 1303, 690,  690,  1716, 1716, 1716, 1087,
    2048, 1401, 1405, 1430, 1577, 1294, 1178, 1587, 1540, 604,  604,  1343, 1141, 1767, 1532, 1612,
    1235, 1612, 1423, 1300, 1251, 1499, 1401, 2025, 1403, 1251, 1403, 799,  690,  799,  1716, 1024,
    1024, 1255, 1300, 1126, 1300, 1260, 721,  1300, 1298, 569,  569,  1186, 569,  1995, 1298, 1253,
    1300, 1300, 842,  1067, 803,  1298, 1212, 1675, 1212, 1212, 1075, 1303, 690,  1303, 1716};
constexpr double kEm = 2048;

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

std::string Text(double x, double y, const std::string& cls, std::string_view text,
                 const std::string& extra = "") {
    return "<text class=\"" + cls + "\" x=\"" + Num(x) + "\" y=\"" + Num(y) + "\"" + extra + ">" +
           Html(text) + "</text>\n";
}

std::string LineTag(double x1, double y1, double x2, double y2, const std::string& extra) {
    return "<line x1=\"" + Num(x1) + "\" y1=\"" + Num(y1) + "\" x2=\"" + Num(x2) + "\" y2=\"" +
           Num(y2) + "\" " + extra + "/>\n";
}

}  // namespace

std::string Html(std::string_view text) {
    return xml::text::Escaped(text, xml::text::EscapeFor::kHtml);
}

std::string Num(double v, int decimals) {
    char buf[48];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
    return buf;
}

double TextWidth(std::string_view text, double size, bool bold) {
    double units = 0;
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        double w = 0;
        if (c >= 32 && c < 32 + kAdvance.size()) {
            w = kAdvance[c - 32];
        } else if ((c & 0xC0) != 0x80) {
            w = kEm;  // a character of several bytes: as wide as the widest
        }
        // The bold face widens every character, the narrow ones the most.
        units += bold ? w * 1.12 + 140 : w;
    }
    return units / kEm * size * 1.03 + 1;
}

std::vector<std::string> WrapText(std::string_view text, double width, double size, bool bold) {
    std::vector<std::string> lines;
    std::string line;
    const auto fits = [&](const std::string& s) { return TextWidth(s, size, bold) <= width; };
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t space = std::min(text.find(' ', at), text.size());
        std::string word(text.substr(at, space - at));
        at = space + 1;
        const std::string joined = line.empty() ? word : line + " " + word;
        if (fits(joined)) {
            line = joined;
            continue;
        }
        if (!line.empty()) {
            lines.push_back(line);
        }
        // A word wider than a line is broken where the line is full, not inside a character.
        line.clear();
        for (std::size_t i = 0; i < word.size(); ++i) {
            const bool starts = (static_cast<unsigned char>(word[i]) & 0xC0) != 0x80;
            if (starts && !line.empty() && !fits(line + word[i])) {
                lines.push_back(line);
                line.clear();
            }
            line += word[i];
        }
    }
    if (!line.empty() || lines.empty()) {
        lines.push_back(line);
    }
    return lines;
}

// ---- labels in rows ---------------------------------------------------------------------------

namespace {

// Whether a label fits at a row among the labels placed so far.
bool Fits(const std::vector<LabelRows::Label>& placed, const LabelRows::Label& label, int row) {
    for (const LabelRows::Label& l : placed) {
        const bool covers = l.from < label.to + kGap && label.from < l.to + kGap;
        const bool ownOverTheirs = l.x > label.from - kGap && l.x < label.to + kGap;
        const bool theirsOverOwn = label.x > l.from - kGap && label.x < l.to + kGap;
        if ((l.row == row && covers) || (l.row > row && ownOverTheirs) ||
            (l.row < row && theirsOverOwn)) {
            return false;
        }
    }
    return true;
}

}  // namespace

void LabelRows::Add(double x, const std::string& text, const std::string& colour, bool mark) {
    const double length = TextWidth(text, kLabelSize);
    const double from = mark ? x + 2 : x - kUprightHalf;
    const double to = mark ? from + length : x + kUprightHalf;
    wanted_.push_back({x, from, to, length, 0, text, colour, mark});
}

// The lowest row with room: for a mark's label to the right of its line, or where no row has
// room there, to its left; for a name on its line.
std::optional<LabelRows::Label> LabelRows::Fit(const std::vector<Label>& placed,
                                               const Label& wanted) const {
    const double width = wanted.to - wanted.from;
    std::vector<double> starts = {wanted.from};
    if (wanted.mark) {
        starts.push_back(wanted.x - 2 - width);
    }
    for (const double from : starts) {
        for (int row = 0; row < (wanted.mark ? kMarkRows : kNameRows); ++row) {
            Label l = wanted;
            l.from = from;
            l.to = from + width;
            l.row = row;
            if (l.from >= left_ && l.to <= right_ && Fits(placed, l, row)) {
                return l;
            }
        }
    }
    return std::nullopt;
}

LabelRows::Arranged LabelRows::Arrange() const {
    std::vector<Label> order = wanted_;
    std::stable_sort(order.begin(), order.end(),
                     [](const Label& a, const Label& b) { return a.x > b.x; });
    Arranged out;
    out.rowHeight = kRow;
    for (const Label& wanted : order) {
        const bool said = std::any_of(out.labels.begin(), out.labels.end(), [&](const Label& l) {
            return l.text == wanted.text && std::fabs(l.x - wanted.x) < 1;
        });
        if (said) {
            continue;  // the same label at the same place says it already
        }
        if (const auto placed = Fit(out.labels, wanted)) {
            out.labels.push_back(*placed);
            out.rows = std::max(out.rows, placed->row + 1);
            if (!placed->mark) {
                out.rowHeight = std::max(out.rowHeight, placed->length + 6);
            }
        } else {
            out.leftOff.push_back(wanted);
        }
    }
    return out;
}

// ---- the chart --------------------------------------------------------------------------------

Chart::Scale Chart::Around(double low, double high) {
    if (!(high > low)) {
        high = low + 1;
    }
    const double pad = (high - low) * 0.05;
    const double step = NiceStep(high - low + 2 * pad, 5);
    return {std::floor((low - pad) / step) * step, std::ceil((high + pad) / step) * step, step};
}

Chart::Chart(std::string id, std::string title, double seconds, Scale scale, double plotHeight,
             std::string unit, double width)
    : id_(std::move(id)),
      title_(std::move(title)),
      seconds_(std::max(seconds, 0.001)),
      scale_(scale),
      plotHeight_(plotHeight),
      unit_(std::move(unit)),
      width_(width),
      // A narrow picture's title in as many lines as it needs.
      titleLines_(WrapText(title_, width - kLeft - 4, kTitleSize, true)),
      rows_(kLeft, width - 2) {}

double Chart::PlotWidth() const {
    return width_ - kLeft - kColumn;
}

double Chart::ColumnX() const {
    return kLeft + PlotWidth() + 10;
}

double Chart::X(double t) const {
    return kLeft + t / seconds_ * PlotWidth();
}

double Chart::Y(double v) const {
    return Top() + (scale_.high - v) / (scale_.high - scale_.low) * plotHeight_;
}

double Chart::Top() const {
    return kTitleRow + kTitleLine * static_cast<double>(titleLines_.size() - 1) +
           arranged_.rowHeight * std::max(1, arranged_.rows) + 2;
}

void Chart::Line(std::vector<std::pair<double, double>> points, const std::string& colour,
                 const std::string& label) {
    traces_.push_back({std::move(points), colour, label});
}

void Chart::Band(double from, double to, const std::string& label, const std::string& fill) {
    bands_.push_back({from, to, label, fill});
}

void Chart::Mark(double t, const std::string& label, const std::string& colour) {
    rows_.Add(X(t), label, colour, true);
}

void Chart::Name(double t, const std::string& label) {
    rows_.Add(X(t), label, "#444444", false);
}

// The frame, the grid with its values and times, and the names of the axes.
std::string Chart::Grid() const {
    std::string out;
    for (double v = scale_.low; v <= scale_.high + scale_.step / 2; v += scale_.step) {
        out += LineTag(kLeft, Y(v), kLeft + PlotWidth(), Y(v), "class=\"grid\"") +
               Text(kLeft - 6, Y(v) + 4, "tick", TickText(v, scale_.step), " text-anchor=\"end\"");
    }
    const double tStep =
        NiceStep(seconds_, std::max(3, static_cast<int>(PlotWidth() / kTickSpacing)));
    for (double t = 0; t <= seconds_ + tStep / 1e6; t += tStep) {
        out += LineTag(X(t), Top(), X(t), Bottom(), "class=\"grid\"") +
               Text(X(t), Bottom() + 18, "tick", TickText(t, tStep), " text-anchor=\"middle\"");
    }
    out += Text(ColumnX(), Bottom() + 18, "tick", "time, s");
    out += Text(4, Top() - 10, "tick", unit_);
    out += "<rect class=\"frame\" x=\"" + Num(kLeft) + "\" y=\"" + Num(Top()) + "\" width=\"" +
           Num(PlotWidth()) + "\" height=\"" + Num(plotHeight_) + "\"/>\n";
    return out;
}

// The column at the right: the traces' legend, or the bands' names beside their bands, each name
// below the one before where they would touch.
std::string Chart::Column() const {
    std::string out;
    double y = Top() + 12;
    for (const Trace& t : bands_.empty() ? traces_ : std::vector<Trace>{}) {
        out += "<rect x=\"" + Num(ColumnX()) + "\" y=\"" + Num(y - 6) +
               "\" width=\"14\" height=\"4\" fill=\"" + t.colour + "\"/>" +
               Text(ColumnX() + 18, y, "legend", t.label);
        y += kLegendStep;
    }
    std::vector<Range> bands = bands_;
    std::sort(bands.begin(), bands.end(),
              [](const Range& a, const Range& b) { return a.to > b.to; });
    double free = Top();
    for (const Range& b : bands) {
        const auto lines = WrapText(b.label, kColumnWidth, kLabelSize);
        const double height = kLineHeight * static_cast<double>(lines.size());
        double top = (Y(b.from) + Y(b.to) - height) / 2;
        top = std::max(top, free);
        for (std::size_t i = 0; i < lines.size(); ++i) {
            out +=
                Text(ColumnX(), top + 10 + kLineHeight * static_cast<double>(i), "band", lines[i]);
        }
        free = top + height + 1;
    }
    return out;
}

// The labels in their rows with their lines, and the marks that found no room for a label.
std::string Chart::Labels() const {
    std::string out;
    for (const LabelRows::Label& l : arranged_.leftOff) {
        if (l.mark) {
            out += LineTag(l.x, Top(), l.x, Bottom(),
                           "class=\"mark\" stroke=\"" + l.colour + "\" stroke-dasharray=\"3,3\"");
        }
    }
    for (const LabelRows::Label& l : arranged_.labels) {
        const double bottom = Top() - 2 - arranged_.rowHeight * l.row;
        if (!l.mark) {
            const double x = l.x + 4;  // the baseline, so that the upright text centres on x
            out += LineTag(l.x, Top(), l.x, bottom - 1, "class=\"leader\"");
            out += Text(x, bottom - 2, "name", l.text,
                        " fill=\"" + l.colour + "\" transform=\"rotate(-90 " + Num(x) + " " +
                            Num(bottom - 2) + ")\"");
            continue;
        }
        const double baseline = bottom - 3;
        out += LineTag(l.x, Bottom(), l.x, baseline - 4,
                       "class=\"mark\" stroke=\"" + l.colour + "\" stroke-dasharray=\"3,3\"");
        const bool left = l.from < l.x;
        out += Text(left ? l.to : l.from, baseline, "mark", l.text,
                    " fill=\"" + l.colour + "\"" + (left ? " text-anchor=\"end\"" : ""));
    }
    return out;
}

std::string Chart::Svg() {
    arranged_ = rows_.Arrange();
    const double height = Bottom() + 24;
    std::string out = "<svg class=\"plot\" id=\"" + id_ +
                      "\" xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 " + Num(width_, 0) +
                      " " + Num(height, 0) + "\" width=\"" + Num(width_, 0) + "\" height=\"" +
                      Num(height, 0) + "\" role=\"img\" aria-label=\"" + Html(title_) + "\">\n";
    for (std::size_t i = 0; i < titleLines_.size(); ++i) {
        out += Text(kLeft, 14 + kTitleLine * static_cast<double>(i), "title", titleLines_[i]);
    }
    for (const Range& b : bands_) {
        out += "<rect x=\"" + Num(kLeft) + "\" y=\"" + Num(Y(b.to)) + "\" width=\"" +
               Num(PlotWidth()) + "\" height=\"" + Num(Y(b.from) - Y(b.to)) + "\" fill=\"" +
               b.fill + "\"/>\n";
    }
    out += Grid();
    for (const Trace& t : traces_) {
        std::string pts;
        for (const auto& [time, v] : t.points) {
            pts += (pts.empty() ? "" : " ") + Num(X(time)) + "," + Num(Y(v));
        }
        out += "<polyline class=\"series\" data-series=\"" + Html(t.label) + "\" points=\"" + pts +
               "\" fill=\"none\" stroke=\"" + t.colour + "\" stroke-width=\"1.8\"/>\n";
    }
    out += Labels() + Column() + "</svg>\n";
    return out;
}

}  // namespace pendant_sim
