(function () {
  'use strict';
  var NAME = @NAME@;
  if (Object.prototype.hasOwnProperty.call(window, NAME)) return;
  // The invoke key lives in this closure alone: no function that leaves it has the key in its text, and
  // everything a call uses is taken here, before any page script runs, and called without a property
  // lookup that a page can reach, so no built-in that a page replaces or wraps later is ever on a call's
  // path.
  var KEY = @KEY@;
  var messageHandlers = window.webkit && window.webkit.messageHandlers;
  var handler = messageHandlers && messageHandlers[@HANDLER@];
  if (!handler) return;
  var post = handler.postMessage.bind(handler);
  var PromiseC = window.Promise;
  var rejected = PromiseC.reject.bind(PromiseC);
  var MapC = window.Map;
  var StringC = String;
  var stringify = JSON.stringify;
  var parse = JSON.parse;
  var fromCharCode = String.fromCharCode;
  var apply = Function.prototype.call.bind(Function.prototype.apply);
  var btoaF = window.btoa.bind(window);
  var isView = ArrayBuffer.isView;
  var ArrayBufferC = ArrayBuffer;
  var Uint8ArrayC = Uint8Array;
  var subarray = Function.prototype.call.bind(Uint8Array.prototype.subarray);
  var keys = Object.keys;
  var prototypeOf = Object.getPrototypeOf;
  var ObjectPrototype = Object.prototype;
  var defineProperty = Object.defineProperty;
  var freeze = Object.freeze;
  var doc = document;
  var listen = EventTarget.prototype.addEventListener.bind(doc);

  // The reply is the value's JSON text, or null itself for a null value; a refusal or a failure rejects
  // the post with an error, and the call with the error's text. The post is awaited rather than given to
  // a `then` taken beforehand: such a `then` can only be called through Function.prototype.call, which
  // gathers its arguments anew on every call and keeps the call's path out of compiled code.
  async function settle(posted) {
    var reply;
    try {
      reply = await posted;
    } catch (error) {
      throw StringC(error && error.message || error);
    }
    return reply === null ? null : parse(reply);
  }

  function base64(bytes) {
    var text = '';
    for (var i = 0; i < bytes.length; i += 0x8000) {
      text += apply(fromCharCode, null, subarray(bytes, i, i + 0x8000));
    }
    return btoaF(text);
  }

  // Most calls have no arguments: one of a name that the access table lists goes as the name's number,
  // to the handler named after the key, with nothing to write. The map carries its own methods, taken
  // before any page script runs, so no call on it reaches Map.prototype; nothing outside this closure
  // holds the map.
  var numbered = messageHandlers[@NUMBERED_HANDLER@];
  var postNumber = numbered && numbered.postMessage.bind(numbered);
  var numberOf = new MapC();
  defineProperty(numberOf, 'get', { value: MapC.prototype.get });
  @NUMBERED@.forEach(function (name, number) { MapC.prototype.set.call(numberOf, name, number); });
  function withoutArguments(args) {
    return args === undefined || (typeof args === 'object' && args !== null &&
                                  prototypeOf(args) === ObjectPrototype && keys(args).length === 0);
  }

  // Any other call is one text, the key in front of [page name, 0, arguments] or, for bytes,
  // [page name, 1, base64 text]; the message handler's reply answers it.
  function invoke(cmd, args, options) {
    var text;
    try {
      var name = StringC(cmd);
      if (withoutArguments(args)) {
        var number = postNumber && numberOf.get(name);
        if (number !== undefined) return settle(postNumber(number));
        text = KEY + stringify([name, 0, {}]);
      } else if (args instanceof ArrayBufferC) text = KEY + stringify([name, 1, base64(new Uint8ArrayC(args))]);
      else if (isView(args)) {
        var view = new Uint8ArrayC(args.buffer, args.byteOffset, args.byteLength);
        text = KEY + stringify([name, 1, base64(view)]);
      } else text = KEY + stringify([name, 0, args]);
    } catch (e) { return rejected(StringC(e)); }
    return settle(post(text));
  }

  // Events from the native side reach the listeners registered here.
  var listeners = new MapC();
  var mapGet = MapC.prototype.get, mapSet = MapC.prototype.set, mapDelete = MapC.prototype.delete;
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
  listen('mousedown', function (event) {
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
