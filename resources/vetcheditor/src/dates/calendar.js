// Local-time calendar arithmetic on Date values. Every function answers a new Date.

export const MS_PER_MINUTE = 60 * 1000;
export const MS_PER_HOUR = 60 * MS_PER_MINUTE;

// new Date(y, m, d) reads years 0-99 as 1900-1999; this does not. Each reading of local time
// costs microseconds (a query reads hundreds of days), so a later year is made in one.
function localDay(year, monthIndex, day) {
  if (year >= 100) return new Date(year, monthIndex, day);
  const date = new Date(2000, monthIndex, day);
  date.setFullYear(year, monthIndex, day);
  return date;
}

export function startOfDay(date) {
  return localDay(date.getFullYear(), date.getMonth(), date.getDate());
}

export function isValidDate(value) {
  return value instanceof Date && !Number.isNaN(value.getTime());
}

// A calendar date, or undefined when the day does not exist in that month
// ("february 30" is not silently moved to march).
export function makeDay(year, monthIndex, day) {
  if (monthIndex < 0 || monthIndex > 11 || day < 1 || day > daysInMonth(year, monthIndex)) return undefined;
  return localDay(year, monthIndex, day);
}

const MONTH_DAYS = [31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31];

// The calendar's own rule (proleptic Gregorian, as Date's), without reading local time.
export function daysInMonth(year, monthIndex) {
  if (monthIndex !== 1) return MONTH_DAYS[monthIndex];
  return (year % 4 === 0 && year % 100 !== 0) || year % 400 === 0 ? 29 : 28;
}

export function addDays(date, count) {
  const result = new Date(date.getTime());
  result.setDate(result.getDate() + count);
  return result;
}

// Month arithmetic keeps the day of the month where it can and clamps it to the
// month's last day otherwise (january 31 + 1 month = february 28 or 29).
export function addMonths(date, count) {
  const result = new Date(date.getTime());
  const day = result.getDate();
  result.setDate(1);
  result.setMonth(result.getMonth() + count);
  result.setDate(Math.min(day, daysInMonth(result.getFullYear(), result.getMonth())));
  return result;
}

export function withTime(date, hours, minutes, seconds = 0, ms = 0) {
  const result = new Date(date.getTime());
  result.setHours(hours, minutes, seconds, ms);
  return result;
}

// Whether a date lies after the start of its day (which is not 00:00 on days when
// daylight saving time skips midnight).
export function hasTimeOfDay(date) {
  return date.getTime() !== startOfDay(date).getTime();
}
