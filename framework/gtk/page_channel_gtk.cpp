#include "framework/gtk/page_channel_gtk.h"

#include <thread>

#include "framework/bridge/page_channel.h"

namespace zv::fw::gtk {

namespace {

constexpr std::string_view kNotTextAnswer = "invoke refused: the message is not text";

struct Connection {
  GtkPageChannel* channel;
  std::string label;
};

// The reply: null, the value's JSON text, or the error text that rejects the page's post. Null, the
// answer of most commands, goes back as itself: WebKit sends it for less than a text, and the internals
// read both alike (JSON.parse reads null as "null"), with no text built for it on this side either.
struct PendingReply {
  enum class Kind { Null, Json, Error };

  WebKitScriptMessageReply* reply;
  JSCContext* context;
  Kind kind;
  std::string text;

  static PendingReply of(WebKitScriptMessageReply* reply, JSCContext* context, const InvokeResult& result) {
    if (result && result->is_null()) return {reply, context, Kind::Null, {}};
    return {reply, context, result ? Kind::Json : Kind::Error, channel::answer_text(result)};
  }

  void deliver() {
    if (kind == Kind::Error) {
      webkit_script_message_reply_return_error_message(reply, text.c_str());
    } else {
      JSCValue* value =
          kind == Kind::Null ? jsc_value_new_null(context) : jsc_value_new_string(context, text.c_str());
      webkit_script_message_reply_return_value(reply, value);
      g_object_unref(value);
    }
    webkit_script_message_reply_unref(reply);
    g_object_unref(context);
  }
};

}  // namespace

GtkPageChannel::GtkPageChannel(BackendHost& host) : host_(host), main_thread_(std::this_thread::get_id()) {}

void GtkPageChannel::prepare(const std::string& label, WebKitUserContentManager* content) {
  std::string handler(channel::kHandlerName);
  auto* connection = new Connection{this, label};
  g_signal_connect_data(
      content, ("script-message-with-reply-received::" + handler).c_str(), G_CALLBACK(on_message), connection,
      [](gpointer data, GClosure*) { delete static_cast<Connection*>(data); }, GConnectFlags(0));
  // In the main world, where the internals post and the reply reaches the page's call at once; every
  // frame sees the handler, none but the top frame's internals has the key.
  webkit_user_content_manager_register_script_message_handler_with_reply(content, handler.c_str(), nullptr);
}

gboolean GtkPageChannel::on_message(WebKitUserContentManager*, JSCValue* value,
                                    WebKitScriptMessageReply* reply, gpointer data) {
  auto* connection = static_cast<Connection*>(data);
  GtkPageChannel& self = *connection->channel;
  if (!jsc_value_is_string(value)) {
    webkit_script_message_reply_return_error_message(reply, std::string(kNotTextAnswer).c_str());
    return TRUE;
  }
  gchar* text = jsc_value_to_string(value);
  std::string body(text ? text : "");
  g_free(text);

  webkit_script_message_reply_ref(reply);
  JSCContext* context = JSC_CONTEXT(g_object_ref(jsc_value_get_context(value)));
  std::thread::id main_thread = self.main_thread_;
  Responder responder([reply, context, main_thread](InvokeResult result) {
    PendingReply pending = PendingReply::of(reply, context, result);
    if (std::this_thread::get_id() == main_thread) return pending.deliver();
    // From another thread the reply goes back to the page on the main thread.
    g_idle_add_full(
        G_PRIORITY_DEFAULT,
        [](gpointer p) -> gboolean {
          static_cast<PendingReply*>(p)->deliver();
          return G_SOURCE_REMOVE;
        },
        new PendingReply(std::move(pending)), [](gpointer p) { delete static_cast<PendingReply*>(p); });
  });
  // WebKit does not say which frame posted; the key, which only the top frame's internals hold, does.
  self.host_.page_message(PageMessage{
      .webview_label = connection->label,
      .from_main_frame = true,
      .body = std::move(body),
      .reply = std::move(responder),
  });
  return TRUE;
}

}  // namespace zv::fw::gtk
