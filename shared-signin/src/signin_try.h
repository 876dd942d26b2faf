#pragma once
// Hands the failure of a std::expected on as the failure of the enclosing function, which returns a
// std::expected whose error type that failure converts to. The library's own, since it shares nothing with
// the framework; the same shape as the framework's ZV_TRY. The argument is a named result or a call:
//   const auto entry = open_vault_entry(ids);
//   ZV_SIGNIN_TRY(entry);
#include <expected>
#include <utility>

#define ZV_SIGNIN_TRY(...)                                                  \
  do {                                                                      \
    if (auto&& zv_signin_try_result = (__VA_ARGS__); !zv_signin_try_result) \
      return std::unexpected(std::move(zv_signin_try_result).error());      \
  } while (false)
