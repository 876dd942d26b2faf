(function () {
  'use strict';
  var internals = window.__ZV_FW_INTERNALS__;
  if (!internals || Object.prototype.hasOwnProperty.call(window, '__ZV_FW__')) return;
  var invoke = internals.invoke;

  function plugin(module, command, args) { return invoke('plugin:' + module + '|' + command, args || {}); }

  // --- core -------------------------------------------------------------------------------------------
  var core = Object.freeze({
    invoke: invoke,
    isRuntime: function () { return true; }
  });

  // --- event ------------------------------------------------------------------------------------------
  function listen(event, handler, options) {
    var id = internals.addListener(event, handler);
    return plugin('event', 'listen', { event: event, target: options && options.target }).then(function () {
      return function unlisten() {
        internals.removeListener(event, id);
        return plugin('event', 'unlisten', { event: event, eventId: id });
      };
    }, function (error) { internals.removeListener(event, id); throw error; });
  }
  function once(event, handler, options) {
    var stop = null;
    return listen(event, function (e) {
      if (stop) stop();
      handler(e);
    }, options).then(function (unlisten) { stop = unlisten; return unlisten; });
  }
  var event = Object.freeze({
    listen: listen,
    once: once,
    emit: function (name, payload) { return plugin('event', 'emit', { event: name, payload: payload }); },
    emitTo: function (target, name, payload) {
      var label = typeof target === 'string' ? target : target && target.label;
      return plugin('event', 'emit_to', { target: label, event: name, payload: payload });
    }
  });

  // --- window -----------------------------------------------------------------------------------------
  var windowQueries = ['inner_size', 'outer_size', 'inner_position', 'outer_position', 'scale_factor', 'title',
    'is_focused', 'is_maximized', 'is_minimized', 'is_fullscreen', 'is_visible', 'is_decorated', 'is_resizable',
    'is_maximizable', 'is_minimizable', 'is_closable', 'is_enabled', 'is_always_on_top', 'theme', 'current_monitor'];
  var windowActions = ['center', 'close', 'destroy', 'hide', 'show', 'maximize', 'minimize', 'unmaximize',
    'unminimize', 'set_focus', 'set_title', 'set_size', 'set_decorations', 'set_fullscreen', 'start_dragging',
    'toggle_maximize', 'internal_toggle_maximize'];
  function camel(name) { return name.replace(/_([a-z])/g, function (m, c) { return c.toUpperCase(); }); }
  function WindowRef(label) {
    var self = { label: label };
    windowQueries.concat(windowActions).forEach(function (command) {
      self[camel(command)] = function (value) {
        var args = { label: label };
        if (value !== undefined) args.value = value;
        return plugin('window', command, args);
      };
    });
    self.listen = function (name, handler) { return listen(name, handler, { target: label }); };
    self.once = function (name, handler) { return once(name, handler, { target: label }); };
    self.emit = function (name, payload) { return event.emit(name, payload); };
    return Object.freeze(self);
  }
  var current = null;
  var windowModule = Object.freeze({
    getCurrentWindow: function () { return current || (current = WindowRef(undefined)); },
    getAllWindows: function () {
      return plugin('window', 'get_all_windows').then(function (labels) { return labels.map(WindowRef); });
    },
    windowFor: WindowRef,
    availableMonitors: function () { return plugin('window', 'available_monitors'); },
    primaryMonitor: function () { return plugin('window', 'primary_monitor'); },
    currentMonitor: function () { return plugin('window', 'current_monitor'); },
    monitorFromPoint: function (x, y) { return plugin('window', 'monitor_from_point', { x: x, y: y }); },
    cursorPosition: function () { return plugin('window', 'cursor_position'); }
  });

  // --- webview ----------------------------------------------------------------------------------------
  var webview = Object.freeze({
    getAllWebviews: function () { return plugin('webview', 'get_all_webviews'); },
    position: function (label) { return plugin('webview', 'webview_position', { label: label }); },
    size: function (label) { return plugin('webview', 'webview_size', { label: label }); },
    toggleDevtools: function () { return plugin('webview', 'internal_toggle_devtools'); }
  });

  // --- app --------------------------------------------------------------------------------------------
  var app = Object.freeze({
    getName: function () { return plugin('app', 'name'); },
    getVersion: function () { return plugin('app', 'version'); },
    getIdentifier: function () { return plugin('app', 'identifier'); },
    getFrameworkVersion: function () { return plugin('app', 'framework_version'); },
    getBundleType: function () { return plugin('app', 'bundle_type'); },
    supportsMultipleWindows: function () { return plugin('app', 'supports_multiple_windows'); },
    hide: function () { return plugin('app', 'app_hide'); },
    show: function () { return plugin('app', 'app_show'); }
  });

  // --- path -------------------------------------------------------------------------------------------
  var BaseDirectory = Object.freeze({
    Audio: 1, Cache: 2, Config: 3, Data: 4, LocalData: 5, Document: 6, Download: 7, Picture: 8, Public: 9,
    Video: 10, Resource: 11, Temp: 12, AppConfig: 13, AppData: 14, AppLocalData: 15, AppCache: 16, AppLog: 17,
    Desktop: 18, Executable: 19, Font: 20, Home: 21, Runtime: 22, Template: 23
  });
  function directory(which) { return function () { return plugin('path', 'resolve_directory', { directory: which }); }; }
  var path = {
    BaseDirectory: BaseDirectory,
    sep: '/',
    delimiter: ':',
    join: function () { return plugin('path', 'join', { paths: Array.prototype.slice.call(arguments) }); },
    resolve: function () { return plugin('path', 'resolve', { paths: Array.prototype.slice.call(arguments) }); },
    normalize: function (p) { return plugin('path', 'normalize', { path: p }); },
    dirname: function (p) { return plugin('path', 'dirname', { path: p }); },
    extname: function (p) { return plugin('path', 'extname', { path: p }); },
    basename: function (p, ext) { return plugin('path', 'basename', { path: p, ext: ext }); },
    isAbsolute: function (p) { return plugin('path', 'is_absolute', { path: p }); },
    resolveResource: function (p) { return plugin('path', 'resolve_directory', { directory: BaseDirectory.Resource, path: p }); }
  };
  Object.keys(BaseDirectory).forEach(function (name) {
    path[name.charAt(0).toLowerCase() + name.slice(1) + 'Dir'] = directory(BaseDirectory[name]);
  });
  path = Object.freeze(path);

  // --- image and resources ----------------------------------------------------------------------------
  function Image(rid) {
    return Object.freeze({
      rid: rid,
      rgba: function () { return plugin('image', 'rgba', { rid: rid }).then(function (b) { return new Uint8Array(b); }); },
      size: function () { return plugin('image', 'size', { rid: rid }); },
      close: function () { return plugin('resources', 'close', { rid: rid }); }
    });
  }
  var image = Object.freeze({
    Image: Object.freeze({
      create: function (rgba, width, height) {
        return plugin('image', 'new', { rgba: Array.prototype.slice.call(rgba), width: width, height: height }).then(Image);
      },
      fromBytes: function (bytes) {
        return plugin('image', 'from_bytes', { bytes: Array.prototype.slice.call(new Uint8Array(bytes)) }).then(Image);
      },
      fromPath: function (p) { return plugin('image', 'from_path', { path: p }).then(Image); }
    })
  });

  // --- menu and tray ----------------------------------------------------------------------------------
  function forward(module, commands) {
    var out = {};
    commands.forEach(function (command) {
      out[camel(command)] = function (args) { return plugin(module, command, args); };
    });
    return Object.freeze(out);
  }
  var menu = forward('menu', ['new', 'append', 'prepend', 'insert', 'remove', 'remove_at', 'items', 'get', 'popup',
    'create_default', 'set_as_app_menu', 'set_as_window_menu', 'text', 'set_text', 'is_enabled', 'set_enabled',
    'set_accelerator', 'is_checked', 'set_checked', 'set_icon', 'set_as_help_menu_for_nsapp',
    'set_as_windows_menu_for_nsapp']);
  var tray = forward('tray', ['new', 'get_by_id', 'remove_by_id', 'set_icon', 'set_menu', 'set_tooltip', 'set_title',
    'set_visible', 'set_temp_dir_path', 'set_icon_as_template', 'set_icon_with_as_template',
    'set_show_menu_on_left_click']);

  Object.defineProperty(window, '__ZV_FW__', {
    value: Object.freeze({
      core: core, event: event, window: windowModule, webview: webview, app: app, path: path, image: image,
      menu: menu, tray: tray
    }),
    enumerable: true, writable: false, configurable: false
  });
})();
