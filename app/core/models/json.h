#pragma once
// The one JSON value type of the application: keeps key order both ways and integers
// apart from reals.

#include <nlohmann/json.hpp>

#include <stdexcept>
#include <string>
#include <vector>

namespace zorvane {

using Json = nlohmann::ordered_json;
using JsonRows = std::vector<Json>;  // a list of JSON objects

// A reply that does not have the shape its reader needs (a list that is not a list, a
// row that is not an object). Screens show it with their generic failure text.
class TypeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace zorvane
