// Reads a natural-language date phrase against a reference time. The whole phrase
// must be understood, so ordinary words ("buy milk", "2027") are not dates: item-path
// comparisons rely on that to tell dates from text and numbers.
//
// A phrase is at most one day part and at most one time of day, in either order,
// with optional "at"/"on" between them:
//   day parts   today, tomorrow, yesterday; monday, this/next/last monday;
//               next/last week, month, year; +3d, -1w, +2m (months), +1y;
//               in 2 weeks, 3 days ago; march 5 [2027], 5th of march [2027];
//               2026-12-20
//   times       5pm, 5:30 pm, 17:30, 17:30:15, noon, midnight
//   instants    now, +3h, +15min, in 2 hours, 2026-12-20T17:00Z (not combinable)

import { addDays, addMonths, makeDay, startOfDay, withTime, MS_PER_HOUR, MS_PER_MINUTE } from './calendar.js';

const WEEKDAYS = ['sunday', 'monday', 'tuesday', 'wednesday', 'thursday', 'friday', 'saturday'];
const WEEKDAY_ALIASES = { tues: 2, thur: 4, thurs: 4 };
const MONTHS = ['january', 'february', 'march', 'april', 'may', 'june', 'july', 'august', 'september',
  'october', 'november', 'december'];
const MONTH_ALIASES = { sept: 8 };

// Units of relative phrases: "d" days, "w" weeks, "m" months, "y" years count in
// calendar days from the start of today; "h" and "min" count from now.
const UNITS = new Map([
  ['d', 'day'], ['day', 'day'], ['days', 'day'],
  ['w', 'week'], ['wk', 'week'], ['wks', 'week'], ['week', 'week'], ['weeks', 'week'],
  ['m', 'month'], ['mo', 'month'], ['month', 'month'], ['months', 'month'],
  ['y', 'year'], ['yr', 'year'], ['yrs', 'year'], ['year', 'year'], ['years', 'year'],
  ['h', 'hour'], ['hr', 'hour'], ['hrs', 'hour'], ['hour', 'hour'], ['hours', 'hour'],
  ['min', 'minute'], ['mins', 'minute'], ['minute', 'minute'], ['minutes', 'minute'],
]);

const ISO_DAY = /^([+-]\d{6}|\d{4})-(\d{1,2})-(\d{1,2})$/;
const ISO_DATE_TIME = /^([+-]\d{6}|\d{4})-(\d{1,2})-(\d{1,2})t(\d{1,2}):(\d{2})(?::(\d{2})(?:\.(\d+))?)?(z|[+-]\d{2}(?::?\d{2})?)?$/;
const CLOCK = /^(\d{1,2})(?::(\d{2}))?(?::(\d{2}))?(am|pm|a|p)?$/;
const SIGNED = /^([+-])(\d+)([a-z]*)$/;
const ORDINAL_DAY = /^(\d{1,2})(st|nd|rd|th)?$/;
const YEAR = /^\d{4}$/;

function lookup(word, names, aliases) {
  const exact = names.indexOf(word);
  if (exact >= 0) return exact;
  if (word in aliases) return aliases[word];
  // Three-letter (or longer) prefixes: "mon", "wed", "sept", "dec".
  if (word.length >= 3) {
    const index = names.findIndex((name) => name.startsWith(word));
    if (index >= 0) return index;
  }
  return -1;
}

const weekday = (word) => lookup(word, WEEKDAYS, WEEKDAY_ALIASES);
const month = (word) => lookup(word, MONTHS, MONTH_ALIASES);

function shiftDay(today, count, unit) {
  switch (unit) {
    case 'day': return addDays(today, count);
    case 'week': return addDays(today, 7 * count);
    case 'month': return addMonths(today, count);
    case 'year': return addMonths(today, 12 * count);
    default: return undefined;
  }
}

function shift(now, today, count, unit) {
  if (unit === 'hour') return { instant: new Date(now.getTime() + count * MS_PER_HOUR) };
  if (unit === 'minute') return { instant: new Date(now.getTime() + count * MS_PER_MINUTE) };
  return { day: shiftDay(today, count, unit) };
}

function countWord(word) {
  if (word === 'a' || word === 'an') return 1;
  return /^\d+$/.test(word) ? Number(word) : undefined;
}

function clockTime(hours, minutes, seconds, meridiem) {
  if (minutes > 59 || seconds > 59) return undefined;
  if (meridiem) {
    if (hours < 1 || hours > 12) return undefined;
    hours = (hours % 12) + (meridiem.startsWith('p') ? 12 : 0);
  } else if (hours > 23) {
    return undefined;
  }
  return { hours, minutes, seconds };
}

function isoTime(m) {
  const ms = m[7] ? Number(m[7].slice(0, 3).padEnd(3, '0')) : 0;
  return { ...clockTime(Number(m[4]), Number(m[5]), Number(m[6] ?? 0), undefined), ms };
}

function zoneOffsetMinutes(zone) {
  if (zone === 'z') return 0;
  const digits = zone.slice(1).replace(':', '');
  const minutes = Number(digits.slice(0, 2)) * 60 + Number(digits.slice(2) || 0);
  return zone[0] === '-' ? -minutes : minutes;
}

// Each matcher looks at the words from position i and answers how many it used and
// what they give ({ day }, { time } or { instant }), or undefined.
const MATCHERS = [
  function keyword(w, i, ctx) {
    switch (w[i]) {
      case 'today': return { used: 1, day: ctx.today };
      case 'tomorrow': case 'tmrw': case 'tmr': return { used: 1, day: addDays(ctx.today, 1) };
      case 'yesterday': return { used: 1, day: addDays(ctx.today, -1) };
      case 'now': return { used: 1, instant: new Date(ctx.now.getTime()) };
      case 'noon': return { used: 1, time: { hours: 12, minutes: 0, seconds: 0 } };
      case 'midnight': return { used: 1, time: { hours: 0, minutes: 0, seconds: 0 } };
      default: return undefined;
    }
  },

  function iso(w, i) {
    let m = ISO_DAY.exec(w[i]);
    if (m) {
      const day = makeDay(Number(m[1]), Number(m[2]) - 1, Number(m[3]));
      return day && { used: 1, day };
    }
    m = ISO_DATE_TIME.exec(w[i]);
    if (!m) return undefined;
    const day = makeDay(Number(m[1]), Number(m[2]) - 1, Number(m[3]));
    const time = isoTime(m);
    if (!day || time.hours === undefined) return undefined;
    if (!m[8]) return { used: 1, day, time };
    const utc = Date.UTC(day.getFullYear(), day.getMonth(), day.getDate(), time.hours, time.minutes, time.seconds, time.ms);
    return { used: 1, instant: new Date(utc - zoneOffsetMinutes(m[8]) * MS_PER_MINUTE) };
  },

  function signed(w, i, ctx) {
    const m = SIGNED.exec(w[i]);
    if (!m) return undefined;
    let used = 1;
    let unitWord = m[3] || 'd';
    if (!m[3] && UNITS.has(w[i + 1])) {
      unitWord = w[i + 1];
      used = 2;
    }
    const unit = UNITS.get(unitWord);
    if (!unit) return undefined;
    const count = (m[1] === '-' ? -1 : 1) * Number(m[2]);
    return { used, ...shift(ctx.now, ctx.today, count, unit) };
  },

  function inUnits(w, i, ctx) {
    if (w[i] !== 'in') return undefined;
    const count = countWord(w[i + 1] ?? '');
    const unit = UNITS.get(w[i + 2]);
    if (count === undefined || !unit) return undefined;
    return { used: 3, ...shift(ctx.now, ctx.today, count, unit) };
  },

  function ago(w, i, ctx) {
    const count = countWord(w[i]);
    const unit = UNITS.get(w[i + 1]);
    if (count === undefined || !unit || w[i + 2] !== 'ago') return undefined;
    return { used: 3, ...shift(ctx.now, ctx.today, -count, unit) };
  },

  function relativeWord(w, i, ctx) {
    const which = w[i];
    if (which !== 'next' && which !== 'last' && which !== 'this') return undefined;
    const target = w[i + 1] ?? '';
    const wd = weekday(target);
    if (wd >= 0) {
      const ahead = (wd - ctx.today.getDay() + 7) % 7;
      if (which === 'this') return { used: 2, day: addDays(ctx.today, ahead) };
      if (which === 'next') return { used: 2, day: addDays(ctx.today, ahead === 0 ? 7 : ahead) };
      const behind = (ctx.today.getDay() - wd + 7) % 7;
      return { used: 2, day: addDays(ctx.today, -(behind === 0 ? 7 : behind)) };
    }
    const unit = UNITS.get(target);
    if (which === 'this' || !['day', 'week', 'month', 'year'].includes(unit) || target.length < 3) return undefined;
    return { used: 2, day: shiftDay(ctx.today, which === 'next' ? 1 : -1, unit) };
  },

  // A bare weekday is its next occurrence, today included.
  function bareWeekday(w, i, ctx) {
    const wd = weekday(w[i]);
    if (wd < 0) return undefined;
    return { used: 1, day: addDays(ctx.today, (wd - ctx.today.getDay() + 7) % 7) };
  },

  // "march 5", "march 5th 2027", "march 2027", "march": a month without a year is
  // in the current year; a month without a day is its first day.
  function monthFirst(w, i, ctx) {
    const mo = month(w[i]);
    if (mo < 0) return undefined;
    let used = 1;
    let dayOfMonth = 1;
    const d = ORDINAL_DAY.exec(w[i + 1] ?? '');
    if (d) {
      dayOfMonth = Number(d[1]);
      used = 2;
    }
    let year = ctx.today.getFullYear();
    if (YEAR.test(w[i + used] ?? '')) {
      year = Number(w[i + used]);
      used += 1;
    }
    const day = makeDay(year, mo, dayOfMonth);
    return day && { used, day };
  },

  // "5 march", "5th of march 2027".
  function dayFirst(w, i, ctx) {
    const d = ORDINAL_DAY.exec(w[i]);
    if (!d) return undefined;
    let used = 1;
    if (w[i + used] === 'of') used += 1;
    const mo = month(w[i + used] ?? '');
    if (mo < 0) return undefined;
    used += 1;
    let year = ctx.today.getFullYear();
    if (YEAR.test(w[i + used] ?? '')) {
      year = Number(w[i + used]);
      used += 1;
    }
    const day = makeDay(year, mo, Number(d[1]));
    return day && { used, day };
  },

  // "17:30", "5pm", "5:30 pm"; a bare number is a time only with am or pm.
  function clock(w, i) {
    const m = CLOCK.exec(w[i]);
    if (!m) return undefined;
    let used = 1;
    let meridiem = m[4];
    if (!meridiem && /^(am|pm|a\.m\.|p\.m\.)$/.test(w[i + 1] ?? '')) {
      meridiem = w[i + 1];
      used = 2;
    }
    if (!meridiem && m[2] === undefined) return undefined;
    const time = clockTime(Number(m[1]), Number(m[2] ?? 0), Number(m[3] ?? 0), meridiem);
    return time && { used, time };
  },
];

const FILLERS = new Set(['at', 'on', 'the']);

// The outline's own day text ("2026-12-20"), by far the most read: without the phrase
// machinery (a query on dates reads each distinct one).
const DAY_TEXT = /^(\d{4})-(\d{1,2})-(\d{1,2})$/;

// The start of the day a day text names (its local midnight, or its first moment where
// daylight saving time skipped midnight), the same at any time; undefined for another text
// or a day that does not exist.
export function dayOfText(text) {
  const m = DAY_TEXT.exec(text);
  return m === null ? undefined : makeDay(Number(m[1]), Number(m[2]) - 1, Number(m[3]));
}

// { date, hasTime } or null.
export function parsePhrase(text, now) {
  const dayText = dayOfText(text);
  if (dayText) return { date: dayText, hasTime: false };
  const words = text.toLowerCase().replace(/,/g, ' ').split(/\s+/).filter((word) => word.length > 0);
  const ctx = { now, today: startOfDay(now) };
  let day;
  let time;
  let instant;
  let found = false;
  for (let i = 0; i < words.length;) {
    if (FILLERS.has(words[i]) && i + 1 < words.length) {
      i += 1;
      continue;
    }
    let match;
    for (const matcher of MATCHERS) {
      match = matcher(words, i, ctx);
      if (match) break;
    }
    if (!match) return null;
    if ((match.day && day) || (match.time && time) || (match.instant && (instant || day || time))
        || (instant && (match.day || match.time))) return null;
    day = match.day ?? day;
    time = match.time ?? time;
    instant = match.instant ?? instant;
    found = true;
    i += match.used;
  }
  if (!found) return null;
  if (instant) return { date: instant, hasTime: true };
  // Day arithmetic keeps the clock time of its start, which is not midnight on a day
  // whose midnight daylight saving time skipped.
  const base = day ? startOfDay(day) : ctx.today;
  if (!time) return { date: base, hasTime: false };
  return { date: withTime(base, time.hours, time.minutes, time.seconds, time.ms ?? 0), hasTime: true };
}
