// The receptor-grid generator of the desktop program ("Síť referenčních
// bodů..." in the tools menu), without any windowing toolkit: the dialog's
// fields as texts, checked into a request for the grid maker, and where the
// table made goes in the project's form.
#pragma once

#include <array>
#include <string>
#include <vector>

namespace zemo::desktop {

enum class GridKind { Rectangle = 0, OverSources = 1, Nested = 2, PolarAroundSource = 3, BesideRoads = 4 };

// The dialog's fields as typed (Windows-1250). A number takes a decimal
// point or a decimal comma; a list (bands, rings, distances) is separated by
// semicolons or blanks, a band is "STEP:DISTANCE".
struct GridFields {
    GridKind kind = GridKind::Rectangle;
    std::string xmin, ymin, xmax, ymax;  // Rectangle
    std::string margin;                  // OverSources
    std::string step;                    // Rectangle, OverSources, BesideRoads
    std::string bands;                   // Nested: "25:200; 50:500"
    std::string source;                  // PolarAroundSource: a source's identifier
    std::string rings, directions;       // PolarAroundSource
    std::string distances;               // BesideRoads
    bool from_dem = false;
    std::string dem;  // the terrain model, when from_dem
    std::string z;    // the one terrain height otherwise
    std::string height = "1.5";
    std::string rose = "1";
    std::string output;  // the table (.txt or .dbf)
};

// The fields' names, for the focus after a refusal.
enum class GridField {
    None,
    Xmin,
    Ymin,
    Xmax,
    Ymax,
    Margin,
    Step,
    Bands,
    Source,
    Rings,
    Directions,
    Distances,
    Dem,
    Z,
    Height,
    Rose,
    Output
};

struct GridBand {
    double step = 0, distance = 0;
};

// What the grid maker is asked for, in plain numbers.
struct GridRequest {
    GridKind kind = GridKind::Rectangle;
    double xmin = 0, ymin = 0, xmax = 0, ymax = 0, margin = 0, step = 0;
    std::vector<GridBand> bands;
    std::string source;
    std::vector<double> rings;
    int directions = 0;
    std::vector<double> distances;
    std::string dem;  // empty: z
    double z = 0, height = 1.5;
    int rose = 1;
    std::string output;
};

struct GridCheck {
    std::string message;  // Windows-1250; empty when the fields are sound
    GridField focus = GridField::None;
    GridRequest request;
};

// Checks the fields: every number the kind needs, given and in range (a
// step or distance of at least 0.1 m, Z in (0, 2000), height in (0, 200),
// bands and rings in increasing order, 1 to 3600 directions), and an output
// table ending in .txt or .dbf.
GridCheck check_grid_fields(const GridFields& fields);

// The reference-point field (0 to 2) the table made goes into: the first
// empty one; -1 when all three hold a table.
int free_point_field(const std::array<std::string, 3>& point_files);

// The line said after a table was made: where it went, or that it was only
// written because all three fields are taken (Windows-1250).
std::string grid_made_message(const std::string& output, int points, int field);

}  // namespace zemo::desktop
