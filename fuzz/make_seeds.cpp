// Writes the harnesses' seed corpora: the conformance vectors' URLs and patterns, and the test tables'
// texts kept in seeds/ (one JSON string per line; '#' starts a comment line).
//   zv_fuzz_seeds <conformance folder> <seeds folder> <output folder>
// makes <output folder>/<harness>/ for every harness, each seed a file of its own.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

class Corpus {
 public:
  Corpus(const fs::path& root, const std::string& name) : dir_(root / name) { fs::create_directories(dir_); }
  void add(const std::string& bytes) {
    std::ofstream out(dir_ / ("seed-" + std::to_string(count_++)), std::ios::binary);
    out << bytes;
  }
  std::size_t count() const { return count_; }

 private:
  fs::path dir_;
  std::size_t count_ = 0;
};

json load(const fs::path& file) {
  std::ifstream in(file);
  if (!in) return json();
  return json::parse(in, nullptr, false);
}

std::vector<std::string> seed_lines(const fs::path& file) {
  std::vector<std::string> seeds;
  std::ifstream in(file);
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    const json value = json::parse(line, nullptr, false);
    if (!value.is_string()) {
      std::cerr << file << ": not a JSON string: " << line << "\n";
      std::exit(1);
    }
    seeds.push_back(value.get<std::string>());
  }
  return seeds;
}

// UTF-8 to UTF-16LE, for the vault's blobs (the seeds are valid UTF-8).
std::string utf16le(const std::string& text) {
  std::string out;
  auto unit = [&](unsigned u) {
    out.push_back(static_cast<char>(u & 0xFF));
    out.push_back(static_cast<char>(u >> 8));
  };
  for (std::size_t i = 0; i < text.size();) {
    const unsigned char c = text[i];
    unsigned cp = c;
    std::size_t n = 1;
    if (c >= 0xF0) {
      cp = c & 0x07;
      n = 4;
    } else if (c >= 0xE0) {
      cp = c & 0x0F;
      n = 3;
    } else if (c >= 0xC0) {
      cp = c & 0x1F;
      n = 2;
    }
    for (std::size_t k = 1; k < n && i + k < text.size(); ++k) cp = (cp << 6) | (text[i + k] & 0x3F);
    i += n;
    if (cp >= 0x10000) {
      cp -= 0x10000;
      unit(0xD800 + (cp >> 10));
      unit(0xDC00 + (cp & 0x3FF));
    } else {
      unit(cp);
    }
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::cerr << "usage: zv_fuzz_seeds <conformance folder> <seeds folder> <output folder>\n";
    return 2;
  }
  const fs::path conformance = argv[1], seeds = argv[2], out = argv[3];

  Corpus url(out, "url_parser_fuzz");
  for (const auto& s : seed_lines(seeds / "url_parser.txt")) url.add(s);
  const json urls = load(conformance / "urltestdata.json");
  if (!urls.is_array()) {
    std::cerr << "cannot read " << conformance / "urltestdata.json"
              << "\n";
    return 1;
  }
  for (const auto& entry : urls) {
    if (!entry.is_object() || !entry.contains("input") || !entry["input"].is_string()) continue;
    std::string seed = entry["input"].get<std::string>();
    if (entry.contains("base") && entry["base"].is_string())
      seed += std::string(1, '\0') + entry["base"].get<std::string>();
    url.add(seed);
  }

  Corpus pattern(out, "url_pattern_fuzz");
  for (const auto& s : seed_lines(seeds / "url_pattern.txt")) pattern.add(s);
  const json patterns = load(conformance / "urlpatterntestdata.json");
  if (!patterns.is_array()) {
    std::cerr << "cannot read " << conformance / "urlpatterntestdata.json"
              << "\n";
    return 1;
  }
  for (const auto& entry : patterns) {
    if (!entry.is_object() || !entry.contains("pattern") || !entry["pattern"].is_array()) continue;
    const json& args = entry["pattern"];
    if (args.empty()) continue;
    unsigned char mode = 0;
    std::string text;
    if (args[0].is_string()) text = args[0].get<std::string>();
    else if (args[0].is_object()) {
      mode |= 1;
      text = args[0].dump(-1, ' ', false, json::error_handler_t::replace);
    } else continue;
    std::string pattern_base;
    for (std::size_t k = 1; k < args.size(); ++k) {
      if (args[k].is_string()) pattern_base = args[k].get<std::string>();
      if (args[k].is_object() && args[k].value("ignoreCase", false)) mode |= 4;
    }
    std::string input, input_base;
    if (entry.contains("inputs") && entry["inputs"].is_array() && !entry["inputs"].empty()) {
      const json& inputs = entry["inputs"];
      if (inputs[0].is_string()) input = inputs[0].get<std::string>();
      else if (inputs[0].is_object()) {
        mode |= 2;
        input = inputs[0].dump(-1, ' ', false, json::error_handler_t::replace);
      }
      if (inputs.size() > 1 && inputs[1].is_string()) input_base = inputs[1].get<std::string>();
    }
    // A constructor string's base and an input's base share the last field; the pattern's goes first.
    std::string seed = std::string(1, static_cast<char>(mode)) + text + std::string(1, '\0') + input;
    if (!pattern_base.empty()) seed += std::string(1, '\0') + pattern_base;
    else if (!input_base.empty()) seed += std::string(1, '\0') + input_base;
    pattern.add(seed);
  }

  Corpus record(out, "shared_record_fuzz"), blob(out, "vault_blob_fuzz");
  for (const auto& s : seed_lines(seeds / "shared_record.txt")) {
    record.add(s);
    blob.add(utf16le(s));
  }
  Corpus marker(out, "signout_marker_fuzz");
  for (const auto& s : seed_lines(seeds / "signout_marker.txt")) marker.add(s);
  Corpus reply(out, "http_reply_fuzz");
  for (const auto& s : seed_lines(seeds / "http_reply.txt")) reply.add(s);
  Corpus bridge(out, "bridge_message_fuzz");
  for (const auto& s : seed_lines(seeds / "bridge_message.txt")) bridge.add(s);

  // Nesting far past any bound, so that each harness starts at depths that could exhaust a stack.
  const std::string deep = std::string(100000, '[') + std::string(100000, ']');
  bridge.add(R"({"k":"KEY","id":1,"c":"take_args","a":{"j":)" + deep + "}}");
  bridge.add(R"({"k":"KEY","id":1,"c":"plugin:path|join","a":{"paths":)" + deep + "}}");
  reply.add(R"({"token":)" + deep + "}");
  record.add(R"({"v":1,"user_id":"u1","refresh_token":"abcdefghijklmnop","x":)" + deep + "}");

  Corpus installer(out, "installer_name_fuzz");
  for (const auto& s : seed_lines(seeds / "installer_name.txt")) installer.add(s);
  Corpus chunk(out, "update_base64_fuzz");
  for (const auto& s : seed_lines(seeds / "update_base64.txt")) chunk.add(s);

  // Small images of the kinds pages send as icons: PNG, ICO, and a PNG cut short.
  Corpus image(out, "image_decoder_fuzz");
  const std::string png = std::string(
      "\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x00\x01\x00\x00\x00\x01"
      "\x08\x06\x00\x00\x00\x1f\x15\xc4\x89\x00\x00\x00\x0d\x49\x44\x41\x54\x78\x9c\x63\xf8\xcf\xc0\xf0"
      "\x1f\x00\x05\x00\x01\xff\x89\x99\x3d\x1d\x00\x00\x00\x00\x49\x45\x4e\x44\xae\x42\x60\x82",
      70);
  image.add(png);
  image.add(png.substr(0, 40));
  std::string ico("\0\0\x01\0\x01\0\x01\x01\0\0\x01\0\x20\0", 14);
  const std::uint32_t png_size = png.size(), offset = 22;
  for (int k = 0; k < 4; ++k) ico.push_back(static_cast<char>((png_size >> (8 * k)) & 0xFF));
  for (int k = 0; k < 4; ++k) ico.push_back(static_cast<char>((offset >> (8 * k)) & 0xFF));
  image.add(ico + png);

  std::printf(
      "seeds: url %zu, pattern %zu, record %zu, blob %zu, marker %zu, reply %zu, bridge %zu, installer %zu, "
      "chunk %zu\n",
      url.count(), pattern.count(), record.count(), blob.count(), marker.count(), reply.count(),
      bridge.count(), installer.count(), chunk.count());
  return 0;
}
