#include "framework/gtk/gtk_backend.h"

#include <glib/gstdio.h>
#include <gtk/gtk.h>

#include <memory>
#include <mutex>
#include <thread>

#include "framework/gtk/app_scheme.h"
#include "framework/gtk/downloads.h"
#include "framework/gtk/gtk_window.h"
#include "framework/gtk/image_decoder.h"
#include "framework/gtk/page_channel_gtk.h"
#include "framework/gtk/tls_trust.h"

namespace zv::fw::gtk {

namespace {

constexpr std::string_view kNoDisplayText = "cannot open the display";

// The web session is kept as a desktop browser keeps it: cookies and website data under the
// application's data directory, its cache under the cache directory, both readable by the user alone.
// Without an application id there is nowhere of its own to keep it, and WebKit's defaults apply.
WebKitWebContext* new_web_context(const std::string& id) {
  if (id.empty()) return webkit_web_context_new();
  gchar* data = g_build_filename(g_get_user_data_dir(), id.c_str(), nullptr);
  gchar* cache = g_build_filename(g_get_user_cache_dir(), id.c_str(), nullptr);
  g_mkdir_with_parents(data, 0700);
  g_mkdir_with_parents(cache, 0700);
  g_chmod(data, 0700);
  g_chmod(cache, 0700);
  WebKitWebsiteDataManager* manager =
      webkit_website_data_manager_new("base-data-directory", data, "base-cache-directory", cache, nullptr);
  WebKitWebContext* context = webkit_web_context_new_with_website_data_manager(manager);
  g_object_unref(manager);
  gchar* cookies = g_build_filename(data, "cookies.sqlite", nullptr);
  webkit_cookie_manager_set_persistent_storage(webkit_web_context_get_cookie_manager(context), cookies,
                                               WEBKIT_COOKIE_PERSISTENT_STORAGE_SQLITE);
  g_free(cookies);
  g_free(cache);
  g_free(data);
  return context;
}

// What an idle source posted from any thread needs; the source holds it weakly, so one that fires after
// the backend is gone does nothing.
struct Shared {
  std::mutex mutex;
  BackendHost* host = nullptr;
};

class GtkBackend final : public Backend {
 public:
  GtkBackend() : shared_(std::make_shared<Shared>()) {}

  ~GtkBackend() override {
    {
      std::lock_guard lock(shared_->mutex);
      shared_->host = nullptr;
    }
    // The web context stays for the process: the backend may be destroyed off the main thread, where GTK
    // objects must not be touched.
    if (loop_ && std::this_thread::get_id() == main_thread_) g_main_loop_unref(loop_);
  }

  std::expected<void, Error> start(BackendHost& host) override {
    host_ = &host;
    main_thread_ = std::this_thread::get_id();
    // The program name, the window class and the themed icon name are the application id, as the
    // installed desktop entry and icons are named, so that the desktop links the windows to them.
    const std::string& id = host.context().config.identifier;
    if (!id.empty()) g_set_prgname(id.c_str());
    if (!gtk_init_check(nullptr, nullptr)) return std::unexpected(Error(std::string(kNoDisplayText)));
    if (!id.empty()) {
      gdk_set_program_class(id.c_str());
      gtk_window_set_default_icon_name(id.c_str());
    }
    {
      std::lock_guard lock(shared_->mutex);
      shared_->host = &host;
    }
    context_ = new_web_context(id);
    confine_downloads(context_);
    register_app_scheme(context_, host.context().assets.get());
    if (auto trusted = allow_trusted_certificates(context_, host.trusted_certificates()); !trusted)
      return trusted;
    channel_ = std::make_unique<GtkPageChannel>(host);
    loop_ = g_main_loop_new(nullptr, FALSE);
    return {};
  }

  void wake() override {
    auto* weak = new std::weak_ptr<Shared>(shared_);
    g_idle_add_full(
        G_PRIORITY_DEFAULT,
        [](gpointer data) -> gboolean {
          if (auto shared = static_cast<std::weak_ptr<Shared>*>(data)->lock()) {
            BackendHost* host;
            {
              std::lock_guard lock(shared->mutex);
              host = shared->host;
            }
            if (host) host->run_posted();
          }
          return G_SOURCE_REMOVE;
        },
        weak, [](gpointer data) { delete static_cast<std::weak_ptr<Shared>*>(data); });
  }

  void run() override { g_main_loop_run(loop_); }

  void quit() override { g_main_loop_quit(loop_); }

  void run_until(const std::function<bool()>& done) override {
    while (!done()) g_main_context_iteration(nullptr, TRUE);
  }

  std::expected<std::unique_ptr<NativeWindow>, Error> create_window(const WindowOptions& options) override {
    std::vector<std::string> scripts = host_->framework_page_scripts();
    scripts.insert(scripts.end(), options.initialization_scripts.begin(),
                   options.initialization_scripts.end());
    auto prepare = [this, label = options.label](WebKitUserContentManager* content) {
      channel_->prepare(label, content);
    };
    return std::make_unique<GtkNativeWindow>(*host_, context_, options, scripts, prepare);
  }

  std::vector<Monitor> monitors() override {
    std::vector<Monitor> all;
    GdkDisplay* display = gdk_display_get_default();
    if (!display) return all;
    for (int i = 0, n = gdk_display_get_n_monitors(display); i < n; ++i) {
      all.push_back(monitor_of(gdk_display_get_monitor(display, i)));
    }
    return all;
  }

  std::optional<Monitor> primary_monitor() override {
    GdkDisplay* display = gdk_display_get_default();
    if (!display) return std::nullopt;
    GdkMonitor* monitor = gdk_display_get_primary_monitor(display);
    if (!monitor && gdk_display_get_n_monitors(display) > 0) monitor = gdk_display_get_monitor(display, 0);
    if (!monitor) return std::nullopt;
    return monitor_of(monitor);
  }

  Position cursor_position() override {
    GdkDisplay* display = gdk_display_get_default();
    GdkSeat* seat = display ? gdk_display_get_default_seat(display) : nullptr;
    GdkDevice* pointer = seat ? gdk_seat_get_pointer(seat) : nullptr;
    if (!pointer) return {};
    gint x = 0, y = 0;
    gdk_device_get_position(pointer, nullptr, &x, &y);
    return {x, y};
  }

  std::expected<Icon, Error> decode_image(const std::vector<std::uint8_t>& bytes) override {
    return decode_png_or_ico(bytes);
  }

 private:
  BackendHost* host_ = nullptr;
  std::thread::id main_thread_;
  std::shared_ptr<Shared> shared_;
  WebKitWebContext* context_ = nullptr;
  GMainLoop* loop_ = nullptr;
  std::unique_ptr<GtkPageChannel> channel_;
};

}  // namespace

std::unique_ptr<Backend> make_backend() { return std::make_unique<GtkBackend>(); }

}  // namespace zv::fw::gtk
