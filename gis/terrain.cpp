#include "gis/terrain.h"

#include <gdal_priv.h>

#include <algorithm>
#include <cmath>

#include "gis/gis_error.h"

namespace zemo::gis {

namespace {

// Reads at most this many cells (a DEM of 20,000 × 20,000 cells, 3.2 GB as
// doubles, is more than any town needs).
constexpr double kMostCells = 4e8;

}  // namespace

Terrain Terrain::open(const std::string& path, int project_epsg) {
    register_gdal();
    std::unique_ptr<GDALDataset> ds(GDALDataset::Open(path.c_str(), GDAL_OF_RASTER | GDAL_OF_READONLY));
    if (!ds) throw GisError("Model terénu nelze otevřít: " + path);
    if (ds->GetRasterCount() < 1) throw GisError("Model terénu " + path + " nemá žádné pásmo hodnot");
    double gt[6];
    if (ds->GetGeoTransform(gt) != CE_None) throw GisError("Model terénu " + path + " nemá georeferenci");
    if (gt[2] != 0 || gt[4] != 0 || !(gt[1] > 0) || !(gt[5] < 0))
        throw GisError("Model terénu " + path +
                       " je otočený nebo převrácený rastr; převeďte jej na rastr se severem "
                       "nahoře (gdalwarp)");
    Terrain t;
    t.path_ = path;
    t.columns_ = ds->GetRasterXSize();
    t.rows_ = ds->GetRasterYSize();
    if (static_cast<double>(t.columns_) * t.rows_ > kMostCells)
        throw GisError("Model terénu " + path +
                       " je příliš velký; ořízněte jej na oblast výpočtu (gdal_translate "
                       "-projwin)");
    t.origin_x_ = gt[0];
    t.origin_y_ = gt[3];
    t.dx_ = gt[1];
    t.dy_ = -gt[5];
    GDALRasterBand* band = ds->GetRasterBand(1);
    int has_no_data = 0;
    const double no_data = band->GetNoDataValue(&has_no_data);
    if (has_no_data) t.no_data_ = no_data;
    t.values_.resize(static_cast<std::size_t>(t.columns_) * t.rows_);
    if (band->RasterIO(GF_Read, 0, 0, t.columns_, t.rows_, t.values_.data(), t.columns_, t.rows_, GDT_Float64, 0, 0) !=
        CE_None)
        throw GisError("Model terénu " + path + " nelze přečíst");
    t.to_raster_ = std::make_shared<CoordinateTransform>(
        CoordinateTransform::out_of_project(ds->GetSpatialRef(), project_epsg, "Model terénu " + path));
    return t;
}

std::optional<double> Terrain::elevation(double x, double y) const {
    if (to_raster_ && !to_raster_->apply(x, y)) return std::nullopt;
    return elevation_in_raster(x, y);
}

std::optional<double> Terrain::elevation_in_raster(double x, double y) const {
    // Position in cells; the cell (c, r) covers [c, c+1) × [r, r+1) and its
    // centre is at (c + 0.5, r + 0.5).
    const double u = (x - origin_x_) / dx_;
    const double v = (origin_y_ - y) / dy_;
    if (!(u >= 0 && u <= columns_ && v >= 0 && v <= rows_)) return std::nullopt;
    const auto axis = [](double p, int n, int& low, double& weight) {
        double c = p - 0.5;  // in centre units
        c = std::clamp(c, 0.0, static_cast<double>(n - 1));
        low = std::min(static_cast<int>(std::floor(c)), std::max(n - 2, 0));
        weight = n > 1 ? c - low : 0.0;
    };
    int c0 = 0, r0 = 0;
    double wc = 0, wr = 0;
    axis(u, columns_, c0, wc);
    axis(v, rows_, r0, wr);
    const int c1 = std::min(c0 + 1, columns_ - 1), r1 = std::min(r0 + 1, rows_ - 1);
    double sum = 0;
    const int cs[2] = {c0, c1}, rs[2] = {r0, r1};
    const double wcs[2] = {1 - wc, wc}, wrs[2] = {1 - wr, wr};
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j) {
            const double w = wcs[i] * wrs[j];
            if (w == 0) continue;
            const double value = values_[static_cast<std::size_t>(rs[j]) * columns_ + cs[i]];
            if (!std::isfinite(value) || (no_data_ && value == *no_data_)) return std::nullopt;
            sum += w * value;
        }
    return sum;
}

Terrain Terrain::from_values(int columns, int rows, double origin_x, double origin_y, double dx, double dy,
                             std::vector<double> values, std::optional<double> no_data) {
    Terrain t;
    t.columns_ = columns;
    t.rows_ = rows;
    t.origin_x_ = origin_x;
    t.origin_y_ = origin_y;
    t.dx_ = dx;
    t.dy_ = dy;
    t.values_ = std::move(values);
    t.no_data_ = no_data;
    return t;
}

}  // namespace zemo::gis
