#include "framework/bridge/page_channel.h"

#include <nlohmann/json.hpp>

namespace zv::fw::channel {

namespace {

std::string literal(std::string_view text) { return nlohmann::json(std::string(text)).dump(-1, ' ', true); }

// Main world. Everything it relies on is taken before the page's own scripts run, so a page that
// replaces a built-in later does not change how calls travel.
constexpr std::string_view internals_source = R"zvjs((function () {
  'use strict';
  var NAME = %NAME%;
  if (Object.prototype.hasOwnProperty.call(window, NAME)) return;
  var doc = document;
  var CustomEventC = window.CustomEvent;
  var PromiseC = window.Promise;
  var MapC = window.Map;
  var stringify = JSON.stringify;
  var parse = JSON.parse;
  var dispatch = EventTarget.prototype.dispatchEvent;
  var listen = EventTarget.prototype.addEventListener;
  var fromCharCode = String.fromCharCode;
  var btoaF = window.btoa.bind(window);
  var isView = ArrayBuffer.isView;
  var ArrayBufferC = ArrayBuffer;
  var Uint8ArrayC = Uint8Array;
  var defineProperty = Object.defineProperty;
  var freeze = Object.freeze;
  var pending = new MapC();
  var mapGet = MapC.prototype.get, mapSet = MapC.prototype.set, mapDelete = MapC.prototype.delete;
  var nextId = 1;

  listen.call(doc, 'zv-fw:answer', function (event) {
    var answer;
    try { answer = parse(event.detail); } catch (e) { return; }
    var waiting = mapGet.call(pending, answer.id);
    if (!waiting) return;
    mapDelete.call(pending, answer.id);
    if (answer.ok) waiting.resolve(answer.v); else waiting.reject(answer.v);
  });

  function base64(bytes) {
    var text = '';
    for (var i = 0; i < bytes.length; i += 0x8000) {
      text += fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
    }
    return btoaF(text);
  }

  function invoke(cmd, args, options) {
    return new PromiseC(function (resolve, reject) {
      var id = nextId++;
      var message = { id: id, c: String(cmd) };
      if (args instanceof ArrayBufferC) message.b = base64(new Uint8ArrayC(args));
      else if (isView(args)) message.b = base64(new Uint8ArrayC(args.buffer, args.byteOffset, args.byteLength));
      else message.a = args === undefined ? {} : args;
      var text;
      try { text = stringify(message); } catch (e) { reject(String(e)); return; }
      mapSet.call(pending, id, { resolve: resolve, reject: reject });
      dispatch.call(doc, new CustomEventC('zv-fw:call', { detail: text }));
    });
  }

  // Events from the native side reach the listeners registered here.
  var listeners = new MapC();
  var nextListener = 1;
  function addListener(event, handler) {
    var id = nextListener++;
    var forEvent = mapGet.call(listeners, event);
    if (!forEvent) { forEvent = new MapC(); mapSet.call(listeners, event, forEvent); }
    mapSet.call(forEvent, id, handler);
    return id;
  }
  function removeListener(event, id) {
    var forEvent = mapGet.call(listeners, event);
    if (forEvent) mapDelete.call(forEvent, id);
  }
  function dispatchEvent(event, payload) {
    var forEvent = mapGet.call(listeners, event);
    if (!forEvent) return;
    forEvent.forEach(function (handler, id) {
      try { handler({ event: event, id: id, payload: payload }); } catch (e) { setTimeout(function () { throw e; }); }
    });
  }

  // Drag regions: an element marked data-zv-drag-region. A single press of the main button asks for a
  // window drag; the second press of a double press toggles the window's maximized state.
  listen.call(doc, 'mousedown', function (event) {
    if (event.button !== 0 || !event.target || !event.target.closest) return;
    var region = event.target.closest('[data-zv-drag-region]');
    if (!region) return;
    if (event.detail === 2) invoke('plugin:window|internal_toggle_maximize', {}).catch(function () {});
    else if (event.detail === 1) invoke('plugin:window|start_dragging', {}).catch(function () {});
  }, true);

  defineProperty(window, NAME, {
    value: freeze({
      invoke: invoke,
      addListener: addListener,
      removeListener: removeListener,
      dispatchEvent: dispatchEvent
    }),
    enumerable: false, writable: false, configurable: false
  });
})();
)zvjs";

// The framework's own script world: the page's scripts cannot see it. The key stays in this closure.
constexpr std::string_view relay_source = R"zvjs((function () {
  'use strict';
  var KEY_JSON = %KEY%;
  var handler = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers[%HANDLER%];
  if (!handler) return;
  var doc = document;
  function answer(text) {
    doc.dispatchEvent(new CustomEvent('zv-fw:answer', { detail: text }));
  }
  var leading = /^\{"id":(\d+),/;
  doc.addEventListener('zv-fw:call', function (event) {
    // The internals write the call's id first; the key goes in front of it, unparsed.
    var text = event.detail;
    var found = typeof text === 'string' && leading.exec(text);
    if (!found) return;
    var id = found[1];
    handler.postMessage('{"k":' + KEY_JSON + ',' + text.slice(1)).then(function (reply) {
      // The native side's answer is an object's JSON text: the call's id goes in front of its members.
      answer('{"id":' + id + ',' + String(reply).slice(1));
    }, function (error) {
      answer(JSON.stringify({ id: Number(id), ok: false, v: String(error && error.message || error) }));
    });
  });
})();
)zvjs";

std::string fill(std::string_view source, std::string_view mark, const std::string& value) {
  std::string out(source);
  for (auto at = out.find(mark); at != std::string::npos; at = out.find(mark, at + value.size())) {
    out.replace(at, mark.size(), value);
  }
  return out;
}

}  // namespace

std::string internals_script() { return fill(internals_source, "%NAME%", literal(internals_global)); }

std::string relay_script(std::string_view key) {
  // The key is spliced into each message as JSON text: a literal of its literal.
  return fill(fill(relay_source, "%KEY%", literal(literal(key))), "%HANDLER%", literal(handler_name));
}

}  // namespace zv::fw::channel
