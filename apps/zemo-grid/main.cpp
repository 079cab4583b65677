// zemo-grid: a receptor table for a project (a Cartesian, nested, polar,
// fenceline or near-road network; the terrain from a DEM). Called like zemo:
//   zemo-grid [-d adresar] [-i projekt.atm] SIT [volby] --out tabulka.txt
#include <string>
#include <vector>

#include "base/platform.h"
#include "base/text.h"
#include "base/version.h"
#include "gis/gis_error.h"
#include "gis/grid_maker.h"

namespace {

void say(const std::string& utf8) { zemo::platform::console_write(zemo::utf8_to_cp1250(utf8)); }

void usage(bool full) {
    say("pouzij:\n   zemo-grid [-h] [-d adresar] [-i projekt] SIT [volby] --out soubor\n");
    if (!full) return;
    say("     [-h]                  - vypis teto napovedy\n"
        "     [-d adresar]          - zakladni adresar (jako u zemo); relativni cesty se berou v nem\n"
        "     [-i soubor]           - projekt: jeho zdroje, soustava souradnic a ruzice\n"
        "     [--cartesian XMIN,YMIN,XMAX,YMAX] - SIT: pravouhla sit obdelniku, krok --step\n"
        "     [--cartesian-sources okraj] - SIT: pravouhla sit nad zdroji projektu s okrajem [m], krok --step\n"
        "     [--nested K1:V1,K2:V2] - SIT: krok K1 do vzdalenosti V1 od nejblizsiho zdroje, K2 do V2, ...\n"
        "     [--polar X,Y]         - SIT: polarni sit kolem bodu (--rings, --directions)\n"
        "     [--polar-source ID]   - SIT: polarni sit kolem zdroje projektu (--rings, --directions)\n"
        "     [--fence vrstva]      - SIT: body po --step na hranici polygonu (plot zavodu)\n"
        "     [--road V1,V2]        - SIT: body ve vzdalenostech V od liniovych zdroju projektu, na obou\n"
        "                             stranach, po --step\n"
        "     [--step S]            - krok site [m]\n"
        "     [--rings R1,R2]       - polomery kruznic polarni site [m]\n"
        "     [--directions N]      - pocet smeru polarni site (prvni k severu)\n"
        "     [--outside krok,okraj] - u --fence i pravouhla sit jen vne polygonu\n"
        "     [--dem soubor]        - vyska terenu Z z rastru (GeoTIFF), bilinearne\n"
        "     [--z Z]               - jedina vyska terenu Z [m n. m.] (misto --dem)\n"
        "     [--height H]          - vyska nad terenem [m] (implicitne 1.5)\n"
        "     [--rose ID]           - identifikator vetrne ruzice (implicitne 1)\n"
        "     [--rose-zones vrstva:pole] - ruzice z celociselneho pole polygonu zon\n"
        "     [--crs EPSG:N]        - soustava souradnic (bez projektu implicitne EPSG:5514)\n"
        "     [--out soubor]        - tabulka referencnich bodu (.txt, .dbf)\n"
        "     [--gpkg soubor]       - tytez body jako vrstva GeoPackage\n"
        "     [--prepsat]           - existujici soubory prepsat\n"
        "   vrstva: soubor GeoPackage nebo Shapefile, pripadne soubor:vrstva\n\n");
}

int run(int argc, char** argv) {
    zemo::platform::ignore_file_size_signal();
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) args.push_back(argv[i]);  // UTF-8: the tool is built where GDAL is, not for Windows
    zemo::gis::GridOptions options;
    try {
        bool help = false;
        options = zemo::gis::parse_grid_options(args, help);
        if (help) {
            usage(true);
            return 0;
        }
    } catch (const zemo::gis::GisError& e) {
        say(std::string("*** ") + e.what() + "\n");
        usage(false);
        return 3;
    }
    options.installation_directory =
        zemo::cp1250_to_utf8(zemo::platform::installation_root(zemo::version_key(zemo::program_version_text())));
    if (options.installation_directory.empty() && !options.project_file.empty()) {
        say("*** Program neni korektne nainstalovan!\n");
        return -100;
    }
    try {
        const zemo::gis::GridResult result = zemo::gis::make_grid(options);
        for (const std::string& line : result.summary) say("  " + line + "\n");
        say("Celkem " + std::to_string(result.receptors.size()) + " referenčních bodů zapsáno do:\n");
        for (const std::string& file : result.files) say("  " + file + "\n");
        return 0;
    } catch (const zemo::gis::GisError& e) {
        say(std::string("*** ") + e.what() + "\n");
        return -100;
    }
}

}  // namespace

int main(int argc, char** argv) { return run(argc, argv); }
