#include "manifest/permission_manifests.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace zv::manifest {
namespace {

using fw::acl::DefaultPermissionSet;
using fw::acl::ManifestMap;
using fw::acl::PermissionEntry;
using fw::acl::PermissionManifest;

// The application's own commands.
constexpr std::string_view kAppCommands =
    "sulo_devtools sulo_private_window sulo_set_options tts_available tts_speak tts_stop zelvi_app_ready "
    "zelvi_gate_open zelvi_gate_show zelvi_open_app_window zelvi_open_window zelvi_signin_forget "
    "zelvi_signin_forget_here zelvi_signin_mint zelvi_signin_share zelvi_signin_state zelvi_update_begin "
    "zelvi_update_chunk zelvi_update_install zelvi_window_ctl";

// A framework module: its commands, and the commands its default set allows, in the set's own order.
struct ModuleData {
  std::string_view module;
  std::string_view commands;
  std::string_view default_set;
};

constexpr ModuleData kFrameworkModules[] = {
    {"app",
     "app_hide app_show bundle_type default_window_icon fetch_data_store_identifiers framework_version "
     "identifier name register_listener remove_data_store remove_listener set_app_theme set_dock_visibility "
     "supports_multiple_windows version",
     "version name framework_version identifier bundle_type register_listener remove_listener "
     "supports_multiple_windows"},
    {"event", "emit emit_to listen unlisten", "listen unlisten emit emit_to"},
    {"image", "from_bytes from_path new rgba size", "new from_bytes from_path rgba size"},
    {"menu",
     "append create_default get insert is_checked is_enabled items new popup prepend remove remove_at "
     "set_accelerator set_as_app_menu set_as_help_menu_for_nsapp set_as_window_menu "
     "set_as_windows_menu_for_nsapp set_checked set_enabled set_icon set_text text",
     "new append prepend insert remove remove_at items get popup create_default set_as_app_menu "
     "set_as_window_menu text set_text is_enabled set_enabled set_accelerator set_as_windows_menu_for_nsapp "
     "set_as_help_menu_for_nsapp is_checked set_checked set_icon"},
    {"path", "basename dirname extname is_absolute join normalize resolve resolve_directory",
     "resolve_directory resolve normalize join dirname extname basename is_absolute"},
    {"resources", "close", "close"},
    {"tray",
     "get_by_id new remove_by_id set_icon set_icon_as_template set_icon_with_as_template set_menu "
     "set_show_menu_on_left_click set_temp_dir_path set_title set_tooltip set_visible",
     "new get_by_id remove_by_id set_icon set_menu set_tooltip set_title set_visible set_temp_dir_path "
     "set_icon_as_template set_icon_with_as_template set_show_menu_on_left_click"},
    {"webview",
     "clear_all_browsing_data create_webview create_webview_window get_all_webviews internal_toggle_devtools "
     "print reparent set_webview_auto_resize set_webview_background_color set_webview_focus "
     "set_webview_position set_webview_size set_webview_zoom webview_close webview_hide webview_position "
     "webview_show webview_size",
     "get_all_webviews webview_position webview_size internal_toggle_devtools"},
    {"window",
     "activity_name available_monitors center close create current_monitor cursor_position destroy "
     "get_all_windows hide inner_position inner_size internal_toggle_maximize is_always_on_top is_closable "
     "is_decorated is_enabled is_focused is_fullscreen is_maximizable is_maximized is_minimizable "
     "is_minimized is_resizable is_visible maximize minimize monitor_from_point outer_position outer_size "
     "primary_monitor request_user_attention scale_factor scene_identifier set_always_on_bottom "
     "set_always_on_top set_background_color set_badge_count set_badge_label set_closable "
     "set_content_protected set_cursor_grab set_cursor_icon set_cursor_position set_cursor_visible "
     "set_decorations set_effects set_enabled set_focus set_focusable set_fullscreen set_icon "
     "set_ignore_cursor_events set_max_size set_maximizable set_min_size set_minimizable set_overlay_icon "
     "set_position set_progress_bar set_resizable set_shadow set_simple_fullscreen set_size "
     "set_size_constraints set_skip_taskbar set_theme set_title set_title_bar_style "
     "set_visible_on_all_workspaces show start_dragging start_resize_dragging theme title toggle_maximize "
     "unmaximize unminimize",
     "get_all_windows scale_factor inner_position outer_position inner_size outer_size is_fullscreen "
     "is_minimized is_maximized is_focused is_decorated is_resizable is_maximizable is_minimizable "
     "is_closable is_visible is_enabled title current_monitor primary_monitor monitor_from_point "
     "available_monitors cursor_position theme is_always_on_top activity_name scene_identifier "
     "internal_toggle_maximize"},
};

// The order in which the "core" default set names the modules' default sets.
constexpr std::string_view kCoreDefaultOrder = "path event window webview app image resources menu tray";

std::vector<std::string_view> words(std::string_view text) {
  std::vector<std::string_view> out;
  while (!text.empty()) {
    const std::size_t end = std::min(text.find(' '), text.size());
    if (end > 0) out.push_back(text.substr(0, end));
    text.remove_prefix(std::min(end + 1, text.size()));
  }
  return out;
}

// The permissions map of a manifest: for every command one "allow-" and one "deny-" permission.
std::map<std::string, PermissionEntry> command_permissions(std::string_view commands) {
  std::map<std::string, PermissionEntry> permissions;
  const auto add = [&](std::string identifier, std::vector<std::string> allowed,
                       std::vector<std::string> denied) {
    PermissionEntry entry;
    entry.identifier = identifier;
    entry.allowed_commands = std::move(allowed);
    entry.denied_commands = std::move(denied);
    permissions.emplace(std::move(identifier), std::move(entry));
  };
  const std::vector<std::string_view> names = words(commands);
  for (std::string_view command : names)
    add(permission_identifier("allow-", command), {std::string(command)}, {});
  for (std::string_view command : names)
    add(permission_identifier("deny-", command), {}, {std::string(command)});
  return permissions;
}

DefaultPermissionSet default_set(std::vector<std::string> members) {
  return DefaultPermissionSet{.identifier = "default", .description = "", .members = std::move(members)};
}

}  // namespace

std::string permission_identifier(std::string_view prefix, std::string_view command) {
  std::string identifier(prefix);
  identifier.append(command);
  std::replace(identifier.begin() + static_cast<std::ptrdiff_t>(prefix.size()), identifier.end(), '_', '-');
  return identifier;
}

ManifestMap build_permission_manifests() {
  ManifestMap manifests;

  PermissionManifest app;
  app.permissions = command_permissions(kAppCommands);
  manifests.emplace(kAppManifestKey, std::move(app));

  PermissionManifest core;
  std::vector<std::string> core_members;
  for (std::string_view module : words(kCoreDefaultOrder))
    core_members.push_back("core:" + std::string(module) + ":default");
  core.default_set = default_set(std::move(core_members));
  manifests.emplace("core", std::move(core));

  for (const ModuleData& data : kFrameworkModules) {
    PermissionManifest manifest;
    std::vector<std::string> members;
    for (std::string_view command : words(data.default_set))
      members.push_back(permission_identifier("allow-", command));
    manifest.default_set = default_set(std::move(members));
    manifest.permissions = command_permissions(data.commands);
    manifests.emplace("core:" + std::string(data.module), std::move(manifest));
  }
  return manifests;
}

}  // namespace zv::manifest
