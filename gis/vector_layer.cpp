#include "gis/vector_layer.h"

#include <filesystem>

#include "gis/gis_error.h"

namespace zemo::gis {

void split_layer_spec(const std::string& spec, std::string& file, std::string& layer) {
    file = spec;
    layer.clear();
    const std::size_t colon = spec.rfind(':');
    if (colon == std::string::npos || colon < 2 || colon + 1 == spec.size()) return;
    // A name that is a file as a whole (a path with a colon in it) stays one.
    std::error_code ec;
    if (std::filesystem::exists(std::filesystem::path(spec), ec)) return;
    file = spec.substr(0, colon);
    layer = spec.substr(colon + 1);
}

VectorLayer VectorLayer::open(const std::string& spec, int project_epsg) {
    register_gdal();
    std::string file, layer_name;
    split_layer_spec(spec, file, layer_name);
    VectorLayer v;
    v.name_ = spec;
    v.dataset_.reset(GDALDataset::Open(file.c_str(), GDAL_OF_VECTOR | GDAL_OF_READONLY));
    if (!v.dataset_) throw GisError("Vrstvu nelze otevřít: " + file);
    v.layer_ = layer_name.empty() ? v.dataset_->GetLayer(0) : v.dataset_->GetLayerByName(layer_name.c_str());
    if (!v.layer_)
        throw GisError(layer_name.empty() ? "Soubor " + file + " nemá žádnou vrstvu"
                                          : "Soubor " + file + " nemá vrstvu " + layer_name);
    if (layer_name.empty()) v.name_ = file + ":" + v.layer_->GetName();
    v.count_ = v.layer_->GetFeatureCount(TRUE);
    if (v.count_ <= 0) throw GisError("Vrstva " + v.name_ + " je prázdná");
    v.to_project_ = std::make_shared<CoordinateTransform>(
        CoordinateTransform::into_project(v.layer_->GetSpatialRef(), project_epsg, "Vrstva " + v.name_));
    return v;
}

void VectorLayer::for_each(const std::function<void(OGRFeature&, const OGRGeometry*)>& visit) const {
    layer_->ResetReading();
    for (;;) {
        std::unique_ptr<OGRFeature> feature(layer_->GetNextFeature());
        if (!feature) break;
        const OGRGeometry* geometry = feature->GetGeometryRef();
        std::unique_ptr<OGRGeometry> moved;
        if (geometry && !to_project_->is_identity()) {
            moved.reset(geometry->clone());
            if (moved->transform(to_project_->transformation()) != OGRERR_NONE)
                throw GisError("Vrstva " + name_ + ", prvek " + std::to_string(feature->GetFID()) +
                               ": souřadnice nelze převést do systému projektu");
            geometry = moved.get();
        }
        visit(*feature, geometry);
    }
}

}  // namespace zemo::gis
