// A refusal of a GIS tool: what() is a Czech text in UTF-8, shown as it
// stands (after "*** ").
#pragma once

#include <stdexcept>

namespace zemo::gis {

class GisError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace zemo::gis
