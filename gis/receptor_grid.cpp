#include "gis/receptor_grid.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_map>

namespace zemo::gis {

namespace {

constexpr double kPi = 3.14159265358979323846;

double segment_distance(GridPoint p, const Segment& s) {
    const double dx = s.b.x - s.a.x, dy = s.b.y - s.a.y;
    const double length2 = dx * dx + dy * dy;
    double t = length2 > 0 ? ((p.x - s.a.x) * dx + (p.y - s.a.y) * dy) / length2 : 0.0;
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(p.x - (s.a.x + t * dx), p.y - (s.a.y + t * dy));
}

void widen(Extent& e, double x, double y) {
    e.xmin = std::min(e.xmin, x);
    e.xmax = std::max(e.xmax, x);
    e.ymin = std::min(e.ymin, y);
    e.ymax = std::max(e.ymax, y);
}

// The multiples k * step within [low, high], a bound within 1e-6 * step of
// a multiple counting as on it.
void lattice_range(double low, double high, double step, long long& first, long long& last) {
    const double slack = 1e-6;
    first = static_cast<long long>(std::ceil(low / step - slack));
    last = static_cast<long long>(std::floor(high / step + slack));
}

}  // namespace

double SourceShapes::distance(GridPoint p) const {
    double best = std::numeric_limits<double>::infinity();
    for (const GridPoint& s : points) best = std::min(best, std::hypot(p.x - s.x, p.y - s.y));
    for (const Segment& s : segments) best = std::min(best, segment_distance(p, s));
    for (const Square& s : squares) {
        const double h = s.side / 2;
        const double dx = std::max(std::abs(p.x - s.centre.x) - h, 0.0);
        const double dy = std::max(std::abs(p.y - s.centre.y) - h, 0.0);
        best = std::min(best, std::hypot(dx, dy));
    }
    return best;
}

Extent SourceShapes::extent() const {
    const double inf = std::numeric_limits<double>::infinity();
    Extent e{inf, inf, -inf, -inf};
    for (const GridPoint& s : points) widen(e, s.x, s.y);
    for (const Segment& s : segments) {
        widen(e, s.a.x, s.a.y);
        widen(e, s.b.x, s.b.y);
    }
    for (const Square& s : squares) {
        widen(e, s.centre.x - s.side / 2, s.centre.y - s.side / 2);
        widen(e, s.centre.x + s.side / 2, s.centre.y + s.side / 2);
    }
    return e;
}

bool Polygon::contains(GridPoint p) const {
    const std::size_t n = ring.size();
    if (n < 3) return false;
    bool inside = false;
    for (std::size_t i = 0, j = n - 1; i < n; j = i++) {
        const GridPoint& a = ring[i];
        const GridPoint& b = ring[j];
        // On the boundary (within a millimetre) counts as inside.
        if (segment_distance(p, {a, b}) < 1e-3) return true;
        if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x) inside = !inside;
    }
    return inside;
}

std::vector<GridPoint> cartesian_grid(const Extent& extent, double step) {
    const double slack = 1e-6 * step;
    const long long nx = static_cast<long long>(std::floor((extent.xmax - extent.xmin + slack) / step)) + 1;
    const long long ny = static_cast<long long>(std::floor((extent.ymax - extent.ymin + slack) / step)) + 1;
    std::vector<GridPoint> points;
    if (nx <= 0 || ny <= 0) return points;
    points.reserve(static_cast<std::size_t>(nx * ny));
    for (long long j = 0; j < ny; ++j)
        for (long long i = 0; i < nx; ++i)
            points.push_back(
                {extent.xmin + static_cast<double>(i) * step, extent.ymin + static_cast<double>(j) * step});
    return points;
}

std::vector<GridPoint> nested_grid(const SourceShapes& sources, std::vector<NestedBand>& bands) {
    std::vector<GridPoint> points;
    if (sources.empty() || bands.empty()) return points;
    const Extent e = sources.extent();
    const double reach = bands.back().distance;
    double previous = -1;
    for (NestedBand& band : bands) {
        long long i0 = 0, i1 = 0, j0 = 0, j1 = 0;
        lattice_range(e.xmin - reach, e.xmax + reach, band.step, i0, i1);
        lattice_range(e.ymin - reach, e.ymax + reach, band.step, j0, j1);
        const std::size_t before = points.size();
        for (long long j = j0; j <= j1; ++j)
            for (long long i = i0; i <= i1; ++i) {
                const GridPoint p{static_cast<double>(i) * band.step, static_cast<double>(j) * band.step};
                const double d = sources.distance(p);
                if (d > previous && d <= band.distance) points.push_back(p);
            }
        band.count = static_cast<int>(points.size() - before);
        previous = band.distance;
    }
    return points;
}

std::vector<GridPoint> polar_grid(GridPoint centre, const std::vector<double>& rings, int directions) {
    std::vector<GridPoint> points;
    for (double r : rings)
        for (int k = 0; k < directions; ++k) {
            const double a = 2 * kPi * k / directions;
            points.push_back({centre.x + r * std::sin(a), centre.y + r * std::cos(a)});
        }
    return points;
}

std::vector<GridPoint> fence_points(const std::vector<Polygon>& polygons, double step) {
    std::vector<GridPoint> points;
    for (const Polygon& polygon : polygons) {
        const std::vector<GridPoint>& ring = polygon.ring;
        const std::size_t n = ring.size();
        double perimeter = 0;
        for (std::size_t i = 0; i < n; ++i) {
            const GridPoint& a = ring[i];
            const GridPoint& b = ring[(i + 1) % n];
            perimeter += std::hypot(b.x - a.x, b.y - a.y);
        }
        // The stations 0, step, 2 step, ... short of the perimeter.
        double next = 0;
        double walked = 0;
        for (std::size_t i = 0; i < n && next < perimeter - 1e-6 * step; ++i) {
            const GridPoint& a = ring[i];
            const GridPoint& b = ring[(i + 1) % n];
            const double length = std::hypot(b.x - a.x, b.y - a.y);
            while (next <= walked + length && next < perimeter - 1e-6 * step) {
                const double t = length > 0 ? (next - walked) / length : 0.0;
                points.push_back({a.x + t * (b.x - a.x), a.y + t * (b.y - a.y)});
                next += step;
            }
            walked += length;
        }
    }
    return points;
}

std::vector<GridPoint> outside_grid(const std::vector<Polygon>& polygons, double step, double margin) {
    std::vector<GridPoint> points;
    const double inf = std::numeric_limits<double>::infinity();
    Extent e{inf, inf, -inf, -inf};
    for (const Polygon& polygon : polygons)
        for (const GridPoint& p : polygon.ring) widen(e, p.x, p.y);
    if (!(e.xmin <= e.xmax)) return points;
    long long i0 = 0, i1 = 0, j0 = 0, j1 = 0;
    lattice_range(e.xmin - margin, e.xmax + margin, step, i0, i1);
    lattice_range(e.ymin - margin, e.ymax + margin, step, j0, j1);
    for (long long j = j0; j <= j1; ++j)
        for (long long i = i0; i <= i1; ++i) {
            const GridPoint p{static_cast<double>(i) * step, static_cast<double>(j) * step};
            bool inside = false;
            for (const Polygon& polygon : polygons) inside = inside || polygon.contains(p);
            if (!inside) points.push_back(p);
        }
    return points;
}

std::vector<GridPoint> road_points(const std::vector<Segment>& segments, const std::vector<double>& distances,
                                   double step) {
    std::vector<GridPoint> points;
    for (const Segment& s : segments) {
        const double dx = s.b.x - s.a.x, dy = s.b.y - s.a.y;
        const double length = std::hypot(dx, dy);
        if (!(length > 0)) continue;
        const double lx = -dy / length, ly = dx / length;  // the left normal
        const int n = std::max(1, static_cast<int>(std::ceil(length / step - 1e-6)));
        for (int k = 0; k < n; ++k) {
            const double t = (k + 0.5) / n;
            const GridPoint at{s.a.x + t * dx, s.a.y + t * dy};
            for (double d : distances) {
                points.push_back({at.x + d * lx, at.y + d * ly});
                points.push_back({at.x - d * lx, at.y - d * ly});
            }
        }
    }
    return points;
}

std::string receptor_id(std::size_t ordinal, std::size_t count) {
    const std::string digits = std::to_string(ordinal);
    const std::size_t width = std::to_string(count).size();
    std::string id = "R";
    id.append(width > digits.size() ? width - digits.size() : 0, '0');
    id += digits;
    return id;
}

bool find_coincident(const std::vector<GridPoint>& points, std::size_t& first, std::size_t& second) {
    // Keyed by the centimetre cell; a pair closer than 1 cm lies in one cell
    // or in neighbouring ones.
    struct Key {
        long long i, j;
        bool operator==(const Key& o) const { return i == o.i && j == o.j; }
    };
    struct Hash {
        std::size_t operator()(const Key& k) const {
            return std::hash<long long>()(k.i * 1000003LL) ^ std::hash<long long>()(k.j);
        }
    };
    std::unordered_multimap<Key, std::size_t, Hash> cells;
    cells.reserve(points.size());
    bool found = false;
    for (std::size_t n = 0; n < points.size(); ++n) {
        const long long i = static_cast<long long>(std::floor(points[n].x * 100));
        const long long j = static_cast<long long>(std::floor(points[n].y * 100));
        for (long long di = -1; di <= 1; ++di)
            for (long long dj = -1; dj <= 1; ++dj) {
                auto range = cells.equal_range({i + di, j + dj});
                for (auto it = range.first; it != range.second; ++it) {
                    const GridPoint& q = points[it->second];
                    if (std::hypot(q.x - points[n].x, q.y - points[n].y) < 0.01 && (!found || it->second < first)) {
                        first = it->second;
                        second = n;
                        found = true;
                    }
                }
            }
        if (found) return true;
        cells.insert({{i, j}, n});
    }
    return false;
}

}  // namespace zemo::gis
