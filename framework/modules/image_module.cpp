// The image module: RGBA images made from pixels, from encoded bytes or from a file, held as resources.
#include <filesystem>
#include <fstream>
#include <iterator>

#include "framework/app_core.h"
#include "framework/invoke_args.h"
#include "framework/modules/module_factories.h"

namespace zv::fw::modules {

namespace {

constexpr std::string_view kUnknownImageText = "image not found: ";
constexpr std::string_view kBadPixelsText =
    "the pixels do not fill the image: 4 bytes a pixel, width times height";
constexpr std::string_view kUnreadableText = "cannot read the image file: ";

std::expected<std::vector<std::uint8_t>, std::string> byte_list(const InvokeRequest& call,
                                                                std::string_view key) {
  if (const auto* bytes = std::get_if<std::vector<std::uint8_t>>(&call.payload)) return *bytes;
  auto value = args::required<nlohmann::json>(call, key);
  ZV_TRY(value);
  auto bad = [&] {
    return std::unexpected(args::invalid_args(key, call.name, "expected a sequence of bytes"));
  };
  if (!value->is_array()) return bad();
  std::vector<std::uint8_t> out;
  out.reserve(value->size());
  for (const auto& item : *value) {
    if (!item.is_number_integer() || item.get<std::int64_t>() < 0 || item.get<std::int64_t>() > 255)
      return bad();
    out.push_back(static_cast<std::uint8_t>(item.get<std::int64_t>()));
  }
  return out;
}

class ImageModule final : public Module {
 public:
  ImageModule(detail::AppCore& core, std::shared_ptr<ResourceTable> table)
      : core_(core), table_(std::move(table)) {}
  std::string_view name() const override { return "image"; }

  bool handle(std::string_view command, InvokeRequest& call) override {
    if (command == "new") return make(call), true;
    if (command == "from_bytes") {
      auto bytes = byte_list(call, "bytes");
      if (!bytes) return call.responder.reject(bytes.error()), true;
      return hold(call, core_.backend().decode_image(*bytes)), true;
    }
    if (command == "from_path") {
      auto path = args::required<std::string>(call, "path");
      if (!path) return call.responder.reject(path.error()), true;
      // Only a regular file has an end: a device or a pipe would hold the main thread for ever.
      std::error_code error;
      if (!std::filesystem::is_regular_file(*path, error)) {
        return call.responder.reject(std::string(kUnreadableText) + *path), true;
      }
      std::ifstream file(*path, std::ios::binary);
      if (!file) return call.responder.reject(std::string(kUnreadableText) + *path), true;
      std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(file)),
                                      std::istreambuf_iterator<char>());
      return hold(call, core_.backend().decode_image(bytes)), true;
    }
    if (command == "rgba" || command == "size") {
      auto rid = args::required<std::uint64_t>(call, "rid");
      if (!rid) return call.responder.reject(rid.error()), true;
      auto image = table_->get<Icon>(*rid);
      if (!image) return call.responder.reject(std::string(kUnknownImageText) + std::to_string(*rid)), true;
      if (command == "rgba") return call.responder.resolve(image->rgba), true;
      return call.responder.resolve({{"width", image->width}, {"height", image->height}}), true;
    }
    return false;
  }

 private:
  void make(InvokeRequest& call) {
    auto rgba = byte_list(call, "rgba");
    if (!rgba) return call.responder.reject(rgba.error());
    auto width = args::required<std::uint64_t>(call, "width");
    if (!width) return call.responder.reject(width.error());
    auto height = args::required<std::uint64_t>(call, "height");
    if (!height) return call.responder.reject(height.error());
    // Both sides are bounded, so that no product wraps: width times height fits, times 4 may not.
    if (*width > UINT32_MAX || *height > UINT32_MAX || rgba->size() % 4 != 0 ||
        rgba->size() / 4 != *width * *height) {
      return call.responder.reject(std::string(kBadPixelsText));
    }
    hold(call, Icon{.width = static_cast<std::uint32_t>(*width),
                    .height = static_cast<std::uint32_t>(*height),
                    .rgba = std::move(*rgba)});
  }

  void hold(InvokeRequest& call, std::expected<Icon, Error> image) {
    if (!image) return call.responder.reject(image.error().message);
    call.responder.resolve(table_->add(std::make_shared<Icon>(std::move(*image))));
  }

  detail::AppCore& core_;
  std::shared_ptr<ResourceTable> table_;
};

}  // namespace

std::unique_ptr<Module> image_module(detail::AppCore& core, std::shared_ptr<ResourceTable> table) {
  return std::make_unique<ImageModule>(core, std::move(table));
}

}  // namespace zv::fw::modules
