#include "framework/gtk/gtk_window.h"

#include <algorithm>

#include "framework/gtk/menu_widgets.h"
#include "framework/gtk/web_error_status_gtk.h"
#include "framework/url/url.h"

namespace zv::fw::gtk {

namespace {
constexpr std::string_view kNoAddressText = "the web view has no current address";

// Scheme, host and port, on which every decision about a caller rests; nothing for an address without a
// host, which is then the same site as nothing else.
std::optional<std::string> site_of(std::string_view address) {
  auto parsed = url::parse(address);
  if (!parsed || !parsed->host) return std::nullopt;
  return parsed->scheme + "://" + *parsed->host + ":" + (parsed->port ? std::to_string(*parsed->port) : "");
}

// A size that GTK reports in ints, none below zero.
Size size_of(int width, int height) {
  return {static_cast<std::uint32_t>(std::max(width, 0)), static_cast<std::uint32_t>(std::max(height, 0))};
}
// A window's own icon alone; the built-in one with every size of the application's installed icon.
void set_icons(GtkWindow* window, const std::optional<Icon>& given, const Context& context) {
  const Icon& shown = given.value_or(context.default_window_icon);
  GList* icons = nullptr;
  if (GdkPixbuf* icon = pixbuf_of(shown)) icons = g_list_append(icons, icon);
  const Icon& built_in = context.default_window_icon;
  const bool is_built_in =
      shown.width == built_in.width && shown.height == built_in.height && shown.rgba == built_in.rgba;
  const std::string& name = context.config.identifier;
  if (is_built_in && !name.empty()) {
    GtkIconTheme* theme = gtk_icon_theme_get_default();
    gint* sizes = theme ? gtk_icon_theme_get_icon_sizes(theme, name.c_str()) : nullptr;
    for (gint* size = sizes; size && *size != 0; ++size) {
      if (*size < 0) continue;  // scalable
      if (GdkPixbuf* icon =
              gtk_icon_theme_load_icon(theme, name.c_str(), *size, GtkIconLookupFlags(0), nullptr)) {
        icons = g_list_append(icons, icon);
      }
    }
    g_free(sizes);
  }
  if (icons) gtk_window_set_icon_list(window, icons);
  g_list_free_full(icons, g_object_unref);
}

}  // namespace

GdkPixbuf* pixbuf_of(const Icon& icon) {
  if (icon.width == 0 || icon.height == 0 || icon.rgba.size() < std::size_t{icon.width} * icon.height * 4) {
    return nullptr;
  }
  GBytes* bytes = g_bytes_new(icon.rgba.data(), std::size_t{icon.width} * icon.height * 4);
  GdkPixbuf* pixbuf =
      gdk_pixbuf_new_from_bytes(bytes, GDK_COLORSPACE_RGB, TRUE, 8, static_cast<int>(icon.width),
                                static_cast<int>(icon.height), static_cast<int>(icon.width * 4));
  g_bytes_unref(bytes);
  return pixbuf;
}

GtkNativeWindow::GtkNativeWindow(BackendHost& host, WebKitWebContext* context, const WindowOptions& options,
                                 const std::vector<std::string>& page_scripts,
                                 const std::function<void(WebKitUserContentManager*)>& prepare)
    : host_(host), label_(options.label) {
  WebKitUserContentManager* content = webkit_user_content_manager_new();
  if (prepare) prepare(content);
  for (const auto& source : page_scripts) {
    WebKitUserScript* script =
        webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(content, script);
    webkit_user_script_unref(script);
  }
  web_view_ = WEBKIT_WEB_VIEW(
      g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager", content, nullptr));
  g_object_unref(content);

  window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window_), options.title.c_str());
  // The default size is the inner size; it is also what a maximized window returns to.
  gtk_window_set_default_size(GTK_WINDOW(window_), static_cast<gint>(options.inner_size.width),
                              static_cast<gint>(options.inner_size.height));
  min_inner_ = options.min_inner_size;
  if (options.min_inner_size) {
    gtk_widget_set_size_request(GTK_WIDGET(web_view_), static_cast<gint>(options.min_inner_size->width),
                                static_cast<gint>(options.min_inner_size->height));
  }
  gtk_window_set_decorated(GTK_WINDOW(window_), options.decorations);
  gtk_window_set_resizable(GTK_WINDOW(window_), options.resizable);
  set_icons(GTK_WINDOW(window_), options.icon, host.context());
  if (!options.focused) gtk_window_set_focus_on_map(GTK_WINDOW(window_), FALSE);
  if (options.maximized) gtk_window_maximize(GTK_WINDOW(window_));
  if (options.fullscreen) gtk_window_fullscreen(GTK_WINDOW(window_));
  box_ = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_box_pack_end(GTK_BOX(box_), GTK_WIDGET(web_view_), TRUE, TRUE, 0);
  gtk_container_add(GTK_CONTAINER(window_), box_);

  g_signal_connect(window_, "destroy", G_CALLBACK(on_destroy), this);
  g_signal_connect(window_, "focus-in-event", G_CALLBACK(on_focus_in), this);
  g_signal_connect(window_, "focus-out-event", G_CALLBACK(on_focus_out), this);
  g_signal_connect(window_, "configure-event", G_CALLBACK(on_configure), this);
  g_signal_connect(window_, "window-state-event", G_CALLBACK(on_window_state), this);
  // WebKit's "close" (a page's window.close()) is left unanswered: only the window commands and the
  // user close a window.
  g_signal_connect(web_view_, "load-failed", G_CALLBACK(on_load_failed), this);
  g_signal_connect(web_view_, "load-failed-with-tls-errors", G_CALLBACK(on_load_failed_tls), this);
  g_signal_connect(web_view_, "load-changed", G_CALLBACK(on_load_changed), this);
  g_signal_connect(web_view_, "notify::uri", G_CALLBACK(on_uri_changed), this);

  gtk_widget_show(GTK_WIDGET(web_view_));
  gtk_widget_show(box_);
  if (options.visible) {
    gtk_widget_show(window_);
    if (options.focused) gtk_window_present(GTK_WINDOW(window_));
  } else {
    gtk_widget_realize(window_);
  }
  webkit_web_view_load_uri(web_view_, options.address.resolved().c_str());
}

GtkNativeWindow::~GtkNativeWindow() {
  drop_menus();
  if (window_) {
    g_signal_handlers_disconnect_by_data(window_, this);
    g_signal_handlers_disconnect_by_data(web_view_, this);
    GtkWidget* window = std::exchange(window_, nullptr);
    web_view_ = nullptr;
    gtk_widget_destroy(window);
  }
}

void GtkNativeWindow::on_destroy(GtkWidget*, gpointer data) {
  auto* self = static_cast<GtkNativeWindow*>(data);
  if (!self->window_) return;
  g_signal_handlers_disconnect_by_data(self->window_, self);
  if (self->web_view_) g_signal_handlers_disconnect_by_data(self->web_view_, self);
  self->drop_menus();
  self->window_ = nullptr;
  self->web_view_ = nullptr;
  self->box_ = nullptr;
  self->menu_bar_ = nullptr;
  self->menu_bar_keys_ = nullptr;
  self->host_.window_event(self->label_, WindowEvent{.kind = WindowEvent::Kind::Destroyed});
}

gboolean GtkNativeWindow::on_focus_in(GtkWidget*, GdkEvent*, gpointer data) {
  auto* self = static_cast<GtkNativeWindow*>(data);
  self->host_.window_event(self->label_, WindowEvent{.kind = WindowEvent::Kind::Focus, .focused = true});
  return FALSE;
}

gboolean GtkNativeWindow::on_focus_out(GtkWidget*, GdkEvent*, gpointer data) {
  auto* self = static_cast<GtkNativeWindow*>(data);
  self->host_.window_event(self->label_, WindowEvent{.kind = WindowEvent::Kind::Focus, .focused = false});
  return FALSE;
}

gboolean GtkNativeWindow::on_configure(GtkWidget*, GdkEvent*, gpointer data) {
  auto* self = static_cast<GtkNativeWindow*>(data);
  Size now = self->inner_size();
  if (self->pending_size_ == now) self->pending_size_.reset();
  if (now != self->last_size_) {
    self->last_size_ = now;
    self->host_.window_event(self->label_, WindowEvent{.kind = WindowEvent::Kind::Resized});
  }
  return FALSE;
}

gboolean GtkNativeWindow::on_window_state(GtkWidget*, GdkEventWindowState* event, gpointer data) {
  static_cast<GtkNativeWindow*>(data)->state_ = event->new_window_state;
  return FALSE;
}

// WebKit reports failures of the top frame only. Handled (true), the web view shows no error page.
bool GtkNativeWindow::report_failure(const gchar* uri, WebErrorStatus status) {
  if (!navigation_failed_) return false;
  // The hook may replace itself; the one called lives until it returns.
  NavigationFailedHook hook = navigation_failed_;
  hook(NavigationFailure{.status = status, .address = uri ? uri : ""});
  return true;
}

gboolean GtkNativeWindow::on_load_failed(WebKitWebView*, WebKitLoadEvent, gchar* uri, GError* error,
                                         gpointer data) {
  return static_cast<GtkNativeWindow*>(data)->report_failure(uri, web_error_status_of(error));
}

// Handled, the load ends without a further "load-failed".
gboolean GtkNativeWindow::on_load_failed_tls(WebKitWebView*, gchar* uri, GTlsCertificate*,
                                             GTlsCertificateFlags faults, gpointer data) {
  return static_cast<GtkNativeWindow*>(data)->report_failure(uri, web_error_status_of(faults));
}

void GtkNativeWindow::on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
  if (event != WEBKIT_LOAD_COMMITTED) return;
  const gchar* uri = webkit_web_view_get_uri(view);
  static_cast<GtkNativeWindow*>(data)->shown_address_ = uri ? uri : "";
}

void GtkNativeWindow::on_uri_changed(WebKitWebView* view, GParamSpec*, gpointer data) {
  // A same-document navigation (history, fragment) changes the address without a new commit, and never
  // the site. A change of site is a new page, which counts once it is committed.
  auto* self = static_cast<GtkNativeWindow*>(data);
  const gchar* uri = webkit_web_view_get_uri(view);
  if (!uri) return;
  auto now = site_of(self->shown_address_);
  if (now && now == site_of(uri)) self->shown_address_ = uri;
}

std::expected<std::string, Error> GtkNativeWindow::url() {
  if (!web_view_ || shown_address_.empty()) return std::unexpected(Error(std::string(kNoAddressText)));
  return shown_address_;
}

void GtkNativeWindow::show() {
  if (window_) gtk_widget_show(window_);
}

void GtkNativeWindow::hide() {
  if (window_) gtk_widget_hide(window_);
}

void GtkNativeWindow::close() {
  if (window_) gtk_widget_destroy(window_);
}

void GtkNativeWindow::set_focus() {
  if (window_) gtk_window_present(GTK_WINDOW(window_));
}

void GtkNativeWindow::set_size(Size inner) {
  if (!window_) return;
  const Size floor = min_inner_.value_or(Size{1, 1});
  pending_size_ = Size{std::max({inner.width, floor.width, 1u}), std::max({inner.height, floor.height, 1u})};
  gtk_window_resize(GTK_WINDOW(window_), static_cast<gint>(std::max<std::uint32_t>(inner.width, 1)),
                    static_cast<gint>(std::max<std::uint32_t>(inner.height, 1)));
}

void GtkNativeWindow::center() {
  if (!window_) return;
  GdkWindow* gdk_window = gtk_widget_get_window(window_);
  GdkDisplay* display = gtk_widget_get_display(window_);
  GdkMonitor* monitor = gdk_window ? gdk_display_get_monitor_at_window(display, gdk_window)
                                   : gdk_display_get_primary_monitor(display);
  if (!monitor) monitor = gdk_display_get_monitor(display, 0);
  if (!monitor) return;
  GdkRectangle area;
  gdk_monitor_get_workarea(monitor, &area);
  Size outer = outer_size();
  if (pending_size_) {
    // The frame stays as it is; the inside takes the size asked for.
    const Size inside = inner_size();
    outer = {outer.width - std::min(outer.width, inside.width) + pending_size_->width,
             outer.height - std::min(outer.height, inside.height) + pending_size_->height};
  }
  gtk_window_move(GTK_WINDOW(window_), area.x + (area.width - static_cast<int>(outer.width)) / 2,
                  area.y + (area.height - static_cast<int>(outer.height)) / 2);
}

void GtkNativeWindow::set_decorations(bool on) {
  if (window_) gtk_window_set_decorated(GTK_WINDOW(window_), on);
}

void GtkNativeWindow::set_fullscreen(bool on) {
  if (!window_) return;
  if (on) {
    gtk_window_fullscreen(GTK_WINDOW(window_));
  } else {
    gtk_window_unfullscreen(GTK_WINDOW(window_));
  }
}

void GtkNativeWindow::set_resizable(bool on) {
  if (window_) gtk_window_set_resizable(GTK_WINDOW(window_), on);
}

void GtkNativeWindow::maximize() {
  if (window_) gtk_window_maximize(GTK_WINDOW(window_));
}

void GtkNativeWindow::unmaximize() {
  if (window_) gtk_window_unmaximize(GTK_WINDOW(window_));
}

void GtkNativeWindow::set_title(const std::string& title) {
  if (window_) gtk_window_set_title(GTK_WINDOW(window_), title.c_str());
}

bool GtkNativeWindow::is_maximized() { return window_ && gtk_window_is_maximized(GTK_WINDOW(window_)); }

bool GtkNativeWindow::is_fullscreen() { return window_ && (state_ & GDK_WINDOW_STATE_FULLSCREEN) != 0; }

bool GtkNativeWindow::is_visible() { return window_ && gtk_widget_get_visible(window_); }

bool GtkNativeWindow::is_focused() { return window_ && gtk_window_has_toplevel_focus(GTK_WINDOW(window_)); }

bool GtkNativeWindow::is_decorated() { return window_ && gtk_window_get_decorated(GTK_WINDOW(window_)); }

bool GtkNativeWindow::is_resizable() { return window_ && gtk_window_get_resizable(GTK_WINDOW(window_)); }

std::string GtkNativeWindow::title() {
  const gchar* title = window_ ? gtk_window_get_title(GTK_WINDOW(window_)) : nullptr;
  return title ? title : "";
}

Size GtkNativeWindow::inner_size() {
  if (!window_) return {};
  gint width = 0, height = 0;
  gtk_window_get_size(GTK_WINDOW(window_), &width, &height);
  return size_of(width, height);
}

Size GtkNativeWindow::outer_size() {
  GdkWindow* gdk_window = window_ ? gtk_widget_get_window(window_) : nullptr;
  if (!gdk_window) return inner_size();
  GdkRectangle frame;
  gdk_window_get_frame_extents(gdk_window, &frame);
  return size_of(frame.width, frame.height);
}

Position GtkNativeWindow::inner_position() {
  GdkWindow* gdk_window = window_ ? gtk_widget_get_window(window_) : nullptr;
  if (!gdk_window) return {};
  gint x = 0, y = 0;
  gdk_window_get_origin(gdk_window, &x, &y);
  return {x, y};
}

Position GtkNativeWindow::outer_position() {
  GdkWindow* gdk_window = window_ ? gtk_widget_get_window(window_) : nullptr;
  if (!gdk_window) return {};
  GdkRectangle frame;
  gdk_window_get_frame_extents(gdk_window, &frame);
  return {frame.x, frame.y};
}

Monitor monitor_of(GdkMonitor* monitor) {
  GdkRectangle geometry, work;
  gdk_monitor_get_geometry(monitor, &geometry);
  gdk_monitor_get_workarea(monitor, &work);
  const char* model = gdk_monitor_get_model(monitor);
  return Monitor{.name = model ? model : "",
                 .position = {geometry.x, geometry.y},
                 .size = size_of(geometry.width, geometry.height),
                 .work_position = {work.x, work.y},
                 .work_size = size_of(work.width, work.height),
                 .scale_factor = static_cast<double>(gdk_monitor_get_scale_factor(monitor))};
}

bool GtkNativeWindow::is_minimized() { return window_ && (state_ & GDK_WINDOW_STATE_ICONIFIED) != 0; }

bool GtkNativeWindow::is_always_on_top() { return window_ && (state_ & GDK_WINDOW_STATE_ABOVE) != 0; }

bool GtkNativeWindow::prefers_dark_theme() {
  GtkSettings* settings = window_ ? gtk_widget_get_settings(window_) : gtk_settings_get_default();
  if (!settings) return false;
  gboolean dark = FALSE;
  gchar* theme = nullptr;
  g_object_get(settings, "gtk-application-prefer-dark-theme", &dark, "gtk-theme-name", &theme, nullptr);
  bool named_dark = theme && g_str_has_suffix(theme, "-dark");
  g_free(theme);
  return dark || named_dark;
}

std::optional<Monitor> GtkNativeWindow::current_monitor() {
  GdkWindow* gdk_window = window_ ? gtk_widget_get_window(window_) : nullptr;
  if (!gdk_window) return std::nullopt;
  GdkMonitor* monitor = gdk_display_get_monitor_at_window(gtk_widget_get_display(window_), gdk_window);
  if (!monitor) return std::nullopt;
  return monitor_of(monitor);
}

// Laid out, the web view's allocation tells; a window that was never shown has none yet, and the web
// view will take what the menu bar leaves of the inner size.
Position GtkNativeWindow::webview_position() {
  if (!window_) return {};
  gint x = 0, y = 0;
  if (gtk_widget_get_mapped(GTK_WIDGET(web_view_))) {
    if (!gtk_widget_translate_coordinates(GTK_WIDGET(web_view_), window_, 0, 0, &x, &y)) x = y = 0;
  } else if (menu_bar_) {
    gtk_widget_get_preferred_height(menu_bar_, nullptr, &y);
  }
  return {x, y};
}

Size GtkNativeWindow::webview_size() {
  if (!window_) return {};
  if (!gtk_widget_get_mapped(GTK_WIDGET(web_view_))) {
    Size inner = inner_size();
    auto above = static_cast<std::uint32_t>(std::max(webview_position().y, 0));
    return {inner.width, inner.height > above ? inner.height - above : 0};
  }
  return size_of(gtk_widget_get_allocated_width(GTK_WIDGET(web_view_)),
                 gtk_widget_get_allocated_height(GTK_WIDGET(web_view_)));
}

double GtkNativeWindow::scale_factor() { return window_ ? gtk_widget_get_scale_factor(window_) : 1.0; }

void GtkNativeWindow::navigate(const std::string& url) {
  if (web_view_) webkit_web_view_load_uri(web_view_, url.c_str());
}

void GtkNativeWindow::show_html(const std::string& html) {
  if (web_view_) webkit_web_view_load_html(web_view_, html.c_str(), "about:blank");
}

void GtkNativeWindow::eval(const std::string& script) {
  if (web_view_) {
    webkit_web_view_evaluate_javascript(web_view_, script.c_str(), static_cast<gssize>(script.size()),
                                        nullptr, nullptr, nullptr, nullptr, nullptr);
  }
}

void GtkNativeWindow::clear_browsing_data(std::function<void(std::expected<void, Error>)> done) {
  if (!web_view_) {
    done(std::unexpected(Error("the web view is gone")));
    return;
  }
  using Done = std::function<void(std::expected<void, Error>)>;
  WebKitWebsiteDataManager* data = webkit_web_view_get_website_data_manager(web_view_);
  webkit_website_data_manager_clear(
      data, WEBKIT_WEBSITE_DATA_ALL, 0, nullptr,
      [](GObject* source, GAsyncResult* result, gpointer user) {
        std::unique_ptr<Done> done(static_cast<Done*>(user));
        GError* error = nullptr;
        if (webkit_website_data_manager_clear_finish(WEBKIT_WEBSITE_DATA_MANAGER(source), result, &error)) {
          (*done)({});
        } else {
          std::string message = error ? error->message : "clearing the website data failed";
          g_clear_error(&error);
          (*done)(std::unexpected(Error(std::move(message))));
        }
      },
      new Done(std::move(done)));
}

// The shortcut groups of menus belong to the menu widgets, so that they go only after every item that
// shows them.
namespace {
GtkAccelGroup* keys_of(GtkWidget* menu) {
  GtkAccelGroup* keys = gtk_accel_group_new();
  g_object_set_data_full(G_OBJECT(menu), "zv-menu-keys", keys, g_object_unref);
  return keys;
}
}  // namespace

void GtkNativeWindow::drop_menus() {
  if (popup_) gtk_widget_destroy(std::exchange(popup_, nullptr));
}

void GtkNativeWindow::set_menu_bar(const MenuView& menu) {
  if (!window_) return;
  if (menu_bar_) {
    gtk_window_remove_accel_group(GTK_WINDOW(window_), menu_bar_keys_);
    gtk_widget_destroy(std::exchange(menu_bar_, nullptr));
  }
  menu_bar_ = gtk_menu_bar_new();
  menu_bar_keys_ = keys_of(menu_bar_);
  gtk_window_add_accel_group(GTK_WINDOW(window_), menu_bar_keys_);
  fill_menu(GTK_MENU_SHELL(menu_bar_), menu.items, menu_bar_keys_, GTK_WINDOW(window_), web_view_);
  gtk_box_pack_start(GTK_BOX(box_), menu_bar_, FALSE, FALSE, 0);
  gtk_widget_show_all(menu_bar_);
}

void GtkNativeWindow::popup_menu(const MenuView& menu, std::optional<Position> at) {
  GdkWindow* gdk_window = window_ ? gtk_widget_get_window(window_) : nullptr;
  if (!gdk_window) return;
  if (popup_) gtk_widget_destroy(std::exchange(popup_, nullptr));
  popup_ = gtk_menu_new();
  // Cleared by GTK whenever the menu goes, also when its window takes it along.
  g_object_add_weak_pointer(G_OBJECT(popup_), reinterpret_cast<gpointer*>(&popup_));
  GtkAccelGroup* keys = keys_of(popup_);  // shows the shortcuts; not attached to the window
  gtk_menu_set_accel_group(GTK_MENU(popup_), keys);
  fill_menu(GTK_MENU_SHELL(popup_), menu.items, keys, GTK_WINDOW(window_), web_view_);
  gtk_menu_attach_to_widget(GTK_MENU(popup_), window_, nullptr);
  gtk_widget_show_all(popup_);

  GdkDisplay* display = gtk_widget_get_display(window_);
  GdkDevice* pointer = gdk_seat_get_pointer(gdk_display_get_default_seat(display));
  GdkRectangle spot{0, 0, 1, 1};
  if (at) {
    gtk_widget_translate_coordinates(GTK_WIDGET(web_view_), window_, at->x, at->y, &spot.x, &spot.y);
  } else if (pointer) {
    gdk_window_get_device_position(gdk_window, pointer, &spot.x, &spot.y, nullptr);
  }
  // Calls come from the page, not from a click: the popup is given a press of its own to grab with.
  GdkEvent* trigger = gtk_get_current_event();
  if (!trigger) {
    trigger = gdk_event_new(GDK_BUTTON_PRESS);
    trigger->button.window = GDK_WINDOW(g_object_ref(gdk_window));
    trigger->button.send_event = TRUE;
    trigger->button.time = GDK_CURRENT_TIME;
    trigger->button.x = spot.x;
    trigger->button.y = spot.y;
    trigger->button.button = GDK_BUTTON_SECONDARY;
    if (pointer) gdk_event_set_device(trigger, pointer);
  }
  gtk_menu_popup_at_rect(GTK_MENU(popup_), gdk_window, &spot, GDK_GRAVITY_NORTH_WEST, GDK_GRAVITY_NORTH_WEST,
                         trigger);
  gdk_event_free(trigger);
}

}  // namespace zv::fw::gtk
