// Coordinate systems of a project and of the GIS data laid over it, through
// GDAL/OGR (PROJ underneath). Every system here has x the easting and y the
// northing, whatever its EPSG axis order is (Gauss-Krüger lists the
// northing first).
#pragma once

#include <memory>
#include <string>

#include <ogr_spatialref.h>

namespace zemo::gis {

// GDAL's formats and drivers, registered once.
void register_gdal();

// The EPSG code of a project's coordinates: 5514 (S-JTSK / Krovak East
// North) for JTSK, 28403 (Pulkovo 1942 / Gauss-Krüger zone 3) for S42. A
// JINA project has none (0) unless the user names one (crs_option, the
// code of --crs; 0 when not given), which also overrides the others.
int project_epsg(int projection, int crs_option);

// The code of a --crs value: "EPSG:5514" or "5514". Throws GisError.
int parse_crs_option(const std::string& text);

// The system of an EPSG code, x the easting. Throws GisError.
std::unique_ptr<OGRSpatialReference> spatial_reference(int epsg);

// A transformation of coordinates between two systems; the identity when
// both are the same system (or when neither has one).
class CoordinateTransform {
public:
    // Into the project's system. from: the data's system (nullptr: none);
    // project_epsg 0: the project has none. Refuses (GisError) a data set
    // in an unknown system under a project that has one, and a data set
    // with a system under a project without one (what: the data set, for
    // the message).
    static CoordinateTransform into_project(const OGRSpatialReference* from, int project_epsg, const std::string& what);
    // Out of the project's system into the data's (the same refusals).
    static CoordinateTransform out_of_project(const OGRSpatialReference* to, int project_epsg, const std::string& what);
    CoordinateTransform();
    ~CoordinateTransform();
    CoordinateTransform(CoordinateTransform&&) noexcept;
    CoordinateTransform& operator=(CoordinateTransform&&) noexcept;

    bool is_identity() const { return !transform_; }
    // Transforms in place; false when the point cannot be transformed.
    bool apply(double& x, double& y) const;
    // The transformation itself (nullptr for the identity), for geometries.
    OGRCoordinateTransformation* transformation() const { return transform_.get(); }

private:
    std::unique_ptr<OGRCoordinateTransformation> transform_;
};

}  // namespace zemo::gis
