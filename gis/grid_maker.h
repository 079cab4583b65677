// zemo-grid's work: the options of one command, and the receptor table they
// make (the network's points, their terrain height, height above terrain
// and wind rose, every value checked as zemo will read it).
#pragma once

#include <string>
#include <vector>

#include "gis/receptor_grid.h"
#include "gis/receptor_table.h"

namespace zemo::gis {

enum class NetworkKind { None, Cartesian, CartesianAroundSources, Nested, Polar, Fence, Road };

// Every text is UTF-8.
struct GridOptions {
    std::string computation_directory = ".";
    std::string project_file;  // -i; empty: no project
    std::string installation_directory;

    NetworkKind kind = NetworkKind::None;
    Extent extent;                  // --cartesian
    double margin = 0;              // --cartesian-sources
    double step = 0;                // --step
    std::vector<NestedBand> bands;  // --nested
    GridPoint centre;               // --polar X,Y
    std::string centre_source;      // --polar-source ID
    std::vector<double> rings;      // --rings
    int directions = 0;             // --directions
    std::string fence_layer;        // --fence
    bool outside = false;           // --outside STEP,MARGIN
    double outside_step = 0, outside_margin = 0;
    std::vector<double> distances;  // --road

    std::string dem;       // --dem
    bool z_given = false;  // --z
    double z = 0;
    double height = 1.5;     // --height
    int rose = 1;            // --rose
    std::string rose_zones;  // --rose-zones LAYER:FIELD (the field after the last ':')
    int crs = 0;             // --crs; 0: none given

    std::string out;         // --out
    std::string geopackage;  // --gpkg
    bool overwrite = false;  // --prepsat
};

// Reads the command line (argv[1..]); a usage fault throws GisError with a
// short reason; help is set for -h and nothing else is required then.
GridOptions parse_grid_options(const std::vector<std::string>& args, bool& help);

struct GridResult {
    std::vector<Receptor> receptors;
    int epsg = 0;                      // the system the points are in (0: none)
    std::vector<std::string> summary;  // Czech lines: what was made
    std::vector<std::string> files;    // written, UTF-8
};

// Makes the network, its values and its files. Throws GisError and writes
// nothing when any point is refused.
GridResult make_grid(const GridOptions& options);

// The receptors of a network without the files (for the desktop's dialog
// and the tests).
GridResult make_receptors(const GridOptions& options);

}  // namespace zemo::gis
