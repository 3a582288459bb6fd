// DateTime: the outline's date texts. Dates are stored in items as "YYYY-MM-DD", or
// "YYYY-MM-DD HH:mm" when they have a time of day, in local time; parse reads those
// back exactly and also reads what a user types ("tomorrow 5pm", "+3d", "next friday").

import { addDays, hasTimeOfDay, isValidDate, startOfDay } from './calendar.js';
import { parsePhrase } from './phrase.js';
import { setDateFormatter, setDateParser } from '../outline/attributes.js';

// Granularity of format: automatic (day, or minute when the date has a time of
// day), always the day, or always day and minute.
export const Granularity = Object.freeze({ AUTOMATIC: 0, DAY: 1, MINUTE: 2 });

const pad = (n, width = 2) => String(n).padStart(width, '0');
const minuteOf = (date) => Math.floor(date.getTime() / 60000);

function referenceTime(now) {
  if (isValidDate(now)) return now;
  if (typeof now === 'number' && Number.isFinite(now)) return new Date(now);
  return new Date();
}

function dayText(date) {
  const year = date.getFullYear();
  const yearText = year < 0 ? '-' + pad(-year, 6) : year > 9999 ? '+' + pad(year, 6) : pad(year, 4);
  return `${yearText}-${pad(date.getMonth() + 1)}-${pad(date.getDate())}`;
}

function relativeDayText(date, now) {
  const today = startOfDay(referenceTime(now));
  const day = startOfDay(date).getTime();
  if (day === today.getTime()) return 'today';
  if (day === startOfDay(addDays(today, 1)).getTime()) return 'tomorrow';
  if (day === startOfDay(addDays(today, -1)).getTime()) return 'yesterday';
  return undefined;
}

export const DateTime = {
  Granularity,

  // The date a text names, or null. Never throws. `now` (a Date or a time value)
  // is the reference for relative phrases; it defaults to the current time.
  parse(text, now) {
    const detail = DateTime.parseDetail(text, now);
    return detail ? detail.date : null;
  },

  // { date, hasTime } or null: hasTime tells a named time of day ("today 00:00",
  // "now") from a plain day ("today"), which date comparisons use to compare days.
  parseDetail(text, now) {
    try {
      if (isValidDate(text)) return { date: new Date(text.getTime()), hasTime: hasTimeOfDay(text) };
      if (typeof text !== 'string') return null;
      // Far offsets ("+99999999999d") run past the range of dates.
      const detail = parsePhrase(text, referenceTime(now));
      return detail && isValidDate(detail.date) ? detail : null;
    } catch {
      return null;
    }
  },

  // The outline's text for a date: "YYYY-MM-DD", plus " HH:mm" when the date has a
  // time of day (granularity 0) or always (granularity 2). relative = true names
  // today, tomorrow and yesterday by word. Seconds are not written, and a time in
  // the day's first minute counts as none (the day's first minute is not always
  // 00:00: some zones skip midnight when daylight saving starts), so
  // format(parse(text)) gives the text back. A value that is not a valid date gives "".
  format(date, granularity = Granularity.AUTOMATIC, relative = false, now = undefined) {
    try {
      if (typeof date === 'number' || typeof date === 'string') date = typeof date === 'number' ? new Date(date) : DateTime.parse(date, now);
      if (!isValidDate(date)) return '';
      const withMinutes = granularity === Granularity.MINUTE
        || (granularity !== Granularity.DAY && minuteOf(date) !== minuteOf(startOfDay(date)));
      const day = (relative && relativeDayText(date, now)) || dayText(date);
      return withMinutes ? `${day} ${pad(date.getHours())}:${pad(date.getMinutes())}` : day;
    } catch {
      return '';
    }
  },
};

// item.getAttribute(name, "Date") reads dates with this parser; setAttribute writes them
// with this format.
setDateParser((text) => DateTime.parse(text));
setDateFormatter((date) => DateTime.format(date));
