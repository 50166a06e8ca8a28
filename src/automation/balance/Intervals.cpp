#include "automation/balance/Intervals.h"

#include <algorithm>
#include <cmath>
#include <random>

namespace vexa::balance {

std::pair<double, double> WilsonInterval(int wins, int trials) {
  if (trials <= 0) return {0.0, 1.0};
  constexpr double z = 1.959964;
  const double n = trials, p = wins / n;
  const double centre = (p + z * z / (2 * n)) / (1 + z * z / n);
  const double half = z / (1 + z * z / n) * std::sqrt(p * (1 - p) / n + z * z / (4 * n * n));
  return {std::max(0.0, centre - half), std::min(1.0, centre + half)};
}

std::optional<Estimate> BootstrapMean(const std::vector<double>& v) {
  if (v.empty()) return std::nullopt;
  Estimate e;
  double sum = 0.0;
  for (double x : v) sum += x;
  e.mean = sum / static_cast<double>(v.size());
  // mt19937_64's sequence is fixed by the standard; the index is taken from it by hand, since the
  // library's distributions may differ between builds.
  std::mt19937_64 gen(0x5eed);
  constexpr int kResamples = 2000;
  std::vector<double> means(kResamples);
  for (double& m : means) {
    double s = 0.0;
    for (std::size_t i = 0; i < v.size(); ++i) s += v[gen() % v.size()];
    m = s / static_cast<double>(v.size());
  }
  std::sort(means.begin(), means.end());
  e.low = means[static_cast<std::size_t>(0.025 * (kResamples - 1))];
  e.high = means[static_cast<std::size_t>(0.975 * (kResamples - 1))];
  return e;
}

}  // namespace vexa::balance
