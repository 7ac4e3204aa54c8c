// A small JSON value with a strict parser and a writer, enough for clptool's clip descriptions.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace gw::clptool {

struct Json {
    enum class Kind { Null, Bool, Number, String, Array, Object };
    Kind kind = Kind::Null;
    bool boolean = false;
    double number = 0;
    std::string text;
    std::vector<Json> items;
    std::map<std::string, Json> fields;

    // The field of an object, or nullptr when missing or when this is no object.
    const Json* find(const std::string& name) const;
};

// Parses a whole document; on failure returns false with a reason naming the byte offset.
bool ParseJson(const std::string& source, Json& out, std::string& reason);

// Formats a number as JSON: integers without a fraction, other finite values with enough digits to
// read back exactly, non-finite values as null.
std::string JsonNumber(double value);
// Quotes a string for JSON.
std::string JsonString(const std::string& value);

}  // namespace gw::clptool
