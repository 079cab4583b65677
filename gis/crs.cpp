#include "gis/crs.h"

#include <gdal_priv.h>

#include <cctype>
#include <string>

#include "gis/gis_error.h"
#include "input/project_file.h"

namespace zemo::gis {

void register_gdal() {
    static const bool registered = [] {
        GDALAllRegister();
        return true;
    }();
    (void)registered;
}

int project_epsg(int projection, int crs_option) {
    if (crs_option != 0) return crs_option;
    if (projection == kProjectionJtsk) return 5514;
    if (projection == kProjectionS42) return 28403;
    return 0;
}

int parse_crs_option(const std::string& text) {
    std::string digits = text;
    if (digits.size() > 5 && (digits.compare(0, 5, "EPSG:") == 0 || digits.compare(0, 5, "epsg:") == 0))
        digits = digits.substr(5);
    bool ok = !digits.empty() && digits.size() <= 6;
    for (char c : digits) ok = ok && std::isdigit(static_cast<unsigned char>(c));
    if (!ok) throw GisError("Chybný souřadnicový systém --crs " + text + " (zadejte např. EPSG:5514)");
    const int code = std::stoi(digits);
    spatial_reference(code);  // refuses a code PROJ does not know
    return code;
}

std::unique_ptr<OGRSpatialReference> spatial_reference(int epsg) {
    auto srs = std::make_unique<OGRSpatialReference>();
    if (epsg <= 0 || srs->importFromEPSG(epsg) != OGRERR_NONE)
        throw GisError("Souřadnicový systém EPSG:" + std::to_string(epsg) + " nelze vytvořit (PROJ jej nezná)");
    srs->SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
    return srs;
}

namespace {

// The project's system, after the refusals both directions share; nullptr
// when neither side has a system.
// A system that names no place on the earth (GeoPackage's "Undefined
// Cartesian SRS", a local engineering system) is no system to transform.
bool known_system(const OGRSpatialReference* srs) {
    if (!srs || srs->IsEmpty() || srs->IsLocal() || !(srs->IsProjected() || srs->IsGeographic())) return false;
    // A GeoPackage layer made without a system gets GDAL's "Undefined
    // geographic SRS" (srs_id 0) or "Undefined Cartesian SRS" (-1).
    const char* name = srs->GetName();
    return !(name && std::string(name).rfind("Undefined", 0) == 0);
}

std::unique_ptr<OGRSpatialReference> checked_project_system(const OGRSpatialReference* given, int project_epsg,
                                                            const std::string& what) {
    const OGRSpatialReference* data = known_system(given) ? given : nullptr;
    if (project_epsg == 0) {
        if (data)
            throw GisError(what +
                           " má souřadnicový systém, projekt (JINA) žádný: zadejte systém projektu volbou --crs");
        return nullptr;
    }
    if (!data)
        throw GisError(what + " nemá známý souřadnicový systém (projekt je v EPSG:" + std::to_string(project_epsg) +
                       ")");
    return spatial_reference(project_epsg);
}

OGRCoordinateTransformation* make_transformation(const OGRSpatialReference& from, const OGRSpatialReference& to,
                                                 int project_epsg, const std::string& what) {
    OGRSpatialReference a(from), b(to);
    a.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
    b.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
    if (a.IsSame(&b)) return nullptr;
    OGRCoordinateTransformation* t = OGRCreateCoordinateTransformation(&a, &b);
    if (!t) throw GisError(what + ": souřadnice nelze převést z/do EPSG:" + std::to_string(project_epsg) + " (PROJ)");
    return t;
}

}  // namespace

CoordinateTransform CoordinateTransform::into_project(const OGRSpatialReference* from, int project_epsg,
                                                      const std::string& what) {
    CoordinateTransform ct;
    const auto project = checked_project_system(from, project_epsg, what);
    if (project) ct.transform_.reset(make_transformation(*from, *project, project_epsg, what));
    return ct;
}

CoordinateTransform CoordinateTransform::out_of_project(const OGRSpatialReference* to, int project_epsg,
                                                        const std::string& what) {
    CoordinateTransform ct;
    const auto project = checked_project_system(to, project_epsg, what);
    if (project) ct.transform_.reset(make_transformation(*project, *to, project_epsg, what));
    return ct;
}

CoordinateTransform::CoordinateTransform() = default;
CoordinateTransform::~CoordinateTransform() = default;
CoordinateTransform::CoordinateTransform(CoordinateTransform&&) noexcept = default;
CoordinateTransform& CoordinateTransform::operator=(CoordinateTransform&&) noexcept = default;

bool CoordinateTransform::apply(double& x, double& y) const {
    if (!transform_) return true;
    return transform_->Transform(1, &x, &y) != 0;
}

}  // namespace zemo::gis
