#include "desktop/maps/map_view.h"

#include <cstdio>
#include <functional>

#include "base/platform.h"
#include "base/text.h"
#include "desktop/logic/project_form_file.h"

namespace zemo::desktop {

namespace {

// The map tool reads projects: a form as one, under the project's own name
// (the name of the GeoPackage), in a directory of this call's own that no
// other user can have planted a file in. make gets the file's UTF-8 path.
void with_project_file(const ProjectForm& form, const std::string& project_name, const std::string& temp_directory,
                       MapView& view, const std::function<void(const std::string&)>& make) {
    const std::string private_dir = platform::make_private_directory(temp_directory, "zemo-mapy-");
    if (private_dir.empty()) {
        view.message = "Mapy nelze vytvořit: dočasný adresář nelze vytvořit\n"_cz + temp_directory;
        return;
    }
    const std::string project = private_dir + (project_name.empty() ? std::string("projekt") : project_name) + ".atm";
    if (!write_project_form(project, form)) {
        view.message = "Mapy nelze vytvořit: dočasný soubor projektu nelze zapsat\n"_cz + project;
    } else {
        try {
            make(cp1250_to_utf8(project));
        } catch (const maps::MapError& e) {
            view.message = "Mapy nelze vytvořit:\n"_cz + utf8_to_cp1250(e.what());
        }
    }
    platform::remove_file(project);
    platform::remove_directory(private_dir);
}

}  // namespace

MapView make_map_view(const LastRun& last, bool running, const std::string& temp_directory) {
    MapView view;
    if (running) {
        view.message = "Probíhá výpočet!"_cz;
        return view;
    }
    if (!last.any) {
        view.message = "Dosud nebyl proveden žádný výpočet!"_cz;
        return view;
    }
    if (last.status != 0) {
        view.message = "Poslední výpočet nebyl dokončen, mapy nelze vytvořit!"_cz;
        return view;
    }
    with_project_file(last.form, last.project_name, temp_directory, view, [&](const std::string& project) {
        maps::MapOptions options;
        options.computation_directory = cp1250_to_utf8(last.project_directory);
        options.project_file = project;
        options.run_log = cp1250_to_utf8(last.log_path);
        options.installation_directory = cp1250_to_utf8(last.root_dir);
        options.log_names_project = false;
        view.maps = maps::make_maps(options);
        for (const FormPollutant& p : last.form.pollutants) view.titles.push_back(p.indicative + " - " + p.name);
    });
    return view;
}

MapView make_inputs_map_view(const CurrentProject& current, bool running, const std::string& temp_directory) {
    MapView view;
    view.window_title = "Mapa vstupů - Zemo";
    if (running) {
        view.message = "Probíhá výpočet!"_cz;
        return view;
    }
    with_project_file(current.form, current.project_name, temp_directory, view, [&](const std::string& project) {
        maps::MapOptions options;
        options.computation_directory = cp1250_to_utf8(current.project_directory);
        options.project_file = project;
        options.installation_directory = cp1250_to_utf8(current.root_dir);
        view.maps = maps::make_input_maps(options);
        view.titles.push_back("Referenční body a zdroje"_cz);
    });
    return view;
}

}  // namespace zemo::desktop
