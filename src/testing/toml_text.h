// Project-file text for tests.
#pragma once

#include <string>

namespace testing_support {

/// A TOML basic string, quotes included, that reads back as exactly the text: quotes and
/// backslashes escaped, control characters as \uXXXX, everything else as it is.
std::string TomlString(const std::string& text);

}  // namespace testing_support
