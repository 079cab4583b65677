#include "gis/receptor_table.h"

#include <gdal_priv.h>
#include <ogrsf_frmts.h>

#include <cctype>
#include <cmath>
#include <ctime>
#include <filesystem>
#include <functional>

#include "base/files.h"
#include "base/format.h"
#include "base/platform.h"
#include "base/text.h"
#include "gis/crs.h"
#include "gis/gis_error.h"
#include "output/output_table.h"

namespace zemo::gis {

namespace fs = std::filesystem;

namespace {

// DBF widths: X and Y hold S-JTSK and Gauss-Krüger values to a centimetre.
constexpr int kIdWidth = 10;
constexpr int kCoordinateWidth = 12, kZWidth = 8, kHeightWidth = 7, kRoseWidth = 6;

bool ends_with_dbf(const std::string& path) {
    if (path.size() < 4) return false;
    std::string end = path.substr(path.size() - 4);
    for (char& c : end) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return end == ".dbf";
}

// Writes into a private directory beside path, under path's own name,
// then renames onto path. write gets the temporary file's name (program
// text, Windows-1250) and returns an error text, empty on success.
void write_in_place(const std::string& path, bool overwrite,
                    const std::function<std::string(const std::string&)>& write) {
    const fs::path target = fs::path(path);
    std::error_code ec;
    if (fs::exists(target, ec) && !overwrite)
        throw GisError("Soubor " + path + " již existuje; přepsat jej lze volbou --prepsat");
    if (fs::is_directory(target, ec)) throw GisError("Soubor " + path + " nelze vytvořit: je to adresář");
    fs::path parent = target.parent_path();
    if (parent.empty()) parent = ".";
    const std::string parent_cp = utf8_to_cp1250(parent.string());
    const std::string dir = platform::make_private_directory(parent_cp, ".zemo-gis-");
    if (dir.empty())
        throw GisError("Soubor " + path + " nelze vytvořit (" + cp1250_to_utf8(parent_cp) + ": " +
                       cp1250_to_utf8(platform::error_text(platform::last_error())) + ")");
    const std::string temp = dir + utf8_to_cp1250(target.filename().string());
    const std::string failure = write(temp);
    int error = 0;
    if (failure.empty()) error = platform::rename_replacing(temp, utf8_to_cp1250(path));
    platform::remove_file(temp);
    platform::remove_directory(dir);
    if (!failure.empty()) throw GisError("Soubor " + path + " nelze zapsat: " + failure);
    if (error != 0)
        throw GisError("Soubor " + path + " nelze nahradit: " + cp1250_to_utf8(platform::error_text(error)));
}

std::string text_line(const Receptor& r) {
    return format("%s\t%.2f\t%.2f\t%.2f\t%.2f\t%d\n", r.id.c_str(), r.x, r.y, r.z, r.height, r.rose);
}

}  // namespace

double as_written(double value) { return std::stod(format("%.2f", value)); }

std::string receptor_fault(const Receptor& r) {
    const std::string who = "bod " + r.id + " (" + format("%.2f %.2f", r.x, r.y) + ")";
    if (r.id.empty() || r.id.size() > static_cast<std::size_t>(kIdWidth))
        return who + ": identifikátor musí mít 1 až 10 znaků";
    for (char c : r.id)
        if (c == ',' || c == ';' || c == '.' || c == '\t' || c == ' ' || static_cast<unsigned char>(c) < 32)
            return who + ": identifikátor nesmí obsahovat čárku, středník, tečku, mezeru ani tabulátor";
    if (!std::isfinite(r.x) || !std::isfinite(r.y) || std::abs(r.x) >= 1e9 || std::abs(r.y) >= 1e9)
        return who + ": souřadnice se nevejdou do tabulky";
    const double z = as_written(r.z), h = as_written(r.height);
    if (!(z > 0 && z < 2000)) return who + ": souřadnice Z " + format("%.2f", r.z) + " mimo hodnotu <0,2000>";
    if (!(h > 0 && h < 200)) return who + ": výška nad terénem " + format("%.2f", r.height) + " mimo hodnotu <0,200>";
    return {};
}

void write_receptor_table(const std::vector<Receptor>& receptors, const std::string& path, bool overwrite) {
    const bool dbf = ends_with_dbf(path);
    write_in_place(path, overwrite, [&](const std::string& temp) -> std::string {
        OutputTable table;
        if (!table.create(temp, temp, dbf, false)) return cp1250_to_utf8(platform::error_text(platform::last_error()));
        if (dbf) {
            const std::time_t now = std::time(nullptr);
            std::tm date{};
#ifdef _WIN32
            localtime_s(&date, &now);
#else
            localtime_r(&now, &date);
#endif
            table.begin_dbf(6, kIdWidth + 2 * kCoordinateWidth + kZWidth + kHeightWidth + kRoseWidth, date);
            table.add_field("ID", 'C', kIdWidth, 0);
            table.add_field("X", 'N', kCoordinateWidth, 2);
            table.add_field("Y", 'N', kCoordinateWidth, 2);
            table.add_field("Z", 'N', kZWidth, 2);
            table.add_field("VYSKA", 'N', kHeightWidth, 2);
            table.add_field("RUZICE", 'N', kRoseWidth, 0);
            table.end_fields();
            for (const Receptor& r : receptors) {
                table.begin_record();
                table.put_text(r.id, kIdWidth);
                table.put_number(r.x, kCoordinateWidth, 2);
                table.put_number(r.y, kCoordinateWidth, 2);
                table.put_number(r.z, kZWidth, 2);
                table.put_number(r.height, kHeightWidth, 2);
                table.put_number(r.rose, kRoseWidth, 0);
            }
            table.finish_dbf();
        } else {
            for (const Receptor& r : receptors) table.file().write_text(text_line(r));
        }
        if (!table.close()) return "zápis selhal";
        return {};
    });
}

void write_receptor_geopackage(const std::vector<Receptor>& receptors, int epsg, const std::string& path,
                               bool overwrite) {
    register_gdal();
    write_in_place(path, overwrite, [&](const std::string& temp) -> std::string {
        GDALDriver* driver = GetGDALDriverManager()->GetDriverByName("GPKG");
        if (!driver) return "GDAL nemá ovladač GPKG";
        const std::string name = cp1250_to_utf8(temp);
        platform::remove_file(temp);  // GDAL creates the file itself
        std::unique_ptr<GDALDataset> ds(driver->Create(name.c_str(), 0, 0, 0, GDT_Unknown, nullptr));
        if (!ds) return "GeoPackage nelze vytvořit";
        std::unique_ptr<OGRSpatialReference> srs;
        if (epsg != 0) srs = spatial_reference(epsg);
        OGRLayer* layer = ds->CreateLayer("body", srs.get(), wkbPoint, nullptr);
        if (!layer) return "vrstvu nelze vytvořit";
        OGRFieldDefn id("ID", OFTString);
        id.SetWidth(kIdWidth);
        OGRFieldDefn z("Z", OFTReal), vyska("VYSKA", OFTReal), ruzice("RUZICE", OFTInteger);
        for (OGRFieldDefn* f : {&id, &z, &vyska, &ruzice})
            if (layer->CreateField(f) != OGRERR_NONE) return "pole vrstvy nelze vytvořit";
        if (layer->StartTransaction() != OGRERR_NONE) return "zápis nelze zahájit";
        for (const Receptor& r : receptors) {
            OGRFeature feature(layer->GetLayerDefn());
            feature.SetField("ID", r.id.c_str());
            feature.SetField("Z", as_written(r.z));
            feature.SetField("VYSKA", as_written(r.height));
            feature.SetField("RUZICE", r.rose);
            OGRPoint point(as_written(r.x), as_written(r.y));
            feature.SetGeometry(&point);
            if (layer->CreateFeature(&feature) != OGRERR_NONE) return "prvek nelze zapsat";
        }
        if (layer->CommitTransaction() != OGRERR_NONE) return "zápis nelze dokončit";
        ds.reset();
        return {};
    });
}

}  // namespace zemo::gis
