// Reads the compiler's CSS output into style rules: a selector list and its declarations,
// in source order. At-rules (@media, @font-face, @charset, ...) are skipped: nothing in
// the application is styled through them. The reader never throws; text it cannot make
// sense of is skipped up to the next rule.

// Index just past the quoted string that starts at i (the quote itself).
function skipString(text, i) {
  const quote = text[i];
  for (let j = i + 1; j < text.length; j++) {
    if (text[j] === '\\') j++;
    else if (text[j] === quote) return j + 1;
    else if (text[j] === '\n') return j;
  }
  return text.length;
}

// The text without /* comments */ (strings are kept whole).
export function stripComments(text) {
  let out = '';
  let from = 0;
  for (let i = 0; i < text.length;) {
    const c = text[i];
    if (c === '"' || c === "'") {
      i = skipString(text, i);
    } else if (c === '/' && text[i + 1] === '*') {
      const end = text.indexOf('*/', i + 2);
      out += text.slice(from, i) + ' ';
      i = end < 0 ? text.length : end + 2;
      from = i;
    } else {
      i++;
    }
  }
  return out + text.slice(from);
}

// Index of the first of `stops` at nesting depth 0 from i on (strings, (), [] skipped), or text.length.
function scanTo(text, i, stops) {
  let depth = 0;
  for (; i < text.length; i++) {
    const c = text[i];
    if (c === '"' || c === "'") {
      i = skipString(text, i) - 1;
    } else if (c === '(' || c === '[') {
      depth++;
    } else if (c === ')' || c === ']') {
      depth = Math.max(0, depth - 1);
    } else if (depth === 0 && stops.includes(c)) {
      return i;
    }
  }
  return text.length;
}

// Index just past the block whose "{" is at i.
function skipBlock(text, i) {
  let depth = 0;
  for (; i < text.length; i++) {
    const c = text[i];
    if (c === '"' || c === "'") i = skipString(text, i) - 1;
    else if (c === '{') depth++;
    else if (c === '}' && --depth === 0) return i + 1;
  }
  return text.length;
}

// Splits text at top-level occurrences of `separator` (outside strings, () and []).
export function splitTopLevel(text, separator) {
  const parts = [];
  let from = 0;
  for (let i = 0; ; ) {
    const at = scanTo(text, i, separator);
    parts.push(text.slice(from, at));
    if (at >= text.length) return parts;
    from = i = at + 1;
  }
}

const IMPORTANT = /!\s*important\s*$/i;

function parseDeclarations(body) {
  const declarations = [];
  for (const part of splitTopLevel(body, ';')) {
    const colon = part.indexOf(':');
    if (colon <= 0) continue;
    const name = part.slice(0, colon).trim().toLowerCase();
    let value = part.slice(colon + 1).trim();
    const important = IMPORTANT.test(value);
    if (important) value = value.replace(IMPORTANT, '').trim();
    if (name && value && !/\s/.test(name)) declarations.push({ name, value, important });
  }
  return declarations;
}

// [{selectorText, declarations: [{name, value, important}]}] in source order.
export function parseCss(css) {
  const text = stripComments(String(css));
  const rules = [];
  let i = 0;
  while (i < text.length) {
    while (i < text.length && /\s|;|}/.test(text[i])) i++;
    if (i >= text.length) break;
    const stop = scanTo(text, i, '{;');
    if (text[i] === '@') {
      i = stop < text.length && text[stop] === '{' ? skipBlock(text, stop) : stop + 1;
      continue;
    }
    if (stop >= text.length || text[stop] === ';') {
      i = stop + 1;
      continue;
    }
    const end = skipBlock(text, stop);
    const inner = text.slice(stop + 1, end - 1);
    // A nested block cannot come out of the compiler; skip the rule if one does.
    if (!inner.includes('{')) {
      rules.push({ selectorText: text.slice(i, stop).trim(), declarations: parseDeclarations(inner) });
    }
    i = end;
  }
  return rules;
}
