#include "maps/map_maker.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "base/format.h"
#include "base/text.h"
#include "maps/gis.h"
#include "maps/map_picture.h"

namespace zemo::maps {

namespace fs = std::filesystem;

namespace {

std::string number_text(double v) { return format("%.10g", v); }

std::string crs_note(int projection) {
    switch (epsg_of_projection(projection)) {
        case 5514:
            return "Souřadnicový systém: EPSG:5514, S-JTSK / Krovak East North (x východní, y severní souřadnice)";
        case 28403:
            return "Souřadnicový systém: EPSG:28403, Pulkovo 1942 / Gauss-Krüger, pás 3 (uloženo x východní, y "
                   "severní)";
        default: return "Projekce JINA: místní síť, vrstvy a rastry nemají souřadnicový systém";
    }
}

// The result of a project's maps, their directory made.
MapResult result_in_directory(const MapProject& project) {
    MapResult result;
    result.output_directory = project.output_directory;
    std::error_code error;
    fs::create_directories(project.output_directory, error);
    if (!fs::is_directory(project.output_directory))
        throw MapError("Adresář map nelze vytvořit: " + project.output_directory);
    return result;
}

}  // namespace

MapResult make_maps(const MapOptions& options) {
    const MapProject project = load_map_project(options);
    MapResult result = result_in_directory(project);

    const int epsg = epsg_of_projection(project.projection);
    result.notes = project.notes;
    result.notes.push_back(crs_note(project.projection));

    const std::string gpkg = project.output_directory + project.project_name + ".gpkg";
    write_geopackage(project, gpkg);
    result.files.push_back(gpkg);

    const MapSources sources = map_sources(project.sources);
    bool lattice_noted = false;
    for (const Pollutant& p : project.pollutants) {
        const std::string ind = cp1250_to_utf8(p.indicative);
        const std::vector<double>* mean = project.basic.column("Crok_" + ind);
        const int cmax = project.basic.index_of("Cmax_" + ind);
        if (!mean || cmax < 0 || cmax + 1 >= static_cast<int>(project.basic.columns.size()))
            throw MapError("Tabulka " + project.basic.path + " nemá sloupce látky " + ind);
        const std::string exceed_name = project.basic.columns[static_cast<std::size_t>(cmax) + 1];
        const std::vector<double>& exceed = project.basic.numbers[static_cast<std::size_t>(cmax)];

        bool on_lattice = false;
        const Raster field = field_raster(project.receptors, *mean, &on_lattice);
        if (!lattice_noted) {
            result.notes.push_back(
                on_lattice ? format("Body tvoří pravidelnou síť %i × %i, krok %s × %s m: rastr má buňku na každý bod",
                                    field.columns, field.rows, number_text(field.cell_x).c_str(),
                                    number_text(field.cell_y).c_str())
                           : format("Body netvoří pravidelnou síť: rastry lineárně interpolovány (Delaunayova "
                                    "triangulace), buňka %s m",
                                    number_text(field.cell_x).c_str()));
            lattice_noted = true;
        }
        const std::string mean_tif = project.output_directory + "Crok_" + ind + ".tif";
        write_geotiff(field, epsg, mean_tif);
        result.files.push_back(mean_tif);
        const std::string exceed_tif = project.output_directory + exceed_name + ".tif";
        write_geotiff(field_raster(project.receptors, exceed, nullptr), epsg, exceed_tif);
        result.files.push_back(exceed_tif);

        PictureSpec spec;
        spec.title = "Průměrná roční koncentrace " + ind + " – " + cp1250_to_utf8(p.name);
        spec.subtitle = "Projekt " + project.project_name + ", " + std::to_string(project.receptors.size()) +
                        (on_lattice ? " bodů v pravidelné síti" : " bodů, hodnoty mezi nimi interpolovány");
        // No limit on the annual-mean map: a pollutant's limits are the
        // short-term limits of the exceedance columns (the catalogue does
        // not say which, if any, is an annual limit), so a contour of one
        // over the annual mean would mark a meaningless line.
        spec.grid_north_azimuth = project.rotation;
        if (!on_lattice)
            for (const Receptor& r : project.receptors) spec.receptors.emplace_back(r.x, r.y);
        const std::string png = project.output_directory + "mapa_" + ind + ".png";
        std::string why;
        if (!write_map_png(field, sources, spec, png, &why)) throw MapError(why);
        result.files.push_back(png);
        result.pictures.push_back(png);
    }
    return result;
}

namespace {

// Beyond this many sources their identifiers would cover the map.
constexpr int kMostLabels = 300;

// The raster a map of the inputs is drawn over: one cell, the extent of the
// receptors and the sources with a margin of a twentieth (at least 50 m).
Raster inputs_extent(const MapProject& p, const MapSources& s) {
    double xmin = INFINITY, ymin = INFINITY, xmax = -INFINITY, ymax = -INFINITY;
    const auto add = [&](const Point& q) {
        xmin = std::min(xmin, q.first);
        xmax = std::max(xmax, q.first);
        ymin = std::min(ymin, q.second);
        ymax = std::max(ymax, q.second);
    };
    for (const Receptor& r : p.receptors) add({r.x, r.y});
    for (const Point& q : s.stacks) add(q);
    for (const auto& road : s.roads)
        for (const Point& q : road) add(q);
    for (const auto& area : s.areas)
        for (const Point& q : area) add(q);
    if (!(xmin <= xmax)) throw MapError("Projekt nemá žádné referenční body ani zdroje");
    const double margin = std::max(50.0, std::max(xmax - xmin, ymax - ymin) / 20);
    Raster r;
    r.columns = 1;
    r.rows = 1;
    r.west = xmin - margin;
    r.north = ymax + margin;
    r.cell_x = xmax - xmin + 2 * margin;
    r.cell_y = ymax - ymin + 2 * margin;
    r.values = {NAN};
    return r;
}

std::string counted(std::size_t n, const char* one, const char* few, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : n >= 2 && n <= 4 ? few : many);
}

}  // namespace

MapResult make_input_maps(const MapOptions& options) {
    const MapProject project = load_map_inputs(options);
    MapResult result = result_in_directory(project);
    result.notes.push_back(crs_note(project.projection));

    const std::string gpkg = project.output_directory + project.project_name + "-vstupy.gpkg";
    write_geopackage(project, gpkg);
    result.files.push_back(gpkg);

    const Sources& s = project.sources;
    const MapSources sources = map_sources(s);
    PictureSpec spec;
    spec.inputs_only = true;
    spec.title = "Vstupy projektu " + project.project_name;
    spec.subtitle = counted(project.receptors.size(), "referenční bod", "referenční body", "referenčních bodů") +
                    ", zdroje: " + std::to_string(s.NP) + " bodové, " + std::to_string(s.NL) + " liniové, " +
                    std::to_string(s.NA) + " plošné" +
                    (project.rotation != 0 ? ", otočení sítě " + format("%.2f", project.rotation) + "°" : "");
    spec.grid_north_azimuth = project.rotation;
    for (const Receptor& r : project.receptors) spec.receptors.emplace_back(r.x, r.y);
    if (s.total <= kMostLabels) {
        for (int i = 0; i < s.NP; ++i)
            spec.labels.push_back({{s.SrcP_x[i], s.SrcP_y[i]}, cp1250_to_utf8(s.SrcP_id[i])});
        for (int i = 0; i < s.NL; ++i)
            spec.labels.push_back(
                {{(s.SrcL_x[i] + s.SrcL_x1[i]) / 2, (s.SrcL_y[i] + s.SrcL_y1[i]) / 2}, cp1250_to_utf8(s.SrcL_id[i])});
        for (int i = 0; i < s.NA; ++i)
            spec.labels.push_back({{s.SrcA_x[i], s.SrcA_y[i]}, cp1250_to_utf8(s.SrcA_id[i])});
    } else {
        result.notes.push_back(
            format("Zdrojů je %d: jejich identifikátory se do mapy nevepisují (nejvýše %d)", s.total, kMostLabels));
    }
    const std::string png = project.output_directory + "vstupy.png";
    std::string why;
    if (!write_map_png(inputs_extent(project, sources), sources, spec, png, &why)) throw MapError(why);
    result.files.push_back(png);
    result.pictures.push_back(png);
    return result;
}

}  // namespace zemo::maps
