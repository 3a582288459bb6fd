import { test } from 'node:test';
import assert from 'node:assert/strict';
import { DateTime } from '../src/dates/datetime.js';
import { dayOfText } from '../src/dates/phrase.js';
import { startOfDay } from '../src/dates/calendar.js';
import { today } from '../src/dates/today.js';

// Wednesday 16 December 2026, 10:30 local time.
const NOW = new Date(2026, 11, 16, 10, 30);
const at = (y, m, d, h = 0, min = 0) => new Date(y, m - 1, d, h, min);

test('parse reads phrases relative to now', () => {
  const cases = [
    ['today', at(2026, 12, 16)],
    ['  Today ', at(2026, 12, 16)],
    ['tomorrow', at(2026, 12, 17)],
    ['yesterday', at(2026, 12, 15)],
    ['now', NOW],
    // A bare weekday is its next occurrence, today included; "next" is strictly
    // after today and "last" strictly before.
    ['wednesday', at(2026, 12, 16)],
    ['friday', at(2026, 12, 18)],
    ['mon', at(2026, 12, 21)],
    ['this friday', at(2026, 12, 18)],
    ['next wednesday', at(2026, 12, 23)],
    ['next fri', at(2026, 12, 18)],
    ['last wednesday', at(2026, 12, 9)],
    ['last monday', at(2026, 12, 14)],
    ['next week', at(2026, 12, 23)],
    ['last week', at(2026, 12, 9)],
    ['next month', at(2027, 1, 16)],
    ['next year', at(2027, 12, 16)],
    ['+3d', at(2026, 12, 19)],
    ['+3', at(2026, 12, 19)],
    ['+20d', at(2027, 1, 5)],
    ['-1w', at(2026, 12, 9)],
    ['+2m', at(2027, 2, 16)],
    ['+1y', at(2027, 12, 16)],
    ['+3 days', at(2026, 12, 19)],
    ['+3h', at(2026, 12, 16, 13, 30)],
    ['-15min', at(2026, 12, 16, 10, 15)],
    ['in 2 weeks', at(2026, 12, 30)],
    ['in a week', at(2026, 12, 23)],
    ['in 3 hours', at(2026, 12, 16, 13, 30)],
    ['3 days ago', at(2026, 12, 13)],
    ['march 5', at(2026, 3, 5)],
    ['Mar 5th', at(2026, 3, 5)],
    ['march 5, 2027', at(2027, 3, 5)],
    ['5 march 2027', at(2027, 3, 5)],
    ['5th of March', at(2026, 3, 5)],
    ['december', at(2026, 12, 1)],
    ['sept 2027', at(2027, 9, 1)],
    ['2026-12-20', at(2026, 12, 20)],
    ['2027-2-3', at(2027, 2, 3)],
    ['2026-12-20 17:00', at(2026, 12, 20, 17)],
    ['2026-12-20T17:05', at(2026, 12, 20, 17, 5)],
    ['2026-12-20T17:00:30.250Z', new Date(Date.UTC(2026, 11, 20, 17, 0, 30, 250))],
    ['2026-12-20T17:00+02:00', new Date(Date.UTC(2026, 11, 20, 15, 0))],
    ['5pm', at(2026, 12, 16, 17)],
    ['5 PM', at(2026, 12, 16, 17)],
    ['5:30pm', at(2026, 12, 16, 17, 30)],
    ['12am', at(2026, 12, 16, 0)],
    ['12pm', at(2026, 12, 16, 12)],
    ['17:30', at(2026, 12, 16, 17, 30)],
    ['noon', at(2026, 12, 16, 12)],
    ['tomorrow 5pm', at(2026, 12, 17, 17)],
    ['5pm tomorrow', at(2026, 12, 17, 17)],
    ['tomorrow at 17:30', at(2026, 12, 17, 17, 30)],
    ['next friday at 9am', at(2026, 12, 18, 9)],
    ['on march 5 at noon', at(2026, 3, 5, 12)],
    ['+3d 8:00', at(2026, 12, 19, 8)],
    ['2026-12-20 5pm', at(2026, 12, 20, 17)],
  ];
  for (const [text, expected] of cases) {
    assert.deepEqual(DateTime.parse(text, NOW), expected, text);
  }
});

test('parse answers null for text that is not wholly a date, and never throws', () => {
  const cases = ['', '   ', 'buy milk', 'today buy milk', 'friday 13', '2027', '5', '+', 'at', 'in two weeks',
    'today tomorrow', '5pm 6pm', 'now 5pm', '+3h tomorrow', 'feb 30', '2026-02-29', '2026-13-01', '2026-12-32',
    '13pm', '0am', '25:00', '17:60', 'next', 'next mo', 'this week', '2026-12-20T25:00', 'march 32',
    '+99999999999d', 'in 99999999999 years', '+99999999999h'];
  for (const text of cases) assert.equal(DateTime.parse(text, NOW), null, JSON.stringify(text));
  for (const value of [undefined, null, 42, {}, [], new Date(NaN)]) assert.equal(DateTime.parse(value, NOW), null);
  assert.deepEqual(DateTime.parse(at(2026, 1, 2, 3, 4)), at(2026, 1, 2, 3, 4));
  assert.deepEqual(DateTime.parse('2024-02-29', NOW), at(2024, 2, 29));
});

// The outline's day text is read without the phrase machinery; a space before it takes the
// machinery's way, which must read it the same.
test('the day text reads as the phrase reader reads it', () => {
  const texts = ['2026-12-20', '2024-02-29', '2026-2-3', '0001-01-01', '0099-12-31', '9999-12-31', '2026-02-29',
    '2026-00-10', '2026-13-01', '2026-04-31', '2026-12-00'];
  for (const text of texts) assert.deepEqual(DateTime.parseDetail(text, NOW), DateTime.parseDetail(` ${text}`, NOW), text);
});

test('format writes the day, with the time only when there is one', () => {
  assert.equal(DateTime.format(at(2026, 12, 20)), '2026-12-20');
  assert.equal(DateTime.format(at(2026, 12, 20), 0, false), '2026-12-20');
  assert.equal(DateTime.format(at(2026, 1, 2, 17, 5)), '2026-01-02 17:05');
  assert.equal(DateTime.format(at(2026, 1, 2, 0, 1)), '2026-01-02 00:01');
  // Seconds are not written; a time within the day's first minute is no time.
  assert.equal(DateTime.format(new Date(2026, 0, 2, 0, 0, 59)), '2026-01-02');
  assert.equal(DateTime.format(at(2026, 1, 2, 17, 5), DateTime.Granularity.DAY), '2026-01-02');
  assert.equal(DateTime.format(at(2026, 1, 2), DateTime.Granularity.MINUTE), '2026-01-02 00:00');
  assert.equal(DateTime.format(at(2026, 12, 17, 9), 0, true, NOW), 'tomorrow 09:00');
  assert.equal(DateTime.format(at(2026, 12, 15), 0, true, NOW), 'yesterday');
  assert.equal(DateTime.format(at(2027, 1, 1), 0, true, NOW), '2027-01-01');
  assert.equal(DateTime.format(new Date(NaN)), '');
  assert.equal(DateTime.format(undefined), '');
  assert.equal(DateTime.format('not a date'), '');
  const year5 = new Date(2026, 0, 1);
  year5.setFullYear(5);
  assert.equal(DateTime.format(year5), '0005-01-01');
  assert.deepEqual(DateTime.parse('0005-01-01'), year5);
});

// Each day of a year, at midnight and at a few times, in zones whose daylight saving
// time skips midnight or an hour: format's text parses back to the same date and
// formats to the same text.
test('format and parse round-trip in every time zone', () => {
  const zone = process.env.TZ;
  try {
    for (const tz of ['UTC', 'Europe/Berlin', 'America/Sao_Paulo', 'America/Santiago', 'Pacific/Chatham']) {
      process.env.TZ = tz;
      for (let day = 0; day < 366; day++) {
        for (const [h, m] of [[0, 0], [0, 30], [2, 30], [12, 0], [23, 59]]) {
          const date = new Date(2018, 0, 1 + day, h, m);
          const text = DateTime.format(date, 0, false);
          const back = DateTime.parse(text, NOW);
          assert.ok(back, `${tz}: ${text}`);
          assert.equal(DateTime.format(back), text, `${tz}: ${date}`);
          assert.equal(back.getTime(), text.length === 10 ? new Date(2018, 0, 1 + day).getTime() : date.getTime(), `${tz}: ${text}`);
        }
      }
      // The day after a day whose midnight was skipped starts at its midnight.
      assert.equal(DateTime.format(DateTime.parse('2018-11-05', NOW)), '2018-11-05');
      assert.equal(DateTime.format(DateTime.parse('tomorrow', new Date(2018, 10, 4, 12))), '2018-11-05');
    }
  } finally {
    process.env.TZ = zone;
    if (zone === undefined) delete process.env.TZ;
  }
});

test('items read date attributes with this parser', async () => {
  const { Vetch } = await import('../src/app/vetch.js');
  const outline = Vetch.makeOutline(undefined, '- a @due(5 march 2027 5pm) @start(2026-12-20) @bad(soon)\n');
  const [item] = outline.root.children;
  assert.equal(Vetch.DateTime, DateTime);
  assert.deepEqual(item.getAttribute('data-due', 'Date'), at(2027, 3, 5, 17));
  assert.deepEqual(item.getAttribute('data-start', 'Date'), at(2026, 12, 20));
  assert.equal(item.getAttribute('data-bad', 'Date'), undefined);
  // Dates written by setAttribute read back, years past 9999 included.
  for (const date of [at(2026, 12, 20, 17, 5), at(9999, 12, 31), new Date(10000, 0, 1)]) {
    item.setAttribute('data-due', date);
    assert.deepEqual(item.getAttribute('data-due', 'Date'), date, item.text);
  }
});

test('a day text names a day only where the calendar has one', () => {
  const days = [
    ['2024-02-29', true], ['2023-02-29', false], ['2000-02-29', true], ['1900-02-29', false], ['2100-02-29', false],
    ['1600-02-29', true], ['0004-02-29', true], ['0100-02-29', false], ['2026-04-31', false], ['2026-04-30', true], ['2026-12-31', true],
  ];
  for (const [text, exists] of days) {
    const day = dayOfText(text);
    assert.equal(day !== undefined, exists, text);
    if (exists) assert.deepEqual([day.getFullYear(), day.getMonth() + 1, day.getDate()], text.split('-').map(Number), text);
  }
});

// Queries keep a day text's reading as the start of its day: it must be the date the phrase
// reading gives, and that date's own start of day, in zones whose daylight saving time skips
// midnight too.
test('a day text reads as the start of its day in every time zone', () => {
  const zone = process.env.TZ;
  try {
    for (const tz of ['UTC', 'Europe/Berlin', 'America/Sao_Paulo', 'America/Santiago', 'Pacific/Chatham', 'Asia/Tehran']) {
      process.env.TZ = tz;
      const texts = ['0000-01-01', '0099-12-31', '2018-2-3', '2018-02-30', '2018-13-01', '2024-02-29', '2023-02-29', '9999-12-31'];
      for (let day = 0; day < 366 * 2; day++) texts.push(DateTime.format(new Date(2018, 0, 1 + day), 1));
      for (const text of texts) {
        const day = dayOfText(text);
        const detail = DateTime.parseDetail(text, NOW);
        if (day === undefined) {
          assert.equal(detail, null, `${tz}: ${text}`);
          continue;
        }
        assert.equal(detail.hasTime, false, `${tz}: ${text}`);
        assert.equal(day.getTime(), detail.date.getTime(), `${tz}: ${text}`);
        assert.equal(day.getTime(), startOfDay(detail.date).getTime(), `${tz}: ${text}`);
      }
    }
  } finally {
    process.env.TZ = zone;
    if (zone === undefined) delete process.env.TZ;
  }
});

test('the kept day is the moment\'s until its local midnight, a minute at most, and after the clock goes back', () => {
  const zone = process.env.TZ;
  try {
    process.env.TZ = 'Europe/Paris';
    const late = new Date(2026, 11, 17, 23, 59, 30).getTime(); // Thursday, half a minute before midnight
    const steps = [
      [late, 'Thu Dec 17 2026'],
      [late + 20_000, 'Thu Dec 17 2026'],
      [late + 40_000, 'Fri Dec 18 2026'], // past midnight within the minute
      [late, 'Thu Dec 17 2026'], // the clock went back
    ];
    for (const [moment, day] of steps) assert.equal(today(moment), day, new Date(moment).toString());
    // The system's time zone changes at noon to one where it is Friday already: the day follows
    // within a minute.
    const noon = new Date(2026, 11, 17, 12, 0).getTime();
    assert.equal(today(noon), 'Thu Dec 17 2026');
    process.env.TZ = 'Pacific/Kiritimati';
    assert.equal(today(noon + 1_000), 'Thu Dec 17 2026');
    assert.equal(today(noon + 61_000), 'Fri Dec 18 2026');
  } finally {
    process.env.TZ = zone;
    if (zone === undefined) delete process.env.TZ;
  }
});
