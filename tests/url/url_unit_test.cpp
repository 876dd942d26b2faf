// What the shell and the URL pattern code rely on beyond the conformance vectors: host normalisation,
// IDN and IP hosts, the component parsers with a state override, and the exposed helpers.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "framework/url/url.h"

namespace {

using zv::url::EncodeSet;
using zv::url::State;
using zv::url::Url;

struct HostCase {
  const char* input;
  const char* host;  // nullptr: the parse fails
};

// Parses each URL and compares its serialized host.
void expect_hosts(std::initializer_list<HostCase> cases) {
  for (const auto& c : cases) {
    const auto url = zv::url::parse(c.input);
    if (!c.host) {
      EXPECT_FALSE(url) << c.input;
      continue;
    }
    ASSERT_TRUE(url) << c.input;
    EXPECT_EQ(url->host, c.host) << c.input;
  }
}

struct HrefCase {
  const char* input;
  const char* href;
};

// Parses each URL, against `base` when given, and compares its serialization.
void expect_hrefs(std::initializer_list<HrefCase> cases, const Url* base = nullptr) {
  for (const auto& c : cases) {
    const auto url = zv::url::parse(c.input, base);
    ASSERT_TRUE(url) << c.input;
    EXPECT_EQ(url->href(), c.href) << c.input;
  }
}

TEST(UrlParse, HostIsLowerCasedAndPortKept) {
  const auto url = zv::url::parse("https://APP.Example.COM:8443/x");
  ASSERT_TRUE(url);
  EXPECT_EQ(url->scheme, "https");
  EXPECT_EQ(url->host, "app.example.com");
  EXPECT_EQ(url->port, 8443);
  EXPECT_EQ(url->host_with_port(), "app.example.com:8443");
  EXPECT_EQ(url->href(), "https://app.example.com:8443/x");
  EXPECT_EQ(url->origin(), "https://app.example.com:8443");
}

TEST(UrlParse, NormalFormReadsBackUnchanged) {
  // The panel address is written in the parser's normal form; parsing and writing it back is the identity.
  const std::string panel = "https://app.example.com/app/velto?standalone=1&sv=1.0.0.8";
  const auto url = zv::url::parse(panel);
  ASSERT_TRUE(url);
  EXPECT_EQ(url->href(), panel);
  EXPECT_EQ(url->pathname(), "/app/velto");
  EXPECT_EQ(url->search(), "?standalone=1&sv=1.0.0.8");
  const auto again = zv::url::parse(url->href());
  ASSERT_TRUE(again);
  EXPECT_EQ(*again, *url);
}

TEST(UrlParse, DefaultPortIsDroppedAndFragmentCanBeLeftOut) {
  const auto url = zv::url::parse("HTTPS://h.example:443/a#frag");
  ASSERT_TRUE(url);
  EXPECT_FALSE(url->port);
  EXPECT_EQ(url->href(), "https://h.example/a#frag");
  EXPECT_EQ(url->href(true), "https://h.example/a");
  EXPECT_EQ(url->hash(), "#frag");
}

TEST(UrlParse, InternationalDomainsBecomePunycode) {
  expect_hosts({
      {"https://bücher.example/", "xn--bcher-kva.example"},
      {"https://MÜNCHEN.de/", "xn--mnchen-3ya.de"},
      {"https://XN--BCHER-KVA.example/", "xn--bcher-kva.example"},
      {"https://faß.de/", "xn--fa-hia.de"},  // non-transitional: ß stays
      {"https://example\xE3\x80\x82"
       "com/",
       "example.com"},  // U+3002 ideographic full stop
      {"https://exa mple.com/", nullptr},
      {"https://ex%25ample.com/", nullptr},  // a percent sign after decoding
      {"https://xn--/", nullptr},            // empty punycode label
  });
}

TEST(UrlParse, Ipv6Hosts) {
  expect_hosts({
      {"http://[::1]/", "[::1]"},
      {"http://[0:0:0:0:0:0:0:1]/", "[::1]"},
      {"http://[1:0:0:2::3:0]/", "[1::2:0:0:3:0]"},
      {"http://[::ffff:192.168.0.1]/", "[::ffff:c0a8:1]"},
      {"http://[ABCD:EF01::]/", "[abcd:ef01::]"},
      {"http://[::1", nullptr},
      {"http://[1::2::3]/", nullptr},
      {"http://[1:2:3:4:5:6:7:8:9]/", nullptr},
      {"http://[::127.0.0.4000]/", nullptr},
      {"http://[::1.2.3]/", nullptr},
  });
}

TEST(UrlParse, Ipv4NumberForms) {
  expect_hosts({
      {"http://127.0.0.1/", "127.0.0.1"},
      {"http://2130706433/", "127.0.0.1"},
      {"http://0x7f.1/", "127.0.0.1"},
      {"http://0177.0.0.01/", "127.0.0.1"},
      {"http://127.1/", "127.0.0.1"},
      {"http://192.168.257/", "192.168.1.1"},
      {"http://0xffffffff/", "255.255.255.255"},
      {"http://1.2.3.4./", "1.2.3.4"},
      {"http://0x100000000/", nullptr},
      {"http://256.1.1.1/", nullptr},
      {"http://1.2.3.4.5/", nullptr},
      {"http://1.2.3.09/", nullptr},  // 09 is not octal
      {"http://foo.0x/", nullptr},    // a last label that is a number makes it an IPv4 address
  });
}

TEST(UrlParse, RelativeReferencesAndDotSegments) {
  const auto base = zv::url::parse("https://h.example/a/b/c?q#f");
  ASSERT_TRUE(base);
  expect_hrefs(
      {
          {"../d?x#y", "https://h.example/a/d?x#y"},
          {"/%2e%2E/./e", "https://h.example/e"},
          {"?z", "https://h.example/a/b/c?z"},
          {"#g", "https://h.example/a/b/c?q#g"},
          {"//other.example", "https://other.example/"},
          {"\\\\other.example\\p", "https://other.example/p"},
      },
      &*base);
  EXPECT_FALSE(zv::url::parse("no-scheme/path"));
}

TEST(UrlParse, FileUrlsAndWindowsDriveLetters) {
  expect_hrefs({
      {"file:///C|/dir/../x", "file:///C:/x"},
      {"file://localhost/etc", "file:///etc"},
      {"file:c:/../..", "file:///c:/"},
      {"file://c:/a", "file:///c:/a"},
  });
}

TEST(UrlParse, OpaquePathsAndCredentials) {
  const auto mail = zv::url::parse("mailto:Someone@Example.com?subject=hi there");
  ASSERT_TRUE(mail);
  ASSERT_TRUE(mail->has_opaque_path());
  EXPECT_EQ(*mail->opaque_path, "Someone@Example.com");
  EXPECT_TRUE(mail->path.empty());
  EXPECT_EQ(mail->search(), "?subject=hi%20there");
  EXPECT_EQ(mail->origin(), "null");

  const auto creds = zv::url::parse("https://us er:p@ss@h.example/");
  ASSERT_TRUE(creds);
  EXPECT_EQ(creds->username, "us%20er");
  EXPECT_EQ(creds->password, "p%40ss");
  EXPECT_EQ(creds->href(), "https://us%20er:p%40ss@h.example/");
}

// The space right before an opaque path's query or fragment is written "%20": the URL then reads back
// the same, also once the query and fragment are dropped.
TEST(UrlParse, OpaquePathSpaceBeforeQueryOrFragment) {
  expect_hrefs({
      {"non-special:opaque  ?hi", "non-special:opaque %20?hi"},
      {"non-special:opaque  #hi", "non-special:opaque %20#hi"},
      {"a:b ?c #d", "a:b%20?c%20#d"},
      {"a:b c", "a:b c"},
  });
  for (const char* input : {"non-special:opaque  ?hi", "a:b #c"}) {
    auto url = zv::url::parse(input);
    ASSERT_TRUE(url);
    url->query.reset();
    url->fragment.reset();
    const auto again = zv::url::parse(url->href());
    ASSERT_TRUE(again) << input;
    EXPECT_EQ(again->href(), url->href()) << input;
  }
}

TEST(UrlParse, InvalidUtf8CountsAsReplacementCharacter) {
  const auto url = zv::url::parse("https://h.example/\xFF?\xC3#\xE2\x82");
  ASSERT_TRUE(url);
  EXPECT_EQ(url->pathname(), "/%EF%BF%BD");
  EXPECT_EQ(url->search(), "?%EF%BF%BD");
  EXPECT_EQ(url->hash(), "#%EF%BF%BD");
  EXPECT_FALSE(zv::url::parse("https://h\xFF.example/"));  // U+FFFD is not allowed in a domain
}

// libidn2 adds IDNA2008's rules to UTS #46; the parser must still accept what UTS #46 alone accepts.
TEST(UrlHelpers, DomainToAsciiKeepsWhatUts46Keeps) {
  const std::string long_ascii = std::string(150, 'a') + std::string(150, 'b');
  const std::string long_with_soft_hyphen = std::string(150, 'a') + "\u00AD" + std::string(150, 'b');
  std::string long_cjk;
  for (int i = 0; i < 260; ++i) long_cjk += "\u5D13";
  // Punycode of 260 times U+5D13: the first insertion, then 259 repeats of the smallest delta.
  const std::string long_cjk_ascii = "xn--emt" + std::string(259, 'a');
  struct Case {
    const char* domain;
    const char* ascii;  // nullptr: failure
  } cases[] = {
      {"\u2603.example", "xn--n3h.example"},
      {"xn--n3h.example", "xn--n3h.example"},
      {"\U0001F4A9.la", "xn--ls8h.la"},
      {"B\u00DCCHER\u2603.example", "xn--bcher-kva1747d.example"},
      {"\u00FC-.example", "xn----dha.example"},    // CheckHyphens is off
      {"xn----dha.example", "xn----dha.example"},  // and what it gives reads back
      {"ab--\u2603", "xn--ab---8g3b"},
      {"\uFFFD.example", nullptr},  // disallowed in UTS #46 too
      {"a\u200D\u2603", nullptr},   // a joiner out of context
      {"xn--n3h\u2603", nullptr},   // not Punycode
      // A kept code point beside an ASCII symbol: what is written reads back the same.
      {"a~\u0489", "xn--a~-vsc"},
      {"xn--a~-vsc", "xn--a~-vsc"},
      {"\u2603~.example", "xn--~-0xp.example"},
      {"xn--~-0xp.example", "xn--~-0xp.example"},
      // ASCII symbols in a label with other non-ASCII text: UTS #46 keeps them, IDNA2008 would not.
      {"\u05DF{5", "xn--{5-4md"},
      {"xn--{5-4md", "xn--{5-4md"},
      {"a*\u00DF", "xn--a*-hia"},
      {"\u00FC{x.example", "xn--{x-wka.example"},
      {"\u05DF{", nullptr},   // a right-to-left label ends in a letter or a number
      {"{\u05DF5", nullptr},  // and begins with a letter
      {"\u00FC x", nullptr},  // a space is a forbidden domain code point
      // The right-to-left rule holds for labels taken apart as well: a right-to-left label ends in a
      // letter or a number, and in a domain with right-to-left text so does every other label.
      {"\u062D-", nullptr},
      {"xn----2mc", nullptr},
      {"\u062D\u2603", nullptr},
      {"a-.\u062D", nullptr},
      {"\u2603.\u062D", nullptr},
      {"\u062D.\u00FC-", nullptr},
      {"1a.\u062D", nullptr},
      {"xn--sgb.1a", nullptr},
      {"a.\u062D", "a.xn--sgb"},
      {"\u062D1.a", "xn--1-bnc.a"},
      // Labels whose A-label passes 63 bytes: the standard does not verify DNS lengths.
      {"\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9"
       "\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9"
       "\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9"
       "\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9.example",
       "xn--9caaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa.example"},
      {"xn--9caaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa.example",
       "xn--9caaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa.example"},
      {"xn--uw0kaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa",
       "xn--uw0kaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"},
      // A label that maps to an A-label (a soft hyphen dropped, a full-width letter) is checked as one.
      {"xn--9caaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\u00ADaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa.example",
       "xn--9caaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa.example"},
      {"xn--ppkcxaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\u00ADaaaayyyyyyyyyyyyyyyyyaaaanvks",
       nullptr},
      {"\uFF58n--n3h", "xn--n3h"},
      // An A-label of a label that mapping changes (U+02DD and U+02DC map to a space and a mark) is none,
      // however it is written.
      {"xn--necianon-spec", nullptr},
      {"a.Xn--necianon-spec", nullptr},
      {"\uFF58n--necianon-spec", nullptr},
      {"\u00FC.xn--necianon-spec", nullptr},
      // Old Hangul jamo are kept, and still composed: an A-label of jamo that compose is none.
      {"\u2603\u1110\u116A", "xn--n3h4293d"},
      {"xn--fqd4p", nullptr},
      // Nor a domain's: a label of 300 letters with a soft hyphen, and one of 260 CJK ideographs.
      {long_with_soft_hyphen.c_str(), long_ascii.c_str()},
      {long_cjk.c_str(), long_cjk_ascii.c_str()},
      {long_cjk_ascii.c_str(), long_cjk_ascii.c_str()},
      {"&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&\u2603",
       "xn--&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&&-nw07c"},
  };
  for (const auto& c : cases) {
    const auto ascii = zv::url::domain_to_ascii(c.domain);
    if (!c.ascii) {
      EXPECT_FALSE(ascii) << c.domain;
    } else {
      EXPECT_EQ(ascii, c.ascii) << c.domain;
    }
  }
}

// The URL pattern code canonicalizes one component at a time on a dummy record.
TEST(UrlStateOverride, Hostname) {
  struct Case {
    const char* scheme;
    const char* input;
    const char* host;  // nullptr: the parse fails
  } cases[] = {
      {"https", "EXAMPLE.com", "example.com"},
      {"https", "0x7f.1", "127.0.0.1"},
      {"https", "example.com:8080", nullptr},
      {"git", "Host.Example", "Host.Example"},  // opaque hosts keep their case
      {"https", "exa mple", nullptr},
  };
  for (const auto& c : cases) {
    Url url;
    url.scheme = c.scheme;
    const bool parsed = zv::url::basic_parse(c.input, url, State::Hostname);
    if (!c.host) {
      EXPECT_FALSE(parsed) << c.input;
      continue;
    }
    EXPECT_TRUE(parsed) << c.input;
    EXPECT_EQ(url.host, c.host) << c.input;
  }

  Url stops;
  stops.scheme = "https";
  EXPECT_TRUE(zv::url::basic_parse("a.example/path?q", stops, State::Hostname));
  EXPECT_EQ(stops.host, "a.example");
  EXPECT_TRUE(stops.path.empty());
  EXPECT_FALSE(stops.query);
}

TEST(UrlStateOverride, Port) {
  struct Case {
    const char* scheme;
    const char* input;
    bool ok;
    std::optional<std::uint16_t> port;
  } cases[] =
      {
          {"https", "8443", true, 8443},
          {"https", "443", true, std::nullopt},  // the scheme's default port
          {"http", "080", true, std::nullopt},
          {"https", "8080abc", true, 8080},  // digits up to the first other code point
          {"https", "abc", false, std::nullopt},
          {"https", "65536", false, std::nullopt},
          {"foo", "21", true, 21},
      };
  for (const auto& c : cases) {
    Url url;
    url.scheme = c.scheme;
    url.host = "h";
    EXPECT_EQ(zv::url::basic_parse(c.input, url, State::Port), c.ok) << c.input;
    EXPECT_EQ(url.port, c.port) << c.input;
  }
}

TEST(UrlStateOverride, SchemePathQueryAndFragment) {
  Url url;
  url.scheme = "http";
  url.host = "h";
  url.port = 443;
  EXPECT_TRUE(zv::url::basic_parse("HTTPS:", url, State::SchemeStart));
  EXPECT_EQ(url.scheme, "https");
  EXPECT_FALSE(url.port);  // 443 is now the default
  EXPECT_TRUE(zv::url::basic_parse("git:", url, State::SchemeStart));
  EXPECT_EQ(url.scheme, "https") << "a special scheme does not turn into a non-special one";

  Url path;
  path.scheme = "https";
  path.host = "h";
  EXPECT_TRUE(zv::url::basic_parse("/a/../b c/?#", path, State::PathStart));
  EXPECT_EQ(path.pathname(), "/b%20c/%3F%23");  // "?" and "#" end nothing here

  Url query;
  query.scheme = "https";
  query.query = "";
  EXPECT_TRUE(zv::url::basic_parse("a b'#c", query, State::Query));
  EXPECT_EQ(query.query, "a%20b%27%23c");

  Url fragment;
  fragment.scheme = "https";
  fragment.fragment = "";
  EXPECT_TRUE(zv::url::basic_parse("x y`", fragment, State::Fragment));
  EXPECT_EQ(fragment.fragment, "x%20y%60");

  Url opaque;
  opaque.scheme = "data";
  opaque.opaque_path = "";
  EXPECT_TRUE(zv::url::basic_parse("text/plain,a b", opaque, State::OpaquePath));
  EXPECT_EQ(opaque.pathname(), "text/plain,a b");
}

TEST(UrlHelpers, PercentEncodeSets) {
  struct Case {
    EncodeSet set;
    const char* input;
    const char* output;
  } cases[] = {
      {EncodeSet::C0Control, "a b\x01\x7F\xC3\xA9", "a b%01%7F%C3%A9"},
      {EncodeSet::Fragment, " \"<>`#", "%20%22%3C%3E%60#"},
      {EncodeSet::Query, " \"#<>'", "%20%22%23%3C%3E'"},
      {EncodeSet::SpecialQuery, "'", "%27"},
      {EncodeSet::Path, "?^`{}|", "%3F%5E%60%7B%7D|"},
      {EncodeSet::Userinfo, "/:;=@[\\]|", "%2F%3A%3B%3D%40%5B%5C%5D%7C"},
      {EncodeSet::Component, "$%&+,!", "%24%25%26%2B%2C!"},
      {EncodeSet::FormUrlencoded, "!'()~*-._", "%21%27%28%29%7E*-._"},
      {EncodeSet::Component, "\xFF", "%EF%BF%BD"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(zv::url::percent_encode(c.input, c.set), c.output) << c.input;
  }
  EXPECT_EQ(zv::url::percent_encode("a b+c", EncodeSet::FormUrlencoded, true), "a+b%2Bc");
  EXPECT_EQ(zv::url::percent_decode("%41%zz%4"), "A%zz%4");
}

TEST(UrlHelpers, SchemesHostsAndDomains) {
  EXPECT_TRUE(zv::url::is_special_scheme("wss"));
  EXPECT_TRUE(zv::url::is_special_scheme("file"));
  EXPECT_FALSE(zv::url::is_special_scheme("HTTP"));
  EXPECT_EQ(zv::url::default_port("ws"), 80);
  EXPECT_EQ(zv::url::default_port("ftp"), 21);
  EXPECT_FALSE(zv::url::default_port("file"));

  EXPECT_EQ(zv::url::domain_to_ascii("Bücher.Example"), "xn--bcher-kva.example");
  EXPECT_FALSE(zv::url::domain_to_ascii(""));
  EXPECT_FALSE(zv::url::domain_to_ascii("a<b"));
  EXPECT_EQ(zv::url::parse_host("[::1]", false), "[::1]");
  EXPECT_EQ(zv::url::parse_host("EX%41MPLE", false), "example");
  EXPECT_EQ(zv::url::parse_host("EX%41MPLE", true), "EX%41MPLE");
  EXPECT_FALSE(zv::url::parse_host("a b", true));
}

}  // namespace
