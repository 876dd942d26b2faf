#pragma once
// One GTK window holding one WebKitWebView.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "framework/backend.h"

namespace zv::fw::gtk {

class GtkNativeWindow final : public NativeWindow {
 public:
  // Builds the window and starts loading its first page. `page_scripts` run in the top frame at document
  // start, in order.
  // `prepare` sets up the content manager before the page scripts are added.
  GtkNativeWindow(BackendHost& host, WebKitWebContext* context, const WindowOptions& options,
                  const std::vector<std::string>& page_scripts,
                  const std::function<void(WebKitUserContentManager*)>& prepare);
  ~GtkNativeWindow() override;

  // The address of the page shown: the committed page's, as same-document navigations change it. While a
  // load that the framework started is still provisional, the web view already reports its target, yet
  // the page that runs (and calls) is the one before it.
  std::expected<std::string, Error> url() override;
  void show() override;
  void hide() override;
  void close() override;
  void set_focus() override;
  void set_size(Size inner) override;
  void center() override;
  void set_decorations(bool on) override;
  void set_fullscreen(bool on) override;
  void set_resizable(bool on) override;
  void maximize() override;
  void unmaximize() override;
  void set_title(const std::string& title) override;

  bool is_maximized() override;
  bool is_fullscreen() override;
  bool is_visible() override;
  bool is_focused() override;
  bool is_decorated() override;
  bool is_resizable() override;
  std::string title() override;
  Size inner_size() override;
  Size outer_size() override;
  Position inner_position() override;
  Position outer_position() override;
  double scale_factor() override;
  bool is_minimized() override;
  bool is_always_on_top() override;
  bool prefers_dark_theme() override;
  std::optional<Monitor> current_monitor() override;
  Position webview_position() override;
  Size webview_size() override;

  void navigate(const std::string& url) override;
  void eval(const std::string& script) override;
  void clear_browsing_data(std::function<void(std::expected<void, Error>)> done) override;
  NativeWebView native_webview() override { return {web_view_}; }
  void on_navigation_failed(NavigationFailedHook hook) override { navigation_failed_ = std::move(hook); }
  void show_html(const std::string& html) override;
  void set_menu_bar(const MenuView& menu) override;
  void popup_menu(const MenuView& menu, std::optional<Position> at) override;

 private:
  static void on_destroy(GtkWidget* widget, gpointer self);
  static gboolean on_focus_in(GtkWidget*, GdkEvent*, gpointer self);
  static gboolean on_focus_out(GtkWidget*, GdkEvent*, gpointer self);
  static gboolean on_configure(GtkWidget*, GdkEvent* event, gpointer self);
  static gboolean on_window_state(GtkWidget*, GdkEventWindowState* event, gpointer self);
  static gboolean on_load_failed(WebKitWebView*, WebKitLoadEvent, gchar* uri, GError* error, gpointer self);
  static gboolean on_load_failed_tls(WebKitWebView*, gchar* uri, GTlsCertificate*,
                                     GTlsCertificateFlags faults, gpointer self);
  bool report_failure(const gchar* uri, WebErrorStatus status);
  static void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer self);
  static void on_uri_changed(WebKitWebView*, GParamSpec*, gpointer self);
  void drop_menus();

  BackendHost& host_;
  std::string label_;
  GtkWidget* window_ = nullptr;  // null once destroyed
  WebKitWebView* web_view_ = nullptr;
  GtkWidget* box_ = nullptr;  // the window's child: the menu bar, when there is one, above the web view
  GtkWidget* menu_bar_ = nullptr;
  GtkAccelGroup* menu_bar_keys_ =
      nullptr;                  // the menu bar's shortcuts (the bar owns them), attached to the window
  GtkWidget* popup_ = nullptr;  // the last popup menu, kept until the next one or the window's end
  std::string shown_address_;   // empty until the first page is committed
  NavigationFailedHook navigation_failed_;
  GdkWindowState state_ = GdkWindowState(0);
  Size last_size_{};
  std::optional<Size> min_inner_;
  // The size last asked for, until the window reports it: the toolkit resizes asynchronously, so centring
  // right after a resize must go by the size the window is about to take.
  std::optional<Size> pending_size_;
};

// A display as the framework describes it.
Monitor monitor_of(GdkMonitor* monitor);

// A GdkPixbuf of an RGBA icon (straight alpha, rows top to bottom); null for an empty icon.
GdkPixbuf* pixbuf_of(const Icon& icon);

}  // namespace zv::fw::gtk
