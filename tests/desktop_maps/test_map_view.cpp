// "Mapy výsledků" of the desktop program: refused while a run goes on,
// before the first run and after a failed one; after a complete run the
// maps of its form, named after its project; a refusal of the map tool
// becomes the message.
#include <gtest/gtest.h>

#include <gdal_priv.h>
#include <ogrsf_frmts.h>

#include <filesystem>
#include <string>
#include <vector>

#include "base/text.h"
#include "desktop/logic/project_form_file.h"
#include "desktop/maps/grid_generator.h"
#include "desktop/maps/map_view.h"
#include "tests/test_support.h"

using namespace zemo;
using namespace zemo::desktop;
using zemo::test::read_file;
using zemo::test::TempDir;
using zemo::test::write_file;

namespace fs = std::filesystem;

namespace {

// The town run by zemo, and the desktop's record of that run.
struct TownRun {
    TempDir dir;
    TempDir temp;
    LastRun last;
    TownRun() {
        fs::copy(fs::path(ZEMO_SOURCE_DIR) / "examples/town", dir.path(), fs::copy_options::recursive);
        fs::remove_all(dir.path() / "vysledky");
        fs::create_directory(dir.path() / "vysledky");
        const auto r = test::run_zemo("-a -c -i town.atm -l beh.log", dir.str());
        EXPECT_EQ(r.exit_code, 0) << r.output;
        std::string error;
        EXPECT_TRUE(read_project_form(dir.file("town.atm"), last.form, error)) << error;
        last.any = true;
        last.status = 0;
        last.project_name = "town";
        last.project_directory = dir.str();
        last.log_path = dir.file("beh.log");
        last.root_dir = test::staged_file();
    }
};

}  // namespace

TEST(MapView, RefusedWhileRunningBeforeTheFirstRunAndAfterAFailedOne) {
    LastRun none;
    EXPECT_EQ(cp1250_to_utf8(make_map_view(none, true, "/tmp").message), "Probíhá výpočet!");
    EXPECT_EQ(cp1250_to_utf8(make_map_view(none, false, "/tmp").message), "Dosud nebyl proveden žádný výpočet!");
    LastRun failed;
    failed.any = true;
    failed.status = -100;
    EXPECT_EQ(cp1250_to_utf8(make_map_view(failed, false, "/tmp").message),
              "Poslední výpočet nebyl dokončen, mapy nelze vytvořit!");
}

TEST(MapView, TheLastCompleteRunGivesAPicturePerPollutant) {
    const TownRun town;
    // Another user of the temporary directory planted a link under the
    // name the project form once took there, aimed at a file of ours.
    TempDir mine;
    write_file(mine.file("dulezity.txt"), "a file of the modeller's");
    fs::create_symlink(mine.native("dulezity.txt"), town.temp.native("town.atm"));
    const MapView view = make_map_view(town.last, false, town.temp.str());
    ASSERT_EQ(view.message, "") << cp1250_to_utf8(view.message);
    ASSERT_EQ(view.maps.pictures.size(), 4u);
    ASSERT_EQ(view.titles.size(), 4u);
    EXPECT_EQ(cp1250_to_utf8(view.titles[1]), "NO2 - Oxid dusičitý");
    EXPECT_EQ(fs::path(view.maps.pictures[1]).filename(), "mapa_NO2.png");
    EXPECT_TRUE(fs::exists(town.dir.native("vysledky/mapy/town.gpkg")));
    // The run's log records its tables' digests: they were checked, no note.
    for (const std::string& note : view.maps.notes) EXPECT_EQ(note.rfind("Poznámka", 0), std::string::npos) << note;
    // The form was handed over as a project file in a directory of its
    // own, which is gone again; the planted link led nowhere.
    EXPECT_EQ(test::file_names_in(town.temp.path()), std::vector<std::string>{"town.atm"});
    EXPECT_EQ(read_file(mine.file("dulezity.txt")), "a file of the modeller's");
}

TEST(MapView, TablesThatNoLongerFitTheFormAreRefusedWithTheToolsReason) {
    TownRun town;
    std::string points = read_file(town.dir.file("body.txt"));
    points.replace(points.find("R0002"), 5, "Q0002");
    write_file(town.dir.file("body.txt"), points);
    const std::string message = cp1250_to_utf8(make_map_view(town.last, false, town.temp.str()).message);
    EXPECT_EQ(message.rfind("Mapy nelze vytvořit:\n", 0), 0u) << message;
    EXPECT_NE(message.find("[R0002] místo [Q0002]"), std::string::npos) << message;
}

// "Mapa vstupů" maps the form as the window holds it, before any run: a
// project never run, with an unsaved change (the area sources taken out),
// gives layers without them.
TEST(MapView, TheInputsMapDrawsTheWindowsFieldsBeforeAnyRun) {
    TempDir dir, temp;
    fs::copy(fs::path(ZEMO_SOURCE_DIR) / "examples/town", dir.path(), fs::copy_options::recursive);
    fs::remove_all(dir.path() / "vysledky");
    CurrentProject current;
    std::string error;
    ASSERT_TRUE(read_project_form(dir.file("town.atm"), current.form, error)) << error;
    current.form.area_sources.clear();
    current.project_name = "town";
    current.project_directory = dir.str();
    current.root_dir = test::staged_file();

    EXPECT_EQ(cp1250_to_utf8(make_inputs_map_view(current, true, temp.str()).message), "Probíhá výpočet!");
    const MapView view = make_inputs_map_view(current, false, temp.str());
    ASSERT_EQ(view.message, "") << cp1250_to_utf8(view.message);
    EXPECT_EQ(view.window_title, "Mapa vstupů - Zemo");
    ASSERT_EQ(view.maps.pictures.size(), 1u);
    EXPECT_EQ(fs::path(view.maps.pictures[0]).filename(), "vstupy.png");
    ASSERT_EQ(view.titles.size(), 1u);
    std::unique_ptr<GDALDataset> ds(static_cast<GDALDataset*>(
        GDALOpenEx(dir.native("vysledky/mapy/town-vstupy.gpkg").c_str(), GDAL_OF_VECTOR, nullptr, nullptr, nullptr)));
    ASSERT_TRUE(ds);
    const auto count = [&](const char* name) {
        OGRLayer* layer = ds->GetLayerByName(name);
        return layer ? layer->GetFeatureCount() : 0;
    };
    EXPECT_EQ(count("body"), 1024);
    EXPECT_EQ(count("bodove_zdroje"), 6);
    EXPECT_EQ(count("liniove_zdroje"), 32);
    EXPECT_EQ(count("plosne_zdroje"), 0);
    // The form went to the map tool as a file of its own, gone again.
    EXPECT_TRUE(test::file_names_in(temp.path()).empty());

    // A field the readers refuse becomes the message with their lines.
    current.form.point_files[0] = "neni.txt";
    const MapView refused = make_inputs_map_view(current, false, temp.str());
    EXPECT_NE(cp1250_to_utf8(refused.message).find("Mapy nelze vytvořit:\nProjekt nebo jeho vstupní data nelze načíst"),
              std::string::npos)
        << cp1250_to_utf8(refused.message);
}

// The grid generator takes the sources and roses of the form as it stands,
// writes the table in the project's directory, and replaces a file only
// when the window's question was answered so.
TEST(GridGenerator, TheWindowsProjectGivesTheSourcesAndTheRoseCheck) {
    TempDir dir, temp;
    fs::copy(fs::path(ZEMO_SOURCE_DIR) / "examples/town", dir.path(), fs::copy_options::recursive);
    CurrentProject current;
    std::string error;
    ASSERT_TRUE(read_project_form(dir.file("town.atm"), current.form, error)) << error;
    current.project_name = "town";
    current.project_directory = dir.str();
    current.root_dir = test::staged_file();

    GridFields fields;
    fields.kind = GridKind::PolarAroundSource;
    fields.source = "TEPL_K1";
    fields.rings = "100; 200";
    fields.directions = "8";
    fields.z = "300";
    fields.output = "polar.txt";
    GridCheck check = check_grid_fields(fields);
    ASSERT_EQ(check.message, "");
    EXPECT_EQ(grid_output_path(check.request, dir.str()), dir.file("polar.txt"));
    const GridMade made = make_grid_table(check.request, current, false, temp.str());
    ASSERT_EQ(made.message, "") << cp1250_to_utf8(made.message);
    EXPECT_EQ(made.points, 16);
    EXPECT_EQ(made.output, dir.file("polar.txt"));
    const std::string table = read_file(dir.native("polar.txt"));
    EXPECT_EQ(table.substr(0, table.find('\r')), "R01\t-740350.00\t-1045520.00\t300.00\t1.50\t1");
    EXPECT_TRUE(test::file_names_in(temp.path()).empty());

    // Not replaced without the answer, replaced with it.
    write_file(dir.native("polar.txt"), "moje\n");
    EXPECT_NE(cp1250_to_utf8(make_grid_table(check.request, current, false, temp.str()).message).find("již existuje"),
              std::string::npos);
    EXPECT_EQ(read_file(dir.native("polar.txt")), "moje\n");
    EXPECT_EQ(make_grid_table(check.request, current, true, temp.str()).message, "");
    EXPECT_NE(read_file(dir.native("polar.txt")), "moje\n");

    // A source the form's tables do not hold, and a rose the form's rose
    // table does not hold, are refused.
    check.request.source = "NENI";
    EXPECT_NE(cp1250_to_utf8(make_grid_table(check.request, current, true, temp.str()).message).find("NENI"),
              std::string::npos);
    check.request.source = "TEPL_K1";
    check.request.rose = 9;
    EXPECT_NE(cp1250_to_utf8(make_grid_table(check.request, current, true, temp.str()).message).find("růžice 9"),
              std::string::npos);
}
