// zemo-grid as a modeller runs it: tables that zemo computes point for
// point without a counted error, the terrain from GeoTIFF DEMs in the
// project's system and in another, and the refusals, which write nothing.
#include <gtest/gtest.h>

#include <gdal_priv.h>
#include <ogr_spatialref.h>
#include <ogrsf_frmts.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "base/text.h"
#include "gis/crs.h"
#include "tests/test_support.h"

namespace zemo::gis {
namespace {

namespace fs = std::filesystem;
using zemo::test::TempDir;

struct Tool {
    int exit_code = -1;
    std::string output;  // UTF-8
};

Tool run_in(const char* exe, const fs::path& dir, const std::string& args) {
    const fs::path out = dir / "tool-output.txt";
    const std::string cmd = "cd '" + dir.string() + "' && env XDG_CONFIG_DIRS=/nonexistent-zemo LANG=C.UTF-8 '" + exe +
                            "' " + args + " < /dev/null > '" + out.string() + "' 2>&1";
    const int status = std::system(cmd.c_str());
    Tool t;
    t.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    t.output = zemo::test::read_file(out);
    fs::remove(out);
    return t;
}
Tool grid(const fs::path& dir, const std::string& args) { return run_in(ZEMO_GRID_EXE, dir, args); }

// The plane a synthetic DEM carries, in the coordinates of its system:
// 300 m at the DEM's top-left corner, rising 1 m per 100 m east and 1 m per
// 200 m south.
struct Plane {
    double x0 = 0, y0 = 0;
    double operator()(double x, double y) const { return 300 + 0.01 * (x - x0) - 0.005 * (y - y0); }
};

// A GeoTIFF of cells of `cell` metres with the top-left corner (x0, y0)
// in EPSG epsg (0: none), whose cell centres carry value(x, y).
void write_dem(const fs::path& path, int epsg, double x0, double y0, double cell, int columns, int rows,
               const std::function<double(double, double)>& value, std::optional<double> no_data = std::nullopt) {
    register_gdal();
    GDALDriver* driver = GetGDALDriverManager()->GetDriverByName("GTiff");
    std::unique_ptr<GDALDataset> ds(driver->Create(path.c_str(), columns, rows, 1, GDT_Float64, nullptr));
    ASSERT_TRUE(ds);
    double gt[6] = {x0, cell, 0, y0, 0, -cell};
    ds->SetGeoTransform(gt);
    if (epsg) {
        OGRSpatialReference srs;
        srs.importFromEPSG(epsg);
        ds->SetSpatialRef(&srs);
    }
    std::vector<double> v;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) v.push_back(value(x0 + (c + 0.5) * cell, y0 - (r + 0.5) * cell));
    GDALRasterBand* band = ds->GetRasterBand(1);
    if (no_data) band->SetNoDataValue(*no_data);
    ASSERT_EQ(band->RasterIO(GF_Write, 0, 0, columns, rows, v.data(), columns, rows, GDT_Float64, 0, 0), CE_None);
}

// The town's copy with its receptor table replaced by `table`.
fs::path town_with(const TempDir& tmp, const std::string& table, const std::string& type) {
    const fs::path town = tmp.path() / "mesto";
    fs::copy(zemo::test::source_native("examples/town"), town, fs::copy_options::recursive);
    fs::remove_all(town / "vysledky");
    fs::create_directory(town / "vysledky");
    std::string atm = zemo::test::read_file(town / "town.atm");
    const std::string old_line = "SOUBOR=body.txt, TSV";
    atm.replace(atm.find(old_line), old_line.size(), "SOUBOR=" + table + type);
    zemo::test::write_file(town / "town.atm", atm);
    return town;
}

std::vector<std::vector<std::string>> rows_of(const std::string& text) {
    std::vector<std::vector<std::string>> rows;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) continue;
        std::vector<std::string> fields;
        std::istringstream f(line);
        for (std::string field; std::getline(f, field, '\t');) fields.push_back(field);
        rows.push_back(fields);
    }
    return rows;
}

// zemo on the town with the table: exit 0, "O.K.", no counted error, and
// a basic table of exactly the generated points in their order.
void expect_computed_point_for_point(const fs::path& town, const std::vector<std::vector<std::string>>& points) {
    const auto run = zemo::test::run_zemo("-a -c -i town.atm -l beh.log", town);
    ASSERT_EQ(run.exit_code, 0) << run.output;
    const std::string log = cp1250_to_utf8(zemo::test::read_file(town / "beh.log"));
    EXPECT_NE(log.find("VÝPOČET UKONČEN... O.K."), std::string::npos);
    EXPECT_EQ(log.find("počet chybových zpráv"), std::string::npos) << log;
    const auto basic = rows_of(zemo::test::read_file(town / "vysledky" / "IHrIHk.txt"));
    ASSERT_EQ(basic.size(), points.size() + 1);  // the header line first
    for (std::size_t n = 0; n < points.size(); ++n) ASSERT_EQ(basic[n + 1][0], points[n][0]) << n;
}

TEST(ZemoGrid, TheCartesianTableOfTheAcceptanceFormIsComputedPointForPointWithTerrainFromADem) {
    TempDir tmp;
    const fs::path town = town_with(tmp, "sit.txt", ", TSV");
    // A DEM over the town in S-JTSK, 50 m cells, the plane on its centres.
    const Plane plane{-742000, -1043000};
    write_dem(town / "dem.tif", 5514, -742000, -1043000, 50, 80, 80, plane);
    const Tool t = grid(town, "--cartesian -741500,-1046500,-738500,-1043500 --step 250 --dem dem.tif --out sit.txt");
    ASSERT_EQ(t.exit_code, 0) << t.output;
    EXPECT_NE(t.output.find("kartézská síť, krok 250 m: 169 bodů"), std::string::npos) << t.output;
    const auto points = rows_of(zemo::test::read_file(town / "sit.txt"));
    ASSERT_EQ(points.size(), 13u * 13u);
    EXPECT_EQ(points[0][0], "R001");
    EXPECT_EQ(points[0][1], "-741500.00");
    EXPECT_EQ(points[0][2], "-1046500.00");
    EXPECT_EQ(points[0][4], "1.50");
    EXPECT_EQ(points[0][5], "1");
    EXPECT_EQ(points[1][1], "-741250.00");
    EXPECT_EQ(points[13][2], "-1046250.00");
    EXPECT_EQ(points[168][0], "R169");
    for (const auto& p : points) {
        ASSERT_EQ(p.size(), 6u);
        // The bilinear value of a plane is the plane (the DEM's outer half
        // cells excepted, which the grid stays away from).
        EXPECT_NEAR(std::stod(p[3]), plane(std::stod(p[1]), std::stod(p[2])), 0.0051) << p[0];
    }
    expect_computed_point_for_point(town, points);

    // The same network as DBF, read by GDAL and computed by zemo.
    const Tool d = grid(town,
                        "--cartesian -741500,-1046500,-738500,-1043500 --step 250 --dem dem.tif --out sit.dbf "
                        "--gpkg sit.gpkg");
    ASSERT_EQ(d.exit_code, 0) << d.output;
    std::unique_ptr<GDALDataset> dbf(GDALDataset::Open((town / "sit.dbf").c_str(), GDAL_OF_VECTOR));
    ASSERT_TRUE(dbf);
    OGRLayer* layer = dbf->GetLayer(0);
    ASSERT_EQ(layer->GetFeatureCount(), 169);
    OGRFeatureDefn* defn = layer->GetLayerDefn();
    ASSERT_EQ(defn->GetFieldCount(), 6);
    const char* names[] = {"ID", "X", "Y", "Z", "VYSKA", "RUZICE"};
    for (int k = 0; k < 6; ++k) EXPECT_STREQ(defn->GetFieldDefn(k)->GetNameRef(), names[k]);
    std::unique_ptr<OGRFeature> f(layer->GetNextFeature());
    EXPECT_STREQ(f->GetFieldAsString("ID"), "R001");
    EXPECT_DOUBLE_EQ(f->GetFieldAsDouble("Y"), -1046500);
    EXPECT_EQ(f->GetFieldAsInteger("RUZICE"), 1);
    std::unique_ptr<GDALDataset> gpkg(GDALDataset::Open((town / "sit.gpkg").c_str(), GDAL_OF_VECTOR));
    ASSERT_TRUE(gpkg);
    OGRLayer* body = gpkg->GetLayerByName("body");
    ASSERT_TRUE(body);
    EXPECT_EQ(body->GetFeatureCount(), 169);
    ASSERT_TRUE(body->GetSpatialRef());
    EXPECT_STREQ(body->GetSpatialRef()->GetAuthorityCode(nullptr), "5514");
    std::string atm = zemo::test::read_file(town / "town.atm");
    atm.replace(atm.find("sit.txt, TSV"), 12, "sit.dbf");
    zemo::test::write_file(town / "town.atm", atm);
    expect_computed_point_for_point(town, points);
}

TEST(ZemoGrid, ADemInAnotherSystemIsSampledWhereThePointLiesInIt) {
    TempDir tmp;
    const fs::path town = town_with(tmp, "sit.txt", ", TSV");
    // UTM zone 33N around the town (about E 475,000, N 5,540,000; found by
    // transforming the town's centre).
    OGRSpatialReference jtsk, utm;
    jtsk.importFromEPSG(5514);
    utm.importFromEPSG(32633);
    jtsk.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
    utm.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
    std::unique_ptr<OGRCoordinateTransformation> to_utm(OGRCreateCoordinateTransformation(&jtsk, &utm));
    double cx = -740000, cy = -1045000;
    ASSERT_TRUE(to_utm->Transform(1, &cx, &cy));
    const double x0 = std::floor(cx / 100) * 100 - 5000, y0 = std::floor(cy / 100) * 100 + 5000;
    const Plane plane{x0, y0};
    write_dem(town / "dem-utm.tif", 32633, x0, y0, 25, 400, 400, plane);
    const Tool t = grid(town,
                        "-i town.atm --polar-source TEPL_K1 --rings 100,500,1500 --directions 16 "
                        "--dem dem-utm.tif --out sit.txt");
    ASSERT_EQ(t.exit_code, 0) << t.output;
    EXPECT_NE(t.output.find("polární síť, 3 kružnic po 16 směrech: 48 bodů"), std::string::npos) << t.output;
    const auto points = rows_of(zemo::test::read_file(town / "sit.txt"));
    ASSERT_EQ(points.size(), 48u);
    // TEPL_K1 stands at (-740350, -1045620): the first point is 100 m north.
    EXPECT_EQ(points[0][1], "-740350.00");
    EXPECT_EQ(points[0][2], "-1045520.00");
    for (const auto& p : points) {
        double x = std::stod(p[1]), y = std::stod(p[2]);
        ASSERT_TRUE(to_utm->Transform(1, &x, &y));
        EXPECT_NEAR(std::stod(p[3]), plane(x, y), 0.0051) << p[0];
    }
    expect_computed_point_for_point(town, points);
}

TEST(ZemoGrid, NetworksAroundTheProjectsSourcesAreComputedPointForPoint) {
    TempDir tmp;
    const fs::path town = town_with(tmp, "sit.txt", ", TSV");
    const Tool nested = grid(town, "-i town.atm --nested 50:150,100:400,200:1000 --z 300 --out sit.txt");
    ASSERT_EQ(nested.exit_code, 0) << nested.output;
    EXPECT_NE(nested.output.find("vnořená síť, krok 50 m do 150 m od zdrojů: "), std::string::npos);
    const auto points = rows_of(zemo::test::read_file(town / "sit.txt"));
    ASSERT_GT(points.size(), 100u);
    expect_computed_point_for_point(town, points);

    // Beside the 32 road segments, 2 distances on both sides, at 100 m.
    const Tool road = grid(town, "-i town.atm --road 10,30 --step 100 --z 300 --height 2 --out sit.txt --prepsat");
    ASSERT_EQ(road.exit_code, 0) << road.output;
    EXPECT_NE(road.output.find("body u silnic (32 úseků), 2 vzdáleností na obou stranách: "), std::string::npos)
        << road.output;
    const auto beside = rows_of(zemo::test::read_file(town / "sit.txt"));
    ASSERT_EQ(beside.size() % 4, 0u);
    EXPECT_EQ(beside[0][4], "2.00");
    expect_computed_point_for_point(town, beside);
}

// Two wind-rose zones split at x = 50: each point takes its zone's rose,
// a point in no zone is refused.
TEST(ZemoGrid, WindRosesComeFromTheZoneEachPointLiesIn) {
    TempDir tmp;
    const fs::path dir = tmp.path();
    {
        register_gdal();
        GDALDriver* driver = GetGDALDriverManager()->GetDriverByName("GPKG");
        std::unique_ptr<GDALDataset> ds(driver->Create((dir / "zony.gpkg").c_str(), 0, 0, 0, GDT_Unknown, nullptr));
        OGRSpatialReference srs;
        srs.importFromEPSG(5514);
        OGRLayer* layer = ds->CreateLayer("zony", &srs, wkbPolygon, nullptr);
        OGRFieldDefn rose("RUZICE", OFTInteger);
        ASSERT_EQ(layer->CreateField(&rose), OGRERR_NONE);
        const std::pair<int, const char*> zones[] = {{11, "POLYGON((-1 -1,50 -1,50 101,-1 101,-1 -1))"},
                                                     {22, "POLYGON((50 -1,101 -1,101 101,50 101,50 -1))"}};
        for (const auto& [id, wkt] : zones) {
            OGRFeature f(layer->GetLayerDefn());
            f.SetField("RUZICE", id);
            OGRGeometry* g = nullptr;
            OGRGeometryFactory::createFromWkt(wkt, nullptr, &g);
            f.SetGeometryDirectly(g);
            ASSERT_EQ(layer->CreateFeature(&f), OGRERR_NONE);
        }
    }
    const Tool t =
        grid(dir, "--cartesian 0,0,100,100 --step 25 --z 300 --rose-zones zony.gpkg:zony:RUZICE --out r.txt");
    ASSERT_EQ(t.exit_code, 0) << t.output;
    const auto points = rows_of(zemo::test::read_file(dir / "r.txt"));
    ASSERT_EQ(points.size(), 25u);
    for (const auto& p : points) {
        // x = 50 lies on both zones' edge: the first zone takes it.
        const double x = std::stod(p[1]);
        EXPECT_EQ(p[5], x <= 50 ? "11" : "22") << p[0] << " " << p[1];
    }
    const Tool outside =
        grid(dir, "--cartesian 0,0,150,100 --step 25 --z 300 --rose-zones zony.gpkg:zony:RUZICE --out s.txt");
    EXPECT_EQ(outside.exit_code, 156);
    EXPECT_NE(outside.output.find("10 z 35 bodů neleží v žádné zóně větrné růžice (první: R06 (125.00 0.00))"),
              std::string::npos)
        << outside.output;
    EXPECT_FALSE(fs::exists(dir / "s.txt"));
    const Tool no_field =
        grid(dir, "--cartesian 0,0,100,100 --step 25 --z 300 --rose-zones zony.gpkg:zony:ZONA --out s.txt");
    EXPECT_EQ(no_field.exit_code, 156);
    EXPECT_NE(no_field.output.find("nemá pole ZONA"), std::string::npos) << no_field.output;
}

TEST(ZemoGrid, RefusalsNameWhyAndWriteNothing) {
    TempDir tmp;
    const fs::path town = town_with(tmp, "sit.txt", ", TSV");
    write_dem(town / "maly.tif", 5514, -741000, -1045000, 50, 20, 20, Plane{-741000, -1045000});
    const auto refused = [&](const std::string& args, const std::string& why) {
        const Tool t = grid(town, args);
        EXPECT_EQ(t.exit_code, 156) << args << "\n" << t.output;
        EXPECT_NE(t.output.find(why), std::string::npos) << args << "\n" << t.output;
        EXPECT_FALSE(fs::exists(town / "novy.txt")) << args;
    };
    // The DEM covers the middle of the grid only: the count is named.
    refused("--cartesian -741500,-1046500,-738500,-1043500 --step 250 --dem maly.tif --out novy.txt",
            "bodů leží mimo model terénu nebo na buňkách bez hodnoty (první: R001 (-741500.00 -1046500.00))");
    // Values zemo would count as an error.
    refused("--cartesian 0,0,100,100 --step 50 --z 2000 --out novy.txt", "mimo hodnotu <0,2000>");
    refused("--cartesian 0,0,100,100 --step 50 --z 300 --height 0 --out novy.txt", "výška nad terénem");
    refused("-i town.atm --cartesian-sources 100 --step 200 --z 300 --rose 7 --out novy.txt",
            "růžice 7 v tabulce růžic projektu není");
    // Two receptors on one place: the plant's fence given twice.
    {
        register_gdal();
        GDALDriver* driver = GetGDALDriverManager()->GetDriverByName("GPKG");
        std::unique_ptr<GDALDataset> ds(driver->Create((town / "plot.gpkg").c_str(), 0, 0, 0, GDT_Unknown, nullptr));
        OGRSpatialReference srs;
        srs.importFromEPSG(5514);
        OGRLayer* layer = ds->CreateLayer("plot", &srs, wkbPolygon, nullptr);
        for (int k = 0; k < 2; ++k) {
            OGRFeature f(layer->GetLayerDefn());
            OGRGeometry* g = nullptr;
            OGRGeometryFactory::createFromWkt(
                "POLYGON((-740400 -1045700,-740300 -1045700,-740300 -1045600,-740400 -1045600,-740400 -1045700))",
                nullptr, &g);
            f.SetGeometryDirectly(g);
            ASSERT_EQ(layer->CreateFeature(&f), OGRERR_NONE);
        }
        OGRLayer* none = ds->CreateLayer("bez_systemu", nullptr, wkbPolygon, nullptr);
        OGRFeature f(none->GetLayerDefn());
        OGRGeometry* g = nullptr;
        OGRGeometryFactory::createFromWkt("POLYGON((0 0,1 0,1 1,0 0))", nullptr, &g);
        f.SetGeometryDirectly(g);
        ASSERT_EQ(none->CreateFeature(&f), OGRERR_NONE);
        ds->CreateLayer("prazdna", &srs, wkbPolygon, nullptr);
    }
    refused("--fence plot.gpkg:plot --step 50 --z 300 --out novy.txt", "leží na stejném místě");
    refused("--fence plot.gpkg:bez_systemu --step 50 --z 300 --out novy.txt", "nemá známý souřadnicový systém");
    refused("--fence plot.gpkg:prazdna --step 50 --z 300 --out novy.txt", "je prázdná");
    // A JINA project has no system for a DEM unless one is named.
    std::string atm = zemo::test::read_file(town / "town.atm");
    atm.replace(atm.find("PROJEKCE=JTSK"), 13, "PROJEKCE=JINA\r\nOtoceni=0");
    zemo::test::write_file(town / "jina.atm", atm);
    refused("-i jina.atm --cartesian-sources 0 --step 500 --dem maly.tif --out novy.txt", "--crs");
    // Usage faults end with the short usage (exit 3).
    const Tool usage = grid(town, "--cartesian 0,0,100 --step 50 --z 1 --out novy.txt");
    EXPECT_EQ(usage.exit_code, 3);
    EXPECT_NE(usage.output.find("potřebuje 4 čísla"), std::string::npos) << usage.output;
    EXPECT_EQ(grid(town, "--cartesian 0,0,100,100 --step 0.05 --z 1 --out novy.txt").exit_code, 3);

    // An existing table is replaced only with --prepsat.
    zemo::test::write_file(town / "novy.txt", "moje tabulka\n");
    const Tool kept = grid(town, "--cartesian 0,0,100,100 --step 50 --z 300 --out novy.txt");
    EXPECT_EQ(kept.exit_code, 156);
    EXPECT_NE(kept.output.find("již existuje"), std::string::npos) << kept.output;
    EXPECT_EQ(zemo::test::read_file(town / "novy.txt"), "moje tabulka\n");
    EXPECT_EQ(grid(town, "--cartesian 0,0,100,100 --step 50 --z 300 --out novy.txt --prepsat").exit_code, 0);
    EXPECT_EQ(rows_of(zemo::test::read_file(town / "novy.txt")).size(), 9u);
    // Nothing of the tool is left beside the table.
    for (const auto& entry : fs::directory_iterator(town))
        EXPECT_EQ(entry.path().filename().string().rfind(".zemo-gis-", 0), std::string::npos);
}

}  // namespace
}  // namespace zemo::gis
