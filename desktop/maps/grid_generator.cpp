#include "desktop/maps/grid_generator.h"

#include "base/platform.h"
#include "base/text.h"
#include "desktop/logic/project_form_file.h"
#include "gis/gis_error.h"
#include "gis/grid_maker.h"

namespace zemo::desktop {

namespace {

gis::GridOptions grid_options(const GridRequest& r) {
    gis::GridOptions o;
    switch (r.kind) {
        case GridKind::Rectangle:
            o.kind = gis::NetworkKind::Cartesian;
            o.extent = {r.xmin, r.ymin, r.xmax, r.ymax};
            break;
        case GridKind::OverSources:
            o.kind = gis::NetworkKind::CartesianAroundSources;
            o.margin = r.margin;
            break;
        case GridKind::Nested:
            o.kind = gis::NetworkKind::Nested;
            for (const GridBand& b : r.bands) o.bands.push_back({b.step, b.distance, 0});
            break;
        case GridKind::PolarAroundSource:
            o.kind = gis::NetworkKind::Polar;
            o.centre_source = cp1250_to_utf8(r.source);
            o.rings = r.rings;
            o.directions = r.directions;
            break;
        case GridKind::BesideRoads:
            o.kind = gis::NetworkKind::Road;
            o.distances = r.distances;
            break;
    }
    o.step = r.step;
    o.dem = cp1250_to_utf8(r.dem);
    o.z_given = r.dem.empty();
    o.z = r.z;
    o.height = r.height;
    o.rose = r.rose;
    return o;
}

}  // namespace

std::string grid_output_path(const GridRequest& request, const std::string& project_directory) {
    return project_directory.empty() ? request.output : platform::path_in_directory(project_directory, request.output);
}

GridMade make_grid_table(const GridRequest& request, const CurrentProject& project, bool overwrite,
                         const std::string& temp_directory) {
    GridMade made;
    made.output = grid_output_path(request, project.project_directory);
    const std::string private_dir = platform::make_private_directory(temp_directory, "zemo-sit-");
    if (private_dir.empty()) {
        made.message = "Síť nelze vytvořit: dočasný adresář nelze vytvořit\n"_cz + temp_directory;
        return made;
    }
    const std::string project_file =
        private_dir + (project.project_name.empty() ? std::string("projekt") : project.project_name) + ".atm";
    if (!write_project_form(project_file, project.form)) {
        made.message = "Síť nelze vytvořit: dočasný soubor projektu nelze zapsat\n"_cz + project_file;
    } else {
        gis::GridOptions o = grid_options(request);
        o.computation_directory = cp1250_to_utf8(project.project_directory);
        o.project_file = cp1250_to_utf8(project_file);
        o.installation_directory = cp1250_to_utf8(project.root_dir);
        o.out = cp1250_to_utf8(made.output);
        o.overwrite = overwrite;
        try {
            const gis::GridResult result = gis::make_grid(o);
            made.points = static_cast<int>(result.receptors.size());
            for (const std::string& line : result.summary) made.summary.push_back(utf8_to_cp1250(line));
        } catch (const gis::GisError& e) {
            made.message = "Síť nelze vytvořit:\n"_cz + utf8_to_cp1250(e.what());
        }
    }
    platform::remove_file(project_file);
    platform::remove_directory(private_dir);
    return made;
}

}  // namespace zemo::desktop
