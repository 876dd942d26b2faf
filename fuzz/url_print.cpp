// Our URL parser's answer for each input file (the input, then NUL and a base, as the harness reads it),
// one JSON line each: {"file":..., "input":..., "base":..., "href":... or null}. For the differential run
// against another implementation (tools/url-differential.js).
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

#include <nlohmann/json.hpp>

#include "framework/url/url.h"

int main(int argc, char** argv) {
  for (int k = 1; k < argc; ++k) {
    std::ifstream in(argv[k], std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::size_t nul = text.find('\0');
    nlohmann::json line{{"file", argv[k]},
                        {"input", text.substr(0, nul)},
                        {"base", nullptr},
                        {"href", nullptr}};
    std::optional<zv::url::Url> url;
    if (nul == std::string::npos) {
      url = zv::url::parse(text);
    } else {
      line["base"] = text.substr(nul + 1);
      if (auto base = zv::url::parse(text.substr(nul + 1))) url = zv::url::parse(text.substr(0, nul), &*base);
      else line["base_failed"] = true;
    }
    if (url) line["href"] = url->href();
    std::cout << line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << "\n";
  }
  return 0;
}
