// A project as the GIS tools need it: its coordinate system, pollutants,
// wind roses and sources, read by the model's own readers (so that what a
// tool checks against is what zemo will read). The reference points are not
// read: a tool that makes them runs before they exist.
#pragma once

#include <string>
#include <vector>

#include "input/project_file.h"
#include "input/sources.h"
#include "input/wind_roses.h"

namespace zemo::gis {

struct ProjectInputs {
    std::string path;  // UTF-8, as opened
    ProjectConfig project;
    WindRoses roses;
    Sources sources;
    // The counted errors the readers reported (a project that zemo would
    // read with errors): "+++ ..." lines, UTF-8.
    std::vector<std::string> errors;
};

// Reads the project file (UTF-8 path, relative ones in the computation
// directory), the model settings of the installation, the wind roses and
// the source tables. A fatal message of a reader is a GisError whose text
// holds the reader's lines.
ProjectInputs read_project_inputs(const std::string& computation_directory, const std::string& project_file,
                                  const std::string& installation_directory);

}  // namespace zemo::gis
