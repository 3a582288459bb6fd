import { test } from 'node:test';
import assert from 'node:assert/strict';
import { ItemPath } from '../src/itempath/itempath.js';
import { random as seededRandom } from './seeded-random.js';

const SHORT = {
  'keyword.set': 'set',
  'keyword.boolean': 'bool',
  'keyword.operator.relation': 'rel',
  'keyword.operator.modifier': 'mod',
  'entity.other.axis': 'axis',
  'entity.name.type': 'type',
  'entity.other.tag': 'tag',
  'entity.other.attribute-name': 'attr',
  'string.quoted': 'str',
  'string.unquoted': 'word',
  'constant.other.slice': 'slice',
  punctuation: 'p',
};

// "label(text)offset ..." for each span, then "! offset" for an error.
function render(result) {
  const spans = result.keywords.map((k) => `${SHORT[k.label] ?? k.label}(${k.text})${k.offset}`);
  if (result.error) spans.push(`! ${result.error.location.start.offset}`);
  return spans.join(' ');
}

// Spans lie inside the query, in order, without overlap; an error offset too.
function checkShape(query, result) {
  assert.ok(Array.isArray(result.keywords), query);
  let last = 0;
  for (const { label, text, offset } of result.keywords) {
    assert.equal(typeof label, 'string');
    assert.ok(Number.isInteger(offset) && offset >= last, `${query}: span at ${offset}`);
    assert.equal(query.slice(offset, offset + text.length), text, `${query}: span ${text}`);
    last = offset + text.length;
  }
  if ('error' in result) {
    const { offset } = result.error.location.start;
    assert.ok(Number.isInteger(offset) && offset >= 0 && offset <= query.length, `${query}: error at ${offset}`);
    assert.equal(typeof result.error.message, 'string');
  }
}

test('parse labels each part of a query', () => {
  const cases = [
    ['inbox', 'word(inbox)0'],
    ['buy milk', 'word(buy milk)0'],
    ['"project"', 'str("project")0'],
    ['@today', 'tag(@today)0'],
    ['not @done', 'bool(not)0 tag(@done)4'],
    ['@due < today', 'tag(@due)0 rel(<)5 word(today)7'],
    ['@due<=next week', 'tag(@due)0 rel(<=)4 word(next week)6'],
    ['project Work//task not @done', 'type(project)0 word(Work)8 p(//)12 type(task)14 bool(not)19 tag(@done)23'],
    ['//project Inbox/*', 'p(//)0 type(project)2 word(Inbox)10 p(/)15 type(*)16'],
    ['@priority >[n] 2', 'tag(@priority)0 rel(>)10 mod([n])11 word(2)15'],
    ['@tags =[l, s] a,b', 'tag(@tags)0 rel(=)6 mod([l, s])7 word(a,b)14'],
    ['task[0]', 'type(task)0 slice([0])4'],
    ['task[-1] union note[1:3]', 'type(task)0 slice([-1])4 set(union)9 type(note)15 slice([1:3])19'],
    ['@done UNION @cancelled', 'tag(@done)0 set(UNION)6 tag(@cancelled)12'],
    ['//*[@text contains "inbox"]', 'p(//)0 type(*)2 p([)3 attr(@text)4 rel(contains)10 str("inbox")19 p(])26'],
    ['Ancestor::project', 'axis(Ancestor)0 p(::)8 type(project)10'],
    ['/following-sibling::*[:2]', 'p(/)0 axis(following-sibling)1 p(::)18 type(*)20 slice([:2])21'],
    ['(@a or @b) and not @c', 'p(()0 tag(@a)1 bool(or)4 tag(@b)7 p())9 bool(and)11 bool(not)15 tag(@c)19'],
    ['@text beginswith "a \\"q\\""', 'attr(@text)0 rel(beginswith)6 str("a \\"q\\"")17'],
    ['matches "^x"', 'rel(matches)0 str("^x")8'],
    ['@start >= 17:00', 'tag(@start)0 rel(>=)7 word(17:00)10'],
    // UTF-16 offsets: the emoji takes two units.
    ['"😀x" and @done', 'str("😀x")0 bool(and)6 tag(@done)10'],
    ['😀 @due', 'word(😀)0 tag(@due)3'],
  ];
  for (const [query, expected] of cases) {
    const result = ItemPath.parse(query);
    assert.equal(render(result), expected, query);
    assert.ok(!('error' in result), query);
    checkShape(query, result);
  }
});

test('parse reports the offset of the first error and the spans before it', () => {
  const cases = [
    ['"abc', '! 0'],
    ['inbox "abc', 'word(inbox)0 ! 6'],
    ['//', 'p(//)0 ! 2'],
    ['project/', 'type(project)0 p(/)7 ! 8'],
    ['foo and', 'word(foo)0 bool(and)4 ! 7'],
    ['and foo', '! 0'],
    ['@due <', 'tag(@due)0 rel(<)5 ! 6'],
    ['@due < and', 'tag(@due)0 rel(<)5 ! 7'],
    ['@', '! 0'],
    ['x @ y', 'word(x)0 ! 2'],
    ['(@a or @b', 'p(()0 tag(@a)1 bool(or)4 tag(@b)7 ! 9'],
    ['@a)', 'tag(@a)0 ! 2'],
    ['task[@done', 'type(task)0 p([)4 tag(@done)5 ! 10'],
    ['task[]', 'type(task)0 p([)4 ! 5'],
    ['sideways::task', '! 0'],
    ['@x >[q] 3', 'tag(@x)0 rel(>)3 ! 5'],
    ['@x >[n,z] 3', 'tag(@x)0 rel(>)3 ! 7'],
    ['@x >[n,d] 3', 'tag(@x)0 rel(>)3 mod([n,d])4 ! 7'],
    ['@x >[] 3', 'tag(@x)0 rel(>)3 mod([])4 ! 4'],
    ['@x >[n] high', 'tag(@x)0 rel(>)3 mod([n])4 word(high)8 ! 8'],
    ['@due <[d] someday', 'tag(@due)0 rel(<)5 mod([d])6 word(someday)10 ! 10'],
    // An invalid regular expression is an error at its value.
    ['@text matches "(" or @a', 'attr(@text)0 rel(matches)6 str("(")14 ! 14'],
    ['task matches [a-', 'type(task)0 rel(matches)5 ! 14'],
    ['matches a{2,1}', 'rel(matches)0 word(a{2,1})8 ! 8'],
    ['@done union', 'tag(@done)0 set(union)6 ! 11'],
    ['union @done', '! 0'],
    ['@a ::', 'tag(@a)0 ! 3'],
    ['😀 "x', 'word(😀)0 ! 3'],
  ];
  for (const [query, expected] of cases) {
    const result = ItemPath.parse(query);
    assert.equal(render(result), expected, query);
    assert.ok(result.error.message.length > 0, query);
    checkShape(query, result);
  }
});

// "matches" runs its patterns on a linear-time engine: what needs backtracking is refused
// by name, at the value, and the same characters elsewhere in a pattern are not.
test('"matches" refuses, at its value, what only a backtracking engine can run', () => {
  const refused = [
    ['matches "(a)\\1"', 'rel(matches)0 str("(a)\\1")8 ! 8', /does not support backreferences \("\\1"\)/],
    ['@text matches "(?<w>a+) \\k<w>"', 'attr(@text)0 rel(matches)6 str("(?<w>a+) \\k<w>")14 ! 14', /backreferences \("\\k<w>"\)/],
    ['matches "x(?=y)"', 'rel(matches)0 str("x(?=y)")8 ! 8', /does not support lookahead \("\(\?="\)/],
    ['task matches[s] "x(?!y)"', 'type(task)0 rel(matches)5 mod([s])12 str("x(?!y)")16 ! 16', /does not support negative lookahead/],
    ['matches "(?<=\\$)\\d+"', 'rel(matches)0 str("(?<=\\$)\\d+")8 ! 8', /does not support lookbehind \("\(\?<="\)/],
    ['matches "(?<!-)1"', 'rel(matches)0 str("(?<!-)1")8 ! 8', /does not support negative lookbehind/],
    // Each element of a list is a pattern of its own.
    ['@tags matches[l] "a, (b)\\1"', 'tag(@tags)0 rel(matches)6 mod([l])13 str("a, (b)\\1")17 ! 17', /backreferences/],
    ['matches "a{1001}"', 'rel(matches)0 str("a{1001}")8 ! 8', /counts go up to 1000/],
  ];
  for (const [query, expected, message] of refused) {
    const result = ItemPath.parse(query);
    assert.equal(render(result), expected, query);
    assert.match(result.error.message, message, query);
  }
  for (const query of ['matches "[(?=]"', 'matches "\\(?=x"', 'matches "\\\\\\\\1"', 'matches "(?<year>\\d{4})"', 'matches "a{1000}"']) {
    const result = ItemPath.parse(query);
    assert.equal(result.error, undefined, `${query}: ${result.error?.message}`);
  }
});

test('parse answers an empty report for an empty query and never throws', () => {
  assert.deepEqual(ItemPath.parse(''), { keywords: [] });
  assert.deepEqual(ItemPath.parse('  \t'), { keywords: [] });
  for (const value of [undefined, null, 42]) checkShape(String(value ?? ''), ItemPath.parse(value));

  // Random token soup: every answer has the documented shape. The seed is in the message.
  const pieces = ['task', 'project', '*', '/', '//', '@done', '@due', 'and', 'or', 'not', '(', ')', '[', ']', '0', '-1',
    '1:3', '"x"', '"', '\\', '<', '>=', '!=', '=', 'contains', 'matches', '[n]', '[d]', 'union', 'except', 'ancestor',
    '::', 'today', '😀', ' ', ' ', ':', ',', '@', '('];
  for (let n = 0; n < 3000; n++) {
    const start = 20261216 + n;
    const random = seededRandom(start);
    let query = '';
    const length = 1 + Math.floor(random() * 8);
    for (let k = 0; k < length; k++) query += pieces[Math.floor(random() * pieces.length)];
    let result;
    assert.doesNotThrow(() => { result = ItemPath.parse(query); }, `seed ${start}: ${query}`);
    checkShape(query, result);
  }
});
