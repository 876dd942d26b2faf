#include "framework/gtk/page_channel_gtk.h"

#include <thread>

#include "framework/bridge/page_channel.h"

namespace zv::fw::gtk {

namespace {

constexpr std::string_view not_text_answer = "invoke refused: the message is not text";

struct Connection {
  GtkPageChannel* channel;
  std::string label;
};

// The answer's JSON text: {"ok": true, "v": value} or {"ok": false, "v": "error text"}. The value moves in
// (a JSON initializer list would copy it).
std::string answer_text(InvokeResult result) {
  nlohmann::json answer = nlohmann::json::object();
  answer["ok"] = result.has_value();
  if (result) {
    answer["v"] = std::move(*result);
  } else {
    answer["v"] = std::move(result.error());
  }
  return answer.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

struct PendingReply {
  WebKitScriptMessageReply* reply;
  JSCContext* context;
  std::string text;

  void deliver() {
    JSCValue* value = jsc_value_new_string(context, text.c_str());
    webkit_script_message_reply_return_value(reply, value);
    g_object_unref(value);
    webkit_script_message_reply_unref(reply);
    g_object_unref(context);
  }
};

}  // namespace

GtkPageChannel::GtkPageChannel(BackendHost& host)
    : host_(host), relay_(channel::relay_script(host.invoke_key())), main_thread_(std::this_thread::get_id()) {}

void GtkPageChannel::prepare(const std::string& label, WebKitUserContentManager* content) {
  std::string handler(channel::handler_name);
  std::string world(channel::world_name);
  auto* connection = new Connection{this, label};
  g_signal_connect_data(content, ("script-message-with-reply-received::" + handler).c_str(), G_CALLBACK(on_message),
                        connection, [](gpointer data, GClosure*) { delete static_cast<Connection*>(data); },
                        GConnectFlags(0));
  // The handler exists only in the framework's own script world, and only the top frame's relay runs there.
  webkit_user_content_manager_register_script_message_handler_with_reply(content, handler.c_str(), world.c_str());
  WebKitUserScript* relay = webkit_user_script_new_for_world(relay_.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START,
                                                             world.c_str(), nullptr, nullptr);
  webkit_user_content_manager_add_script(content, relay);
  webkit_user_script_unref(relay);
}

gboolean GtkPageChannel::on_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                                    gpointer data) {
  auto* connection = static_cast<Connection*>(data);
  GtkPageChannel& self = *connection->channel;
  if (!jsc_value_is_string(value)) {
    webkit_script_message_reply_return_error_message(reply, std::string(not_text_answer).c_str());
    return TRUE;
  }
  gchar* text = jsc_value_to_string(value);
  std::string body(text ? text : "");
  g_free(text);

  webkit_script_message_reply_ref(reply);
  JSCContext* context = JSC_CONTEXT(g_object_ref(jsc_value_get_context(value)));
  std::thread::id main_thread = self.main_thread_;
  Responder responder([reply, context, main_thread](InvokeResult result) {
    PendingReply pending{reply, context, answer_text(std::move(result))};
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
  // Messages reach this handler only from the top frame's relay: its world exists nowhere else.
  self.host_.page_message(PageMessage{
      .webview_label = connection->label,
      .from_main_frame = true,
      .body = std::move(body),
      .reply = std::move(responder),
  });
  return TRUE;
}

}  // namespace zv::fw::gtk
