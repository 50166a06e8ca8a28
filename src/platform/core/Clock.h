#pragma once
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vx {

// Calendar time to the millisecond; UTC or local is the caller's business, as on the device.
using DateTime = std::chrono::sys_time<std::chrono::milliseconds>;
using Duration = std::chrono::milliseconds;

// 0001-01-01 00:00:00, the smallest value the game stores or compares against.
DateTime MinDateTime();
DateTime MakeDateTime(int year, unsigned month, unsigned day, int hour = 0, int minute = 0, int second = 0);
// "yyyy-MM-dd HH:mm:ss": the fixed, culture-independent form; fractions of a second are dropped.
std::string FormatDateTime(DateTime t);
// Accepts exactly the form above (surrounding white space allowed); anything else is nullopt.
std::optional<DateTime> ParseDateTime(std::string_view text);
double ToSeconds(Duration d);
Duration FromSeconds(double s);

// Where every clock of the game comes from. Desktop and web read the device; headless runs
// use a virtual clock so that a run repeats exactly.
class Clock {
 public:
  virtual ~Clock() = default;
  // Monotonic seconds since start-up, not affected by the game's time scale.
  virtual double RealSeconds() const = 0;
  virtual DateTime UtcNow() const = 0;
  virtual DateTime LocalNow() const = 0;
  // The UTC instant of a local calendar date-time. The default keeps today's offset; clocks that
  // follow a time zone's rules override it so that a date across a clock change comes out right.
  virtual DateTime LocalToUtc(DateTime local) const { return local - (LocalNow() - UtcNow()); }
};

// Local time by the process's time zone (TZ, else the system's), daylight saving included.
DateTime SystemLocalFromUtc(DateTime utc);
// A local date-time that a clock change skips or repeats comes out as the C library resolves it.
DateTime SystemUtcFromLocal(DateTime local);

class SystemClock final : public Clock {
 public:
  SystemClock();
  double RealSeconds() const override;
  DateTime UtcNow() const override;
  DateTime LocalNow() const override;
  DateTime LocalToUtc(DateTime local) const override { return SystemUtcFromLocal(local); }

 private:
  std::chrono::steady_clock::time_point start_;
};

// A time zone as a table: the offset from UTC before the first change, then each change by the
// UTC instant it takes effect. A run can carry the zone it was played in to another machine.
struct ZoneTable {
  Duration offset{0};
  std::vector<std::pair<DateTime, Duration>> changes;  // in time order

  Duration OffsetAt(DateTime utc) const;
  // The UTC instant of a local date-time; one that a change skips or repeats takes the offset in
  // force before the change.
  DateTime ToUtc(DateTime local) const;
  // The table of a zone given by its offset at any instant, over [from, to]: probed hourly, each
  // change then found to the second.
  static ZoneTable Sample(const std::function<Duration(DateTime)>& offsetAt, DateTime from, DateTime to);
  bool operator==(const ZoneTable&) const = default;
};

// Advanced by hand; UTC starts at a fixed date so that runs repeat. Local time is UTC plus a fixed
// offset, or follows the process's time zone once asked to (the desktop game, time-zone tests).
class VirtualClock final : public Clock {
 public:
  explicit VirtualClock(DateTime utcStart = MakeDateTime(2026, 1, 1), Duration localOffset = Duration{0})
      : utcStart_(utcStart), localOffset_(localOffset) {}
  void Advance(double seconds) { real_ += seconds; }
  void SetUtc(DateTime now) { utcStart_ = now - FromSeconds(real_); }
  void FollowSystemTimeZone(bool follow = true) { systemZone_ = follow; }
  // Local time by this table from now on (a replay plays in the zone it was recorded in).
  void UseZone(ZoneTable zone) {
    zone_ = std::move(zone);
    systemZone_ = false;
  }
  double RealSeconds() const override { return real_; }
  DateTime UtcNow() const override { return utcStart_ + FromSeconds(real_); }
  DateTime LocalNow() const override { return UtcNow() + LocalOffsetAt(UtcNow()); }
  DateTime LocalToUtc(DateTime local) const override;
  // How far local time is from UTC at that instant.
  Duration LocalOffsetAt(DateTime utc) const;

 private:
  double real_ = 0.0;
  DateTime utcStart_;
  Duration localOffset_;
  bool systemZone_ = false;
  std::optional<ZoneTable> zone_;
};

}  // namespace vx
