// The local day of the present moment, as Date#toDateString writes it: the style records keep
// their due marks for a day and compare it at each request. In the engine, the first reading of
// local time in each call from the host asks the system for its time zone again (10-20 µs, on
// every keystroke): the day is kept until the next local midnight, and a minute at most, so
// that a change of the system's time zone shows within a minute.
import { MS_PER_MINUTE } from './calendar.js';

let day = '';
let from = 0; // `day` holds for the moments [from, until)
let until = -Infinity;

export function today(now = Date.now()) {
  if (now >= from && now < until) return day;
  const date = new Date(now);
  day = date.toDateString();
  from = now;
  until = Math.min(new Date(date.getFullYear(), date.getMonth(), date.getDate() + 1).getTime(), now + MS_PER_MINUTE);
  return day;
}
