#pragma once
// Why a load of a window's top frame did not arrive, numbered as WebView2 numbers its web-error status
// (COREWEBVIEW2_WEB_ERROR_STATUS), so that pages and the shell read the same numbers on every platform.
#include <cstdint>
#include <functional>
#include <string>

namespace zv::fw {

enum class WebErrorStatus : std::int32_t {
  Unknown = 0,
  CertificateCommonNameIsIncorrect = 1,
  CertificateExpired = 2,
  ClientCertificateContainsErrors = 3,
  CertificateRevoked = 4,
  CertificateIsInvalid = 5,
  ServerUnreachable = 6,
  Timeout = 7,
  ErrorHttpInvalidServerResponse = 8,
  ConnectionAborted = 9,
  ConnectionReset = 10,
  Disconnected = 11,
  CannotConnect = 12,
  HostNameNotResolved = 13,
  // The load was cancelled or replaced (a newer navigation, a download, a navigation the policy ignored):
  // nothing failed that a page should report.
  OperationCanceled = 14,
  RedirectFailed = 15,
  UnexpectedError = 16,
};

// A failed load of a window's top frame. An HTTP error status (404, 500) is not one: that is a page the
// server sent.
struct NavigationFailure {
  WebErrorStatus status = WebErrorStatus::Unknown;
  std::string address;  // the address whose load failed
};

using NavigationFailedHook = std::function<void(const NavigationFailure&)>;

}  // namespace zv::fw
