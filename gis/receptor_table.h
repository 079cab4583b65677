// Receptor tables as zemo reads them: text (no header line; identifier, X,
// Y, Z, height above terrain, wind-rose identifier; tab-separated, decimal
// point, Windows-1250, CR LF) or DBF (exactly ID, X, Y, Z, VYSKA, RUZICE),
// and the same points as a GeoPackage layer. Every file is written under a
// name of its own beside its place and put in place only when complete, so
// a failure leaves an earlier file as it was.
#pragma once

#include <string>
#include <vector>

namespace zemo::gis {

struct Receptor {
    std::string id;  // at most 10 characters, none of , ; . tab
    double x = 0, y = 0, z = 0, height = 0;
    int rose = 0;  // the rose identifier of the project's rose table
};

// The values as the tables hold them: coordinates, Z and height to a
// centimetre (so that every check is made on what zemo will read).
inline constexpr int kTableDecimals = 2;
double as_written(double value);

// The first receptor zemo would count as an error (Z outside (0, 2000),
// height outside (0, 200), checked on the written values), or an
// identifier that would not fit or would change the table's conventions:
// its text, empty when every receptor is sound.
std::string receptor_fault(const Receptor& r);

// Writes the table: DBF when the path ends in ".dbf" (any case), else
// text. An existing file is replaced only with overwrite. Throws GisError.
void write_receptor_table(const std::vector<Receptor>& receptors, const std::string& path, bool overwrite);

// Writes the GeoPackage layer "body" (a point per receptor with ID, Z,
// VYSKA and RUZICE) in the system EPSG epsg (0: none). Throws GisError.
void write_receptor_geopackage(const std::vector<Receptor>& receptors, int epsg, const std::string& path,
                               bool overwrite);

}  // namespace zemo::gis
