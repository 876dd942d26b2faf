#pragma once
// Processing of the dictionary form of URL patterns: fills in what a base URL supplies and, for a
// dictionary that describes a URL to match (rather than a pattern), canonicalizes each component.
#include <expected>
#include <string>

#include "framework/url/url_pattern.h"

namespace zv::url::pattern {

enum class InitType {
  Pattern,  // component patterns; components left out stay absent
  Url,      // component texts of a URL to match; components left out become ""
};

std::expected<UrlPatternInit, std::string> process_init(const UrlPatternInit& init, InitType type);

}  // namespace zv::url::pattern
