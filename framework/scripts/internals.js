(function () {
  'use strict';
  var NAME = @NAME@;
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
