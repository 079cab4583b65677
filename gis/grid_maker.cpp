#include "gis/grid_maker.h"

#include <charconv>
#include <filesystem>
#include <cmath>
#include <optional>

#include "base/format.h"
#include "base/text.h"
#include "gis/crs.h"
#include "gis/gis_error.h"
#include "gis/project_inputs.h"
#include "gis/terrain.h"
#include "gis/vector_layer.h"

namespace zemo::gis {

namespace {

// A receptor table larger than this is refused: its identifiers would not
// fit, and no computation needs so many points.
constexpr std::size_t kMostReceptors = 10'000'000;

std::optional<double> number(const std::string& text) {
    double v = 0;
    const char* end = text.data() + text.size();
    const auto r = std::from_chars(text.data(), end, v);
    if (r.ec != std::errc() || r.ptr != end || !std::isfinite(v)) return std::nullopt;
    return v;
}

std::vector<std::string> split(const std::string& text, char by) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t at = text.find(by, start);
        parts.push_back(text.substr(start, at == std::string::npos ? std::string::npos : at - start));
        if (at == std::string::npos) return parts;
        start = at + 1;
    }
}

std::vector<double> numbers(const std::string& option, const std::string& text, std::size_t count = 0) {
    std::vector<double> values;
    for (const std::string& part : split(text, ',')) {
        const std::optional<double> v = number(part);
        if (!v) throw GisError("Chybná hodnota volby " + option + ": " + text);
        values.push_back(*v);
    }
    if (count && values.size() != count)
        throw GisError("Volba " + option + " potřebuje " + std::to_string(count) + " čísla oddělená čárkou: " + text);
    return values;
}

// A step or distance: positive and not finer than zemo reads.
double length(const std::string& option, double v) {
    if (!(v >= kFinestStep))
        throw GisError("Volba " + option + ": " + format("%g", v) +
                       " m je méně než 0.1 m (zemo čte souřadnice s přesností asi 0.1 m)");
    return v;
}

void set_kind(GridOptions& o, NetworkKind kind) {
    if (o.kind != NetworkKind::None) throw GisError("Zadejte jediný druh sítě");
    o.kind = kind;
}

SourceShapes source_shapes(const Sources& s) {
    SourceShapes shapes;
    for (int j = 0; j < s.NP; ++j) shapes.points.push_back({s.SrcP_x[j], s.SrcP_y[j]});
    for (int j = 0; j < s.NL; ++j)
        shapes.segments.push_back({{s.SrcL_x[j], s.SrcL_y[j]}, {s.SrcL_x1[j], s.SrcL_y1[j]}});
    for (int j = 0; j < s.NA; ++j) shapes.squares.push_back({{s.SrcA_x[j], s.SrcA_y[j]}, s.SrcA_dx[j]});
    return shapes;
}

std::optional<GridPoint> source_position(const Sources& s, const std::string& id_cp1250) {
    for (int j = 0; j < s.NP; ++j)
        if (s.SrcP_id[j] == id_cp1250) return GridPoint{s.SrcP_x[j], s.SrcP_y[j]};
    for (int j = 0; j < s.NA; ++j)
        if (s.SrcA_id[j] == id_cp1250) return GridPoint{s.SrcA_x[j], s.SrcA_y[j]};
    for (int j = 0; j < s.NL; ++j)
        if (s.SrcL_id[j] == id_cp1250)
            return GridPoint{(s.SrcL_x[j] + s.SrcL_x1[j]) / 2, (s.SrcL_y[j] + s.SrcL_y1[j]) / 2};
    return std::nullopt;
}

// The polygons of a layer (every part of a multipolygon, outer rings only).
std::vector<Polygon> layer_polygons(const VectorLayer& layer, std::vector<int>* values = nullptr,
                                    const std::string& field = {}) {
    std::vector<Polygon> polygons;
    int field_index = -1;
    if (values) {
        field_index = layer.layer().GetLayerDefn()->GetFieldIndex(field.c_str());
        if (field_index < 0) throw GisError("Vrstva " + layer.name() + " nemá pole " + field);
    }
    layer.for_each([&](OGRFeature& feature, const OGRGeometry* geometry) {
        const std::string who = "Vrstva " + layer.name() + ", prvek " + std::to_string(feature.GetFID());
        if (!geometry) throw GisError(who + ": prvek nemá geometrii");
        const OGRwkbGeometryType type = wkbFlatten(geometry->getGeometryType());
        std::vector<const OGRPolygon*> parts;
        if (type == wkbPolygon) parts.push_back(geometry->toPolygon());
        else if (type == wkbMultiPolygon)
            for (const OGRPolygon* p : *geometry->toMultiPolygon()) parts.push_back(p);
        else throw GisError(who + ": geometrie není polygon");
        int value = 0;
        if (values) {
            if (!feature.IsFieldSetAndNotNull(field_index)) throw GisError(who + ": pole " + field + " nemá hodnotu");
            const OGRFieldType t = feature.GetFieldDefnRef(field_index)->GetType();
            if (t != OFTInteger && t != OFTInteger64) throw GisError(who + ": pole " + field + " není celé číslo");
            value = feature.GetFieldAsInteger(field_index);
        }
        for (const OGRPolygon* p : parts) {
            const OGRLinearRing* ring = p->getExteriorRing();
            if (!ring || ring->getNumPoints() < 4) throw GisError(who + ": polygon nemá obvod");
            Polygon polygon;
            for (int k = 0; k + 1 < ring->getNumPoints(); ++k) polygon.ring.push_back({ring->getX(k), ring->getY(k)});
            polygons.push_back(std::move(polygon));
            if (values) values->push_back(value);
        }
    });
    return polygons;
}

// A relative path of an option, taken in the computation directory (as
// zemo takes a project's paths).
std::string in_directory(const GridOptions& o, const std::string& path) {
    if (path.empty() || o.computation_directory.empty() || o.computation_directory == ".") return path;
    const std::filesystem::path p = std::filesystem::path(path);
    if (p.is_absolute() || p.has_root_name()) return path;
    return (std::filesystem::path(o.computation_directory) / p).string();
}

GridOptions located(const GridOptions& given) {
    GridOptions o = given;
    for (std::string* path : {&o.fence_layer, &o.dem, &o.rose_zones, &o.out, &o.geopackage})
        *path = in_directory(given, *path);
    return o;
}

std::string count_text(std::size_t n) {
    return std::to_string(n) + (n == 1 ? " bod" : n < 5 && n > 0 ? " body" : " bodů");
}

}  // namespace

GridOptions parse_grid_options(const std::vector<std::string>& args, bool& help) {
    GridOptions o;
    help = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        const auto value = [&]() -> const std::string& {
            if (i + 1 >= args.size()) throw GisError("Volba " + arg + " potřebuje hodnotu");
            return args[++i];
        };
        const auto single = [&]() {
            const std::string& v = value();
            const std::optional<double> n = number(v);
            if (!n) throw GisError("Chybná hodnota volby " + arg + ": " + v);
            return *n;
        };
        if (arg == "-h" || arg == "-help" || arg == "--help") {
            help = true;
            return o;
        } else if (arg == "-d") {
            o.computation_directory = value();
        } else if (arg == "-i") {
            o.project_file = value();
        } else if (arg == "--cartesian") {
            set_kind(o, NetworkKind::Cartesian);
            const std::vector<double> v = numbers(arg, value(), 4);
            o.extent = {v[0], v[1], v[2], v[3]};
            if (!(o.extent.xmin <= o.extent.xmax && o.extent.ymin <= o.extent.ymax))
                throw GisError("Volba --cartesian: XMIN,YMIN,XMAX,YMAX s XMIN <= XMAX a YMIN <= YMAX");
        } else if (arg == "--cartesian-sources") {
            set_kind(o, NetworkKind::CartesianAroundSources);
            o.margin = single();
            if (!(o.margin >= 0)) throw GisError("Volba --cartesian-sources: okraj nesmí být záporný");
        } else if (arg == "--step") {
            o.step = length(arg, single());
        } else if (arg == "--nested") {
            set_kind(o, NetworkKind::Nested);
            for (const std::string& band : split(value(), ',')) {
                const std::vector<std::string> pair = split(band, ':');
                const std::optional<double> step = pair.size() == 2 ? number(pair[0]) : std::nullopt;
                const std::optional<double> distance = pair.size() == 2 ? number(pair[1]) : std::nullopt;
                if (!step || !distance) throw GisError("Volba --nested: KROK:VZDÁLENOST,... (např. 25:250,50:1000)");
                NestedBand b;
                b.step = length(arg, *step);
                b.distance = length(arg, *distance);
                if (!o.bands.empty() && !(b.distance > o.bands.back().distance))
                    throw GisError("Volba --nested: vzdálenosti pásem musí růst");
                o.bands.push_back(b);
            }
        } else if (arg == "--polar") {
            set_kind(o, NetworkKind::Polar);
            const std::vector<double> v = numbers(arg, value(), 2);
            o.centre = {v[0], v[1]};
        } else if (arg == "--polar-source") {
            set_kind(o, NetworkKind::Polar);
            o.centre_source = value();
        } else if (arg == "--rings") {
            for (double r : numbers(arg, value())) {
                length(arg, r);
                if (!o.rings.empty() && !(r > o.rings.back())) throw GisError("Volba --rings: poloměry musí růst");
                o.rings.push_back(r);
            }
        } else if (arg == "--directions") {
            const double n = single();
            if (!(n >= 1 && n <= 3600 && n == std::floor(n)))
                throw GisError("Volba --directions: celé číslo 1 až 3600");
            o.directions = static_cast<int>(n);
        } else if (arg == "--fence") {
            set_kind(o, NetworkKind::Fence);
            o.fence_layer = value();
        } else if (arg == "--outside") {
            const std::vector<double> v = numbers(arg, value(), 2);
            o.outside = true;
            o.outside_step = length(arg, v[0]);
            o.outside_margin = length(arg, v[1]);
        } else if (arg == "--road") {
            set_kind(o, NetworkKind::Road);
            for (double d : numbers(arg, value())) o.distances.push_back(length(arg, d));
        } else if (arg == "--dem") {
            o.dem = value();
        } else if (arg == "--z") {
            o.z = single();
            o.z_given = true;
        } else if (arg == "--height") {
            o.height = single();
        } else if (arg == "--rose") {
            const double r = single();
            if (r != std::floor(r) || std::abs(r) > 1e9)
                throw GisError("Volba --rose: identifikátor růžice je celé číslo");
            o.rose = static_cast<int>(r);
        } else if (arg == "--rose-zones") {
            o.rose_zones = value();
        } else if (arg == "--crs") {
            o.crs = parse_crs_option(value());
        } else if (arg == "--out") {
            o.out = value();
        } else if (arg == "--gpkg") {
            o.geopackage = value();
        } else if (arg == "--prepsat") {
            o.overwrite = true;
        } else {
            throw GisError("Neznámá volba " + arg);
        }
    }
    if (o.kind == NetworkKind::None)
        throw GisError(
            "Zadejte druh sítě: --cartesian, --cartesian-sources, --nested, --polar, --polar-source, "
            "--fence nebo --road");
    if (o.out.empty()) throw GisError("Zadejte výstupní tabulku --out");
    const bool needs_step = o.kind == NetworkKind::Cartesian || o.kind == NetworkKind::CartesianAroundSources ||
                            o.kind == NetworkKind::Fence || o.kind == NetworkKind::Road;
    if (needs_step && o.step == 0) throw GisError("Zadejte krok sítě --step");
    if (o.kind == NetworkKind::Polar && (o.rings.empty() || o.directions == 0))
        throw GisError("Polární síť potřebuje --rings a --directions");
    if (o.dem.empty() == !o.z_given)
        throw GisError(o.z_given ? "Zadejte buď --dem, nebo --z" : "Zadejte výšku terénu: --dem MODEL.tif nebo --z Z");
    if (!o.rose_zones.empty() && o.rose_zones.rfind(':') == std::string::npos)
        throw GisError("Volba --rose-zones: VRSTVA:POLE");
    return o;
}

GridResult make_receptors(const GridOptions& given) {
    const GridOptions o = located(given);
    GridResult result;
    std::optional<ProjectInputs> project;
    if (!o.project_file.empty())
        project = read_project_inputs(o.computation_directory, o.project_file, o.installation_directory);
    // Without a project the coordinates are S-JTSK unless --crs names
    // another system.
    result.epsg = project ? project_epsg(project->project.projection, o.crs) : (o.crs ? o.crs : 5514);
    const auto need_sources = [&](const char* what) -> const Sources& {
        if (!project) throw GisError(std::string(what) + " potřebuje projekt se zdroji (-i)");
        if (project->sources.total == 0) throw GisError(std::string(what) + ": projekt nemá žádné zdroje");
        return project->sources;
    };

    std::vector<GridPoint> points;
    switch (o.kind) {
        case NetworkKind::Cartesian:
            points = cartesian_grid(o.extent, o.step);
            result.summary.push_back("kartézská síť, krok " + format("%g", o.step) +
                                     " m: " + count_text(points.size()));
            break;
        case NetworkKind::CartesianAroundSources: {
            const SourceShapes shapes = source_shapes(need_sources("Síť kolem zdrojů"));
            Extent e = shapes.extent();
            e = {e.xmin - o.margin, e.ymin - o.margin, e.xmax + o.margin, e.ymax + o.margin};
            points = cartesian_grid(e, o.step);
            result.summary.push_back("kartézská síť nad zdroji s okrajem " + format("%g", o.margin) + " m, krok " +
                                     format("%g", o.step) + " m: " + count_text(points.size()));
            break;
        }
        case NetworkKind::Nested: {
            std::vector<NestedBand> bands = o.bands;
            points = nested_grid(source_shapes(need_sources("Vnořená síť")), bands);
            for (const NestedBand& b : bands)
                result.summary.push_back("vnořená síť, krok " + format("%g", b.step) + " m do " +
                                         format("%g", b.distance) + " m od zdrojů: " + count_text(b.count));
            break;
        }
        case NetworkKind::Polar: {
            GridPoint centre = o.centre;
            if (!o.centre_source.empty()) {
                const std::optional<GridPoint> at =
                    source_position(need_sources("Polární síť kolem zdroje"), utf8_to_cp1250(o.centre_source));
                if (!at) throw GisError("Zdroj " + o.centre_source + " v projektu není");
                centre = *at;
            }
            points = polar_grid(centre, o.rings, o.directions);
            result.summary.push_back("polární síť, " + std::to_string(o.rings.size()) + " kružnic po " +
                                     std::to_string(o.directions) + " směrech: " + count_text(points.size()));
            break;
        }
        case NetworkKind::Fence: {
            const std::vector<Polygon> fence = layer_polygons(VectorLayer::open(o.fence_layer, result.epsg));
            points = fence_points(fence, o.step);
            result.summary.push_back("body na hranici po " + format("%g", o.step) + " m: " + count_text(points.size()));
            if (o.outside) {
                const std::vector<GridPoint> more = outside_grid(fence, o.outside_step, o.outside_margin);
                points.insert(points.end(), more.begin(), more.end());
                result.summary.push_back("kartézská síť vně hranice, krok " + format("%g", o.outside_step) +
                                         " m: " + count_text(more.size()));
            }
            break;
        }
        case NetworkKind::Road: {
            const Sources& s = need_sources("Body u silnic");
            if (s.NL == 0) throw GisError("Body u silnic: projekt nemá liniové zdroje");
            points = road_points(source_shapes(s).segments, o.distances, o.step);
            result.summary.push_back("body u silnic (" + std::to_string(s.NL) + " úseků), " +
                                     std::to_string(o.distances.size()) +
                                     " vzdáleností na obou stranách: " + count_text(points.size()));
            break;
        }
        case NetworkKind::None: break;
    }
    if (points.empty()) throw GisError("Síť nemá žádný bod");
    if (points.size() > kMostReceptors)
        throw GisError("Síť by měla " + std::to_string(points.size()) + " bodů, nejvýše lze " +
                       std::to_string(kMostReceptors));
    std::size_t first = 0, second = 0;
    if (find_coincident(points, first, second))
        throw GisError("Body " + receptor_id(first + 1, points.size()) + " a " +
                       receptor_id(second + 1, points.size()) + " leží na stejném místě (" +
                       format("%.2f %.2f", points[second].x, points[second].y) + ")");

    // The terrain, or the one Z.
    std::optional<Terrain> terrain;
    if (!o.dem.empty()) {
        if (result.epsg == 0)
            throw GisError(
                "Projekt v souřadnicích JINA nemá souřadnicový systém: model terénu lze použít jen se "
                "zadaným systémem (--crs)");
        terrain = Terrain::open(o.dem, result.epsg);
    }
    // The wind roses: one identifier, or the zone each point lies in.
    std::vector<Polygon> zones;
    std::vector<int> zone_roses;
    if (!o.rose_zones.empty()) {
        const std::size_t colon = o.rose_zones.rfind(':');
        zones = layer_polygons(VectorLayer::open(o.rose_zones.substr(0, colon), result.epsg), &zone_roses,
                               o.rose_zones.substr(colon + 1));
    }

    std::size_t off_terrain = 0, off_zones = 0;
    std::string first_off_terrain, first_off_zones;
    result.receptors.reserve(points.size());
    for (std::size_t n = 0; n < points.size(); ++n) {
        Receptor r;
        r.id = receptor_id(n + 1, points.size());
        r.x = points[n].x;
        r.y = points[n].y;
        r.height = o.height;
        r.z = o.z;
        if (terrain) {
            const std::optional<double> z = terrain->elevation(r.x, r.y);
            if (!z) {
                if (off_terrain++ == 0) first_off_terrain = r.id + " (" + format("%.2f %.2f", r.x, r.y) + ")";
                continue;
            }
            r.z = *z;
        }
        r.rose = o.rose;
        if (!zones.empty()) {
            std::size_t k = 0;
            while (k < zones.size() && !zones[k].contains(points[n])) ++k;
            if (k == zones.size()) {
                if (off_zones++ == 0) first_off_zones = r.id + " (" + format("%.2f %.2f", r.x, r.y) + ")";
                continue;
            }
            r.rose = zone_roses[k];
        }
        result.receptors.push_back(r);
    }
    if (off_terrain)
        throw GisError(std::to_string(off_terrain) + " z " + count_text(points.size()) +
                       " leží mimo model terénu nebo na buňkách bez hodnoty (první: " + first_off_terrain + "), " +
                       o.dem);
    if (off_zones)
        throw GisError(std::to_string(off_zones) + " z " + count_text(points.size()) +
                       " neleží v žádné zóně větrné růžice (první: " + first_off_zones + ")");
    for (const Receptor& r : result.receptors) {
        const std::string fault = receptor_fault(r);
        if (!fault.empty()) throw GisError("Tabulku nelze zapsat, zemo by hlásilo chybu: " + fault);
        if (project && project->roses.find(r.rose) < 0)
            throw GisError("Tabulku nelze zapsat: růžice " + std::to_string(r.rose) +
                           " v tabulce růžic projektu není (bod " + r.id + ")");
    }
    return result;
}

GridResult make_grid(const GridOptions& given) {
    GridResult result = make_receptors(given);
    const GridOptions o = located(given);
    write_receptor_table(result.receptors, o.out, o.overwrite);
    result.files.push_back(o.out);
    if (!o.geopackage.empty()) {
        write_receptor_geopackage(result.receptors, result.epsg, o.geopackage, o.overwrite);
        result.files.push_back(o.geopackage);
    }
    return result;
}

}  // namespace zemo::gis
