(function () {
  'use strict';
  var KEY_JSON = @KEY@;
  var handler = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers[@HANDLER@];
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
