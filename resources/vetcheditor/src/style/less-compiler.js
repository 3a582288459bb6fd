// LESS to CSS, synchronously, with nothing but the language core: no file system, no
// network, no browser. The compiler's callback API runs to completion before it returns
// as long as nothing has to be loaded, so imports are switched off (an @import is dropped)
// and plugins cannot be loaded.

import createLess from 'less/lib/less/index.js';

let compiler = null;

function lessCompiler() {
  if (!compiler) {
    compiler = createLess({}, []);
    // The core asks for a plugin loader even when nothing is loaded.
    compiler.PluginLoader = function PluginLoader(less) {
      this.less = less;
    };
  }
  return compiler;
}

function describe(error) {
  const message = String(error?.message ?? error ?? 'unknown error').trim() || 'unknown error';
  const line = Number.isInteger(error?.line) && error.line > 0 ? error.line : null;
  const column = line !== null && Number.isInteger(error?.column) ? error.column + 1 : null;
  return { message, line, column };
}

// {css} on success, or {error: {message, line, column}} with line and column counted from 1
// in the text given (null when the compiler does not know them).
export function compileLess(text) {
  let result = null;
  try {
    lessCompiler().render(String(text), { processImports: false, javascriptEnabled: false }, (error, output) => {
      result = error ? { error: describe(error) } : { css: output.css };
    });
  } catch (error) {
    return { error: describe(error) };
  }
  return result ?? { error: { message: 'the style sheet did not compile synchronously', line: null, column: null } };
}
