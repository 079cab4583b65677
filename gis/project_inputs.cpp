#include "gis/project_inputs.h"

#include "base/platform.h"
#include "base/run_log.h"
#include "base/text.h"
#include "gis/gis_error.h"
#include "input/input_table.h"
#include "input/model_settings.h"

namespace zemo::gis {

ProjectInputs read_project_inputs(const std::string& computation_directory, const std::string& project_file,
                                  const std::string& installation_directory) {
    ProjectInputs inputs;
    inputs.path = project_file;
    // The readers' messages are collected rather than logged: nothing is
    // written, and a refusal shows the lines that say why.
    RunLog log;
    log.quiet = true;
    std::vector<std::string> lines;
    log.set_line_sink([&](std::string_view line) { lines.push_back(cp1250_to_utf8(line)); });
    PartialNumbers notes;
    const std::string directory = utf8_to_cp1250(computation_directory.empty() ? "." : computation_directory);
    log.directory = directory;
    InputContext in(log, notes, directory);
    try {
        inputs.project = read_project(utf8_to_cp1250(project_file), platform::full_directory(directory), in);
        const ModelSettings settings =
            load_model_settings(model_settings_path(utf8_to_cp1250(installation_directory)), log).values;
        inputs.roses = read_wind_roses(inputs.project, settings, in);
        RunOptions defaults;
        inputs.sources = read_sources(inputs.project, inputs.roses, defaults.memory_limit, in);
    } catch (const FatalStop&) {
        std::string why = "Projekt " + project_file + " nelze načíst:";
        for (const std::string& line : lines) why += "\n" + line;
        throw GisError(why);
    }
    for (const std::string& line : lines)
        if (line.rfind("+++", 0) == 0) inputs.errors.push_back(line);
    return inputs;
}

}  // namespace zemo::gis
