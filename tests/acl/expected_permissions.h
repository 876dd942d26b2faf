#pragma once
// The permission data as the product must hold it, written out independently of the manifest build.
#include <algorithm>
#include <string>
#include <vector>

namespace zv::manifest::testdata {

inline const std::vector<std::string> app_commands = {"sulo_devtools",
                                                      "sulo_private_window",
                                                      "sulo_set_options",
                                                      "tts_available",
                                                      "tts_speak",
                                                      "tts_stop",
                                                      "zelvi_app_ready",
                                                      "zelvi_gate_open",
                                                      "zelvi_gate_show",
                                                      "zelvi_open_app_window",
                                                      "zelvi_open_window",
                                                      "zelvi_signin_forget",
                                                      "zelvi_signin_forget_here",
                                                      "zelvi_signin_mint",
                                                      "zelvi_signin_share",
                                                      "zelvi_signin_state",
                                                      "zelvi_update_begin",
                                                      "zelvi_update_chunk",
                                                      "zelvi_update_install",
                                                      "zelvi_window_ctl"};

struct ExpectedModule {
  std::string key;     // "core:window"
  std::string module;  // "window"
  std::size_t command_count;
  std::vector<std::string> default_set;  // identifiers, in stored order
  std::vector<std::string> left_out;     // commands outside the default set

  std::vector<std::string> granted_commands() const {
    std::vector<std::string> commands;
    for (const std::string& member : default_set) {
      std::string command = member.substr(std::string("allow-").size());
      std::replace(command.begin(), command.end(), '-', '_');
      commands.push_back(command);
    }
    return commands;
  }
  std::vector<std::string> all_commands() const {
    std::vector<std::string> commands = granted_commands();
    commands.insert(commands.end(), left_out.begin(), left_out.end());
    return commands;
  }
};

inline const std::vector<ExpectedModule>& expected_modules() {
  static const std::vector<ExpectedModule> modules = {
      {"core:app",
       "app",
       15,
       {"allow-version", "allow-name", "allow-framework-version", "allow-identifier", "allow-bundle-type",
        "allow-register-listener", "allow-remove-listener", "allow-supports-multiple-windows"},
       {"app_hide", "app_show", "default_window_icon", "fetch_data_store_identifiers", "remove_data_store",
        "set_app_theme", "set_dock_visibility"}},
      {"core:event", "event", 4, {"allow-listen", "allow-unlisten", "allow-emit", "allow-emit-to"}, {}},
      {"core:image",
       "image",
       5,
       {"allow-new", "allow-from-bytes", "allow-from-path", "allow-rgba", "allow-size"},
       {}},
      {"core:menu",
       "menu",
       22,
       {"allow-new",
        "allow-append",
        "allow-prepend",
        "allow-insert",
        "allow-remove",
        "allow-remove-at",
        "allow-items",
        "allow-get",
        "allow-popup",
        "allow-create-default",
        "allow-set-as-app-menu",
        "allow-set-as-window-menu",
        "allow-text",
        "allow-set-text",
        "allow-is-enabled",
        "allow-set-enabled",
        "allow-set-accelerator",
        "allow-set-as-windows-menu-for-nsapp",
        "allow-set-as-help-menu-for-nsapp",
        "allow-is-checked",
        "allow-set-checked",
        "allow-set-icon"},
       {}},
      {"core:path",
       "path",
       8,
       {"allow-resolve-directory", "allow-resolve", "allow-normalize", "allow-join", "allow-dirname",
        "allow-extname", "allow-basename", "allow-is-absolute"},
       {}},
      {"core:resources", "resources", 1, {"allow-close"}, {}},
      {"core:tray",
       "tray",
       12,
       {"allow-new", "allow-get-by-id", "allow-remove-by-id", "allow-set-icon", "allow-set-menu",
        "allow-set-tooltip", "allow-set-title", "allow-set-visible", "allow-set-temp-dir-path",
        "allow-set-icon-as-template", "allow-set-icon-with-as-template", "allow-set-show-menu-on-left-click"},
       {}},
      {"core:webview",
       "webview",
       18,
       {"allow-get-all-webviews", "allow-webview-position", "allow-webview-size",
        "allow-internal-toggle-devtools"},
       {"clear_all_browsing_data", "create_webview", "create_webview_window", "print", "reparent",
        "set_webview_auto_resize", "set_webview_background_color", "set_webview_focus",
        "set_webview_position", "set_webview_size", "set_webview_zoom", "webview_close", "webview_hide",
        "webview_show"}},
      {"core:window",
       "window",
       78,
       {"allow-get-all-windows",    "allow-scale-factor",
        "allow-inner-position",     "allow-outer-position",
        "allow-inner-size",         "allow-outer-size",
        "allow-is-fullscreen",      "allow-is-minimized",
        "allow-is-maximized",       "allow-is-focused",
        "allow-is-decorated",       "allow-is-resizable",
        "allow-is-maximizable",     "allow-is-minimizable",
        "allow-is-closable",        "allow-is-visible",
        "allow-is-enabled",         "allow-title",
        "allow-current-monitor",    "allow-primary-monitor",
        "allow-monitor-from-point", "allow-available-monitors",
        "allow-cursor-position",    "allow-theme",
        "allow-is-always-on-top",   "allow-activity-name",
        "allow-scene-identifier",   "allow-internal-toggle-maximize"},
       {"center",
        "close",
        "create",
        "destroy",
        "hide",
        "maximize",
        "minimize",
        "request_user_attention",
        "set_always_on_bottom",
        "set_always_on_top",
        "set_background_color",
        "set_badge_count",
        "set_badge_label",
        "set_closable",
        "set_content_protected",
        "set_cursor_grab",
        "set_cursor_icon",
        "set_cursor_position",
        "set_cursor_visible",
        "set_decorations",
        "set_effects",
        "set_enabled",
        "set_focus",
        "set_focusable",
        "set_fullscreen",
        "set_icon",
        "set_ignore_cursor_events",
        "set_max_size",
        "set_maximizable",
        "set_min_size",
        "set_minimizable",
        "set_overlay_icon",
        "set_position",
        "set_progress_bar",
        "set_resizable",
        "set_shadow",
        "set_simple_fullscreen",
        "set_size",
        "set_size_constraints",
        "set_skip_taskbar",
        "set_theme",
        "set_title",
        "set_title_bar_style",
        "set_visible_on_all_workspaces",
        "show",
        "start_dragging",
        "start_resize_dragging",
        "toggle_maximize",
        "unmaximize",
        "unminimize"}},
  };
  return modules;
}

}  // namespace zv::manifest::testdata
