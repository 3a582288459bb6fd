// Splits an item-path query into tokens with UTF-16 offsets. Lexing is context free;
// the parser decides what a word means where it stands (a type, an axis, a keyword
// or part of a value).
//
// Token kinds: "word" (a bare word), "string" (a quoted value, `value` unescaped),
// "attribute" ("@name", `value` = name), "slash" ("/"), "dslash" ("//"), "dcolon"
// ("::"), "lparen", "rparen", "lbracket", "rbracket", "op" (= != < <= > >=),
// "error" (an unterminated string or a lone "@"), "eof".

const PUNCTUATION = { '(': 'lparen', ')': 'rparen', '[': 'lbracket', ']': 'rbracket' };

const isSpace = (c) => c === ' ' || c === '\t' || c === '\n' || c === '\r' || c === '\f' || c === '\v'
  || c === '\u00a0' || c === '\u2028' || c === '\u2029' || c === '\u3000' || (c >= '\u2000' && c <= '\u200a');

// Characters that end a bare word or an attribute name. "!" ends one only before "=",
// ":" only as "::", so "17:00" and "wow!" stay words.
function endsWord(text, i) {
  const c = text[i];
  if (isSpace(c)) return true;
  switch (c) {
    case '/': case '(': case ')': case '[': case ']': case '"': case '=': case '<': case '>':
      return true;
    case '!':
      return text[i + 1] === '=';
    case ':':
      return text[i + 1] === ':';
    default:
      return false;
  }
}

function readString(text, start) {
  let value = '';
  for (let i = start + 1; i < text.length; i++) {
    const c = text[i];
    if (c === '"') return { kind: 'string', value, end: i + 1 };
    if (c === '\\' && (text[i + 1] === '"' || text[i + 1] === '\\')) {
      value += text[i + 1];
      i++;
    } else {
      value += c;
    }
  }
  return { kind: 'error', message: 'Unterminated string', end: text.length };
}

export function tokenize(text) {
  const tokens = [];
  let i = 0;
  const push = (kind, start, end, extra) => tokens.push({ kind, text: text.slice(start, end), offset: start, end, ...extra });
  while (i < text.length) {
    const c = text[i];
    if (isSpace(c)) {
      i++;
    } else if (c === '"') {
      const { kind, value, message, end } = readString(text, i);
      push(kind, i, end, kind === 'string' ? { value } : { message });
      i = end;
    } else if (c === '/') {
      const double = text[i + 1] === '/';
      push(double ? 'dslash' : 'slash', i, i + (double ? 2 : 1));
      i += double ? 2 : 1;
    } else if (c === ':' && text[i + 1] === ':') {
      push('dcolon', i, i + 2);
      i += 2;
    } else if (PUNCTUATION[c]) {
      push(PUNCTUATION[c], i, i + 1);
      i++;
    } else if ((c === '!' || c === '<' || c === '>') && text[i + 1] === '=') {
      push('op', i, i + 2);
      i += 2;
    } else if (c === '=' || c === '<' || c === '>') {
      push('op', i, i + 1);
      i++;
    } else {
      let end = i + 1;
      while (end < text.length && !endsWord(text, end)) end++;
      if (c === '@') {
        const name = text.slice(i + 1, end);
        if (name.length === 0) push('error', i, end, { message: 'Expected a tag name after "@"' });
        else push('attribute', i, end, { value: name });
      } else {
        push('word', i, end);
      }
      i = end;
    }
  }
  tokens.push({ kind: 'eof', text: '', offset: text.length, end: text.length });
  return tokens;
}
