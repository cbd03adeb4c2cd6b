/*
 * Function-local statics give one process-wide ProcessState and a metric flag taken on first call.
 */
#include "driver/process_state.h"

#include "common/print_settings.h"

namespace marvo::driver {

ProcessState& Process() {
  static ProcessState state;
  return state;
}

bool& MetricLocale() {
  static bool metric = IsMetricLocale();
  return metric;
}

}  // namespace marvo::driver
