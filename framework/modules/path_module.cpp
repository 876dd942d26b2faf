// The path module: path texts joined, split and resolved, and the application's base directories.
#include <filesystem>

#include "framework/invoke_args.h"
#include "framework/modules/module_factories.h"
#include "framework/modules/path_ops.h"

namespace zv::fw::modules {

namespace {

constexpr std::string_view kUnknownDirectoryText = "unknown path";

std::expected<std::vector<std::string>, std::string> string_list(const InvokeRequest& call,
                                                                 std::string_view key) {
  auto value = args::required<nlohmann::json>(call, key);
  ZV_TRY(value);
  std::vector<std::string> out;
  if (!value->is_array())
    return std::unexpected(args::invalid_args(key, call.name, "expected a sequence of strings"));
  for (const auto& item : *value) {
    if (!item.is_string())
      return std::unexpected(args::invalid_args(key, call.name, "expected a sequence of strings"));
    out.push_back(item.get<std::string>());
  }
  return out;
}

class PathModule final : public Module {
 public:
  std::string_view name() const override { return "path"; }

  bool handle(std::string_view command, InvokeRequest& call) override {
    auto one = [&](auto op) {
      auto path = args::required<std::string>(call, "path");
      if (!path) return call.responder.reject(path.error());
      call.responder.resolve(op(*path));
    };
    if (command == "normalize") return one([](const std::string& p) { return paths::normalize(p); }), true;
    if (command == "dirname") return one([](const std::string& p) { return paths::dirname(p); }), true;
    if (command == "extname") return one([](const std::string& p) { return paths::extname(p); }), true;
    if (command == "is_absolute")
      return one([](const std::string& p) { return paths::is_absolute(p); }), true;
    if (command == "basename") {
      auto ext = args::optional<std::string>(call, "ext");
      if (!ext) return call.responder.reject(ext.error()), true;
      return one([&](const std::string& p) { return paths::basename(p, ext->value_or("")); }), true;
    }
    if (command == "join" || command == "resolve") {
      auto parts = string_list(call, "paths");
      if (!parts) return call.responder.reject(parts.error()), true;
      if (command == "join") return call.responder.resolve(paths::join(*parts)), true;
      std::error_code error;
      auto cwd = std::filesystem::current_path(error);
      return call.responder.resolve(paths::resolve(*parts, error ? "/" : cwd.string())), true;
    }
    if (command == "resolve_directory") {
      auto directory = args::required<std::uint64_t>(call, "directory");
      if (!directory) return call.responder.reject(directory.error()), true;
      auto rest = args::optional<std::string>(call, "path");
      if (!rest) return call.responder.reject(rest.error()), true;
      std::optional<std::string> base;
      if (*directory >= 1 && *directory <= static_cast<std::uint64_t>(paths::BaseDirectory::Template)) {
        base = paths::base_directory(static_cast<paths::BaseDirectory>(*directory),
                                     call.app.context().config.identifier);
      }
      if (!base) return call.responder.reject(std::string(kUnknownDirectoryText)), true;
      std::string path = rest->value_or("");
      return call.responder.resolve(path.empty() ? *base : paths::join({*base, path})), true;
    }
    return false;
  }
};

}  // namespace

std::unique_ptr<Module> path_module() { return std::make_unique<PathModule>(); }

}  // namespace zv::fw::modules
