// The terrain elevation of a point from a raster GDAL reads (a GeoTIFF
// DEM): the point transformed into the raster's system and the elevation
// interpolated bilinearly between the four cell centres around it. A point
// outside the raster, or next to a no-data cell, has no elevation; nothing
// is ever made up for it.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "gis/crs.h"

namespace zemo::gis {

class Terrain {
public:
    // Opens the raster (UTF-8 path; band 1) and reads it whole. Its system
    // must be known when the project has one (project_epsg), and absent
    // when it has none. Throws GisError.
    static Terrain open(const std::string& path, int project_epsg);

    // The elevation at a point of the project's coordinates, or none.
    std::optional<double> elevation(double x, double y) const;

    // The elevation at a point of the raster's own coordinates, or none:
    // within the outer half cells the nearest centres along that axis are
    // used (no extrapolation); outside the raster, none.
    std::optional<double> elevation_in_raster(double x, double y) const;

    const std::string& path() const { return path_; }

    // A raster given by its values, for the interpolation's tests: row 0 at
    // the top (origin_y the top edge), cell size dx by dy (dy > 0 down).
    static Terrain from_values(int columns, int rows, double origin_x, double origin_y, double dx, double dy,
                               std::vector<double> values, std::optional<double> no_data);

private:
    std::string path_;
    int columns_ = 0, rows_ = 0;
    // geo = origin + column * dx (x), origin_y - row * dy (y), a north-up
    // raster; a rotated geotransform is refused on opening.
    double origin_x_ = 0, origin_y_ = 0, dx_ = 1, dy_ = 1;
    std::vector<double> values_;  // row by row from the top
    std::optional<double> no_data_;
    std::shared_ptr<CoordinateTransform> to_raster_;  // project -> raster
};

}  // namespace zemo::gis
