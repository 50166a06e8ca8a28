#pragma once
// Intervals for what a few careers can tell: Wilson's for a share of attempts won, and a bootstrap
// over careers for a mean, so that five seeds show how little they settle.
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace vexa::balance {

// The 95% Wilson score interval of `wins` in `trials`; (0, 1) for no trials.
std::pair<double, double> WilsonInterval(int wins, int trials);

struct Estimate {
  double mean = 0.0, low = 0.0, high = 0.0;
};
// The mean of one value per career and its 95% bootstrap interval (resampling the careers, a
// fixed seed: the same values give the same interval); nullopt for no values.
std::optional<Estimate> BootstrapMean(const std::vector<double>& perCareer);

}  // namespace vexa::balance
