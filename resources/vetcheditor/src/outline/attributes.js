// Attribute values are tag values: text. These turn them into dates and numbers and back.

// The date reader of getAttribute(name, "Date"). The dates module installs its natural-language
// parser here; until then ISO dates ("YYYY-MM-DD", optionally " HH:mm") are understood.
let dateParser = parseISODate;

export function setDateParser(parse) {
  dateParser = typeof parse === 'function' ? parse : parseISODate;
}

// The date writer of setAttribute, installed by the dates module with its parser, so that
// what one writes the other reads.
let dateFormatter = formatISODate;

export function setDateFormatter(format) {
  dateFormatter = typeof format === 'function' ? format : formatISODate;
}

export function convertAttribute(value, className) {
  if (className === 'Date') {
    let date;
    try {
      date = dateParser(value);
    } catch {
      return undefined;
    }
    return date instanceof Date && !Number.isNaN(date.getTime()) ? date : undefined;
  }
  if (className === 'Number') {
    if (value.trim() === '') return undefined;
    const number = Number(value);
    return Number.isFinite(number) ? number : undefined;
  }
  return value;
}

// Values written by setAttribute: texts as they are, numbers in decimal, dates as "YYYY-MM-DD"
// with " HH:mm" when they are not at midnight.
export function attributeValueText(value) {
  if (value instanceof Date) return dateFormatter(value);
  return String(value);
}

function pad(n) {
  return n < 10 ? `0${n}` : String(n);
}

export function formatISODate(date) {
  if (Number.isNaN(date.getTime())) return '';
  const day = `${date.getFullYear()}-${pad(date.getMonth() + 1)}-${pad(date.getDate())}`;
  if (date.getHours() === 0 && date.getMinutes() === 0) return day;
  return `${day} ${pad(date.getHours())}:${pad(date.getMinutes())}`;
}

function parseISODate(text) {
  const m = /^\s*(\d{4})-(\d{2})-(\d{2})(?:[ T](\d{1,2}):(\d{2}))?\s*$/.exec(text);
  if (!m) return null;
  const date = new Date(+m[1], +m[2] - 1, +m[3], m[4] ? +m[4] : 0, m[5] ? +m[5] : 0);
  return date.getMonth() === +m[2] - 1 ? date : null;
}
