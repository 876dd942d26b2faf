#include "src/main/window_size.h"

#include <cmath>
#include <cstdint>

namespace zv::shell {

double bounded_side(std::optional<double> given, const SideRule& rule) {
  double value = given.value_or(rule.fallback);
  // JSON numbers are never NaN, but a bound must hold whatever comes in.
  if (std::isnan(value)) value = rule.lowest;
  if (value < rule.lowest) value = rule.lowest;
  if (value > rule.highest) value = rule.highest;
  return value;
}

fw::Size bounded_size(std::optional<double> width, std::optional<double> height, const SizeRule& rule) {
  auto whole = [](double side) { return static_cast<std::uint32_t>(std::lround(side)); };
  return {whole(bounded_side(width, rule.width)), whole(bounded_side(height, rule.height))};
}

}  // namespace zv::shell
