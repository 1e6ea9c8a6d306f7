/*
 * Paints a chart document with QPainter, either into the widget or into an image; both ways go
 * through DrawChart. It cuts strips for title, legend and axis titles off the area, wraps what is
 * left in a Frame with the painter and the document, and hands that to one drawing function picked
 * by chart type. The drawing functions collect values per group, or read the flat data directly
 * for stacked bars and Gantt charts, then settle a Range over them and turn values into pixels
 * through the Frame. Nothing is kept between paints, so a repaint reads the document afresh.
 */
#include "frontend/charts/chart_view.h"

#include <QFontMetrics>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <numeric>
#include <string>
#include <vector>

#include "frontend/charts/chart_document.h"

namespace {

using Series = std::vector<double>;

// The palette wraps after ten colours, so index 10 gets the same blue as index 0. Legend and marks
// agree only because both pass the same index.
QColor seriesColor(std::size_t i) {
    static const QColor palette[] = {
        QColor(31, 119, 180), QColor(255, 127, 14), QColor(44, 160, 44),  QColor(214, 39, 40),
        QColor(148, 103, 189), QColor(140, 86, 75), QColor(227, 119, 194), QColor(127, 127, 127),
        QColor(188, 189, 34), QColor(23, 190, 207)};
    return palette[i % (sizeof palette / sizeof palette[0])];
}

// Blue through green to red for a fraction 0 to 1.
QColor heatColor(double t) {
    // NaN would pass through clamp, and casting it to int is undefined, so it is replaced first. A
    // fraction of 0 gives hue 240 (blue), 0.5 gives 120 (green) and 1 gives 0 (red).
    t = std::isfinite(t) ? std::clamp(t, 0.0, 1.0) : 0.0;
    const int h = static_cast<int>(240.0 * (1.0 - t));
    return QColor::fromHsv(h, 200, 230);
}

// The span of values along one axis. Call include for the values, then settle, and only then use
// it with Frame::x or Frame::y, which divide by span().
struct Range {
    double lo = 0.0;
    double hi = 1.0;
    void include(double v) {
        // NaN and infinity are left out, as one of them would make the whole scale unusable.
        if (!std::isfinite(v)) return;
        // The first value replaces the defaults; otherwise values from 50 to 60 would get a scale
        // that also covers 0 to 1.
        if (empty) {
            lo = hi = v;
            empty = false;
        } else {
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
    }
    // A range that a scale can be drawn over.
    void settle() {
        // The empty flag stays set here, so a later include would start again from its own value
        // instead of widening 0 to 1.
        if (empty) {
            lo = 0.0;
            hi = 1.0;
        } else if (hi - lo <= 1e-12 * std::max(1.0, std::fabs(hi))) {
            // Equal or nearly equal values would leave a span of about zero to divide by. The
            // values 5 and 5 become the range 4 to 6, which puts the mark in the middle. The
            // tolerance grows with the size of hi.
            lo -= 1.0;
            hi += 1.0;
        }
    }
    double span() const { return hi - lo; }
    // Room around the values, so that marks at the ends are not cut.
    void pad(double fraction) {
        // The amount is worked out before either end moves, so both ends move equally: 0 to 10
        // padded by 0.08 becomes -0.8 to 10.8. A range of one value has no span to take a fraction
        // of, which is why settle comes first.
        const double d = span() * fraction;
        lo -= d;
        hi += d;
    }
    // True until a finite value is included; lo and hi are only placeholders until then.
    bool empty = true;
};

QString qs(const std::string& s) { return QString::fromStdString(s); }

// Very large and very small magnitudes get three significant digits so that labels stay narrow:
// 1234567 becomes 1.23e+06, while 1234.5 is shown as it is.
QString number(double v) {
    if (v != 0.0 && (std::fabs(v) >= 1e6 || std::fabs(v) < 1e-3)) return QString::number(v, 'g', 3);
    return QString::number(v, 'g', 6);
}

// Where a chart draws: the plot box, and the document it draws.
struct Frame {
    // The painter and the document are held by reference, so a Frame must not outlive the drawing
    // call it was made for.
    QPainter& p;
    const CChartDirDoc& doc;
    QRect plot;

    // Needs a settled range. With the plot starting at 100 and 400 wide, 2.5 in a range of 0 to 10
    // lands at 200. The result is not limited to the plot, so a value outside the range falls
    // outside the box.
    double x(const Range& r, double v) const {
        return plot.left() + (v - r.lo) / r.span() * plot.width();
    }
    // Screen y grows downwards, so the distance is taken off the bottom to make larger values
    // appear higher.
    double y(const Range& r, double v) const {
        return plot.bottom() - (v - r.lo) / r.span() * plot.height();
    }
};

// The series of a chart: the values of each group's first object; without groups every
// object is a series; without objects the whole data is one.
std::vector<Series> groupSeries(const CChartDirDoc& doc, std::int32_t offset = 0) {
    // The offset picks a later object of each group: 0 takes the first, 1 the second. The three
    // sources are tried in order, and a document with no data gives an empty list.
    std::vector<Series> out;
    if (doc.GroupCount() > 0 && !doc.Objects().empty()) {
        for (std::int32_t g = 1; g <= doc.GroupCount(); ++g) {
            // Objects count from 1 and last is inclusive. A group without the wanted object still
            // adds an empty series, so series g - 1 keeps belonging to group g and colours and
            // legend names do not shift.
            std::int32_t first = 0, last = 0;
            if (doc.GroupObjects(g, &first, &last) && first + offset <= last)
                out.push_back(doc.ObjectValues(first + offset));
            else
                out.emplace_back();
        }
    } else if (doc.ObjectCount() > 0 && !doc.Objects().empty()) {
        for (std::int32_t k = 1; k <= doc.ObjectCount(); ++k) out.push_back(doc.ObjectValues(k));
    } else if (!doc.Data().empty()) {
        out.push_back(doc.Data());
    }
    return out;
}

// The objects of each group, as lists of value runs.
std::vector<std::vector<Series>> groupObjects(const CChartDirDoc& doc) {
    // Unlike groupSeries this keeps every object of a group, indexed as group, object, value. The
    // callers read meaning from the object's position, such as x first, y second and size or
    // height third.
    std::vector<std::vector<Series>> out;
    const std::int32_t groups = doc.GroupCount();
    if (groups > 0 && !doc.Objects().empty()) {
        for (std::int32_t g = 1; g <= groups; ++g) {
            // A group that GroupObjects turns down is added with no objects, which keeps the later
            // groups at their own index and colour.
            std::vector<Series> objs;
            std::int32_t first = 0, last = 0;
            if (doc.GroupObjects(g, &first, &last))
                for (std::int32_t k = first; k <= last; ++k) objs.push_back(doc.ObjectValues(k));
            out.push_back(std::move(objs));
        }
    } else if (!doc.Objects().empty()) {
        // Without groups the objects together form a single group, so object 1 serves as x and
        // object 2 as y of one set of points.
        std::vector<Series> objs;
        for (std::int32_t k = 1; k <= doc.ObjectCount(); ++k) objs.push_back(doc.ObjectValues(k));
        out.push_back(std::move(objs));
    } else if (!doc.Data().empty()) {
        // One group holding one object; pointsOf then plots the values against their positions.
        out.push_back({doc.Data()});
    }
    return out;
}

// A missing label becomes the position counted from 1, so index 2 without a label reads "3". A
// label that is present but blank is returned blank.
std::string labelOf(const std::vector<std::string>& labels, std::size_t i) {
    if (i < labels.size()) return labels[i];
    return std::to_string(i + 1);
}

// Names must come in the order of the series, since the row index picks the colour. Rows that
// would not fit whole into the box are left out rather than cut.
void drawLegend(QPainter& p, const QRect& box, const std::vector<std::string>& names) {
    const QFontMetrics fm(p.font());
    int y = box.top();
    for (std::size_t i = 0; i < names.size() && y + fm.height() <= box.bottom(); ++i) {
        p.fillRect(QRect(box.left(), y + 2, 12, fm.height() - 4), seriesColor(i));
        p.setPen(Qt::black);
        p.drawText(QRect(box.left() + 16, y, box.width() - 16, fm.height()),
                   Qt::AlignLeft | Qt::AlignVCenter, fm.elidedText(qs(names[i]), Qt::ElideRight,
                                                                   box.width() - 16));
        y += fm.height();
    }
}

// A numeric scale along the left edge of the plot.
void drawYScale(const Frame& f, const Range& r) {
    const QFontMetrics fm(f.p.font());
    f.p.setPen(Qt::black);
    // Five ticks at the quarters of the range: 0 to 10 gives 0, 2.5, 5, 7.5 and 10. Labels are
    // right-aligned in the space between x 0 and the tick.
    for (int i = 0; i <= 4; ++i) {
        const double v = r.lo + r.span() * i / 4.0;
        const double yy = f.y(r, v);
        f.p.drawLine(QPointF(f.plot.left() - 4, yy), QPointF(f.plot.left(), yy));
        f.p.drawText(QRectF(0, yy - fm.height() / 2.0, f.plot.left() - 6, fm.height()),
                     Qt::AlignRight | Qt::AlignVCenter, number(v));
    }
}

// Uses the same quarter steps as the y scale. The labels are centred on their ticks in boxes 80
// pixels wide, so they depend on DrawChart leaving a text line's height under the plot.
void drawXScale(const Frame& f, const Range& r) {
    const QFontMetrics fm(f.p.font());
    f.p.setPen(Qt::black);
    for (int i = 0; i <= 4; ++i) {
        const double v = r.lo + r.span() * i / 4.0;
        const double xx = f.x(r, v);
        f.p.drawLine(QPointF(xx, f.plot.bottom()), QPointF(xx, f.plot.bottom() + 4));
        f.p.drawText(QRectF(xx - 40, f.plot.bottom() + 5, 80, fm.height()), Qt::AlignHCenter,
                     number(v));
    }
}

// Category names under the plot, one per slot.
void drawCategories(const Frame& f, const std::vector<std::string>& labels, std::size_t count) {
    if (count == 0) return;
    const QFontMetrics fm(f.p.font());
    // The slots have to match the cells of the bars or lines above, so the caller passes the same
    // count it divides its own width by. A plot 400 pixels wide shows names for up to 100
    // categories; with more, a slot is under 4 pixels.
    const double w = static_cast<double>(f.plot.width()) / static_cast<double>(count);
    if (w < 4.0) return;  // no room for names
    f.p.setPen(Qt::black);
    for (std::size_t i = 0; i < count; ++i) {
        const QRectF cell(f.plot.left() + w * static_cast<double>(i), f.plot.bottom() + 5, w,
                          fm.height());
        f.p.drawText(cell, Qt::AlignHCenter,
                     fm.elidedText(qs(labelOf(labels, i)), Qt::ElideRight, static_cast<int>(w)));
    }
}

// Leaves a black pen and no brush on the painter, so callers set their own before drawing marks.
void drawBox(const Frame& f) {
    f.p.setPen(QPen(Qt::black, 1));
    f.p.setBrush(Qt::NoBrush);
    f.p.drawRect(f.plot);
}

// The longest series decides the number of category slots; shorter ones leave their last slots
// blank. The result is 0 when there are no values.
std::size_t longest(const std::vector<Series>& s) {
    std::size_t n = 0;
    for (const Series& v : s) n = std::max(n, v.size());
    return n;
}

// Pass withZero for charts that measure from zero: the values 5 to 9 then give 0 to 9 instead of 5
// to 9. The range comes back settled, ready for the Frame functions.
Range valueRange(const std::vector<Series>& s, bool withZero) {
    Range r;
    if (withZero) r.include(0.0);
    for (const Series& v : s)
        for (double d : v) r.include(d);
    r.settle();
    return r;
}

void drawBar(const Frame& f) {
    const std::vector<Series> s = groupSeries(f.doc);
    const std::size_t cats = longest(s);
    const Range r = valueRange(s, true);
    drawBox(f);
    drawYScale(f, r);
    drawCategories(f, f.doc.Labels(), cats);
    // Box and scale are already drawn, so a document without data shows an empty chart, and the
    // divisions by the two counts below are not reached with zero.
    if (cats == 0 || s.empty()) return;
    const double cell = static_cast<double>(f.plot.width()) / static_cast<double>(cats);
    // The series share 80 percent of a slot, with a tenth left free on either side. In a slot of
    // 100 pixels two series get bars 40 wide, starting at 10 and 50.
    const double bar = cell * 0.8 / static_cast<double>(s.size());
    f.p.setPen(Qt::NoPen);
    for (std::size_t g = 0; g < s.size(); ++g) {
        f.p.setBrush(seriesColor(g));
        for (std::size_t i = 0; i < s[g].size(); ++i) {
            const double x0 = f.plot.left() + cell * static_cast<double>(i) + cell * 0.1 +
                              bar * static_cast<double>(g);
            // Bars start at the zero line, not at the bottom of the plot, so negative values hang
            // down. Taking the smaller y and the absolute difference keeps the rectangle's height
            // from being negative.
            const double y0 = f.y(r, 0.0), y1 = f.y(r, s[g][i]);
            f.p.drawRect(QRectF(x0, std::min(y0, y1), bar, std::fabs(y1 - y0)));
        }
    }
}

void drawLine(const Frame& f) {
    const std::vector<Series> s = groupSeries(f.doc);
    const std::size_t cats = longest(s);
    // Zero is not forced into the range, so lines use the full height even when the values lie far
    // from it.
    const Range r = valueRange(s, false);
    drawBox(f);
    drawYScale(f, r);
    drawCategories(f, f.doc.Labels(), cats);
    if (cats == 0) return;
    const double cell = static_cast<double>(f.plot.width()) / static_cast<double>(cats);
    for (std::size_t g = 0; g < s.size(); ++g) {
        // Points sit in the middle of their slots, above the category names: with slots 50 pixels
        // wide the first is at 25 and the second at 75.
        QPolygonF line;
        for (std::size_t i = 0; i < s[g].size(); ++i)
            line << QPointF(f.plot.left() + cell * (static_cast<double>(i) + 0.5), f.y(r, s[g][i]));
        f.p.setPen(QPen(seriesColor(g), 2));
        f.p.drawPolyline(line);
        f.p.setBrush(seriesColor(g));
        for (const QPointF& pt : line) f.p.drawEllipse(pt, 3, 3);
    }
}

void drawPie(const Frame& f) {
    const std::vector<Series> s = groupSeries(f.doc);
    if (s.empty()) return;
    // Only the first series is shown, and legendNames counts its slices from the same series.
    const Series& v = s.front();
    // Slices are sized by magnitude, so a negative value takes as much room as a positive one of
    // the same size.
    double total = 0.0;
    for (double d : v)
        if (std::isfinite(d)) total += std::fabs(d);
    const int side = std::min(f.plot.width(), f.plot.height());
    // The largest square that fits, centred in the plot, so the pie stays round.
    const QRect disc(f.plot.left() + (f.plot.width() - side) / 2,
                     f.plot.top() + (f.plot.height() - side) / 2, side, side);
    f.p.setPen(QPen(Qt::white, 1));
    // With no values, or only zeros, there are no shares to work out, so a plain grey disc stands
    // in.
    if (total <= 0.0) {
        f.p.setBrush(Qt::lightGray);
        f.p.drawEllipse(disc);
        return;
    }
    // Qt counts pie angles in sixteenths of a degree, anticlockwise from three o'clock. Starting
    // at 90 degrees and using negative spans lays the slices clockwise from the top.
    int start = 90 * 16;
    // Finite values can still add up to infinity, and every share of that would be zero.
    if (!std::isfinite(total)) return;
    for (std::size_t i = 0; i < v.size(); ++i) {
        // The index still advances past a skipped value, so the other slices keep the colours that
        // the legend shows.
        if (!std::isfinite(v[i])) continue;
        // The values 1 and 3 give spans of 1440 and 4320, together the 5760 units of a full
        // circle.
        const int span = static_cast<int>(std::lround(std::fabs(v[i]) / total * 360.0 * 16.0));
        f.p.setBrush(seriesColor(i));
        f.p.drawPie(disc, start, -span);
        start -= span;
    }
}

void drawRadar(const Frame& f) {
    const std::vector<Series> s = groupSeries(f.doc);
    const std::size_t spokes = longest(s);
    if (spokes < 1) return;
    // Including zero puts it at the centre when no value is negative. With negative values the
    // centre stands for the lowest one instead.
    const Range r = valueRange(s, true);
    const QPointF c = QRectF(f.plot).center();
    // Ten pixels are held back from the rim for the spoke labels.
    const double radius = std::min(f.plot.width(), f.plot.height()) / 2.0 - 10.0;
    const QFontMetrics fm(f.p.font());
    // Maps a spoke index and a fraction of the radius to a point. The quarter turn taken off puts
    // spoke 0 at the top, and as screen y grows downwards the rest follow clockwise: four spokes
    // point up, right, down and left.
    auto at = [&](std::size_t i, double frac) {
        const double a = 2.0 * M_PI * static_cast<double>(i) / static_cast<double>(spokes) - M_PI / 2.0;
        return QPointF(c.x() + std::cos(a) * radius * frac, c.y() + std::sin(a) * radius * frac);
    };
    f.p.setPen(QPen(Qt::gray, 1));
    for (std::size_t i = 0; i < spokes; ++i) {
        f.p.drawLine(c, at(i, 1.0));
        // The label is centred a little beyond the tip of its spoke, at 1.05 times the radius.
        const QPointF end = at(i, 1.05);
        f.p.drawText(QRectF(end.x() - 40, end.y() - fm.height() / 2.0, 80, fm.height()),
                     Qt::AlignCenter, qs(labelOf(f.doc.Labels(), i)));
    }
    for (std::size_t g = 0; g < s.size(); ++g) {
        QPolygonF poly;
        for (std::size_t i = 0; i < s[g].size(); ++i)
            poly << at(i, (s[g][i] - r.lo) / r.span());
        QColor fill = seriesColor(g);
        // The fill is translucent so that series drawn earlier still show through later ones.
        fill.setAlpha(70);
        f.p.setPen(QPen(seriesColor(g), 2));
        f.p.setBrush(fill);
        f.p.drawPolygon(poly);
    }
}

void drawHisto(const Frame& f) {
    const std::vector<Series> s = groupSeries(f.doc);
    // One range over all series, so they share the same bin edges and their counts can be
    // compared.
    Range r = valueRange(s, false);
    std::size_t n = 0;
    for (const Series& v : s) n += v.size();
    std::int32_t bins = f.doc.HistogramBins();
    // Without a bin count from the document the number follows Sturges' rule over the values of
    // all series: 100 values give 7 + 1 = 8 bins. The lower limit of 1 avoids the logarithm of
    // zero.
    if (bins < 1) bins = static_cast<std::int32_t>(std::ceil(std::log2(std::max<std::size_t>(n, 1)))) + 1;
    // The cap bounds the memory for the counts and the number of rectangles drawn, whatever the
    // document asks for.
    bins = std::min(bins, 1000);
    std::vector<std::vector<int>> counts(s.size(), std::vector<int>(static_cast<std::size_t>(bins), 0));
    // Starting at 1 gives the count scale a range of 0 to 1 even when nothing is counted.
    int most = 1;
    for (std::size_t g = 0; g < s.size(); ++g)
        for (double d : s[g]) {
            // Converting NaN or infinity to an integer is undefined, so such values are dropped
            // before the cast.
            if (!std::isfinite(d)) continue;
            auto b = static_cast<std::int64_t>((d - r.lo) / r.span() * bins);
            // The highest value would fall one past the end. With 5 bins over 0 to 10, the value
            // 3.9 gives bin 1, while 10 gives 5 and is moved back into bin 4.
            b = std::clamp<std::int64_t>(b, 0, bins - 1);
            most = std::max(most, ++counts[g][static_cast<std::size_t>(b)]);
        }
    // A second range for the counts: the y scale shows cr, while the x scale shows the values in
    // r.
    Range cr;
    cr.include(0.0);
    cr.include(most);
    cr.settle();
    drawBox(f);
    drawYScale(f, cr);
    drawXScale(f, r);
    const double w = static_cast<double>(f.plot.width()) / bins;
    // Series stand side by side within a bin, not on top of one another.
    const double part = s.empty() ? w : w / static_cast<double>(s.size());
    f.p.setPen(QPen(Qt::white, 1));
    for (std::size_t g = 0; g < s.size(); ++g) {
        f.p.setBrush(seriesColor(g));
        for (std::int32_t b = 0; b < bins; ++b) {
            const double x0 = f.plot.left() + w * b + part * static_cast<double>(g);
            const double y1 = f.y(cr, counts[g][static_cast<std::size_t>(b)]);
            f.p.drawRect(QRectF(x0, y1, part, f.plot.bottom() - y1));
        }
    }
}

void drawTornado(const Frame& f) {
    const std::vector<Series> s = groupSeries(f.doc);
    // The first group holds the high values and the second the low ones. Where either is missing
    // or shorter, the base value stands in and the bar gets no length.
    const Series high = !s.empty() ? s[0] : Series{};
    const Series low = s.size() > 1 ? s[1] : Series{};
    const std::size_t n = std::max(high.size(), low.size());
    const double base = f.doc.TornadoBase();
    auto get = [](const Series& v, std::size_t i, double dflt) { return i < v.size() ? v[i] : dflt; };
    // Only indexes are sorted, so values and labels stay paired. The widest spread comes first:
    // with pairs 12 and 9, then 11 and 5, the second has spread 6 against 3 and goes to the top
    // row. Equal spreads keep the document's order.
    std::vector<std::size_t> order(n);
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return std::fabs(get(high, a, base) - get(low, a, base)) >
               std::fabs(get(high, b, base) - get(low, b, base));
    });
    Range r;
    // The base is part of the range, so the line that the bars start from lies within the plot.
    r.include(base);
    for (std::size_t i = 0; i < n; ++i) {
        r.include(get(high, i, base));
        r.include(get(low, i, base));
    }
    r.settle();
    drawBox(f);
    drawXScale(f, r);
    if (n == 0) return;
    const double h = static_cast<double>(f.plot.height()) / static_cast<double>(n);
    const QFontMetrics fm(f.p.font());
    for (std::size_t row = 0; row < n; ++row) {
        const std::size_t i = order[row];
        const double y0 = f.plot.top() + h * static_cast<double>(row) + h * 0.15;
        const double xb = f.x(r, base);
        f.p.setPen(Qt::NoPen);
        // The longer bar first, so that a shorter one on the same side stays in sight.
        const double hv = get(high, i, base), lv = get(low, i, base);
        const bool highFirst = std::fabs(hv - base) >= std::fabs(lv - base);
        for (int k = 0; k < 2; ++k) {
            // Side 0 is the high value and side 1 the low one. When highFirst is true the order is
            // 0, 1, otherwise 1, 0, and the colour follows the side, not the drawing order.
            const int side = (k == 0) == highFirst ? 0 : 1;
            const double xv = f.x(r, side == 0 ? hv : lv);
            f.p.setBrush(seriesColor(static_cast<std::size_t>(side)));
            f.p.drawRect(QRectF(std::min(xb, xv), y0, std::fabs(xv - xb), h * 0.7));
        }
        f.p.setPen(Qt::black);
        f.p.drawText(QRectF(0, y0, f.plot.left() - 6, h * 0.7), Qt::AlignRight | Qt::AlignVCenter,
                     qs(labelOf(f.doc.Labels(), i)));
    }
    f.p.setPen(QPen(Qt::black, 1, Qt::DashLine));
    // Drawn after the bars, so the dashed base line stays visible on top of them.
    f.p.drawLine(QPointF(f.x(r, base), f.plot.top()), QPointF(f.x(r, base), f.plot.bottom()));
}

// x and y of a group: two objects, or one against its position.
void pointsOf(const std::vector<Series>& objs, Series* xs, Series* ys) {
    // Both outputs are cleared first, so a group without objects gives two empty series. On return
    // they have the same length, which lets callers index both with one counter.
    xs->clear();
    ys->clear();
    if (objs.size() >= 2) {
        // Surplus values of the longer object have no partner and are cut off.
        const std::size_t n = std::min(objs[0].size(), objs[1].size());
        xs->assign(objs[0].begin(), objs[0].begin() + static_cast<std::ptrdiff_t>(n));
        ys->assign(objs[1].begin(), objs[1].begin() + static_cast<std::ptrdiff_t>(n));
    } else if (objs.size() == 1) {
        *ys = objs[0];
        // Positions count from 1: the values 7 and 9 become the points (1, 7) and (2, 9).
        for (std::size_t i = 0; i < ys->size(); ++i) xs->push_back(static_cast<double>(i + 1));
    }
}

// Serves curves (joined) and scatter charts. The ranges are gathered over all groups in a first
// pass, because no point can be placed before both scales are settled.
void drawXY(const Frame& f, bool joined) {
    const auto groups = groupObjects(f.doc);
    std::vector<Series> xs(groups.size()), ys(groups.size());
    Range rx, ry;
    for (std::size_t g = 0; g < groups.size(); ++g) {
        pointsOf(groups[g], &xs[g], &ys[g]);
        for (double d : xs[g]) rx.include(d);
        for (double d : ys[g]) ry.include(d);
    }
    rx.settle();
    ry.settle();
    drawBox(f);
    drawXScale(f, rx);
    drawYScale(f, ry);
    // The clip region is part of the saved state; the restore at the end lifts it so that it does
    // not affect later drawing.
    f.p.save();
    f.p.setClipRect(f.plot);
    for (std::size_t g = 0; g < groups.size(); ++g) {
        std::vector<std::size_t> order(xs[g].size());
        std::iota(order.begin(), order.end(), std::size_t{0});
        // A curve is drawn from left to right whatever order its points come in. Sorting indexes
        // keeps x and y paired, and points with equal x stay in the document's order.
        if (joined)
            std::stable_sort(order.begin(), order.end(),
                             [&](std::size_t a, std::size_t b) { return xs[g][a] < xs[g][b]; });
        QPolygonF pts;
        for (std::size_t i : order) pts << QPointF(f.x(rx, xs[g][i]), f.y(ry, ys[g][i]));
        if (joined) {
            f.p.setPen(QPen(seriesColor(g), 2));
            f.p.drawPolyline(pts);
        } else {
            f.p.setPen(Qt::NoPen);
            f.p.setBrush(seriesColor(g));
            for (const QPointF& pt : pts) f.p.drawEllipse(pt, 4, 4);
        }
    }
    f.p.restore();
}

void drawBubble(const Frame& f) {
    const auto groups = groupObjects(f.doc);
    Range rx, ry;
    double biggest = 0.0;
    std::vector<Series> xs(groups.size()), ys(groups.size()), sz(groups.size());
    for (std::size_t g = 0; g < groups.size(); ++g) {
        pointsOf(groups[g], &xs[g], &ys[g]);
        // The third object holds the bubble sizes. Without one, or where it is too short, the
        // fallback below applies.
        if (groups[g].size() >= 3) sz[g] = groups[g][2];
        for (double d : xs[g]) rx.include(d);
        for (double d : ys[g]) ry.include(d);
        // The largest size is taken over all groups, so bubbles of different groups can be
        // compared.
        for (double d : sz[g]) biggest = std::max(biggest, std::fabs(d));
    }
    rx.settle();
    ry.settle();
    drawBox(f);
    drawXScale(f, rx);
    drawYScale(f, ry);
    const double maxR = std::min(f.plot.width(), f.plot.height()) / 10.0;
    f.p.save();
    f.p.setClipRect(f.plot);
    for (std::size_t g = 0; g < groups.size(); ++g) {
        QColor c = seriesColor(g);
        c.setAlpha(140);
        f.p.setPen(QPen(seriesColor(g), 1));
        f.p.setBrush(c);
        for (std::size_t i = 0; i < xs[g].size(); ++i) {
            // The size relative to the biggest one, or 0.3 when there is none to use.
            const double s = i < sz[g].size() && biggest > 0.0 ? std::fabs(sz[g][i]) / biggest : 0.3;
            // The square root makes the area, not the radius, follow the size: with a maximum
            // radius of 40, a quarter of the biggest size gives radius 20. Two pixels is the
            // least, so small bubbles stay visible.
            const double rad = std::max(2.0, std::sqrt(s) * maxR);
            f.p.drawEllipse(QPointF(f.x(rx, xs[g][i]), f.y(ry, ys[g][i])), rad, rad);
        }
    }
    f.p.restore();
}

// z over a coarse grid of (x, y) cells, averaged; NaN where no point fell.
struct Grid {
    // Zero cells means that no grid could be built. Both drawing functions test nx before they
    // divide by it or read a cell.
    int nx = 0, ny = 0;
    Range rx, ry, rz;
    std::vector<double> z;
    // Cells are stored row by row, with i along x and j along y. There is no bounds check, so both
    // must be below nx and ny.
    double at(int i, int j) const { return z[static_cast<std::size_t>(j * nx + i)]; }
};

// At most `maxCells` cells a side, and no more than the points fill.
Grid surfaceGrid(const CChartDirDoc& doc, int maxCells) {
    Grid grid;
    const auto groups = groupObjects(doc);
    // Only the first group is used, and it needs three objects for x, y and z; otherwise the
    // returned grid has no cells.
    if (groups.empty() || groups[0].size() < 3) return grid;
    const Series& x = groups[0][0];
    const Series& y = groups[0][1];
    const Series& z = groups[0][2];
    const std::size_t n = std::min({x.size(), y.size(), z.size()});
    if (n == 0) return grid;
    // The side is the square root of the point count, about one point per cell: 100 points give 10
    // by 10, and 10000 points with a limit of 60 give 60 by 60. At least 2 are needed for a
    // surface patch, so maxCells must not be below 2.
    const int cells = std::clamp(static_cast<int>(std::sqrt(static_cast<double>(n))), 2, maxCells);
    for (std::size_t i = 0; i < n; ++i) {
        grid.rx.include(x[i]);
        grid.ry.include(y[i]);
        grid.rz.include(z[i]);
    }
    // The cell numbers below divide by these spans, so the ranges must be settled first.
    grid.rx.settle();
    grid.ry.settle();
    grid.rz.settle();
    grid.nx = grid.ny = cells;
    std::vector<double> sum(static_cast<std::size_t>(cells * cells), 0.0);
    std::vector<int> count(sum.size(), 0);
    for (std::size_t i = 0; i < n; ++i) {
        if (!std::isfinite(x[i]) || !std::isfinite(y[i]) || !std::isfinite(z[i])) continue;
        const double top = cells - 1;
        // The clamp moves the highest value into the last cell: with 5 cells over 0 to 10, the
        // value 10 gives 5 and ends up in cell 4.
        const int cx = static_cast<int>(std::clamp((x[i] - grid.rx.lo) / grid.rx.span() * cells, 0.0, top));
        const int cy = static_cast<int>(std::clamp((y[i] - grid.ry.lo) / grid.ry.span() * cells, 0.0, top));
        const auto k = static_cast<std::size_t>(cy * cells + cx);
        sum[k] += z[i];
        ++count[k];
    }
    // NaN marks a cell without points, which keeps it apart from a cell whose mean really is 0.
    grid.z.assign(sum.size(), std::nan(""));
    for (std::size_t k = 0; k < sum.size(); ++k)
        if (count[k] > 0) grid.z[k] = sum[k] / count[k];
    return grid;
}

void drawContour(const Frame& f) {
    const Grid g = surfaceGrid(f.doc, 60);
    drawBox(f);
    if (g.nx == 0) return;
    drawXScale(f, g.rx);
    drawYScale(f, g.ry);
    const double cw = static_cast<double>(f.plot.width()) / g.nx;
    const double ch = static_cast<double>(f.plot.height()) / g.ny;
    constexpr int bands = 10;
    f.p.setPen(Qt::NoPen);
    for (int j = 0; j < g.ny; ++j)
        for (int i = 0; i < g.nx; ++i) {
            const double v = g.at(i, j);
            // Cells without points are left white.
            if (std::isnan(v)) continue;
            // Rounds the height down to one of ten bands and spreads those over the colour scale:
            // a fraction of 0.37 falls in band 3 and gives 3 / 9. The highest value gives 10 / 9,
            // which heatColor limits to 1.
            const double t = std::floor((v - g.rz.lo) / g.rz.span() * bands) / (bands - 1);
            f.p.setBrush(heatColor(t));
            // Row 0 lies at the bottom, as on the y scale. The extra half pixel makes neighbours
            // overlap, so antialiasing leaves no light seams.
            f.p.drawRect(QRectF(f.plot.left() + cw * i, f.plot.bottom() - ch * (j + 1), cw + 0.5, ch + 0.5));
        }
    // The outer cells paint over the first outline, so it is drawn again.
    drawBox(f);
}

void drawSurface(const Frame& f) {
    const Grid g = surfaceGrid(f.doc, 30);
    if (g.nx == 0) {
        drawBox(f);
        return;
    }
    // Oblique projection: x to the right, y into the page, z up.
    const double w = f.plot.width(), h = f.plot.height();
    // Takes cell positions and a height in data units. Depth shifts a point right and up, so the
    // shares add up to 1.0 of the width and 0.95 of the height at most, which keeps the surface
    // inside the plot.
    auto project = [&](double i, double j, double v) {
        const double u = i / g.nx, d = j / g.ny, zz = (v - g.rz.lo) / g.rz.span();
        return QPointF(f.plot.left() + w * (0.1 + 0.6 * u + 0.3 * d),
                       f.plot.bottom() - h * (0.05 + 0.35 * d + 0.55 * zz));
    };
    f.p.setPen(QPen(QColor(60, 60, 60), 0.5));
    // Rows are drawn from back to front, so nearer patches cover those behind them. Both loops
    // stop one short of the grid, because a patch also reads the next column and row.
    for (int j = g.ny - 2; j >= 0; --j)
        for (int i = 0; i + 1 < g.nx; ++i) {
            const double a = g.at(i, j), b = g.at(i + 1, j), c = g.at(i + 1, j + 1), d = g.at(i, j + 1);
            // A patch needs the height of all four corners; one empty cell leaves a hole.
            if (std::isnan(a) || std::isnan(b) || std::isnan(c) || std::isnan(d)) continue;
            QPolygonF quad;
            quad << project(i, j, a) << project(i + 1, j, b) << project(i + 1, j + 1, c)
                 << project(i, j + 1, d);
            // The whole patch gets a single colour, from the mean height of its corners.
            f.p.setBrush(heatColor(((a + b + c + d) / 4.0 - g.rz.lo) / g.rz.span()));
            f.p.drawPolygon(quad);
        }
}

// Segments from (x1, y1) to (x2, y2), objects 1 to 4 of each group; a fifth gives the weight.
void drawNetwork(const Frame& f, bool nodes) {
    const auto groups = groupObjects(f.doc);
    Range rx, ry;
    double heaviest = 0.0;
    for (const auto& objs : groups) {
        // Visits objects 0 and 1, then 2 and 3, so both ends of the segments count towards the
        // same two scales.
        for (std::size_t k = 0; k + 1 < std::min<std::size_t>(objs.size(), 4); k += 2) {
            for (double d : objs[k]) rx.include(d);
            for (double d : objs[k + 1]) ry.include(d);
        }
        // The heaviest weight is taken over all groups, which makes widths and radii comparable
        // between them.
        if (objs.size() >= 5)
            for (double d : objs[4]) heaviest = std::max(heaviest, std::fabs(d));
    }
    rx.settle();
    ry.settle();
    // Padding follows settle because it is a fraction of the span; it keeps the end circles away
    // from the clipped edge.
    rx.pad(0.08);
    ry.pad(0.08);
    drawBox(f);
    f.p.save();
    f.p.setClipRect(f.plot);
    // Arc labels: the group's from-nodes, then its to-nodes; node labels: one per node.
    const std::vector<std::string>& labels = f.doc.Labels();
    // A missing label stays blank here, unlike in labelOf, which would fill in a number.
    auto label = [&](std::size_t i) { return i < labels.size() ? labels[i] : std::string(); };
    // Where the current group's labels start. For arcs, a group of 3 segments uses labels 0 to 2
    // for its from-nodes and 3 to 5 for its to-nodes, and the next group starts at 6; for nodes it
    // starts at 3. Groups with fewer than four objects do not move it.
    std::size_t labelBase = 0;
    for (std::size_t g = 0; g < groups.size(); ++g) {
        const auto& o = groups[g];
        if (o.size() < 4) continue;
        const std::size_t n = std::min({o[0].size(), o[1].size(), o[2].size(), o[3].size()});
        for (std::size_t i = 0; i < n; ++i) {
            const double wgt = o.size() >= 5 && i < o[4].size() && heaviest > 0.0
                                   ? std::fabs(o[4][i]) / heaviest : 0.3;
            const QPointF a(f.x(rx, o[0][i]), f.y(ry, o[1][i]));
            const QPointF b(f.x(rx, o[2][i]), f.y(ry, o[3][i]));
            // The weight shows in one place only: as line widths from 1 to 6 for arcs, or as
            // circle radii from 3 to 11 for nodes.
            f.p.setPen(QPen(seriesColor(g), nodes ? 1.0 : 1.0 + 5.0 * wgt));
            f.p.drawLine(a, b);
            const double rad = nodes ? 3.0 + 8.0 * wgt : 3.0;
            f.p.setBrush(nodes ? seriesColor(g) : QColor(Qt::white));
            f.p.drawEllipse(a, rad, rad);
            f.p.drawEllipse(b, rad, rad);
            f.p.setPen(Qt::black);
            f.p.drawText(a + QPointF(rad + 2, -2), qs(label(labelBase + i)));
            if (!nodes) f.p.drawText(b + QPointF(rad + 2, -2), qs(label(labelBase + n + i)));
        }
        labelBase += nodes ? n : 2 * n;
    }
    f.p.restore();
}

void drawSpaceTime(const Frame& f) {
    // Each group needs four objects, read as x and y of the start and then x and y of the end;
    // groups with fewer are skipped.
    const auto groups = groupObjects(f.doc);
    Range rx, ry;
    for (const auto& o : groups) {
        if (o.size() < 4) continue;
        for (double d : o[0]) rx.include(d);
        for (double d : o[2]) rx.include(d);
        for (double d : o[1]) ry.include(d);
        for (double d : o[3]) ry.include(d);
    }
    const auto& places = f.doc.YAxisLabels();
    // Named places stand at y = 1, 2, 3 and so on. Including the first and the last gives every
    // name a row even when no segment touches it.
    if (!places.empty()) {
        ry.include(1.0);
        ry.include(static_cast<double>(places.size()));
    }
    rx.settle();
    ry.settle();
    // Half a row is added at both ends after settling, so three places give 0.5 to 3.5 and the
    // outer names are not on the edge.
    ry.lo -= 0.5;
    ry.hi += 0.5;
    drawBox(f);
    drawXScale(f, rx);
    const QFontMetrics fm(f.p.font());
    f.p.setPen(Qt::black);
    // The place names take the position of a numeric y scale, which this chart does not draw.
    for (std::size_t i = 0; i < places.size(); ++i) {
        const double yy = f.y(ry, static_cast<double>(i + 1));
        f.p.drawText(QRectF(0, yy - fm.height() / 2.0, f.plot.left() - 6, fm.height()),
                     Qt::AlignRight | Qt::AlignVCenter, qs(places[i]));
        f.p.setPen(QPen(Qt::lightGray, 1, Qt::DotLine));
        f.p.drawLine(QPointF(f.plot.left(), yy), QPointF(f.plot.right(), yy));
        // The text of the next name needs the black pen back after the dotted guide line.
        f.p.setPen(Qt::black);
    }
    for (std::size_t g = 0; g < groups.size(); ++g) {
        const auto& o = groups[g];
        if (o.size() < 4) continue;
        const std::size_t n = std::min({o[0].size(), o[1].size(), o[2].size(), o[3].size()});
        f.p.setPen(QPen(seriesColor(g), 2));
        for (std::size_t i = 0; i < n; ++i)
            f.p.drawLine(QPointF(f.x(rx, o[0][i]), f.y(ry, o[1][i])),
                         QPointF(f.x(rx, o[2][i]), f.y(ry, o[3][i])));
    }
}

void drawStackedBar(const Frame& f) {
    const std::vector<double>& v = f.doc.Data();
    const std::vector<std::int32_t>& obj = f.doc.Objects();
    // At least 1, since the count is used as a divisor below.
    const std::int32_t series = std::max<std::int32_t>(1, std::max(f.doc.GroupCount(), f.doc.ObjectCount()));
    // Rounds up, so an incomplete last category still gets a bar: 7 values in 3 series make 3
    // categories.
    const std::size_t cats = (v.size() + static_cast<std::size_t>(series) - 1) / static_cast<std::size_t>(series);
    // Positive and negative values are summed apart, because they stack away from zero in opposite
    // directions and the scale must reach the end of both stacks.
    std::vector<double> pos(cats, 0.0), neg(cats, 0.0);
    for (std::size_t i = 0; i < v.size(); ++i) {
        // Values are stored category by category: with 3 series, value 4 belongs to category 1.
        const std::size_t c = i / static_cast<std::size_t>(series);
        (v[i] >= 0 ? pos : neg)[c] += v[i];
    }
    Range r;
    r.include(0.0);
    for (std::size_t c = 0; c < cats; ++c) {
        r.include(pos[c]);
        r.include(neg[c]);
    }
    r.settle();
    const bool horizontal = f.doc.StackedBarDirection() == 1;
    drawBox(f);
    if (horizontal)
        drawXScale(f, r);
    else {
        drawYScale(f, r);
        drawCategories(f, f.doc.Labels(), cats);
    }
    if (cats == 0) return;
    const double cell = (horizontal ? f.plot.height() : f.plot.width()) / static_cast<double>(cats);
    std::vector<double> upTo(cats, 0.0), downTo(cats, 0.0);
    const QFontMetrics fm(f.p.font());
    f.p.setPen(QPen(Qt::white, 1));
    for (std::size_t i = 0; i < v.size(); ++i) {
        const std::size_t c = i / static_cast<std::size_t>(series);
        // The object list gives the number, counted from 1, that picks the colour. Where it has no
        // entry, the place within the category is used.
        const std::int32_t k = i < obj.size() ? obj[i] : static_cast<std::int32_t>(i % static_cast<std::size_t>(series)) + 1;
        // A reference to the end of the stack on this value's side. The values 2, 3 and -1 are
        // drawn from 0 to 2, from 2 to 5 and from 0 to -1.
        double& from = v[i] >= 0 ? upTo[c] : downTo[c];
        const double to = from + v[i];
        // Numbers below 1 take the first colour; without the limit a negative one would turn into
        // a huge unsigned index.
        f.p.setBrush(seriesColor(static_cast<std::size_t>(std::max(k - 1, 0))));
        if (horizontal) {
            const double x0 = f.x(r, from), x1 = f.x(r, to);
            f.p.drawRect(QRectF(std::min(x0, x1), f.plot.top() + cell * static_cast<double>(c) + cell * 0.15,
                                std::fabs(x1 - x0), cell * 0.7));
        } else {
            const double y0 = f.y(r, from), y1 = f.y(r, to);
            f.p.drawRect(QRectF(f.plot.left() + cell * static_cast<double>(c) + cell * 0.15,
                                std::min(y0, y1), cell * 0.7, std::fabs(y1 - y0)));
        }
        // Moves the stack's end through the reference, so the next segment on this side starts
        // where this one stopped.
        from = to;
    }
    // drawCategories writes only under the plot, so the names of horizontal bars are placed here,
    // beside their rows.
    if (horizontal) {
        f.p.setPen(Qt::black);
        for (std::size_t c = 0; c < cats; ++c)
            f.p.drawText(QRectF(0, f.plot.top() + cell * static_cast<double>(c), f.plot.left() - 6, cell),
                         Qt::AlignRight | Qt::AlignVCenter, qs(labelOf(f.doc.Labels(), c)));
    }
}

// A task number as a row, 0 when the value names no row of the chart.
std::int32_t taskRow(double v, std::int32_t rows) {
    // The range is tested before the cast, as converting a number that does not fit is undefined.
    // Fractions are dropped, so 2.7 means row 2.
    if (!std::isfinite(v) || v < 1.0 || v > rows) return 0;
    return static_cast<std::int32_t>(v);
}

void drawGantt(const Frame& f) {
    // More rows than a window can show are not drawn one by one.
    constexpr std::int32_t kMaxRows = 2000;
    const std::vector<double>& v = f.doc.Data();
    const std::vector<std::int32_t>& obj = f.doc.Objects();
    std::int32_t tasks = f.doc.GanttTasks();
    // The row count comes from the document, else from the number of labels, and the loop below
    // raises it to the highest task number in the data.
    if (tasks < 1) tasks = static_cast<std::int32_t>(std::min<std::size_t>(f.doc.Labels().size(), kMaxRows));
    Range rx;
    // The data is read in records of four: the second value is the task number, the third and
    // fourth are the ends of its bar. The condition leaves out an incomplete record at the end.
    for (std::size_t i = 0; i + 3 < v.size(); i += 4) {
        rx.include(v[i + 2]);
        rx.include(v[i + 3]);
        if (std::isfinite(v[i + 1]) && v[i + 1] > tasks)
            tasks = static_cast<std::int32_t>(std::min<double>(v[i + 1], kMaxRows));
    }
    // Applies the limit to a count given by the document too. Tasks beyond it are then refused by
    // taskRow.
    tasks = std::min(tasks, kMaxRows);
    rx.settle();
    drawBox(f);
    drawXScale(f, rx);
    if (tasks < 1) return;
    const double h = static_cast<double>(f.plot.height()) / tasks;
    f.p.setPen(Qt::black);
    for (std::int32_t t = 0; t < tasks; ++t)
        f.p.drawText(QRectF(0, f.plot.top() + h * t, f.plot.left() - 6, h),
                     Qt::AlignRight | Qt::AlignVCenter, qs(labelOf(f.doc.Labels(), static_cast<std::size_t>(t))));
    f.p.setPen(QPen(Qt::black, 0.5));
    for (std::size_t i = 0; i + 3 < v.size(); i += 4) {
        const std::int32_t task = taskRow(v[i + 1], tasks);
        if (task == 0) continue;
        // The object entry at the record's first value picks the colour, counted from 1; without
        // an entry the first colour is used.
        const std::int32_t resource = i < obj.size() ? obj[i] : 1;
        const double x0 = f.x(rx, v[i + 2]), x1 = f.x(rx, v[i + 3]);
        f.p.setBrush(seriesColor(static_cast<std::size_t>(std::max(resource - 1, 0))));
        // Task 1 is the top row. Bars are at least one pixel wide, so a task with equal ends can
        // still be seen.
        f.p.drawRect(QRectF(std::min(x0, x1), f.plot.top() + h * (task - 1) + h * 0.2,
                            std::max(1.0, std::fabs(x1 - x0)), h * 0.6));
    }
}

// These two colour by height, so a legend of series colours would not match anything in them.
bool showsLegend(ChartType t) {
    return t != ChartType::Surface && t != ChartType::Contour;
}

// Legend names: the legends given, else for a pie or a radar its category labels.
std::vector<std::string> legendNames(const CChartDirDoc& doc, ChartType t) {
    // Pie colours go by slice rather than by series, so the legend needs one name for each value
    // of the first series, with numbers where labels run out.
    if (t == ChartType::Pie) {
        const std::vector<Series> s = groupSeries(doc);
        std::vector<std::string> names;
        const std::size_t n = s.empty() ? 0 : s.front().size();
        for (std::size_t i = 0; i < n; ++i) names.push_back(labelOf(doc.Labels(), i));
        return names;
    }
    // Blank names at the end are dropped, and if nothing remains DrawChart reserves no room for a
    // legend. Blank names in between stay, because they hold the colour positions of the names
    // after them.
    std::vector<std::string> names = doc.Legends();
    while (!names.empty() && names.back().empty()) names.pop_back();
    return names;
}

}  // namespace

CChartView::CChartView(CChartDirDoc* doc, QWidget* parent) : QWidget(parent), m_doc(doc) {
    // Tells Qt that the widget paints all of its pixels, so no background is drawn first;
    // paintEvent therefore has to fill the whole rectangle.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // A null document is allowed: nothing is connected, and paintEvent just fills the widget with
    // white. The overload picks update without arguments, which schedules a repaint instead of
    // painting at once.
    if (doc != nullptr) connect(doc, &CChartDirDoc::changed, this, qOverload<>(&QWidget::update));
}

void CChartView::paintEvent(QPaintEvent* /*event*/) {
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    if (m_doc) DrawChart(p, rect(), *m_doc);
}

QImage CChartView::RenderChart(const CChartDirDoc& doc, int width, int height) {
    // A QImage with a zero side is null and cannot be painted on, so both sides are at least 1.
    QImage image(std::max(width, 1), std::max(height, 1), QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    DrawChart(p, image.rect(), doc);
    // Painting must be finished before the image is handed back.
    p.end();
    return image;
}

void CChartView::DrawChart(QPainter& painter, const QRect& area, const CChartDirDoc& doc) {
    // Drawing changes pen, brush, font and render hints, so the caller's state is saved here and
    // restored on both ways out.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QFontMetrics fm(painter.font());
    // A code outside the enumeration matches no case below, so only the parts around the plot are
    // drawn.
    const auto type = static_cast<ChartType>(doc.ChartTypeCode());
    // The space still free. Title, legend, x title and y title take their strips from it in that
    // order, so each is aligned within what the earlier ones left.
    QRect rest = area.adjusted(8, 8, -8, -8);

    if (!doc.Title().empty()) {
        const QFont normal = painter.font();
        QFont bold = normal;
        bold.setBold(true);
        // The point size is -1 for a font set in pixels; such a font is only made bold.
        if (bold.pointSizeF() > 0) bold.setPointSizeF(bold.pointSizeF() * 1.25);
        painter.setFont(bold);
        const QFontMetrics bm(bold);
        painter.setPen(Qt::black);
        painter.drawText(QRect(rest.left(), rest.top(), rest.width(), bm.height()), Qt::AlignHCenter,
                         qs(doc.Title()));
        rest.setTop(rest.top() + bm.height() + 6);
        painter.setFont(normal);
    }
    const std::vector<std::string> legend = showsLegend(type) ? legendNames(doc, type)
                                                             : std::vector<std::string>{};
    if (!legend.empty()) {
        // A quarter of the width, at most 160 pixels: 400 gives 100, and 800 gives 160.
        const int lw = std::min(rest.width() / 4, 160);
        drawLegend(painter, QRect(rest.right() - lw, rest.top(), lw, rest.height()), legend);
        rest.setRight(rest.right() - lw - 8);
    }
    if (!doc.XAxisTitle().empty()) {
        painter.setPen(Qt::black);
        painter.drawText(QRect(rest.left(), rest.bottom() - fm.height(), rest.width(), fm.height()),
                         Qt::AlignHCenter, qs(doc.XAxisTitle()));
        rest.setBottom(rest.bottom() - fm.height() - 2);
    }
    if (!doc.YAxisTitle().empty()) {
        painter.save();
        painter.setPen(Qt::black);
        // The origin moves to the middle of the left edge before turning, so after the quarter
        // turn the text box runs along the height and the title reads upwards. The inner save and
        // restore undo the turn.
        painter.translate(rest.left() + fm.height(), rest.center().y());
        painter.rotate(-90);
        painter.drawText(QRect(-rest.height() / 2, -fm.height(), rest.height(), fm.height()),
                         Qt::AlignHCenter, qs(doc.YAxisTitle()));
        painter.restore();
        rest.setLeft(rest.left() + fm.height() + 4);
    }
    // Room for the scales.
    QRect plot = rest.adjusted(fm.horizontalAdvance("-0.000e+00") + 6, 4, -8, -(fm.height() + 8));
    // These two have no scales, so their margins are the same left and right, sized for the labels
    // around a circle.
    if (type == ChartType::Pie || type == ChartType::Radar)
        plot = rest.adjusted(fm.height() * 3, fm.height(), -fm.height() * 3, -fm.height());
    // Too little room for a readable chart, and the drawing functions take a plot with real width
    // and height for granted. The restore matches the save at the top.
    if (plot.width() < 10 || plot.height() < 10) {
        painter.restore();
        return;
    }
    Frame f{painter, doc, plot};
    switch (type) {
    case ChartType::Bar: drawBar(f); break;
    case ChartType::Bubble: drawBubble(f); break;
    case ChartType::Contour: drawContour(f); break;
    case ChartType::Curve: drawXY(f, true); break;
    case ChartType::Gantt: drawGantt(f); break;
    case ChartType::Histo: drawHisto(f); break;
    case ChartType::Line: drawLine(f); break;
    case ChartType::NetArc: drawNetwork(f, false); break;
    case ChartType::NetNode: drawNetwork(f, true); break;
    case ChartType::Pie: drawPie(f); break;
    case ChartType::Radar: drawRadar(f); break;
    case ChartType::Scatter: drawXY(f, false); break;
    case ChartType::SpaceTime: drawSpaceTime(f); break;
    case ChartType::StackedBar: drawStackedBar(f); break;
    case ChartType::Surface: drawSurface(f); break;
    case ChartType::Tornado: drawTornado(f); break;
    }
    painter.restore();
}
