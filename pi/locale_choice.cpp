/*
 * Caches IsMetricLocale's first answer, so later locale changes go unseen.
 */
#include "pi/locale_choice.h"

#include "common/print_settings.h"

namespace marvo::pi {

bool MetricLocale() {
  static const bool metric = IsMetricLocale();
  return metric;
}

}  // namespace marvo::pi
