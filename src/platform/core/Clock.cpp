/*
 * Calendar arithmetic, text conversion and time-zone offsets behind the game's clocks. Date-times
 * are plain millisecond counts, so local time is UTC with an offset added, and each conversion
 * comes down to finding that offset. It comes from the C library for the system's zone, from a
 * ZoneTable, or from one fixed value; VirtualClock picks among the three, and ZoneTable::Sample
 * builds a table from any offset function.
 */
#include "platform/core/Clock.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <ctime>

namespace vx {
using namespace std::chrono;

DateTime MinDateTime() { return MakeDateTime(1, 1, 1); }

DateTime MakeDateTime(int y, unsigned mo, unsigned d, int h, int mi, int s) {
  // The variable `day` hides the type of that name in its own initializer, hence the full
  // std::chrono::day. Nothing is range-checked here: hour 24 runs on into the next day.
  const sys_days day = year_month_day{year{y}, month{mo}, std::chrono::day{d}};
  return time_point_cast<milliseconds>(day) + hours{h} + minutes{mi} + seconds{s};
}

std::string FormatDateTime(DateTime t) {
  // Floor, not a cast, which rounds towards zero: 1 ms before 1970 must give 23:59:59 of
  // 1969-12-31, not a negative time of day.
  const auto secs = floor<seconds>(t);
  const auto day = floor<days>(secs);
  const year_month_day ymd{day};
  const hh_mm_ss hms{secs - day};
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04d-%02u-%02u %02d:%02d:%02d", static_cast<int>(ymd.year()),
                static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()),
                static_cast<int>(hms.hours().count()), static_cast<int>(hms.minutes().count()),
                static_cast<int>(hms.seconds().count()));
  return buf;
}

std::optional<DateTime> ParseDateTime(std::string_view text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
  // yyyy-MM-dd HH:mm:ss
  if (text.size() != 19 || text[4] != '-' || text[7] != '-' || text[10] != ' ' || text[13] != ':' ||
      text[16] != ':')
    return std::nullopt;
  // Reads a fixed-width field of digits only, so a sign or a space inside a field fails the whole
  // parse.
  auto num = [&](std::size_t pos, std::size_t len, int& out) {
    out = 0;
    for (std::size_t i = pos; i < pos + len; ++i) {
      if (!std::isdigit(static_cast<unsigned char>(text[i]))) return false;
      out = out * 10 + (text[i] - '0');
    }
    return true;
  };
  int y, mo, d, h, mi, s;
  if (!num(0, 4, y) || !num(5, 2, mo) || !num(8, 2, d) || !num(11, 2, h) || !num(14, 2, mi) ||
      !num(17, 2, s))
    return std::nullopt;
  const year_month_day ymd{year{y}, month{static_cast<unsigned>(mo)}, day{static_cast<unsigned>(d)}};
  // ok() knows month lengths and leap years, so 2023-02-29 is refused. Year 0000 is refused too,
  // which makes MinDateTime the earliest result.
  if (y < 1 || !ymd.ok() || h > 23 || mi > 59 || s > 59) return std::nullopt;
  return MakeDateTime(y, static_cast<unsigned>(mo), static_cast<unsigned>(d), h, mi, s);
}

double ToSeconds(Duration d) { return static_cast<double>(d.count()) / 1000.0; }
// Rounds to the nearest millisecond, so 0.0006 s becomes 1 ms rather than 0.
Duration FromSeconds(double s) { return Duration{static_cast<Duration::rep>(std::llround(s * 1000.0))}; }

SystemClock::SystemClock() : start_(steady_clock::now()) {}
// The steady clock keeps its pace when the device's date or time is changed.
double SystemClock::RealSeconds() const { return duration<double>(steady_clock::now() - start_).count(); }
DateTime SystemClock::UtcNow() const { return time_point_cast<milliseconds>(system_clock::now()); }
DateTime SystemClock::LocalNow() const { return SystemLocalFromUtc(UtcNow()); }

DateTime SystemLocalFromUtc(DateTime utc) {
  const auto secs = floor<seconds>(utc);
  const std::time_t t = static_cast<std::time_t>(secs.time_since_epoch().count());
  std::tm local{};
  if (!localtime_r(&t, &local)) return utc;
  // The offset is added to the full value, so the milliseconds dropped for the C library survive.
  return utc + seconds{local.tm_gmtoff};
}

DateTime SystemUtcFromLocal(DateTime local) {
  const auto secs = floor<seconds>(local);
  const auto day = floor<days>(secs);
  const year_month_day ymd{day};
  const hh_mm_ss hms{secs - day};
  std::tm tm{};
  tm.tm_year = static_cast<int>(ymd.year()) - 1900;
  tm.tm_mon = static_cast<int>(static_cast<unsigned>(ymd.month())) - 1;
  tm.tm_mday = static_cast<int>(static_cast<unsigned>(ymd.day()));
  tm.tm_hour = static_cast<int>(hms.hours().count());
  tm.tm_min = static_cast<int>(hms.minutes().count());
  tm.tm_sec = static_cast<int>(hms.seconds().count());
  tm.tm_isdst = -1;  // let the zone's rules decide
  const std::time_t t = std::mktime(&tm);
  if (t == static_cast<std::time_t>(-1)) return local;
  // mktime works in whole seconds; the fraction cut off above is put back here.
  return DateTime{seconds{t}} + (local - secs);
}

Duration ZoneTable::OffsetAt(DateTime utc) const {
  Duration at = offset;
  for (const auto& [when, to] : changes) {
    // A change counts from its own instant on: utc equal to `when` already gets the new offset.
    if (utc < when) break;
    at = to;
  }
  return at;
}

// With +2 h changing to +1 h at 01:00 UTC, local 02:30 occurs twice. The first try gives 00:30
// UTC, where +2 h still holds, so the earlier instant is returned.
DateTime ZoneTable::ToUtc(DateTime local) const {
  // The first offset, in time order, that maps back onto itself.
  if (const DateTime u = local - offset; OffsetAt(u) == offset) return u;
  for (const auto& [when, to] : changes)
    if (const DateTime u = local - to; OffsetAt(u) == to) return u;
  return local - OffsetAt(local - offset);
}

ZoneTable ZoneTable::Sample(const std::function<Duration(DateTime)>& offsetAt, DateTime from, DateTime to) {
  ZoneTable z;
  // Whole hours and seconds: zones change on whole seconds, so each change is found exactly.
  from = floor<hours>(from);
  to = ceil<hours>(to);
  z.offset = offsetAt(from);
  Duration now = z.offset;
  for (DateTime t = from; t < to;) {
    const DateTime next = std::min(t + hours{1}, to);
    if (offsetAt(next) != now) {
      // The change lies in (t, next]: halve down to the second.
      DateTime lo = t, hi = next;
      // `lo` keeps the old offset and `hi` a different one. For a change at 01:00:00 they close in
      // on 00:59:59 and 01:00:00, and `hi` is the instant recorded.
      while (hi - lo > seconds{1}) {
        const DateTime mid = lo + floor<seconds>((hi - lo) / 2);
        (offsetAt(mid) == now ? lo : hi) = mid;
      }
      now = offsetAt(hi);
      z.changes.emplace_back(hi, now);
    }
    t = next;
  }
  return z;
}

// The system's zone goes before the table, and the table before the fixed offset. A table stays
// stored while the system's zone is followed and applies again when that is turned off.
Duration VirtualClock::LocalOffsetAt(DateTime utc) const {
  if (systemZone_) return SystemLocalFromUtc(utc) - utc;
  return zone_ ? zone_->OffsetAt(utc) : localOffset_;
}

// Must choose its source in the same order as LocalOffsetAt, or LocalNow and this conversion would
// disagree.
DateTime VirtualClock::LocalToUtc(DateTime local) const {
  if (systemZone_) return SystemUtcFromLocal(local);
  return zone_ ? zone_->ToUtc(local) : local - localOffset_;
}

}  // namespace vx
