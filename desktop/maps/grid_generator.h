// The grid maker behind the desktop's "Síť referenčních bodů...": a checked
// request (desktop/logic/grid_form.h) made into a receptor table for the
// window's project as it stands (its sources and wind roses, unsaved
// changes included).
#pragma once

#include <string>
#include <vector>

#include "desktop/logic/grid_form.h"
#include "desktop/maps/map_view.h"

namespace zemo::desktop {

struct GridMade {
    std::string message;  // Windows-1250; empty when the table was written
    int points = 0;
    std::vector<std::string> summary;  // what was made (Windows-1250)
    std::string output;                // the table's full path (Windows-1250)
};

// The table's full path: a relative output lies in the project's directory.
std::string grid_output_path(const GridRequest& request, const std::string& project_directory);

// Makes and writes the table; an existing file is replaced only with
// overwrite. The project goes to the grid maker as a file of its own in a
// private directory under temp_directory. A refusal becomes the message.
GridMade make_grid_table(const GridRequest& request, const CurrentProject& project, bool overwrite,
                         const std::string& temp_directory);

}  // namespace zemo::desktop
