#include "framework/gtk/page_channel_gtk.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <utility>

#include "framework/bridge/page_channel.h"

namespace zv::fw::gtk {

namespace {

constexpr std::string_view kNotTextAnswer = "invoke refused: the message is not text";
constexpr std::string_view kNotNumberAnswer = "invoke refused: the message is not a call number";

// Null in `context`, made once and kept: a value of its own would cost a lock to make and a finalization
// to drop on every call (as much again as the rest of a call's native side), and null is what most
// commands answer. Main thread only. WebKit hands the script messages of a process in one context, so
// one is kept at a time.
JSCValue* kept_null(JSCContext* context) {
  static JSCValue* null = nullptr;
  if (!null || jsc_value_get_context(null) != context) {
    if (null) g_object_unref(null);
    null = jsc_value_new_null(context);
  }
  return null;
}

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
    } else if (kind == Kind::Null) {
      webkit_script_message_reply_return_value(reply, kept_null(context));
    } else {
      JSCValue* value = jsc_value_new_string(context, text.c_str());
      webkit_script_message_reply_return_value(reply, value);
      g_object_unref(value);
    }
    webkit_script_message_reply_unref(reply);
    g_object_unref(context);
  }
};

// The answer that a call gives while its message is handled on the main thread (as most calls do) is
// held until the handling is over, and sent last: work that the main thread does after a reply has gone
// delays the page's next call several times as much as the same work before it (3.5 us of it after the
// reply cost the round trip about 6 %, before the reply about 1.5 %), so the call's own unwinding (its
// request, its caller, the message) comes first. Main thread only; a message handled within the handling
// of another (in a nested main loop) holds its own, and sends the other's held answer first.
struct HeldReply {
  WebKitScriptMessageReply* reply;
  std::optional<PendingReply> answer;

  static inline HeldReply* current = nullptr;

  void send() {
    if (answer) answer->deliver();
    answer.reset();
  }
};

}  // namespace

struct GtkPageChannel::Connection {
  GtkPageChannel* channel;
  std::string label;
};

GtkPageChannel::GtkPageChannel(BackendHost& host) : host_(host) {}

void GtkPageChannel::prepare(const std::string& label, WebKitUserContentManager* content) {
  // In the main world, where the internals post and the reply reaches the page's call at once; every
  // frame sees the handlers, none but the top frame's internals has the key or knows the numbered
  // calls' handler.
  connect(content, std::string(channel::kHandlerName), label, G_CALLBACK(on_text));
  connect(content, channel::numbered_handler_name(host_.invoke_key()), label, G_CALLBACK(on_number));
}

void GtkPageChannel::connect(WebKitUserContentManager* content, const std::string& handler,
                             const std::string& label, GCallback callback) {
  g_signal_connect_data(
      content, ("script-message-with-reply-received::" + handler).c_str(), callback,
      new Connection{this, label}, [](gpointer data, GClosure*) { delete static_cast<Connection*>(data); },
      GConnectFlags(0));
  webkit_user_content_manager_register_script_message_handler_with_reply(content, handler.c_str(), nullptr);
}

gboolean GtkPageChannel::on_text(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                                 gpointer data) {
  if (!jsc_value_is_string(value)) {
    webkit_script_message_reply_return_error_message(reply, std::string(kNotTextAnswer).c_str());
    return TRUE;
  }
  gchar* text = jsc_value_to_string(value);
  std::string body(text ? text : "");
  g_free(text);
  hand_on(*static_cast<Connection*>(data), value, reply, PageMessage{.body = std::move(body)});
  return TRUE;
}

gboolean GtkPageChannel::on_number(WebKitUserContentManager*, JSCValue* value,
                                   WebKitScriptMessageReply* reply, gpointer data) {
  // The internals post a name's place in a list; anything else is not theirs.
  const double number = jsc_value_is_number(value) ? jsc_value_to_double(value) : -1;
  if (!(number >= 0 && number <= std::numeric_limits<std::uint32_t>::max()) || std::trunc(number) != number) {
    webkit_script_message_reply_return_error_message(reply, std::string(kNotNumberAnswer).c_str());
    return TRUE;
  }
  hand_on(*static_cast<Connection*>(data), value, reply,
          PageMessage{.call_number = static_cast<std::uint32_t>(number)});
  return TRUE;
}

void GtkPageChannel::hand_on(const Connection& connection, JSCValue* value, WebKitScriptMessageReply* reply,
                             PageMessage message) {
  webkit_script_message_reply_ref(reply);
  JSCContext* context = JSC_CONTEXT(g_object_ref(jsc_value_get_context(value)));
  // Two pointers and nothing more: a closure that small is held inside the responder, with no allocation.
  message.reply = Responder([reply, context](InvokeResult result) {
    PendingReply pending = PendingReply::of(reply, context, result);
    // On the thread that runs the main loop the reply goes back at once (the answer of the message being
    // handled, once the handling is over); from any other thread, through the main loop.
    if (g_main_context_is_owner(nullptr)) {
      if (HeldReply::current && HeldReply::current->reply == reply) {
        HeldReply::current->answer.emplace(std::move(pending));
        return;
      }
      return pending.deliver();
    }
    g_idle_add_full(
        G_PRIORITY_DEFAULT,
        [](gpointer p) -> gboolean {
          static_cast<PendingReply*>(p)->deliver();
          return G_SOURCE_REMOVE;
        },
        new PendingReply(std::move(pending)), [](gpointer p) { delete static_cast<PendingReply*>(p); });
  });
  message.webview_label = connection.label;
  // WebKit does not say which frame posted; the key, which only the top frame's internals hold, does.
  message.from_main_frame = true;
  HeldReply held{reply};
  if (HeldReply::current) HeldReply::current->send();
  HeldReply* outer = std::exchange(HeldReply::current, &held);
  connection.channel->host_.page_message(std::move(message));
  HeldReply::current = outer;
  held.send();
}

}  // namespace zv::fw::gtk
