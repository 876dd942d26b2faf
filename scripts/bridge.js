// Zelvi desktop: the script the shell runs at the start of every page of its windows, before any script
// of the page. Two parts, each a function that runs at once and keeps its variables to itself: the desktop
// bridge, then the launcher guard. The shell puts one or two assignment lines in front of it
// (window.__ZV_PANEL_URL, and in the main window window.__ZV_BOOT_LANG).
//
// زلوی دسکتاپ: اسکریپتی که پوسته در آغاز هر صفحه از پنجره‌هایش، پیش از هر اسکریپت خود صفحه، اجرا می‌کند.
// دو بخش دارد که هر کدام تابعی است که بی‌درنگ اجرا می‌شود و متغیرهایش را برای خود نگه می‌دارد:
// نخست پل دسکتاپ، سپس نگهبان لانچر. پوسته یک یا دو خط مقداردهی پیش از آن می‌گذارد
// (window.__ZV_PANEL_URL و در پنجرهٔ اصلی window.__ZV_BOOT_LANG).

// Desktop bridge. The platform's pages post their speech messages to their parent frame; in a top-level
// window the parent is the window itself, so the bridge listens on its own window, speaks through the
// shell's commands and answers in the same protocol. The pages need no change for the desktop.
//
// پل دسکتاپ. صفحه‌های پلتفرم پیام‌های گفتار خود را برای قاب والد می‌فرستند؛ در پنجرهٔ سطح بالا والد
// خود پنجره است، پس پل به پیام‌های همین پنجره گوش می‌دهد، با فرمان‌های پوسته سخن می‌گوید و به همان
// زبان پیام پاسخ می‌دهد. صفحه‌ها برای دسکتاپ به هیچ تغییری نیاز ندارند.
(function () {
  'use strict';
  if (window.__ZELVI_DESKTOP_BRIDGE_INSTALLED__) return;
  window.__ZELVI_DESKTOP_BRIDGE_INSTALLED__ = true;
  window.__ZELVI_DESKTOP__ = true;

  // Longest text spoken, in UTF-16 code units as page scripts count them.
  // بلندترین متنی که خوانده می‌شود، بر حسب واحدهای UTF-16، همان‌گونه که اسکریپت‌های صفحه می‌شمارند.
  var MAX_TEXT = 400;
  var DEFAULT_LANG = 'fa-IR';
  var DEFAULT_RATE = 1.0;
  // The maker's domain: its pages and those of its subdomains may ask for speech.
  // دامنهٔ سازنده: صفحه‌های آن و زیردامنه‌هایش می‌توانند گفتار بخواهند.
  var MAKER_DOMAIN = @ZV_MAKER_DOMAIN@;

  // Whether native speech is there, asked of the shell at most once per document.
  // این‌که گفتار بومی در دسترس است یا نه؛ در هر سند حداکثر یک بار از پوسته پرسیده می‌شود.
  var nativeTtsProbed = false;
  var nativeTtsAvailable = false;

  // Calls a shell command through the framework's page global, looked up afresh at every call. Null when
  // no call could be made; a failure here never reaches the page.
  // فرمانی از پوسته را از راه شیء سراسری چارچوب فرامی‌خواند و آن را در هر فراخوانی از نو می‌جوید. اگر
  // فراخوانی ممکن نباشد null برمی‌گرداند؛ هیچ خطایی از این‌جا به صفحه نمی‌رسد.
  function invoke(command, args) {
    try {
      var api = window.__ZV_FW__;
      var core = api && api.core;
      var call = core && core.invoke;
      if (typeof call !== 'function') return null;
      return call.call(core, command, args);
    } catch (e) {
      return null;
    }
  }

  function isTrustedOrigin(origin) {
    if (origin === window.location.origin) return true;
    var host;
    try {
      host = new URL(origin).hostname;
    } catch (e) {
      return false;
    }
    var suffix = '.' + MAKER_DOMAIN;
    return host === MAKER_DOMAIN ||
      host.slice(-suffix.length) === suffix ||
      host === 'localhost' || host === '127.0.0.1';
  }

  // Resolves with whether native speech is available. While the first probe is pending a further one
  // answers false at once.
  // با در دسترس بودن گفتار بومی برآورده می‌شود. تا نخستین پرسش پاسخ نگرفته، پرسش بعدی بی‌درنگ false است.
  function probeNativeTts() {
    if (nativeTtsProbed) return Promise.resolve(nativeTtsAvailable);
    nativeTtsProbed = true;
    var answer = invoke('tts_available', {});
    if (!answer || typeof answer.then !== 'function') {
      nativeTtsAvailable = false;
      return Promise.resolve(false);
    }
    return Promise.resolve(answer).then(function (available) {
      nativeTtsAvailable = !!available;
      return nativeTtsAvailable;
    }, function () {
      nativeTtsAvailable = false;
      return false;
    });
  }

  function speak(data) {
    var text = typeof data.text === 'string' ? data.text.slice(0, MAX_TEXT).trim() : '';
    if (!text) return;
    var lang = typeof data.lang === 'string' ? data.lang : DEFAULT_LANG;
    var rate = typeof data.rate === 'number' && data.rate > 0 && data.rate <= 2 ? data.rate : DEFAULT_RATE;
    probeNativeTts().then(function (available) {
      if (available) invoke('tts_speak', { text: text, lang: lang, rate: rate });
    });
  }

  function ping(event) {
    probeNativeTts().then(function (available) {
      // Without native speech nothing is answered, and the page keeps its own speech.
      // بدون گفتار بومی پاسخی داده نمی‌شود و صفحه گفتار خودش را نگه می‌دارد.
      if (!available) return;
      try {
        var target = event.source || window;
        target.postMessage({ type: 'zelvi.tts.pong' }, event.origin === 'null' ? '*' : event.origin);
      } catch (e) {
        // The frame has gone or changed origin: nobody to answer.
      }
    });
  }

  window.addEventListener('message', function (event) {
    try {
      var data = event.data;
      if (!data || typeof data.type !== 'string' || data.type.indexOf('zelvi.tts.') !== 0) return;
      if (!isTrustedOrigin(event.origin)) return;
      if (data.type === 'zelvi.tts.speak') {
        speak(data);
      } else if (data.type === 'zelvi.tts.stop') {
        // Only once speech is known to be there; a stop never probes.
        // تنها وقتی که در دسترس بودن گفتار معلوم است؛ توقف هرگز نمی‌پرسد.
        if (nativeTtsAvailable) invoke('tts_stop', {});
      } else if (data.type === 'zelvi.tts.ping') {
        ping(event);
      }
    } catch (e) {
      // A message the bridge cannot read is not the page's problem.
    }
  });
})();

// Launcher guard. Pages of other applications on the app host sometimes send the window to the host's
// root, which (like any unknown address there) is the launcher of the whole platform. The guard brings a
// main window that landed there back to its own panel, and leaves every other page alone.
//
// نگهبان لانچر. صفحه‌های برنامه‌های دیگر روی میزبان برنامه گاهی پنجره را به ریشهٔ میزبان می‌فرستند که
// (مانند هر نشانی ناشناختهٔ آن‌جا) لانچر کل پلتفرم است. نگهبان پنجرهٔ اصلی‌ای را که به آن‌جا رسیده به
// پنل خودش برمی‌گرداند و به هیچ صفحهٔ دیگری دست نمی‌زند.
(function () {
  'use strict';
  if (window.__ZV_SCOPE_GUARD__) return;
  window.__ZV_SCOPE_GUARD__ = true;

  // Query parameters of sign-in and hand-off routes, which go back to the panel themselves.
  // پارامترهای مسیرهای ورود و واگذاری، که خودشان به پنل برمی‌گردند.
  var KEEP_PARAMS = ['auth', 'next', 'redirect', 'share', 'zelvi_sso', 'signin', 'login', 'ticket'];
  var LAUNCHER_ENTRIES = ['', '/', '/index.html', '/index.htm', '/home'];
  var OWN_PANEL = /^\/app\/([^\/]+)/;
  // The platform's web-browser panel opens any address and is never guarded.
  // پنل مرورگر وب پلتفرم هر نشانی را باز می‌کند و هرگز نگهبانی نمی‌شود.
  var EXEMPT_PANEL = '/app/browser';
  // At most MAX_BOUNCES bounces while each follows the last within BOUNCE_WINDOW_MS; counted in the
  // session storage, or in the address's zvb parameter (at most MAX_FALLBACK_BOUNCES) when it cannot be used.
  // حداکثر MAX_BOUNCES بازگشت، تا وقتی که هر کدام در BOUNCE_WINDOW_MS پس از قبلی باشد؛ در حافظهٔ نشست
  // شمرده می‌شود، یا اگر در دسترس نباشد در پارامتر zvb نشانی (حداکثر MAX_FALLBACK_BOUNCES).
  var BOUNCE_KEY = 'zelvi.scope.bounce';
  var MAX_BOUNCES = 3;
  var BOUNCE_WINDOW_MS = 15000;
  var MAX_FALLBACK_BOUNCES = 2;

  function isLauncherEntry(path) {
    return LAUNCHER_ENTRIES.indexOf(path) !== -1;
  }

  function sameOrigin(a, b) {
    return a.protocol === b.protocol && a.host === b.host;
  }

  // The address to which the window must go back, or '' to leave it alone. Reads nothing but its
  // three texts.
  // نشانی‌ای که پنجره باید به آن برگردد، یا '' برای دست نزدن به آن. جز سه متن خود چیزی نمی‌خواند.
  function scopeTarget(start, here, referrer) {
    var startUrl, hereUrl;
    try {
      startUrl = new URL(start);
      hereUrl = new URL(here);
    } catch (e) {
      return '';
    }
    // Another host is not the guard's business.
    if (!sameOrigin(hereUrl, startUrl)) return '';
    var panel = OWN_PANEL.exec(startUrl.pathname);
    if (!panel) return '';
    var ownPanel = '/app/' + panel[1];
    if (ownPanel === EXEMPT_PANEL) return '';
    // Inside its own panel.
    if (hereUrl.pathname === ownPanel || hereUrl.pathname.indexOf(ownPanel + '/') === 0) return '';
    for (var i = 0; i < KEEP_PARAMS.length; i++) {
      if (hereUrl.searchParams.has(KEEP_PARAMS[i])) return '';
    }
    if (isLauncherEntry(hereUrl.pathname)) return startUrl.href;
    // A page that the launcher's entry page opened is the launcher's doing, whichever panel it names.
    // صفحه‌ای که صفحهٔ ورودی لانچر باز کرده کار لانچر است، هر پنلی را که نام ببرد.
    if (referrer) {
      var from;
      try {
        from = new URL(referrer);
      } catch (e) {
        return '';
      }
      if (sameOrigin(from, startUrl) && isLauncherEntry(from.pathname)) return startUrl.href;
    }
    return '';
  }
  window.__zvScopeTarget = scopeTarget;

  // The number after the first "zvb=" that follows "?" or "&" in the address, else 0.
  function fallbackCount(address) {
    var mark = /[?&]zvb=/.exec(address);
    if (!mark) return 0;
    var digits = /^\d+/.exec(address.slice(mark.index + mark[0].length));
    return digits ? parseInt(digits[0], 10) | 0 : 0;
  }

  try {
    // Only the top frame; a child frame's document is left as it is.
    // تنها قاب بالایی؛ به سند قاب‌های درونی دست زده نمی‌شود.
    if (window.top !== window) return;
    var start = window.__ZV_PANEL_URL;
    if (typeof start !== 'string' || !start) return;
    var here = String(window.location.href);
    var referrer = '';
    try {
      referrer = String(document.referrer || '');
    } catch (e) {
      referrer = '';
    }
    var target = scopeTarget(start, here, referrer);
    if (!target) return;

    try {
      var count = 0;
      var stored = window.sessionStorage.getItem(BOUNCE_KEY);
      if (typeof stored === 'string') {
        var record = JSON.parse(stored);
        var now = Date.now();
        if (record && typeof record.t === 'number' && now - record.t < BOUNCE_WINDOW_MS &&
            typeof record.n === 'number') {
          count = record.n | 0;
        }
      }
      // Too many bounces in a row: stay, so that a window never bounces without end.
      // بازگشت‌های پیاپی بیش از اندازه: بمان، تا پنجره هرگز بی‌پایان برنگردد.
      if (count >= MAX_BOUNCES) return;
      window.sessionStorage.setItem(BOUNCE_KEY, JSON.stringify({ n: count + 1, t: Date.now() }));
      window.location.replace(target);
    } catch (e) {
      // Session storage unusable: count in the address instead.
      // حافظهٔ نشست در دسترس نیست: به جای آن در نشانی شمرده می‌شود.
      var seen = fallbackCount(here);
      if (seen >= MAX_FALLBACK_BOUNCES) return;
      try {
        var marked = new URL(target);
        marked.searchParams.set('zvb', String(seen + 1));
        window.location.replace(marked.href);
      } catch (e2) {
        // Nowhere to go: stay.
      }
    }
  } catch (e) {
    // Whatever happens, the page goes on as if the guard were not there.
  }
})();
