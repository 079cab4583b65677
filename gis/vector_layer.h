// A vector layer of a GeoPackage or a Shapefile (anything GDAL reads) with
// its features' geometries in the project's coordinate system.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include <ogrsf_frmts.h>

#include "gis/crs.h"

namespace zemo::gis {

class VectorLayer {
public:
    // spec: "FILE" (the file's only or first layer) or "FILE:LAYER"
    // (UTF-8). The layer's system must be known when the project has one
    // (project_epsg), and absent when it has none. An empty layer is
    // refused. Throws GisError.
    static VectorLayer open(const std::string& spec, int project_epsg);

    // Calls visit for every feature in the layer's order with its geometry
    // in the project's system (nullptr when the feature has none). Throws
    // GisError for a geometry that cannot be transformed.
    void for_each(const std::function<void(OGRFeature& feature, const OGRGeometry* geometry)>& visit) const;

    const std::string& name() const { return name_; }  // "FILE:LAYER" for messages
    OGRLayer& layer() const { return *layer_; }
    long long feature_count() const { return count_; }

private:
    std::shared_ptr<GDALDataset> dataset_;
    OGRLayer* layer_ = nullptr;
    std::string name_;
    long long count_ = 0;
    std::shared_ptr<CoordinateTransform> to_project_;
};

// The file and layer parts of a spec: a ':' after the first two characters
// (so "C:\..." keeps its drive) separates a layer name that names no file.
void split_layer_spec(const std::string& spec, std::string& file, std::string& layer);

}  // namespace zemo::gis
