import { writeItems } from './writer.js';
import { readLenient } from './reader.js';
import { outlineForID, registerOutline } from '../outline/registry.js';
import { commonAncestors } from '../outline/item.js';

// Items to and from the texts of the pasteboard types. Plain text (and no type) is the file
// syntax; an item reference names existing items by outline and item id.

export function isItemReferenceType(type) {
  return typeof type === 'string' && type.endsWith('ItemReferencePboardType');
}

const URL_TYPE = 'public.url';
const FILENAMES_TYPE = 'NSFilenamesPboardType';

export function serializeItems(outline, items, options) {
  const list = Array.isArray(items) ? items.filter(Boolean) : [];
  const type = options?.type;
  if (isItemReferenceType(type)) {
    const owner = list[0]?.outline ?? outline;
    registerOutline(owner);
    return JSON.stringify({ outline: owner.id, items: list.map((item) => item.id) });
  }
  const branches = options?.branches !== false;
  return writeItems(branches ? commonAncestors(list) : list, { branches });
}

export function deserializeItems(outline, text, options) {
  if (typeof text !== 'string') return [];
  const type = options?.type;
  if (isItemReferenceType(type)) return resolveReferences(text);
  if (type === URL_TYPE) return linesOf(text).map((line) => outline.createItem(line));
  if (type === FILENAMES_TYPE) return linesOf(text).map((line) => outline.createItem(fileURL(line)));
  if (text.length === 0) return [];
  return readLenient(outline, text).topItems();
}

function resolveReferences(text) {
  let reference;
  try {
    reference = JSON.parse(text);
  } catch {
    return [];
  }
  const outline = outlineForID(reference?.outline);
  if (!outline || !Array.isArray(reference.items)) return [];
  return reference.items.map((id) => outline.getItemForID(String(id))).filter(Boolean);
}

function linesOf(text) {
  return text.split(/\r?\n/).map((line) => line.trim()).filter((line) => line.length > 0);
}

function fileURL(path) {
  if (path.startsWith('file://')) return path;
  return `file://${encodeURI(path).replace(/[?#]/g, (c) => encodeURIComponent(c))}`;
}
