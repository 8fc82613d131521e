#include "embedded/values/Moment.h"

namespace embedded {
namespace {

namespace chrono = std::chrono;

constexpr int kFractionDigits = 6;
constexpr int kLastYear = 9999;

bool Take(std::string_view& text, char mark) {
  if (!text.starts_with(mark)) return false;
  text.remove_prefix(1);
  return true;
}

bool StartsWithDigit(std::string_view text) { return !text.empty() && text[0] >= '0' && text[0] <= '9'; }

/// Takes from one digit up to `most` of them.
template <class Field>
bool TakeNumber(std::string_view& text, int most, Field& number) {
  if (!StartsWithDigit(text)) return false;
  for (number = 0; most > 0 && StartsWithDigit(text); --most, text.remove_prefix(1))
    number = static_cast<Field>(number * 10 + (text[0] - '0'));
  return true;
}

std::int32_t TakeMicroseconds(std::string_view& text) {
  std::int32_t microseconds = 0;
  for (int place = 0; place < kFractionDigits; ++place) {
    int digit = 0;
    TakeNumber(text, 1, digit);
    microseconds = microseconds * 10 + digit;
  }
  while (StartsWithDigit(text)) text.remove_prefix(1);
  return microseconds;
}

void AppendDigits(std::string& text, int count, long number) {
  text.append(count, '0');
  for (auto digit = text.rbegin(); number > 0; number /= 10) *digit++ = static_cast<char>('0' + number % 10);
}

}  // namespace

std::optional<Moment> Moment::Parse(std::string_view text) {
  esql::Tsqldatetime record{};
  if (text.size() > 4 && text[4] == '-') {
    std::uint16_t year = 0;
    if (!(TakeNumber(text, 4, year) && Take(text, '-') && TakeNumber(text, 2, record.month) &&
          Take(text, '-') && TakeNumber(text, 2, record.day) && year > 0))
      return std::nullopt;
    record.year = year;
    --record.month;
    if (text.empty()) return FromRecord(record);
    if (!Take(text, ' ') && !Take(text, 'T')) return std::nullopt;
  }
  if (!(TakeNumber(text, 2, record.hour) && Take(text, ':') && TakeNumber(text, 2, record.minute)))
    return std::nullopt;
  if (Take(text, ':')) {
    if (!TakeNumber(text, 2, record.second)) return std::nullopt;
    if (Take(text, '.')) record.microsecond = TakeMicroseconds(text);
  }
  return text.empty() ? FromRecord(record) : std::nullopt;
}

std::optional<Moment> Moment::FromRecord(const esql::Tsqldatetime& record) {
  const chrono::microseconds fraction(+record.microsecond);
  if (record.hour > 23 || record.minute > 59 || record.second > 59 || fraction.count() < 0 ||
      fraction >= chrono::seconds(1))
    return std::nullopt;
  Moment moment;
  moment.time =
      chrono::hours(record.hour) + chrono::minutes(record.minute) + chrono::seconds(record.second) + fraction;
  if (record.year == 0 && record.month == 0 && record.day == 0) return moment;
  moment.date = chrono::year(record.year) / (record.month + 1) / record.day;
  if (record.year == 0 || record.year > kLastYear || !moment.date->ok()) return std::nullopt;
  return moment;
}

esql::Tsqldatetime Moment::ToRecord() const {
  esql::Tsqldatetime record{};
  if (date) {
    const chrono::sys_days day = *date;
    record.year = static_cast<int>(date->year());
    record.month = static_cast<unsigned>(date->month()) - 1;
    record.day = static_cast<unsigned>(date->day());
    record.day_of_week = chrono::weekday(day).c_encoding();
    record.day_of_year = (day - chrono::sys_days(date->year() / 1 / 1)).count();
  }
  const chrono::hh_mm_ss clock(time);
  record.hour = clock.hours().count();
  record.minute = clock.minutes().count();
  record.second = clock.seconds().count();
  record.microsecond = clock.subseconds().count();
  return record;
}

void Moment::Format(Domain domain, std::string& text) const {
  const esql::Tsqldatetime record = ToRecord();
  text.clear();
  if (domain != Domain::Time) {
    AppendDigits(text, 4, record.year);
    AppendDigits(text += '-', 2, record.month + 1);
    AppendDigits(text += '-', 2, record.day);
    if (domain == Domain::Date) return;
    text += ' ';
  }
  AppendDigits(text, 2, record.hour);
  AppendDigits(text += ':', 2, record.minute);
  AppendDigits(text += ':', 2, record.second);
  if (record.microsecond == 0) return;
  AppendDigits(text += '.', kFractionDigits, record.microsecond);
  if (text.ends_with("000")) text.resize(text.size() - 3);
}

}  // namespace embedded
