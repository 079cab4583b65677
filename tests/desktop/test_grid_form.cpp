// The receptor-grid dialog's rules: what each kind needs, the numbers in
// range (with a decimal point or comma), the field a refusal points at,
// and where the table made goes.
#include <gtest/gtest.h>

#include "base/text.h"
#include "desktop/logic/grid_form.h"

using namespace zemo;
using namespace zemo::desktop;

namespace {

GridFields sound_rectangle() {
    GridFields f;
    f.kind = GridKind::Rectangle;
    f.xmin = "-741500";
    f.ymin = "-1046500";
    f.xmax = "-738500";
    f.ymax = "-1043500";
    f.step = "250";
    f.z = "300";
    f.output = "sit.txt";
    return f;
}

// The refusal's field and its text (UTF-8).
std::pair<GridField, std::string> refusal(const GridFields& f) {
    const GridCheck c = check_grid_fields(f);
    return {c.focus, cp1250_to_utf8(c.message)};
}

}  // namespace

TEST(GridForm, EachKindTakesItsOwnFieldsInPlainNumbers) {
    GridCheck c = check_grid_fields(sound_rectangle());
    ASSERT_EQ(c.message, "");
    EXPECT_DOUBLE_EQ(c.request.xmin, -741500);
    EXPECT_DOUBLE_EQ(c.request.ymax, -1043500);
    EXPECT_DOUBLE_EQ(c.request.step, 250);
    EXPECT_DOUBLE_EQ(c.request.z, 300);
    EXPECT_DOUBLE_EQ(c.request.height, 1.5);
    EXPECT_EQ(c.request.rose, 1);

    GridFields nested;
    nested.kind = GridKind::Nested;
    nested.bands = " 25:200;50,5:500  100:1500 ";
    nested.from_dem = true;
    nested.dem = "dem.tif";
    nested.output = "SIT.DBF";
    c = check_grid_fields(nested);
    ASSERT_EQ(c.message, "") << cp1250_to_utf8(c.message);
    ASSERT_EQ(c.request.bands.size(), 3u);
    EXPECT_DOUBLE_EQ(c.request.bands[1].step, 50.5);
    EXPECT_DOUBLE_EQ(c.request.bands[2].distance, 1500);
    EXPECT_EQ(c.request.dem, "dem.tif");

    GridFields polar;
    polar.kind = GridKind::PolarAroundSource;
    polar.source = " TEPL_K1 ";
    polar.rings = "100; 250 500";
    polar.directions = "36";
    polar.z = "300,25";
    polar.output = "polar.txt";
    c = check_grid_fields(polar);
    ASSERT_EQ(c.message, "") << cp1250_to_utf8(c.message);
    EXPECT_EQ(c.request.source, "TEPL_K1");
    EXPECT_EQ(c.request.rings, (std::vector<double>{100, 250, 500}));
    EXPECT_EQ(c.request.directions, 36);
    EXPECT_DOUBLE_EQ(c.request.z, 300.25);

    // Fields of another kind are not looked at.
    GridFields roads = sound_rectangle();
    roads.kind = GridKind::BesideRoads;
    roads.xmin = "nonsense";
    roads.distances = "10 30";
    c = check_grid_fields(roads);
    ASSERT_EQ(c.message, "") << cp1250_to_utf8(c.message);
    EXPECT_EQ(c.request.distances, (std::vector<double>{10, 30}));
}

TEST(GridForm, ARefusalNamesWhyAndPointsAtItsField) {
    GridFields f = sound_rectangle();
    f.xmax = "-742000";
    EXPECT_EQ(refusal(f).first, GridField::Xmax);
    f = sound_rectangle();
    f.step = "0.05";
    EXPECT_EQ(refusal(f), std::make_pair(GridField::Step, std::string("Krok sítě: nejméně 0,1 m (zemo čte souřadnice s "
                                                                      "přesností asi 0,1 m)")));
    f = sound_rectangle();
    f.ymin = "12x";
    EXPECT_EQ(refusal(f), std::make_pair(GridField::Ymin, std::string("Y od: zadejte číslo")));
    for (const char* z : {"0", "2000", "-5", ""}) {
        f = sound_rectangle();
        f.z = z;
        EXPECT_EQ(refusal(f).first, GridField::Z) << z;
    }
    f = sound_rectangle();
    f.z = "1999,99";
    EXPECT_EQ(refusal(f).first, GridField::None);
    f.height = "200";
    EXPECT_EQ(refusal(f).first, GridField::Height);
    f = sound_rectangle();
    f.rose = "1.5";
    EXPECT_EQ(refusal(f).first, GridField::Rose);
    f = sound_rectangle();
    f.output = "sit.csv";
    EXPECT_EQ(refusal(f).first, GridField::Output);
    f.output = "";
    EXPECT_EQ(refusal(f).first, GridField::Output);
    f = sound_rectangle();
    f.from_dem = true;
    EXPECT_EQ(refusal(f).first, GridField::Dem);

    GridFields nested = sound_rectangle();
    nested.kind = GridKind::Nested;
    nested.bands = "25:500; 50:200";
    EXPECT_EQ(refusal(nested), std::make_pair(GridField::Bands, std::string("Pásma: vzdálenosti musí růst")));
    nested.bands = "25-500";
    EXPECT_EQ(refusal(nested).first, GridField::Bands);
    nested.bands = "";
    EXPECT_EQ(refusal(nested).first, GridField::Bands);

    GridFields polar = sound_rectangle();
    polar.kind = GridKind::PolarAroundSource;
    polar.source = "  ";
    polar.rings = "100";
    polar.directions = "8";
    EXPECT_EQ(refusal(polar).first, GridField::Source);
    polar.source = "K1";
    polar.rings = "500; 100";
    EXPECT_EQ(refusal(polar).first, GridField::Rings);
    polar.rings = "100";
    for (const char* n : {"0", "3601", "7.5"}) {
        polar.directions = n;
        EXPECT_EQ(refusal(polar).first, GridField::Directions) << n;
    }

    GridFields roads = sound_rectangle();
    roads.kind = GridKind::BesideRoads;
    roads.distances = "";
    EXPECT_EQ(refusal(roads).first, GridField::Distances);
}

TEST(GridForm, TheTableGoesIntoTheFirstEmptyPointFieldOrIsOnlyWritten) {
    EXPECT_EQ(free_point_field({"body.txt", "", ""}), 1);
    EXPECT_EQ(free_point_field({"", "b.txt", ""}), 0);
    EXPECT_EQ(free_point_field({"a", "b", "c"}), -1);
    EXPECT_EQ(cp1250_to_utf8(grid_made_message("sit.txt", 169, 1)),
              "Tabulka sit.txt (169 bodů) zapsána a vložena do 2. pole referenčních bodů.");
    EXPECT_EQ(cp1250_to_utf8(grid_made_message("sit.txt", 9, -1)),
              "Tabulka sit.txt (9 bodů) zapsána; všechna tři pole referenčních bodů jsou obsazena, do projektu "
              "vložena nebyla.");
}
