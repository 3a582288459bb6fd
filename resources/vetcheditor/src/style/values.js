// Declared values (CSS text out of the compiler) turned into the forms the host reads:
// lengths and other numbers as numbers (points; "25%" → 25), colours as [r, g, b, a],
// font-family as an array of names, font-weight as a string, keywords as strings.

import { parseColor } from './colors.js';
import { splitTopLevel } from './css-parser.js';

// Properties an element takes from its parent when no rule sets them, as CSS inherits
// color, font, line height, letter spacing and cursor.
export const INHERITED = new Set([
  'color', 'font-family', 'font-size', 'font-style', 'font-weight', 'line-height-multiple',
  'paragraph-spacing-before', 'paragraph-spacing-after', 'text-expansion', 'cursor',
]);

export const DEFAULT_FONT_SIZE = 14;

const NUMBER = /^([+-]?(?:\d+\.?\d*|\.\d+)(?:e[+-]?\d+)?)(px|pt|%|em|rem)?$/i;
const QUOTED = /^(["'])(.*)\1$/s;

export function unquote(text) {
  const match = QUOTED.exec(text);
  return match ? match[2].replace(/\\(.)/g, '$1') : text;
}

// Weights 100–1000 (the CSS scale) mapped onto the host's 0–15 scale (5 regular, 9 bold);
// values up to 15 are taken to be on the host's scale already.
const CSS_WEIGHTS = [[100, 2], [200, 3], [300, 4], [400, 5], [500, 6], [600, 8], [700, 9], [800, 10], [900, 11]];

function fontWeight(text) {
  const word = unquote(text).toLowerCase();
  if (!/^[+-]?\d+$/.test(word)) return word;
  const n = parseInt(word, 10);
  if (n <= 15) return String(n);
  let best = CSS_WEIGHTS[0];
  for (const entry of CSS_WEIGHTS) if (Math.abs(entry[0] - n) < Math.abs(best[0] - n)) best = entry;
  return String(best[1]);
}

function fontFamily(text) {
  const names = splitTopLevel(text, ',').map((part) => unquote(part.trim()).trim()).filter(Boolean);
  return names.length > 0 ? names : undefined;
}

// A number with its unit resolved: em against `emBase`, rem against `remBase`.
function length(text, emBase, remBase) {
  const match = NUMBER.exec(text.trim());
  if (!match) return undefined;
  const n = parseFloat(match[1]);
  switch ((match[2] ?? '').toLowerCase()) {
    case 'em': return n * emBase;
    case 'rem': return n * remBase;
    default: return n;
  }
}

const round = (n) => Math.round(n * 1e6) / 1e6;

const STRING_PROPERTIES = new Set(['text-decoration', 'text-underline', 'text-strikethrough', 'cursor', 'appearance']);

// The computed value of one declaration, or undefined to leave the property out.
// context: {parentFontSize, fontSize (the element's own), rootFontSize, color (the element's own)}.
export function computeValue(name, text, context) {
  if (name === 'color' || name.endsWith('-color')) return parseColor(text, context.color) ?? undefined;
  switch (name) {
    case 'font-family':
      return fontFamily(text);
    case 'font-weight':
      return fontWeight(text);
    case 'font-style': {
      const word = unquote(text).toLowerCase();
      return word.startsWith('oblique') ? 'italic' : word;
    }
    case 'font-size': {
      const trimmed = text.trim();
      const parent = context.parentFontSize;
      const size = trimmed.endsWith('%') ? (parseFloat(trimmed) / 100) * parent
        : length(trimmed, parent, context.rootFontSize);
      return size > 0 && Number.isFinite(size) ? round(size) : undefined;
    }
    default:
      break;
  }
  if (STRING_PROPERTIES.has(name)) return unquote(text.trim());
  const n = length(text, context.fontSize, context.rootFontSize);
  if (n !== undefined && Number.isFinite(n)) return round(n);
  return unquote(text.trim());
}
