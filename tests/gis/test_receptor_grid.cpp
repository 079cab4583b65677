// The receptor networks against hand counts, and the terrain's bilinear
// interpolation against planes, whose bilinear value is exact.
#include <gtest/gtest.h>

#include <cmath>

#include "gis/receptor_grid.h"
#include "gis/receptor_table.h"
#include "gis/terrain.h"

namespace zemo::gis {
namespace {

TEST(ReceptorNetworks, CartesianGridCountsTheClosedRectangleXFastestRowsUpward) {
    const std::vector<GridPoint> p = cartesian_grid({0, 0, 100, 50}, 25);
    ASSERT_EQ(p.size(), 5u * 3u);
    EXPECT_DOUBLE_EQ(p[0].x, 0);
    EXPECT_DOUBLE_EQ(p[1].x, 25);
    EXPECT_DOUBLE_EQ(p[4].x, 100);
    EXPECT_DOUBLE_EQ(p[5].x, 0);
    EXPECT_DOUBLE_EQ(p[5].y, 25);
    EXPECT_DOUBLE_EQ(p.back().y, 50);
    // A bound within 1e-6 of a step from a grid line is on it; farther, not.
    EXPECT_EQ(cartesian_grid({0, 0, 100 - 0.5e-6 * 25, 0}, 25).size(), 5u);
    EXPECT_EQ(cartesian_grid({0, 0, 100 - 1e-3, 0}, 25).size(), 4u);
    EXPECT_EQ(cartesian_grid({0, 0, 99.99, 49.99}, 25).size(), 4u * 2u);
    // S-JTSK magnitudes: the steps stay exact multiples.
    const std::vector<GridPoint> town = cartesian_grid({-741550, -1046550, -738450, -1043450}, 100);
    ASSERT_EQ(town.size(), 32u * 32u);
    EXPECT_DOUBLE_EQ(town[31].x, -738450);
    EXPECT_DOUBLE_EQ(town.back().y, -1043450);
}

TEST(ReceptorNetworks, NestedBandsKeepEachPlaceOnceFinerNearTheSources) {
    SourceShapes s;
    s.points.push_back({0, 0});
    std::vector<NestedBand> bands = {{10, 20, 0}, {20, 60, 0}};
    const std::vector<GridPoint> p = nested_grid(s, bands);
    // Step 10 within 20 m: i^2 + j^2 <= 4 gives 13 nodes. Step 20 in
    // (20, 60]: a^2 + b^2 in (1, 9], 29 - 5 = 24 nodes.
    EXPECT_EQ(bands[0].count, 13);
    EXPECT_EQ(bands[1].count, 24);
    ASSERT_EQ(p.size(), 37u);
    std::size_t a = 0, b = 0;
    EXPECT_FALSE(find_coincident(p, a, b));
    for (std::size_t n = 13; n < p.size(); ++n) EXPECT_GT(std::hypot(p[n].x, p[n].y), 20.0);

    // Distance to a segment and into a square.
    SourceShapes shapes;
    shapes.segments.push_back({{0, 0}, {100, 0}});
    shapes.squares.push_back({{500, 500}, 100});
    EXPECT_DOUBLE_EQ(shapes.distance({50, 30}), 30);
    EXPECT_DOUBLE_EQ(shapes.distance({-30, -40}), 50);
    EXPECT_DOUBLE_EQ(shapes.distance({520, 480}), 0);
    EXPECT_DOUBLE_EQ(shapes.distance({500, 590}), 40);
    const Extent e = shapes.extent();
    EXPECT_DOUBLE_EQ(e.xmin, 0);
    EXPECT_DOUBLE_EQ(e.xmax, 550);
    EXPECT_DOUBLE_EQ(e.ymax, 550);
}

TEST(ReceptorNetworks, PolarRingsStartDueNorthAndTurnClockwise) {
    const std::vector<GridPoint> p = polar_grid({1000, 2000}, {100, 200}, 8);
    ASSERT_EQ(p.size(), 16u);
    EXPECT_NEAR(p[0].x, 1000, 1e-9);
    EXPECT_NEAR(p[0].y, 2100, 1e-9);
    EXPECT_NEAR(p[2].x, 1100, 1e-9);  // east
    EXPECT_NEAR(p[2].y, 2000, 1e-9);
    EXPECT_NEAR(p[1].x - 1000, 100 / std::sqrt(2.0), 1e-9);
    EXPECT_NEAR(p[8].y, 2200, 1e-9);
}

TEST(ReceptorNetworks, FencePointsWalkTheBoundaryAndTheOutsideGridLeavesThePlantOut) {
    Polygon square;
    square.ring = {{0, 0}, {100, 0}, {100, 100}, {0, 100}};
    // 400 m of fence: at 30 m 14 points (0 .. 390), at 25 m 16 (the 17th
    // would be the first again).
    EXPECT_EQ(fence_points({square}, 30).size(), 14u);
    const std::vector<GridPoint> f = fence_points({square}, 25);
    ASSERT_EQ(f.size(), 16u);
    EXPECT_DOUBLE_EQ(f[4].x, 100);
    EXPECT_DOUBLE_EQ(f[4].y, 0);
    EXPECT_DOUBLE_EQ(f[5].y, 25);
    EXPECT_DOUBLE_EQ(f[15].x, 0);
    EXPECT_DOUBLE_EQ(f[15].y, 25);
    // The lattice -50 .. 150 at 50 m holds 25 nodes, 9 of them on or in the
    // plant.
    const std::vector<GridPoint> outside = outside_grid({square}, 50, 50);
    EXPECT_EQ(outside.size(), 16u);
    for (const GridPoint& p : outside) EXPECT_FALSE(square.contains(p));
    EXPECT_TRUE(square.contains({50, 50}));
    EXPECT_TRUE(square.contains({100, 30}));  // on the fence
    EXPECT_FALSE(square.contains({100.01, 30}));
}

TEST(ReceptorNetworks, RoadPointsLieAtTheirDistancesOnBothSidesOfEachPiece) {
    // 100 m at 40 m: 3 pieces, their middles at 16.7, 50 and 83.3 m.
    const std::vector<GridPoint> p = road_points({{{0, 0}, {100, 0}}}, {10, 20}, 40);
    ASSERT_EQ(p.size(), 12u);
    EXPECT_NEAR(p[0].x, 100.0 / 6, 1e-9);
    EXPECT_NEAR(p[0].y, 10, 1e-9);  // left of an eastward segment: north
    EXPECT_NEAR(p[1].y, -10, 1e-9);
    EXPECT_NEAR(p[2].y, 20, 1e-9);
    EXPECT_NEAR(p[4].x, 50, 1e-9);
    // A northward segment shorter than the step: one station, left is west.
    const std::vector<GridPoint> q = road_points({{{0, 0}, {0, 30}}}, {5}, 40);
    ASSERT_EQ(q.size(), 2u);
    EXPECT_NEAR(q[0].x, -5, 1e-9);
    EXPECT_NEAR(q[0].y, 15, 1e-9);
}

TEST(ReceptorNetworks, IdentifiersAreAsWideAsTheCountAndCoincidencesAreFound) {
    EXPECT_EQ(receptor_id(1, 9), "R1");
    EXPECT_EQ(receptor_id(9, 10), "R09");
    EXPECT_EQ(receptor_id(10, 10), "R10");
    EXPECT_EQ(receptor_id(7, 1000), "R0007");
    EXPECT_EQ(receptor_id(123456789, 999999999), "R123456789");
    std::size_t a = 0, b = 0;
    EXPECT_TRUE(find_coincident({{0, 0}, {5, 5}, {1, 1}, {5.004, 4.996}}, a, b));
    EXPECT_EQ(a, 1u);
    EXPECT_EQ(b, 3u);
    EXPECT_FALSE(find_coincident({{0, 0}, {0.02, 0}, {-0.02, 0}}, a, b));
}

TEST(ReceptorTable, FaultsAreJudgedOnTheWrittenValues) {
    Receptor r{"R1", -741550, -1046550, 305.8, 1.5, 1};
    EXPECT_EQ(receptor_fault(r), "");
    r.z = 1999.994;  // written as 1999.99
    EXPECT_EQ(receptor_fault(r), "");
    r.z = 1999.996;  // written as 2000.00, which zemo counts
    EXPECT_NE(receptor_fault(r).find("mimo hodnotu <0,2000>"), std::string::npos);
    r.z = 0.004;
    EXPECT_NE(receptor_fault(r), "");
    r.z = 300;
    r.height = 200;
    EXPECT_NE(receptor_fault(r).find("výška nad terénem"), std::string::npos);
    r.height = 1.5;
    for (const char* id : {"R.1", "R,1", "R;1", "R 1", "R1234567890", ""}) {
        r.id = id;
        EXPECT_NE(receptor_fault(r), "") << id;
    }
    r.id = "R123456789";  // ten characters
    EXPECT_EQ(receptor_fault(r), "");
}

TEST(Terrain, BilinearBetweenCellCentresExactOnPlanesNothingOutsideOrNextToNoData) {
    // 3 x 2 cells of 10 m, the top-left corner at (100, 50); the centres
    // carry the plane 2x + 3y.
    std::vector<double> v;
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 3; ++c) v.push_back(2 * (105 + 10 * c) + 3 * (45 - 10 * r));
    const Terrain t = Terrain::from_values(3, 2, 100, 50, 10, 10, v, std::nullopt);
    const auto plane = [](double x, double y) { return 2 * x + 3 * y; };
    for (const GridPoint& p : std::vector<GridPoint>{{105, 45}, {112.5, 41}, {124.9, 35.1}, {115, 40}}) {
        const std::optional<double> z = t.elevation_in_raster(p.x, p.y);
        ASSERT_TRUE(z) << p.x << " " << p.y;
        EXPECT_NEAR(*z, plane(p.x, p.y), 1e-9) << p.x << " " << p.y;
    }
    // Within the outer half cells the edge centres' values along that axis.
    ASSERT_TRUE(t.elevation_in_raster(101, 45));
    EXPECT_NEAR(*t.elevation_in_raster(101, 45), plane(105, 45), 1e-9);
    EXPECT_NEAR(*t.elevation_in_raster(112, 49), plane(112, 45), 1e-9);
    // Outside the raster: nothing.
    EXPECT_FALSE(t.elevation_in_raster(99.9, 45));
    EXPECT_FALSE(t.elevation_in_raster(110, 50.1));
    EXPECT_FALSE(t.elevation_in_raster(130.1, 40));
    // Next to a no-data cell: nothing; away from it, a value.
    v[2] = -9999;
    const Terrain holes = Terrain::from_values(3, 2, 100, 50, 10, 10, v, -9999.0);
    EXPECT_FALSE(holes.elevation_in_raster(122, 42));
    EXPECT_FALSE(holes.elevation_in_raster(125, 45));
    ASSERT_TRUE(holes.elevation_in_raster(108, 42));
    EXPECT_NEAR(*holes.elevation_in_raster(108, 42), plane(108, 42), 1e-9);
}

}  // namespace
}  // namespace zemo::gis
