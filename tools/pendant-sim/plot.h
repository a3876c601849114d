// Plots over time for the session report, drawn as SVG: traces, bands of values, and labels
// placed so that none covers another label, a trace or another label's line. A plot scales with
// the page; its labels sit in rows above it and in a column at its right.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace pendant_sim {

// Escapes a text for HTML and SVG.
std::string Html(std::string_view text);
std::string Num(double v, int decimals = 1);

// The width of a text in the report's sans-serif face at a font size in pixels: a little more
// than the widest of the faces the style names draws it, so that labels kept apart stay apart.
double TextWidth(std::string_view text, double size, bool bold = false);
// The text in lines no wider than width, broken at spaces where it can be.
std::vector<std::string> WrapText(std::string_view text, double width, double size,
                                  bool bold = false);

// Labels in rows above a plot, each at the vertical line it names: a mark's label lies beside its
// line, a name stands upright on it. A label goes into the lowest row where it covers no other
// label and no line that passes that row; its own line passes the rows below it, so those must
// be free where it stands. Placed from the right, a label that would meet the one after it climbs
// a row, and the rows rise like a stair to the left.
class LabelRows {
  public:
    struct Label {
        double x;     // where its line stands
        double from;  // the label's extent across
        double to;
        double length;  // the text's width
        int row;        // 0 nearest the plot
        std::string text;
        std::string colour;
        bool mark;  // a moment's label, its line through the plot; else an upright name
    };
    struct Arranged {
        std::vector<Label> labels;
        std::vector<Label> leftOff;  // no row had room for these
        int rows = 0;
        double rowHeight = 0;
    };

    LabelRows(double left, double right) : left_(left), right_(right) {}

    void Add(double x, const std::string& text, const std::string& colour, bool mark);
    Arranged Arrange() const;

  private:
    std::optional<Label> Fit(const std::vector<Label>& placed, const Label& wanted) const;

    double left_;
    double right_;
    std::vector<Label> wanted_;
};

// One plot against time.
class Chart {
  public:
    struct Scale {
        double low;
        double high;
        double step;  // a grid line every step
    };
    // A scale a little wider than low to high, to whole grid steps.
    static Scale Around(double low, double high);

    // The picture is `width` wide in its own units, as many pixels as it has at its scale of 1.
    static constexpr double kWideWidth = 960;
    Chart(std::string id, std::string title, double seconds, Scale scale, double plotHeight,
          std::string unit, double width = kWideWidth);

    void Line(std::vector<std::pair<double, double>> points, const std::string& colour,
              const std::string& label);
    // A band of values named in the column at the right, such as the codes of the stick.
    void Band(double from, double to, const std::string& label, const std::string& fill);
    // A moment worth seeing: a dashed line through the plot, its label above.
    void Mark(double t, const std::string& label, const std::string& colour);
    // What happens at a moment, named upright above the plot, with a short line down to it.
    void Name(double t, const std::string& label);
    // Labels left off for want of room, once drawn.
    int LeftOff() const { return static_cast<int>(arranged_.leftOff.size()); }

    std::string Svg();

  private:
    struct Trace {
        std::vector<std::pair<double, double>> points;
        std::string colour;
        std::string label;
    };
    struct Range {
        double from, to;
        std::string label;
        std::string fill;
    };

    double X(double t) const;
    double PlotWidth() const;
    double ColumnX() const;
    double Y(double v) const;
    double Top() const;
    double Bottom() const { return Top() + plotHeight_; }
    std::string Grid() const;
    std::string Column() const;
    std::string Labels() const;

    std::string id_;
    std::string title_;
    double seconds_;
    Scale scale_;
    double plotHeight_;
    std::string unit_;
    double width_;
    std::vector<std::string> titleLines_;
    std::vector<Trace> traces_;
    std::vector<Range> bands_;
    LabelRows rows_;
    LabelRows::Arranged arranged_;
};

}  // namespace pendant_sim
