// The receptor networks zemo-grid makes, as plain geometry (no GDAL): the
// points of each kind of network in their order, the identifiers, and the
// check that no two receptors lie on one place. Coordinates are those of
// the project (x the easting, y the northing, metres).
#pragma once

#include <string>
#include <vector>

namespace zemo::gis {

struct GridPoint {
    double x = 0, y = 0;
};

struct Extent {
    double xmin = 0, ymin = 0, xmax = 0, ymax = 0;
};

struct Segment {
    GridPoint a, b;
};

// An axis-aligned square: centre and side (as zemo holds area sources).
struct Square {
    GridPoint centre;
    double side = 0;
};

// The sources a network is laid around.
struct SourceShapes {
    std::vector<GridPoint> points;  // stacks
    std::vector<Segment> segments;  // road segments
    std::vector<Square> squares;    // area sources
    bool empty() const { return points.empty() && segments.empty() && squares.empty(); }
    // The distance to the nearest source (0 inside a square).
    double distance(GridPoint p) const;
    // Their extent (every end of a segment, every corner of a square).
    Extent extent() const;
};

// A polygon: its outer ring (the first point not repeated at the end).
struct Polygon {
    std::vector<GridPoint> ring;
    bool contains(GridPoint p) const;  // strictly inside, or on its boundary
};

// A step or distance finer than this is refused: zemo reads coordinates in
// single precision (about 0.1 m at 10^6 m).
inline constexpr double kFinestStep = 0.1;

// The points of the closed rectangle at the step: X fastest, rows from
// ymin upward. A bound within 1e-6 * step of a grid line counts as on it.
std::vector<GridPoint> cartesian_grid(const Extent& extent, double step);

// One band of a nested network: the step within the distance.
struct NestedBand {
    double step = 0;
    double distance = 0;
    int count = 0;  // filled by nested_grid: the points of the band
};

// Each band's lattice (x and y multiples of its step, so that bands with
// steps in multiples share their nodes) over the sources' extent widened by
// the last distance, keeping the nodes whose distance to the nearest source
// d lies in (previous distance, distance] (the first band: [0, distance]).
// A place belongs to one band only, so the bands never repeat a point.
// Bands in order of increasing distance; their points band by band, each
// X fastest and rows upward.
std::vector<GridPoint> nested_grid(const SourceShapes& sources, std::vector<NestedBand>& bands);

// Rings at the distances around the centre, each with `directions` points
// at equal angles clockwise from north (the first due north); ring by ring.
std::vector<GridPoint> polar_grid(GridPoint centre, const std::vector<double>& rings, int directions);

// Points at the step along each polygon's boundary, from its first vertex
// in the ring's order; the point that would fall on the first again (within
// 1e-6 * step) is left out. Polygon by polygon.
std::vector<GridPoint> fence_points(const std::vector<Polygon>& polygons, double step);

// The nodes of the Cartesian grid over the polygons' extent widened by the
// margin (x and y multiples of the step) that lie outside every polygon.
std::vector<GridPoint> outside_grid(const std::vector<Polygon>& polygons, double step, double margin);

// Beside each segment: stations at the middles of n equal pieces (n the
// length over the step, rounded up, at least 1), and at each station one
// point at each distance on the left and then on the right of the segment
// (seen from its start). Segment by segment.
std::vector<GridPoint> road_points(const std::vector<Segment>& segments, const std::vector<double>& distances,
                                   double step);

// "R" and the ordinal (from 1), zero-padded to the width of the count:
// R1..R9, R01..R10, R0001..R1000.
std::string receptor_id(std::size_t ordinal, std::size_t count);

// The first two points (0-based) that lie on one place (within 1 cm, the
// precision the tables are written with); false when there are none.
bool find_coincident(const std::vector<GridPoint>& points, std::size_t& first, std::size_t& second);

}  // namespace zemo::gis
